// The entry dialog of a document or an internet link.
#pragma once

#include <string>

#include <gtkmm/button.h>
#include <gtkmm/dialog.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>

namespace qavi {

class TF_FilesDlg : public Gtk::Dialog {
public:
    explicit TF_FilesDlg(Gtk::Window* owner);

    void bnOpenPrClick();

    std::string FileName() const;
    void SetFileName(const std::string& s);
    std::string Description() const;
    void SetDescription(const std::string& s);
    // Notes in their stored form (line breaks as character 2).
    std::string Info() const;
    void SetInfo(const std::string& stored);

    Gtk::Label lbLink, Label1, Label6;
    Gtk::Entry edFile, edDescription;
    Gtk::Button bnOpenPr, bnOk, bnCancel;
    Gtk::ScrolledWindow mInfoScroll;
    Gtk::TextView mInfo;
};

// The memo text of stored notes and back: character 2 is a line break of the memo.
std::string StoredToMemo(const std::string& stored);
std::string MemoToStored(const std::string& memo);

}  // namespace qavi
