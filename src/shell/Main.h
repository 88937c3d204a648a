// The main window: menus, tool bars, tab bar, page area, side and bottom panels, status bar.
// Its members are spread over files by topic: Main.cpp (creation, show, close), Main_Tabs.cpp
// (tabs and opening files), Main_Status.cpp (timer, status bar, layouts, views, help),
// Main_Manager.cpp (the manager tab), Main_Find.cpp (find bar and hit list), Main_FindAll.cpp
// (search in project files, method database), Main_History.cpp (back and forward),
// Main_Ide.cpp (IDE versions, run and compile), Main_Convert.cpp (conversion commands);
// MainHosts.cpp lends it to the lower folders through their host interfaces.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/comboboxentrytext.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/frame.h>
#include <gtkmm/label.h>
#include <gtkmm/menu.h>
#include <gtkmm/menubar.h>
#include <gtkmm/notebook.h>
#include <gtkmm/paned.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>
#include <gtkmm/treeview.h>
#include <gtkmm/window.h>

#include "common/Programs.h"
#include "common/Project.h"
#include "editor/FindAll.h"
#include "editor/childSource.h"
#include "forms/ConvertLists.h"
#include "platform/widgets/Events.h"
#include "platform/widgets/ListBox.h"
#include "platform/widgets/MenuTable.h"
#include "platform/widgets/ToolRow.h"
#include "shell/OptionsData.h"
#include "shell/PanelSizes.h"
#include "shell/TabModel.h"

namespace qavi {

class Tchild_Source;
class TStructurePage;
class TFormPages;
class TProjectTreePage;
class TChild_Manager;
class TF_Editor;
class MainWindowHost;
class TRecentFilesPage;
class TFolderPage;

// True only while a closed page is being freed.
extern bool PageClosing;

// The find bar's controls in rows (BarFlow): the boxes (children packed to expand) give way
// first, then groups of controls go to the next row; the pinned control stays at the right end
// of the first row. Its height follows the rows for the width it last got.
class FindBarFlow : public Gtk::HBox {
public:
    void KeepWithPrevious(Gtk::Widget& w) { keep_.push_back(&w); }
    void Pin(Gtk::Widget& w) { pinned_ = &w; }
    int Rows() const { return rows_; }

protected:
    void on_size_request(Gtk::Requisition* requisition) override;
    void on_size_allocate(Gtk::Allocation& allocation) override;

private:
    std::vector<Gtk::Widget*> keep_;
    Gtk::Widget* pinned_ = nullptr;
    int rows_ = 1;
    int rowHeight_ = 0;
};

// Holds the find bar and asks for no width of its own, so that the bar never widens the main
// window: it takes its room from the editor page, and what does not fit is cut at the right.
class FindBarRoom : public Gtk::EventBox {
protected:
    void on_size_request(Gtk::Requisition* requisition) override;
    void on_size_allocate(Gtk::Allocation& allocation) override;
};

// A split between panels: tells whether a change of its position comes from its own layout.
class PanelSplitter : public Gtk::HPaned {
public:
    bool Allocating() const { return allocating_; }

protected:
    void on_size_allocate(Gtk::Allocation& a) override {
        allocating_ = true;
        Gtk::HPaned::on_size_allocate(a);
        allocating_ = false;
    }

private:
    bool allocating_ = false;
};

// The pages of the main window's notebooks, in their order.
struct ToolbarPage {  // nbPages
    enum : int { Editor = 0, Manager = 1 };
};
struct ManagePage {  // pcManage
    enum : int { Last = 0, Folder = 1, Structure = 2 };
};
struct ClientPage {  // pnClient
    enum : int { Manager = 0, Editors = 1 };
};

class TMainForm : public Gtk::Window {
public:
    // Builds the window and runs FormCreate. args: the command line without the program name.
    explicit TMainForm(std::vector<std::string> args = {});
    ~TMainForm() override;

    // ---- life cycle (Main.cpp) ----
    void FormCreate();
    void FormShow();  // runs once, when the window is first shown
    void FormCloseQuery(bool& CanClose);
    void FileExit();  // closes the window through the close query
    bool Closed() const { return closed_; }
    // Stops what runs beside the event loop (the search in project files) before the process ends.
    void StopBackgroundWork();
    // The close of a SIGTERM, SIGHUP or SIGINT: no question and no box; recovery copies of the
    // unsaved texts, then settings and lists as at a normal close, failures to stderr.
    void CloseOnSignal();
    // Each unsaved text as its save would write it, into its recovery copy left for the next
    // start (a signal's first step, before any dialog has ended).
    void KeepRecoveryCopies();

    // ---- named items ----
    NamedItems Items;  // every named menu item, tool button and panel
    Gtk::MenuItem* FindMenuItem(const std::string& name) const;
    Gtk::Button* FindButton(const std::string& name) const;
    Gtk::Widget* FindControl(const std::string& name) const { return Items.Find(name); }

