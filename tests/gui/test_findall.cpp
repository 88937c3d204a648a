// The search in project files: opened from the main window on a real Lazarus project, the
// tree against grep, the jump into a folder named "a (1)", removing the result.
#include <gtest/gtest.h>

#include <gdk/gdkkeysyms.h>
#include <glib.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "GuiTestUtil.h"
#include "common/Project.h"
#include "editor/FindAll.h"
#include "shell/Main.h"

using namespace qavi;
using namespace qavi::test;
namespace fs = std::filesystem;

namespace {

// Each test copies the fixture project "suche" into the config directory, shows a main form and
// drives its project-wide search window. The tree's contents are checked against grep and against
// the pages the jumps open.
class FindAllWindow : public ::testing::Test {
protected:
    ScopedConfig cfg;
    // Records message boxes; the tests expect boxes.shown to stay empty.
    MessageRecorder boxes;
    std::unique_ptr<TMainForm> form;
    std::string dir;

    void SetUp() override {
        dir = cfg.Dir() + "/suche";
        // The copy is recursive so the subfolder "a (1)" comes along.
        fs::copy(std::string(QAVI_FIXTURES_DIR) + "/findall/suche", dir, fs::copy_options::recursive);
        form = std::make_unique<TMainForm>();
        form->show();
        Settle();
    }
    void TearDown() override {
        if (form && !form->Closed()) {
            // Every page is marked unmodified, back to front, before FileExit, so closing does not
            // run into unsaved text.
            for (int i = form->PageCount() - 1; i >= 0; --i) form->PageChild(i)->AdvMemo1.SetModified(false);
            form->FileExit();
        }
        form.reset();
    }
    // Only valid with a page open: without one, F_FindAll stays null, as the first test shows.
    TF_FindAll& Open() {
        form->FindMenuItem("SucheinallenProjektdateien1")->activate();
        Settle();
        return *form->F_FindAll;
    }
    void Search(TF_FindAll& w, const std::string& term, bool matchCase = false, bool words = false) {
        w.cbFind.get_entry()->set_text(term);
        w.cbCheckUpperSize.set_active(matchCase);
        w.cbWholeWords.set_active(words);
        w.bnStartSearch.clicked();
        // The search runs in the background; this waits for it to end before the tree is read.
        w.WaitForSearch();
    }
    // File node text -> its line nodes' texts.
    static std::map<std::string, std::vector<std::string>> Tree(TF_FindAll& w) {
        std::map<std::string, std::vector<std::string>> out;
        for (const auto& file : w.Store->children()) {
            auto& lines = out[Glib::ustring(file[w.Cols.text]).raw()];
            for (const auto& l : file.children()) lines.push_back(Glib::ustring(l[w.Cols.text]).raw());
        }
        return out;
    }
    static int GrepCount(const std::string& word, const std::string& file) {
        // grep -c counts matching lines, not matches, and -i ignores case. "--" keeps a term that
        // starts with '-' from being read as an option.
        std::vector<std::string> argv = {"grep", "-ci", "--", word, file};
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        gchar* out = nullptr;
        gint status = 0;
        if (!g_spawn_sync(nullptr, args.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out, nullptr,
                          &status, nullptr))
            return -1;
        // Output such as "3\n" gives 3; a failed spawn or no output gives -1.
        const int n = std::atoi(out ? out : "-1");
        g_free(out);
        return n;
    }
    // Selects line node `line` of the file node whose text starts with `file`.
    static bool SelectHit(TF_FindAll& w, const std::string& file, int line) {
        for (const auto& f : w.Store->children()) {
            if (Glib::ustring(f[w.Cols.text]).raw().rfind(file, 0) != 0) continue;
            for (const auto& l : f.children())
                if (l[w.Cols.line] == line) {
                    w.TVFind.expand_all();
                    w.TVFind.get_selection()->select(l);
                    return true;
                }
        }
        return false;
    }
};

}  // namespace

TEST_F(FindAllWindow, NeedsAPageIsCreatedOnceAndTakesTheWordAtTheCaret) {
    form->FindMenuItem("SucheinallenProjektdateien1")->activate();
    // No page is open, so the menu item creates nothing.
    EXPECT_EQ(form->F_FindAll, nullptr);  // no page: nothing

    form->OpenThisFileType(dir + "/unit1.pas", false, "");
    Settle();
    form->FCurrentChild->AdvMemo1.SetCaret(11, 5);  // in "TForm1"
    TF_FindAll& w = Open();
    EXPECT_TRUE(w.get_visible());
    EXPECT_EQ(w.get_title(), "Suche in allen Projektdateien");
    EXPECT_EQ(w.cbFind.get_entry()->get_text(), "TForm1");
    EXPECT_EQ(w.lbFound.get_text(), "-");
    EXPECT_EQ(w.cbSel.get_active_text(), "Minimieren");
    EXPECT_TRUE(w.bnStartSearch.has_default());

    // Without a project the tree stays empty.
    Search(w, "TForm1");
    EXPECT_EQ(w.Store->children().size(), 0u);
    EXPECT_EQ(w.lbFound.get_text(), "Gefunden: 0");

    w.bnCancel.clicked();
    EXPECT_FALSE(w.get_visible());
    EXPECT_EQ(&Open(), &w);  // the same window again
    EXPECT_TRUE(w.get_visible());
}

