// Tf_GotoProc: "Gehe zur Procedure / Funktion", the routine headers and section lines of an
// editor, narrowed by typing; gives back the chosen entry's line. Made for each use.
#pragma once

#include <string>
#include <vector>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/dialog.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/liststore.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/treemodelfilter.h>
#include <gtkmm/treeview.h>

#include "editor/ProcScanner.h"
#include "platform/codeview/CodeView.h"

namespace qavi {

class Tf_GotoProc : public Gtk::Dialog {
public:
    explicit Tf_GotoProc(Gtk::Window* owner = nullptr);  // FormCreate

    // Every entry of the editor's lines, all shown.
    void FillFromEditor(codeview::CodeView& editor);
    void FillFromLines(const std::vector<std::string>& lines);
    void edFindChange();
    void bnOKClick();  // also a double-click in the list and Enter in the edit
    // Shows the dialog modally; stores its position when it closes. The response.
    int ShowModal();
    void FormCloseQuery();  // stores the window position

    // The list as shown.
    int Count() const { return static_cast<int>(FShown.size()); }
    int ItemIndex() const;
    void SetItemIndex(int i);
    std::string ItemText(int i) const;
    std::string ItemNumber(int i) const;  // what is drawn in brackets before it
    int ItemLine(int i) const;
    // The line (0-based) of the selected entry; -1 when none is selected.
    int SelectedLine() const;
    bool Confirmed() const { return FConfirmed; }

    Gtk::Label lbSearch{"Suche:"};
    Gtk::Entry edFind;
    Gtk::ScrolledWindow lbScroll;
    Gtk::TreeView lb;
    Gtk::Button* bnOK = nullptr;
    Gtk::Button* BitBtn2 = nullptr;

    std::vector<ProcEntry> FAllEntries;
    int FLineCount = 0;

private:
    struct Columns : Gtk::TreeModel::ColumnRecord {
        Gtk::TreeModelColumn<Glib::ustring> number, text;
        Gtk::TreeModelColumn<int> index;  // into FAllEntries
        Columns() { add(number), add(text), add(index); }
    };
    void Show(const std::vector<int>& indices);
    bool edFindKeyPress(GdkEventKey* e);

    Columns FCols;
    Glib::RefPtr<Gtk::ListStore> FStore;        // every entry, filled once
    Glib::RefPtr<Gtk::TreeModelFilter> FFilter;  // the entries shown
    std::vector<char> FVisible;                  // per entry of FAllEntries
    std::vector<std::string> FLowered;
    std::vector<int> FShown;
    bool FConfirmed = false;
};

}  // namespace qavi
