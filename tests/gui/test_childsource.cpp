/*
 * Tests Tchild_Source, the editor page, opening and saving real files in a fresh temporary folder:
 * encodings and byte order marks, line breaks, bytes that are invalid in their encoding, files
 * changed or removed on disk, permission and size-limit failures, close questions, renaming, file
 * kinds and fold files. The fixture replaces message boxes, file choosers and the Unicode encoding
 * dialog with hooks. These take their answers from queues (answers, saveNames, unicodeChoice) and
 * record what they were shown, while FakeHost records what the page reports to its main window.
 * Each test fills the queues just before the call that uses them.
 */
#include <gtest/gtest.h>

#include <gtkmm/window.h>

#include <csignal>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <linux/capability.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "../plain_user.h"
#include "common/FileUtil.h"
#include "editor/FSaveUnicode.h"
#include "editor/childSource.h"
#include "forms/StructurePage.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Events.h"
#include "shell/Application.h"

using namespace qavi;
using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

// Stands in for the main window: the recent-file list, status panels, save button and tab caption
// are kept in plain fields, so tests can compare them after a call.
struct FakeHost : EditorHost {
    std::vector<std::string> recent;
    int itemIndex = -1;
    std::map<int, std::string> status;
    std::string tab;
    bool saveEnabled = true;

    int LastFilesIndexOf(const std::string& f) override {
        // A linear search that returns the index of the first equal entry, or -1 when the file is
        // not listed.
        for (size_t i = 0; i < recent.size(); ++i)
            if (recent[i] == f) return static_cast<int>(i);
        return -1;
    }
    // Inserts at i and shifts the later entries back by one.
    void LastFilesInsert(int i, const std::string& f) override { recent.insert(recent.begin() + i, f); }
    // The expected orders in the tests show how the page moves a file through the list by swapping
    // two entries.
    void LastFilesExchange(int a, int b) override { std::swap(recent[a], recent[b]); }
    void LastFilesSet(int i, const std::string& f) override { recent[i] = f; }
    void LastFilesSetItemIndex(int i) override { itemIndex = i; }
    void SetStatusText(int panel, const std::string& t) override { status[panel] = t; }
    void SetSaveButtonEnabled(bool on) override { saveEnabled = on; }
    void SetChildTabCaption(Tchild_Source*, const std::string& c) override { tab = c; }
};

