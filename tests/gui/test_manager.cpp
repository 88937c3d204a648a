/*
 * Drives the manager widget through its models, its views and its click handlers, with each case
 * running in a fresh configuration folder. The Manager wrapper records every outside call the
 * manager makes. Dialogs answers modal dialogs in queue order through the modal hook, and
 * MessageRecorder collects message boxes. The list files are written only when a manager is
 * destroyed, so cases put Manager objects in inner blocks or call Restart, then check the files.
 * Shape and ViewShape turn the model and the view into indented text, so a whole tree can be
 * compared as one string.
 */
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

#include "GuiTestUtil.h"
#include "common/FileUtil.h"
#include "common/ModalRun.h"
#include "common/zq_input.h"
#include "projects/ChildManager.h"
#include "projects/FFilesDlg.h"
#include "projects/FProjDlg.h"
#include "../core/test_project_util.h"

using namespace qavi;
using namespace qavi::test;
namespace fs = std::filesystem;

namespace {

using projtest::Fixture;
using projtest::I32;
using projtest::W;

// Answers the modal dialogs in turn; a dialog without a queued answer is cancelled.
struct Dialogs {
    // Each queued answer gets the dialog that is showing, fills its fields and returns the
    // response code. The front answer is used first, and each answer is used only once.
    std::deque<std::function<int(Gtk::Dialog&)>> answers;
    // Counts every dialog the hook saw, cancelled ones included, so a case can prove that no
    // dialog appeared at all.
    int shown = 0;
    Dialogs() {
        // The hook captures this, so the object must not be copied or moved while the hook is set,
        // and it must outlive every modal run it answers.
        SetModalHook([this](Gtk::Dialog& d) {
            ++shown;
            // When nothing is queued the dialog is cancelled; the second AddSubEntry call in the
            // entries case relies on this.
            if (answers.empty()) return int(Gtk::RESPONSE_CANCEL);
            auto f = std::move(answers.front());
            answers.pop_front();
            return f(d);
        });
    }
    // Clearing the hook keeps later dialogs from calling into a destroyed object.
    ~Dialogs() { SetModalHook(nullptr); }
    // Queues an answer for a text-input dialog. The reference dynamic_cast throws if a different
    // dialog comes up, so the case fails instead of filling the wrong dialog.
    void Input(const std::string& text) {
        answers.push_back([text](Gtk::Dialog& d) {
            dynamic_cast<TzqInput&>(d).SetText(text);
            return int(Gtk::RESPONSE_OK);
        });
    }
};

// Writes one line per node in ForEach order: two spaces per level, the text, "/", the image index,
// then "+" if the node is expanded and "*" if it holds data. For example "  VCL/1" is a collapsed
// level-1 node with image 1 and no data.
std::string Shape(const TTreeModel& t) {
    std::string out;
    t.ForEach([&](TTreeNode& n) {
        out += std::string(static_cast<size_t>(n.Level()) * 2, ' ') + n.Text + "/" + std::to_string(n.ImageIndex) +
               (n.Expanded ? "+" : "") + (n.Data ? "*" : "") + "\n";
    });
    return out;
}

// Paths join node texts with a backslash, as in "Kunden\\Werkzeuge"; cases compare the result with
// nullptr to check that a node is absent.
TTreeNode* Find(TTreeModel& t, const std::string& path) { return FindNodeByPath(t, path); }

// A manager whose outside calls are recorded.
struct Manager {
    // Held in a unique_ptr so Restart can destroy the instance, which writes its lists, and then
    // build one that reads them back.
    std::unique_ptr<TChild_Manager> m = std::make_unique<TChild_Manager>();
    // documents gets what OnOpenDocument receives, programs gets executable and parameters joined
    // by one space, and popups gets the framework string.
    std::vector<std::string> opened, documents, programs, popups;
    Manager() { Hook(); }
    void Hook() {
        m->OnOpenThisFileType = [this](const std::string& f) { opened.push_back(f); };
        m->OnOpenDocument = [this](const std::string& f) { documents.push_back(f); };
        m->OnRunProgram = [this](const std::string& e, const std::string& p) { programs.push_back(e + " " + p); };
        m->OnPopupOpenInIde = [this](const std::string& fw, Gtk::Widget&) { popups.push_back(fw); };
        m->MultiStartOn = [] { return false; };
    }
    // The old instance is destroyed before the new one is made, so the new one reads what the old
    // one wrote. The callbacks belong to the instance and must be set again.
    void Restart() {
        m.reset();
        m = std::make_unique<TChild_Manager>();
        Hook();
    }
    TTreeModel& Model(ManagerList l) { return m->Model(l); }
    // ASSERT_NE in a void helper only returns from the helper, so the case goes on after a missing
    // path. The tree is made active first because the commands act on the active tree.
    void Select(ManagerList l, const std::string& path) {
        TTreeNode* n = Find(Model(l), path);
        ASSERT_NE(n, nullptr) << path;
        m->SetActiveTree(l);
        m->Select(l, n);
    }
};

// What the view shows: text and expanded state of every row, as the model shape without data.
std::string ViewShape(TChild_Manager& m, ManagerList l) {
    std::string out;
    Gtk::TreeView& tv = m.Tree(l);
    // The walk builds each row's tree path index by index, since row_expanded needs a path and not
    // a row. Column 1 is read as the row text.
    std::function<void(const Gtk::TreeNodeChildren&, int, Gtk::TreeModel::Path)> walk =
        [&](const Gtk::TreeNodeChildren& rows, int level, Gtk::TreeModel::Path parent) {
            int i = 0;
            for (const auto& row : rows) {
                Gtk::TreeModel::Path p = parent;
                p.push_back(i++);
                Glib::ustring text;
                row.get_value(1, text);
                out += std::string(static_cast<size_t>(level) * 2, ' ') + text.raw() + (tv.row_expanded(p) ? "+" : "") + "\n";
                walk(row.children(), level + 1, p);
            }
        };
    // Starts at the top rows with an empty parent path.
    walk(tv.get_model()->children(), 0, {});
    return out;
}

}  // namespace

