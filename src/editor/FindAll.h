// TF_FindAll: the window of the search in all Pascal files of the open project. Created once,
// hidden when closed, shown again on each call. The files are read and matched on worker
// threads; when the search is done its results become the tree's model in one step.
#pragma once

#include <memory>
#include <string>

#include <glibmm/dispatcher.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/comboboxentrytext.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/label.h>
#include <gtkmm/menu.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/treemodel.h>
#include <gtkmm/treeview.h>
#include <gtkmm/window.h>

#include "editor/FindAllHost.h"
#include "editor/FindAllSearch.h"

namespace qavi {

class TF_FindAll : public Gtk::Window {
public:
    static constexpr int FormWidth = 815;
    static constexpr int FormHeight = 467;
    // "Minimieren", "Offen halten", "Schließen"
    enum AfterJump { sMinimize = 0, sKeepOpen = 1, sClose = 2 };

    explicit TF_FindAll(FindAllHost* host = nullptr);
    ~TF_FindAll() override;

    // Shows the window (restored when minimised) with the term in cbFind, in front.
    void ShowWithTerm(const std::string& term);
    void bnStartSearchClick();
    void TVFindDblClick();
    void Suchergebnisentfernen1Click();
    void bnCancelClick() { hide(); }

    bool Searching() const { return search_.Running(); }
    // Handles events until the running search has filled the tree (tests, benchmark).
    void WaitForSearch();
    bool Minimized() const { return iconified_; }

    Gtk::VBox Root;
    Gtk::HBox TopRow, OptionRow, BottomRow;
    Gtk::Label lbSearch{"Suche nach:"}, lbResult{"Ergebnis:"}, lbAfter{"Nach Auswahl:"};
    Gtk::ComboBoxEntryText cbFind;
    Gtk::CheckButton cbCheckUpperSize{"Groß- / Kleinschreibung berücksichtigen"};
    Gtk::CheckButton cbWholeWords{"Nur ganze Wörter"};
    Gtk::Button bnStartSearch, bnOk, bnCancel;
    Gtk::ScrolledWindow TVFindScroll;
    Gtk::TreeView TVFind;
    Gtk::Menu popTree;
    Gtk::MenuItem Suchergebnisentfernen1{"Suchergebnis entfernen"};
    Gtk::ComboBoxText cbSel;
    Gtk::Label lbFound{"-"};

    struct Columns : Gtk::TreeModelColumnRecord {
        Gtk::TreeModelColumn<Glib::ustring> text;
        Gtk::TreeModelColumn<int> line;            // 0-based line of a hit node, -1 for a file
        Gtk::TreeModelColumn<Glib::ustring> path;  // full name of the file, as its bytes (hidden)
        Gtk::TreeModelColumn<int> column;          // 0-based character column of the line's first hit, -1 for a file
        Columns() { add(text), add(line), add(path), add(column); }
    };
    Columns Cols;
    Glib::RefPtr<Gtk::TreeModel> Store;  // a FindAllModel

protected:
    bool on_delete_event(GdkEventAny* event) override;
    void on_hide() override;  // a running search stops
    bool on_window_state_event(GdkEventWindowState* event) override;

private:
    void SearchDone();
    bool ShowProgress();
    void NewStore(std::vector<FileResult> results = {});
    void FitColumn(const Gtk::TreeModel::iterator& parent);

    FindAllHost* host_;
    ProjectSearch search_;
    Glib::Dispatcher done_;
    sigc::connection progress_;
    gint64 started_ = 0;
    bool iconified_ = false;
};

}  // namespace qavi
