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
#include <gtkmm/frame.h>

#include "editor/ProcScanner.h"
#include "platform/codeview/CodeView.h"
#include "platform/widgets/DrawList.h"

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
    Gtk::Frame lbFrame;
    TDrawList lb{18};  // owner-drawn, sorted
    Gtk::Button* bnOK = nullptr;
    Gtk::Button* BitBtn2 = nullptr;

    std::vector<ProcEntry> FAllEntries;
    int FLineCount = 0;

private:
    void Show(std::vector<int> indices);
    // Draws entry i of the list: "[" + its line number + "]" at left + 2, its text at left + 60.
    void lbDrawItem(const Cairo::RefPtr<Cairo::Context>& cr, const Glib::RefPtr<Pango::Layout>& layout, int i, int x,
                    int y);

    std::vector<std::string> FLowered;
    std::vector<int> FShown;  // indices into FAllEntries, as listed
    bool FConfirmed = false;
};

}  // namespace qavi