TEST(Manager, FirstStartShowsPredefinedItemsAndWritesTheDefaultLinksOnce) {
    // Each ScopedConfig gives an empty data folder, so no list file exists and the manager starts
    // from its built-in items.
    ScopedConfig cfg;
    MessageRecorder boxes;
    const std::string net = cfg.DataFile("Internet.dat");
    std::string firstShape;
    {
        Manager mg;
        EXPECT_EQ(Shape(mg.Model(ManagerList::Projects)),
                  "Aktuelle Projekte/0+\n  VCL/1\n  FMX/1\n  LCL/1\nArchiv/0+\n  VCL/1\n  FMX/1\n  LCL/1\n");
        EXPECT_EQ(Shape(mg.Model(ManagerList::Docs)),
                  "PDF-Dateien/0+\n  TMS/1\n  Gnostice/1\n  ImageEn/1\nCHM-Dateien/0+\n  RichView/1\n  ScaleRichview/1\n");
        firstShape = Shape(mg.Model(ManagerList::Internet));
        // 18 link items, of which 13 carry data; the other five are the groups.
        EXPECT_EQ(mg.Model(ManagerList::Internet).ItemCount(), 18u);
        EXPECT_EQ(std::count(firstShape.begin(), firstShape.end(), '*'), 13);
        // The view shows every link group expanded.
        EXPECT_EQ(ViewShape(*mg.m, ManagerList::Internet).rfind("Emba+\n  Homepage\n  Community\n  Quality-Central\nApple+\n", 0), 0u);
        // Nothing is written while the manager is alive.
        EXPECT_FALSE(FileExists(net));
    }
    EXPECT_TRUE(boxes.shown.empty());
    ASSERT_TRUE(FileExists(net));
    // The project and document lists are written at the end as well.
    for (const char* f : {"Projekte.dat", "Dokumente.dat"}) EXPECT_TRUE(FileExists(cfg.DataFile(f))) << f;
    const std::string written = ReadText(net);
    {
        // The second instance must show the same links and leave the file byte for byte as it was,
        // so the default links are not added a second time.
        Manager mg;  // reads the file; no second set of links
        EXPECT_EQ(Shape(mg.Model(ManagerList::Internet)), firstShape);
    }
    EXPECT_EQ(ReadText(net), written);
}

