/*
 * Builds the import dialog. SpeedButton1 appends the chosen files to lbFiles and moves the shared
 * start folder. Starten passes the listed files to ImportMethodFiles before the dialog ends, then
 * shows the outcome's message and any files that failed. RunImportDialog creates one dialog for a
 * single modal run and stores its position when it closes. The database and the start folder are
 * references held for the dialog's lifetime, so the caller's objects must outlive it.
 */
#include "editor/fImportFunc.h"

#include <gtkmm/stock.h>

#include "common/FileUtil.h"
#include "common/ModalRun.h"
#include "common/WindowPosition.h"
#include "common/uCommon.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Events.h"
#include "platform/widgets/FormUtil.h"

namespace qavi {

namespace {
const char* const kPositionKey = "ImportProc";
}

Tf_IMportFunc::Tf_IMportFunc(Gtk::Window* owner, MethodDatabase& db, std::string& startFolder)
    : db_(db), startFolder_(startFolder) {
    set_name("f_IMportFunc");
    set_title("Methoden importieren...");
    set_modal(true);
    set_resizable(false);
    set_has_separator(false);
    if (owner) set_transient_for(*owner);
    // A window that cannot be resized ignores a default size: ask for the designed size.
    set_size_request(480, 330);

    Body.set_border_width(8);
    Body.set_spacing(6);
    Label1.set_alignment(0.0, 0.5);
    Body.pack_start(Label1, false, false);
    lbFiles.set_size_request(-1, 150);
    FileRow.set_spacing(6);
    FileRow.pack_start(lbFiles, true, true);
    Gtk::VBox* side = Gtk::manage(new Gtk::VBox());
    side->pack_start(SpeedButton1, false, false);
    FileRow.pack_start(*side, false, false);
    Body.pack_start(FileRow, true, true);
    Label2.set_text("Wählen Sie eine oder mehrere Sourcecode-Dateien, um deren Methoden der "
                    "Methodendatenbank hinzuzufügen. Diese Methoden stehen Ihnen dann unabhängig davon zur "
                    "Verfügung, welche Quellcode Datei Sie gerade geladen haben.");
    Label2.set_line_wrap(true);
    Label2.set_alignment(0.0, 0.0);
    Label2.set_size_request(440, -1);
    Body.pack_start(Label2, false, false);
    get_vbox()->pack_start(Body, true, true);
    AddCancelOk(*this, BitBtn2, bnOk);

    SpeedButton1.signal_clicked().connect(Guarded([this] { SpeedButton1Click(); }));
    // Starten runs the import before the dialog ends.
    bnOk.signal_clicked().connect(Guarded([this] { bnOkClick(); }), false);
    show_all_children();
    FormCreate();
}

Tf_IMportFunc::~Tf_IMportFunc() = default;

void Tf_IMportFunc::FormCreate() {
    if (!LoadWindowPosition(*this, AppFolders().IniFileName, kPositionKey, false)) set_position(Gtk::WIN_POS_CENTER);
}

void Tf_IMportFunc::FormCloseQuery() { SaveWindowPosition(*this, AppFolders().IniFileName, kPositionKey); }

void Tf_IMportFunc::SpeedButton1Click() {
    ChooserRequest r;
    r.title = "Öffnen";
    r.filters = FiltersOf(OpenFilter);
    r.multiple = true;
    r.start = startFolder_;
    // A cancelled choice leaves both the list and the start folder unchanged.
    if (!RunFileDialog(this, r)) return;
    for (const std::string& f : r.files) lbFiles.Add(f);
    // The next choice starts in the folder of this one.
    startFolder_ = !r.folder.empty() ? r.folder : ExtractFilePath(r.files.front());
}

void Tf_IMportFunc::bnOkClick() {
    // Imports the list exactly as it stands, even when it is empty; the result is kept so
    // Outcome() can report it after the dialog ends.
    outcome_ = ImportMethodFiles(db_, lbFiles.Items());
    ShowMessage(outcome_.Message());
    // Names of files that failed are shown one per line, after the summary message.
    if (!outcome_.Failed.empty()) ShowError(JoinStrings(outcome_.Failed, "\n"));
}

bool RunImportDialog(Gtk::Window* owner, MethodDatabase& db, std::string& startFolder) {
    Tf_IMportFunc dlg(owner, db, startFolder);
    const int r = RunModal(dlg);
    // The position is stored whatever the response.
    dlg.FormCloseQuery();
    // True only for the OK response; by then bnOkClick has already run the import.
    return r == Gtk::RESPONSE_OK;
}

}  // namespace qavi
