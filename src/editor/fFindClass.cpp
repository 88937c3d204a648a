/*
 * A modal dialog for finding a class member: it lists class headers taken from the given class
 * list, and the members of the header the user chooses, each list with its own filter entry. The
 * constructor lays out the widgets, connects the signals, then calls FormCreate, which restores
 * the saved window position and loads the headers. Choosing a header refills the member list, and
 * double-clicking a member closes the dialog with OK. The caller then reads SelectedMember.
 * FormCloseQuery saves the window position and runs from the destructor at the latest, guarded so
 * it saves only once.
 */
#include "editor/fFindClass.h"

#include <glibmm/markup.h>

#include "common/FileUtil.h"
#include "common/WindowPosition.h"
#include "common/uCommon.h"
#include "editor/MethodLists.h"
#include "platform/widgets/Events.h"
#include "platform/widgets/FormUtil.h"

namespace qavi {

namespace {
const char* const kPositionKey = "ClassFind";

// The number and flag arguments are unused. Each row shows ClassLineShown's text, escaped so it is
// not read as markup.
std::string RowMarkup(const std::string& raw, int64_t, bool) {
    return Glib::Markup::escape_text(MakeValidUtf8(ClassLineShown(raw))).raw();
}
}  // namespace

Tf_FindClass::Tf_FindClass(Gtk::Window* owner, const std::vector<std::string>& classList) : classList_(classList) {
    set_name("f_FindClass");
    set_title("Klassenelement suchen / einfügen");
    set_modal(true);
    set_has_separator(false);
    if (owner) set_transient_for(*owner);
    set_default_size(520, 520);

    Body.set_border_width(8);
    Body.set_spacing(4);
    for (Gtk::Label* l : {&Label1, &Label2}) l->set_alignment(0.0, 0.5);
    lbClassNames.SetMarkup(RowMarkup, 18);
    lbClassMembers.SetMarkup(RowMarkup, 18);
    lbClassNames.set_size_request(-1, 150);
    lbClassMembers.set_size_request(-1, 200);
    Body.pack_start(Label1, false, false);
    Body.pack_start(edClassName, false, false);
    Body.pack_start(lbClassNames, true, true);
    Body.pack_start(Label2, false, false);
    Body.pack_start(edClassMember, false, false);
    Body.pack_start(lbClassMembers, true, true);
    Panel1.pack_start(cbWithPara, false, false);
    Body.pack_start(Panel1, false, false);
    get_vbox()->pack_start(Body, true, true);
    AddCancelOk(*this, BitBtn2, BitBtn1);
    get_vbox()->pack_end(StatusBar1, false, false);

    lbClassNames.signal_selection_changed().connect(Guarded([this] { lbClassNamesClick(); }));
    edClassName.signal_changed().connect(Guarded([this] { edClassNameChange(); }));
    edClassMember.signal_changed().connect(Guarded([this] { edClassMemberChange(); }));
    lbClassMembers.signal_double_click().connect(Guarded([this](int) { lbClassMembersDblClick(); }));
    show_all_children();
    // Runs last, after the list widgets exist and are connected.
    FormCreate();
}

Tf_FindClass::~Tf_FindClass() { FormCloseQuery(); }

void Tf_FindClass::FormCreate() {
    ClassHeaderList.clear();
    ClassMemberList.clear();
    LoadWindowPosition(*this, AppFolders().IniFileName, kPositionKey, false);
    ClassHeaderList = ClassHeaders(classList_);
    lbClassNames.SetItems(ClassHeaderList);
}

void Tf_FindClass::SetStatus(const std::string& text) {
    status_ = text;
    StatusBar1.pop();
    StatusBar1.push(MakeValidUtf8(text));
}

void Tf_FindClass::lbClassNamesClick() {
    const int i = lbClassNames.ItemIndex();
    if (i < 0) return;
    const std::string header = lbClassNames.Item(i);
    lbClassMembers.Clear();
    ClassMemberList.clear();
    // Only headers containing '[' put their unit information in the status bar.
    if (header.find('[') != std::string::npos) SetStatus(ClassUnitStatus(header));
    // Members are always taken from the full class list, not from the filtered headers.
    ClassMemberList = ClassMembers(classList_, header);
    lbClassMembers.SetItems(ClassMemberList);
}

void Tf_FindClass::ShowFiltered(TListBox& box, const std::vector<std::string>& lines, const std::string& filter) {
    // The filter runs on the stored full list, so clearing the entry brings every row back. The
    // first remaining row is selected.
    box.SetItems(FilterClassLines(lines, filter));
    if (box.Count() > 0) box.SetItemIndex(0);
}

void Tf_FindClass::edClassNameChange() {
    ShowFiltered(lbClassNames, ClassHeaderList, edClassName.get_text().raw());
}

void Tf_FindClass::edClassMemberChange() {
    ShowFiltered(lbClassMembers, ClassMemberList, edClassMember.get_text().raw());
}

void Tf_FindClass::lbClassMembersDblClick() { response(Gtk::RESPONSE_OK); }

void Tf_FindClass::FormCloseQuery() {
    // closed_ makes the save happen once, whether this runs on close or from the destructor.
    if (closed_) return;
    closed_ = true;
    SaveWindowPosition(*this, AppFolders().IniFileName, kPositionKey);
}

std::string Tf_FindClass::SelectedMember() const {
    const int i = lbClassMembers.ItemIndex();
    // With no selection the result is empty, which bnFindClassClick treats as nothing to insert.
    return i < 0 ? std::string() : lbClassMembers.Item(i);
}

}  // namespace qavi