TEST(Manager, EntriesGroupsAndMovesSurviveARestart) {
    ScopedConfig cfg;
    MessageRecorder boxes;
    Dialogs dialogs;
    Manager mg;

    // Main entry (no tree active: the project list) and a sub-group below it.
    dialogs.Input("Kunden");
    mg.m->pmi_AddMainEntryClick();
    TTreeNode* kunden = Find(mg.Model(ManagerList::Projects), "Kunden");
    ASSERT_NE(kunden, nullptr);
    // The new main entry becomes the selection, and the following AddSubEntry call uses it as the
    // parent.
    EXPECT_EQ(mg.m->Selected(ManagerList::Projects), kunden);
    mg.m->SetActiveTree(ManagerList::Projects);
    dialogs.Input("Werkzeuge");
    mg.m->pmi_AddSubEntryClick();
    ASSERT_NE(Find(mg.Model(ManagerList::Projects), "Kunden\\Werkzeuge"), nullptr);
    // An empty name adds nothing; cancel adds nothing.
    dialogs.Input("");
    mg.m->pmi_AddSubEntryClick();
    mg.m->pmi_AddSubEntryClick();
    // A count of zero shows that neither the empty name nor the cancelled dialog added a child.
    EXPECT_EQ(Find(mg.Model(ManagerList::Projects), "Kunden\\Werkzeuge")->Count(), 0u);

    // A project entry in the sub-group, detected from the .dpr with its .dproj.
    mg.Select(ManagerList::Projects, "Kunden\\Werkzeuge");
    std::string detectedVersion, detectedFramework;
    std::vector<std::string> versionsOffered;
    // Records the versions offered, then lets auto-detection read the project before naming the
    // entry and giving it a two-line note.
    dialogs.answers.push_back([&](Gtk::Dialog& d) {
        auto& p = dynamic_cast<TF_ProjDlg&>(d);
        versionsOffered = p.VersionItems();
        p.SetProjectFile(Fixture("delphi/app/App.dpr"));
        p.bnAutoClick();
        detectedVersion = p.DevVersion();
        detectedFramework = p.FrameWork();
        p.SetProjectName("Buchhaltung");
        p.mInfo.get_buffer()->set_text("erste Zeile\nzweite Zeile");
        return int(Gtk::RESPONSE_OK);
    });
    mg.m->pmi_AddEntryClick(false);
    // The version box offers 23 items.
    EXPECT_EQ(versionsOffered.size(), 23u);
    EXPECT_EQ(detectedVersion, "Delphi 10 Seattle");
    EXPECT_EQ(detectedFramework, "VCL");
    TTreeNode* entry = Find(mg.Model(ManagerList::Projects), "Kunden\\Werkzeuge\\Buchhaltung");
    ASSERT_NE(entry, nullptr);
    auto* info = dynamic_cast<TDataInfo*>(entry->Data.get());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->ProjectFile, Fixture("delphi/app/App.dpr"));
    EXPECT_EQ(info->DevVersion, "Delphi 10 Seattle");
    // The note is stored with its newline replaced by \x02, and InfoText below shows it split into
    // lines again.
    EXPECT_EQ(info->Info, "erste Zeile\x02zweite Zeile");
    EXPECT_EQ(entry->ImageIndex, imgEntry);
    // The information strip shows the entry.
    mg.m->TvProjClick();
    EXPECT_EQ(mg.m->DataText(), "Projekt-Name: Buchhaltung\nEntwickelt mit: Delphi 10 Seattle\nFrameWork: VCL\n"
                                "Projektdatei: " + Fixture("delphi/app/App.dpr"));
    EXPECT_EQ(mg.m->InfoText(), "erste Zeile\nzweite Zeile");
    EXPECT_EQ(mg.m->DevIconKind, "delphi:21");

    // A link under "Lazarus".
    mg.Select(ManagerList::Internet, "Lazarus");
    std::string caption, label;
    // The link list opens the file dialog with link wording, which the caption and label checks
    // confirm.
    dialogs.answers.push_back([&](Gtk::Dialog& d) {
        auto& f = dynamic_cast<TF_FilesDlg&>(d);
        caption = f.get_title();
        label = f.lbLink.get_text();
        f.SetFileName("https://wiki.freepascal.org");
        f.SetDescription("Wiki");
        return int(Gtk::RESPONSE_OK);
    });
    mg.m->pmi_AddEntryClick(false);
    EXPECT_EQ(caption, "Internet-Links");
    EXPECT_EQ(label, "Internet-Link:");
    ASSERT_NE(Find(mg.Model(ManagerList::Internet), "Lazarus\\Wiki"), nullptr);

    // Drag and drop: the sub-group with its entry onto "Archiv"; a drop onto its own entry is refused.
    TTreeModel& proj = mg.Model(ManagerList::Projects);
    TTreeNode* tools = Find(proj, "Kunden\\Werkzeuge");
    // Dropping a group onto its own child is refused.
    EXPECT_FALSE(mg.m->DragDrop(ManagerList::Projects, DragSource::SameTree, tools,
                                Find(proj, "Kunden\\Werkzeuge\\Buchhaltung"), ""));
    // The same group dragged from another tree is not accepted over Archiv.
    EXPECT_FALSE(mg.m->DragOver(ManagerList::Projects, DragSource::OtherTree, tools, Find(proj, "Archiv")));
    // A drop in the same tree moves the whole subtree, so Buchhaltung follows Werkzeuge.
    EXPECT_TRUE(mg.m->DragDrop(ManagerList::Projects, DragSource::SameTree, tools, Find(proj, "Archiv"), ""));
    ASSERT_NE(Find(proj, "Archiv\\Werkzeuge\\Buchhaltung"), nullptr);
    // Expanded sub-group inside a collapsed group: the state is kept.
    Find(proj, "Archiv\\Werkzeuge")->Expanded = true;
    Find(proj, "Archiv")->Expanded = false;
    mg.m->Refresh(ManagerList::Projects);
    const std::string projShape = Shape(proj), netShape = Shape(mg.Model(ManagerList::Internet));
    EXPECT_TRUE(boxes.shown.empty());

    // Restart writes all lists and reads them back; the shapes captured just before must match.
    mg.Restart();
    EXPECT_EQ(Shape(mg.Model(ManagerList::Projects)), projShape);
    EXPECT_EQ(Shape(mg.Model(ManagerList::Internet)), netShape);
    // Expanding "Archiv" in the view shows "Werkzeuge" expanded again.
    TTreeModel& back = mg.Model(ManagerList::Projects);
    // "Archiv" has no "+" in the view, because it was saved collapsed.
    EXPECT_NE(ViewShape(*mg.m, ManagerList::Projects).find("Archiv\n"), std::string::npos);
    // Path "1" is the second top row, Archiv, which comes after Aktuelle Projekte.
    mg.m->Tree(ManagerList::Projects).expand_row(Gtk::TreeModel::Path("1"), false);
    // Expanding a row in the view also sets the model's Expanded flag.
    EXPECT_TRUE(Find(back, "Archiv")->Expanded);
    EXPECT_NE(ViewShape(*mg.m, ManagerList::Projects).find("Archiv+\n  VCL\n  FMX\n  LCL\n  Werkzeuge+\n    Buchhaltung\n"),
              std::string::npos)
        << ViewShape(*mg.m, ManagerList::Projects);
    // Collapsing "Archiv" keeps the sub-group's own state.
    mg.m->Tree(ManagerList::Projects).collapse_row(Gtk::TreeModel::Path("1"));
    EXPECT_FALSE(Find(back, "Archiv")->Expanded);
    EXPECT_TRUE(Find(back, "Archiv\\Werkzeuge")->Expanded);
}

