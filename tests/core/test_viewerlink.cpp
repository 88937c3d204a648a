/*
 * Tests how a unit's form is handed to a viewer: building and parsing the viewer start string,
 * choosing PeekVCL, PeekFMX or the live LCL viewer from the form files and programs that exist,
 * parsing and posting the id-prefixed messages, and locating objects and handlers in form and unit
 * text. Choose replaces the file system with a set of paths, so each decision case is a plain list
 * of the files present. The message tests share the globals ViewerMessageCounter and
 * LCLViewerMessage, so they read the counter first instead of assuming a start value.
 */
#include <gtest/gtest.h>

#include <set>

#include "common/uCommon.h"
#include "editor/FormTextLines.h"
#include "forms/ViewerLink.h"

using namespace qavi;

namespace {

// Window id that a message must begin with to be accepted.
const std::string kId = "{0B5A1C2D-1111-2222-3333-444455556666}";

// The unit /p/Unit1.pas with the files in `present` beside it; programs live in /app.
FormViewerChoice Choose(std::set<std::string> present) {
    // The first callback maps the unit to a file with the given extension and returns the path
    // only if it is in present; the second checks a program path; the third places programs under
    // /app.
    return ChooseFormViewer(
        "/p/Unit1.pas",
        [&](const std::string& f, const std::string& ext) {
            const std::string want = ChangeFileExt(f, ext);
            return present.count(want) > 0 ? want : std::string();
        },
        [&](const std::string& f) { return present.count(f) > 0; },
        [](const std::string& name) { return "/app/" + name; });
}

}  // namespace

TEST(ViewerStart, StringArgumentsAndFields) {
    // The start string quotes the whole "File=...,RunTimeView=True,ID=..." text.
    EXPECT_EQ(ViewerStartString("/p/Unit1.dfm", kId), "\"File=/p/Unit1.dfm,RunTimeView=True,ID=" + kId + "\"");
    // One argument without the quotes: blanks and quotes in the path cannot split it.
    EXPECT_EQ(ViewerProgramArgs("/app/PeekVCL.exe", "/my forms/\"x\".dfm", kId),
              (std::vector<std::string>{"/app/PeekVCL.exe", "File=/my forms/\"x\".dfm,RunTimeView=True,ID=" + kId}));
    // The quoted and the unquoted form parse back to the same fields.
    for (const std::string& start : {ViewerStartString("/p/U.lfm", kId), ViewerProgramArgs("x", "/p/U.lfm", kId)[1]}) {
        const ViewerStartFields f = ParseViewerStartString(start);
        EXPECT_EQ(f.File, "/p/U.lfm");
        EXPECT_EQ(f.RunTimeView, "True");
        EXPECT_EQ(f.ID, kId);
    }
}

