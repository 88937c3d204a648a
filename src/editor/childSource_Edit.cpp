// Tchild_Source: the code editor's context menu, the Ctrl+K menu, the editing helpers and the
// code templates.
#include <gtkmm/clipboard.h>
#include <gtkmm/menu.h>

#include <algorithm>
#include <climits>

#include "common/uCommon.h"
#include "editor/EditHelpers.h"
#include "editor/childSource.h"
#include "platform/widgets/Events.h"
#include "platform/base/ScopeGuard.h"

namespace qavi {

// Builds the code editor's right-click menu and the Ctrl+K menu, and wires the code-template
// combo, the line-highlight toggle and the editor's double click; the handlers for these follow.
// Clipboard, indent and template commands act on AdvMemo1, while folding and select-all act on
// FActiveMemo, which AdvMemoDFMEnter points at the form-text memo when that memo takes focus. The
// template combo shares the flag FSettingCode with SetCodePas and lbCodeSelect: while either fills
// or clears the combo, the flag is raised so the combo's change signal does not insert a template.
// Indent and unindent both go through TransformLines, which rewrites the caret line or every line
// the selection touches.
void Tchild_Source::BuildEditMenus() {
    // Pictures: stock icons in place of the main window's image list.
    BuildMenu(AdvPopupMenu1(),
              {
                  {0, "Kopieren1", "Kopieren", "", "gtk-copy", [this] { Kopieren1Click(); }},
                  {0, "KopiereaktiveZeile1", "Kopiere aktive Zeile", "", "gtk-copy", [this] { KopiereaktiveZeile1Click(); }},
                  {0, "MenuItem2", "Kopiere procedure", "", "gtk-copy", [this] { MenuItem2Click(); }},
                  {0, "Ausschneiden1", "Ausschneiden", "", "gtk-cut", [this] { Ausschneiden1Click(); }},
                  {0, "Einfgen1", "Einfügen", "", "gtk-paste", [this] { Einfgen1Click(); }},
                  {0, "N1", "-"},
                  {0, "DateibeimCursorffnen1", "Datei beim Cursor öffnen", "", "gtk-open",
                   [this] { DateibeimCursorffnen1Click(); }},
                  {0, "N2", "-"},
                  {0, "SucheBegriff1", "Suche markierten Begriff", "", "gtk-find", [this] { SucheBegriff1Click(); }},
                  {0, "GehezurmarkiertenMethode1", "Gehe zur Methode... ", "", "gtk-jump-to",
                   [this] { GehezurmarkiertenMethode1Click(); }},
                  {0, "N3", "-"},
                  {0, "AlleZusammenfalten1", "Alle Zusammenfalten", "", "", [this] { AlleZusammenfalten1Click(); }},
                  {0, "AlleExpandieren1", "Alle Expandieren", "", "", [this] { AlleExpandieren1Click(); }},
                  {0, "N4", "-"},
                  {0, "Allesmarkieren2", "Alles markieren", "", "", [this] { Allesmarkieren2Click(); }},
                  {0, "Markierungaufheben1", "Markierung aufheben", "", "", [this] { Markierungaufheben1Click(); }},
              },
              Glib::RefPtr<Gtk::AccelGroup>(), FMenuItems);

    // The first row is a caption and the second a separator. Rows 1 to 9 follow, each calling
    // pmi_SetBookmarkClick with its own number. The "&" before the digit marks the mnemonic.
    std::vector<MenuDef> ctrlK = {{0, "SetBookmarkTitle", "Setze Lesezeichen ( Strg+K-Befehl ) :", "", "", nullptr,
                                   true, false},
                                  {0, "N5", "-"}};
    // The names pmi_SetBookmark1 to pmi_SetBookmark9 are what PopCtrlKPopup looks up in FMenuItems
    // to relabel each row before the menu opens. n is captured by value, so each row keeps its own
    // number.
    for (int n = 1; n <= 9; ++n)
        ctrlK.push_back({0, "pmi_SetBookmark" + std::to_string(n), "&" + std::to_string(n) + " : ", "", "",
                         [this, n] { pmi_SetBookmarkClick(n); }});
    ctrlK.push_back({0, "N6", "-"});
    ctrlK.push_back({0, "iTexteinrcken1", "&i : Text einrücken", "", "", [this] { iTexteinrcken1Click(); }});
    ctrlK.push_back({0, "uTextausrcken1", "&u : Text ausrücken", "", "", [this] { uTextausrcken1Click(); }});
    BuildMenu(PopCtrlK, ctrlK, Glib::RefPtr<Gtk::AccelGroup>(), FMenuItems);
    // The menu is only popped up later, so its items are made visible here, once.
    PopCtrlK.show_all();

    lbCode.set_tooltip_text("Mit Doppelklick in Text einfügen");
    // Only a change made by the user inserts a template. Changes made while SetCodePas refills the
    // list, or while lbCodeSelect resets it, find FSettingCode raised and are ignored.
    lbCode.signal_changed().connect(Guarded([this] {
        if (!FSettingCode) lbCodeSelect();
    }));
    pnPasFuncRow.Add(lbCode, "Mit Doppelklick in Text einfügen");

    az.signal_toggled().connect(Guarded([this] { azClick(); }));
    // Shift with the double click selects the caret line without its surrounding blanks; a plain
    // double click selects the word at the caret.
    AdvMemo1.signal_double_click().connect(Guarded([this](bool shift) { AdvMemo1DblClick(shift); }));
}

void Tchild_Source::Kopieren1Click() { AdvMemo1.CopyToClipboard(); }
void Tchild_Source::Ausschneiden1Click() { AdvMemo1.CutToClipboard(); }
void Tchild_Source::Einfgen1Click() { AdvMemo1.PasteFromClipboard(); }

void Tchild_Source::KopiereaktiveZeile1Click() {
    // CaretY counts from 1 and Line takes an index from 0, hence the -1. The line is copied
    // without being selected.
    Gtk::Clipboard::get()->set_text(MakeValidUtf8(AdvMemo1.Line(AdvMemo1.CaretY() - 1)));
}

void Tchild_Source::MenuItem2Click() {
    // Whole lines, from the header to the routine's "end;" line.
    const auto range = CopyRoutineRange(AdvMemo1.Lines(), AdvMemo1.CaretY());
    if (!range) return;
    AdvMemo1.SetSelectionLC(range->first + 1, 1, range->second + 1, INT_MAX / 2);
    std::string text;
    // The lines are joined with '\n' and get no trailing newline, so the clipboard holds exactly
    // the selected block.
    for (int i = range->first; i <= range->second; ++i) {
        if (i > range->first) text += '\n';
        text += AdvMemo1.Line(i);
    }
    Gtk::Clipboard::get()->set_text(MakeValidUtf8(text));
}

void Tchild_Source::SucheBegriff1Click() {
    // The selection is used if there is one, otherwise the word at the caret. If SearchTermOf
    // yields no term, no search is started.
    const std::string text = AdvMemo1.SelAvail() ? AdvMemo1.SelText() : AdvMemo1.WordAtCaret();
    if (const auto term = SearchTermOf(text)) host().StartFind(*term);
}

void Tchild_Source::AlleZusammenfalten1Click() {
    // Acts on FActiveMemo, so the fold applies to whichever memo last took focus; that may be the
    // form-text memo.
    FActiveMemo->BeginUpdate();
    FActiveMemo->FoldAll();
    FActiveMemo->EndUpdate();
}

void Tchild_Source::AlleExpandieren1Click() {
    FActiveMemo->BeginUpdate();
    FActiveMemo->UnfoldAll();
    FActiveMemo->EndUpdate();
}

void Tchild_Source::Allesmarkieren2Click() { FActiveMemo->SelectAll(); }
void Tchild_Source::Markierungaufheben1Click() { FActiveMemo->SetSelStart(FActiveMemo->SelStart()); }

// Lines whose result equals the original are left untouched, so a pass that changes nothing does
// not rewrite the buffer.
void Tchild_Source::TransformLines(std::string (*change)(std::string_view)) {
    const bool sel = AdvMemo1.SelAvail();
    int first = AdvMemo1.CaretY(), last = first;
    if (sel) {
        Glib::RefPtr<Gtk::TextBuffer> buffer = AdvMemo1.View().get_buffer();
        first = buffer->get_iter_at_offset(AdvMemo1.SelStart()).get_line() + 1;
        last = buffer->get_iter_at_offset(AdvMemo1.SelEnd()).get_line() + 1;
    }
    AdvMemo1.BeginUpdate();
    for (int y = first; y <= last; ++y) {
        const std::string line = AdvMemo1.Line(y - 1), changed = change(line);
        if (changed != line) AdvMemo1.SetLine(y - 1, changed);
    }
    AdvMemo1.EndUpdate();
    // The whole changed block is reselected from column 1 to past the end of its last line, so a
    // repeated indent acts on the same lines.
    if (sel) AdvMemo1.SetSelectionLC(first, 1, last, INT_MAX / 2);
}

void Tchild_Source::iTexteinrcken1Click() { TransformLines(&IndentLine); }

void Tchild_Source::uTextausrcken1Click() {
    TransformLines(&UnindentLine);
    AdvMemo1.SetModified(true);
}

void Tchild_Source::AdvMemo1DblClick(bool shift) {
    if (shift)
        AdvMemo1.SelectLineTrimmed(AdvMemo1.CaretY());
    else
        AdvMemo1.SelectWordAtCaret();
}

void Tchild_Source::SetCodePas() {
    std::vector<std::string> items = CodeTemplateItems();
    SortNoCase(items);  // the combo is sorted
    // FSettingCode stays true until this scope ends, so clearing and refilling the combo does not
    // call lbCodeSelect.
    const auto setting = SetForScope(FSettingCode, true);
    lbCode.clear_items();
    for (const std::string& item : items) lbCode.append_text(item);
}

void Tchild_Source::lbCodeSelect() {
    const std::string item = lbCode.get_active_text();
    // An empty text, for example for an item without a template, inserts nothing. The combo is
    // still reset.
    const std::string text = CodeTemplateText(item);
    if (!text.empty()) {
        AdvMemo1.BeginUpdate();
        AdvMemo1.InsertText(text);
        AdvMemo1.EndUpdate();
        AdvMemo1.queue_draw();
    }
    // Shown empty again, so that the same template can be chosen once more.
    {
        // set_active(-1) fires the change signal again. The raised flag keeps that signal from
        // calling lbCodeSelect recursively.
        const auto setting = SetForScope(FSettingCode, true);
        lbCode.set_active(-1);
    }
    // Focus goes back to the editor so typing continues at the inserted text.
    AdvMemo1.SetFocus();
}

void Tchild_Source::azClick() { AdvMemo1.SetActiveLineHighlight(az.get_active()); }

}  // namespace qavi