// Root writes into any folder. While this object lives the calling thread does without the
// capabilities that allow it (effective set only, so they come back afterwards).
struct WithoutDacOverride {
    // ok stays false when capget or capset fails, and the destructor then restores nothing.
    bool ok = false;
    // Version 3 of the interface needs two data structs, the two 32-bit halves of the capability
    // set, and pid 0 means the calling thread.
    __user_cap_header_struct hdr{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved[2]{};
    WithoutDacOverride() {
        if (::syscall(SYS_capget, &hdr, saved) != 0) return;
        __user_cap_data_struct less[2] = {saved[0], saved[1]};
        // All three capabilities are numbered below 32, so they sit in the first data word. Only
        // the effective set is cleared and the permitted set is kept, which lets the destructor
        // raise them again.
        less[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        ok = ::syscall(SYS_capset, &hdr, less) == 0;
    }
    ~WithoutDacOverride() {
        if (ok) ::syscall(SYS_capset, &hdr, saved);
    }
};

class ChildSource : public ::testing::Test {
protected:
    fs::path dir;
    FakeHost host;
    std::vector<std::pair<MsgKind, std::string>> boxes;
    std::deque<MsgResult> answers;
    std::deque<std::string> saveNames;  // answers of the save dialogs; none left = cancel
    std::vector<ChooserRequest> saveRequests;
    int unicodeChoice = -1;             // item of TF_SaveUnicode; -1 = "Abbrechen"

    void SetUp() override {
        std::string t = (fs::temp_directory_path() / "qavi-child-XXXXXX").string();
        // Each test gets its own folder, which TearDown removes.
        dir = ::mkdtemp(t.data());
        // Unlike MessageRecorder, an empty queue gives Ok for every kind except YesNoCancel, which
        // gets Cancel. A YesNo box with nothing queued therefore counts as Ok.
        SetMessageHook([this](MsgKind k, const std::string& text) {
            boxes.emplace_back(k, text);
            if (answers.empty()) return k == MsgKind::YesNoCancel ? MsgResult::Cancel : MsgResult::Ok;
            MsgResult r = answers.front();
            answers.pop_front();
            return r;
        });
        // The request is recorded before files is filled in, so tests see what the chooser was
        // asked with: its start, title, filters and kind. Returning false acts as a cancelled
        // dialog.
        SetChooserHook([this](ChooserRequest& r) {
            saveRequests.push_back(r);
            if (saveNames.empty()) return false;
            r.files = {saveNames.front()};
            saveNames.pop_front();
            return true;
        });
        // Selecting the item and then calling lbEncodingClick goes the same way a user's choice
        // would. A negative choice returns false, which counts as cancelled.
        TF_SaveUnicode::ExecuteHook() = [this](TF_SaveUnicode& d) {
            if (unicodeChoice < 0) return false;
            d.lbEncoding.SetItemIndex(unicodeChoice);
            d.lbEncodingClick();
            return true;
        };
    }
    // Each hook captures this, so all three are cleared before the fixture is destroyed.
    void TearDown() override {
        SetMessageHook(nullptr);
        SetChooserHook(nullptr);
        TF_SaveUnicode::ExecuteHook() = nullptr;
        fs::remove_all(dir);
    }

    std::string Path(const std::string& name) const { return (dir / name).string(); }
    std::string Put(const std::string& name, const std::string& bytes) {
        std::ofstream(Path(name), std::ios::binary) << bytes;
        return Path(name);
    }
    // A failed read becomes a non-fatal failure naming the path, and an empty string is returned.
    std::string Bytes(const std::string& path) {
        std::string b;
        EXPECT_TRUE(ReadFileBytes(path, b)) << path;
        return b;
    }
    // The window is returned even when opening failed, so a test goes on to its own checks. The
    // optional mode is passed through to DoOpenFile.
    std::unique_ptr<Tchild_Source> Open(const std::string& path, const std::string& mode = "") {
        auto w = std::make_unique<Tchild_Source>(&host);
        EXPECT_TRUE(w->DoOpenFile("", path, true, mode)) << path;
        return w;
    }
    std::string CloseText(const std::string& name) const {
        return "Letze Änderungen in " + name + "\r\rnoch nicht gesichert.\r\rJetzt sichern?";
    }
};

// The UTF-8 byte order mark.
const std::string kBom8 = "\xEF\xBB\xBF";

TEST_F(ChildSource, SaveWritesTheFileBackAsItWasRead) {
    // An empty written means the file must come back byte for byte as it was read. markName is
    // what FEncodingName must report, empty for the cases without a mark.
    struct Case {
        const char* what;
        std::string bytes, markName, written;
    } cases[] = {
        {"UTF-8", "Gr\xC3\xBC\xC3\x9F" "e\n", "", ""},
        {"UTF-8 mark", kBom8 + "\xE2\x82\xAC x\n", "utf-8", ""},
        {"UTF-16 LE", "\xFF\xFE" "A\x00\x3D\xD8\x00\xDE\n\x00"s, "utf-16-little endian", ""},
        {"UTF-16 BE", "\xFE\xFF\x00" "A\xD8\x3D\xDE\x00\x00\n"s, "utf-16-big endian", ""},
        {"UTF-32 LE", "\xFF\xFE\x00\x00" "A\x00\x00\x00\x00\xF6\x01\x00\n\x00\x00\x00"s,
         "utf-32-little endian", ""},
        {"1252", "\x80 \x84\x93\x94 \x96 \xE4\xF6\xFC\xDF\n", "", ""},
        {"CR LF", "one\r\ntwo\r\n", "", ""},
        {"CR", "one\rtwo\r", "", ""},
        {"no final break", "one\ntwo", "", ""},
        {"empty", "", "", ""},
        {"one empty line", "\n", "", ""},
        {"empty lines", "\n\n", "", ""},
        {"tag of a marked form", "{%encoding ucs2le}\n\xC3\xA4\n", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto w = Open(Put("f.txt", c.bytes));
        // In the last case the encoding tag inside the text sets no encoding name: only a mark at
        // the start of the file does.
        EXPECT_EQ(w->FEncodingName(), c.markName);
        // rfind(kBom8, 0) tests whether the text starts with the mark. It must not, since the mark
        // stays outside the editor text.
        EXPECT_NE(w->AdvMemo1.GetText().rfind(kBom8, 0), 0u) << "the mark is not part of the text";
        ASSERT_TRUE(w->Save1Click());
        EXPECT_EQ(Bytes(Path("f.txt")), c.written.empty() ? c.bytes : c.written);
        EXPECT_FALSE(w->AdvMemo1.Modified());
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ChildSource, FormTextIsSavedInTheEncodingItWasReadIn) {
    auto w = Open(Put("Unit1.pas", "unit Unit1;\n"));
    struct Case {
        const char* encoding;
        std::string written;
    } cases[] = {
        {"cp1252", "object F: TForm\n  Caption = 'Gr\xFC\xDF'\nend\n"},
        {"utf8bom", kBom8 + "object F: TForm\n  Caption = 'Gr\xC3\xBC\xC3\x9F'\nend\n"},
        {"utf8", "object F: TForm\n  Caption = 'Gr\xC3\xBC\xC3\x9F'\nend\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding);
        w->FFormFileName = Path("Unit1.dfm");
        // The encoding a form text was read in is stored in FFormSaved, and SaveFormText writes in
        // it. The same editor text therefore comes out single-byte for cp1252, with a mark for
        // utf8bom and without one for utf8.
        w->FFormSaved = ReadFormTextForm(c.encoding, LineBreak::Lf, {}, false);
        w->AdvMemoDFM.SetText("object F: TForm\n  Caption = 'Gr\xC3\xBC\xC3\x9F'\nend\n");
        w->AdvMemoDFM.SetModified(true);
        ASSERT_TRUE(w->SaveFormText());
        EXPECT_EQ(Bytes(Path("Unit1.dfm")), c.written);
        EXPECT_FALSE(w->AdvMemoDFM.Modified());
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ChildSource, SaveAsChoosesTheEncodingForLaterSaves) {
    // A single-byte file with no mark, so it opens as non-Unicode.
    std::string src = Put("ansi.pas", "x := '\xE4';\n");
    auto w = Open(src);
    EXPECT_FALSE(w->FIsUnicode());

    // Items are numbered as the SaveUnicodeDialog test lists them: 0 gives utf8bom, 1 ucs2le and 2
    // ucs2be.
    unicodeChoice = 0;  // "UTF-8"
    saveNames = {Path("u8.pas")};
    ASSERT_TRUE(w->SpeichernunterUnicode1Click());
    EXPECT_EQ(Bytes(Path("u8.pas")), kBom8 + "x := '\xC3\xA4';\n");
    EXPECT_EQ(w->FEncodingName(), "utf8bom");
    EXPECT_EQ(w->FFileEncoding(), "utf8bom");
    EXPECT_EQ(w->FFileName, Path("u8.pas"));
    EXPECT_EQ(w->Caption(), "u8.pas");
    EXPECT_EQ(host.tab, "u8.pas");
    EXPECT_EQ(host.status[5], "utf8bom");
    // The chooser starts from the current file's full path.
    EXPECT_EQ(saveRequests.back().start, src) << "in the file's folder, with its name";
    EXPECT_EQ(saveRequests.back().kind, ChooserKind::SaveFile);
    EXPECT_TRUE(saveRequests.back().overwritePrompt);

    w->AdvMemo1.ReplaceText("y\n");
    ASSERT_TRUE(w->Save1Click());
    EXPECT_EQ(Bytes(Path("u8.pas")), kBom8 + "y\n") << "a later Save keeps the mark";

    unicodeChoice = 2;  // "UTF-16 big-endian"
    saveNames = {Path("u16.pas")};
    ASSERT_TRUE(w->SpeichernunterUnicode1Click());
    // Item 2 writes the big-endian mark FE FF and then 16-bit big-endian code units.
    EXPECT_EQ(Bytes(Path("u16.pas")), "\xFE\xFF\x00y\x00\n"s);

    unicodeChoice = -1;
    // With unicodeChoice -1 the encoding dialog is cancelled: the call returns false and the file
    // name stays the one from the last successful Save As.
    ASSERT_FALSE(w->SpeichernunterUnicode1Click());
    EXPECT_EQ(w->FFileName, Path("u16.pas")) << "a cancelled Save As changes nothing";
}

TEST_F(ChildSource, PlainSaveAsWritesAnsi) {
    // A UTF-16 little-endian file. A plain Save As converts it to cp1252 and drops its Unicode
    // state, so the later plain Save also writes single bytes.
    auto w = Open(Put("w.txt", "\xFF\xFE\xE4\x00\n\x00"s));
    ASSERT_TRUE(w->FIsUnicode());
    saveNames = {Path("a.txt")};
    ASSERT_TRUE(w->Speichernunter1Click(SaveAsSender::Other));
    EXPECT_EQ(Bytes(Path("a.txt")), "\xE4\n");
    EXPECT_FALSE(w->FIsUnicode());
    EXPECT_EQ(w->FEncodingName(), "cp1252");
    // The chooser gets one filter, built from the current file's extension.
    EXPECT_EQ(saveRequests.back().filters, (std::vector<FileFilter>{{".txt Dateien (*.txt)", {"*.txt"}}}));
    w->AdvMemo1.ReplaceText("\xC3\xB6\n");
    ASSERT_TRUE(w->Save1Click());
    EXPECT_EQ(Bytes(Path("a.txt")), "\xF6\n");
}

TEST_F(ChildSource, CharactersAnsiCannotHoldAskFirst) {
    // Yes saves as UTF-8 and switches the page to Unicode. No writes the characters that cannot be
    // stored as '?'. Cancel writes nothing and leaves the text modified.
    struct Case {
        MsgResult answer;
        bool saved;
        std::string bytes;
    } cases[] = {
        {MsgResult::Yes, true, "\xE2\x86\x92 \xC3\xA4\n"},
        {MsgResult::No, true, "? \xE4\n"},
        {MsgResult::Cancel, false, "\xE4\n"},
    };
    for (const auto& c : cases) {
        boxes.clear();
        // Each case reopens the same unmodified single-byte file, so every answer starts from the
        // same state.
        auto w = Open(Put("a.txt", "\xE4\n"));
        w->AdvMemo1.ReplaceText("\xE2\x86\x92 \xC3\xA4\n");
        answers = {c.answer};
        EXPECT_EQ(w->Save1Click(), c.saved);
        EXPECT_EQ(Bytes(Path("a.txt")), c.bytes);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].second,
                  "Die Datei enthält Zeichen, die in ANSI nicht gespeichert werden können. Als UTF-8 speichern?");
        EXPECT_EQ(w->AdvMemo1.Modified(), !c.saved);
        EXPECT_EQ(w->FIsUnicode(), c.answer == MsgResult::Yes);
    }
}

TEST_F(ChildSource, BinaryFormOpensAsText) {
    std::string expected;
    // QAVI_FIXTURES_DIR is a string literal joined with the relative path at compile time.
    ASSERT_TRUE(ReadFileBytes(QAVI_FIXTURES_DIR "/binary-forms/all-values.expected.txt", expected));
    std::string dfm;
    ASSERT_TRUE(ReadFileBytes(QAVI_FIXTURES_DIR "/binary-forms/all-values.dfm", dfm));
    auto w = Open(Put("Unit1.dfm", dfm));
    // Trailing spaces are ignored in the comparison. A line made only of spaces becomes empty,
    // because find_last_not_of returns npos and npos + 1 wraps around to 0.
    auto trimmed = [](std::vector<std::string> v) {
        for (auto& l : v) l.erase(l.find_last_not_of(' ') + 1);
        return v;
    };
    EXPECT_EQ(trimmed(w->AdvMemo1.Lines()), trimmed(SplitLines(expected)));
    ASSERT_TRUE(w->Save1Click());
    EXPECT_EQ(trimmed(SplitLines(Bytes(Path("Unit1.dfm")))), trimmed(SplitLines(expected)))
        << "saved as text";

    ASSERT_TRUE(ReadFileBytes(QAVI_FIXTURES_DIR "/binary-forms/bad-truncated.dfm", dfm));
    std::string bad = Put("Bad.dfm", dfm);
    Tchild_Source b(&host);
    boxes.clear();
    // A truncated binary form fails to open: exactly one message starting with the load-error
    // text, no file name, an empty editor and the file left untouched.
    EXPECT_FALSE(b.DoOpenFile("", bad, true, ""));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].second.rfind("Fehler beim Laden der Datei " + bad, 0), 0u);
    EXPECT_EQ(b.FFileName, "");
    EXPECT_EQ(b.AdvMemo1.LineCount(), 0);
    EXPECT_EQ(Bytes(bad), dfm);

    // A text form with a UTF-16 mark is text, though FF also starts the binary header.
    std::string utf16 = "\xFF\xFE";
    // Builds UTF-16 little-endian text by following each ASCII byte with a zero byte.
    for (char c : std::string("object F: TF\nend\n")) utf16 += std::string{c, '\0'};
    boxes.clear();
    auto t = Open(Put("Text16.dfm", utf16));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(t->AdvMemo1.Lines(), (std::vector<std::string>{"object F: TF", "end"}));
    ASSERT_TRUE(t->Save1Click());
    EXPECT_EQ(Bytes(Path("Text16.dfm")), utf16);
}

TEST_F(ChildSource, FailedSaveKeepsFileTextAndModifiedMark) {
    std::string f = Put("keep.txt", "old\n");
    auto w = Open(f);
    w->AdvMemo1.ReplaceText("a new text that is longer than the old one\n");

    // A full disk, simulated by a file-size limit below the new text's size.
    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the test
    // process. The limit and the handler are both restored right after the save.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // 10 bytes is more than the old file (4 bytes) but less than the new text (44 bytes), so only
    // writing the new text runs into the limit.
    small.rlim_cur = 10;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    bool saved = w->Save1Click();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    EXPECT_EQ(Bytes(f), "old\n");
    EXPECT_TRUE(w->AdvMemo1.Modified());
    EXPECT_EQ(w->AdvMemo1.GetText(), "a new text that is longer than the old one\n");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, MsgKind::Error);
    EXPECT_NE(boxes[0].second.find(f), std::string::npos);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1)
        << "no temporary file left behind";

