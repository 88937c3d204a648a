/*
 * Builds the entry dialog for a document or link. It holds a file name field with a chooser
 * button, a short description field, a multi-line note memo, and Cancel and Ok buttons. The
 * accessors convert between widget text and stored strings. Notes pass through StoredToMemo on the
 * way in and MemoToStored on the way out, so callers only ever handle the stored form. Choosing a
 * file fills the description from the file name, but only while the description is still empty.
 */
#include "projects/FFilesDlg.h"

#include <gtkmm/table.h>

#include "common/FileUtil.h"
#include "common/ModalRun.h"
#include "common/uCommon.h"
#include "platform/widgets/Events.h"
#include "platform/widgets/FormUtil.h"
#include "projects/ManagerRules.h"

namespace qavi {

// Whatever CR LF pairs InfoToText yields become single line feeds, so a stored break shows as one
// memo line.
std::string StoredToMemo(const std::string& stored) {
    // Stored CR LF pairs are shown as one break; the memo holds plain line feeds.
    return ReplaceAll(InfoToText(stored), "\r\n", "\n");
}

// Existing CR LF pairs are first reduced to line feeds so they are not doubled. For example,
// "a\r\nb\nc" becomes "a\nb\nc", then "a\r\nb\r\nc", before TextToInfo.
std::string MemoToStored(const std::string& memo) {
    // Each break of the memo is a CR LF pair of the entered text.
    return TextToInfo(ReplaceAll(ReplaceAll(memo, "\r\n", "\n"), "\n", "\r\n"));
}

TF_FilesDlg::TF_FilesDlg(Gtk::Window* owner) {
    set_name("F_FilesDlg");
    set_has_separator(false);
    PlaceOverOwner(*this, owner);
    set_default_size(640, 365);
    lbLink.set_text("Dateiname und Pfad");
    Label1.set_text("Kurzbezeichnung");
    Label6.set_text("Kurzinfo:");
    for (Gtk::Label* l : {&lbLink, &Label1, &Label6}) l->set_alignment(0, 0.5);
    bnOpenPr.set_label("...");
    bnOpenPr.signal_clicked().connect(Guarded([this] { bnOpenPrClick(); }));
    mInfoScroll.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
    mInfoScroll.set_shadow_type(Gtk::SHADOW_IN);
    mInfoScroll.add(mInfo);

    // The table has 6 rows and 2 columns. Labels span both columns, the entries fill and expand in
    // column 0, and the chooser button sits in column 1 beside the file entry. Only the memo row
    // grows vertically.
    Gtk::Table* t = Gtk::manage(new Gtk::Table(6, 2));
    t->set_border_width(10);
    t->set_row_spacings(4);
    t->set_col_spacings(4);
    t->attach(lbLink, 0, 2, 0, 1, Gtk::FILL, Gtk::SHRINK);
    t->attach(edFile, 0, 1, 1, 2, Gtk::FILL | Gtk::EXPAND, Gtk::SHRINK);
    t->attach(bnOpenPr, 1, 2, 1, 2, Gtk::SHRINK, Gtk::SHRINK);
    t->attach(Label1, 0, 2, 2, 3, Gtk::FILL, Gtk::SHRINK);
    t->attach(edDescription, 0, 1, 3, 4, Gtk::FILL | Gtk::EXPAND, Gtk::SHRINK);
    t->attach(Label6, 0, 2, 4, 5, Gtk::FILL, Gtk::SHRINK);
    t->attach(mInfoScroll, 0, 2, 5, 6, Gtk::FILL | Gtk::EXPAND, Gtk::FILL | Gtk::EXPAND);
    get_vbox()->pack_start(*t, true, true);

    bnCancel.set_label("Abbrechen");
    bnOk.set_label("Ok");
    AddCancelOk(*this, bnCancel, bnOk);
    SetFormFonts(*this, false, "");
    show_all_children();
}

void TF_FilesDlg::bnOpenPrClick() {
    ChooserRequest req;
    req.kind = ChooserKind::OpenFile;
    req.title = "Datei öffnen";
    // The chooser opens from the current file name.
    req.start = FileName();
    req.filters = {{"Alle Dateien (*.*)", {"*"}}, {"PDF-Daeien", {"*.PDF", "*.pdf"}}, {"Hilfe-Dateien", {"*.chm"}}};
    std::string chosen;
    // A cancelled chooser leaves every field unchanged.
    if (!ChooseFileOrFolder(this, req, chosen)) return;
    SetFileName(chosen);
    // A typed description is never overwritten. For "/x/Manual.pdf" the derived description is
    // "Manual", the name cut by the length of its extension.
    if (Description().empty()) {
        std::string name = ExtractFileName(chosen);
        SetDescription(name.substr(0, name.size() - ExtractFileExt(name).size()));
    }
}

std::string TF_FilesDlg::FileName() const { return edFile.get_text().raw(); }
void TF_FilesDlg::SetFileName(const std::string& s) { edFile.set_text(MakeValidUtf8(s)); }
std::string TF_FilesDlg::Description() const { return edDescription.get_text().raw(); }
void TF_FilesDlg::SetDescription(const std::string& s) { edDescription.set_text(MakeValidUtf8(s)); }
std::string TF_FilesDlg::Info() const {
    // get_buffer is non-const in gtkmm, hence the const_cast; the view is only read here.
    return MemoToStored(const_cast<Gtk::TextView&>(mInfo).get_buffer()->get_text().raw());
}
void TF_FilesDlg::SetInfo(const std::string& stored) {
    mInfo.get_buffer()->set_text(MakeValidUtf8(StoredToMemo(stored)));
}

}  // namespace qavi
