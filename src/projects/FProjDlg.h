// The entry dialog of a project, with automatic detection of version, framework and picture.
#pragma once

#include <string>
#include <vector>

#include <gtkmm/button.h>
#include <gtkmm/combobox.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/dialog.h>
#include <gtkmm/entry.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/liststore.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>

#include "projects/ProjectsHost.h"

namespace qavi {

// A picture's bytes scaled to side x side pixels (shrinkOnly: a smaller picture keeps its size);
// empty for no or unreadable bytes.
Glib::RefPtr<Gdk::Pixbuf> EntryPixbuf(const std::string& bytes, int side, bool shrinkOnly);

class TF_ProjDlg : public Gtk::Dialog {
public:
    // host: where the version lists come from (none: the designed lists).
    explicit TF_ProjDlg(Gtk::Window* owner, ProjectsHost* host = nullptr);

    void bnOpenPrClick();
    void bnAutoClick();
    void cbFrameworkCloseUp();
    void Button1Click();

    // ---- fields ----
    std::string ProjectName() const;
    void SetProjectName(const std::string& s);
    std::string ProjectFile() const;
    void SetProjectFile(const std::string& s);
    std::string FrameWork() const;           // "" when nothing is selected
    void SelectFramework(const std::string& text);  // no selection for an unknown text
    std::vector<std::string> VersionItems() const;
    void SetVersionItems(const std::vector<std::string>& items);
    std::string DevVersion() const;          // "" when nothing is selected
    void SelectVersion(const std::string& text);    // no selection when absent
    void SelectLastVersion();
    std::string Info() const;                // stored form
    void SetInfo(const std::string& stored);

    // The picture (image file bytes, PNG); empty when there is none.
    const std::string& Picture() const { return picture_; }
    void SetPicture(const std::string& bytes);

    std::string FDevVersion, FFrameWork;

    Gtk::Label Label1, Label2, Label3, Label4, Label5, Label6;
    Gtk::Entry edProjName, edProjFile;
    Gtk::Button bnOpenPr, bnAuto, Button1, bnOk, bnCancel;
    Gtk::ComboBoxText cbFramework;
    Gtk::ComboBox cbDevVersion;
    Gtk::Image Image1;
    Gtk::ScrolledWindow mInfoScroll;
    Gtk::TextView mInfo;

private:
    ProjectsHost* host_;
    struct Columns : Gtk::TreeModel::ColumnRecord {
        Gtk::TreeModelColumn<Glib::ustring> text;
        Columns() { add(text); }
    };
    void DrawVersion(Gtk::CellRenderer* cell, const Gtk::TreeModel::iterator& it);
    Columns cols_;
    Glib::RefPtr<Gtk::ListStore> versions_;
    std::string picture_;
};

}  // namespace qavi