    // Save As into a folder that is a file.
    Put("nofolder", "x");
    // The path goes through a regular file, so the file cannot be created there and the Save As
    // fails.
    saveNames = {Path("nofolder/new.txt")};
    EXPECT_FALSE(w->Speichernunter1Click(SaveAsSender::Ansi));
    EXPECT_EQ(w->FFileName, f);
    EXPECT_TRUE(w->AdvMemo1.Modified());
    // The second box is the error for this Save As, after the one from the limited save.
    EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(ChildSource, SaveIntoAReadOnlyFolderKeepsTheOldFile) {
    const std::string ro = Path("ro");
    fs::create_directory(ro);
    std::string f = Put("ro/keep.pas", "old\n");
    auto w = Open(f);
    w->AdvMemo1.ReplaceText("new\n");
    ::chmod(ro.c_str(), 0555);
    bool saved = true, savedAs = true;
    {
        WithoutDacOverride plain;
        const std::string probe = ro + "/probe";
        // If the capabilities could not be dropped, or the probe folder can still be created, the
        // permission is not enforced here. The folder mode is restored before GTEST_SKIP returns
        // from the test, and plain's destructor restores the capabilities.
        if (!plain.ok || ::mkdir(probe.c_str(), 0700) == 0) {
            ::rmdir(probe.c_str());
            ::chmod(ro.c_str(), 0755);
            GTEST_SKIP() << "the folder cannot be made read-only here";
        }
        saved = w->Save1Click();
        saveNames = {ro + "/other.pas"};
        savedAs = w->Speichernunter1Click(SaveAsSender::Ansi);
    }
    ::chmod(ro.c_str(), 0755);
    EXPECT_FALSE(saved);
    EXPECT_FALSE(savedAs);
    EXPECT_EQ(Bytes(f), "old\n");
    EXPECT_FALSE(fs::exists(ro + "/other.pas"));
    EXPECT_TRUE(w->AdvMemo1.Modified());
    EXPECT_EQ(w->FFileName, f);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].first, MsgKind::Error);
    EXPECT_EQ(boxes[0].second, "Die Datei " + f + " konnte nicht geschrieben werden: Keine Berechtigung");
    // ro still holds only keep.pas: neither the failed save nor the failed Save As left a file
    // behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(ro), fs::directory_iterator()), 1);
}

