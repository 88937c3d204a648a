// The file dialog helper without its hook: the real GTK dialog starts where it is asked to
// and gives back what the user chose.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <glibmm/main.h>

#include <filesystem>
#include <functional>

#include "GuiTestUtil.h"
#include "common/ModalRun.h"
#include "platform/widgets/Events.h"

using namespace qavi;
using namespace qavi::test;
namespace fs = std::filesystem;

namespace {

// Walks every toplevel window and returns the last visible file chooser dialog in list order, or
// null while none is up yet. Only the list is freed, not the windows in it.
GtkFileChooser* OpenChooser() {
    GList* all = gtk_window_list_toplevels();
    GtkFileChooser* found = nullptr;
    for (GList* l = all; l; l = l->next)
        if (GTK_IS_FILE_CHOOSER_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data)))
            found = GTK_FILE_CHOOSER(l->data);
    g_list_free(all);
    return found;
}

// Copies the chooser's current filename into a std::string and frees the GLib copy; a chooser with
// no filename gives an empty string.
std::string FilenameOf(GtkFileChooser* c) {
    gchar* f = gtk_file_chooser_get_filename(c);
    std::string s = f ? f : "";
    g_free(f);
    return s;
}

// While the dialog runs: waits (with a generous limit) until ready() holds for it, lets act()
// choose, then confirms; without it cancels.
struct Answer {
    std::function<bool(GtkFileChooser*)> ready;
    std::function<void(GtkFileChooser*)> act;
    bool confirmed = false;
    sigc::connection tick;
    // Deadline 10000 ticks after construction. The check below casts the difference to a signed
    // value so a wrapping counter still works: with until = 100 and a counter of 4294967290 just
    // before wrapping, the difference is 4294967190, which as int32 is -106, so not late yet.
    uint32_t until = GetTickCount() + 10000;
    Answer(std::function<bool(GtkFileChooser*)> r, std::function<void(GtkFileChooser*)> a)
        : ready(std::move(r)), act(std::move(a)) {
        // Polls every 20 ms from the main loop that the modal dialog runs, which is why each test
        // builds its Answer before starting the dialog. Returning true keeps polling; returning
        // false ends the timer after exactly one response.
        tick = Glib::signal_timeout().connect(
            [this] {
                GtkFileChooser* c = OpenChooser();
                if (!c) return true;
                const bool late = static_cast<int32_t>(GetTickCount() - until) >= 0;
                // Before the deadline, waits until ready() sees the chooser in the expected state,
                // for example showing its start file.
                if (!late && !ready(c)) return true;
                if (!late) act(c);
                // Once late, act() is skipped and the dialog is cancelled, so the test fails on
                // confirmed instead of hanging.
                confirmed = !late;
                gtk_dialog_response(GTK_DIALOG(c), late ? GTK_RESPONSE_CANCEL : GTK_RESPONSE_OK);
                return false;
            },
            20);
    }
    // Disconnects so the lambda, which captures this, cannot run after the Answer is gone.
    ~Answer() { tick.disconnect(); }
};

struct FileDialog : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("qavi-filedialog-" + std::to_string(::getpid()));
    void SetUp() override {
        // Without a hook, RunFileDialog shows the real GTK dialog.
        SetChooserHook(nullptr);
        // A confirmed chooser notes the file in GTK's recent-files list there.
        fs::create_directories(g_get_user_data_dir());
        fs::create_directories(dir);
        for (const char* n : {"a.pas", "b.pas", "c.txt"}) WriteText((dir / n).string(), "x\n");
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string P(const char* n) const { return (dir / n).string(); }
};

}  // namespace

TEST_F(FileDialog, SaveStartsAtTheFileWithItsFilter) {
    ChooserRequest r;
    r.kind = ChooserKind::SaveFile;
    r.title = "Speichern unter";
    r.start = P("c.txt");
    // The test expects filterIndex 1 to pick the second name/pattern pair, "Text".
    r.filters = FiltersOf("Pascal|*.pas|Text|*.txt;*.TXT");
    r.filterIndex = 1;
    std::string filterShown;
    Answer answer([&](GtkFileChooser* c) { return FilenameOf(c) == P("c.txt"); },
                  [&](GtkFileChooser* c) {
                      GtkFileFilter* f = gtk_file_chooser_get_filter(c);
                      filterShown = f ? gtk_file_filter_get_name(f) : "";
                  });
    // The dialog returns true on confirm, and the request then holds the chosen files and their
    // folder.
    ASSERT_TRUE(RunFileDialog(nullptr, r));
    EXPECT_TRUE(answer.confirmed);
    EXPECT_EQ(filterShown, "Text");
    EXPECT_EQ(r.files, std::vector<std::string>{P("c.txt")});
    EXPECT_EQ(r.folder, dir.string());
}

TEST_F(FileDialog, OpenStartsAtAFileAndFolderDialogsChooseFolders) {
    ChooserRequest r;
    r.title = "Öffnen";
    r.start = P("b.pas");
    r.multiple = true;
    r.filters = FiltersOf("Pascal (*.pas)|*.pas");
    bool several = false;
    Answer answer([&](GtkFileChooser* c) { return FilenameOf(c) == P("b.pas"); },
                  [&](GtkFileChooser* c) { several = gtk_file_chooser_get_select_multiple(c); });
    ASSERT_TRUE(RunFileDialog(nullptr, r));
    EXPECT_TRUE(several);
    EXPECT_EQ(r.files, std::vector<std::string>{P("b.pas")});

    std::string chosen;
    ChooserRequest folder;
    folder.kind = ChooserKind::Folder;
    folder.start = dir.string();
    // Ready as soon as the folder chooser names anything; act does nothing, so whatever it holds
    // is confirmed.
    Answer again([&](GtkFileChooser* c) { return !FilenameOf(c).empty(); }, [](GtkFileChooser*) {});
    ASSERT_TRUE(ChooseFileOrFolder(nullptr, folder, chosen));
    // rfind at position 0 is a prefix test: the chosen path lies in dir or below it.
    EXPECT_EQ(chosen.rfind(dir.string(), 0), 0u) << chosen;
}
