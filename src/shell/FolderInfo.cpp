/*
 * Shows the program's folder paths in a modal two-column grid. FolderInfoRows builds the
 * property/value pairs from a Folders record, and ShowFolderInformation writes a header row and
 * then one row per pair.
 */
#include "shell/FolderInfo.h"

#include <gtkmm/window.h>

#include "common/ModalRun.h"
#include "common/fMoreInfo.h"
#include "common/uCommon.h"

namespace qavi {

std::vector<std::pair<std::string, std::string>> FolderInfoRows(const Folders& f) {
    return {{"Programmverzeichnis aktuell", f.ProgramDir},
            {"Programmdatenverzeichnis", f.AppDataDir},
            {"Programm-Ini-Datei", f.IniFileName},
            {"Datenverzeichnis aktuell", f.DocumentsDir}};
}

void ShowFolderInformation(Gtk::Window* owner) {
    Tf_MoreInfo dlg(owner);
    dlg.set_title("Information über Verzeichnispfade...");
    const auto rows = FolderInfoRows(AppFolders());
    // One row more than the pairs, for the header; SetCell takes the column first, then the row.
    dlg.SetRowCount(static_cast<int>(rows.size()) + 1);
    dlg.SetCell(0, 0, "Eigenschaft");
    dlg.SetCell(1, 0, "Inhalt");
    for (size_t i = 0; i < rows.size(); ++i) {
        dlg.SetCell(0, static_cast<int>(i) + 1, rows[i].first);
        dlg.SetCell(1, static_cast<int>(i) + 1, rows[i].second);
    }
    RunModal(dlg);
}

}  // namespace qavi