// Sets a file's modification time, so that a change within the same clock tick shows.
void SetMtime(const std::string& path, time_t t) {
    // ts[0] is the access time, which UTIME_OMIT leaves alone. ts[1] sets the modification time to
    // t whole seconds, and flag 0 follows symbolic links.
    struct timespec ts[2] = {{0, UTIME_OMIT}, {t, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), ts, 0);
}

const char* const kChanged = "Die Datei wurde außerhalb geändert. Trotzdem speichern?";

// ASCII text as UTF-16 little-endian with its mark.
std::string U16(const std::string& ascii) {
    std::string out = "\xFF\xFE";
    for (char ch : ascii) out += std::string{ch, '\0'};
    return out;
}

TEST_F(ChildSource, ReadOnlyFileIsRefusedAndSaveAsStillWorks) {
    ::chmod(dir.c_str(), 0777);
    const std::string f = Put("locked.pas", "old\n");
    ::chmod(f.c_str(), 0444);
    auto w = Open(f);
    w->AdvMemo1.ReplaceText("new\n");
    const std::string other = Path("other.pas");
    // The lambda reports the first check that failed as text, and an empty string means every
    // check held. outcome.ran is false when no user without root's rights was available.
    auto outcome = plainuser::Run([&]() -> std::string {
        if (w->Save1Click()) return "saved over a read-only file";
        if (!w->AdvMemo1.Modified()) return "the text lost its modified mark";
        if (boxes.size() != 1 || boxes[0].first != MsgKind::Error ||
            boxes[0].second != "Die Datei " + f + " konnte nicht geschrieben werden: Keine Berechtigung")
            return "message: " + (boxes.empty() ? std::string("none") : boxes.back().second);
        saveNames = {other};
        if (!w->Speichernunter1Click(SaveAsSender::Ansi)) return "Save As failed";
        if (Bytes(other) != "new\n") return "Save As wrote " + Bytes(other);
        return "";
    });
    if (!outcome.ran) GTEST_SKIP() << "no user without root's rights can be had here";
    EXPECT_EQ(outcome.failure, "");
    EXPECT_EQ(Bytes(f), "old\n");
    // The two entries are locked.pas and other.pas.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2)
        << "no temporary file left";
}

TEST_F(ChildSource, SizeLimitFailsTheSaveWithoutEndingTheProgram) {
    const std::string f = Put("big.pas", "old\n");
    auto w = Open(f);
    // 4097 bytes against the 1024-byte limit set in the lambda below.
    w->AdvMemo1.ReplaceText(std::string(4096, 'x') + "\n");
    auto outcome = plainuser::Run(
        [&]() -> std::string {
            IgnoreFileSizeSignal();  // as the program does at start-up
            struct rlimit small {1024, 1024};
            if (::setrlimit(RLIMIT_FSIZE, &small) != 0) return "setrlimit failed";
            if (w->Save1Click()) return "saved beyond the limit";
            if (!w->AdvMemo1.Modified()) return "the text lost its modified mark";
            if (boxes.size() != 1 || boxes[0].second != "Die Datei " + f + " konnte nicht geschrieben werden: Datei zu groß")
                return "message: " + (boxes.empty() ? std::string("none") : boxes.back().second);
            return "";
        },
        false);
    // Here the run is required rather than skipped.
    ASSERT_TRUE(outcome.ran);
    EXPECT_EQ(outcome.failure, "");
    EXPECT_EQ(Bytes(f), "old\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1)
        << "no temporary file left";
}

TEST_F(ChildSource, ChangedOnDiskAsksBeforeReplacing) {
    const std::string f = Put("Unit1.pas", "unit Unit1;\n");
    const std::string dfm = Put("Unit1.dfm", "object Form1: TForm1\nend\n");
    auto w = Open(f);
    // Finds Unit1.dfm beside the unit and loads it into AdvMemoDFM, which sets FFormFileName.
    TStructurePage::LoadFormTextOf(*w);
    ASSERT_EQ(w->FFormFileName, dfm);

    // Each page holds its memo by reference together with its save call, so the same steps run
    // once on the code text and once on the form text.
    struct Page {
        const char* what;
        std::string file;
        codeview::CodeView& memo;
        std::function<bool()> save;
    } pages[] = {
        {"code", f, w->AdvMemo1, [&] { return w->Save1Click(); }},
        {"form text", dfm, w->AdvMemoDFM, [&] { return w->SaveFormText(); }},
    };
    for (Page& p : pages) {
        SCOPED_TRACE(p.what);
        boxes.clear();
        p.memo.ReplaceText("mine\n");
        // Saved unasked while nobody else touched the file.
        ASSERT_TRUE(p.save());
        EXPECT_TRUE(boxes.empty());
        // Another program writes the same number of bytes at another time.
        Put(fs::path(p.file).filename().string(), "them\n");
        SetMtime(p.file, 1000000000);
        p.memo.ReplaceText("mine again\n");
        // No refuses: the save returns false, the file keeps the other program's bytes and the
        // text stays modified.
        answers = {MsgResult::No};
        EXPECT_FALSE(p.save());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].first, MsgKind::YesNo);
        EXPECT_EQ(boxes[0].second, kChanged);
        EXPECT_EQ(Bytes(p.file), "them\n");
        EXPECT_TRUE(p.memo.Modified());
        // Yes writes over the outside change.
        answers = {MsgResult::Yes};
        EXPECT_TRUE(p.save());
        EXPECT_EQ(Bytes(p.file), "mine again\n");
        EXPECT_FALSE(p.memo.Modified());
        // What this save wrote is the new state: no question next time.
        boxes.clear();
        p.memo.ReplaceText("third\n");
        EXPECT_TRUE(p.save());
        EXPECT_TRUE(boxes.empty());
    }
}

