// The Delphi and Lazarus version lists, the open-in-IDE menus, the run and compile commands.
#include <gtkmm/imagemenuitem.h>
#include <gtkmm/separatormenuitem.h>

#include <glibmm/spawn.h>

#include "common/Companions.h"
#include "common/FileUtil.h"
#include "common/IniFile.h"
#include "common/Programs.h"
#include "common/Project.h"
#include "common/TextEncoding.h"
#include "common/uCommon.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/FormUtil.h"
#include "projects/ChildManager.h"
#include "projects/IdeIcons.h"
#include "projects/IdeVersions.h"
#include "projects/ProjectTreePage.h"
#include "projects/fChooseunit.h"
#include "shell/Main.h"

namespace qavi {

namespace {

void ClearMenu(Gtk::Menu& m) {
    for (Gtk::Widget* w : m.get_children()) m.remove(*w);  // managed items go with it
}

// A generated item: caption, hint, picture and command.
Gtk::MenuItem* AddItem(Gtk::Menu& menu, const std::string& caption, const std::string& hint,
                       Glib::RefPtr<Gdk::Pixbuf> icon, std::function<void()> onClick) {
    // Caption and hint pass through MakeValidUtf8 because GTK needs valid UTF-8. With no icon
    // there is no image, with an empty hint there is no tooltip, and with an empty command the
    // item has no handler. The item is returned so the caller can register it by name.
    auto* item = Gtk::manage(new Gtk::ImageMenuItem(MakeValidUtf8(caption)));
    if (icon) item->set_image(*Gtk::manage(new Gtk::Image(icon)));
    if (!hint.empty()) item->set_tooltip_text(MakeValidUtf8(hint));
    if (onClick) item->signal_activate().connect(Guarded(std::move(onClick)));
    menu.append(*item);
    item->show();
    return item;
}

// Adds an insensitive caption followed by a separator, used as the heading of an IDE menu.
void AddTitle(Gtk::Menu& menu, const std::string& title) {
    auto* t = Gtk::manage(new Gtk::MenuItem(title));
    t->set_sensitive(false);
    menu.append(*t);
    auto* sep = Gtk::manage(new Gtk::SeparatorMenuItem());
    menu.append(*sep);
    t->show();
    sep->show();
}

// Rebuilds popMoreExe from scratch, with each item's tooltip showing the full path. The path is
// copied into each handler because i only refers to the loop element. The form is captured by
// reference.
void FillExeMenu(Gtk::Menu& menu, const std::vector<ExeItem>& items, TMainForm& form) {
    ClearMenu(menu);
    for (const ExeItem& i : items) {
        std::string path = i.Path;
        AddItem(menu, i.Caption, i.Path, {}, [&form, path] { form.OpenExeClick(path); });
    }
}

// Carries out a run plan: start at once, show the menu, or report the missing file.
void Carry(const RunPlan& plan, TMainForm& form, Gtk::Widget* under) {
    // A plan with menu entries always shows the menu. Without entries, a non-empty RunNow is
    // started with an empty second argument; otherwise the message is shown. For example, a plan
    // listing two programs pops up a two-item menu and starts nothing.
    if (plan.Menu.empty()) {
        if (!plan.RunNow.empty())
            RunProgram(plan.RunNow, "");
        else
            ShowMessage(plan.Message);
        return;
    }
    FillExeMenu(form.popMoreExe, plan.Menu, form);
    // Pops up under the widget only when the widget is realized. Otherwise it pops up at the
    // pointer with the current event time; Ausfhren1Click passes nullptr, so it always takes that
    // path.
    if (under && under->get_window())
        PopupUnderControl(*under, form.popMoreExe, 0);
    else
        form.popMoreExe.popup(0, gtk_get_current_event_time());
}

}  // namespace

void TMainForm::InitDelphiInfos() {
    IniFile ini(AppFolders().IniFileName);
    std::vector<std::string> names = DelphiVersionList();
    // The version combo is filled only while it is empty, so repeated calls add no duplicates. The
    // menu below, in contrast, is rebuilt on every call.
    if (ProjectTree && ComboItems(ProjectTree->cbDVersions).empty())
        for (const auto& n : names) ProjectTree->cbDVersions.append_text(n);
    // One flag per version name, all reset to false. Each menu item then sets the flag at its
    // Image index, so Image must be below the number of names.
    DelphiConfigured().assign(names.size(), false);
    ClearMenu(PopOpenInDelphi);
    AddTitle(PopOpenInDelphi, "Öffen in Delphi-Version:");
    for (const IdeMenuItem& i : DelphiIdeItems(ini)) {
        DelphiConfigured()[static_cast<size_t>(i.Image)] = true;
        std::string path = i.Path;
        AddItem(PopOpenInDelphi, i.Caption, i.Path, DelphiIcon(i.Image), [this, path] { m_OpenInDelphiClick(path); });
    }

    // The run menu is built only once, while PopRun has no children. Its items are registered in
    // Items so that FindMenuItem can find them.
    if (PopRun.get_children().empty()) {
        Items.Add("Ausfhren1", AddItem(PopRun, "Ausführen", "", {}, [this] { Ausfhren1Click(); }));
        Items.Add("PMI_Compile", AddItem(PopRun, "Kompilieren und ausführen", "", {}, [this] { PMI_CompileClick(); }));
        Items.Add("Alleskompilieren1", AddItem(PopRun, "Alles kompilieren", "", {}, {}));
        // Hiding the item and setting no_show_all keeps a later show_all from revealing it again.
        FindMenuItem("Alleskompilieren1")->hide();
        FindMenuItem("Alleskompilieren1")->set_no_show_all(true);
        // Sensitivity is set again each time the menu is shown.
        PopRun.signal_show().connect(Guarded([this] { PopRunPopup(); }));
    }
    // The project panel's buttons, connected once per window.
    if (ProjectTree && !ProjectTree->bnRun.get_data("qavi-ide-commands")) {
        ProjectTree->bnRun.set_data("qavi-ide-commands", this);
        ProjectTree->bnRun.signal_clicked().connect(Guarded([this] { bnRunClick(); }));
        ProjectTree->bnOpenInDelphi.signal_clicked().connect(Guarded([this] { bnOpenInDelphiClick(); }));
    }
}

void TMainForm::InitLazarusInfos() {
    IniFile ini(AppFolders().IniFileName);
    if (ProjectTree && ComboItems(ProjectTree->CBLVersions).empty())
        for (const auto& n : LazarusVersionList()) ProjectTree->CBLVersions.append_text(n);
    ClearMenu(PopOpenInLazarus);
    AddTitle(PopOpenInLazarus, "Öffne in Lazarus Version:");
    // No fallback to a fixed path: only configured programs that exist are offered.
    for (const IdeMenuItem& i : LazarusIdeItems(ini)) {
        std::string path = i.Path;
        AddItem(PopOpenInLazarus, i.Caption, i.Path, LazarusIcon(i.Image), [this, path] { mOpenInLazarusClick(path); });
    }
}

void TMainForm::bnOpenInDelphiClick() {
    if (!Project.CurrentProject || !ProjectTree) return;
    // An "LCL" framework gets the Lazarus menu; every other value gets the Delphi menu.
    Gtk::Menu& menu = Project.CurrentProject->FrameWork == "LCL" ? PopOpenInLazarus : PopOpenInDelphi;
    PopupUnderControl(ProjectTree->bnOpenInDelphi, menu, 0);
}

void TMainForm::bnOpenInIDEClick() {
    if (!Child_Manager) return;
    const TDataInfo* d = Child_Manager->SelectedProject();
    if (!d) return;
    // The selected project's version and file are stored in the manager before the menu shows.
    // IdeProject reads FProjectFile while the manager tab is current.
    Child_Manager->FIDEVersion = d->DevVersion;
    Child_Manager->FProjectFile = d->ProjectFile;
    Gtk::Menu& menu = d->FrameWork == "LCL" ? PopOpenInLazarus : PopOpenInDelphi;
    Gtk::Button* b = FindButton("bnOpenInIDE");
    if (b && b->get_window())
        PopupUnderControl(*b, menu, 0);
    else
        menu.popup(0, gtk_get_current_event_time());
}

namespace {
// The project an IDE item opens: the manager's entry while the tab "Manager" is shown, else the
// open project; "" when that is missing.
std::string IdeProject(TMainForm& f) {
    // On the manager tab the manager's project file is used, even when it is empty.
    if (f.AdvMDITabSet1.get_current_page() == ManagerTab && f.Child_Manager) return f.Child_Manager->FProjectFile;
    if (!f.Project.CurrentProject) return {};
    return f.Project.CurrentProject->ProjectDir + f.Project.CurrentProject->ProjectFileName;
}
}  // namespace

void TMainForm::m_OpenInDelphiClick(const std::string& idePath) {
    std::string project = IdeProject(*this);
    // Nothing is started when IdeProject yields an empty path.
    if (!project.empty()) RunProgram(idePath, project);
}

// Behaves exactly like the Delphi handler; only the menu it is connected from differs.
void TMainForm::mOpenInLazarusClick(const std::string& idePath) {
    std::string project = IdeProject(*this);
    if (!project.empty()) RunProgram(idePath, project);
}

void TMainForm::bnRunClick() {
    if (!ProjectTree) return;
    PopupUnderControl(ProjectTree->bnRun, PopRun, 0);
}

void TMainForm::PopRunPopup() {
    if (!Project.CurrentProject) return;
    // The items are found by name: an image item has no label text of its own.
    const bool on = Project.CurrentProject->FrameWork != "LCL";
    for (const char* name : {"PMI_Compile", "Alleskompilieren1"})
        if (Gtk::MenuItem* item = FindMenuItem(name)) item->set_sensitive(on);
}

void TMainForm::Ausfhren1Click() {
    if (Project.ProjectFiles.empty() || !Project.CurrentProject) return;
    // The first project file, resolved against the project folder, is planned together with the
    // project's configured program file.
    std::string p = ResolveProjectPath(Project.CurrentProject->ProjectDir, Project.ProjectFiles.front());
    Carry(PlanRun(p, Project.CurrentProject->ExeFile), *this, nullptr);
}

void TMainForm::bnRunProgClick() {
    if (!Child_Manager) return;
    const TDataInfo* d = Child_Manager->SelectedProject();
    if (!d) return;
    Child_Manager->FIDEVersion = d->DevVersion;
    Child_Manager->FProjectFile = d->ProjectFile;
    const std::string p = d->ProjectFile;
    // The program path is derived from the project file, and any menu pops up under bnRunProg.
    Carry(PlanRun(p, DprojExeOutput(p)), *this, FindButton("bnRunProg"));
}

void TMainForm::OpenExeClick(const std::string& exePath) {
    // The second argument is the program's own folder, with a trailing slash.
    RunProgram(exePath, IncludeSlash(ExtractFilePath(exePath)));
}

void TMainForm::PMI_CompileClick() {
    if (Project.ProjectFiles.empty() || !Project.CurrentProject || !ProjectTree) return;
    // The Delphi version comes from the combo's text. An empty text means none is chosen, and
    // nothing is compiled.
    const std::string version = ProjectTree->cbDVersions.get_active_text().raw();
    if (version.empty()) return;
    // Only one compiler run at a time. A second request is refused with a message.
    if (FCompiler.Running()) {
        ShowMessage("Der Compiler läuft noch.");
        return;
    }
    const std::string p = Project.CurrentProject->ProjectDir + Project.CurrentProject->ProjectFileName;
    const std::string e = ExeOfProject(p);
    // The compiler is looked up from the ini entry in section "Delphi" whose key is the chosen
    // version name. An absent entry yields an empty value.
    const std::string c = CompilerOf(IniFile(AppFolders().IniFileName).ReadString("Delphi", version, ""));
    // A resource file the compiler expects.
    const std::string res = CompanionPath(p, ".res");
    bool anyRes = false;
    // Any file with a ".res" extension in the project folder counts, compared case-insensitively.
    if (GDir* dir = g_dir_open(Project.CurrentProject->ProjectDir.c_str(), 0, nullptr)) {
        while (const gchar* n = g_dir_read_name(dir))
            if (AsciiLower(ExtractFileExt(n)) == ".res") anyRes = true;
        g_dir_close(dir);
    }
    // The dummy is copied only when neither the project's own ".res" nor any other ".res" file
    // exists. A failed copy is ignored.
    if (!FileExists(res) && !anyRes) {
        // Without the program's dummy resource the compiler reports the missing file itself.
        try {
            CopyFileStream(ProgramFilePath("Dummy.datres"), res);
        } catch (const std::exception&) {
        }
    }
    // This check comes after the resource step, so the dummy may be copied even when no compiler
    // is found.
    if (c.empty() || !FileExists(c)) {
        ShowMessage("Command Line Compiler nicht gefunden!");
        return;
    }
    // The compiler runs on while the window stays usable; its output goes to "Ausgabe".
    ShowCompilerOutput();
    // The command line is echoed first, so the output starts with what was run.
    AppendCompilerOutput(c + " " + p + "\n");
    try {
        // The arguments are compiler and project, run in the project folder. The program path e is
        // captured by value because this method returns before the compiler ends. The end handler
        // runs under Guard.
        FCompiler.Start(
            {c, p}, Project.CurrentProject->ProjectDir, [this](const std::string& chunk) { AppendCompilerOutput(chunk); },
            [this, e](int status) { Guard([&] { CompilerEnded(status, e); }); });
    } catch (const ProgramError& err) {
        AppendCompilerOutput(std::string(err.what()) + "\n");
        // A failure to start is written to the output panel and then rethrown to the caller.
        throw;
    }
}

void TMainForm::ShowCompilerOutput() {
    // The partial-line buffer and the earlier text are cleared, so a new run starts empty.
    FCompilerLine.clear();
    lbCompInfo.get_buffer()->set_text("");
    pnSearch.show();
    pcInfos.show_all();
    pcInfos.set_current_page(pcInfos.page_num(TabCompile));
}

void TMainForm::AppendCompilerOutput(const std::string& chunk) {
    // Whole lines are shown, so that a character split between two reads stays whole.
    FCompilerLine += chunk;
    // Everything up to the last newline is shown, and the rest waits for the next chunk. For
    // example, "ab\ncd" shows "ab\n" and keeps "cd". CRLF pairs become single newlines.
    const size_t end = FCompilerLine.rfind('\n');
    if (end == std::string::npos) return;
    std::string lines = ReplaceAll(FCompilerLine.substr(0, end + 1), "\r\n", "\n");
    FCompilerLine.erase(0, end + 1);
    auto buffer = lbCompInfo.get_buffer();
    buffer->insert(buffer->end(), MakeValidUtf8(lines));
    lbCompInfo.scroll_to(buffer->get_insert());
}

void TMainForm::CompilerEnded(int status, const std::string& exe) {
    // A trailing line without a newline is flushed before the result line.
    if (!FCompilerLine.empty()) AppendCompilerOutput("\n");
    // A negative code means the process did not exit normally. Code 0 prints "Exit-Code: 0" and
    // starts the program; code 2 prints the code and reports the failure.
    const int code = ExitCodeOf(status);
    AppendCompilerOutput(code >= 0 ? "Exit-Code: " + std::to_string(code) + "\n"
                                   : "Der Compiler wurde abgebrochen.\n");
    if (code != 0) {
        ShowMessage("Compilation war nicht erfolgreich!");
        return;
    }
    RunProgram(exe, "");
}

void TMainForm::MenuItem1Click() {
    if (Project.ProjectFiles.empty()) return;
    std::string unit;
    {
        // The dialog is scoped so that it is destroyed before the chosen unit is opened.
        Tf_Chooseunit dlg(this, ProjectTree.get());
        if (!dlg.Run(unit)) return;
    }
    // Confirming with no unit chosen opens nothing.
    if (!unit.empty()) OpenThis(unit);
}

}  // namespace qavi
