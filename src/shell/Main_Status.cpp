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
#include "projects/ProjectTreePage.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/FormUtil.h"
#include "shell/FolderInfo.h"
#include "shell/Layouts.h"
#include "shell/Main.h"
#include "shell/StatusTexts.h"
#include "platform/base/ScopeGuard.h"

namespace qavi {

namespace {

// Sensitivity is written only when it differs from the current one. A missing button is skipped.
void SetEnabled(TMainForm& f, const char* name, bool on) {
    if (Gtk::Button* b = f.FindButton(name); b && b->get_sensitive() != on) b->set_sensitive(on);
}

LayoutSizes CurrentLayoutSizes(TMainForm& f) {
    // The order is project panel width, project-back width, then the structure list's height.
    return {f.ProjektsWidth(), f.ProjBackWidth(), f.Structure->ListBackHeight()};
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
    // Panel 5, which holds the encoding text, is cleared as well.
    if (!f.StatusText(5).empty()) f.SetStatusText(5, "");
}

}  // namespace

void TMainForm::Timer1Timer() {
    // While a page is closing the timer stops and is not rearmed here.
    if (PageClosing) {
        Timer1.Stop();
        return;
    }
    // The timer is stopped while the handler runs. The guard below restarts it at 250 ms however
    // the handler ends.
    Timer1.Stop();
    const ScopeExit rearm([this] {  // also when a handler below throws
        Timer1.SetInterval(250);
        Timer1.Start();
    });
    Tchild_Source* e = Pages.Checked(FCurrentChild);
    if (!e) {
        // Without a checked child, navigation and edit buttons are disabled. The status is cleared
        // only when no pages are left at all.
        for (const char* name : {"bnNextPos", "bnPrevPos", "bnGoto2", "bnFind", "bnConv1", "bnConv2"})
            SetEnabled(*this, name, false);
        if (Pages.Empty()) ShowNoPageStatus(*this);
    } else {
        const int navCount = static_cast<int>(Positions.NavLines.size());
        // Forward needs an index before the last entry. With 3 entries, index 1 enables it and
        // index 2 does not. Back is enabled whenever any entry exists.
        SetEnabled(*this, "bnNextPos", navCount > 0 && Positions.NavIndex < navCount - 1);
        SetEnabled(*this, "bnPrevPos", navCount > 0);
        SetEnabled(*this, "bnGoto2", true);
        SetEnabled(*this, "bnFind", true);
        const bool nodeSelected = Structure->tvObjects.get_selection()->count_selected_rows() > 0;
        SetEnabled(*this, "bnConv1", nodeSelected);
        SetEnabled(*this, "bnConv2", nodeSelected);
        // Makes sure FActiveMemo is set before it is dereferenced below.
        if (!e->FActiveMemo) e->FActiveMemo = &e->AdvMemo1;
        // Save follows AdvMemo1's modified flag, even when another memo is active.
        SetEnabled(*this, "bnSave1", e->AdvMemo1.Modified());
        UpdateStatusLine(*e->FActiveMemo);
        // Panel 5 is filled only while it is empty, so its text stays until it is cleared.
        if (StatusText(5).empty())
            SetStatusText(5, EncodingPanelText(e->FActiveMemo == &e->AdvMemo1, e->FIsUnicode(),
                                               e->FEncodingName(), e->FFormTextEncoding()));
    }
    // lbToDo acts as a queue of deferred commands. Only a "JumpFirstFind" at its head is handled
    // here; other entries stay.
    if (lbToDo.Count() > 0 && lbToDo.Item(0) == "JumpFirstFind") {
        // The deferred jump to the first hit; the entry goes also when the jump fails.
        const ScopeExit dropEntry([this] { lbToDo.Delete(0); });
        if (lbFind.Count() > 0) {
            lbFind.View().grab_focus();
            lbFind.SetItemIndex(0);
            // Emitting the double click on row 0 reuses the list's own jump handler.
            lbFind.signal_double_click().emit(0);
        }
    }
}

void TMainForm::UpdateStatusLine(codeview::CodeView& Editor) {
    EditorStatus s;
    s.CaretLine = Editor.CaretY();
    s.CaretColumn = Editor.CaretX();
    s.LineCount = Editor.LineCount();
    // Line takes the index CaretY - 1, so the caret's line numbers count from 1.
    s.LineText = Editor.Line(s.CaretLine - 1);
    s.Modified = Editor.Modified();
    s.SelStart = Editor.SelStart();
    s.SelEnd = Editor.SelEnd();
    s.TextLength = static_cast<int64_t>(Editor.ByteLength());
    // The page count goes in so the status can show how many files are open.
    SetPanels(*this, StatusPanelTexts(s, Pages.Count()));
}

// ------------------------------------------------------------------ layouts

void TMainForm::cbViewChange() {
    // A layout is applied when the user chooses it, once the window is shown.
    if (FSettingView || !F_Editor) return;
    const std::string name = cbView.get_active_text();
    // With no layout name there is nothing to apply.
    if (name.empty()) return;
    const std::string& ini = AppFolders().IniFileName;
    try {
        LoadWindowPosition(*this, ini, name, true);
    } catch (...) {
        // A position that cannot be applied leaves the window where it is.
    }
    // Sizes missing from the ini default to the window's current sizes.
    const LayoutSizes s = ReadLayoutSizes(IniFile(ini), name, CurrentLayoutSizes(*this));
    userWidths_.left = s.ProjektsWidth;
    SetProjBackWidth(s.ProjBackWidth);
    // A hidden project panel keeps its width stored, to be fitted once it is shown.
    projWidthStored_ = !pnProjBack.get_visible();  // fitted when the panel is shown again
    Structure->SetListBackHeight(s.ListBackHeight);
    storedSizesPending_ = true;
    fitWidth_ = 0;  // the size the layout gives the window
    fitPanelsPending_ = true;
    // Asks GTK for a new size allocation after the pending flags are set.
    queue_resize();
}

int TMainForm::HandleSize() {
    int handle = 0;
    // Reads Splitter1's "handle-size" style property, which stays 0 if it is not read.
    Splitter1.get_style_property("handle-size", handle);
    return handle;
}

// Every tab caption of the left panel whole (its pages ask for less).
int TMainForm::LeftPanelMin() { return pcManage.size_request().width; }

// Its buttons and lists, and the project's name, date and counts whole.
int TMainForm::ProjectPanelMin() {
    int need = pnProjBack.size_request().width;
    if (ProjectTree) need = std::max(need, ProjectTree->InfoWidth());
    return need;
}

int TMainForm::CentreMin() { return pnCentre.size_request().width; }

void TMainForm::FitPanelsToWidth(int windowWidth) {
    const bool projShown = pnProjBack.get_visible();
    // The centre needs one handle when the project panel is hidden, two when it is shown. For
    // example, a minimum of 300 with handle 5 and the panel shown gives 310.
    const int centreMin = CentreMin() + HandleSize() * (projShown ? 2 : 1);
    // The list height is passed as 0 because only widths are fitted here.
    const LayoutSizes fit = FitLayoutToWidth({userWidths_.left, userWidths_.project, 0}, windowWidth,
                                             LeftPanelMin(), pnProjBack.size_request().width, centreMin, projShown);
    userWidths_ = {fit.ProjektsWidth, fit.ProjBackWidth};
    PlacePanels();
    // The window keeps its size: a window that grew for the panels before they were fitted
    // goes back to it.
    int w = 0, h = 0;
    get_size(w, h);
    // Only a realized window wider than the target width is shrunk.
    if (get_realized() && w > windowWidth) resize(windowWidth, h);
}

int TMainForm::PanelRoom() {
    // One handle is subtracted per visible side panel. For example, 1000 − 300 − 2×5 gives 690
    // with both panels shown.
    const int handles = (pnProjekts.get_visible() ? 1 : 0) + (pnProjBack.get_visible() ? 1 : 0);
    return Splitter1.get_allocation().get_width() - CentreMin() - HandleSize() * handles;
}

void TMainForm::PlacePanels() {
    const int window = Splitter1.get_allocation().get_width();
    // Not yet allocated (width 1 or less): nothing is placed.
    if (window <= 1) return;
    const int handle = HandleSize();
    const bool leftShown = pnProjekts.get_visible(), projShown = pnProjBack.get_visible();
    const PanelWidths shown = ShownPanelWidths(userWidths_, PanelRoom(), LeftPanelMin(),
                                               pnProjBack.size_request().width, leftShown, projShown);
    // placingPanels_ stays true while the splitters move and is restored on leaving the scope.
    const auto placing = SetForScope(placingPanels_, true);
    if (leftShown && Splitter1.get_position() != shown.left) Splitter1.set_position(shown.left);
    if (projShown) {
        const int rest = window - (leftShown ? shown.left + handle : 0);
        // Splitter3's position counts from its own start: what is left after the left panel, minus
        // a handle and the project width, and never below 0. For example, window 1000, left 200
        // and handle 5 leave 795; with a project width of 250 the position is 540.
        const int position = std::max(0, rest - handle - shown.project);
        if (Splitter3.get_position() != position) Splitter3.set_position(position);
    }
}

// ------------------------------------------------------------------ stored sizes

namespace {

int TextWidth(Gtk::Widget& w, const std::string& text) {
    int width = 0, height = 0;
    w.create_pango_layout(text)->get_pixel_size(width, height);
    return width;
}

// A column's header text with the room its button gives it.
int HeaderWidth(TStringGrid& g, int col) { return TextWidth(g.View(), g.Header(col)) + 16; }

int PaneTotal(Gtk::Paned& p, bool vertical) {
    int handle = 0;
    p.get_style_property("handle-size", handle);
    const Gtk::Allocation a = p.get_allocation();
    const int size = vertical ? a.get_height() : a.get_width();
    // An unallocated pane, with size 1 or less, yields 0.
    return size > 1 ? size - handle : 0;
}

}  // namespace

int TMainForm::ListBackHeightInBounds() {
    TStructurePage& s = *Structure;
    // The arguments are the stored height, the top child's minimum, the pane's total, then the
    // bottom child's minimum.
    return FitPaneSize(s.ListBackHeight(), s.pnListBack.size_request().height, PaneTotal(s.Split, true),
                       s.pnProps.size_request().height);
}

int TMainForm::ColumnWidthInBounds(int grid) {
    TStringGrid& g = grid == 0 ? Structure->sgProp : Structure->sgEvents;
    // The first column is bounded by its own header, the grid's client width and the second
    // column's header.
    return FitColumnWidth(g.ColWidth(0), HeaderWidth(g, 0), g.ClientWidth(), HeaderWidth(g, 1));
}

int TMainForm::FolderSplitInBounds() {
    Gtk::Widget* top = spFolder.get_child1();
    Gtk::Widget* bottom = spFolder.get_child2();
    return FitPaneSize(spFolder.get_position(), top ? top->size_request().height : 0, PaneTotal(spFolder, true),
                       bottom ? bottom->size_request().height : 0);
}

void TMainForm::FitStoredSizes() {
    Structure->SetListBackHeight(ListBackHeightInBounds());
    Structure->sgProp.SetColWidth(0, ColumnWidthInBounds(0));
    Structure->sgEvents.SetColWidth(0, ColumnWidthInBounds(1));
    spFolder.set_position(FolderSplitInBounds());
}

void TMainForm::bnSaveViewClick() {
    std::string name = cbView.get_active_text();
    // The dialog starts with the current layout name. Cancelling saves nothing.
    if (!InputQueryDlg("Neue Bezeichnung",
                       "\"OK\" speichert / aktualisiert die Ansicht und den Namen dafür", name, false))
        return;
    name = Trim(name);
    // Invalid names are rejected before anything is written.
    if (!IsValidLayoutName(name)) {
        ShowError(InvalidLayoutNameText);
        return;
    }
    const std::string& iniName = AppFolders().IniFileName;
    SaveWindowPosition(*this, iniName, name);
    // The selected item takes the name; the first item of that name becomes the selected one.
    std::vector<std::string> items = ComboItems(cbView);
    int index = cbView.get_active_row_number();
    // An out-of-range index falls back to 0. An empty list has nothing to rename.
    if (index < 0 || index >= static_cast<int>(items.size())) index = 0;
    if (!items.empty()) items[index] = name;
    {
        // FSettingView keeps cbViewChange from applying a layout while the combo is rebuilt.
        const auto setting = SetForScope(FSettingView, true);
        cbView.clear_items();
        for (const std::string& s : items) cbView.append_text(MakeValidUtf8(s));
        cbView.set_active_text(MakeValidUtf8(name));
    }
    index = cbView.get_active_row_number();
    IniFile ini(iniName);
    // The key comes from the active row, or 0 when there is none.
    ini.WriteString(LayoutNamesSection, LayoutNameKey(index < 0 ? 0 : index), name);
    WriteLayoutSizes(ini, name, CurrentLayoutSizes(*this));
    try {
        // A FileError while writing is shown to the user; other exceptions pass on.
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
    // Ignored while Ansicht1Click sets the check item, so syncing it is not taken as a toggle.
    if (g_syncingToolbox) return;
    pnProjekts.set_visible(!pnProjekts.get_visible());
    Ansicht1Click();
}

void TMainForm::Ansicht1Click() {
    auto* item = dynamic_cast<Gtk::CheckMenuItem*>(FindMenuItem("Toolbox1"));
    // Does nothing when the item is missing, is not a check item, or already matches the panel.
    if (!item || item->get_active() == pnProjekts.get_visible()) return;
    const auto syncing = SetForScope(g_syncingToolbox, true);
    item->set_active(pnProjekts.get_visible());
}

void TMainForm::mnu_ShowToolbarClick() { pnToolbar.set_visible(!pnToolbar.get_visible()); }

void TMainForm::mnu_MultiStartClick() {
    // The flag is toggled and written to the ini at once.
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
    // An out-of-range panel index is ignored, and StatusText returns "" for it.
    if (panel < 0 || panel >= StatusPanelCount) return;
    StatusPanels[panel].set_text(MakeValidUtf8(text));
    // Panels 4 and 5 are as wide as what they show.
    if (panel == 4 || panel == 5) FitStatusPanels();
}

std::string TMainForm::StatusText(int panel) const {
    return panel >= 0 && panel < StatusPanelCount ? std::string(StatusPanels[panel].get_text()) : "";
}

}  // namespace qavi
