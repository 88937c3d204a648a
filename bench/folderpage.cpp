// The folder page on a folder of 20,000 files: listing it with every file shown, with the
// page's first mask (a quarter of the files match) and after a mask typed and applied.
#include <gdk/gdkkeysyms.h>
#include <gtkmm/main.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "BenchUtil.h"
#include "common/uCommon.h"
#include "platform/widgets/Dialogs.h"
#include "shell/FolderPage.h"
#include "shell/Main.h"

using namespace qavi;

int main(int argc, char** argv) {
    Gtk::Main kit(argc, argv);
    std::string tmpl = (std::filesystem::temp_directory_path() / "qavi-bench-XXXXXX").string();
    const std::string dir = ::mkdtemp(tmpl.data());
    Environment env = Environment::FromProcess();
    env.XDG_CONFIG_HOME = dir;
    env.HOME = dir;
    Folders folders = ResolveFolders(env, "qavi");
    ForceDirectories(folders.ConfigDir);
    SetAppFolders(folders);
    SetMessageHook([](MsgKind, const std::string&) { return MsgResult::Ok; });

    const std::string big = dir + "/big";
    std::filesystem::create_directories(big);
    const char* const exts[] = {".pas", ".txt", ".dcu", ".bak"};
    // The extensions cycle with i % 4, so each of the four appears on exactly 5,000 of the 20,000
    // files. The header's "a quarter" is the 5,000 files of one extension, and "*.txt;*.bak"
    // should match 10,000.
    for (int i = 0; i < 20000; ++i)
        std::ofstream(big + "/Unit" + std::to_string(i) + exts[i % 4]) << "x";
    {
        TMainForm form;
        form.show();
        // Switches pcManage to page 1 before the folder page is used.
        form.pcManage.set_current_page(1);
        TFolderPage& page = *form.FolderPage;
        size_t shown = 0;
        const double first = BestMs(5, [&] {
            // Choosing dir first makes every run a real change of folder instead of choosing the
            // same folder again.
            page.ChooseFolder(dir);
            page.ChooseFolder(big);
            shown = page.Files().size();
        });
        std::printf("choose folder, first mask  %8.1f ms  (%zu of 20000 files; target <= 300)\n", first, shown);
        // Selects the filter's first entry; the mask itself is then set by SetMask.
        form.edFilter.set_active(0);
        const double all = BestMs(5, [&] {
            page.SetMask("*.*");
            shown = page.Files().size();
        });
        std::printf("list with \"*.*\"            %8.1f ms  (%zu files; target <= 300)\n", all, shown);
        const double typed = BestMs(5, [&] {
            form.edFilter.get_entry()->set_text("*.txt;*.bak");
            // Simulates pressing Enter in the mask field, so the typed text is applied the way the
            // key handler applies it.
            page.edFilterKeyDown(GDK_Return);
            shown = page.Files().size();
        });
        std::printf("typed mask and Enter       %8.1f ms  (%zu files; target <= 300)\n", typed, shown);
        form.FileExit();
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return 0;
}
