/*
 * A modal confirmation dialog for deleting files. It offers the trash, plain deletion, or secure
 * deletion with an overwrite count. The count is read from "Optionen"/"DeleteFileSafe" of the INI
 * file when the dialog is built, and written back after every ShowModal, whatever the answer. The
 * caller fills the list with SetInfo, calls ShowModal, then reads ChosenWay. When ShowModalHook
 * holds a function, that function supplies the result instead of the dialog loop.
 */
#include "common/fDeleteFiles.h"

#include <gtkmm/alignment.h>
#include <gtkmm/box.h>

#include "common/FileUtil.h"
#include "common/IniFile.h"
#include "common/uCommon.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/ModalLoop.h"

namespace qavi {

namespace {
const char* const Section = "Optionen";
const char* const PassesKey = "DeleteFileSafe";

// A note below a radio button, indented under its caption.
Gtk::Widget& Indented(Gtk::Widget& w) {
    // The alignment keeps its child at the top left and stretched horizontally. The padding is 6
    // below and 24 to the left. Gtk::manage hands it to the box it is packed into.
    auto* a = Gtk::manage(new Gtk::Alignment(0, 0, 1, 0));
    a->set_padding(0, 6, 24, 0);
    a->add(w);
    return *a;
}
}  // namespace

// A function-local static shared by every dialog, empty until someone assigns it.
std::function<int(Tf_DeleteFiles&)>& Tf_DeleteFiles::ShowModalHook() {
    static std::function<int(Tf_DeleteFiles&)> hook;
    return hook;
}

Tf_DeleteFiles::Tf_DeleteFiles(Gtk::Window* owner)
    : Label1("", Gtk::ALIGN_LEFT),
      rbPaperbin("In _Papierkorb löschen", true),
      RbDeleteSimpel("_Einfaches löschen", true),
      RbDeleteSafe("_Sicheres Löschen (endgültig)", true),
      Label2("Datei kann bei Bedarf wiederhergestellt werden.", Gtk::ALIGN_LEFT),
      Label3("Datei kann u.U. mit speziellen Tools  wiederhergestellt werden.", Gtk::ALIGN_LEFT),
      Label4("Datei kann nicht wiederhergestellt werden. Die Datei wird zu diesem Zwecke mehrfach mit "
             "sinnlosem Inhalt überschrieben und erst dann gelöscht.",
             Gtk::ALIGN_LEFT),
      Label5("mal überschreiben", Gtk::ALIGN_LEFT) {
    set_name("f_DeleteFiles");
    set_title("Dateilöschen bestätigen...");
    set_modal(true);
    set_resizable(false);
    // A window that cannot be resized ignores a default size: ask for the designed size.
    set_size_request(632, 428);
    set_position(Gtk::WIN_POS_CENTER);
    if (owner) set_transient_for(*owner);

    Label1.set_markup("<b>Datei(en) löschen:</b>");
    mInfo.set_editable(false);
    mInfo.set_wrap_mode(Gtk::WRAP_WORD_CHAR);
    mInfo.modify_base(Gtk::STATE_NORMAL, Gdk::Color("#FFFFE1"));
    mInfoScroll.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_ALWAYS);
    mInfoScroll.set_shadow_type(Gtk::SHADOW_IN);
    mInfoScroll.add(mInfo);

    // One group makes the three buttons exclusive, and the trash is preselected.
    Gtk::RadioButton::Group group = rbPaperbin.get_group();
    RbDeleteSimpel.set_group(group);
    RbDeleteSafe.set_group(group);
    rbPaperbin.set_active(true);
    Label4.set_line_wrap(true);
    Label4.set_size_request(560, -1);
    // Whole counts from 1 to 1000, with 3 until FormCreate reads the stored value.
    seWriteCount.set_range(1, 1000);
    seWriteCount.set_increments(1, 10);
    seWriteCount.set_digits(0);
    seWriteCount.set_numeric(true);
    seWriteCount.set_value(3);

    Gtk::VBox& box = *get_vbox();
    box.set_spacing(4);
    box.set_border_width(8);
    box.pack_start(Label1, false, false);
    box.pack_start(mInfoScroll, true, true);
    box.pack_start(rbPaperbin, false, false);
    box.pack_start(Indented(Label2), false, false);
    box.pack_start(RbDeleteSimpel, false, false);
    box.pack_start(Indented(Label3), false, false);
    auto* safeRow = Gtk::manage(new Gtk::HBox(false, 6));
    safeRow->pack_start(RbDeleteSafe, false, false);
    safeRow->pack_start(seWriteCount, false, false);
    safeRow->pack_start(Label5, false, false);
    box.pack_start(*safeRow, false, false);
    box.pack_start(Indented(Label4), false, false);

    // "Abbrechen" and "Ok" stand at the right edge.
    bnCancel = add_button("Abbrechen", mrCancel);
    bnOk = add_button("Ok", mrOk);
    set_default_response(mrOk);
    // Runs after the range is set, so a stored value outside 1..1000 (for example 0) is clamped by
    // the spin button.
    FormCreate();
    show_all_children();
}

void Tf_DeleteFiles::FormCreate() {
    // A missing key gives 3.
    seWriteCount.set_value(IniFile(AppFolders().IniFileName).ReadInteger(Section, PassesKey, 3));
}

void Tf_DeleteFiles::FormClose() {
    // Only FileError is caught. Its message is shown, and ShowModal's result is unaffected.
    try {
        IniFile ini(AppFolders().IniFileName);
        ini.WriteInteger(Section, PassesKey, Passes());
        ini.UpdateFile();
    } catch (const FileError& e) {
        ShowError(e.what());
    }
}

int Tf_DeleteFiles::ShowModal() {
    int result = mrCancel;
    if (ShowModalHook()) {
        // The hook path does not hide the dialog. Its return value is still folded to mrOk or
        // mrCancel below.
        result = ShowModalHook()(*this);
    } else {
        // Any response except mrOk, closing the window included, counts as cancel.
        result = RunDialogLoop(*this) == mrOk ? mrOk : mrCancel;
        hide();
    }
    // Commits a number still being typed into the spin button, so FormClose stores the value that
    // is shown.
    seWriteCount.update();
    FormClose();
    return result == mrOk ? mrOk : mrCancel;
}

void Tf_DeleteFiles::SetInfo(const std::vector<std::string>& lines) {
    std::string text;
    // Lines are joined with "\n" and no trailing break. Each is made valid UTF-8 because a Gtk
    // text buffer only accepts valid UTF-8.
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + MakeValidUtf8(lines[i]);
    mInfo.get_buffer()->set_text(text);
}

std::string Tf_DeleteFiles::InfoText() const {
    // get_buffer is not const, hence the cast. Only the text is returned.
    return const_cast<Gtk::TextView&>(mInfo).get_buffer()->get_text();
}

Tf_DeleteFiles::Way Tf_DeleteFiles::ChosenWay() const {
    // Secure is checked first. If neither secure nor plain is active, the answer is Trash.
    if (RbDeleteSafe.get_active()) return Way::Secure;
    if (RbDeleteSimpel.get_active()) return Way::Plain;
    return Way::Trash;
}

}  // namespace qavi