TEST(Manager, DamagedListFileIsReportedKeptAndNotOverwritten) {
    ScopedConfig cfg;
    MessageRecorder boxes;
    // The data file is written before the manager reads it.
    const std::string file = cfg.DataFile("Projekte.dat");
    // A count of 0x7FFFFFFF with one record.
    std::string bytes("\xFF\xFF\xFF\x7F", 4);
    // The rest of the bytes are that one record, so the file ends long before the promised count
    // is reached.
    bytes += std::string("\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x02\0\0\0A\0", 22);
    WriteText(file, bytes);
    {
        Manager mg;
        // Only the damaged list is marked as failed; the document list loads normally.
        EXPECT_TRUE(mg.m->LoadFailed(ManagerList::Projects));
        EXPECT_FALSE(mg.m->LoadFailed(ManagerList::Docs));
        // Exactly one error box appears, and its text begins with the file name.
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].first, MsgKind::Error);
        EXPECT_EQ(boxes.shown[0].second.rfind("Fehler beim Laden der Datei " + file, 0), 0u);
        // The project list falls back to the built-in groups, so Archiv\\LCL exists with the
        // sub-group image.
        EXPECT_EQ(Find(mg.Model(ManagerList::Projects), "Archiv\\LCL")->ImageIndex, imgSubGroup);
        // Changes are made, but the damaged file is not replaced.
        mg.m->SetActiveTree(ManagerList::Projects);
        Dialogs dialogs;
        dialogs.Input("Neu");
        mg.m->pmi_AddMainEntryClick();
    }
    // The change made later is not saved over the damaged file, which stays byte for byte the
    // same.
    EXPECT_EQ(ReadText(file), bytes);
    EXPECT_TRUE(FileExists(cfg.DataFile("Dokumente.dat")));
    // No second message appears when the manager ends.
    EXPECT_EQ(boxes.shown.size(), 1u);
}

TEST(Manager, FilterListsEntriesOnlyFromTwoCharacters) {
    ScopedConfig cfg;
    MessageRecorder boxes;
    Manager mg;
    TTreeModel& net = mg.Model(ManagerList::Internet);
    Gtk::Entry& filter = mg.m->FilterField(ManagerList::Internet);
    // One character is not enough to show the filter list.
    filter.set_text("d");
    EXPECT_FALSE(mg.m->FilterListShown(ManagerList::Internet));
    filter.set_text("De");  // "Delphi" is a group and stays out; entries match in any case
    ASSERT_TRUE(mg.m->FilterListShown(ManagerList::Internet));
    // While the filter list shows, the tree's container is hidden.
    EXPECT_FALSE(mg.m->Tree(ManagerList::Internet).get_parent()->get_visible());
    std::vector<std::string> texts;
    for (TTreeNode* n : mg.m->FilterListNodes(ManagerList::Internet)) texts.push_back(NodePath(n));
    // Five matches in tree order; "Developer" and "Deutsches" show that the match ignores case.
    EXPECT_EQ(texts, (std::vector<std::string>{"Apple\\Developer", "Delphi\\Delphi-Praxis", "Delphi\\Delphi-Treff",
                                                "Delphi\\SwissDelphiCenter", "Lazarus\\Deutsches Forum"}));
    // A click selects the node and shows it; emptying the field shows the tree with that node.
    mg.m->FilterListClick(ManagerList::Internet, 2);
    EXPECT_EQ(mg.m->Selected(ManagerList::Internet), Find(net, "Delphi\\Delphi-Treff"));
    EXPECT_EQ(mg.m->DataText(), "Link: https://www.delphi-treff.de");
    EXPECT_EQ(mg.m->PictureKind, "link");
    // The filter button empties the field, hides the list and shows the tree again, and the node
    // picked from the list stays selected.
    mg.m->FilterButtonClick(ManagerList::Internet);
    EXPECT_EQ(filter.get_text(), "");
    EXPECT_FALSE(mg.m->FilterListShown(ManagerList::Internet));
    EXPECT_TRUE(mg.m->Tree(ManagerList::Internet).get_parent()->get_visible());
    EXPECT_EQ(mg.m->Selected(ManagerList::Internet), Find(net, "Delphi\\Delphi-Treff"));
    // A double-click in the list opens the link and empties the field.
    filter.set_text("forum");
    // Index 0 is the first match for "forum", and it goes to the desktop through OnOpenDocument.
    mg.m->FilterListDblClick(ManagerList::Internet, 0);
    EXPECT_EQ(mg.documents, std::vector<std::string>{"https://www.lazarusforum.de"});
    EXPECT_EQ(filter.get_text(), "");
}

