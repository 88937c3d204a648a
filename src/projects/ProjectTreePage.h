// The project tree page in the main window's right panel.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/treeview.h>

#include "platform/widgets/ListBox.h"

namespace qavi {

class TProjectTreePage {
public:
    explicit TProjectTreePage(Gtk::Box& host);

    // Fills the Delphi and Lazarus version lists (the IDE commands).
    void InitVersionLists();

    Gtk::VBox pnProjInfo;
    Gtk::Image iProj;
    Gtk::Label lbPName, lbFileDate, pnFilesInfo;
    Gtk::HBox Panel2;
    Gtk::Button bnRun, bnOpenInDelphi, bnSearchInAllFiles, bnSaveAll;
    Gtk::ComboBoxText cbDVersions, CBLVersions;
    Gtk::Entry edFileFilter;
    Gtk::ScrolledWindow TVUnitsScroll;
    Gtk::TreeView TVUnits;
    TListBox lbUFind;
    Gtk::Label pnFileInfo, pnFileInfo2;
};

}  // namespace qavi
