// The page "&Zuletzt": the recent-files list with its filter, path panel and popup menu.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <gdkmm/pixbuf.h>
#include <gtkmm/button.h>

namespace qavi {

class TMainForm;

class TRecentFilesPage {
public:
    // Wires the main window's lbLastfiles, lbLFind, edSearchFiles, pnPathInfo and PopupMenu1.
    explicit TRecentFilesPage(TMainForm& form);
    ~TRecentFilesPage();  // its handlers go before the widgets do

    void lbLastfilesDblClick();
    void lbLastfilesClick();
    void lbLastfilesKeyUp(unsigned key);
    void edSearchFilesChange();
    void edSearchFilesRightButtonClick();
    void lbLFindClick();
    void lbLFindDblClick();
    void mnu_DeleteLinkClick();
    void AlleungltigenVerknpfungenentfernen1Click();
    void AlleVerknpfungenentfernen1Click();
    void Dateilschen1Click();
    // The encoding items and "Als Source (pas) öffnen"; the tag chooses the mode.
    void AlsUnicodeffnenUTF81Click(int tag);
    void DateinameinZwAblagekopieren1Click();
    void pmi_OpenNewInstanzClick();
    void PopupMenu1Popup();

    Gtk::Button SpeedButton1;  // "Datei öffnen"

    // The program a new instance runs (this program; tests put a stand-in there).
    static std::string& InstanceProgram();

private:
    int Selected() const;  // the selected entry of lbLastfiles, -1 for none
    void ShowPathInfo(int i);
    // The entry of lbLastfiles that item k of lbLFind stands for; -1 for none.
    int SourceIndex(int k) const;
    void RemoveEntry(int i);
    void MoveToTop(int i);
    Glib::RefPtr<Gdk::Pixbuf> Icon(int image);

    TMainForm& f_;
    std::vector<sigc::connection> conns_;
    std::map<int, Glib::RefPtr<Gdk::Pixbuf>> icons_;
};

}  // namespace qavi
