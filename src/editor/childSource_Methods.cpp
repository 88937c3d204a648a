// The editor window's commands of the method database and the jump of the project search.
#include <gtkmm/textbuffer.h>

#include <algorithm>

#include "common/ModalRun.h"
#include "editor/childSource.h"
#include "editor/fFindClass.h"
#include "editor/fImportFunc.h"
#include "editor/MethodLists.h"

namespace qavi {

// Column 1 of the line, in the line numbering JumpToLine uses.
void Tchild_Source::JumpToLineStart(int index) { JumpToLine(index, 1); }

void Tchild_Source::bnFindClassClick() {
    Gtk::Window* owner = host().DialogOwner();
    // If the host has no dialog owner, the dialog is parented to this widget's toplevel. If the
    // toplevel is not a window, the cast yields null and the dialog gets no parent.
    if (!owner) owner = dynamic_cast<Gtk::Window*>(get_toplevel());
    std::string text;
    {
        Tf_FindClass dlg(owner, host().Methods().Classes);
        if (RunModal(dlg) == Gtk::RESPONSE_OK) {
            const std::string member = dlg.SelectedMember();
            if (!member.empty()) text = MemberInsertText(member, dlg.cbWithPara.get_active());
        }
    }
    // On cancel, or when no member is chosen, nothing is inserted.
    if (text.empty()) return;
    AdvMemo1.SetFocus();
    AdvMemo1.InsertText(text);
}

void Tchild_Source::ZurDatenbankhinzufgen1Click() {
    Gtk::Window* owner = host().DialogOwner();
    if (!owner) owner = dynamic_cast<Gtk::Window*>(get_toplevel());
    std::string folder = host().LastAddPath();
    // Whatever folder holds after the import dialog is kept as the host's last add path.
    RunImportDialog(owner, host().Methods(), folder);
    host().SetLastAddPath(folder);
}

}  // namespace qavi