TEST(ViewerStart, FormPageDecisionTable) {
    struct Case {
        std::set<std::string> present;
        FormViewerKind kind;
        std::string form, program, title;
    };
    const std::string dfm = "/p/Unit1.dfm", sfm = "/p/Unit1.sfm", fmx = "/p/Unit1.fmx", lfm = "/p/Unit1.lfm";
    const std::string vcl = "/app/PeekVCL.exe", fmxp = "/app/PeekFMX.exe";
    // Each row is one set of files present. VCL forms (.dfm, .sfm) need PeekVCL and FMX forms need
    // PeekFMX. A .dfm wins over an .lfm only when PeekVCL exists; otherwise the .lfm goes to the
    // live viewer, which has no program or title. An .fmx with only PeekVCL gets no viewer.
    const Case cases[] = {
        {{dfm, vcl}, FormViewerKind::PeekVCL, dfm, vcl, "VCLWindowDisplay"},
        {{sfm, vcl}, FormViewerKind::PeekVCL, sfm, vcl, "VCLWindowDisplay"},
        {{fmx, fmxp}, FormViewerKind::PeekFMX, fmx, fmxp, "FMXWindowDisplay"},
        {{fmx, vcl}, FormViewerKind::None, "", "", ""},
        {{lfm}, FormViewerKind::LiveLCL, lfm, "", ""},
        {{dfm, lfm, vcl}, FormViewerKind::PeekVCL, dfm, vcl, "VCLWindowDisplay"},
        {{dfm, lfm}, FormViewerKind::LiveLCL, lfm, "", ""},  // no PeekVCL: the live viewer
        {{dfm, fmx, fmxp}, FormViewerKind::PeekFMX, fmx, fmxp, "FMXWindowDisplay"},
        {{dfm}, FormViewerKind::None, "", "", ""},
        {{}, FormViewerKind::None, "", "", ""},
    };
    for (const Case& k : cases) {
        const FormViewerChoice c = Choose(k.present);
        SCOPED_TRACE(::testing::PrintToString(std::vector<std::string>(k.present.begin(), k.present.end())));
        EXPECT_EQ(c.Kind, k.kind);
        EXPECT_EQ(c.FormFile, k.form);
        EXPECT_EQ(c.Program, k.program);
        EXPECT_EQ(c.Title, k.title);
        // A reason is given exactly when no viewer was chosen.
        EXPECT_EQ(c.Reason.empty(), k.kind != FormViewerKind::None);
    }
    // A missing program is named by the full path from the program callback.
    EXPECT_EQ(Choose({dfm}).Reason, "Das Formular kann nicht gezeigt werden: das Anzeigeprogramm /app/PeekVCL.exe fehlt.");
    EXPECT_EQ(Choose({fmx}).Reason, "Das Formular kann nicht gezeigt werden: das Anzeigeprogramm /app/PeekFMX.exe fehlt.");
    EXPECT_EQ(Choose({}).Reason, "Zu dieser Datei gibt es keine Formulardatei (.dfm, .sfm, .fmx oder .lfm).");
}

TEST(LCLViewerMessages, Table) {
    // The live viewer keeps the closing quote of the start string in its id.
    const std::string viewer = kId + "\"";
    struct Case {
        std::string message;
        LCLViewerRequest::Kind action;
        std::string key, name;
    };
    // Messages read "<id>:<counter><sep><name>", and the id is accepted with or without the
    // closing quote. ':' asks for a handler, or for an object when the name has the "Name (Class)"
    // form; '@' names a node, and SWAPF12 is its own action. The key is everything after the id's
    // colon, and the name is trimmed and cut before " (". Another window's id gives None with an
    // empty key, and a counter without a name gives None but keeps its key.
    const Case cases[] = {
        {viewer + ":7:Button1Click", LCLViewerRequest::Handler, "7:Button1Click", "Button1Click"},
        {kId + ":8: Button1Click ", LCLViewerRequest::Handler, "8: Button1Click ", "Button1Click"},
        {viewer + ":9:Button1 (TButton)", LCLViewerRequest::Object, "9:Button1 (TButton)", "Button1"},
        {viewer + ":10@Panel2", LCLViewerRequest::Node, "10@Panel2", "Panel2"},
        {viewer + ":11@SWAPF12", LCLViewerRequest::SwapF12, "11@SWAPF12", "SWAPF12"},
        {"{99999999-0000-0000-0000-000000000000}\":12@Panel2", LCLViewerRequest::None, "", ""},  // another window's
        {"", LCLViewerRequest::None, "", ""},
        {viewer + ":", LCLViewerRequest::None, "", ""},
        {viewer + ":13:", LCLViewerRequest::None, "13:", ""},
        {"no colon at all", LCLViewerRequest::None, "", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.message);
        const LCLViewerRequest r = ParseLCLViewerMessage(k.message, kId);
        EXPECT_EQ(r.Action, k.action);
        EXPECT_EQ(r.Key, k.key);
        EXPECT_EQ(r.Name, k.name);
    }
    // The key is cut at 255 bytes on a character boundary.
    const std::string longName(300, 'A');
    // The "1@" prefix counts toward the limit: 300 letters are cut so the key is exactly 255
    // bytes.
    EXPECT_EQ(ParseLCLViewerMessage(kId + ":1@" + longName, kId).Key.size(), 255u);
    // "1@" plus 252 letters is 254 bytes, and the two-byte ä would make 256, so the whole
    // character is dropped and the key stays at 254.
    EXPECT_EQ(ParseLCLViewerMessage(kId + ":1@" + std::string(252, 'a') + "\xC3\xA4", kId).Key.size(), 254u);
}