TEST_F(ChildSource, LineBreaksAreKeptThroughAnEditAndASave) {
    struct Case {
        const char* what;
        std::string name, bytes, written;
    } cases[] = {
        {"Windows unit", "u.pas", "unit U;\r\n\r\ninterface\r\nend.\r\n", "unit V;\r\n\r\ninterface\r\nend.\r\n"},
        {"Unix unit", "u.pas", "unit U;\ninterface\nend.\n", "unit V;\ninterface\nend.\n"},
        {"mixed: the majority", "u.pas", "unit U;\r\na\r\nb\n", "unit V;\r\na\r\nb\r\n"},
        {"no final break", "u.pas", "unit U;\r\nend.", "unit V;\r\nend."},
        {"old Mac", "u.txt", "unit U;\rend.\r", "unit V;\rend.\r"},
        {"UTF-16", "u.pas", U16("unit U;\r\nx\r\n"), U16("unit V;\r\nx\r\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto w = Open(Put(c.name, c.bytes));
        // SetLine has to set the modified mark, which is asserted next, for Save1Click to write.
        w->AdvMemo1.SetLine(0, "unit V;");
        ASSERT_TRUE(w->AdvMemo1.Modified());
        ASSERT_TRUE(w->Save1Click());
        EXPECT_EQ(Bytes(Path(c.name)), c.written);
    }

    // A form's text: read with CR LF, edited, saved with CR LF.
    const std::string pas = Put("Unit1.pas", "unit Unit1;\r\n");
    const std::string dfm = Put("Unit1.dfm", "object Form1: TForm1\r\n  Caption = 'A'\r\nend\r\n");
    auto w = Open(pas);
    TStructurePage::LoadFormTextOf(*w);
    ASSERT_EQ(w->FFormFileName, dfm);
    w->AdvMemoDFM.SetLine(1, "  Caption = 'B'");
    ASSERT_TRUE(w->SaveFormText());
    EXPECT_EQ(Bytes(dfm), "object Form1: TForm1\r\n  Caption = 'B'\r\nend\r\n");

    // A new file gets LF.
    Tchild_Source fresh(&host);
    // A page that never read a file has no break style of its own and writes LF. Having no name,
    // it saves through the chooser, which gets the queued name.
    fresh.AdvMemo1.ReplaceText("a\nb\n");
    saveNames = {Path("new.pas")};
    ASSERT_TRUE(fresh.Save1Click());
    EXPECT_EQ(Bytes(Path("new.pas")), "a\nb\n");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ChildSource, BadBytesWarnOnOpenAndTheFirstSaveAsks) {
    const char* const question =
        "Die Datei enthält Bytes, die in ihrer Kodierung ungültig sind. Sie werden als Ersatzzeichen "
        "(U+FFFD) gespeichert. Trotzdem speichern?";
    // offset counts bytes from the start of the file, mark included. With kBom8 the 3 mark bytes
    // plus "ab" give 5. For UTF-16 the 2 mark bytes plus two code units give 6 for the odd
    // trailing byte and 4 for the lone surrogate. saved holds each bad piece as U+FFFD in the
    // file's own encoding.
    struct Case {
        const char* what;
        std::string bytes;
        size_t offset;
        std::string saved;
    } cases[] = {
        {"1252 byte after a UTF-8 mark", kBom8 + "ab\xE4\n", 5, kBom8 + "ab\xEF\xBF\xBD\n"},
        {"odd trailing byte in UTF-16", "\xFF\xFE" "a\x00\n\x00" "b"s, 6, "\xFF\xFE" "a\x00\n\x00\xFD\xFF"s},
        {"lone surrogate", "\xFF\xFE" "a\x00\x3D\xD8\n\x00"s, 4, "\xFF\xFE" "a\x00\xFD\xFF\n\x00"s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        auto w = Open(Put("bad.txt", c.bytes));
        // Opening warns once, as an Info box naming the file and the first bad offset.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].first, MsgKind::Info);
        EXPECT_NE(boxes[0].second.find(Path("bad.txt")), std::string::npos);
        EXPECT_NE(boxes[0].second.find("das erste bei Byte " + std::to_string(c.offset) + ")"), std::string::npos)
            << boxes[0].second;

        // Unedited or edited, the first save asks; "Nein" writes nothing.
        answers = {MsgResult::No};
        EXPECT_FALSE(w->Save1Click());
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[1].first, MsgKind::YesNo);
        EXPECT_EQ(boxes[1].second, question);
        EXPECT_EQ(Bytes(Path("bad.txt")), c.bytes);
        answers = {MsgResult::Yes};
        EXPECT_TRUE(w->Save1Click());
        EXPECT_EQ(Bytes(Path("bad.txt")), c.saved);
        // The three boxes are the warning, the question answered No and the question answered Yes.
        // The next save asks nothing more.
        EXPECT_EQ(boxes.size(), 3u);
        EXPECT_TRUE(w->Save1Click());
        EXPECT_EQ(boxes.size(), 3u) << "asked once";
    }

    // The form text warns and asks the same way.
    const std::string pas = Put("Unit2.pas", "unit Unit2;\n");
    const std::string dfm = Put("Unit2.dfm", kBom8 + "object F: TF\n  Caption = '\xE4'\nend\n");
    auto w = Open(pas);
    boxes.clear();
    TStructurePage::LoadFormTextOf(*w);
    ASSERT_EQ(boxes.size(), 1u);
    // 29 is the 3 mark bytes, plus "object F: TF\n" (13), plus "  Caption = '" (13).
    EXPECT_NE(boxes[0].second.find("das erste bei Byte 29)"), std::string::npos) << boxes[0].second;
    answers = {MsgResult::No};
    EXPECT_FALSE(w->SaveFormText());
    EXPECT_EQ(boxes.back().second, question);
    answers = {MsgResult::Yes};
    EXPECT_TRUE(w->SaveFormText());
    EXPECT_EQ(Bytes(dfm), kBom8 + "object F: TF\n  Caption = '\xEF\xBF\xBD'\nend\n");
}

TEST_F(ChildSource, CloseQueryAnswers) {
    const std::string utf16 = "\xFF\xFE" "a\x00\n\x00"s;
    // No closes without saving, Cancel keeps the window and the modified text, and Yes saves in
    // the file's UTF-16 encoding with its mark.
    struct Case {
        MsgResult answer;
        bool mayClose, modified;
        std::string bytes;
    } cases[] = {
        {MsgResult::No, true, false, utf16},
        {MsgResult::Cancel, false, true, utf16},
        {MsgResult::Yes, true, false, "\xFF\xFE" "b\x00\n\x00"s},
    };
    for (const auto& c : cases) {
        boxes.clear();
        std::string f = Put("c.txt", utf16);
        auto w = Open(f);
        // An unmodified page closes without asking.
        EXPECT_TRUE(w->FormCloseQuery()) << "nothing to ask";
        EXPECT_TRUE(boxes.empty());
        w->AdvMemo1.ReplaceText("b\n");
        answers = {c.answer};
        EXPECT_EQ(w->FormCloseQuery(), c.mayClose);
        // LastCanClose has to agree with the returned answer.
        EXPECT_EQ(LastCanClose, c.mayClose);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].first, MsgKind::YesNoCancel);
        EXPECT_EQ(boxes[0].second, CloseText(f));
        EXPECT_EQ(w->AdvMemo1.Modified(), c.modified);
        EXPECT_EQ(w->AdvMemo1.GetText(), "b\n");
        EXPECT_EQ(Bytes(f), c.bytes);
    }
    // "Nein" to the code text, then "Abbrechen" to the form text: both stay as they were.
    const std::string unit = Put("u.pas", "unit u;\n"), form = Put("u.dfm", "object F: TF\nend\n");
    auto w = Open(unit);
    TStructurePage::LoadFormTextOf(*w);
    ASSERT_EQ(w->FFormFileName, form);
    w->AdvMemo1.ReplaceText("unit v;\n");
    w->AdvMemoDFM.ReplaceText("object G: TG\nend\n");
    boxes.clear();
    // The code text is asked about first and the form text second. No to the first and Cancel to
    // the second leaves both modified, writes nothing and refuses the close.
    answers = {MsgResult::No, MsgResult::Cancel};
    EXPECT_FALSE(w->FormCloseQuery());
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(w->AdvMemo1.Modified());
    EXPECT_TRUE(w->AdvMemoDFM.Modified());
    EXPECT_EQ(Bytes(unit), "unit u;\n");
}