TEST(Manager, OpeningEditingAndRemovingEntries) {
    ScopedConfig cfg;
    MessageRecorder boxes;
    Dialogs dialogs;
    Manager mg;
    TTreeModel& proj = mg.Model(ManagerList::Projects);
    TTreeModel& docs = mg.Model(ManagerList::Docs);
    // Adds a project entry straight into the model, with its file, framework and version set, and
    // without any dialog.
    auto addProject = [&](const char* parent, const char* name, const std::string& file, const char* fw,
                          const char* version) {
        TTreeNode* n = Find(proj, parent)->AddChild(name, imgEntry);
        auto d = std::make_unique<TDataInfo>();
        d->ProjectFile = file;
        d->FrameWork = fw;
        d->DevVersion = version;
        n->Data = std::move(d);
    };
    addProject("Aktuelle Projekte\\LCL", "Alt", Fixture("lazarus/app/LazApp.lpr"), "LCL", "Lazarus 0.9.2");
    addProject("Aktuelle Projekte\\LCL", "Neu", Fixture("lazarus/app/LazApp.lpr"), "LCL", "Lazarus 1.2");
    // An entry whose project file does not exist.
    addProject("Aktuelle Projekte\\VCL", "Weg", cfg.File("fehlt.dpr"), "VCL", "Delphi 7");
    // A document entry whose PDF is only written later in the case.
    TTreeNode* doc = Find(docs, "PDF-Dateien\\TMS")->AddChild("Handbuch", imgEntry);
    auto link = std::make_unique<TFileLinkInfo>();
    link->FileName = cfg.File("handbuch.pdf");
    doc->Data = std::move(link);
    // Nodes added to the model directly reach the views through Refresh.
    for (ManagerList l : {ManagerList::Projects, ManagerList::Docs}) mg.m->Refresh(l);

    // IDE icons and opening in the editor or an IDE.
    mg.Select(ManagerList::Projects, "Aktuelle Projekte\\LCL\\Alt");
    mg.m->TvProjClick();
    EXPECT_EQ(mg.m->DevIconKind, "laz0");
    mg.Select(ManagerList::Projects, "Aktuelle Projekte\\LCL\\Neu");
    mg.m->TvProjClick();
    // The two Lazarus versions give different icon kinds.
    EXPECT_EQ(mg.m->DevIconKind, "laz1");
    // A double-click on a project hands its file to OnOpenThisFileType.
    mg.m->TvProjDblClick();
    EXPECT_EQ(mg.opened, std::vector<std::string>{Fixture("lazarus/app/LazApp.lpr")});
    // Opening in the IDE shows the popup for the entry's framework and keeps its file and version
    // in FProjectFile and FIDEVersion.
    mg.m->bnOpenInDelphiClick();
    EXPECT_EQ(mg.popups, std::vector<std::string>{"LCL"});
    EXPECT_EQ(mg.m->FProjectFile, Fixture("lazarus/app/LazApp.lpr"));
    EXPECT_EQ(mg.m->FIDEVersion, "Lazarus 1.2");
    // "Öffne Doc / Link" with the project list active: the project file goes to the desktop.
    mg.m->Command("bnOpenDocLink");
    EXPECT_EQ(mg.documents, std::vector<std::string>{Fixture("lazarus/app/LazApp.lpr")});
    mg.Select(ManagerList::Projects, "Aktuelle Projekte\\VCL\\Weg");
    // The project file is missing, so a message box appears and nothing is opened.
    mg.m->TvProjDblClick();
    mg.Select(ManagerList::Docs, "PDF-Dateien\\TMS\\Handbuch");
    mg.m->TVDocsDblClick();
    // Both the missing project and the missing PDF give the same message.
    ASSERT_EQ(boxes.shown.size(), 2u);
    for (const auto& b : boxes.shown) EXPECT_EQ(b.second, "Kein Eintrag vorhanden oder Datei nicht gefunden!");
    // Once the PDF exists, the same double-click opens it.
    WriteText(cfg.File("handbuch.pdf"), "%PDF");
    mg.m->TVDocsDblClick();
    EXPECT_EQ(mg.documents.back(), cfg.File("handbuch.pdf"));
    // opened still holds one item, so the missing project never reached the opener, and nothing
    // was run as a program.
    EXPECT_EQ(mg.opened.size(), 1u);
    EXPECT_TRUE(mg.programs.empty());

    // Editing a predefined link turns its image into a plain entry; the group rename.
    mg.Select(ManagerList::Internet, "Emba\\Homepage");
    // The dialog comes filled with the link's address and description; only the description is
    // changed.
    dialogs.answers.push_back([](Gtk::Dialog& d) {
        auto& f = dynamic_cast<TF_FilesDlg&>(d);
        EXPECT_EQ(f.FileName(), "https://www.embarcadero.com");
        EXPECT_EQ(f.Description(), "Homepage");
        f.SetDescription("Startseite");
        return int(Gtk::RESPONSE_OK);
    });
    mg.m->Eintragbearbeiten1Click();
    TTreeNode* home = Find(mg.Model(ManagerList::Internet), "Emba\\Startseite");
    ASSERT_NE(home, nullptr);
    // After editing, the predefined link shows the plain entry image.
    EXPECT_EQ(home->ImageIndex, imgEntry);
    mg.Select(ManagerList::Internet, "Emba");
    // Editing a group uses the text-input dialog, and its children move with the renamed path.
    dialogs.Input("Embarcadero");
    mg.m->Eintragbearbeiten1Click();
    EXPECT_NE(Find(mg.Model(ManagerList::Internet), "Embarcadero\\Startseite"), nullptr);

    // Removing asks first; "Nein" keeps, "Ja" removes the group with everything below.
    boxes.shown.clear();
    mg.Select(ManagerList::Projects, "Aktuelle Projekte");
    // The queued reply answers the next confirmation box.
    boxes.Answer(MsgResult::No);
    mg.m->Eintragentfernen1Click();
    EXPECT_NE(Find(proj, "Aktuelle Projekte\\LCL\\Neu"), nullptr);
    boxes.Answer(MsgResult::Yes);
    mg.m->Eintragentfernen1Click();
    EXPECT_EQ(Find(proj, "Aktuelle Projekte"), nullptr);
    // The whole Aktuelle Projekte group, with its sub-groups and entries, is gone.
    EXPECT_EQ(Shape(proj), "Archiv/0+\n  VCL/1\n  FMX/1\n  LCL/1\n");
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].second,
              "Eintrag löschen\r\rSoll der Eintrag \"Aktuelle Projekte\" aus der Liste \"Projekte\" wirklich gelöscht werden?");

    // Without an active tree the commands do nothing.
    mg.m->FActiveTree.reset();
    int before = dialogs.shown;
    mg.m->Eintragbearbeiten1Click();
    mg.m->pmi_AddEntryClick(false);
    mg.m->Eintragentfernen1Click();
    EXPECT_EQ(dialogs.shown, before);
}

