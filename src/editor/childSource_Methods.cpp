// The editor window's commands of the method database and the jump of the project search.
#include <gtkmm/textbuffer.h>

#include <algorithm>

#include "common/ModalRun.h"
#include "editor/childSource.h"
#include "editor/fFindClass.h"
#include "editor/fImportFunc.h"
#include "editor/MethodLists.h"

namespace qavi {

void Tchild_Source::JumpToLineStart(int index) {
    AdvMemo1.SetFocus();
    const int line = std::clamp(index, 0, std::max(0, AdvMemo1.LineCount() - 1));
    Glib::RefPtr<Gtk::TextBuffer> buffer = AdvMemo1.View().get_buffer();
    // The caret moves without scrolling; the one scroll puts the line at the top.
    buffer->place_cursor(buffer->get_iter_at_line(line));
    AdvMemo1.SetTopLine(line + 1);
    AdvMemo1.queue_draw();
}

void Tchild_Source::bnFindClassClick() {
    Gtk::Window* owner = host().DialogOwner();
    if (!owner) owner = dynamic_cast<Gtk::Window*>(get_toplevel());
    std::string text;
    {
        Tf_FindClass dlg(owner);
        if (RunModal(dlg) == Gtk::RESPONSE_OK) {
            const std::string member = dlg.SelectedMember();
            if (!member.empty()) text = MemberInsertText(member, dlg.cbWithPara.get_active());
        }
    }
    if (text.empty()) return;
    AdvMemo1.SetFocus();
    AdvMemo1.InsertText(text);
}

void Tchild_Source::ZurDatenbankhinzufgen1Click() {
    Gtk::Window* owner = host().DialogOwner();
    if (!owner) owner = dynamic_cast<Gtk::Window*>(get_toplevel());
    RunImportDialog(owner);
}

}  // namespace qavi