TEST_F(FindAllWindow, ANewUserSearchesALazarusProject) {
    form->OpenThisFileType(dir + "/suche.lpr", false, "");
    Settle();
    ASSERT_FALSE(form->Project.ProjectFiles.empty());
    // Ctrl+Shift+F, as a user would press it.
    ASSERT_TRUE(gtk_accel_groups_activate(G_OBJECT(form->gobj()), GDK_f,
                                          GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK)));
    Settle();
    ASSERT_NE(form->F_FindAll, nullptr);
    TF_FindAll& w = *form->F_FindAll;
    EXPECT_TRUE(w.get_visible());

    // Each file node's count is what grep -c finds in that file.
    Search(w, "count");
    const auto tree = Tree(w);
    ASSERT_EQ(tree.size(), 2u);
    int total = 0;
    for (const char* rel : {"unit1.pas", "a (1)/tools.pas"}) {
        const std::string file = dir + "/" + rel;
        const int n = GrepCount("count", file);
        total += n;
        // The file node text is the path followed by grep's count in parentheses. Equal counts of
        // line nodes mean one node per matching line.
        const auto it = tree.find(file + " (" + std::to_string(n) + ")");
        ASSERT_NE(it, tree.end()) << file;
        EXPECT_EQ(it->second.size(), static_cast<size_t>(n));
    }
    EXPECT_EQ(w.lbFound.get_text(), "Gefunden: " + std::to_string(total));
    EXPECT_EQ(tree.at(dir + "/a (1)/tools.pas (3)").front(), "tools.pas(4): function Twice(Count: Integer): Integer;");

    // Double-clicking a hit in the folder "a (1)" opens that unit on that line, column 1.
    w.cbSel.set_active(TF_FindAll::sKeepOpen);
    ASSERT_TRUE(SelectHit(w, dir + "/a (1)/tools.pas", 10));
    w.TVFindDblClick();
    Settle();
    Tchild_Source* c = form->FCurrentChild;
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->FFileName, dir + "/a (1)/tools.pas");
    EXPECT_EQ(c->AdvMemo1.CaretY(), 11);
    EXPECT_EQ(c->AdvMemo1.CaretX(), 1);
    // Page 0 of pgWork is where the source text is shown.
    EXPECT_EQ(c->pgWork.get_current_page(), 0);
    EXPECT_TRUE(w.get_visible());  // "Offen halten"

    // A file already open is selected again, not opened twice; "Schließen" hides the window.
    w.cbSel.set_active(TF_FindAll::sClose);
    ASSERT_TRUE(SelectHit(w, dir + "/unit1.pas", 28));
    w.TVFindDblClick();
    Settle();
    const int pages = form->PageCount();
    EXPECT_EQ(form->FCurrentChild->FFileName, dir + "/unit1.pas");
    EXPECT_EQ(form->FCurrentChild->AdvMemo1.CaretY(), 29);
    EXPECT_FALSE(w.get_visible());
    ASSERT_TRUE(SelectHit(w, dir + "/a (1)/tools.pas", 10));
    w.TVFindDblClick();
    // tools.pas is already open from the earlier jump, so no page is added.
    EXPECT_EQ(form->PageCount(), pages);

    // The whole-word and case rules on the real files.
    Open();
    // Whole words, ignoring case: the lines with "begin" and with "Begin" both match, but "FCount"
    // does not match "count" as a word.
    Search(w, "begin", false, true);
    const auto words = Tree(w);
    const auto unit1 = words.at(dir + "/unit1.pas (2)");
    EXPECT_EQ(unit1, (std::vector<std::string>{"unit1.pas(27): begin", "unit1.pas(30):   if FCount > 3 then Begin FCount := 0; end;"}));
    // With case on, only the "Begin" line is left.
    Search(w, "Begin", true, true);
    EXPECT_EQ(Tree(w).at(dir + "/unit1.pas (1)").size(), 1u);

    // The code page 1252 unit is found by an umlaut term and shown as UTF-8.
    Search(w, "größe");
    EXPECT_EQ(Tree(w).at(dir + "/umlaut.pas (1)"),
              (std::vector<std::string>{"umlaut.pas(5):   Größe = 10; // Größe der Liste"}));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(FindAllWindow, OneSearchAtATimeAndRemovingTheResult) {
    form->OpenThisFileType(dir + "/suche.lpr", false, "");
    Settle();
    TF_FindAll& w = Open();
    w.cbFind.get_entry()->set_text("form");
    // Clicked directly rather than through Search(), so the call returns while the search still
    // runs.
    w.bnStartSearchClick();
    EXPECT_TRUE(w.Searching());
    EXPECT_FALSE(w.bnStartSearch.get_sensitive());
    w.cbFind.get_entry()->set_text("zzz");
    // Ignored, so the result below comes from "form"; a count of 0 would point to "zzz".
    w.bnStartSearchClick();  // ignored while the first runs
    w.WaitForSearch();
    EXPECT_TRUE(w.bnStartSearch.get_sensitive());
    EXPECT_GT(w.Store->children().size(), 0u);
    const std::string found = w.lbFound.get_text();
    EXPECT_NE(found, "Gefunden: 0");

    // Removing the result empties the tree but leaves the count label as it was.
    w.Suchergebnisentfernen1.activate();
    EXPECT_EQ(w.Store->children().size(), 0u);
    EXPECT_EQ(w.lbFound.get_text(), found);
    // A file node leads nowhere.
    Search(w, "form");
    // Selects the first top-level row, a file node, which bnOk does not open.
    w.TVFind.get_selection()->select(w.Store->children().begin());
    const int pages = form->PageCount();
    w.bnOk.clicked();
    EXPECT_EQ(form->PageCount(), pages);
}