TEST(Manager, ProjectFileDroppedFromTheRecentFiles) {
    ScopedConfig cfg;
    MessageRecorder boxes;
    Dialogs dialogs;
    Manager mg;
    TTreeModel& proj = mg.Model(ManagerList::Projects);
    std::string seenFile, seenName, seenFramework, seenVersion;
    // The answer records what the dialog was filled with from the dropped file and accepts it
    // unchanged.
    dialogs.answers.push_back([&](Gtk::Dialog& d) {
        auto& p = dynamic_cast<TF_ProjDlg&>(d);
        seenFile = p.ProjectFile();
        seenName = p.ProjectName();
        seenFramework = p.FrameWork();
        seenVersion = p.DevVersion();
        return int(Gtk::RESPONSE_OK);
    });
    TTreeNode* lcl = Find(proj, "Archiv\\LCL");
    const std::string lpr = Fixture("lazarus/app/LazApp.lpr");
    // A recent file dragged over the top group Archiv is refused; the drop onto the LCL sub-group
    // below is accepted.
    EXPECT_FALSE(mg.m->DragOver(ManagerList::Projects, DragSource::RecentFiles, nullptr, Find(proj, "Archiv")));
    EXPECT_TRUE(mg.m->DragDrop(ManagerList::Projects, DragSource::RecentFiles, nullptr, lcl, lpr));
    EXPECT_EQ(seenFile, lpr);
    // The entry name is the file name without its extension.
    EXPECT_EQ(seenName, "LazApp");
    EXPECT_EQ(seenFramework, "LCL");
    EXPECT_EQ(seenVersion, "Lazarus 1.2.6.0");
    TTreeNode* n = Find(proj, "Archiv\\LCL\\LazApp");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(dynamic_cast<TDataInfo*>(n->Data.get())->DevVersion, "Lazarus 1.2.6.0");
    // Other files and the other lists take nothing.
    EXPECT_FALSE(mg.m->DragDrop(ManagerList::Projects, DragSource::RecentFiles, nullptr, lcl, cfg.File("a.pas")));
    EXPECT_FALSE(mg.m->DragDrop(ManagerList::Docs, DragSource::RecentFiles, nullptr,
                                Find(mg.Model(ManagerList::Docs), "PDF-Dateien\\TMS"), lpr));
    // Only the accepted drop opened a dialog.
    EXPECT_EQ(dialogs.shown, 1);
}

