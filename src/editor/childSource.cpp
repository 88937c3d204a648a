/*
 * Implements the editor page of one source file: a Code page with the editor, routine and
 * structure navigation and a filter popup, plus Form and Form-Text pages for a companion form
 * file. DoOpenFile reads the bytes, picks the decoder, fills the editor and records a SavedForm.
 * Save1Click, Speichernunter1Click and SaveFormText ask before replacing a file, write through
 * WriteInEncoding and update the SavedForm with the After* rules. Every change marks its text
 * stale, and a timer writes recovery copies of modified texts, dropped once a text is unmodified.
 * The routine lists come from the line scanners and feed the combo, the popup and the
 * go-to-routine dialog.
 */
#include "editor/childSource.h"

#include <gdk/gdkkeysyms.h>
#include <gtkmm/image.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/stock.h>

#include <cstdio>
#include <ctime>
#include <unistd.h>

#include "common/Companions.h"
#include "common/FileUtil.h"
#include "common/ModalRun.h"
#include "common/OpenLimit.h"
#include "common/TextEncoding.h"
#include "common/uCommon.h"
#include "editor/FSaveUnicode.h"
#include "editor/fGotoProc.h"
#include "platform/streaming/BinaryForm.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Events.h"
#include "platform/widgets/FormUtil.h"
#include "platform/widgets/ModalLoop.h"
#include "platform/base/ScopeGuard.h"

