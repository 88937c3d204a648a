// Tchild_Source: the editor window of one open file, with the pages "Code", "Form" and
// "Form-Text". It loads the file in its encoding, saves it back the same way, offers Save As
// with an encoding choice, renames the file, keeps the fold state beside it and asks before
// a modified text is closed.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/comboboxentrytext.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>
#include <gtkmm/menu.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/notebook.h>
#include <gtkmm/togglebutton.h>
#include <gtkmm/window.h>

#include "common/FileUtil.h"
#include "common/ModalRun.h"
#include "common/Recovery.h"
#include "common/TextEncoding.h"
#include "editor/EditorHost.h"
#include "editor/ProcScanner.h"
#include "editor/SavedForm.h"
#include "platform/codeview/CodeView.h"
#include "platform/widgets/Events.h"
#include "platform/widgets/ListBox.h"
#include "platform/widgets/MenuTable.h"
#include "platform/widgets/ToolRow.h"

namespace qavi {

// Result of the last close query; read by the main window's close command.
extern bool LastCanClose;
// Set by the main window while it opens a file.
extern bool FileOpening;
// Set while the form-text editor must not take the focus.
extern bool NoFormTextFocus;
// The editor window activated last; none when it went away.
extern Tchild_Source* LastActivatedChild;

class Tchild_Source;

// What the go-to-routine dialog gets and gives back.
struct GotoProcRequest {
    std::vector<ProcEntry> Routines;  // the window's routine list
    std::vector<std::string> Lines;   // the code editor's lines the dialog lists
    std::string Find;                 // put into the dialog's edit
    int Preselect = -1;               // item of its list selected at start
    int ChosenLine = -1;              // on OK: the line (0-based) of the chosen item
};

// The pages of an editor window's pgWork, in their order.
struct WorkPage {
    enum : int { Code = 0, Form = 1, FormText = 2 };
};

class Tchild_Source : public Gtk::VBox {
public:
    explicit Tchild_Source(EditorHost* host = nullptr);
    ~Tchild_Source() override;  // FormDestroy
    Tchild_Source(const Tchild_Source&) = delete;
    Tchild_Source& operator=(const Tchild_Source&) = delete;

    // Loads FileName (Verb is not used; Mode "PAS" treats the file as Pascal source).
    // False when the file could not be loaded (the message is shown, the name stays unset).
    bool DoOpenFile(const std::string& Verb, const std::string& FileName, bool AddToRecent,
                    const std::string& Mode);
    // Saves in the recorded encoding; a file that does not exist goes through Save As.
    // False when nothing was written (cancelled or failed; the text stays modified).
    bool Save1Click();
    bool Speichernunter1Click(SaveAsSender sender);
    bool SpeichernunterANSI1Click();
    bool SpeichernunterUnicode1Click();
    void Umbenennen1Click();
    // The close query: true when the window may close.
    bool CanCloseFile();
    // Asks about each unsaved text ("Ja" saves it); false on "Abbrechen" or a failed save. The
    // texts answered "Nein" are added to discarded and stay modified until the caller drops them.
    bool AskToClose(std::vector<codeview::CodeView*>& discarded);
    bool FormCloseQuery();
    // The bytes a save of the code text (formText: of the form text) would write now, without a
    // question: a text the code page cannot hold is written as UTF-8, as "Ja" there does.
    std::string SaveBytes(bool formText) const;
    // Recovery copies against a crash: while a text is unsaved, its copy is written again at
    // most every RecoveryIntervalMs() after it changed (a timer, off the typing path); a save
    // or the window's end removes it.
    static unsigned& RecoveryIntervalMs();
    // Writes the copies of the unsaved texts now and leaves them for the next start (the close
    // of a signal). Returns a line for stderr per text: where it went, or why it could not.
    std::vector<std::string> KeepRecoveryCopies(const std::string& dataDir, std::time_t when);
    // The copy of the code text (formText: of the form text); for tests.
    const RecoveryFile& RecoveryCopyOf(bool formText) const { return FRecovery[formText ? 1 : 0]; }
    void RestoreFoldings(const std::string& F);
    void SaveFoldings(const std::string& F);
    void ComboBox1Change();
    void AdvMemo1Enter();

    const std::string& Caption() const { return FCaption; }
    // The fold file beside the source: its name with the extension ".cofold".
    std::string FoldFileName() const;
    // Shows or hides the pages "Form" and "Form-Text".
    void SetFormPagesVisible(bool on);
    bool FormPagesVisible() const;