TEST_F(ChildSource, CloseQueryYesOnANewFileAsksForAName) {
    Tchild_Source w(&host);
    // The name is set but no file exists, so Yes opens the name chooser. With saveNames empty the
    // chooser is cancelled and CanCloseFile returns false.
    w.FFileName = Path("Unit1.pas");  // a new file: named, not yet written
    w.AdvMemo1.ReplaceText("neu\n");
    answers = {MsgResult::Yes};
    EXPECT_FALSE(w.CanCloseFile()) << "name dialog cancelled: the window stays";
    EXPECT_TRUE(w.AdvMemo1.Modified());
    answers = {MsgResult::Yes};
    saveNames = {Path("Unit1.pas")};
    EXPECT_TRUE(w.CanCloseFile());
    EXPECT_EQ(Bytes(Path("Unit1.pas")), "neu\n");
    // For a file never written, the chooser starts from the extension alone.
    EXPECT_EQ(saveRequests.back().start, ".pas");
}

// A file removed on disk after it was opened is written again where it was (and the user is
// told); where that cannot be (a folder in its place, its folder gone) Save As offers the
// page's own folder and name, never ".pas".
TEST_F(ChildSource, SavingAFileRemovedOnDisk) {
    // The three ways a file can vanish after it was opened.
    enum class Gone { File, FolderInItsPlace, ItsFolder };
    for (Gone gone : {Gone::File, Gone::FolderInItsPlace, Gone::ItsFolder}) {
        SCOPED_TRACE(static_cast<int>(gone));
        fs::create_directories(dir / "sub");
        // A file name with non-ASCII characters, and single-byte content with CR LF, which the
        // save must keep.
        const std::string unit = Put("sub/Weg \xC3\xA4.pas", "unit Weg;\r\nGr\xF6\xDF" "e\r\n");
        auto w = Open(unit);
        fs::remove(unit);
        if (gone == Gone::FolderInItsPlace) fs::create_directory(unit);
        if (gone == Gone::ItsFolder) fs::remove_all(dir / "sub");
        w->AdvMemo1.ReplaceText("unit Weg;\n// \xC3\xA4\n");
        boxes.clear();
        saveRequests.clear();
        if (gone == Gone::File) {
            ASSERT_TRUE(w->Save1Click());
            EXPECT_TRUE(saveRequests.empty());
            EXPECT_EQ(Bytes(unit), "unit Weg;\r\n// \xE4\r\n");  // as a save writes it: 1252, CR LF
            EXPECT_FALSE(w->AdvMemo1.Modified());
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].second, "Die Datei " + unit + " war nicht mehr vorhanden und wurde neu angelegt.");
        } else {
            EXPECT_FALSE(w->Save1Click());  // the dialog cancelled: nothing written, the text kept
            ASSERT_EQ(saveRequests.size(), 1u);
            EXPECT_EQ(saveRequests[0].start, unit);
            // startNamesFile marks start as the old file's path, so the chooser offers that folder
            // and name rather than a bare extension.
            EXPECT_TRUE(saveRequests[0].startNamesFile);
            EXPECT_TRUE(w->AdvMemo1.Modified());
            EXPECT_TRUE(boxes.empty());
            saveNames = {Path("anders.pas")};
            ASSERT_TRUE(w->Save1Click());
            EXPECT_EQ(Bytes(Path("anders.pas")), "unit Weg;\r\n// \xE4\r\n");
            EXPECT_EQ(w->FFileName, Path("anders.pas"));
        }
        // A new page keeps its ".pas".
        Tchild_Source fresh(&host);
        fresh.FFileName = Path("sub/Unit1.pas");
        fresh.AdvMemo1.ReplaceText("neu\n");
        saveRequests.clear();
        // A page named but never written gets the ".pas" start without startNamesFile. saveNames
        // is empty here, so the chooser is cancelled.
        EXPECT_FALSE(fresh.Save1Click());
        ASSERT_EQ(saveRequests.size(), 1u);
        EXPECT_EQ(saveRequests[0].start, ".pas");
        EXPECT_FALSE(saveRequests[0].startNamesFile);
        // Removed so the next pass starts from an empty folder again.
        fs::remove_all(dir / "sub");
        fs::remove(Path("anders.pas"));
    }
}