namespace qavi {

// Set by FormCloseQuery to the answer of the last close question.
bool LastCanClose = true;
bool FileOpening = false;
bool NoFormTextFocus = false;

namespace {

// Combo indices, in the order the constructor appends the items.
enum ComboItem { ciHtml, ciJavascript, ciWeb, ciPascal, ciIni, ciXml };

const char* const kChangedQuestion = "Die Datei wurde außerhalb geändert. Trotzdem speichern?";
const char* const kBadBytesQuestion =
    "Die Datei enthält Bytes, die in ihrer Kodierung ungültig sind. Sie werden als Ersatzzeichen "
    "(U+FFFD) gespeichert. Trotzdem speichern?";

const char* const kAnsiQuestion =
    "Die Datei enthält Zeichen, die in ANSI nicht gespeichert werden können. Als UTF-8 speichern?";

bool Contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

std::string LoadErrorText(const std::string& fileName, const std::string& why) {
    std::string t = "Fehler beim Laden der Datei " + fileName;
    if (!why.empty()) t += "\n" + why;
    return t;
}

void WarnBadBytes(const std::string& fileName, size_t offset) {
    ShowWarningBox(ProductCaption, "Die Datei " + fileName +
                                       " enthält Bytes, die in ihrer Kodierung ungültig sind (das erste bei Byte " +
                                       std::to_string(offset) + "). Sie werden als Ersatzzeichen (U+FFFD) angezeigt.");
}

// Before a file read earlier is replaced: asks when another program changed it meanwhile
// and when saving writes replacement characters for bad bytes. False stops the save.
bool ConfirmReplace(const std::string& fileName, const FileStamp& seen, bool badBytes) {
    // A stamp of a file never read skips the change check. A file that is now gone also passes, so
    // only a file that exists and differs from the seen stamp asks.
    if (seen.exists) {
        const FileStamp now = StampOf(fileName);
        if (now.exists && now != seen && AskYesNo(kChangedQuestion) != MsgResult::Yes) return false;
    }
    // Bad bytes ask whatever the stamp says.
    return !badBytes || AskYesNo(kBadBytesQuestion) == MsgResult::Yes;
}

}  // namespace

// Without a host the page makes and owns one, and FHost points at whichever host is used.
Tchild_Source::Tchild_Source(EditorHost* host)
    : FOwnHost(host ? nullptr : std::make_unique<EditorHost>()), FHost(host ? host : FOwnHost.get()) {
    // Code page: the button row, the navigation row (filled by the routine lists), the editor.
    pnPasFunc.modify_bg(Gtk::STATE_NORMAL, Gdk::Color("white"));
    pnPasFunc.add(pnPasFuncRow);
    cf.set_tooltip_text("Codefolding ein / aus");
    az.set_tooltip_text("Aktive Zeile zeigen");
    az.set_active(true);
    pnPasFuncRow.Add(cf, "Codefolding ein / aus");
    pnPasFuncRow.Add(az, "Aktive Zeile zeigen");
    for (Gtk::Button* b : {&bnPos1, &bnPos2, &bnPos3, &bnPos4, &bnPos5, &bnPos6, &bnPos7, &bnPos8, &bnPos9})
        pnPasFuncRow.Add(*b);
    pnPasFuncRow.Add(bnBookmark);
    for (const char* item : {"HTML", "Javascript", "Web", "Pascal", "INI", "XML"}) ComboBox1.append(item);
    ComboBox1.set_active(ciPascal);
    ComboBox1.set_no_show_all(true);
    // FSettingCombo is set by SetComboItem, so choosing an item from code does not rerun the
    // Pascal scan; only a user's choice does.
    ComboBox1.signal_changed().connect(Guarded([this] {
        if (!FSettingCombo) ComboBox1Change();
    }));
    cbWordWrap.set_no_show_all(true);
    pnPasFuncRow.Add(ComboBox1);
    pnPasFuncRow.Add(cbWordWrap);
    BuildNavigation();
    BuildBookmarks();
    BuildEditMenus();
    TabEdit.pack_start(pnPasFunc, Gtk::PACK_SHRINK);
    TabEdit.pack_start(pnNavigate, Gtk::PACK_SHRINK);
    TabEdit.pack_start(lbLinesCut, Gtk::PACK_SHRINK);
    TabEdit.pack_start(AdvMemo1, Gtk::PACK_EXPAND_WIDGET);
    BuildFormPages();

    pgWork.set_tab_pos(Gtk::POS_BOTTOM);
    pgWork.append_page(TabEdit, "Code");
    pgWork.append_page(TabDFMView, "Form");
    pgWork.append_page(TabDFMText, "Form-Text");

    lbFileName.set_alignment(Gtk::ALIGN_LEFT, Gtk::ALIGN_CENTER);
    lbFileName.modify_fg(Gtk::STATE_NORMAL, Gdk::Color("blue"));
    lbFileName.modify_font(Pango::FontDescription("Arial 8"));
    lbFileName.set_ellipsize(Pango::ELLIPSIZE_START);
    pnFileName.add(pnFileNameRow);
    pnFileNameRow.pack_start(lbFileName, Gtk::PACK_EXPAND_WIDGET);
    pnFileNameRow.pack_end(lbDFM, Gtk::PACK_SHRINK);

    pack_start(pgWork, Gtk::PACK_EXPAND_WIDGET);
    pack_start(pnFileName, Gtk::PACK_SHRINK);

    // Editor set-up.
    AdvMemo1.SetHighlighter(codeview::HighlighterKind::Pascal);
    AdvMemo1.SetActiveLineHighlight(true);
    AdvMemo1.SetShowSpecialChars(true);
    AdvMemo1.SetHighlightWord(true);
    AdvMemoDFM.SetActiveLineHighlight(false);
    AdvMemo1.signal_focus_in().connect(Guarded([this] { AdvMemo1Enter(); }));
    AdvMemo1.signal_key_up().connect(Guarded([this](guint key, guint state) { AdvMemo1KeyUp(key, state); }));
    FActiveMemo = &AdvMemo1;
    WireRecoveryCopies();

    // set_no_show_all keeps these labels hidden through show_all below; only ShowLinesCut shows
    // them.
    for (Gtk::Label* l : {&lbLinesCut, &lbFormLinesCut}) {
        l->set_alignment(Gtk::ALIGN_LEFT, Gtk::ALIGN_CENTER);
        l->set_line_wrap(true);
        l->set_no_show_all(true);
    }
    show_all();
    pgWork.set_current_page(WorkPage::Code);
}

Tchild_Source::~Tchild_Source() {
    // Handlers are disconnected first, so editor signals during teardown no longer reach the timer
    // or the recovery copies that are stopped and removed next.
    for (sigc::connection& c : FAttachedHandlers) c.disconnect();
    FRecoveryTimer.Stop();
    for (RecoveryFile& r : FRecovery) r.Remove();
    host().ChildDestroyed(this);
    if (LastActivatedChild == this) LastActivatedChild = nullptr;
    // The temporary form file is deleted only when one was made and it still exists.
    if (!FTempFormFile.empty() && FileExists(FTempFormFile)) ::unlink(FTempFormFile.c_str());
}

bool Tchild_Source::ExecuteSaveDialog(ChooserRequest& r) {
    // Prefers the host's dialog owner, else this page's toplevel window. The request is always a
    // save chooser, with a default title when none was set.
    Gtk::Window* owner = host().DialogOwner();
    if (!owner) owner = dynamic_cast<Gtk::Window*>(get_toplevel());
    r.kind = ChooserKind::SaveFile;
    if (r.title.empty()) r.title = "Speichern unter";
    return RunFileDialog(owner, r);
}

void Tchild_Source::ShowLinesCut(Gtk::Label& label, const codeview::CodeView& memo) {
    if (!memo.LinesCut()) {
        label.hide();
        return;
    }
    label.set_text("Zeilen mit mehr als " + std::to_string(codeview::CodeView::kLongLineBytes) +
                   " Zeichen werden gek\xC3\xBCrzt gezeigt; der Text ist schreibgesch\xC3\xBCtzt und bleibt unver\xC3\xA4ndert.");
    label.show();
}

std::string Tchild_Source::FoldFileName() const { return ChangeFileExt(FFileName, ".cofold"); }

void Tchild_Source::SetFormPagesVisible(bool on) {
    if (on) {
        TabDFMView.show();
        TabDFMText.show();
    } else {
        TabDFMView.hide();
        TabDFMText.hide();
    }
}

bool Tchild_Source::FormPagesVisible() const { return TabDFMView.get_visible(); }

void Tchild_Source::SetComboItem(int index) {
    const auto setting = SetForScope(FSettingCombo, true);
    ComboBox1.set_active(index);
}

void Tchild_Source::SetFileName(const std::string& fileName) {
    FFileName = fileName;
    // FOwnFormText is set when the companion search with form extensions yields the file's own
    // name.
    FOwnFormText = !fileName.empty() && FindCompanion(fileName, {".dfm", ".fmx", ".lfm"}) == fileName;
    FCaption = ExtractFileName(fileName);
    lbFileName.set_text(MakeValidUtf8(fileName));
}

bool Tchild_Source::DoOpenFile(const std::string& /*Verb*/, const std::string& FileName,
                               bool AddToRecent, const std::string& Mode) {
    const std::string ext = AsciiLower(ExtractFileExt(FileName));
    // A .pas without a form companion, and any .dpr or .lpr, hide the Form pages.
    if (ext == ".pas" && FindCompanion(FileName, {".dfm", ".fmx", ".lfm"}).empty()) SetFormPagesVisible(false);
    if (ext == ".dpr" || ext == ".lpr") SetFormPagesVisible(false);

    // Also for a reload of a file that grew meanwhile.
    if (const std::string tooLarge = TooLargeToOpen(FileName); !tooLarge.empty()) {
        ShowMessage(tooLarge);
        return false;
    }
    // The shown size is taken before reading, and the read is also capped at kOpenLimitBytes.
    FFileSizeText = FormatFileSize(GetFileSize(FileName));

    // Taken before reading: a change while it is read then counts as a change.
    const FileStamp stamp = StampOf(FileName);
    // A read failure shows the reason and leaves the page's earlier text, name and form untouched.
    std::string bytes, why;
    if (!ReadFileBytes(FileName, bytes, &why, kOpenLimitBytes)) {
        ShowMessage(LoadErrorText(FileName, why));
        return false;
    }
    std::string text, enc;
    size_t firstBad = std::string::npos;
    LineBreak lineBreak = LineBreak::Lf;
    // An encoding mode of the recent files forces the decoder; it counts as the file's mark.
    const std::string forced = ForcedEncoding(Mode, bytes);
    const bool marked = ReadsAsMarked(bytes, forced);
    // An empty file is no binary form, whatever its name; nor is a text with a UTF-16 mark
    // (FF FE starts like the binary form's resource header).
    if (!bytes.empty() && !marked && Contains(AsciiLower(FileName), ".dfm") &&
        TestFormStreamFormat(bytes) == fsBinary) {
        try {
            LoadStreamAsUtf8(text, BinaryFormToText(bytes), enc, &lineBreak);
        } catch (const std::exception& e) {
            ShowMessage(LoadErrorText(FileName, e.what()));
            return false;
        }
    } else {
        // Without a forced mode the decoder is guessed from the bytes. An empty guess leaves both
        // text and enc empty, which ReadForm treats as UTF-8.
        enc = forced.empty() ? GuessEncoding(bytes) : forced;
        // firstBad stays npos unless the conversion reports an undecodable byte; WarnBadBytes
        // shows that offset at the end.
        if (!enc.empty()) text = ConvertToUtf8(bytes, enc, &firstBad);
        lineBreak = DetectLineBreak(text);
    }

    // forcedMode is the Mode only when it actually forced the decoder, so a guessed read records
    // "".
    SavedForm form = ReadForm(enc, marked, forced.empty() ? std::string() : Mode, lineBreak, stamp,
                              firstBad != std::string::npos);
    // UCS-2 and UTF-32 read by their mark keep U+FEFF at the start of the decoded text. Its three
    // UTF-8 bytes are removed so the editor text starts with the file's first real character.
    if (DecodedWithMarkCharacter(form) && text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);

    AdvMemo1.SetText(text);
    // The editor must hold the whole text; otherwise a later save would write less than
    // the file had. The name stays unset, so saving asks for a new one.
    if (AdvMemo1.GetText() != LfText(text)) {
        AdvMemo1.SetText("");
        ShowMessage(LoadErrorText(FileName, "Der Text enthält Zeichen, die der Editor nicht darstellen kann."));
        return false;
    }
    // FSaved is replaced only after the text check, so a rejected text keeps the page's earlier
    // form.
    FSaved = std::move(form);
    ShowLinesCut(lbLinesCut, AdvMemo1);

    // INI mode wins over a Pascal extension, and PAS mode makes any file Pascal. For example, a
    // .pas file in INI mode takes the section branch.
    if (Mode != "INI" && (ExtInList(ext, ".~pas.pas.dpr.dfm.dpk.inc.lfm.lpr") || Mode == "PAS")) {
        SetComboItem(ciPascal);
        RestoreFoldings(ChangeFileExt(FileName, ".cofold"));
        SetCodePas();
        FillProcList();
    } else if (ExtInList(ext, ".dproj.xml.lpi.lps.groupproj.bdsproj")) {
        SetComboItem(ciXml);
        AdvMemo1.SetHighlighter(codeview::HighlighterKind::Xml);
        RestoreFoldings(ChangeFileExt(FileName, ".cofold"));
    } else if (ExtInList(ext, ".ini.inf.dsk.dof") || Mode == "INI") {
        // INI and Basic files switch folding on and fill only the routine list.
        cf.set_active(true);
        FillSectionList();
    } else if (ExtInList(ext, ".bas")) {
        cf.set_active(true);
        FillBasicProclist();
    } else {
        // -1 clears the combo selection; SetComboItem keeps the change handler quiet.
        SetComboItem(-1);
    }

    // The name is set only after a successful load, so every early return keeps the earlier name.
    SetFileName(FileName);
    if (AddToRecent && host().LastFilesIndexOf(FileName) < 0) host().LastFilesInsert(0, FileName);
    RestoreBookmarks();
    // The warning comes last, after the page shows the text.
    if (FSaved.badBytes) WarnBadBytes(FileName, firstBad);
    return true;
}

std::string Tchild_Source::SaveEncoder() {
    // An unnamed Unicode form is named "utf-8" here, so the status bar can show a name after the
    // save.
    FSaved.NameForSave();
    return FSaved.SaveEncoder();
}

namespace {

// Writes text in encoder; characters a code page cannot hold ask first and may turn the
// encoder into "utf8". False when nothing was written (cancelled or failed, and said why).
bool WriteInEncoding(const std::string& fileName, const std::string& text, std::string& encoder) {
    // encoder is in and out: Yes turns it into UTF-8, No keeps the code page, and Cancel writes
    // nothing. Callers compare it with the planned encoder to see whether it changed.
    if (NeedsUtf8Question(text, encoder)) {
        switch (AskYesNoCancel(kAnsiQuestion)) {
            case MsgResult::Yes: encoder = kEncUtf8; break;
            case MsgResult::No: break;
            default: return false;
        }
    }
    try {
        SaveTextWithEncoding(fileName, text, encoder);
    } catch (const std::exception& e) {
        ShowError(e.what());
        return false;
    }
    return true;
}

}  // namespace

bool Tchild_Source::WriteCode(const std::string& fileName, std::string& encoder) {
    // The text is written with the line break read from the file, not the editor's LF.
    return WriteInEncoding(fileName, WithLineBreaks(AdvMemo1.GetText(), FSaved.lineBreak), encoder);
}

void Tchild_Source::PutFileAtTopOfRecent() {
    int i = host().LastFilesIndexOf(FFileName);
    if (i < 0) {
        host().LastFilesInsert(0, FFileName);
    } else {
        host().LastFilesExchange(i, 0);
        host().LastFilesSetItemIndex(0);
    }
}

bool Tchild_Source::Save1Click() {
    // A file removed on disk since it was read or saved is written again where it was, while
    // its folder is there and nothing else took its place; else Save As offers its name.
    const bool removed = FSaved.stamp.exists && !FileExists(FFileName);
    // The removed file is written again only when nothing else now sits at its path and its folder
    // still exists.
    const bool rewrite = removed && !PathTaken(FFileName) && DirectoryExists(ExtractFilePath(FFileName));
    // A page never saved, or one that cannot be rewritten, goes to Save As: in 1252 for a
    // code-page form, or in UTF-8 for a Unicode one.
    if (!FileExists(FFileName) && !rewrite) {
        if (!FSaved.IsUnicode()) {
            FSaveAsEncoding = kEncCp1252;
            return Speichernunter1Click(SaveAsSender::Ansi);
        }
        FSaved.NameForSave();
        FSaveAsEncoding = kEncUtf8;
        return Speichernunter1Click(SaveAsSender::Unicode);
    }
    // For a rewrite the stamp still says the file existed, but StampOf now finds nothing, so only
    // bad bytes can ask.
    if (!ConfirmReplace(FFileName, FSaved.stamp, FSaved.badBytes)) return false;
    std::string encoder = SaveEncoder();
    // planned holds the encoder from before the UTF-8 question; comparing it afterwards tells
    // AfterSave and the status bar whether it changed.
    const std::string planned = encoder;
    if (!WriteCode(FFileName, encoder)) return false;
    FSaved = AfterSave(std::move(FSaved), planned, encoder, StampOf(FFileName));
    // A switch to UTF-8 clears the encoding name shown in status field 5.
    if (encoder != planned) host().SetStatusText(5, "");
    AdvMemo1.SetModified(false);
    host().SetSaveButtonEnabled(false);
    // With folding off a leftover fold file is deleted; with folding on the current state is
    // written.
    if (!cf.get_active()) {
        if (FileExists(FoldFileName())) ::unlink(FoldFileName().c_str());
    } else {
        SaveFoldings(FoldFileName());
    }
    PutFileAtTopOfRecent();
    FCaption = ExtractFileName(FFileName);
    FFileSizeText = FormatFileSize(GetFileSize(FFileName));
    if (rewrite) ShowMessage("Die Datei " + FFileName + " war nicht mehr vorhanden und wurde neu angelegt.");
    return true;
}

bool Tchild_Source::Speichernunter1Click(SaveAsSender sender) {
    ChooserRequest r;
    r.overwritePrompt = true;
    const std::string ext = ExtractFileExt(FFileName);
    // Any name containing ".pas" starts the dialog on filter 1, which is made 0-based below.
    // Another extension replaces the filter with one for that extension alone.
    if (Contains(FFileName, ".pas")) {
        r.start = ".pas";
        FSaveDialogFilterIndex = 1;
    } else if (!ext.empty()) {
        FSaveDialogFilter = ext + " Dateien (*" + ext + ")" + "|*" + ext;
    }
    // Its folder and its name, also when the file was removed or something else took its place.
    if (FileExists(FFileName) || FSaved.stamp.exists) r.start = FFileName;
    // Set only when the file is gone but had been read or saved.
    r.startNamesFile = !FileExists(FFileName) && FSaved.stamp.exists;
    r.filters = FiltersOf(FSaveDialogFilter);
    r.filterIndex = FSaveDialogFilterIndex - 1;
    if (!ExecuteSaveDialog(r)) return false;
    const std::string chosen = r.files.front();
    // An empty stamp skips the change check, since the dialog's overwrite prompt already asked
    // about an existing file; only bad bytes ask here.
    if (!ConfirmReplace(chosen, FileStamp{}, FSaved.badBytes)) return false;

    std::string encoder = SaveAsEncoder(sender, FSaveAsEncoding);
    const std::string planned = encoder;
    if (!WriteCode(chosen, encoder)) return false;
    FSaved = AfterSaveAs(std::move(FSaved), sender, planned, encoder, StampOf(chosen));
    // FFileName is set before the fold file is written, so the fold file lands beside the new
    // name.
    FFileName = chosen;

    if (cf.get_active()) SaveFoldings(FoldFileName());
    AdvMemo1.SetModified(false);
    PutFileAtTopOfRecent();
    SetFileName(FFileName);
    FFileSizeText = FormatFileSize(GetFileSize(FFileName));
    host().SetChildTabCaption(this, FCaption);
    // AfterSaveAs set naming to Encoder, so the status bar shows the written encoder's name.
    host().SetStatusText(5, FSaved.EncodingName());
    return true;
}

bool Tchild_Source::SpeichernunterANSI1Click() { return Speichernunter1Click(SaveAsSender::Ansi); }

bool Tchild_Source::SpeichernunterUnicode1Click() {
    Gtk::Window* owner = host().DialogOwner();
    if (!owner) owner = dynamic_cast<Gtk::Window*>(get_toplevel());
    TF_SaveUnicode dlg(owner);
    if (!dlg.Execute()) return false;
    // The chosen encoder goes to SaveAsEncoder through FSaveAsEncoding; cancelling the dialog
    // writes nothing.
    FSaveAsEncoding = dlg.EncoderName();
    return Speichernunter1Click(SaveAsSender::Unicode);
}

void Tchild_Source::Umbenennen1Click() {
    // The recent-files index is taken before the name changes, so that entry can be replaced in
    // place.
    const int recentIndex = host().LastFilesIndexOf(FFileName);
    if (!FileExists(FFileName)) {
        ShowMessage("Es kann nur eine existierende Datei umbenannt werden!");
        return;
    }
    const std::string ext = ExtractFileExt(FFileName);
    ChooserRequest r;
    r.title = "Datei umbenennen";
    r.filters = FiltersOf("Dateityp *" + ext + "|*" + ext + "|Alle Dateien|*.*");
    r.start = FFileName;
    // Cancelling or choosing the current name does nothing.
    if (!ExecuteSaveDialog(r) || r.files.front() == FFileName) return;
    const std::string chosen = r.files.front();
    if (FileExists(chosen) &&
        AskYesNo("Die Datei " + chosen + " existiert bereits." + "\n" + "Soll sie ersetzt werden?") !=
            MsgResult::Yes)
        return;
    // A failed rename leaves the name and the recent list as they were, with no message.
    if (std::rename(FFileName.c_str(), chosen.c_str()) != 0) return;
    SetFileName(chosen);
    if (recentIndex >= 0) host().LastFilesSet(recentIndex, FFileName);
    host().SetChildTabCaption(this, FCaption);
}

bool Tchild_Source::SaveFormText() {
    if (FFormFileName.empty()) return false;
    // The form file keeps the encoding it was read in (a 1252 form stays 1252).
    if (!ConfirmReplace(FFormFileName, FFormSaved.stamp, FFormSaved.badBytes)) return false;
    // The question may turn the encoder into UTF-8; AfterFormTextSave then records that as the
    // form's encoding.
    std::string encoder = FFormSaved.SaveEncoder();
    if (!WriteInEncoding(FFormFileName, WithLineBreaks(AdvMemoDFM.GetText(), FFormSaved.lineBreak), encoder))
        return false;
    FFormSaved = AfterFormTextSave(std::move(FFormSaved), encoder, StampOf(FFormFileName));
    AdvMemoDFM.SetModified(false);
    return true;
}

void Tchild_Source::SetFormText(const std::string& fileName, const std::string& text,
                                const std::string& encoding, LineBreak lineBreak, const FileStamp& stamp,
                                size_t firstBad) {
    AdvMemoDFM.SetText(text);
    ShowLinesCut(lbFormLinesCut, AdvMemoDFM);
    // The caller supplies the decoder name; an unknown name gives a UTF-8 form, as
    // ReadFormTextForm decides.
    FFormSaved = ReadFormTextForm(encoding, lineBreak, stamp, firstBad != std::string::npos);
    FFormFileName = fileName;
    lbDFM.set_text(MakeValidUtf8("[" + ExtractFileName(fileName) + "] "));
    if (FFormSaved.badBytes) WarnBadBytes(fileName, firstBad);
}

bool Tchild_Source::AskToClose(std::vector<codeview::CodeView*>& discarded) {
    struct Page {
        codeview::CodeView& memo;
        const std::string& name;
    };
    // The code text is asked about first, then the form text; unmodified texts are skipped.
    for (Page p : {Page{AdvMemo1, FFileName}, Page{AdvMemoDFM, FFormFileName}}) {
        if (!p.memo.Modified()) continue;
        MsgResult answer = AskYesNoCancel("Letze Änderungen in " + p.name + "\r\r" +
                                          "noch nicht gesichert." + "\r\r" + "Jetzt sichern?");
        if (answer == MsgResult::Yes) {
            // The normal save: its encoding, its fold file, its name dialog for a new file.
            if (!(&p.memo == &AdvMemo1 ? Save1Click() : SaveFormText())) return false;
        } else if (answer == MsgResult::No) {
            // The text is only collected here; CanCloseFile marks it unmodified once every
            // question has passed.
            discarded.push_back(&p.memo);
        } else {
            return false;
        }
    }
    return true;
}

bool Tchild_Source::CanCloseFile() {
    // "Nein" to the code text and "Abbrechen" to the form text leaves both modified.
    std::vector<codeview::CodeView*> discarded;
    if (!AskToClose(discarded)) return false;
    for (codeview::CodeView* memo : discarded) memo->SetModified(false);
    return true;
}

std::string Tchild_Source::SaveBytes(bool formText) const {
    // Works on a copy of the code form, so a recovery write does not name the page's own form. The
    // form text's form is used as is.
    if (formText) return BytesToSave(FFormSaved, AdvMemoDFM.GetText());
    SavedForm f = FSaved;
    f.NameForSave();
    return BytesToSave(f, AdvMemo1.GetText());
}

// ------------------------------------------------------------------ recovery copies

unsigned& Tchild_Source::RecoveryIntervalMs() {
    // Shared by all pages and returned by reference so it can be changed; the default is 30
    // seconds.
    static unsigned ms = 30000;
    return ms;
}

void Tchild_Source::WireRecoveryCopies() {
    FRecoveryTimer.OnTimer = [this] { RefreshRecoveryCopies(); };
    // t indexes the two texts; RecoveryName gives index 1 the form file's name.
    for (int t : {0, 1}) {
        FAttachedHandlers.push_back(MemoOf(t).signal_change().connect(Guarded([this, t] {
            FRecoveryStale[t] = true;
            // A running timer is not restarted, so a copy is written one interval after the first
            // change of a burst, not after the last.
            if (FRecoveryTimer.Enabled()) return;
            FRecoveryTimer.SetInterval(RecoveryIntervalMs());
            FRecoveryTimer.Start();
        })));
        // Saved, or given up in the close question: the copy has done its work.
        FAttachedHandlers.push_back(MemoOf(t).signal_modified_changed().connect(Guarded([this, t] {
            if (!MemoOf(t).Modified()) FRecovery[t].Remove();
        })));
    }
}

std::string Tchild_Source::RecoveryName(int text) const {
    if (text == 1) return FFormFileName;
    // A code page never saved uses its caption as the name.
    return FFileName.empty() ? FCaption : FFileName;
}

void Tchild_Source::RefreshRecoveryCopies() {
    // Stopped first; the next change starts it again.
    FRecoveryTimer.Stop();
    for (int t : {0, 1}) {
        const bool stale = FRecoveryStale[t];
        FRecoveryStale[t] = false;
        // An unmodified text drops its copy even when not stale. A modified text with no change
        // since the last write keeps the copy it has.
        if (!MemoOf(t).Modified()) {
            FRecovery[t].Remove();
        } else if (stale) {
            try {
                FRecovery[t].Write(AppFolders().DataDir, RecoveryName(t), SaveBytes(t == 1), std::time(nullptr));
            } catch (const std::exception& e) {
                std::fprintf(stderr, "qavi: %s\n", e.what());  // tried again after the next change
            }
        }
    }
}

std::vector<std::string> Tchild_Source::KeepRecoveryCopies(const std::string& dataDir, std::time_t when) {
    std::vector<std::string> out;
    FRecoveryTimer.Stop();
    for (int t : {0, 1}) {
        codeview::CodeView& memo = MemoOf(t);
        // Only modified texts get a copy. Each one is then marked unmodified, so the close
        // question does not ask about it again. The result has one line per text: where its copy
        // went, or the error.
        if (!memo.Modified()) continue;
        const std::string original = RecoveryName(t);
        try {
            const std::string copy = FRecovery[t].Write(dataDir, original, SaveBytes(t == 1), when);
            FRecovery[t].Keep();
            out.push_back(original + " gesichert als " + copy);
            memo.SetModified(false);
        } catch (const std::exception& e) {
            out.push_back(e.what());
        }
    }
    return out;
}

bool Tchild_Source::FormCloseQuery() {
    // The answer is also stored in LastCanClose.
    LastCanClose = CanCloseFile();
    return LastCanClose;
}

void Tchild_Source::RestoreFoldings(const std::string& F) {
    // An existing fold file also switches folding on. The joined lines lose their last character
    // before SetFoldState gets them.
    if (!FileExists(F)) return;
    cf.set_active(true);
    LoadStringList(F, FFoldBuffer);
    std::string state = JoinLines(FFoldBuffer);
    if (!state.empty()) state.pop_back();
    AdvMemo1.SetFoldState(state);
}

void Tchild_Source::SaveFoldings(const std::string& F) {
    FFoldBuffer = {AdvMemo1.GetFoldState()};
    try {
        // A write failure is shown but does not fail the save that called it.
        SaveStringList(F, FFoldBuffer);
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
}

void Tchild_Source::ComboBox1Change() {
    // Only the Pascal item rescans; the other items change nothing here.
    if (ComboBox1.get_active_row_number() != ciPascal) return;
    SetCodePas();
    FillProcList();
}

void Tchild_Source::AdvMemo1Enter() {
    // Focus on the editor makes this the host's current child, closes the routine popup, clears
    // status field 5 and makes this editor the active one.
    host().SetCurrentChild(this);
    HideFindPopup();
    host().SetStatusText(5, "");
    FActiveMemo = &AdvMemo1;
}

// ------------------------------------------------------------------ routine and structure lists

std::function<bool(GotoProcRequest&)>& Tchild_Source::GotoProcDialogHook() {
    // Shared by all pages; when set, RunGotoProc calls it instead of showing the dialog.
    static std::function<bool(GotoProcRequest&)> hook;
    return hook;
}

void Tchild_Source::BuildNavigation() {
    bnProcFilter.set_tooltip_text("Prozedurliste");
    bnProcsInside.set_tooltip_text("Eingebettete Routinen");
    bnFillProcList.set_image(*Gtk::manage(new Gtk::Image(Gtk::Stock::REFRESH, Gtk::ICON_SIZE_MENU)));
    bnFillProcList.set_tooltip_text("Liste aktualisieren");
    SetFilterPicture(false);
    pnNavigate.AddBox(cbStruc, 100, 220);
    pnNavigate.AddBox(cbProcs, 120, 260);
    pnNavigate.AddFixed(bnProcFilter);
    pnNavigate.AddFixed(bnProcsInside);
    pnNavigate.AddFixed(bnFillProcList);

    // FSettingNavigation is set while code changes these widgets, so only the user's changes jump
    // or filter.
    cbStruc.signal_changed().connect(Guarded([this] {
        if (!FSettingNavigation) cbStrucSelect();
    }));
    cbProcs.signal_changed().connect(Guarded([this] {
        if (!FSettingNavigation) cbProcsChange();
    }));
    // Connected to run before the default handler, so Enter, the arrows and Escape reach the popup
    // list before the entry uses them.
    cbProcs.signal_key_press_event().connect(
        GuardedR<bool, GdkEventKey*>(false, [this](GdkEventKey* e) { return cbProcsKeyPress(e->keyval); }), false);
    bnProcFilter.signal_clicked().connect(Guarded([this] { cbProcsRightButtonClick(); }));
    bnProcsInside.signal_clicked().connect(Guarded([this] { bnProcsInsideClick(); }));
    bnFillProcList.signal_clicked().connect(Guarded([this] { bnFillProcListClick(); }));

    // The filter popup: the routine list and, below it, the count and the line under the mouse.
    lbFind.SetMarkup(
        [](const std::string& raw, int64_t, bool selected) {
            // Rows show the cut text. For example, "TForm1.Button1Click(Sender: TObject);" shows
            // "TForm1.Button1Click", drawn blue because it holds a dot. Selected rows are only
            // escaped, with no colour.
            const std::string shown = MakeValidUtf8(RoutineShownText(raw));
            if (selected) return EscapeMarkup(shown);
            const char* colour = RoutineIsMethod(shown) ? "#0000FF" : "#FF0000";
            return std::string("<span foreground=\"") + colour + "\">" + EscapeMarkup(shown) + "</span>";
        },
        18);
    lbFind.View().modify_font(Pango::FontDescription("DejaVu Sans Mono 10"));
    lbFind.View().add_events(Gdk::POINTER_MOTION_MASK | Gdk::BUTTON_RELEASE_MASK);
    lbFind.View().signal_motion_notify_event().connect(
        GuardedR<bool, GdkEventMotion*>(false, [this](GdkEventMotion* e) {
            lbFindMouseMove(lbFind.ItemAt(static_cast<int>(e->x), static_cast<int>(e->y)));
            return false;
        }));
    lbFind.View().signal_button_release_event().connect(
        GuardedR<bool, GdkEventButton*>(false, [this](GdkEventButton* e) {
            // Only the left button picks: the row under the pointer is selected and then handled
            // as a click.
            if (e->button != 1) return false;
            const int item = lbFind.ItemAt(static_cast<int>(e->x), static_cast<int>(e->y));
            if (item >= 0) lbFind.SetItemIndex(item);
            lbFindClick();
            return true;
        }),
        false);
    lbLineInfo.set_alignment(Gtk::ALIGN_RIGHT, Gtk::ALIGN_CENTER);
    lbFoundCount.set_alignment(Gtk::ALIGN_LEFT, Gtk::ALIGN_CENTER);
    pnFound.pack_start(lbFoundCount, Gtk::PACK_EXPAND_WIDGET, 4);
    pnFound.pack_end(lbLineInfo, Gtk::PACK_SHRINK, 4);
    pnFindBox.pack_start(lbFind, Gtk::PACK_EXPAND_WIDGET);
    pnFindBox.pack_start(pnFound, Gtk::PACK_SHRINK);
    pnFindBox.show_all();
    pnFind.add(pnFindBox);
    pnFind.set_border_width(1);
    // A page that goes out of view takes its popup along.
    TabEdit.signal_unmap().connect(Guarded([this] { HideFindPopup(); }));
}

void Tchild_Source::SetFilterPicture(bool open) {
    bnProcFilter.set_image(*Gtk::manage(
        new Gtk::Image(open ? Gtk::Stock::GO_UP : Gtk::Stock::GO_DOWN, Gtk::ICON_SIZE_MENU)));
}

void Tchild_Source::TakeLists(ProcLists lists, bool structure) {
    FRoutineList = std::move(lists.Routines);
    FRoutineLower = LoweredTexts(FRoutineList);
    FImplLine = lists.ImplLine;
    FIsProgram = lists.IsProgram;
    {
        // The filter text is emptied without refiltering the list that is about to be replaced.
        const auto setting = SetForScope(FSettingNavigation, true);
        cbProcs.set_text("");
        // Structure is replaced only for Pascal scans, so section and Basic lists leave the
        // structure combo as it was.
        if (structure) {
            FStructureList = std::move(lists.Structure);
            cbStruc.clear_items();
            for (const ProcEntry& e : FStructureList) cbStruc.append_text(MakeValidUtf8(e.Text));
        }
    }
    // An open popup shows the new list; a closed one holds nothing old.
    if (FindPopupShown())
        cbProcsChange();
    else
        lbFind.Clear();
}

// FIsProgram passes in the previous value, which ScanPascal keeps only for a text without lines.
void Tchild_Source::FillProcList() { TakeLists(ScanPascal(AdvMemo1.Lines(), FIsProgram), true); }

void Tchild_Source::FillSectionList() { TakeLists(ScanSections(AdvMemo1.Lines()), false); }

void Tchild_Source::FillBasicProclist() { TakeLists(ScanBasic(AdvMemo1.Lines()), false); }

void Tchild_Source::bnFillProcListClick() { FillProcList(); }

void Tchild_Source::JumpToLine(int index, int column) {
    AdvMemo1.SetFocus();
    // index is 0-based, as in ProcEntry, while JumpTo takes 1-based lines; a column of 0 or less
    // keeps the caret's column.
    AdvMemo1.JumpTo(index + 1, column > 0 ? column : AdvMemo1.CaretX());
    AdvMemo1.queue_draw();
}

void Tchild_Source::CaretToLine(int index, int topLine) {
    // The caret moves without scrolling the view, so that only the scroll to the top line is
    // left to do (two scrolls queued at once may leave the line at the bottom).
    const int line = std::clamp(index, 0, std::max(0, AdvMemo1.LineCount() - 1));
    const int column = AdvMemo1.CaretX();
    Glib::RefPtr<Gtk::TextBuffer> buffer = AdvMemo1.View().get_buffer();
    Gtk::TextIter it = buffer->get_iter_at_line(line);
    Gtk::TextIter end = it;
    if (!end.ends_line()) end.forward_to_line_end();
    // CaretX is 1-based: column 5 gives offset 4, cut at the line end so a shorter line puts the
    // caret at its end.
    it.set_line_offset(std::clamp(column - 1, 0, end.get_line_offset()));
    buffer->place_cursor(it);
    AdvMemo1.SetTopLine(topLine);
}

void Tchild_Source::cbStrucSelect() {
    const int i = cbStruc.get_active_row_number();
    // Bounds check for a combo row that has no entry in FStructureList.
    if (i >= 0 && i < static_cast<int>(FStructureList.size())) JumpToLine(FStructureList[i].Line);
}

void Tchild_Source::ShowRoutines(const std::vector<int>& indices) {
    std::vector<std::pair<std::string, int64_t>> items;
    items.reserve(indices.size());
    // The line is kept as the row's tag; lbFindClick and lbFindMouseMove read it back.
    for (int i : indices) items.emplace_back(FRoutineList[i].Text, FRoutineList[i].Line);
    lbFind.Assign(items);
    lbFoundCount.set_text(std::to_string(items.size()) + " Einträge");
}

void Tchild_Source::PlaceFindPopup() {
    Gtk::Widget* top = get_toplevel();
    Glib::RefPtr<Gdk::Window> topWindow = top ? top->get_window() : Glib::RefPtr<Gdk::Window>();
    if (!topWindow) return;
    int ox = 0, oy = 0, ex = 0, ey = 0, px = 0, py = 0, wx = 0, wy = 0;
    topWindow->get_origin(ox, oy);
    AdvMemo1.translate_coordinates(*top, 0, 0, ex, ey);
    cbProcs.translate_coordinates(*top, 0, 0, px, py);
    translate_coordinates(*top, 0, 0, wx, wy);
    // Screen placement: the left edge at the routine combo and the top at the editor's top. The
    // width is the page's width right of the combo minus 10; if that exceeds 650, the combo's own
    // width is used instead. For example, a 900-wide page with the combo at 200 gives 690, so the
    // combo's width.
    const int left = px - wx;
    int width = get_allocation().get_width() - left - 10;
    if (width > 650) width = cbProcs.get_allocation().get_width();
    // The height is the editor's height minus 20; the resize below keeps at least 50 by 40.
    const int height = AdvMemo1.get_allocation().get_height() - 20;
    pnFind.move(ox + px, oy + ey);
    pnFind.resize(std::max(width, 50), std::max(height, 40));
}

void Tchild_Source::ShowFindPopup() {
    if (FindPopupShown()) return;
    PlaceFindPopup();
    pnFind.show();
}

void Tchild_Source::HideFindPopup() {
    if (!FindPopupShown()) return;
    pnFind.hide();
    SetFilterPicture(false);
}

void Tchild_Source::cbProcsRightButtonClick() {
    // Toggles the popup. Opening shows every routine; closing empties the filter text without
    // refiltering. Either way focus returns to the entry.
    if (!FindPopupShown()) {
        SetFilterPicture(true);
        ShowFindPopup();
        ShowRoutines(FilterEntries(FRoutineLower, ""));
    } else {
        {
            const auto setting = SetForScope(FSettingNavigation, true);
            cbProcs.set_text("");
        }
        HideFindPopup();
    }
    cbProcs.grab_focus();
}

void Tchild_Source::cbProcsChange() {
    const std::string text = cbProcs.get_text();
    // An empty text does not open the popup, but the list is still refilled with every routine.
    if (!text.empty()) {
        SetFilterPicture(true);
        ShowFindPopup();
    }
    // Only fills the list: Down picks the first entry, Enter acts on a picked one.
    ShowRoutines(FilterEntries(FRoutineLower, text));
    // -1 puts the cursor at the end of the text.
    cbProcs.set_position(-1);
}

bool Tchild_Source::cbProcsKeyPress(guint keyval) {
    const int n = lbFind.Count();
    switch (keyval) {
        case GDK_Return:
        case GDK_KP_Enter:
            // Enter with nothing picked goes on to the entry.
            if (lbFind.ItemIndex() < 0) return false;
            lbFindClick();
            return true;
        case GDK_Down:
        case GDK_KP_Down:
            // Down from no pick, index -1, gives entry 0. Both arrows stop at the ends, so Up at
            // entry 0 stays at 0.
            if (n > 0) lbFind.SetItemIndex(std::min(lbFind.ItemIndex() + 1, n - 1));
            return n > 0;
        case GDK_Up:
        case GDK_KP_Up:
            if (n > 0) lbFind.SetItemIndex(std::max(lbFind.ItemIndex() - 1, 0));
            return n > 0;
        case GDK_Escape:
            // Closes the popup as the button does; with no popup the key goes on.
            if (!FindPopupShown()) return false;
            cbProcsRightButtonClick();
            return true;
        default:
            return false;
    }
}

void Tchild_Source::lbFindClick() {
    const int i = lbFind.ItemIndex();
    if (i < 0) return;
    // The line is read before lbFind.Clear below drops the rows.
    const int line = static_cast<int>(lbFind.Tag(i));
    HideFindPopup();
    {
        const auto setting = SetForScope(FSettingNavigation, true);
        cbProcs.set_text("");
    }
    lbFind.Clear();
    JumpToLine(line);
}

void Tchild_Source::lbFindMouseMove(int item) {
    if (item < 0 || item >= lbFind.Count()) return;
    if (lbFind.ItemIndex() != item) lbFind.SetItemIndex(item);
    // Tags are 0-based; the label shows the 1-based line.
    lbLineInfo.set_text("Zeile: " + std::to_string(lbFind.Tag(item) + 1));
}

void Tchild_Source::bnProcsInsideClick() {
    // Clearing FProcsInsideItems destroys the previous popup's items before the new ones are
    // added.
    FProcsInsideItems.clear();
    const std::vector<ProcEntry> items = NestedRoutines(AdvMemo1.Lines(), AdvMemo1.CaretY());
    for (const ProcEntry& e : items) {
        auto item = std::make_unique<Gtk::MenuItem>(MakeValidUtf8(e.Text), false);
        const int tag = e.Line;
        item->signal_activate().connect(Guarded([this, tag] { GotoLine1Click(tag); }));
        popProcsInside.append(*item);
        FProcsInsideItems.push_back(std::move(item));
    }
    popProcsInside.show_all();
    // An empty list shows no popup.
    if (!items.empty()) PopupUnderControl(bnProcsInside, popProcsInside, 0);
}

void Tchild_Source::GotoLine1Click(int tag) {
    CaretToLine(tag, std::max(tag, 1));
    AdvMemo1.SetFocus();
}

void Tchild_Source::RunGotoProc(const std::string& find, bool preselect) {
    GotoProcRequest r;
    r.Routines = FRoutineList;
    r.Lines = AdvMemo1.Lines();
    r.Find = find;
    // With a hook set, the request carries the routines, the lines and the search word, and the
    // preselection is bounded by the routine count. The hook's chosen line is used only when it
    // returns true with a line of 0 or more.
    if (GotoProcDialogHook()) {
        if (preselect) r.Preselect = GotoProcPreselect(r.Lines, AdvMemo1.CaretY(), static_cast<int>(FRoutineList.size()));
        if (GotoProcDialogHook()(r) && r.ChosenLine >= 0) JumpToLine(r.ChosenLine);
        return;
    }
    Gtk::Window* owner = host().DialogOwner();
    if (!owner) owner = dynamic_cast<Gtk::Window*>(get_toplevel());
    Tf_GotoProc dlg(owner);
    dlg.FillFromLines(r.Lines);
    if (!find.empty()) dlg.edFind.set_text(MakeValidUtf8(find));
    if (preselect) {
        // Without a hook the dialog fills itself from the lines, so its own item count bounds the
        // preselection.
        const int i = GotoProcPreselect(r.Lines, AdvMemo1.CaretY(), dlg.Count());
        if (i >= 0) dlg.SetItemIndex(i);
    }
    if (dlg.ShowModal() != Gtk::RESPONSE_OK) return;
    const int line = dlg.SelectedLine();
    if (line >= 0) JumpToLine(line);
}

void Tchild_Source::bnGotoProcClick() { RunGotoProc("", false); }

void Tchild_Source::GehezurmarkiertenMethode1Click() { RunGotoProc(AdvMemo1.WordAtCaret(), false); }

void Tchild_Source::AdvMemo1KeyUp(guint keyval, guint state) {
    const bool ctrlShift = (state & GDK_CONTROL_MASK) && (state & GDK_SHIFT_MASK);
    // Only Ctrl+Shift with Up or Down on key release opens the dialog. It searches for the word at
    // the caret and preselects the routine around the caret.
    if (!ctrlShift || (keyval != GDK_Up && keyval != GDK_Down)) return;
    RunGotoProc(AdvMemo1.WordAtCaret(), true);
}

}  // namespace qavi