    // Routine and structure lists; they show the text as it was at the last fill.
    void FillProcList();        // routines and structure of a Pascal file
    void FillSectionList();     // sections of an INI file
    void FillBasicProclist();   // routines of a Basic file
    void HideFindPopup();       // the routine filter popup pnFind
    void bnFillProcListClick();
    void cbStrucSelect();
    void cbProcsChange();
    void cbProcsRightButtonClick();  // opens or closes the popup
    // A key in cbProcs; true when it was used up.
    bool cbProcsKeyPress(guint keyval);
    void lbFindClick();
    void lbFindMouseMove(int item);
    void bnProcsInsideClick();
    void GotoLine1Click(int tag);
    // The go-to-routine dialog: plain, with the word at the caret, and from the keys
    // Ctrl+Shift+Up/Down (which also preselect an item).
    void bnGotoProcClick();
    void GehezurmarkiertenMethode1Click();
    void AdvMemo1KeyUp(guint keyval, guint state);
    // The caret on line index + 1 of the code editor (at column, 1-based; 0 keeps the column),
    // that line at the top once the editor has its size: every jump into the code goes here.
    void JumpToLine(int index, int column = 0);
    // The same with the caret in the first column (childSource_Methods.cpp).
    void JumpToLineStart(int index);
    // The method database: the class-member dialog and the import dialog.
    void bnFindClassClick();
    void ZurDatenbankhinzufgen1Click();
    bool FindPopupShown() const { return pnFind.get_visible(); }
    // Tests answer the go-to-routine dialog here instead of showing it; true = OK.
    static std::function<bool(GotoProcRequest&)>& GotoProcDialogHook();

    // ---- Bookmarks, position history, go to declaration (childSource_Nav.cpp) ----
    void RestoreBookmarks();    // this file's bookmarks from the position list
    // A mouse press on the button of bookmark n (1..9): left sets or goes, others clear.
    void bnPos2MouseDown(int n, guint button);
    void pmi_SetBookmarkClick(int n);  // Ctrl+K item n: bookmark n moves to the caret
    void PopCtrlKPopup();
    void PopBookmarkPopup();
    void bnBookmarkClick();
    void GehezuBookmark1Click();
    void ShowCtrlKMenu();              // the main window's "Lesezeichen setzen / Text einrücken"
    void GotoBookMark21Click(int tag);
    void GotoBookmark(int Line);       // Line: 0-based
    void DelAllbookmarks1Click();
    bool BookmarkButtonShownSet(int n) const;
    void setnavdata(const std::string& FileName, int Line);
    // Ctrl + left click on word: go to its declaration in the project's units.
    void AdvMemo1MouseUp(const std::string& word);
    void DateibeimCursorffnen1Click();
    void OpenThisFileNow(const std::string& FileName);
    // Brings the window showing fileName (opened when none does) to the front, the caret on
    // line (0-based) at the top, at column (1-based).
    void OpenFileAtLine(const std::string& fileName, int line, int column);

    // ---- Context menu, editing helpers, templates (childSource_Edit.cpp) ----
    Gtk::Menu& AdvPopupMenu1() { return AdvMemo1.ContextMenu(); }
    void Kopieren1Click();
    void KopiereaktiveZeile1Click();
    void MenuItem2Click();             // copy the routine around the caret
    void Ausschneiden1Click();
    void Einfgen1Click();
    void SucheBegriff1Click();
    void AlleZusammenfalten1Click();
    void AlleExpandieren1Click();
    void Allesmarkieren2Click();
    void Markierungaufheben1Click();
    void iTexteinrcken1Click();
    void uTextausrcken1Click();
    void AdvMemo1DblClick(bool shift);
    void lbCodeSelect();
    void SetCodePas();                 // template combo of Pascal files
    void azClick();
    // Saves the form text of the "Form-Text" page to FFormFileName.
    bool SaveFormText();
    // Puts the form text read from fileName on the "Form-Text" page. stamp is the file as it
    // was before reading, firstBad the offset of its first undecodable byte (npos: none).
    void SetFormText(const std::string& fileName, const std::string& text, const std::string& encoding,
                     LineBreak lineBreak, const FileStamp& stamp, size_t firstBad);

    // The editor that holds the page's form text: the code editor when the page's own file is
    // its form file (a form text opened as such, which is then loaded once), else AdvMemoDFM.
    codeview::CodeView& FormMemo() { return FOwnFormText ? AdvMemo1 : AdvMemoDFM; }
    const codeview::CodeView& FormMemo() const { return FOwnFormText ? AdvMemo1 : AdvMemoDFM; }
    int FormMemoPage() const { return FOwnFormText ? WorkPage::Code : WorkPage::FormText; }
    bool OwnFormText() const { return FOwnFormText; }