TEST_F(ChildSource, Rename) {
    Tchild_Source none(&host);
    // A page with no file refuses to rename with a message.
    none.Umbenennen1Click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].second, "Es kann nur eine existierende Datei umbenannt werden!");

    std::string a = Put("a.pas", "unit a;\n");
    std::string other = Put("b.pas", "unit b;\n");
    Put("a.cofold", "");
    // a sits at index 1 of the recent list, and the rename must replace that entry in place, as
    // checked at the end.
    host.recent = {"x", a};
    auto w = Open(a);

    boxes.clear();
    saveNames = {other};
    // Choosing the existing b.pas asks a YesNo question. No leaves both files and the page's name
    // unchanged.
    answers = {MsgResult::No};
    w->Umbenennen1Click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, MsgKind::YesNo);
    EXPECT_EQ(Bytes(a), "unit a;\n");
    EXPECT_EQ(Bytes(other), "unit b;\n");
    EXPECT_EQ(w->FFileName, a);
    EXPECT_EQ(saveRequests.back().title, "Datei umbenennen");
    EXPECT_EQ(saveRequests.back().filters,
              (std::vector<FileFilter>{{"Dateityp *.pas", {"*.pas"}}, {"Alle Dateien", {"*.*"}}}));

    saveNames = {Path("c.pas")};
    w->Umbenennen1Click();
    EXPECT_FALSE(fs::exists(a));
    EXPECT_EQ(Bytes(Path("c.pas")), "unit a;\n");
    EXPECT_EQ(w->FFileName, Path("c.pas"));
    EXPECT_EQ(w->Caption(), "c.pas");
    EXPECT_EQ(host.tab, "c.pas");
    EXPECT_EQ(host.recent, (std::vector<std::string>{"x", Path("c.pas")}));
    EXPECT_TRUE(fs::exists(Path("a.cofold"))) << "the fold file is not renamed";
}

TEST_F(ChildSource, FileKinds) {
    // The combo values are row numbers, where -1 means no active row.
    enum { None = -1, Pascal = 3, Ini = 4, Xml = 5 };
    struct Case {
        std::string name, mode;
        int combo;
        bool cfDown, formPages;
    } cases[] = {
        {"U.PAS", "", Pascal, false, false},
        {"F.pas", "", Pascal, false, true},   // F.lfm lies beside it
        {"P.dpr", "", Pascal, false, false},
        {"f.dfm", "", Pascal, false, true},
        {"x.d", "", None, false, true},
        {"noext", "", None, false, true},
        {"p.dproj", "", Xml, false, true},
        {"s.ini", "", Pascal, true, true},     // the combo keeps its item
        {"m.bas", "", Pascal, true, true},
        {"t.txt", "PAS", Pascal, false, true},
    };
    // For a .pas file the form pages show only when a form file lies beside it: F.pas has F.lfm,
    // U.PAS has none.
    Put("F.lfm", "object F: TF\nend\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A non-empty mode overrides the extension: t.txt opens as Pascal with "PAS".
        auto w = Open(Put(c.name, "x\n"), c.mode);
        EXPECT_EQ(w->ComboBox1.get_active_row_number(), c.combo);
        EXPECT_EQ(w->cf.get_active(), c.cfDown);
        EXPECT_EQ(w->FormPagesVisible(), c.formPages);
        EXPECT_EQ(w->Caption(), c.name);
        EXPECT_EQ(w->lbFileName.get_text(), Path(c.name));
    }
    // Every case has its own name, so the list grows by one per file, and the last file opened is
    // at the front.
    EXPECT_EQ(host.recent.size(), std::size(cases)) << "each opened file went to the recent list";
    EXPECT_EQ(host.recent.front(), Path("t.txt"));
    // Reopening a listed file must not add it again. The returned window is thrown away at once.
    Open(Path("x.d"));
    EXPECT_EQ(host.recent.size(), std::size(cases)) << "a listed file is not added again";
}

TEST_F(ChildSource, XmlProjectFilesGetTheXmlHighlighter) {
    // The extension is matched regardless of case, as "BDSPROJ" shows.
    for (const char* name : {"a.lpi", "a.lps", "a.dproj", "a.groupproj", "a.BDSPROJ"}) {
        SCOPED_TRACE(name);
        auto w = Open(Put(name, "<Project>\n  <Version Value=\"12\"/>\n</Project>\n"));
        EXPECT_EQ(w->AdvMemo1.Highlighter(), codeview::HighlighterKind::Xml);
        // The Project element spans several lines and makes exactly one fold range.
        EXPECT_EQ(w->AdvMemo1.FoldRanges().size(), 1u) << "the element folds";
    }
    EXPECT_EQ(Open(Put("b.pas", "unit b;\n"))->AdvMemo1.Highlighter(), codeview::HighlighterKind::Pascal);
}

TEST_F(ChildSource, SeparatorCharactersSurviveAnEditAndASave) {
    const std::string text = "unit u;\n// a\xE2\x80\xA9" "b \xE2\x80\xA8 c \xC2\x85\nend.\n";
    auto w = Open(Put("u.pas", text));
    EXPECT_EQ(w->AdvMemo1.LineCount(), 3);
    w->AdvMemo1.SetCaret(3, 5);
    w->AdvMemo1.InsertText(" ");
    ASSERT_TRUE(w->Save1Click());
    // The inserted space lands after "end.", and the separator bytes are written back unchanged.
    EXPECT_EQ(Bytes(Path("u.pas")), "unit u;\n// a\xE2\x80\xA9" "b \xE2\x80\xA8 c \xC2\x85\nend. \n");
    // Undo takes back the insert, so the second save must give the original bytes exactly.
    w->AdvMemo1.Undo();
    ASSERT_TRUE(w->Save1Click());
    EXPECT_EQ(Bytes(Path("u.pas")), text);
}

