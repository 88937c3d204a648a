#include "editor/fImportFunc.h"

#include <gtkmm/filechooserdialog.h>
#include <gtkmm/stock.h>

#include "common/FileUtil.h"
#include "common/ModalRun.h"
#include "common/WindowPosition.h"
#include "common/data.h"
#include "common/uCommon.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Events.h"
#include "platform/widgets/FormUtil.h"

namespace qavi {

namespace {
const char* const kPositionKey = "ImportProc";
}

std::function<bool(ImportOpenRequest&)>& Tf_IMportFunc::OpenDialogHook() {
    static std::function<bool(ImportOpenRequest&)> hook;
    return hook;
}

Tf_IMportFunc::Tf_IMportFunc(Gtk::Window* owner) {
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

bool Tf_IMportFunc::ExecuteOpenDialog(ImportOpenRequest& r) {
    if (auto& hook = OpenDialogHook()) return hook(r);
    Gtk::FileChooserDialog dlg(r.Title, Gtk::FILE_CHOOSER_ACTION_OPEN);
    dlg.set_transient_for(*this);
    dlg.set_select_multiple(true);
    dlg.add_button("_Abbrechen", Gtk::RESPONSE_CANCEL);
    dlg.add_button("_Öffnen", Gtk::RESPONSE_OK);
    dlg.set_default_response(Gtk::RESPONSE_OK);
    const std::vector<std::string> parts = [&] {
        std::vector<std::string> out;
        for (int i = 1; i <= TokenCount('|', r.Filter); ++i) out.push_back(GetToken('|', r.Filter, i));
        return out;
    }();
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        Gtk::FileFilter f;
        f.set_name(parts[i]);
        for (int k = 1; k <= TokenCount(';', parts[i + 1]); ++k) f.add_pattern(GetToken(';', parts[i + 1], k));
        dlg.add_filter(f);
    }
    if (!r.InitialDir.empty() && DirectoryExists(r.InitialDir)) dlg.set_current_folder(r.InitialDir);
    if (RunModal(dlg) != Gtk::RESPONSE_OK) return false;
    for (const std::string& f : dlg.get_filenames()) r.Files.push_back(f);
    r.InitialDir = dlg.get_current_folder();
    return true;
}

void Tf_IMportFunc::SpeedButton1Click() {
    ImportOpenRequest r;
    r.Title = "Öffnen";
    r.Filter = OpenFilter;
    r.InitialDir = LastAddPath;
    if (!ExecuteOpenDialog(r)) return;
    for (const std::string& f : r.Files) lbFiles.Add(f);
    // The next choice starts in the folder of this one.
    if (!r.InitialDir.empty()) LastAddPath = r.InitialDir;
    else if (!r.Files.empty()) LastAddPath = ExtractFilePath(r.Files.front());
}

void Tf_IMportFunc::bnOkClick() {
    outcome_ = ImportMethodFiles(lbFiles.Items());
    ShowMessage(outcome_.Message());
    if (!outcome_.Failed.empty()) ShowError(JoinStrings(outcome_.Failed, "\n"));
}

bool RunImportDialog(Gtk::Window* owner) {
    Tf_IMportFunc dlg(owner);
    const int r = RunModal(dlg);
    dlg.FormCloseQuery();
    return r == Gtk::RESPONSE_OK;
}

}  // namespace qavi