    // ---- "Form-Text" page ----
    // Refills FObjectLines and cbObjects from the form text.
    void FillObjectList();
    void cbObjectsSelect();           // an object chosen in the list
    void cbObjectsKeyUp();            // filters the list by the typed text
    void bnClearCbObjectsClick();
    void AdvMemoDFMDblClick();        // selects the caret line without its leading blanks
    void AdvMemoDFMEnter();
    // The caret of the form-text editor on line index + 1, that line at the top.
    void JumpToFormLine(int index);
    // The "Form" page's panel says text (process id of a viewer, or why nothing is shown).
    void SetViewerPanelText(const std::string& text);
    // A viewer runs for this window (the host panel's tag is set).
    bool ViewerRunning() const { return FViewerPid > 0 || FViewerWindow != 0 || FLiveViewer != nullptr; }
    // The viewer program with process id pid has ended: a later visit of "Form" starts it again.
    void ViewerProgramEnded(int pid);


    // A window without a host keeps its own state; the first member, so that it goes last.
    std::unique_ptr<EditorHost> FOwnHost;

    // ---- Controls ----
    Gtk::Notebook pgWork;
    Gtk::VBox TabEdit, TabDFMView, TabDFMText;
    Gtk::EventBox pnPasFunc;
    TToolRow pnPasFuncRow;  // gives up room with an arrow when the page is narrow
    Gtk::ToggleButton cf{"CF"}, az{"AZ"};
    Gtk::Button bnPos1{"1"}, bnPos2{"2"}, bnPos3{"3"}, bnPos4{"4"}, bnPos5{"5"}, bnPos6{"6"},
        bnPos7{"7"}, bnPos8{"8"}, bnPos9{"9"};
    Gtk::Button bnBookmark{"Zu Lesez."};
    Gtk::ComboBoxText lbCode;
    Gtk::Menu PopBookmark, PopCtrlK;
    NamedItems FMenuItems;  // the named items of PopCtrlK and AdvPopupMenu1
    std::vector<std::unique_ptr<Gtk::MenuItem>> FBookmarkItems;  // items of PopBookmark
    Gtk::ComboBoxText ComboBox1;
    Gtk::CheckButton cbWordWrap;
    TGiveWayRow pnNavigate;  // the two lists get narrower first
    Gtk::ComboBoxText cbStruc;
    Gtk::Entry cbProcs;
    Gtk::Button bnProcFilter, bnProcsInside{"v"}, bnFillProcList;
    Gtk::Window pnFind{Gtk::WINDOW_POPUP};
    Gtk::VBox pnFindBox;
    TListBox lbFind;
    Gtk::HBox pnFound;
    Gtk::Label lbFoundCount, lbLineInfo{"-"};
    Gtk::Menu popProcsInside;
    std::vector<std::unique_ptr<Gtk::MenuItem>> FProcsInsideItems;  // items of popProcsInside
    codeview::CodeView AdvMemo1;
    codeview::CodeView AdvMemoDFM;
    // Said above an editor whose text has lines too long to show whole.
    Gtk::Label lbLinesCut, lbFormLinesCut;
    Gtk::EventBox pnFileName;
    Gtk::HBox pnFileNameRow;
    Gtk::Label lbFileName, lbDFM{"-"};
    // "Form-Text" page: the object bar above AdvMemoDFM.
    Gtk::HBox pnObjectBar;
    Gtk::ToggleButton bnCodeFoldingObjects{"CF"};
    Gtk::ComboBoxEntryText cbObjects;
    Gtk::Button bnClearCbObjects{"x"}, bnUpdateDFMTest, bnSaveDFM{"Speichern"};
    // "Form" page: the host of the viewer, with its caption.
    Gtk::VBox pnVCLWindow;
    Gtk::Label pnVCLWindowCaption;
    Timer SwitchTimerVCL, SwitchTimerFMX, SwitchTimerLCL;