TEST(LCLViewerMessages, PostCountsUp) {
    // Other tests may have posted already, so the expected counts are taken relative to the
    // current counter.
    const int32_t before = ViewerMessageCounter;
    // Each post increments the counter first, then stores the id, a colon, the count, the
    // separator and the name in LCLViewerMessage.
    PostLCLViewerMessage("X", '@', "Button1");
    EXPECT_EQ(LCLViewerMessage, "X:" + std::to_string(before + 1) + "@Button1");
    PostLCLViewerMessage("X", ':', "Button1Click");
    EXPECT_EQ(LCLViewerMessage, "X:" + std::to_string(before + 2) + ":Button1Click");
    // Two equal clicks are two messages: their keys differ.
    EXPECT_NE(ParseLCLViewerMessage("X:1@B", "X").Key, ParseLCLViewerMessage("X:2@B", "X").Key);
}

TEST(FormTextLines, ObjectListAndLookups) {
    const std::vector<std::string> form = {
        "object Form1: TForm1",         // 0
        "  object Button10: TButton",   // 1
        "    Caption = 'object x'",     // 2
        "  end",                        // 3
        "  inherited Button1: TButton", // 4
        "  end",                        // 5
        "  OBJECT Alpha: TLabel",       // 6
        "  end",                        // 7
        "end",                          // 8
    };
    // Each entry holds a trimmed line and its index, and the list is sorted by text without regard
    // to case.
    const std::vector<ProcEntry> objects = CollectObjectLines(form);
    EXPECT_EQ(objects, (std::vector<ProcEntry>{{"Caption = 'object x'", 2},
                                               {"inherited Button1: TButton", 4},
                                               {"OBJECT Alpha: TLabel", 6},
                                               {"object Button10: TButton", 1},
                                               {"object Form1: TForm1", 0}}));
    // A name is an object's whole name: "Button1" is not Button10; inherited objects count.
    EXPECT_EQ(FindObjectEntry(objects, "button10"), 3);
    EXPECT_EQ(FindObjectEntry(objects, "Button1"), 1);
    // Names match whole: Button1 does not find Button10, even when Button10 is the only object.
    EXPECT_EQ(FindObjectEntry(CollectObjectLines({"  object Button10: TButton"}), "Button1"), -1);
    EXPECT_EQ(FindObjectEntry(objects, "Alpha"), 2);
    EXPECT_EQ(FindObjectEntry(objects, ""), -1);
    // The name is the word before the colon, after any object or inherited keyword; text after the
    // class is ignored.
    EXPECT_EQ(ObjectNameInText("  inherited Button1: TButton"), "Button1");
    EXPECT_EQ(ObjectNameInText("Page1: TPage (Seite 1)"), "Page1");

    const std::vector<ProcEntry> routines = {{"TForm1.Button1Click(Sender: TObject)", 3},
                                             {"TForm1.Button1Click(Sender: TObject)", 20},
                                             {"TForm1.FormCreate", 30}};
    EXPECT_EQ(FindHandlerEntry(routines, 10, "Button1Click"), 1);  // the interface line is skipped
    EXPECT_EQ(FindHandlerEntry(routines, -1, "Button1Click"), 0);
    EXPECT_EQ(FindHandlerEntry(routines, 10, "Missing"), -1);
    EXPECT_EQ(FindHandlerEntry(routines, 10, ""), -1);
}