    // ---- tabs and opening files (Main_Tabs.cpp) ----
    void OpenThisFileType(const std::string& FileName, bool AddToRecent, const std::string& Mode);
    void OpenThis(const std::string& FileName);
    void NeueQuellcodeDatei1Click(bool unicode);
    void FileOpen1Click(const std::string& mode);
    void SaveActivePage();
    void SaveActivePageAs(const std::string& variant);  // "", "ANSI", "Unicode"
    void RenameActivePage();
    void PrintActivePage();
    void CloseActivePage();
    // Closes every editor page ("Alle schliessen"): a page whose question is answered
    // "Abbrechen" stays and the others still close; false when one stayed.
    bool CloseAllPages();
    // The pages' part of closing the program: every unsaved page is asked first, and only then
    // are they closed; "Abbrechen" leaves every page open as it was and asks no more.
    bool ClosePagesToQuit();
    void GotoLineClick();
    void ReloadActivePage();
    void AdvMDITabSet1Change(int newTab);
    int PageCount() const;
    // Wires the page commands of the menus, the tool bar and the tab popups (constructor).
    void ConnectPageCommands();
    // A new editor page loading FileName; none (and no page) when the file fails to load.
    Tchild_Source* OpenNewPage(const std::string& FileName, bool AddToRecent, const std::string& Mode);
    // The new source page; Unicode: UTF-8, else code page 1252.
    Tchild_Source* NewSourcePage(bool unicode);
    Tchild_Source* PageChild(int page) const { return Pages.At(page); }
    int ActivePageIndex() const;
    void SelectPage(int page);  // selects tab page + 2
    // Asks page to close and frees it; false when its close query refused.
    bool ClosePage(int page);
    // Closes every page (a page that refuses stays), then the project when none is left.
    void AlleSchliessen1Click() { CloseAllPages(); }
    void CloseProject();
    void WechselnzwischenCodeundFormAnsicht1Click();  // F12
    void UndoActivePage();
    bool StructureTreeEmpty() const;
    void ClearStructureTree();  // the tree, its hit list and both grids
    // Fills the structure tree from the form file of a page (structure view).
    void loadObjects(Tchild_Source& child);
    // Seams filled by the parts that own them.
    // Replaces the project readers of the project tree page (tests).
    std::function<void(const std::string& FileName)> OpenProjectHook;
    std::function<void(Tchild_Source& child)> LoadObjectsHook;       // structure tree

    // ---- timer, status bar, layouts, views (Main_Status.cpp) ----
    void Timer1Timer();
    void ToggleToolbox();  // F9
    void cbViewChange();
    void bnSaveViewClick();
    // The panel widths fitted to a window width (a stored layout may not fit the window).
    void FitPanelsToWidth(int windowWidth);
    bool fitPanelsPending_ = false;  // done at the window's next size: the start, a chosen layout
    int fitWidth_ = 0;               // the width the window was given then
    void ShowHelpContents();
    void ShowFolderInfo();
    void SetStatusText(int panel, const std::string& text);
    std::string StatusText(int panel) const;
    // Whether the text, written into the panel, would show whole beside the others.
    bool StatusTextFits(int panel, const std::string& text);
    // Panels 0 to 3 from an editor control of the active page.
    void UpdateStatusLine(codeview::CodeView& Editor);
    void Ansicht1Click();  // menu "&Ansicht" opened: "Toolbox" shows the panel's state
    void mnu_ShowToolbarClick();
    void mnu_MultiStartClick();
    void bnHelpOrdnerClick();  // help button of the folder page

    // ---- position history (Main_History.cpp) ----
    void bnPrevPosClick();  // "Zurück"
    void bnNextPosClick();  // "Vorwärts"

    // ---- find bar and hit list (Main_Find.cpp) ----
    // Who started a search: bnFindStart, bnFindGoOn, bnReplAll or nothing (Enter).
    enum class FindSender { None, FindStart, FindGoOn, ReplAll };
    void ConnectFindBar();
    void bnFindClick();        // opens the bar on the active page
    void Ersetzen1Click();
    void MenuItem2Click();     // "Weitersuchen"
    void bnFindStartClick(FindSender sender);
    void FindTheText(FindSender sender);
    void ckReplClick();
    void bnReplClick();
    void bnReplAllClick();
    void edFindEnter();
    void lbFindDblClick();
    void mnu_FindOpenFileClick();
    // A page goes: the bar goes back onto the main window, hidden, when it was on that page.
    void PutFindBarBack(Tchild_Source* child);
    int SearchMode = 0;  // 1 search in the editor, 2 hit list