TEST_F(ChildSource, FoldFileFollowsTheFoldButton) {
    std::string src = Put("u.pas", "unit u;\n");
    Put("u.cofold", "\n");
    auto w = Open(src);
    // An existing fold file beside the unit switches the fold button on when the file is opened.
    EXPECT_TRUE(w->cf.get_active()) << "a fold file turns folding on";
    EXPECT_EQ(w->FoldFileName(), Path("u.cofold"));
    ASSERT_TRUE(w->Save1Click());
    // A save writes the view's fold state and a newline to the fold file.
    EXPECT_EQ(Bytes(Path("u.cofold")), w->AdvMemo1.GetFoldState() + "\n");
    w->cf.set_active(false);
    ASSERT_TRUE(w->Save1Click());
    // With the button off, a save deletes the fold file.
    EXPECT_FALSE(fs::exists(Path("u.cofold")));

    saveNames = {Path("v.pas")};
    w->cf.set_active(true);
    // With the button on, a Save As writes a fold file beside the new name.
    ASSERT_TRUE(w->Speichernunter1Click(SaveAsSender::Other));
    EXPECT_TRUE(fs::exists(Path("v.cofold")));
}

TEST_F(ChildSource, FoldStateIsRestoredAndAMisfitIgnored) {
    const std::string text = "unit u;\ninterface\nimplementation\nprocedure A;\nbegin\n  x;\nend;\nend.\n";
    // A separate view with the same highlighter and text, folded at 4, gives the state string the
    // opened page must reproduce.
    codeview::CodeView folded;
    folded.SetHighlighter(codeview::HighlighterKind::Pascal);
    folded.SetText(text);
    folded.Fold(4);
    const std::string state = folded.GetFoldState();

    std::string src = Put("u.pas", text);
    Put("u.cofold", state + "\n");
    EXPECT_EQ(Open(src)->AdvMemo1.GetFoldState(), state);

    codeview::CodeView plain;
    plain.SetHighlighter(codeview::HighlighterKind::Pascal);
    plain.SetText(text);
    // A fold file that does not fit the text is ignored: the state equals that of an unfolded
    // view, and the text stays as read.
    Put("u.cofold", "999 7 bogus\n");
    auto w = Open(src);
    EXPECT_EQ(w->AdvMemo1.GetFoldState(), plain.GetFoldState());
    EXPECT_EQ(w->AdvMemo1.GetText(), text);
}

TEST_F(ChildSource, SaveMovesTheFileToTheTopOfTheRecentList) {
    std::string f = Put("r.txt", "r\n");
    host.recent = {"first", "second", f};
    auto w = Open(f);
    ASSERT_TRUE(w->Save1Click());
    // The order shows f swapped with the first entry rather than the others shifting down, and the
    // list selection moves to 0.
    EXPECT_EQ(host.recent, (std::vector<std::string>{f, "second", "first"}));
    EXPECT_EQ(host.itemIndex, 0);
    // After the save the host's save button is disabled.
    EXPECT_FALSE(host.saveEnabled);
}

TEST_F(ChildSource, ShowsOnItsOwn) {
    Gtk::Window win;
    Tchild_Source w(&host);
    win.add(w);
    win.show();
    // Pending events are run once, so the page's widgets are shown before they are checked.
    ProcessMessages();
    ASSERT_EQ(w.pgWork.get_n_pages(), 3);
    EXPECT_EQ(w.pgWork.get_tab_label_text(w.TabEdit), "Code");
    EXPECT_EQ(w.pgWork.get_tab_label_text(w.TabDFMView), "Form");
    EXPECT_EQ(w.pgWork.get_tab_label_text(w.TabDFMText), "Form-Text");
    EXPECT_EQ(w.pgWork.get_current_page(), 0);
    EXPECT_EQ(w.Caption(), "Noname.pas");
    EXPECT_TRUE(w.az.get_active());
    EXPECT_FALSE(w.cf.get_active());
    EXPECT_TRUE(w.bnPos9.get_visible());
    EXPECT_FALSE(w.ComboBox1.get_visible());
    EXPECT_EQ(w.ComboBox1.get_active_text(), "Pascal");
    w.AdvMemo1Enter();
    // Entering the code memo makes it the active memo and leaves status panel 5 empty for a page
    // without an encoding.
    EXPECT_EQ(host.status[5], "");
    EXPECT_EQ(w.FActiveMemo, &w.AdvMemo1);
    win.remove();
}

}  // namespace

namespace {
// A NUL byte is text to the loader; when the editor cannot hold it, the file must not be
// open under its name, or a save would write less than it had.
TEST_F(ChildSource, TextTheEditorCannotHoldIsNeverSavedOverTheFile) {
    // The s suffix keeps the NUL byte. Without it the string would end after "a".
    const std::string bytes = "a\0b\n"s;
    std::string f = Put("nul.txt", bytes);
    Tchild_Source w(&host);
    // Either outcome passes: all bytes are kept and saved back, or the open is refused with one
    // message and no file name, so a later save asks for a name. In both cases the file must be
    // unchanged.
    if (w.DoOpenFile("", f, true, "")) {
        EXPECT_EQ(w.AdvMemo1.GetText(), bytes);
        ASSERT_TRUE(w.Save1Click());
    } else {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(w.FFileName, "");
        w.AdvMemo1.ReplaceText("x\n");
        EXPECT_FALSE(w.Save1Click());  // asks for a name; the dialog is cancelled
    }
    EXPECT_EQ(Bytes(f), bytes);
}
}  // namespace

TEST(SaveUnicodeDialog, ItemsGiveEncoderNames) {
    // The dialog is built with a null owner.
    TF_SaveUnicode d(nullptr);
    EXPECT_EQ(d.get_title(), "Als Unicode-Datei speichern...");
    EXPECT_EQ(d.lbEncoding.Items(),
              (std::vector<std::string>{"UTF-8", "UTF-16 little-endian", "UTF-16 big-endian"}));
    EXPECT_EQ(d.EncoderName(), "utf8bom");
    d.lbEncoding.SetItemIndex(1);
    EXPECT_EQ(d.EncoderName(), "ucs2le");
    d.lbEncoding.SetItemIndex(2);
    EXPECT_EQ(d.EncoderName(), "ucs2be");
    d.lbEncoding.SetItemIndex(-1);
    // Index -1 keeps the name of the last selected item rather than resetting it.
    EXPECT_EQ(d.EncoderName(), "ucs2be") << "no selection keeps the name";
    EXPECT_FALSE(d.edFileName.get_visible());
    EXPECT_FALSE(d.bnFileName.get_visible());
}