TEST_F(FindAllWindow, TheTreeShowsEachTextWholeAndKnowsTheHitColumn) {
    form->OpenThisFileType(dir + "/suche.lpr", false, "");
    Settle();
    TF_FindAll& w = Open();
    Search(w, "count");
    ASSERT_GT(w.Store->children().size(), 0u);
    w.TVFind.expand_all();
    Settle();
    int rows = 0;
    for (const auto& file : w.Store->children()) {
        // File nodes carry -1 for line and column; only line nodes point into a file.
        EXPECT_EQ(file[w.Cols.line], -1);
        EXPECT_EQ(file[w.Cols.column], -1);
        std::vector<Gtk::TreeModel::Row> all = {file};
        for (const auto& l : file.children()) all.push_back(l);
        for (const Gtk::TreeModel::Row& row : all) {
            ++rows;
            const Glib::ustring text = row[w.Cols.text];
            const Gtk::TreeModel::Path path = w.Store->get_path(row);
            // The path round-trip must lead back to the same row.
            EXPECT_EQ(w.Store->get_iter(path), Gtk::TreeModel::iterator(row)) << text;
            Gdk::Rectangle cell;
            w.TVFind.get_cell_area(path, *w.TVFind.get_column(0), cell);
            int tw = 0, th = 0;
            w.TVFind.create_pango_layout(text)->get_pixel_size(tw, th);
            // The column (the only one, starting at 0) holds the indented text and its padding.
            EXPECT_GE(w.TVFind.get_column(0)->get_width(), cell.get_x() + tw + 4) << text;
            EXPECT_GE(w.TVFind.get_column(0)->get_fixed_width(), cell.get_x() + tw + 4) << text;
            if (row == file) continue;
            // The hit column points at the term in the shown line.
            const Glib::ustring line = text.substr(text.find("): ") + 3);
            const int col = row[w.Cols.column];
            ASSERT_GE(col, 0);
            EXPECT_EQ(line.substr(static_cast<size_t>(col), 5).lowercase(), "count") << text;
        }
    }
    EXPECT_GT(rows, 4);
}

TEST_F(FindAllWindow, ClosingTheWindowStopsASearchOfAHugeFile) {
    form->OpenThisFileType(dir + "/suche.lpr", false, "");
    Settle();
    const std::string huge = dir + "/huge.pas";
    ASSERT_TRUE(std::ofstream(huge).good());
    // A 4 GiB sparse file is put first in the project list, so the search is still busy with it
    // when the window closes.
    fs::resize_file(huge, 4ULL << 30);  // sparse: no disk
    form->Project.ProjectFiles.insert(form->Project.ProjectFiles.begin(), huge);
    TF_FindAll& w = Open();
    w.cbFind.get_entry()->set_text("count");
    w.bnStartSearchClick();
    ASSERT_TRUE(w.Searching());
    w.bnCancel.clicked();
    EXPECT_FALSE(w.get_visible());
    // Waits for the stopped search to end; the label keeps "-", its state before any finished
    // search.
    w.WaitForSearch();
    // Stopped, not finished: nothing is shown, and the next search runs as usual.
    EXPECT_EQ(w.lbFound.get_text(), "-");
    EXPECT_EQ(w.Store->children().size(), 0u);
    EXPECT_TRUE(w.bnStartSearch.get_sensitive());
    // The huge file is taken out of the list so the next search ends normally.
    form->Project.ProjectFiles.erase(form->Project.ProjectFiles.begin());
    Open();
    Search(w, "count");
    EXPECT_NE(w.lbFound.get_text(), "-");
    EXPECT_GT(w.Store->children().size(), 0u);
    EXPECT_TRUE(boxes.shown.empty());
}
