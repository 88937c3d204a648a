/*
 * Provides the project entry dialog: name, project file, framework combo, IDE version combo with a
 * per-row icon, entry picture and notes. Choosing a project file runs bnAutoClick. It reads the
 * file through ExtractDelphiProjectInfos or ExtractLazarusProjectInfos and keeps the results in
 * FDevVersion and FFrameWork. It then selects the framework, reloads the version list from the
 * host through cbFrameworkCloseUp, and only then selects the version, so that order matters.
 * picture_ owns the picture bytes and Image1 only displays them. versions_ backs the version
 * combo, and DrawVersion picks row icons from the framework active at draw time.
 */
#include "projects/FProjDlg.h"

#include <gdkmm/pixbufloader.h>
#include <gtkmm/cellrendererpixbuf.h>
#include <gtkmm/cellrenderertext.h>
#include <gtkmm/table.h>

#include "common/FileUtil.h"
#include "common/ModalRun.h"
#include "common/uCommon.h"
#include "platform/widgets/Events.h"
#include "platform/widgets/FormUtil.h"
#include "projects/EntryDetection.h"
#include "projects/EntryPicture.h"
#include "projects/FFilesDlg.h"
#include "projects/IdeIcons.h"

namespace qavi {

// Empty bytes return an empty pointer without creating a loader. Otherwise all bytes go to one
// loader, which is closed before get_pixbuf so decoding is complete.
Glib::RefPtr<Gdk::Pixbuf> EntryPixbuf(const std::string& bytes, int side, bool shrinkOnly) {
    if (bytes.empty()) return {};
    try {
        auto loader = Gdk::PixbufLoader::create();
        loader->write(reinterpret_cast<const guint8*>(bytes.data()), bytes.size());
        loader->close();
        auto pb = loader->get_pixbuf();
        // With side 32 and shrinkOnly, a 48x16 image is scaled and a 16x16 one is kept. Without
        // shrinkOnly, 16x16 is also scaled to 32x32. scale_simple sets both sides to side, so the
        // aspect ratio is not kept.
        bool scale = shrinkOnly ? pb && (pb->get_width() > side || pb->get_height() > side)
                                : pb && (pb->get_width() != side || pb->get_height() != side);
        if (scale) pb = pb->scale_simple(side, side, Gdk::INTERP_BILINEAR);
        return pb;
    } catch (const Glib::Error&) {
        return {};  // an unreadable picture shows nothing
    }
}

TF_ProjDlg::TF_ProjDlg(Gtk::Window* owner, ProjectsHost* host)
    : host_(host ? host : &NoProjectsHost()), versions_(Gtk::ListStore::create(cols_)) {
    set_name("F_ProjDlg");
    set_title("Projekt");
    set_has_separator(false);
    set_resizable(false);
    PlaceOverOwner(*this, owner);
    set_size_request(630, -1);

    Label1.set_text("Projektbezeichnung");
    Label2.set_text("Projektdatei");
    Label3.set_text("Framework");
    Label4.set_text("Entwicklungsumgebung");
    Label5.set_text("Anwendungs-Icon");
    Label6.set_text("Kurzinfo:");
    for (Gtk::Label* l : {&Label1, &Label2, &Label3, &Label4, &Label5, &Label6}) l->set_alignment(0, 0.5);
    bnOpenPr.set_label("...");
    bnAuto.set_label("Automatische Erkennung");
    Button1.set_label("Auswählen...");
    Button1.set_tooltip_text("Image auswählen / ändern");
    // The order VCL, FMX, LCL must match names[] in SelectFramework, which maps text to this
    // index.
    for (const char* fw : {"VCL", "FMX", "LCL"}) cbFramework.append_text(fw);
    cbFramework.set_active(0);
    cbDevVersion.set_model(versions_);
    auto* icon = Gtk::manage(new Gtk::CellRendererPixbuf());
    cbDevVersion.pack_start(*icon, false);
    // This runs for each row as it is drawn and reads FrameWork() at that moment. That is why
    // cbFrameworkCloseUp queues a redraw.
    cbDevVersion.set_cell_data_func(*icon, [this, icon](const Gtk::TreeModel::const_iterator& it) {
        DrawVersion(icon, Gtk::TreeModel::iterator(it));
    });
    auto* text = Gtk::manage(new Gtk::CellRendererText());
    cbDevVersion.pack_start(*text, true);
    cbDevVersion.add_attribute(text->property_text(), cols_.text);
    // A single "Delphi" row gives the combo something to select until SetVersionItems replaces the
    // list.
    SetVersionItems({"Delphi"});
    cbDevVersion.set_active(0);
    Image1.set_size_request(32, 32);
    mInfoScroll.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
    mInfoScroll.set_shadow_type(Gtk::SHADOW_IN);
    mInfoScroll.set_size_request(-1, 90);
    mInfoScroll.add(mInfo);

    bnOpenPr.signal_clicked().connect(Guarded([this] { bnOpenPrClick(); }));
    bnAuto.signal_clicked().connect(Guarded([this] { bnAutoClick(); }));
    Button1.signal_clicked().connect(Guarded([this] { Button1Click(); }));
    cbFramework.signal_changed().connect(Guarded([this] { cbFrameworkCloseUp(); }));

    // Labels go in column 0, fields in column 1 and buttons in column 2. The name, picture row,
    // info label and memo span wider.
    Gtk::Table* t = Gtk::manage(new Gtk::Table(7, 3));
    t->set_border_width(10);
    t->set_row_spacings(6);
    t->set_col_spacings(8);
    t->attach(Label1, 0, 1, 0, 1, Gtk::FILL, Gtk::SHRINK);
    t->attach(edProjName, 1, 3, 0, 1, Gtk::FILL | Gtk::EXPAND, Gtk::SHRINK);
    t->attach(Label2, 0, 1, 1, 2, Gtk::FILL, Gtk::SHRINK);
    t->attach(edProjFile, 1, 2, 1, 2, Gtk::FILL | Gtk::EXPAND, Gtk::SHRINK);
    t->attach(bnOpenPr, 2, 3, 1, 2, Gtk::SHRINK, Gtk::SHRINK);
    t->attach(Label3, 0, 1, 2, 3, Gtk::FILL, Gtk::SHRINK);
    t->attach(cbFramework, 1, 2, 2, 3, Gtk::FILL, Gtk::SHRINK);
    t->attach(Label4, 0, 1, 3, 4, Gtk::FILL, Gtk::SHRINK);
    t->attach(cbDevVersion, 1, 2, 3, 4, Gtk::FILL, Gtk::SHRINK);
    t->attach(bnAuto, 2, 3, 3, 4, Gtk::SHRINK, Gtk::SHRINK);
    Gtk::HBox* pic = Gtk::manage(new Gtk::HBox(false, 8));
    pic->pack_start(Image1, false, false);
    pic->pack_start(Button1, false, false);
    t->attach(Label5, 0, 1, 4, 5, Gtk::FILL, Gtk::SHRINK);
    t->attach(*pic, 1, 3, 4, 5, Gtk::FILL, Gtk::SHRINK);
    t->attach(Label6, 0, 3, 5, 6, Gtk::FILL, Gtk::SHRINK);
    t->attach(mInfoScroll, 0, 3, 6, 7, Gtk::FILL | Gtk::EXPAND, Gtk::FILL | Gtk::EXPAND);
    get_vbox()->pack_start(*t, true, true);

    // Ok rightmost, Abbrechen left of it.
    bnCancel.set_label("Abbrechen");
    bnOk.set_label("Ok");
    AddCancelOk(*this, bnCancel, bnOk);
    SetFormFonts(*this, false, "");
    show_all_children();
}

// For LCL the icon comes from the row text, so "Lazarus 0.9.8" maps to index 0. Otherwise the row
// position is the index into DelphiConfigured, so row i shows the flag of entry i.
void TF_ProjDlg::DrawVersion(Gtk::CellRenderer* cell, const Gtk::TreeModel::iterator& it) {
    auto* pix = static_cast<Gtk::CellRendererPixbuf*>(cell);
    std::string text = Glib::ustring((*it)[cols_.text]).raw();
    if (FrameWork() == "LCL") {
        pix->property_pixbuf() = LazarusIcon(LazarusIconIndex(text));
    } else {
        int index = versions_->get_path(it)[0];
        pix->property_pixbuf() = DelphiIcon(index);
    }
}

std::string TF_ProjDlg::ProjectName() const { return edProjName.get_text().raw(); }
void TF_ProjDlg::SetProjectName(const std::string& s) { edProjName.set_text(MakeValidUtf8(s)); }
std::string TF_ProjDlg::ProjectFile() const { return edProjFile.get_text().raw(); }
void TF_ProjDlg::SetProjectFile(const std::string& s) { edProjFile.set_text(MakeValidUtf8(s)); }

std::string TF_ProjDlg::FrameWork() const {
    return const_cast<Gtk::ComboBoxText&>(cbFramework).get_active_text().raw();
}

// Text that matches none of the names, "" included, leaves no active item, and FrameWork() then
// returns "".
void TF_ProjDlg::SelectFramework(const std::string& text) {
    int index = -1;
    const char* names[] = {"VCL", "FMX", "LCL"};
    for (int i = 0; i < 3; ++i)
        if (text == names[i]) index = i;
    if (index < 0)
        cbFramework.unset_active();
    else
        cbFramework.set_active(index);
}

std::vector<std::string> TF_ProjDlg::VersionItems() const {
    std::vector<std::string> out;
    for (const auto& row : versions_->children()) out.push_back(Glib::ustring(row[cols_.text]).raw());
    return out;
}

void TF_ProjDlg::SetVersionItems(const std::vector<std::string>& items) {
    versions_->clear();
    // Clearing drops the active row, so callers must reselect afterwards, as bnAutoClick does
    // through SelectVersion.
    for (const auto& s : items) (*versions_->append())[cols_.text] = MakeValidUtf8(s);
}

std::string TF_ProjDlg::DevVersion() const {
    auto it = const_cast<Gtk::ComboBox&>(cbDevVersion).get_active();
    return it ? Glib::ustring((*it)[cols_.text]).raw() : std::string();
}

// The first row with exactly equal text wins. No match clears the selection, so DevVersion()
// returns "".
void TF_ProjDlg::SelectVersion(const std::string& text) {
    for (const auto& row : versions_->children())
        if (Glib::ustring(row[cols_.text]).raw() == text) {
            cbDevVersion.set_active(row);
            return;
        }
    cbDevVersion.unset_active();
}

// On an empty list nothing changes.
void TF_ProjDlg::SelectLastVersion() {
    int n = static_cast<int>(versions_->children().size());
    if (n > 0) cbDevVersion.set_active(n - 1);
}

std::string TF_ProjDlg::Info() const {
    return MemoToStored(const_cast<Gtk::TextView&>(mInfo).get_buffer()->get_text().raw());
}

void TF_ProjDlg::SetInfo(const std::string& stored) { mInfo.get_buffer()->set_text(MakeValidUtf8(StoredToMemo(stored))); }

// picture_ keeps the bytes even when they do not decode, so Picture() can return bytes while
// Image1 is empty. Shrink-only at 32 leaves a 16x16 icon at 16x16.
void TF_ProjDlg::SetPicture(const std::string& bytes) {
    picture_ = bytes;
    if (auto pb = EntryPixbuf(bytes, 32, true))
        Image1.set(pb);
    else
        Image1.clear();
}

void TF_ProjDlg::bnOpenPrClick() {
    ChooserRequest req;
    req.kind = ChooserKind::OpenFile;
    req.title = "Projektdatei öffnen";
    std::string folder = ExtractFilePath(ProjectFile());
    // The chooser starts in the project's folder only when that folder exists.
    if (!folder.empty() && DirectoryExists(folder)) req.start = folder;
    req.filters = {{"Projektdateien (*.dpr, *.lpr)", {"*.dpr", "*.lpr"}}};
    std::string chosen;
    if (!ChooseFileOrFolder(this, req, chosen)) return;
    SetProjectFile(chosen);
    if (ProjectName().empty()) {
        std::string name = ExtractFileName(chosen);
        SetProjectName(name.substr(0, name.size() - ExtractFileExt(name).size()));
    }
    // Detection runs right after a file is chosen, on the new path.
    bnAutoClick();
}

void TF_ProjDlg::bnAutoClick() {
    const std::string file = ProjectFile();
    // A missing file does nothing. The extension test looks for a substring of the lowercased
    // path, so "A.DPR" counts, and ".dpr" is checked before ".lpr".
    if (!FileExists(file)) return;
    const std::string lower = AsciiLower(file);
    EntryDetection d;
    bool lazarus = false;
    if (lower.find(".dpr") != std::string::npos) {
        // The previous FDevVersion goes to the extractor and is then replaced by what it returns.
        d = ExtractDelphiProjectInfos(file, FDevVersion);
    } else if (lower.find(".lpr") != std::string::npos) {
        d = ExtractLazarusProjectInfos(file, FDevVersion);
        lazarus = true;
    } else {
        return;
    }
    FDevVersion = d.IDEVersion;
    FFrameWork = d.FrameWork;
    // A picture chosen before stays when the project gives none.
    if (!d.Picture.empty()) SetPicture(d.Picture);
    // Without a detected framework the combos stay as they are, although FDevVersion and
    // FFrameWork were already overwritten.
    if (FFrameWork.empty()) return;
    SelectFramework(FFrameWork);
    // The explicit call reloads the version list even when the framework selection did not change
    // and so raised no change signal.
    cbFrameworkCloseUp();
    // A detected Lazarus version missing from the host's list is appended as the last row so
    // SelectVersion can find it. Delphi versions are not added.
    if (lazarus && !FDevVersion.empty()) {
        std::vector<std::string> items = VersionItems();
        if (std::find(items.begin(), items.end(), FDevVersion) == items.end()) {
            items.push_back(FDevVersion);
            SetVersionItems(items);
        }
    }
    SelectVersion(FDevVersion);
}

// FMX, or no framework, leaves the current version list in place. The redraw still refreshes the
// icons, since DrawVersion depends on the framework.
void TF_ProjDlg::cbFrameworkCloseUp() {
    const std::string fw = FrameWork();
    if (fw == "VCL")
        SetVersionItems(host_->DelphiVersions());
    else if (fw == "LCL")
        SetVersionItems(host_->LazarusVersions());
    cbDevVersion.queue_draw();
}

void TF_ProjDlg::Button1Click() {
    ChooserRequest req;
    req.kind = ChooserKind::OpenFile;
    req.title = "Image auswählen";
    std::string folder = ExtractFilePath(ProjectFile());
    if (!folder.empty() && DirectoryExists(folder)) req.start = folder;
    req.filters = {{"Exe- oder Icon-Dateien", {"*.exe", "*.ico"}}};
    std::string chosen;
    // Cancelling, or a file that no longer exists, leaves the picture unchanged.
    if (!ChooseFileOrFolder(this, req, chosen) || !FileExists(chosen)) return;
    SetPicture(LoadIconPicture(chosen));  // an unreadable icon raises; the picture stays
}

}  // namespace qavi