    // ---- search in project files, method database (Main_FindAll.cpp) ----
    void ConnectFindAll();
    void SucheinallenProjektdateien1Click();
    std::unique_ptr<FindAllHost> FFindAllHost;
    std::unique_ptr<TF_FindAll> F_FindAll;  // created the first time it is needed

    // ---- manager tool bar (Main_Manager.cpp) ----
    void CreateManager();
    void ManagerCommand(const std::string& buttonName);
    // The conversion commands of the active editor window: "Aktionen" (the caption refresh),
    // "bnConv1", "bnConv2" and the menu items mnu_CopyAndConvert, mnu_ConvertToLCL,
    // mnu_ConvertTreeView, mnu_ConvertImageList by name.
    void ConvertCommand(const std::string& name);
    void MenuItem1Click();  // "Unit auswählen"

    // ---- IDE versions, open in IDE, run and compile (Main_Ide.cpp) ----
    void InitDelphiInfos();
    void InitLazarusInfos();
    void bnOpenInDelphiClick();
    void bnOpenInIDEClick();
    void m_OpenInDelphiClick(const std::string& idePath);
    void mOpenInLazarusClick(const std::string& idePath);
    void bnRunClick();
    void PopRunPopup();
    void Ausfhren1Click();
    void bnRunProgClick();
    void OpenExeClick(const std::string& exePath);
    void PMI_CompileClick();
    // The compiler's output on the page "Ausgabe" and its end (exit code, then the program).
    void ShowCompilerOutput();
    void AppendCompilerOutput(const std::string& chunk);
    void CompilerEnded(int status, const std::string& exe);
    OutputProcess FCompiler;
    std::string FCompilerLine;  // output after the last line break

    // ---- state ----
    Tchild_Source* FCurrentChild = nullptr;  // the active editor window or none (not owned)
    // What the dialogs, the structure page and the project windows ask of this window.
    std::unique_ptr<MainWindowHost> FHost;
    std::string LastSaveDir;
    ToolPaths Tools;  // the resource editor and file manager of the options
    ConvertRuleList ConvertRules;  // loaded at the start and after every edit of the lists
    MethodDatabase MethodDb;       // loaded at the start; the import adds to it
    EditorPositions Positions;     // the bookmarks ("PositionInfo.dat") and the position history
    TProjectState Project;         // the open project: read by the project page, closed here
    std::string LastAddPath;  // INI key "LastAddPath": where the method import's choice starts
    bool MultiStart = false;  // INI key "Multistart": further instances may be started
    // The side panels' widths as the user set them (dragged, chosen with a layout, read at the
    // start); while the window is too narrow for them they are shown narrower, in proportion.
    int ProjektsWidth() const { return userWidths_.left; }
    int ProjBackWidth() const { return userWidths_.project; }
    // Sets the project panel's width, but never below what its controls need.
    void SetProjBackWidth(int width);
    // Shows the side panels at the user's widths fitted to the window's width.
    void PlacePanels();
    // Stored sizes fitted into the window once it is laid out, as they are written back.
    void FitStoredSizes();
    int ListBackHeightInBounds();
    int ColumnWidthInBounds(int grid);  // 0 sgProp, 1 sgEvents
    int FolderSplitInBounds();
    int NewFileCounter = 0;
    std::vector<std::string> CommandLine;

    // ---- window description ----
    Gtk::VBox Root;
    Gtk::MenuBar MainMenu;
    Glib::RefPtr<Gtk::AccelGroup> Accel;

    Gtk::HBox Panel8;           // tool bar area
    Gtk::Notebook nbPages;      // the editor's tool bar or the manager's (ToolbarPage)
    TToolRow pnToolbar, pnManager;
    Gtk::HBox Panel12, pnLayout;
    Gtk::Label Label2;
    Gtk::ComboBoxText cbView;
    Gtk::Button bnSaveView;

    Gtk::Notebook AdvMDITabSet1;  // the tab bar; its pages are empty
    PanelSplitter Splitter1;      // left panel | rest
    PanelSplitter Splitter3;      // centre | project panel
    Gtk::VPaned findSplitter;     // centre | result panel

    // Left panel
    Gtk::VBox pnProjekts;
    Gtk::Notebook pcManage;
    Gtk::VBox TabLast, TabFolder, TabDelphi;
    Gtk::Entry edSearchFiles;
    TListBox lbLastfiles, lbLFind;
    Gtk::Label pnPathInfo;
    Gtk::ComboBoxEntryText edFilter;
    Gtk::VPaned spFolder;
    Gtk::TreeView TVDir, LVFiles;
    Gtk::Label pnFilterInfo;
    std::unique_ptr<TStructurePage> Structure;
    std::unique_ptr<TRecentFilesPage> RecentPage;  // "&Zuletzt"
    std::unique_ptr<TFolderPage> FolderPage;       // "&Ordner"
    std::unique_ptr<TFormPages> FormPages;  // what the editor windows' form pages do

