// The page "&Zuletzt": the recent-files list with its filter, path panel and popup menu.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <gdkmm/pixbuf.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/menu.h>

namespace qavi {

class NamedItems;
class TListBox;

// What the page asks of the main window.
class RecentPageHost {
public:
    virtual ~RecentPageHost() = default;
    // Opens an entry as the main window opens any file, and adds it to the recent files.
    virtual void OpenRecentFile(const std::string& fileName, const std::string& mode) = 0;
    virtual void SetStatusText(int panel, const std::string& text) = 0;
    // The window the delete dialog is centred on.
    virtual Gtk::Window* DialogOwner() = 0;
    // Whether further instances of the program may be started ("Multistart").
    virtual bool MultiStart() = 0;
};

// The main window's widgets the page fills and wires: its tab TabLast, the filter field, the
// list and its filtered copy, the path panel, the popup menu and the named items.
struct RecentPageWidgets {
    Gtk::VBox& TabLast;
    Gtk::Entry& edSearchFiles;
    TListBox& lbLastfiles;
    TListBox& lbLFind;
    Gtk::Label& pnPathInfo;
    Gtk::Menu& PopupMenu1;
    NamedItems& Items;
};

class TRecentFilesPage {
public:
    // Wires lbLastfiles, lbLFind, edSearchFiles, pnPathInfo and PopupMenu1.
    TRecentFilesPage(const RecentPageWidgets& widgets, RecentPageHost& host);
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

    RecentPageWidgets w_;
    RecentPageHost& host_;
    std::vector<sigc::connection> conns_;
    std::map<int, Glib::RefPtr<Gdk::Pixbuf>> icons_;
};

}  // namespace qavi