namespace {

std::string ListNode(int level, int image, bool expanded, const std::string& text, const std::string* record = nullptr) {
    // A node record is level, image, expanded flag and has-record flag, each encoded with I32.
    // Then come the record, if there is one, and the text, each encoded with W.
    return I32(level) + I32(image) + I32(expanded ? 1 : 0) + I32(record ? 1 : 0) + (record ? W(*record) : "") + W(text);
}
// n nodes, each the only child of the one before, all expanded.
std::string Chain(int n) {
    // The file starts with the node count. Node i has level i and text "x" plus i, and only the
    // first node uses image 0.
    std::string bytes = I32(n);
    for (int i = 0; i < n; ++i) bytes += ListNode(i, i == 0 ? 0 : 1, true, "x" + std::to_string(i));
    return bytes;
}

}  // namespace

TEST(Manager, DeepListOpensExpandedOnceTooDeepIsDamage) {
    ScopedConfig cfg;
    MessageRecorder boxes;
    const std::string docs = cfg.DataFile("Dokumente.dat");
    // The chain's last node sits at level kTreeListMaxDepth, the deepest level that still loads,
    // and no message is shown.
    WriteText(docs, Chain(kTreeListMaxDepth + 1));
    {
        Manager mg;
        EXPECT_TRUE(boxes.shown.empty());
        Gtk::TreeModel::Path deepest;
        // A path of k zeros addresses the row at level k-1. With a maximum depth of 3, path 0:0:0
        // is x2, the row that holds x3, and it must be expanded.
        for (int i = 0; i < kTreeListMaxDepth; ++i) deepest.push_back(0);
        EXPECT_TRUE(mg.m->Tree(ManagerList::Docs).row_expanded(deepest));
        EXPECT_EQ(mg.Model(ManagerList::Docs).ItemCount(), static_cast<size_t>(kTreeListMaxDepth + 1));
    }
    // A far deeper chain is reported as too deeply nested, the list counts as failed, and the file
    // is left untouched.
    const std::string tooDeep = Chain(12000);
    WriteText(docs, tooDeep);
    {
        Manager mg;
        EXPECT_TRUE(mg.m->LoadFailed(ManagerList::Docs));
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_NE(boxes.shown[0].second.find("zu tief verschachtelt"), std::string::npos);
    }
    EXPECT_EQ(ReadText(docs), tooDeep);
}

TEST(Manager, EntryWithABadPictureKeepsTheRestAndIsWritten) {
    ScopedConfig cfg;
    MessageRecorder boxes;
    const std::string file = cfg.DataFile("Projekte.dat");
    // Fields are separated by \x01. A's record ends in a picture block that cannot be read, and B
    // has no picture.
    const std::string bad = "/p/A.dpr\x01" "D7\x01VCL\x01" "Notiz\x01" "object TImage\n  Picture.Data = {\n    00}\nend\n";
    const std::string good = "/p/B.dpr\x01" "D7\x01VCL\x01" "";
    // A is stored with image 3 and B with image 2; after loading, both show image 2.
    WriteText(file, I32(3) + ListNode(0, 0, true, "Delphi") + ListNode(1, 3, false, "A", &bad) +
                        ListNode(1, 2, false, "B", &good));
    {
        Manager mg;
        // A bad picture does not fail the list. One message names the damaged pictures, and the
        // other entries still load.
        EXPECT_FALSE(mg.m->LoadFailed(ManagerList::Projects));
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_NE(boxes.shown[0].second.find("beschädigte Bilder"), std::string::npos);
        EXPECT_EQ(Shape(mg.Model(ManagerList::Projects)), "Delphi/0+\n  A/2*\n  B/2*\n");
        mg.m->SetActiveTree(ManagerList::Projects);
        Dialogs dialogs;
        dialogs.Input("Neu");
        // Adding a group makes the list count as changed, so it is written when the manager ends.
        mg.m->pmi_AddMainEntryClick();
    }
    // Written at the end with the new group, the entry without its picture; said once.
    TTreeModel back;
    ASSERT_EQ(LoadTreeFromFile(back, file, ParseProjectRecord), TreeLoadResult::Loaded);
    EXPECT_EQ(Shape(back), "Delphi/0+\n  A/2*\n  B/2*\nNeu/0\n");
    // A's note survives the rewrite without the picture, and no further message appears.
    EXPECT_EQ(dynamic_cast<TDataInfo*>(Find(back, "Delphi\\A")->Data.get())->Info, "Notiz");
    EXPECT_EQ(boxes.shown.size(), 1u);
}

