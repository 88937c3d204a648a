// Timer, status bar, layouts, view toggles and help.
#include <gtkmm/checkmenuitem.h>
#include <gtkmm/label.h>
#include <gtkmm/treeselection.h>

#include "common/FileUtil.h"
#include "common/IniFile.h"
#include "common/Programs.h"
#include "common/WindowPosition.h"
#include "common/Project.h"
#include "common/uCommon.h"
#include "common/zq_input.h"
#include "forms/StructurePage.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/FormUtil.h"
#include "shell/FolderInfo.h"
#include "shell/Layouts.h"
#include "shell/Main.h"
#include "shell/StatusTexts.h"
#include "platform/base/ScopeGuard.h"

namespace qavi {

namespace {

void SetEnabled(TMainForm& f, const char* name, bool on) {
    if (Gtk::Button* b = f.FindButton(name); b && b->get_sensitive() != on) b->set_sensitive(on);
}

LayoutSizes CurrentLayoutSizes(TMainForm& f) {
    return {f.Splitter1.get_position(), f.ProjBackWidth(), f.Structure->ListBackHeight()};
}

// Each panel is written only when its text changes.
void SetPanels(TMainForm& f, const std::array<std::string, 4>& texts) {
    for (int i = 0; i < 4; ++i)
        if (f.StatusText(i) != texts[i]) f.SetStatusText(i, texts[i]);
}

// Nothing open: no save, and no texts left of a closed page.
void ShowNoPageStatus(TMainForm& f) {
    SetEnabled(f, "bnSave1", false);
    SetPanels(f, {"", "", "", " 0 Datei(en) geöffnet"});
    if (!f.StatusText(5).empty()) f.SetStatusText(5, "");
}

}  // namespace

void TMainForm::Timer1Timer() {
    if (PageClosing) {
        Timer1.Stop();
        return;
    }
    Timer1.Stop();
    const ScopeExit rearm([this] {  // also when a handler below throws
        Timer1.SetInterval(250);
        Timer1.Start();
    });
    Tchild_Source* e = Pages.Checked(FCurrentChild);
    if (!e) {
        for (const char* name : {"bnNextPos", "bnPrevPos", "bnGoto2", "bnFind", "bnConv1", "bnConv2"})
            SetEnabled(*this, name, false);
        if (Pages.Empty()) ShowNoPageStatus(*this);
    } else {
        const int navCount = static_cast<int>(Positions.NavLines.size());
        SetEnabled(*this, "bnNextPos", navCount > 0 && Positions.NavIndex < navCount - 1);
        SetEnabled(*this, "bnPrevPos", navCount > 0);
        SetEnabled(*this, "bnGoto2", true);
        SetEnabled(*this, "bnFind", true);
        const bool nodeSelected = Structure->tvObjects.get_selection()->count_selected_rows() > 0;
        SetEnabled(*this, "bnConv1", nodeSelected);
        SetEnabled(*this, "bnConv2", nodeSelected);
        if (!e->FActiveMemo) e->FActiveMemo = &e->AdvMemo1;
        SetEnabled(*this, "bnSave1", e->AdvMemo1.Modified());
        UpdateStatusLine(*e->FActiveMemo);
        if (StatusText(5).empty())
            SetStatusText(5, EncodingPanelText(e->FActiveMemo == &e->AdvMemo1, e->FIsUnicode(),
                                               e->FEncodingName(), e->FFormTextEncoding()));
    }
    if (lbToDo.Count() > 0 && lbToDo.Item(0) == "JumpFirstFind") {
        // The deferred jump to the first hit; the entry goes also when the jump fails.
        const ScopeExit dropEntry([this] { lbToDo.Delete(0); });
        if (lbFind.Count() > 0) {
            lbFind.View().grab_focus();
            lbFind.SetItemIndex(0);
            lbFind.signal_double_click().emit(0);
        }
    }
}

void TMainForm::UpdateStatusLine(codeview::CodeView& Editor) {
    EditorStatus s;
    s.CaretLine = Editor.CaretY();
    s.CaretColumn = Editor.CaretX();
    s.LineCount = Editor.LineCount();
    s.LineText = Editor.Line(s.CaretLine - 1);
    s.Modified = Editor.Modified();
    s.SelStart = Editor.SelStart();
    s.SelEnd = Editor.SelEnd();
    s.TextLength = static_cast<int64_t>(Editor.ByteLength());
    SetPanels(*this, StatusPanelTexts(s, Pages.Count()));
}

// ------------------------------------------------------------------ layouts

void TMainForm::cbViewChange() {
    // A layout is applied when the user chooses it, once the window is shown.
    if (FSettingView || !F_Editor) return;
    const std::string name = cbView.get_active_text();
    if (name.empty()) return;
    const std::string& ini = AppFolders().IniFileName;
    try {
        LoadWindowPosition(*this, ini, name, true);
    } catch (...) {
        // A position that cannot be applied leaves the window where it is.
    }
    const LayoutSizes s = ReadLayoutSizes(IniFile(ini), name, CurrentLayoutSizes(*this));
    Splitter1.set_position(s.ProjektsWidth);
    SetProjBackWidth(s.ProjBackWidth);
    projBackShownWidth_ = 0;  // the layout's width until the panel is shown again
    Structure->SetListBackHeight(s.ListBackHeight);
    fitWidth_ = 0;  // the size the layout gives the window
    fitPanelsPending_ = true;
    queue_resize();
}

void TMainForm::FitPanelsToWidth(int windowWidth) {
    const LayoutSizes now{Splitter1.get_position(), ProjBackWidth(), 0};
    pnProjBack.set_size_request(-1, -1);
    const int projMin = pnProjBack.size_request().width;
    // What the editor page needs, with the two splitters' handles.
    int handle = 0;
    Splitter1.get_style_property("handle-size", handle);
    const bool projShown = pnProjBack.get_visible();
    const int centreMin = pnCentre.size_request().width + handle * (projShown ? 2 : 1);
    const LayoutSizes fit =
        FitLayoutToWidth(now, windowWidth, pcManage.size_request().width, projMin, centreMin, projShown);
    if (fit.ProjektsWidth != now.ProjektsWidth) Splitter1.set_position(fit.ProjektsWidth);
    SetProjBackWidth(fit.ProjBackWidth);
    if (fit.ProjBackWidth != now.ProjBackWidth) projBackShownWidth_ = 0;
    // The window keeps its size: a window that grew for the panels before they were fitted
    // goes back to it.
    int w = 0, h = 0;
    get_size(w, h);
    if (get_realized() && w > windowWidth) resize(windowWidth, h);
}

void TMainForm::bnSaveViewClick() {
    std::string name = cbView.get_active_text();
    if (!InputQueryDlg("Neue Bezeichnung",
                       "\"OK\" speichert / aktualisiert die Ansicht und den Namen dafür", name, false))
        return;
    name = Trim(name);
    if (!IsValidLayoutName(name)) {
        ShowError(InvalidLayoutNameText);
        return;
    }
    const std::string& iniName = AppFolders().IniFileName;
    SaveWindowPosition(*this, iniName, name);
    // The selected item takes the name; the first item of that name becomes the selected one.
    std::vector<std::string> items = ComboItems(cbView);
    int index = cbView.get_active_row_number();
    if (index < 0 || index >= static_cast<int>(items.size())) index = 0;
    if (!items.empty()) items[index] = name;
    {
        const auto setting = SetForScope(FSettingView, true);
        cbView.clear_items();
        for (const std::string& s : items) cbView.append_text(MakeValidUtf8(s));
        cbView.set_active_text(MakeValidUtf8(name));
    }
    index = cbView.get_active_row_number();
    IniFile ini(iniName);
    ini.WriteString(LayoutNamesSection, LayoutNameKey(index < 0 ? 0 : index), name);
    WriteLayoutSizes(ini, name, CurrentLayoutSizes(*this));
    try {
        ini.UpdateFile();
    } catch (const FileError& e) {
        ShowError(e.what());
    }
}

// ------------------------------------------------------------------ view toggles

namespace {
// Set while the "Toolbox" check is brought in line: its activation is no command then.
bool g_syncingToolbox = false;
}  // namespace

void TMainForm::ToggleToolbox() {
    if (g_syncingToolbox) return;
    pnProjekts.set_visible(!pnProjekts.get_visible());
    Ansicht1Click();
}

void TMainForm::Ansicht1Click() {
    auto* item = dynamic_cast<Gtk::CheckMenuItem*>(FindMenuItem("Toolbox1"));
    if (!item || item->get_active() == pnProjekts.get_visible()) return;
    const auto syncing = SetForScope(g_syncingToolbox, true);
    item->set_active(pnProjekts.get_visible());
}

void TMainForm::mnu_ShowToolbarClick() { pnToolbar.set_visible(!pnToolbar.get_visible()); }

void TMainForm::mnu_MultiStartClick() {
    MultiStart = !MultiStart;
    IniFile ini(AppFolders().IniFileName);
    ini.WriteBool("Optionen", "Multistart", MultiStart);
    try {
        ini.UpdateFile();
    } catch (const FileError& e) {
        ShowError(e.what());
    }
}

// ------------------------------------------------------------------ help and folders

void TMainForm::ShowHelpContents() { ShowHelpTopic("Index.htm"); }
void TMainForm::bnHelpOrdnerClick() { ShowHelpTopic("zqte96zy.htm"); }
void TMainForm::ShowFolderInfo() { ShowFolderInformation(this); }

void TMainForm::SetStatusText(int panel, const std::string& text) {
    if (panel < 0 || panel >= StatusPanelCount) return;
    StatusPanels[panel].set_text(MakeValidUtf8(text));
    // Panels 4 and 5 are as wide as what they show.
    if (panel == 4 || panel == 5) FitStatusPanels();
}

std::string TMainForm::StatusText(int panel) const {
    return panel >= 0 && panel < StatusPanelCount ? std::string(StatusPanels[panel].get_text()) : "";
}

}  // namespace qavi
