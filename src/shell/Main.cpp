#include "shell/Main.h"

#include <gtkmm/main.h>
#include <gtkmm/separator.h>
#include <gtkmm/stock.h>

#include <glib-unix.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <sys/stat.h>

#include "common/FileLock.h"
#include "common/FileUtil.h"
#include "common/IniFile.h"
#include "common/ListFiles.h"
#include "common/Recovery.h"
#include "common/WindowPosition.h"
#include "common/Project.h"
#include "common/uCommon.h"
#include "editor/FindHits.h"
#include "editor/MethodLists.h"
#include "forms/ConvertLists.h"
#include "forms/FormPages.h"
#include "forms/StructurePage.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/FormUtil.h"
#include "platform/widgets/Popup.h"
#include "projects/ChildManager.h"
#include "projects/ProjectTreePage.h"
#include "shell/About.h"
#include "shell/FEditor.h"
#include "shell/FolderPage.h"
#include "shell/RecentPage.h"
#include "shell/formopt.h"
#include "shell/MainHosts.h"
#include "shell/RecentFiles.h"

namespace qavi {

namespace {
// The window MainForm() returns: set by the constructor and cleared by its own destructor.
TMainForm* g_mainForm = nullptr;

constexpr int DesignWidth = 1112;
constexpr int DesignHeight = 718;
// Designed widths of the six status panels: the floor StatusNeeds keeps for panels 0 to 3 and 5,
// and panel 4's width while it is empty.
constexpr int StatusWidths[TMainForm::StatusPanelCount] = {230, 220, 100, 130, 170, 50};
// Usual texts of the panels: each panel shows them whole.
const char* const StatusSamples[TMainForm::StatusPanelCount] = {
    " *  Ze 9999 von 9999 : Sp 999  (chr: 255)", " Pos 999999 von 999999 (976.56 kb)", " 99999 markiert",
    " 99 Datei(en) geöffnet", "", "Unicode utf-16-little endian"};

// INI section of the window's options.
const char* const Opt = "Optionen";

void SetComboItems(Gtk::ComboBoxEntryText& c, const std::vector<std::string>& items) {
    c.clear_items();
    // Combo texts must be valid UTF-8, and entries read from list files may not be.
    for (const auto& s : items) c.append_text(MakeValidUtf8(s));
}

}  // namespace

TMainForm* MainForm() { return g_mainForm; }

TMainForm::TMainForm(std::vector<std::string> args)
    : CommandLine(std::move(args)), Accel(Gtk::AccelGroup::create()) {
    // Set before anything is built, so MainForm() already returns this window while the
    // constructor and FormCreate run.
    g_mainForm = this;
    FHost = std::make_unique<MainWindowHost>(*this);
    // Dialogs get FHost as their host from here; the destructor clears it only if it is still this
    // one.
    SetDialogHost(FHost.get());
    set_title("QAVI");
    set_default_size(DesignWidth, DesignHeight);
    add_accel_group(Accel);
    BuildMenus();
    BuildToolBars();
    BuildPanels();
    BuildFindBar();
    BuildStatusBar();
    add(Root);
    // show_all skips widgets marked no_show_all (find bar, result panel, project panel, lbLFind),
    // which stay hidden until shown on purpose.
    Root.show_all();
    ConnectFindBar();
    // Every 500 ms once started; FormShow starts it.
    Timer1.SetInterval(500);
    Timer1.OnTimer = [this] { Timer1Timer(); };
    ConnectPageCommands();
    ConnectFindAll();
    // Comes last, as it uses every widget and page object built above.
    FormCreate();
}

TMainForm::~TMainForm() {
    // Stopped first, so no tick reaches a window being torn down.
    Timer1.Stop();
    // The manager writes its list files while it goes.
    Child_Manager.reset();
    if (g_mainForm == this) g_mainForm = nullptr;
    // Unregisters only if no other host has replaced this one.
    if (CurrentDialogHost() == FHost.get()) SetDialogHost(nullptr);
}

Gtk::MenuItem* TMainForm::FindMenuItem(const std::string& name) const {
    return Items.FindAs<Gtk::MenuItem>(name);
}

Gtk::Button* TMainForm::FindButton(const std::string& name) const {
    return Items.FindAs<Gtk::Button>(name);
}

// ------------------------------------------------------------------ building

void TMainForm::BuildMenus() {
    // An empty command, for a row with no click handler of its own.
    auto none = std::function<void()>();
    auto save = [this] { SaveActivePage(); };
    // Gives each conversion item a handler bound to its own name, so ConvertCommand can tell which
    // one was used.
    auto conv = [this](const char* name) { return [this, name] { ConvertCommand(name); }; };
    // The first value is the menu level (0 a top menu, 1 its item), then the name it is registered
    // under in Items, the caption ("-" a separator), an accelerator in GTK notation and a stock
    // icon. FindMenuItem and the hiding in FormCreate look items up by these names.
    const std::vector<MenuDef> rows = {
        {0, "FileMenu", "&Datei"},
        {1, "DelphiProjektffnen1", "Delphi Projekt öffnen...", "", "", [this] { FileOpen1Click("DPR"); }},
        {1, "DelphiPackageffnen1", "Delphi Package öffnen...", "", "", [this] { FileOpen1Click("DPK"); }},
        {1, "LazarusProjektffnen1", "Lazarus Projekt öffnen...", "", "", [this] { FileOpen1Click("LPR"); }},
        {1, "N1", "-"},
        {1, "NeueQuellcodeDatei1", "Neue Sourcecode-Datei (Unicode)", "", "", [this] { NeueQuellcodeDatei1Click(true); }},
        {1, "NeueQuellcodeDateiAnsi1", "Neue Sourcecode-Datei (Ansi)", "", "", [this] { NeueQuellcodeDatei1Click(false); }},
        {1, "N2", "-"},
        {1, "FileOpenItem", "&Öffnen...", "", "gtk-open", [this] { FileOpen1Click(""); }},
        {1, "OpenAsAnsi1", "Öffnen als Ansi-Text...", "", "", [this] { FileOpen1Click("ANSI"); }},
        {1, "N3", "-"},
        {1, "Save1", "Speichern", "<Control>s", "gtk-save", save},
        {1, "SaveAs1", "Speichern unter...", "", "", [this] { SaveActivePageAs(""); }},
        {1, "SaveAsAnsi1", "Speichern unter ... (ANSI)", "", "", [this] { SaveActivePageAs("ANSI"); }},
        {1, "SaveAsUnicode1", "Speichern unter... (Unicode)", "", "", [this] { SaveActivePageAs("Unicode"); }},
        {1, "Umbenennen1", "Umbenennen...", "", "", [this] { RenameActivePage(); }},
        {1, "N4", "-"},
        {1, "Print1", "&Drucken...", "<Control>p", "gtk-print", [this] { PrintActivePage(); }},
        {1, "N5", "-"},
        {1, "Schliessen1", "Schliessen", "", "", [this] { CloseActivePage(); }},
        {1, "Alleschliessen1", "Alle schliessen", "", "", [this] { CloseAllPages(); }},
        {1, "N6", "-"},
        {1, "FileExitItem", "&Beenden", "", "gtk-quit", [this] { FileExit(); }},

        {0, "EditMenu", "&Bearbeiten"},
        {1, "Allesmarkieren1", "Alles markieren"},
        {1, "Alleskopieren1", "Alles kopieren"},
        {1, "N7", "-"},
        {1, "Suchen1", "&Suchen", "<Control>f", "gtk-find"},
        {1, "Weitersuchen1", "Weitersuchen", "F3"},
        {1, "SucheinallenProjektdateien1", "Suche in allen Projektdateien...", "<Control><Shift>f"},
        {1, "Ersetzen1", "E&rsetzen", "<Control>r"},
        {1, "N8", "-"},
        {1, "GehezuZeile1", "Gehe zu Zeile", "", "", [this] { GotoLineClick(); }},
        {1, "GehezuLesezeichen1", "Gehe zu Lesezeichen", "<Control>q"},
        {1, "Lesezeichensetzen1", "Lesezeichen setzen / Text einrücken", "<Control>k"},
        {1, "N9", "-"},
        {1, "Textneuladen1", "Text neu laden", "", "", [this] { ReloadActivePage(); }},

        {0, "ViewMenu", "&Ansicht"},
        {1, "Toolbox1", "Toolbox", "F9", "", [this] { ToggleToolbox(); }, true, true, true},
        {1, "GehezurProjektliste1", "Gehe zur Projektliste", "<Control><Alt>F11", "",
         [this] { if (ProjectTree) ProjectTree->GehezurProjektliste1Click(); }},
        {1, "GehezurProzedurliste1", "Gehe zur Prozedurliste", "<Control><Shift>p"},
        {1, "GehezurStrukturliste1", "Gehe zur Strukturliste", "<Control><Shift>s"},
        {1, "GehezurObjektliste1", "Gehe zur Objektliste", "<Control><Shift>o"},
        {1, "GehezudenObjekteigenschaften1", "Gehe zuden Objekteigenschaften", "<Control><Shift>e"},
        {1, "N10", "-"},
        {1, "WechselnCodeForm1", "Wechseln zwischen Code- und Form-Ansicht", "F12"},
        {1, "Unitauswhlen1", "Unit auswählen", "<Control>F12"},

        {0, "ActionsMenu", "Aktionen"},
        {1, "mnu_ConvertImageList", "TImagelist konvertieren...", "", "", conv("mnu_ConvertImageList")},
        {1, "mnu_ConvertTreeView", "TTreeList konvertieren...", "", "", conv("mnu_ConvertTreeView")},
        {1, "mnu_CopyAndConvert", "Kopieren und Konvertieren (Dialog)", "", "", conv("mnu_CopyAndConvert")},
        {1, "mnu_ConvertToLCL", "Kopieren und zu LCL konvertieren (Dialog)", "", "", conv("mnu_ConvertToLCL")},
        {1, "MenuItem14", "-"},
        {1, "Eventhandlerumstellen1", "Eventhandler auf Laufzeitzuweisung umstellen"},

        {0, "MethodsMenu", "Methoden"},
        {1, "GehezurMethode1", "Gehe zur Methode"},
        {1, "AusKlasseeinfgen1", "Aus Klasse einfügen"},
        {1, "ZurDatenbankhinzufgen1", "Zur Datenbank hinzufügen"},

        {0, "ExtrasMenu", "E&xtras"},
        {1, "Konvertierungslisteverwalten1", "Konvertierungsliste verwalten..."},
        {1, "N11", "-"},
        {1, "mnu_MultiStart", "Programmstart mehrfach zulassen", "", "", none, true, true, true},
        {1, "QAVIOptionen1", "QAVI-Optionen...", "", "", [this] { ShowOptionsDialog(this, FHost->DelphiVersions(), FHost->LazarusVersions(), Tools); }},
        {1, "DelphiOptionen1", "Delphi-Optionen..."},

        {0, "HelpMenu", "&Hilfe"},
        {1, "Inhalt1", "&Inhalt", "", "gtk-help", [this] { ShowHelpContents(); }},
        {1, "Info1", "I&nfo...", "", "gtk-about", [this] { Tf_About(this).ShowModal(); }},
        {1, "Verzeichnisinformationen1", "Verzeichnisinformationen...", "", "", [this] { ShowFolderInfo(); }},
    };
    // The accelerators go into Accel, which the constructor already added to the window.
    BuildMenu(MainMenu, rows, Accel, Items);
    // Opening "&Ansicht" first refreshes the "Toolbox" check.
    if (auto* view = FindMenuItem("ViewMenu"); view && view->get_submenu())
        view->get_submenu()->signal_show().connect(Guarded([this] {
            // The check shows whether pnProjekts is visible now, however it got that way.
            if (auto* t = dynamic_cast<Gtk::CheckMenuItem*>(FindMenuItem("Toolbox1")))
                t->set_active(pnProjekts.get_visible());
        }));
    // Opening "Aktionen" refreshes the conversion commands' captions.
    if (auto* actions = FindMenuItem("ActionsMenu"); actions && actions->get_submenu())
        actions->get_submenu()->signal_show().connect(Guarded([this] { ConvertCommand("Aktionen"); }));
    // mnu_MultiStart is hidden in FormCreate; its check still follows MultiStart whenever the menu
    // opens.
    if (auto* extras = FindMenuItem("ExtrasMenu"); extras && extras->get_submenu())
        extras->get_submenu()->signal_show().connect(Guarded([this] {
            if (auto* m = dynamic_cast<Gtk::CheckMenuItem*>(FindMenuItem("mnu_MultiStart")))
                m->set_active(MultiStart);
        }));
    // Packed first, so it sits above what the later pack_start calls add to Root: tool bars, tab
    // set and panels.
    Root.pack_start(MainMenu, false, false);
}

void TMainForm::BuildToolBars() {
    // Adds a separator to the row and registers it by name, so FormCreate can hide Bevel6 along
    // with the conversion buttons.
    auto sep = [](TToolRow& row, NamedItems& reg, const std::string& name) { reg.Add(name, &row.AddSeparator()); };
    BuildToolBar(pnToolbar,
                 {
                     {"AdvToolBarButton4", "PAS", "gtk-new", "Neue Sourcecode-Datei", [this] { NeueQuellcodeDatei1Click(true); }},
                     {"FileOpen1", "Öffnen", "gtk-open", "Datei öffnen", [this] { FileOpen1Click(""); }},
                     {"bnSave1", "Speichern", "gtk-save", "Speichern", [this] { SaveActivePage(); }, true, false},
                     {"bnPrintFile", "Drucken", "gtk-print", "Drucken", [this] { PrintActivePage(); }},
                 },
                 Items);
    sep(pnToolbar, Items, "Bevel1");
    BuildToolBar(pnToolbar,
                 {
                     {"bnCopy", "Kopieren", "gtk-copy", "Kopieren"},
                     {"bnCut", "Ausschneiden", "gtk-cut", "Ausschneiden"},
                     {"bnPaste", "Einfg.", "gtk-paste", "Einfügen"},
                     {"bnUndo", "Rückgängig", "gtk-undo", "Rückgängig"},
                 },
                 Items);
    sep(pnToolbar, Items, "Bevel2");
    BuildToolBar(pnToolbar,
                 {
                     {"bnPrevPos", "Zurück", "gtk-go-back", "Zurück", [this] { bnPrevPosClick(); }},
                     {"bnNextPos", "Vorwärts", "gtk-go-forward", "Vorwärts", [this] { bnNextPosClick(); }},
                     {"SpeedButton3", "", "gtk-index", "Toolbox", [this] { ToggleToolbox(); }, false},
                     {"bnFind", "Suchen", "gtk-find", "Suchen"},
                     {"bnGoto2", "Gehe zu", "gtk-jump-to", "Gehe zu Zeile", [this] { GotoLineClick(); }},
                 },
                 Items);
    sep(pnToolbar, Items, "Bevel6");
    BuildToolBar(pnToolbar,
                 {
                     {"bnConv2", "Konv. zu LCL", "gtk-convert", "", [this] { ConvertCommand("bnConv2"); }},
                     {"bnConv1", "Konv. zu FMX", "gtk-convert", "", [this] { ConvertCommand("bnConv1"); }},
                     {"bnConv3", "Konv.-Liste", "gtk-convert", ""},
                     {"bnFMX", "FMX", "", "", nullptr, false},
                     {"bnLCL", "LCL", "", "", nullptr, false},
                     {"bnVCL", "VCL", "", "", nullptr, false},
                 },
                 Items);

    // Each manager button calls ManagerCommand with its own name.
    auto mgr = [this](const char* name) { return [this, name] { ManagerCommand(name); }; };
    BuildToolBar(pnManager,
                 {
                     {"bnAddEntry", "Eintrag", "gtk-add", "", mgr("bnAddEntry")},
                     {"bnEditMain", "Haupteintrag", "gtk-directory", "", mgr("bnEditMain")},
                     {"bnEditSub", "Untergliederung", "gtk-index", "", mgr("bnEditSub")},
                     {"bnAddSubEntry", "Untereintrag", "gtk-add", "", mgr("bnAddSubEntry")},
                     {"bnEditEntry", "Bearbeiten", "gtk-edit", "", mgr("bnEditEntry")},
                     {"bnDeleteEntry", "Entfernen", "gtk-remove", "", mgr("bnDeleteEntry")},
                     {"bnOpenDocLink", "Öffne Doc / Link", "gtk-network", "", mgr("bnOpenDocLink")},
                     {"bnOpenInIDE", "Öffne in IDE", "gtk-execute", "", mgr("bnOpenInIDE")},
                     {"bnOpenInEditor", "Öffne in Editor", "gtk-edit", "", mgr("bnOpenInEditor")},
                     {"bnRunProg", "Starte EXE", "gtk-media-play", "", mgr("bnRunProg")},
                 },
                 Items);

    // nbPages switches between the tool bar (Page1) and the manager buttons (Page2) without tabs;
    // FormShow chooses the manager page.
    nbPages.set_show_tabs(false);
    nbPages.set_show_border(false);
    nbPages.append_page(pnToolbar, "Page1");
    nbPages.append_page(pnManager, "Page2");
    Label2.set_text("Layout:");
    bnSaveView.set_label("Speichern");
    bnSaveView.set_tooltip_text("Name und Einstellung speichern");
    pnLayout.pack_start(Label2, false, false, 4);
    pnLayout.pack_start(cbView, false, false);
    pnLayout.pack_start(bnSaveView, false, false, 2);
    Panel12.pack_start(pnLayout, false, false);
    // The tool bars are clipped instead of widening the window.
    auto* barHolder = Gtk::manage(new TShrinkBox());
    barHolder->pack_start(nbPages, true, true);
    Panel8.pack_start(*barHolder, true, true);
    Panel8.pack_end(Panel12, false, false);
    cbView.signal_changed().connect(Guarded([this] { cbViewChange(); }));
    bnSaveView.signal_clicked().connect(Guarded([this] { bnSaveViewClick(); }));
    // Registered by name for lookups through Items.
    Items.Add("Panel8", &Panel8);
    Items.Add("nbPages", &nbPages);
    Items.Add("pnToolbar", &pnToolbar);
    Items.Add("pnManager", &pnManager);
    Items.Add("cbView", &cbView);
    Items.Add("bnSaveView", &bnSaveView);
    Root.pack_start(Panel8, false, false);
}

void TMainForm::BuildPanels() {
    AdvMDITabSet1.set_scrollable(true);
    AdvMDITabSet1.set_show_border(false);
    AdvMDITabSet1.signal_switch_page().connect(
        Guarded([this](GtkNotebookPage*, guint n) { AdvMDITabSet1Change(static_cast<int>(n)); }));
    // The tab popup opens only when popRegister has items.
    AttachPopup(AdvMDITabSet1, popRegister, [this](GdkEventButton*) { return !popRegister.get_children().empty(); });
    Root.pack_start(AdvMDITabSet1, false, false);

    // Left panel: recent files, folders, structure.
    pcManage.append_page(TabLast, MnemonicToGtk("&Zuletzt"), true);
    pcManage.append_page(TabFolder, MnemonicToGtk("&Ordner"), true);
    pcManage.append_page(TabDelphi, MnemonicToGtk("&Struktur"), true);
    TabLast.pack_start(edSearchFiles, false, false);
    TabLast.pack_start(lbLastfiles, true, true);
    TabLast.pack_start(lbLFind, true, true);
    TabLast.pack_start(pnPathInfo, false, false);
    lbLFind.set_no_show_all(true);
    TabFolder.pack_start(edFilter, false, false);
    // The boxes take the panel's width; they do not set the panel's narrowest.
    edFilter.get_entry()->set_width_chars(6);
    edSearchFiles.set_width_chars(6);
    auto* dirScroll = Gtk::manage(new Gtk::ScrolledWindow());
    dirScroll->add(TVDir);
    auto* fileScroll = Gtk::manage(new Gtk::ScrolledWindow());
    fileScroll->add(LVFiles);
    // The folder tree keeps its size when the splitter grows and the file list takes the rest;
    // both may shrink.
    spFolder.pack1(*dirScroll, false, true);
    spFolder.pack2(*fileScroll, true, true);
    TabFolder.pack_start(spFolder, true, true);
    TabFolder.pack_start(pnFilterInfo, false, false);
    // The page objects are made once their widgets exist. TFormPages uses the structure page, so
    // it comes after it.
    Structure = std::make_unique<TStructurePage>(TabDelphi, FHost.get());
    RecentPage = std::make_unique<TRecentFilesPage>(
        RecentPageWidgets{TabLast, edSearchFiles, lbLastfiles, lbLFind, pnPathInfo, PopupMenu1, Items}, *FHost);
    // Made after edFilter is packed into TabFolder, since its constructor moves edFilter from
    // there into a row with the help button.
    FolderPage = std::make_unique<TFolderPage>(
        FolderPageWidgets{TVDir, LVFiles, edFilter, TabFolder, pcManage, Items}, *FHost);
    FormPages = std::make_unique<TFormPages>(*Structure, FHost.get());
    pnProjekts.pack_start(pcManage, true, true);

    // Centre.
    pc.set_show_tabs(false);
    pc.set_show_border(false);
    pnClient.set_show_tabs(false);
    pnClient.set_show_border(false);
    // Page 0 of pnClient is the manager, page 1 the editor pages pc.
    pnClient.append_page(ManagerHost);
    pnClient.append_page(pc);
    pnCentre.pack_start(pnClient, true, true);

    // Right panel, hidden until a project is open.
    ProjectTree = std::make_unique<TProjectTreePage>(pnProjBack, FHost.get());
    FHost->ConnectStructurePage();
    FHost->ConnectConvertWindows();
    pnProjBack.set_no_show_all(true);

    // A stored layout is fitted to the window it lands in, at the size the window was given
    // (stored or designed), never the window to the panels. At every size after that the side
    // panels show the widths the user set, narrower in proportion while they do not fit.
    signal_size_allocate().connect(Guarded([this](Gtk::Allocation& a) {
        // Widths of 1 or less come before the window has a real size and are skipped.
        if (a.get_width() <= 1) return;
        if (fitPanelsPending_) {
            fitPanelsPending_ = false;
            // The first real allocation after FormShow fits the panels to the window's initial
            // width, never more than allocated: fitWidth_ 1000 with 1300 allocated fits to 1000.
            FitPanelsToWidth(fitWidth_ > 0 ? std::min(fitWidth_, a.get_width()) : a.get_width());
        } else {
            PlacePanels();
        }
        // Stored sizes are applied once, and only after the first show.
        if (storedSizesPending_ && shown_) {
            storedSizesPending_ = false;
            FitStoredSizes();
        }
        // The status panels are refitted at every size.
        FitStatusPanels();
    }));
    // A position the user gives a splitter is the panel's width from then on; the other panel
    // makes room for it.
    Splitter1.property_position().signal_changed().connect(Guarded([this] {
        // Positions set by PlacePanels (placingPanels_), by the paned's own allocation or while
        // the left panel is hidden are not user widths.
        if (placingPanels_ || Splitter1.Allocating() || !pnProjekts.get_visible()) return;
        userWidths_.left = Splitter1.get_position();
        // The project panel gives way only down to its size request: project 600, room 900, left
        // 400, request 250 gives min(600, max(250, 500)) = 500.
        if (pnProjBack.get_visible() && Splitter1.get_allocation().get_width() > 1)
            userWidths_.project = std::min(userWidths_.project,
                                           std::max(pnProjBack.size_request().width, PanelRoom() - userWidths_.left));
    }));
    Splitter3.property_position().signal_changed().connect(Guarded([this] {
        const int total = Splitter3.get_allocation().get_width();
        if (placingPanels_ || Splitter3.Allocating() || !pnProjBack.get_visible() || total <= 1) return;
        // The project width is what lies right of the handle: total 1000, handle 5, position 700
        // gives 295.
        userWidths_.project = total - HandleSize() - Splitter3.get_position();
        // A dragged width replaces the stored one, so a later show of the panel only places it
        // instead of widening it.
        projWidthStored_ = false;
        if (pnProjekts.get_visible())
            userWidths_.left = std::min(userWidths_.left, std::max(LeftPanelMin(), PanelRoom() - userWidths_.project));
    }));
    // The project panel, shown when a project opens, takes its room inside the window; a
    // stored width too narrow for its name and counts is widened to them.
    pnProjBack.signal_show().connect(Guarded([this] {
        // Shows before the window is realized do not place the panels here.
        if (!get_realized()) return;
        if (projWidthStored_) {
            projWidthStored_ = false;
            // A stored width is widened to ProjectPanelMin once, and then both panels are fitted
            // to the whole window.
            userWidths_.project = std::max(userWidths_.project, ProjectPanelMin());
            FitPanelsToWidth(get_allocation().get_width());
        } else {
            PlacePanels();
        }
    }));
    // pnCentre grows with the window and pnProjBack keeps its width; neither shrinks below its
    // request.
    Splitter3.pack1(pnCentre, true, false);
    Splitter3.pack2(pnProjBack, false, false);
    Splitter1.pack1(pnProjekts, false, false);
    Splitter1.pack2(Splitter3, true, false);
    // A start position; FormShow sets the stored left width.
    Splitter1.set_position(249);
    // The result panel pnSearch keeps its size when findSplitter grows; the panels take the rest.
    findSplitter.pack1(Splitter1, true, false);
    findSplitter.pack2(pnSearch, false, false);
    Root.pack_start(findSplitter, true, true);

    // Registered so that other code can find them by name through Items.
    for (auto [name, w] : std::initializer_list<std::pair<const char*, Gtk::Widget*>>{
             {"AdvMDITabSet1", &AdvMDITabSet1}, {"pc", &pc}, {"pnProjekts", &pnProjekts},
             {"Splitter1", &Splitter1}, {"pcManage", &pcManage}, {"TabLast", &TabLast},
             {"TabFolder", &TabFolder}, {"TabDelphi", &TabDelphi}, {"edSearchFiles", &edSearchFiles},
             {"lbLastfiles", &lbLastfiles}, {"lbLFind", &lbLFind}, {"pnPathInfo", &pnPathInfo},
             {"edFilter", &edFilter}, {"TVDir", &TVDir}, {"LVFiles", &LVFiles},
             {"pnFilterInfo", &pnFilterInfo}, {"spFolder", &spFolder}, {"pnProjBack", &pnProjBack},
             {"Splitter3", &Splitter3}, {"findSplitter", &findSplitter}, {"lbToDo", &lbToDo},
             {"edhint", &edhint}, {"rtf", &rtf}})
        Items.Add(name, w);
}

void TMainForm::BuildFindBar() {
    struct Check {
        Gtk::CheckButton& box;
        const char* name;
        const char* caption;
        const char* hint;
    };
    // Each check box with its name in Items, a short caption and a tool tip.
    const Check checks[] = {
        {ckWord, "ckWord", "GW", "Nur nach ganzen Wörtern suchen"},
        {ckCase, "ckCase", "GK", "Groß- und Kleinschreibung bei der Suche berücksichtigen"},
        {ckFindInOpenFiles, "ckFindInOpenFiles", "Trefferliste",
         "Alle gefundenen Einträge in einer Trefferliste anzeigen"},
        {ckRepl, "ckRepl", "Ersetzen:", "Option zur Aktivierung der Textersetzung"},
    };
    // The two text boxes give way first when the page is narrow and take what it has to spare;
    // then the replace group goes to a second row. The close button sits at the right edge.
    for (Gtk::ComboBoxEntryText* c : {&edFind, &edRepl}) c->get_entry()->set_width_chars(8);
    pnFindBar.pack_start(edFind, true, true);
    Items.Add("edFind", &edFind);
    BuildToolBar(pnFindBar,
                 {{"bnFindStart", "", "gtk-find", "Durchsucht den Text nach dem nebenstehenden Begriff"},
                  {"bnFindGoOn", "", "gtk-media-forward", "Führt die Suche ab der aktuellen Position weiter"}},
                 Items);
    for (const Check& c : checks) {
        // A "( + )" label goes just before the replace check.
        if (&c.box == &ckRepl)
            pnFindBar.pack_start(*Gtk::manage(new Gtk::Label("( + )")), false, false, 4);
        c.box.set_label(c.caption);
        c.box.set_tooltip_text(c.hint);
        pnFindBar.pack_start(c.box, false, false, 2);
        Items.Add(c.name, &c.box);
    }
    // Red text, ticked or not, under the pointer too.
    for (Gtk::StateType st : {Gtk::STATE_NORMAL, Gtk::STATE_ACTIVE, Gtk::STATE_PRELIGHT, Gtk::STATE_SELECTED})
        ckRepl.get_child()->modify_fg(st, Gdk::Color("red"));
    pnFindBar.pack_start(edRepl, true, true);
    Items.Add("edRepl", &edRepl);
    BuildToolBar(pnFindBar,
                 {{"bnRepl", "&Ersetzen", "", "Den Suchbegriff durch den nebenstehenden Text ersetzen",
                   nullptr, false, false},
                  {"bnReplAll", "&Alle", "", "Alle gefundenen Suchbegriffe durch nebenstehenden Text ersetzen",
                   nullptr, false, false}},
                 Items);
    // The "x" button only hides the bar; pnFindBarRoom follows it through the show and hide
    // handlers below.
    BuildToolBar(pnFindBar, {{"SpeedButton8", "x", "", "", [this] { pnFindBar.hide(); }}}, Items);
    // The two text buttons look like buttons: a frame and the desktop's font, grey only while
    // disabled.
    for (const char* name : {"bnRepl", "bnReplAll"})
        if (Gtk::Button* b = FindButton(name)) {
            b->set_relief(Gtk::RELIEF_NORMAL);
            if (auto* inner = dynamic_cast<Gtk::Container*>(b->get_child()))
                for (Gtk::Widget* w : inner->get_children()) w->unset_font();
        }
    for (const char* name : {"bnFindStart", "bnFindGoOn"})
        if (Gtk::Widget* w = Items.Find(name)) pnFindBar.KeepWithPrevious(*w);
    for (Gtk::Widget* w : std::initializer_list<Gtk::Widget*>{&ckRepl, &edRepl, Items.Find("bnRepl"), Items.Find("bnReplAll")})
        if (w) pnFindBar.KeepWithPrevious(*w);
    if (Gtk::Widget* w = Items.Find("SpeedButton8")) pnFindBar.Pin(*w);
    // The bar stays hidden through show_all; pnFindBarRoom, at the bottom of pnCentre, is shown
    // and hidden with it.
    pnFindBar.set_no_show_all(true);
    Items.Add("pnFindBar", &pnFindBar);
    pnFindBarRoom.add(pnFindBar);
    pnFindBarRoom.set_no_show_all(true);
    pnFindBar.signal_show().connect(Guarded([this] { pnFindBarRoom.show(); }));
    pnFindBar.signal_hide().connect(Guarded([this] { pnFindBarRoom.hide(); }));
    pnCentre.pack_end(pnFindBarRoom, false, false);

    // Result panel with the hit list and the output page.
    auto* head = Gtk::manage(new Gtk::HBox());
    BuildToolBar(*head, {{"SpeedButton12", "", "gtk-close", "Suchergebnis schliessen", [this] { pnSearch.hide(); }}},
                 Items);
    head->pack_start(lbFindInfo, false, false, 4);
    head->pack_end(*Gtk::manage(new Gtk::Label("Trefferliste (aktuelle Datei)")), false, false, 4);
    TabFind.pack_start(*head, false, false);
    TabFind.pack_start(lbFind, true, true);
    lbCompInfo.set_editable(false);
    lbCompInfoScroll.add(lbCompInfo);
    TabCompile.pack_start(lbCompInfoScroll, true, true);
    pcInfos.set_tab_pos(Gtk::POS_BOTTOM);
    pcInfos.append_page(TabFind, "Suchergebnis");
    pcInfos.append_page(TabCompile, "Ausgabe");
    pnSearch.pack_start(pcInfos, true, true);
    // The result panel asks for 137 pixels of height and starts hidden.
    pnSearch.set_size_request(-1, 137);
    pnSearch.set_no_show_all(true);
    for (auto [name, w] : std::initializer_list<std::pair<const char*, Gtk::Widget*>>{
             {"pnSearch", &pnSearch}, {"pcInfos", &pcInfos}, {"TabFind", &TabFind},
             {"TabCompile", &TabCompile}, {"lbFind", &lbFind}, {"lbCompInfo", &lbCompInfo},
             {"lbFindInfo", &lbFindInfo}})
        Items.Add(name, w);
}

void TMainForm::BuildStatusBar() {
    for (int i = 0; i < StatusPanelCount; ++i) {
        StatusFrames[i].set_shadow_type(Gtk::SHADOW_IN);
        StatusPanels[i].set_alignment(0.0, 0.5);
        StatusPanels[i].set_ellipsize(Pango::ELLIPSIZE_END);
        StatusFrames[i].add(StatusPanels[i]);
        StatusFrames[i].set_size_request(StatusWidths[i], -1);
        // Only the last panel expands to take spare width; each fills what it is given.
        StatusLine.pack_start(StatusFrames[i], i == StatusPanelCount - 1, true);
        // A style change, such as a new desktop font, changes text widths, so the panels are
        // refitted.
        StatusPanels[i].signal_style_changed().connect(
            Guarded([this](const Glib::RefPtr<Gtk::Style>&) { FitStatusPanels(); }));
    }
    Items.Add("StatusLine", &StatusLine);
    // The panels share the window's width; the holder asks for none of its own.
    auto* holder = Gtk::manage(new TShrinkBox());
    holder->pack_start(StatusLine, true, true);
    Root.pack_end(*holder, false, false);
}

std::vector<int> TMainForm::StatusNeeds() {
    // A panel is at least as wide as its usual text in the desktop's font; panel 4 (a note of
    // the find bar's jump) and panel 5 (the encoding, last) as wide as the text they show.
    std::vector<int> need(StatusPanelCount);
    for (int i = 0; i < StatusPanelCount; ++i) {
        const bool own = i == 4 || i == 5;
        // Panels 0 to 3 measure a fixed sample, so their width does not jump with their text.
        const std::string text = own ? std::string(StatusPanels[i].get_text()) : StatusSamples[i];
        int w = 0, h = 0;
        StatusPanels[i].create_pango_layout(text)->get_pixel_size(w, h);
        const int frame = 2 * (StatusFrames[i].get_style()->get_xthickness() + 1);
        // Panel 1 with a sample 210 pixels wide and a frame of 2 * (2 + 1) = 6 gives max(220, 216)
        // = 220. An empty panel 4 gets its designed 170, a filled one exactly its text; panel 5
        // never goes below 50.
        need[i] = i == 4 && text.empty() ? StatusWidths[i] : std::max(own ? 0 : StatusWidths[i], w + frame);
        if (i == 5) need[i] = std::max(StatusWidths[i], need[i]);
    }
    return need;
}

int TMainForm::StatusWindowWidth() const {
    const int w = get_allocation().get_width();
    // Before the window has a real width the designed width is used, and the status bar is never
    // fitted wider than DesignWidth.
    return w > 1 ? std::min(w, DesignWidth) : DesignWidth;
}

void TMainForm::FitStatusPanels() {
    // An empty panel 4 gives up room first, then every panel in proportion; their texts are
    // cut with "…".
    constexpr int kStatusPanelMin = 24;
    // Leaves the spacing plus 2 pixels on each side: 1112 wide with spacing 0 gives 1108.
    const int width = StatusWindowWidth() - 2 * static_cast<int>(StatusLine.get_spacing() + 2);
    const std::vector<int> need =
        FitStatusWidths(StatusNeeds(), width, kStatusPanelMin, StatusPanels[4].get_text().empty() ? 4 : -1);
    for (int i = 0; i < StatusPanelCount; ++i)
        if (int w = 0, h = 0; StatusFrames[i].get_size_request(w, h), w != need[i])
            StatusFrames[i].set_size_request(need[i], -1);
}

bool TMainForm::StatusTextFits(int panel, const std::string& text) {
    std::vector<int> need = StatusNeeds();
    int others = 0;
    for (int i = 0; i < StatusPanelCount; ++i)
        if (i != panel) others += need[i];
    int w = 0, h = 0;
    StatusPanels[panel].create_pango_layout(text)->get_pixel_size(w, h);
    const int frame = 2 * (StatusFrames[panel].get_style()->get_xthickness() + 1);
    // True when the text fits beside every other panel at its needed width: others 800, text 200,
    // frame 6 and spacing 0 give 1010 <= 1112.
    return others + w + frame + 2 * static_cast<int>(StatusLine.get_spacing() + 2) <= StatusWindowWidth();
}

// ------------------------------------------------------------------ life cycle

void TMainForm::FormCreate() {
    // 1. No drop-down menu shows separator lines.
    for (Gtk::Widget* top : MainMenu.get_children())
        if (auto* item = dynamic_cast<Gtk::MenuItem*>(top); item && item->get_submenu())
            HideSeparators(*item->get_submenu());
    // 2. The conversion commands and three more items stay hidden for good.
    for (const char* name : {"bnConv1", "bnConv2", "bnConv3", "Bevel6", "mnu_ConvertImageList",
                             "mnu_ConvertTreeView", "MenuItem14", "mnu_CopyAndConvert",
                             "mnu_ConvertToLCL", "Konvertierungslisteverwalten1", "DelphiOptionen1",
                             "mnu_MultiStart"})
        if (Gtk::Widget* w = Items.Find(name)) w->hide();
    if (Gtk::Widget* w = Items.Find("EditMenu")) w->show();
    // 3. "Eigenschaften" first.
    Structure->SelectPropertiesPage();
    // 4. The version lists (filled with the IDE commands).
    InitDelphiInfos();
    InitLazarusInfos();
    ProjectTree->InitVersionLists();
    // 5. Caption and sizeable border.
    set_title(std::string(ProductCaption) + " " + "2.02");
    set_resizable(true);
    // 6. The application hint goes to edhint (tool tips carry it here).
    // 8.
    Positions.PositionInfo.clear();
    // Starts on the "Zuletzt" tab; the folder tree is built only when its own tab is chosen.
    pcManage.set_current_page(ManagePage::Last);
    // 9.
    LoadListFiles();
    // 10.
    LoadConvertLists(ConvertRules);
    // 11.
    ReadSettings();
    // 12. Window position of the chosen layout, else centred.
    const std::string layout = cbView.get_active_text();
    // The layout ReadSettings chose names the INI key of the window position; "Ohne" or no layout
    // uses "MainForm", the key WriteSettings writes.
    const std::string key = layout == "Ohne" || layout.empty() ? "MainForm" : layout;
    bool restored = false;
    try {
        restored = LoadWindowPosition(*this, AppFolders().IniFileName, key, true);
    } catch (...) {
        restored = false;
    }
    if (!restored) set_position(Gtk::WIN_POS_CENTER);
    {
        int w = 0, h = 0;
        get_size(w, h);
        // The size after the stored position is the width the first allocation fits the panels to.
        fitWidth_ = w;
    }
    // 13. Method database.
    LoadMethodLists(MethodDb, AppFolders().DataDir);
    // Damaged list and settings files, told once in one box.
    if (IniFile(AppFolders().IniFileName).Damaged())
        startNotes_.push_back(IniFile::DamageText(AppFolders().IniFileName));
    // A damaged INI file and damaged method lists join the notes from LoadListFiles.
    for (const std::string& d : MethodDb.LoadState.Damaged) startNotes_.push_back(d);
    // All start notes in one error box, separated by blank lines.
    if (!startNotes_.empty()) ShowError(JoinStrings(startNotes_, "\n\n"));
}

namespace {

constexpr int kCloseLockWaitMs = 3000;   // a normal close may wait for another instance's
constexpr int kSignalLockWaitMs = 500;   // a close by signal must end within 2 s

struct ListFileDef {
    const char* name;
    ListKind kind;
};
// Index for index the order of the loaded[] and mine[] arrays in LoadListFiles and SaveListFiles.
const ListFileDef kListFiles[] = {
    {"Lastfiles.dat", ListKind::Recent},
    {"PositionInfo.dat", ListKind::Positions},
    {"LastFind.dat", ListKind::History},
    {"LastRepl.dat", ListKind::History},
};

std::string ListDir() { return IncludeSlash(AppFolders().DataDir); }

}  // namespace

void TMainForm::LoadListFiles() {
    const std::string dir = ListDir();
    // Names put in failedListFiles_ are skipped by SaveListFiles at exit.
    failedListFiles_.clear();
    loadedLists_ = {};
    // Entry i of kListFiles loads into loaded[i].
    std::vector<std::string>* loaded[] = {&loadedLists_.recent, &loadedLists_.positions, &loadedLists_.find,
                                          &loadedLists_.repl};
    std::string unreadable;
    for (size_t i = 0; i < std::size(kListFiles); ++i) {
        const std::string path = dir + kListFiles[i].name;
        ListRead r = ReadListFile(path, kListFiles[i].kind);
        switch (r.state) {
            // A missing file is no error: its list starts empty.
            case ListRead::State::Missing: break;
            case ListRead::State::Loaded: *loaded[i] = std::move(r.lines); break;
            case ListRead::State::Unreadable:
                // There, but not readable as a list: not written over at exit.
                failedListFiles_.push_back(kListFiles[i].name);
                // Unreadable paths are joined with ", " into a single note, which goes first among
                // the start notes.
                unreadable += (unreadable.empty() ? "" : ", ") + path;
                break;
            case ListRead::State::Damaged: {
                // Moved aside; the list starts empty.
                std::string error;
                // Once moved aside the file is written afresh at exit; if it could not be moved,
                // its name is recorded so the damaged file is left alone.
                if (MoveDamagedList(path, &error)) {
                    startNotes_.push_back("Die Datei " + path + " ist beschädigt (" + r.why + ") und wurde in " +
                                          DamagedListName(path) + " umbenannt. Die Liste beginnt leer.");
                } else {
                    failedListFiles_.push_back(kListFiles[i].name);
                    startNotes_.push_back("Die Datei " + path + " ist beschädigt (" + r.why +
                                          ") und konnte nicht umbenannt werden (" + error +
                                          "). Die Liste beginnt leer; die Datei wird beim Beenden nicht überschrieben.");
                }
                break;
            }
        }
        // r.dropped counts the entries left out for lacking an absolute path; the note says "1
        // Eintrag" or the count.
        if (r.dropped > 0)
            startNotes_.push_back("In der Datei " + path + " " +
                                  (r.dropped == 1 ? std::string("wurde 1 Eintrag")
                                                  : "wurden " + std::to_string(r.dropped) + " Einträge") +
                                  " ohne absoluten Pfad übergangen.");
    }
    if (!unreadable.empty())
        startNotes_.insert(startNotes_.begin(), "Fehler beim Laden der Datei " + unreadable + "\n" +
                                                    "Die Datei wird beim Beenden nicht überschrieben.");
    // The loaded copies stay in loadedLists_ as the base the merges at exit use.
    lbLastfiles.SetItems(loadedLists_.recent);
    Positions.PositionInfo = loadedLists_.positions;
    SetComboItems(edFind, FindHistoryFromFile(loadedLists_.find));
    SetComboItems(edRepl, ReplHistoryFromFile(loadedLists_.repl));
}

std::vector<std::string> TMainForm::SaveListFiles(int lockWaitMs) {
    const std::string dir = ListDir();
    std::vector<std::string> failures;
    // Read again and merged under the lock, so that another instance's entries stay.
    MergeLock lock;
    // The lock lives in the app data folder. If it cannot be had within lockWaitMs, the lists are
    // still written and a note goes to stderr.
    if (!lock.Acquire(IncludeSlash(AppFolders().AppDataDir) + "Listen.lock", lockWaitMs))
        std::fprintf(stderr, "qavi: Die Listen werden ohne Sperre geschrieben.\n");
    // What this run holds now, in kListFiles order.
    const std::vector<std::string> mine[] = {RecentFilesToStore(lbLastfiles.Items()), Positions.PositionInfo,
                                             ComboItems(edFind), ComboItems(edRepl)};
    const std::vector<std::string>* loaded[] = {&loadedLists_.recent, &loadedLists_.positions, &loadedLists_.find,
                                                &loadedLists_.repl};
    for (size_t i = 0; i < std::size(kListFiles); ++i) {
        const char* name = kListFiles[i].name;
        // A file that failed at start is never written over.
        if (std::find(failedListFiles_.begin(), failedListFiles_.end(), name) != failedListFiles_.end()) continue;
        const std::string path = dir + name;
        // Each merge gets three lists: this run's, the one loaded at start and the one on disk
        // now.
        ListRead disk = ReadListFile(path, kListFiles[i].kind);
        if (disk.state == ListRead::State::Unreadable) {
            failures.push_back("Die Datei " + path + " konnte nicht gelesen werden (" + disk.why +
                               ") und wird nicht überschrieben.");
            continue;
        }
        // A file damaged since the start is moved aside before the write; if that fails it is left
        // as it is.
        if (disk.state == ListRead::State::Damaged && !MoveDamagedList(path)) {
            failures.push_back("Die Datei " + path + " ist beschädigt (" + disk.why + ") und wird nicht überschrieben.");
            continue;
        }
        std::vector<std::string> merged;
        switch (kListFiles[i].kind) {
            case ListKind::Recent: merged = MergeRecent(mine[i], *loaded[i], disk.lines); break;
            case ListKind::Positions: merged = MergePositions(mine[i], *loaded[i], disk.lines); break;
            case ListKind::History: merged = MergeHistory(mine[i], *loaded[i], disk.lines); break;
        }
        try {
            // A write error becomes one failure text; the other files are still written.
            SaveStringList(path, merged);
        } catch (const FileError& e) {
            failures.push_back(e.what());
        }
    }
    return failures;
}

void TMainForm::ReadSettings() {
    IniFile ini(AppFolders().IniFileName);
    // Defaults apply when a key is missing: toolbar shown, structure tree 166, project panel 272,
    // folder split 179.
    pnToolbar.set_visible(ini.ReadBool(Opt, "ShowToolbar", true));
    LastAddPath = ini.ReadString(Opt, "LastAddPath", "");
    Structure->SetListBackHeight(ini.ReadInteger(Opt, "ListbackHeight", 166));
    // Goes through SetProjBackWidth, which raises it to the panel's size request.
    SetProjBackWidth(ini.ReadInteger(Opt, "ProjBackWidth", 272));
    Structure->sgProp.SetColWidth(0, ini.ReadInteger(Opt, "sgPropColW", Structure->sgProp.ColWidth(0)));
    Structure->sgEvents.SetColWidth(0, ini.ReadInteger(Opt, "sgEventsColW", Structure->sgEvents.ColWidth(0)));
    Tools.ResEditor = ini.ReadString(Opt, "ResEditor", "");
    Tools.FileManager = ini.ReadString(Opt, "FileMan", "");
    cbView.clear_items();
    // "Ohne" is item 0, then the four layout names, each defaulting to "Ansicht" + i.
    cbView.append_text("Ohne");
    for (int i = 1; i <= 4; ++i) {
        const std::string n = std::to_string(i);
        cbView.append_text(MakeValidUtf8(ini.ReadString("View", "View" + n, "Ansicht" + n)));
    }
    const std::string last = ini.ReadString("View", "Last", "Ohne");
    // Item 0 is chosen first. If the stored name matches no item and leaves row -1, item 0 is
    // chosen again below.
    cbView.set_active(0);
    cbView.set_active_text(MakeValidUtf8(last));
    if (cbView.get_active_row_number() < 0) cbView.set_active(0);
    spFolder.set_position(ini.ReadInteger(Opt, "SPFolder", 179));
}

void TMainForm::on_show() {
    // The base handler runs first, so the window is shown before FormShow.
    Gtk::Window::on_show();
    // FormShow runs on the first show only; Guard keeps an exception in it from leaving on_show.
    if (!shown_) {
        shown_ = true;
        Guard([this] { FormShow(); });
    }
}

void TMainForm::FormShow() {
    // 1.-3. The "Editor" stand-in, the manager on tab 0, the tab "Editor" on tab 1.
    F_Editor = std::make_unique<TF_Editor>();
    CreateManager();
    AdvMDITabSet1.append_page(*Gtk::manage(new Gtk::HBox()), "Editor");
    AdvMDITabSet1.show_all();
    AdvMDITabSet1.set_current_page(ManagerTab);
    nbPages.set_current_page(ToolbarPage::Manager);
    // 4.
    {
        IniFile ini(AppFolders().IniFileName);
        // Left width from the INI file (default 249); fitPanelsPending_ makes the next allocation
        // fit it to the window.
        userWidths_.left = ini.ReadInteger(Opt, "ProjektWidth", 249);
        Splitter1.set_position(userWidths_.left);
        fitPanelsPending_ = true;
        pnProjekts.set_visible(ini.ReadBool(Opt, "pnProjektsVisible", true));
        LastSaveDir = ini.ReadString(Opt, "LastSaveDir", "");
        MultiStart = ini.ReadBool(Opt, "Multistart", false);
    }
    // 5. The command line: only when its first argument names an existing file. The structure
    // tree of what it opens comes after the window's first drawing.
    if (Structure) Structure->LoadAfterDrawing();
    // Arguments are opened only when the first one is an existing file and not "Extended".
    if (!CommandLine.empty() && !CommandLine.front().empty() && CommandLine.front() != "Extended" &&
        FileExists(CommandLine.front())) {
        const std::string self = ProgramFileName();
        for (const std::string& arg : CommandLine) {
            std::string real = arg;
            // realpath resolves links and ".." so the program's own file is recognised under any
            // name; when it fails, the argument is used as given. Its result is freed after
            // copying.
            if (char* r = ::realpath(arg.c_str(), nullptr)) {
                real = r;
                std::free(r);
            }
            // The program's own file is skipped, compared without regard to case, by its resolved
            // or its given name.
            if (!self.empty() && (SameTextNoCase(real, self) || SameTextNoCase(arg, self))) continue;
            if (!FileExists(arg)) continue;
            // A file that fails is reported; the others still open and the window finishes.
            // Opened by its absolute name: saves and the recent list do not depend on the folder.
            Guard([&] { OpenThisFileType(AbsolutePath(arg), true, ""); });
            // The Structure tab is chosen after each file, whether it opened or not.
            pcManage.set_current_page(ManagePage::Structure);
        }
    }
    // 6.
    if (auto* b = FindButton("bnUndo")) SetToolCaption(*b, "Rückg.");
    if (auto* b = FindButton("bnCut")) SetToolCaption(*b, "Ausschn.");
    // 7.
    bnSaveView.set_sensitive(AsciiLower(cbView.get_active_text().raw()) != "ohne");
    Timer1.Start();
    // Recovery copies an ended run left: named once, left in place.
    if (const std::vector<RecoveryCopy> copies = TakeUnnamedRecoveryCopies(AppFolders().DataDir); !copies.empty())
        ShowMessage(RecoveryMessage(copies));
}

void TMainForm::FormCloseQuery(bool& CanClose) {
    // Stays false through any early return, so the window remains open.
    CanClose = false;
    // 1. "Abbrechen" in a save question stops the closing; nothing is lost.
    if (!ClosePagesToQuit()) return;
    CanClose = true;
    // 2.-4. One box for everything that could not be written, each with its reason.
    const std::vector<std::string> failures = WriteAllAtClose(kCloseLockWaitMs);
    if (!failures.empty())
        ShowError("Beim Beenden konnten nicht alle Dateien geschrieben werden:\n\n" + JoinStrings(failures, "\n\n"));
}

std::vector<std::string> TMainForm::WriteAllAtClose(int lockWaitMs) {
    // The recent lists, and the manager's lists in the same close (also for a close by signal).
    std::vector<std::string> failures = SaveListFiles(lockWaitMs);
    // The manager adds its own failures to the same list.
    if (Child_Manager) Child_Manager->FormDestroy(&failures);
    if (std::string f = WriteSettings(); !f.empty()) failures.push_back(f);
    return failures;
}

std::string TMainForm::WriteSettings() {
    IniFile ini(AppFolders().IniFileName);
    if (ini.Damaged()) return "";  // told at the start; it is not written over
    // The window's position goes into the same write.
    PutWindowPosition(ini, *this, "MainForm");
    // A hidden left panel has no width to measure, so the stored width is written back.
    ini.WriteInteger(Opt, "ProjektWidth", pnProjekts.get_visible() ? ProjektsWidth()
                                                                    : ini.ReadInteger(Opt, "ProjektWidth", 249));
    ini.WriteBool(Opt, "pnProjektsVisible", pnProjekts.get_visible());
    ini.WriteString(Opt, "LastSaveDir", LastSaveDir);
    ini.WriteBool(Opt, "ShowToolbar", pnToolbar.get_visible());
    ini.WriteBool(Opt, "ShowStatusLine", StatusLine.get_visible());
    ini.WriteString(Opt, "LastAddPath", LastAddPath);
    ini.WriteBool(Opt, "FindInOpenFiles", ckFindInOpenFiles.get_active());
    ini.WriteInteger(Opt, "ListbackHeight", ListBackHeightInBounds());
    // Never stored narrower than the project panel's minimum.
    ini.WriteInteger(Opt, "ProjBackWidth", std::max(ProjBackWidth(), ProjectPanelMin()));
    ini.WriteInteger(Opt, "sgPropColW", ColumnWidthInBounds(0));
    ini.WriteInteger(Opt, "sgEventsColW", ColumnWidthInBounds(1));
    // ReadSettings reads this name back to choose the layout item and the window-position key.
    ini.WriteString("View", "Last", cbView.get_active_text());
    ini.WriteInteger(Opt, "SPFolder", FolderSplitInBounds());
    try {
        // The file is written only here; a failure comes back as its message text.
        ini.UpdateFile();
    } catch (const FileError& e) {
        return e.what();
    }
    return "";
}

void TMainForm::KeepRecoveryCopies() {
    // One time for every copy made by this call.
    const std::time_t now = std::time(nullptr);
    for (int i = 0; i < Pages.Count(); ++i)
        if (Tchild_Source* c = Pages.At(i))
            for (const std::string& line : c->KeepRecoveryCopies(AppFolders().DataDir, now))
                std::fprintf(stderr, "qavi: %s\n", line.c_str());
}

void TMainForm::CloseOnSignal() {
    // closed_ lets this and FileExit run at most once between them.
    if (closed_) return;
    closed_ = true;
    Timer1.Stop();
    // First what cannot be had again (written already when the signal came).
    KeepRecoveryCopies();
    // Half a second for the lock here; failures are printed to stderr instead of shown in a box.
    for (const std::string& f : WriteAllAtClose(kSignalLockWaitMs)) std::fprintf(stderr, "qavi: %s\n", f.c_str());
    hide();
    // Quits the main loop only when one is running.
    if (Gtk::Main::level() > 0) Gtk::Main::quit();
}

void TMainForm::SetProjBackWidth(int width) {
    // Never narrower than its buttons and version list need in the desktop's font.
    userWidths_.project = std::max(width, pnProjBack.size_request().width);
    PlacePanels();
}

bool TMainForm::on_delete_event(GdkEventAny*) {
    FileExit();
    return true;  // FileExit hides the window itself when it may close
}

void TMainForm::FileExit() {
    if (closed_) return;
    bool canClose = false;  // an exception in the close query keeps the window
    Guard([&] { FormCloseQuery(canClose); });
    if (!canClose) return;
    // Set only once closing is allowed, so a cancelled close can be tried again.
    closed_ = true;
    Timer1.Stop();
    hide();
    if (Gtk::Main::level() > 0) Gtk::Main::quit();
}

}  // namespace qavi