    // ---- Fields ----
    // The files' saved forms: the code text's and the form text's (FFormFileName).
    SavedForm FSaved, FFormSaved;
    // The names the code text's form is known by (see SavedForm for what each means).
    bool FIsUnicode() const { return FSaved.IsUnicode(); }
    std::string FEncodingName() const { return FSaved.EncodingName(); }
    const std::string& FFileEncoding() const { return FSaved.fileEncoding; }
    const std::string& FEncodingMode() const { return FSaved.forcedMode; }
    std::string FFormTextEncoding() const { return FormTextEncodingName(FFormSaved); }
    // Framework of the page's form ("VCL", "FMX", "LCL"), set by the conversion commands' refresh.
    std::string FConvertFrameWork;
    std::vector<std::string> FBookmarks;
    std::string FTempFormFile;
    std::string FViewerID;
    std::string FFileName;
    bool FOwnFormText = false;  // FFileName is its own form file
    std::string FFileSizeText;
    int32_t FImplLine = -1;
    bool FIsProgram = false;
    std::vector<std::string> FBookmarkWork;
    std::vector<std::string> FFoldBuffer;
    std::vector<ProcEntry> FRoutineList;
    std::vector<ProcEntry> FStructureList;
    std::string FSaveAsEncoding;        // encoder name of the next Unicode Save As
    std::string FFormFileName;
    codeview::CodeView* FActiveMemo = nullptr;
    std::vector<ProcEntry> FObjectLines;              // sorted; Line: 0-based index
    std::vector<int> FShownObjects;                   // entry of FObjectLines of each cbObjects item
    std::vector<std::string> FHandledViewerMessages;  // live viewer messages acted on
    std::string FLastSelectedNode;
    // The running viewer (the host panel's tag): a started viewer program while it runs, the
    // X window found for it, or the live viewer. pnVCLWindowHint: the LCL form file.
    int FViewerPid = 0;
    unsigned long FViewerWindow = 0;
    uint32_t FViewerLookupUntil = 0;  // tick count until which its window is looked for
    std::string pnVCLWindowHint;
    std::unique_ptr<Gtk::Widget> FLiveViewer;  // inside pnVCLWindow; goes before it
    // Handlers others connected to this window's controls; cut first when the window goes.
    std::vector<sigc::connection> FAttachedHandlers;

private:
    EditorHost& host() { return *FHost; }
    // Writes the code text to fileName; `encoder` may turn into "utf8" when the user chooses
    // so for characters code page 1252 cannot hold. False when nothing was written.
    bool WriteCode(const std::string& fileName, std::string& encoder);
    std::string SaveEncoder();
    void PutFileAtTopOfRecent();
    void SetFileName(const std::string& fileName);
    void SetComboItem(int index);
    bool ExecuteSaveDialog(ChooserRequest& r);  // a save dialog over the page
    void BuildNavigation();
    void BuildFormPages();  // the bar of "Form-Text" and the panel of "Form"
    // Takes over scanned lists; structure: also the structure list and cbStruc.
    void TakeLists(ProcLists lists, bool structure);
    void ShowRoutines(const std::vector<int>& indices);
    void PlaceFindPopup();
    void ShowFindPopup();
    void SetFilterPicture(bool open);
    void RunGotoProc(const std::string& find, bool preselect);
    void BuildBookmarks();  // buttons and menus of the bookmarks
    void BuildEditMenus();  // context menu, Ctrl+K items, template combo
    void ShowBookmarkButton(int n, bool set);
    // Changes the selected lines (the caret line without selection) in one undo step.
    void TransformLines(std::string (*change)(std::string_view));
    Gtk::Button* BookmarkButton(int n);
    // Caret on line index (0-based, its column kept), line topLine (1-based) at the top.
    void CaretToLine(int index, int topLine);
    static void ShowLinesCut(Gtk::Label& label, const codeview::CodeView& memo);
    void WireRecoveryCopies();
    void RefreshRecoveryCopies();  // the timer: copies of the changed unsaved texts
    codeview::CodeView& MemoOf(int text) { return text == 0 ? AdvMemo1 : AdvMemoDFM; }
    std::string RecoveryName(int text) const;  // the file a copy belongs to

    EditorHost* FHost;
    std::string FCaption = "Noname.pas";
    std::string FSaveDialogFilter = "Pascal files (*.pas)|*.pas|All files (*.*)|*.*";
    int FSaveDialogFilterIndex = 1;
    bool FSettingCombo = false;
    bool FSettingNavigation = false;
    bool FSettingCode = false;
    std::vector<std::string> FRoutineLower;  // FRoutineList lower-cased, for the filter
    // Recovery copies of the code text [0] and the form text [1]; their texts changed since.
    RecoveryFile FRecovery[2];
    bool FRecoveryStale[2] = {false, false};
    Timer FRecoveryTimer;
};

}  // namespace qavi