    // Centre: the manager window (tab "Manager") or the page area (editor tabs)
    Gtk::VBox pnCentre;
    Gtk::Notebook pnClient;  // stack without tabs: the manager or pc (ClientPage)
    Gtk::VBox ManagerHost;
    Gtk::Notebook pc;        // one page per open file, tabs hidden
    std::unique_ptr<TF_Editor> F_Editor;
    std::unique_ptr<TChild_Manager> Child_Manager;

    // Right panel
    Gtk::VBox pnProjBack;
    std::unique_ptr<TProjectTreePage> ProjectTree;

    // Find bar and result panel
    FindBarRoom pnFindBarRoom;  // moves with the bar; shown while the bar is
    FindBarFlow pnFindBar;
    Gtk::ComboBoxEntryText edFind, edRepl;
    Gtk::CheckButton ckWord, ckCase, ckFindInOpenFiles, ckRepl;
    Gtk::VBox pnSearch;
    Gtk::Notebook pcInfos;
    Gtk::VBox TabFind, TabCompile;
    Gtk::Label lbFindInfo;
    TListBox lbFind;
    Gtk::ScrolledWindow lbCompInfoScroll;
    Gtk::TextView lbCompInfo;

    // Status bar
    Gtk::HBox StatusLine;
    static constexpr int StatusPanelCount = 6;
    Gtk::Label StatusPanels[StatusPanelCount];
    Gtk::Frame StatusFrames[StatusPanelCount];

    // Invisible helpers
    TListBox lbToDo;
    Gtk::Entry edhint;
    Gtk::TextView rtf;

    Timer Timer1;

    // Popup menus (their items come with the commands that own them). PopProj and PopObjects
    // belong to the project tree page and the structure page.
    Gtk::Menu PopupMenu1, popFind, PopRun, popMoreExe, PopOpenInDelphi, PopOpenInLazarus,
        popRegister, PopP2, PopupFav, popTree;

    // Editor pages: page n of pc and tab n + 2 (declared last: the pages go first).
    std::shared_ptr<EditorHost> FEditorHost;
    PageList<Tchild_Source> Pages;
    bool FTabsChanging = false;  // tabs are being removed: no tab-change handling
    bool FSettingView = false;   // cbView is changed by the program

protected:
    bool on_delete_event(GdkEventAny* event) override;
    void on_show() override;

private:
    void BuildMenus();
    void BuildToolBars();
    void BuildPanels();
    void BuildFindBar();
    void BuildStatusBar();
    void FitStatusPanels();
    std::vector<int> StatusNeeds();
    int StatusWindowWidth() const;
    // The hit found last by the find bar; replace-once acts only while it is still selected.
    struct FoundHit {
        codeview::CodeView* memo = nullptr;  // compared, never followed
        int start = 0, end = 0;
        std::string text, term;
        codeview::SearchOptions options = 0;
    };
    FoundHit FLastHit;
    // The options the hit list was built with; a jump finds its hit again with them.
    codeview::SearchOptions FHitListOptions = 0;
    Tchild_Source* FindChild() const;
    codeview::CodeView& FindMemo(Tchild_Source& c);
    codeview::SearchOptions FindOptions() const;
    bool SelectionIsLastHit(codeview::CodeView& m) const;
    void SetReplaceButtons(bool on);
    void CollectHits(Tchild_Source& c, codeview::CodeView& m, const std::string& term);
    void LoadListFiles();
    // The writes of a close (lists merged with the other instances' under the lock, the
    // manager's lists, the settings); returns what failed, each with its reason.
    std::vector<std::string> WriteAllAtClose(int lockWaitMs);
    std::vector<std::string> SaveListFiles(int lockWaitMs);
    void ReadSettings();
    std::string WriteSettings();  // "" or what failed
    // A list file that exists but could not be read is not written over at exit.
    std::vector<std::string> failedListFiles_;
    // The lists as read at the start: the exit merges against them.
    struct LoadedLists {
        std::vector<std::string> recent, positions, find, repl;
    } loadedLists_;
    std::vector<std::string> startNotes_;  // damage found at the start, told in one box
    PanelWidths userWidths_{249, 272};
    bool placingPanels_ = false;     // the window moves the splitters, not the user
    bool storedSizesPending_ = true; // fitted at the first size the window is given
    bool projWidthStored_ = true;    // the project panel's width is still the stored one
    int HandleSize();
    int LeftPanelMin();
    int ProjectPanelMin();
    int CentreMin();
    int PanelRoom();  // what the side panels may take beside the editor's page

    bool shown_ = false;
    bool closed_ = false;
};

// The one main window of the program (null before it exists and after it is gone).
TMainForm* MainForm();

}  // namespace qavi