TEST(Manager, OnlyTheFirstInstanceOwnsAndWritesTheLists) {
    ScopedConfig cfg;
    MessageRecorder boxes;
    const std::string proj = cfg.DataFile("Projekte.dat");
    // Held in a unique_ptr so the first instance can end while the second one is still alive.
    auto first = std::make_unique<Manager>();
    EXPECT_TRUE(first->m->OwnsLists());
    EXPECT_FALSE(first->m->pnWarning.get_visible());
    {
        Manager second;  // a later instance on the same data folder
        EXPECT_FALSE(second.m->OwnsLists());
        // The second instance shows the warning panel with WarningText.
        EXPECT_TRUE(second.m->pnWarning.get_visible());
        EXPECT_EQ(second.m->Label1.get_text(), TChild_Manager::WarningText);
        // Its entries cannot be changed; it says so.
        Dialogs dialogs;
        dialogs.Input("Zweite");
        second.m->SetActiveTree(ManagerList::Projects);
        // The add command shows WarningText instead of a dialog, and the list is not changed.
        second.m->pmi_AddMainEntryClick();
        EXPECT_EQ(dialogs.shown, 0);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].second, TChild_Manager::WarningText);
        EXPECT_EQ(Find(second.Model(ManagerList::Projects), "Zweite"), nullptr);

        // The first one saves its change while the second is still open ...
        Dialogs more;
        more.Input("Erste");
        first->m->SetActiveTree(ManagerList::Projects);
        first->m->pmi_AddMainEntryClick();
        // Ending the first instance writes its list, which now includes "Erste".
        first.reset();
        ASSERT_TRUE(FileExists(proj));
    }
    // ... and the second one's end does not write over it.
    TTreeModel back;
    ASSERT_EQ(LoadTreeFromFile(back, proj, ParseProjectRecord), TreeLoadResult::Loaded);
    // The second instance ends without writing, so "Erste" is still in the file.
    EXPECT_NE(Find(back, "Erste"), nullptr);
    EXPECT_EQ(boxes.shown.size(), 1u);
    // Once both are gone, the next instance owns the lists again.
    Manager next;
    EXPECT_TRUE(next.m->OwnsLists());
}

TEST(Manager, LinkWithoutAnAddressSaysSoInsteadOfOpening) {
    ScopedConfig cfg;
    MessageRecorder boxes;
    Manager mg;
    struct Case {
        const char* path;
        const char* opened;   // handed to the desktop, "" for none
        const char* message;  // shown, "" for none
    };
    // The two Zendrova links have no address, and the Lazarus homepage has one.
    const Case cases[] = {
        {"Zendrova\\Entwickler-Homepage", "", "Für diesen Link ist keine Adresse eingetragen."},
        {"Zendrova\\Firemonkey-Blog", "", "Für diesen Link ist keine Adresse eingetragen."},
        {"Lazarus\\Homepage", "https://www.lazarus-ide.org", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        mg.documents.clear();
        boxes.shown.clear();
        mg.Select(ManagerList::Internet, c.path);
        // TVDocsDblClick also opens the selected link in the link list.
        mg.m->TVDocsDblClick();
        // Either the address goes to the desktop or the message appears, never both.
        EXPECT_EQ(mg.documents, std::string(c.opened).empty() ? std::vector<std::string>{}
                                                               : std::vector<std::string>{c.opened});
        ASSERT_EQ(boxes.shown.size(), std::string(c.message).empty() ? 0u : 1u);
        if (!boxes.shown.empty()) {
            EXPECT_EQ(boxes.shown[0].second, c.message);
        }
    }
}

TEST(Manager, AWideListGoesInWithoutWalkingRows) {
    // A group of 3,000 entries with a child each, and three more groups: every row goes into
    // the store as the first of its siblings, as do its ancestors.
    ScopedConfig cfg;
    MessageRecorder boxes;
    constexpr int kEntries = 3000;
    // 2 * 3000 + 4 = 6004 nodes: Gruppe, 3000 entries each with one child, then the groups A, B
    // and C.
    std::string bytes = I32(2 * kEntries + 4) + ListNode(0, 0, true, "Gruppe");
    for (int i = 0; i < kEntries; ++i)
        bytes += ListNode(1, 1, false, "e" + std::to_string(i)) + ListNode(2, 1, false, "c" + std::to_string(i));
    for (const char* g : {"A", "B", "C"}) bytes += ListNode(0, 0, false, g);
    WriteText(cfg.DataFile("Dokumente.dat"), bytes);
    Manager mg;
    ASSERT_FALSE(mg.m->LoadFailed(ManagerList::Docs));
    const std::string before = ViewShape(*mg.m, ManagerList::Docs);
    size_t rows = 0, walked = 0;
    // Every inserted row adds the indices of its path to walked. A total of zero means each row,
    // and each of its ancestors, went in at index 0.
    sigc::connection watch = mg.m->Tree(ManagerList::Docs).get_model()->signal_row_inserted().connect(
        [&](const Gtk::TreeModel::Path& path, const Gtk::TreeModel::iterator&) {
            ++rows;
            for (int k : path) walked += static_cast<size_t>(k);
        });
    mg.m->Refresh(ManagerList::Docs);
    watch.disconnect();
    // Refresh inserts every one of the 6004 rows exactly once.
    EXPECT_EQ(rows, static_cast<size_t>(2 * kEntries + 4));
    EXPECT_EQ(walked, 0u);
    EXPECT_EQ(ViewShape(*mg.m, ManagerList::Docs), before);
    // The first 20 characters are "Gruppe+\n" (8), "  e0\n" (5) and "    c0\n" (7), so the view
    // keeps the file's order and Gruppe's expanded state.
    EXPECT_EQ(before.substr(0, 20), "Gruppe+\n  e0\n    c0\n");
    EXPECT_TRUE(boxes.shown.empty());
}
