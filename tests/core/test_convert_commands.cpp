/*
 * Checks the helpers behind the form-conversion commands: which framework a unit's form belongs
 * to, the German captions and targets of the convert buttons and menus, and which form-file lines
 * are events. It also checks how an object block and its name are taken from a form, and how the
 * external viewer programs are started with their arguments. Further cases cover the private
 * exchange folder, the small test form wrapped around converted output, and a convert session
 * built from a block, two frameworks and a rule list. Files are laid out in a temporary directory,
 * so detection runs against real names on disk, including upper-case extensions and a folder named
 * like a form file.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "common/uCommon.h"
#include "forms/ConvertCommands.h"
#include "forms/EventHandlers.h"
#include "forms/ConvertLists.h"
#include "test_project_util.h"

using namespace qavi;

namespace {
using Lines = std::vector<std::string>;
}

// Without a project, the framework comes from the form file beside the unit: a .dfm alone gives
// VCL, an .fmx gives FMX, and an .lfm next to a .dfm gives LCL. With a project its framework wins,
// and "None" gives "". The captions then name the two other frameworks in the order FMX, VCL, LCL,
// skipping the source. An empty framework leaves the target out and the LCL menu caption empty.
TEST(ConvertCommands, FrameWorkAndCaptions) {
    projtest::TempDir dir;
    dir.Write("vcl/Unit1.pas");
    dir.Write("vcl/Unit1.dfm");
    dir.Write("both/Unit1.pas");
    dir.Write("both/Unit1.dfm");
    dir.Write("both/Unit1.lfm");
    dir.Write("fmx/Unit1.pas");
    dir.Write("fmx/Unit1.fmx");
    dir.Write("none/Unit1.pas");
    dir.Write("upper/UNIT1.PAS");  // copied from Windows
    dir.Write("upper/UNIT1.DFM");
    dir.Write("upper/UNIT1.Lfm");
    std::filesystem::create_directories(dir / "folder/Unit1.dfm");  // a folder is no form file
    dir.Write("folder/Unit1.pas");
    struct Case {
        std::string file;
        bool project;
        std::string projectFw, previous;
        std::string fw, conv1, conv2, copy, toLcl;
    };
    const std::vector<Case> cases = {
        {"vcl/Unit1.pas", false, "", "", "VCL", "Konv. zu FMX", "Konv. zu LCL",
         "Kopieren und zu FMX konvertieren (Dialog)...", "Kopieren und zu LCL konvertieren (Dialog)..."},
        {"both/Unit1.pas", false, "", "", "LCL", "Konv. zu FMX", "Konv. zu VCL",
         "Kopieren und zu FMX konvertieren (Dialog)...", "Kopieren und zu VCL konvertieren (Dialog)..."},
        {"fmx/Unit1.pas", false, "", "", "FMX", "Konv. zu VCL", "Konv. zu LCL",
         "Kopieren und zu VCL konvertieren (Dialog)...", "Kopieren und zu LCL konvertieren (Dialog)..."},
        {"vcl/Unit1.pas", true, "LCL", "", "LCL", "Konv. zu FMX", "Konv. zu VCL",
         "Kopieren und zu FMX konvertieren (Dialog)...", "Kopieren und zu VCL konvertieren (Dialog)..."},
        {"vcl/Unit1.pas", true, "None", "", "", "Konv. zu ", "Konv. zu ", "Kopieren und konvertieren (Dialog)...", ""},
        {"none/Unit1.pas", false, "", "FMX", "FMX", "Konv. zu VCL", "Konv. zu LCL",
         "Kopieren und zu VCL konvertieren (Dialog)...", "Kopieren und zu LCL konvertieren (Dialog)..."},
        {"folder/Unit1.pas", false, "", "", "", "Konv. zu ", "Konv. zu ", "Kopieren und konvertieren (Dialog)...", ""},
        {"upper/UNIT1.PAS", false, "", "", "LCL", "Konv. zu FMX", "Konv. zu VCL",
         "Kopieren und zu FMX konvertieren (Dialog)...", "Kopieren und zu VCL konvertieren (Dialog)..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " " + c.projectFw);
        // The project flag decides whether projectFw or the files on disk are asked; previous is
        // the answer for a unit that has no form file.
        const std::string fw = DetectFrameWork(dir / c.file, c.project, c.projectFw, c.previous);
        EXPECT_EQ(fw, c.fw);
        // Captions depend only on the target list, so units with the same framework get the same
        // texts.
        const ConvCaptions cap = CaptionsFor(TargetsOf(fw));
        EXPECT_EQ(cap.bnConv1, c.conv1);
        EXPECT_EQ(cap.bnConv2, c.conv2);
        EXPECT_EQ(cap.mnu_CopyAndConvert, c.copy);
        EXPECT_EQ(cap.mnu_ConvertToLCL, c.toLcl);
    }
    const ConvCaptions v = CaptionsFor(TargetsOf("VCL"));
    EXPECT_EQ(v.mnu_ConvertImageList, "TImageList zu FMX konvertieren...");
    EXPECT_EQ(v.mnu_ConvertTreeView, "TTreeView zu FMX konvertieren...");
    // With no framework no target is named, so the image list and tree view captions lose their
    // "zu ..." part.
    const ConvCaptions n = CaptionsFor(TargetsOf(""));
    EXPECT_EQ(n.mnu_ConvertImageList, "TImageList konvertieren...");
    EXPECT_EQ(n.mnu_ConvertTreeView, "TTreeView konvertieren...");
}

TEST(ConvertCommands, TargetFromCaption) {
    struct Case {
        std::string caption, previous, target;
    };
    // The target is found by looking for each framework name in the caption, so any text holding
    // one counts. A caption naming none returns previous, and with previous empty the result is
    // empty.
    for (const Case& c : std::vector<Case>{
             {"Kopieren und zu FMX konvertieren (Dialog)...", "", "FMX"},
             {"Kopieren und zu VCL konvertieren (Dialog)...", "FMX", "VCL"},
             {"Kopieren und zu LCL konvertieren (Dialog)...", "", "LCL"},
             {"Kopieren und konvertieren (Dialog)...", "VCL", "VCL"},
             {"Kopieren und Konvertieren (Dialog)", "", ""},
             {"FMX VCL", "", "VCL"},  // the last test that hits wins
         })
        EXPECT_EQ(TargetFromCaption(c.caption, c.previous), c.target) << c.caption;
    // Converting a framework to itself, or from an empty one, has no type index and yields -1.
    EXPECT_EQ(ConvertTypeIndex("VCL", "FMX"), 0);
    EXPECT_EQ(ConvertTypeIndex("LCL", "VCL"), 5);
    EXPECT_EQ(ConvertTypeIndex("VCL", "VCL"), -1);
    EXPECT_EQ(ConvertTypeIndex("", "FMX"), -1);
    // The headers list the two property columns and then the two value columns, source first and
    // target second in each pair.
    const auto h = ConvertHeaderCaptions("FMX", "LCL");
    EXPECT_EQ(h, (std::array<std::string, 4>{"Eigenschaft FMX", "Eigenschaft LCL", "Wert FMX", "Wert LCL"}));
}

TEST(ConvertCommands, EventLines) {
    struct Case {
        std::string line;
        bool event;
    };
    // The rows show that the mark sits in the name part. "On" or "Before" after a blank or a dot,
    // before the "=", counts, even in OnlyNumbers or in a quoted continuation line. The same text
    // found only in the value, or on a line with no "=", is no event.
    for (const Case& c : std::vector<Case>{{"    OnClick = Button1Click", true},
                                           {"    OnlyNumbers = True", true},
                                           {"    BeforeExecute = A1Before", true},
                                           {"    Dialog.OnShow = D", true},
                                           {"    Caption = ' On'", false},
                                           {"    Caption = 'x'", false},
                                           {"OnClick = X", false},  // no blank before it
                                           {"      ' On = x'", true},
                                           {"  object On1: TButton", false}})
        EXPECT_EQ(IsEventLine(c.line), c.event) << c.line;
}

TEST(ConvertCommands, ObjectBlocksAndNames) {
    const Lines form = {"object Form1: TForm1", "  object TreeView1: TTreeView", "    Left = 8",
                        "    OnChange = TreeView1Change", "    Items.NodeData = {", "      0102}", "  end",
                        "  object B: TButton", "  end", "end"};
    // The block runs from the object line to its matching "end". It leaves out the event line
    // OnChange but keeps the binary continuation lines of Items.NodeData. An index past the end,
    // or an empty form, gives an empty block.
    EXPECT_EQ(ObjectBlockForConversion(form, 1),
              (Lines{"  object TreeView1: TTreeView", "    Left = 8", "    Items.NodeData = {", "      0102}", "  end"}));
    EXPECT_TRUE(ObjectBlockForConversion(form, 42).empty());
    EXPECT_TRUE(ObjectBlockForConversion({}, 0).empty());
    // The object name is the text before the colon, whatever follows the class.
    EXPECT_EQ(NodeObjectName("TreeView1: TTreeView"), "TreeView1");
    EXPECT_EQ(NodeObjectName("TabSheet1: TTabSheet (Seite)"), "TabSheet1");
    // Only ASCII letters, digits and underscores pass, and a leading digit is refused. Path parts,
    // blanks, dots, dashes, umlauts and the empty name are refused as well.
    for (const char* ok : {"TreeView1", "_x", "a_1"}) EXPECT_TRUE(IsSafeObjectName(ok)) << ok;
    for (const char* bad : {"", "../../x", "a/b", "1a", "a b", "a.txt", "Über", "-x"})
        EXPECT_FALSE(IsSafeObjectName(bad)) << bad;
}

TEST(ConvertCommands, ViewerStarts) {
    // The file path is passed unchanged as the value after the argument name.
    const std::string f = "/tmp/qavi-1/QAVI/TreeView1.txt";
    // The direction in the caption picks the viewer: converting to FMX starts the VCL viewer,
    // converting to VCL starts the FMX viewer, and a caption naming no target starts nothing.
    EXPECT_EQ(TreeViewStart("TTreeView zu FMX konvertieren...", f),
              (ViewerStart{"PeekVCL.exe", "ConvertTextForFMXTreeView=" + f}));
    EXPECT_EQ(TreeViewStart("TTreeView zu VCL konvertieren...", f),
              (ViewerStart{"PeekFMX.exe", "ConvertTextForVCLTreeView=" + f}));
    EXPECT_EQ(TreeViewStart("TTreeView konvertieren...", f), ViewerStart{});
    const std::string png = "/tmp/qavi-1/QAVI/ImageList1_0.png";
    // For image lists the source framework also counts. From VCL the text file goes to the VCL
    // viewer, and from LCL the PNG goes to the FMX viewer. From FMX to VCL the text file goes to
    // the FMX viewer, and a target equal to the source starts nothing.
    EXPECT_EQ(ImageListStart("TImageList zu FMX konvertieren...", "VCL", f, png),
              (ViewerStart{"PeekVCL.exe", "ConvertFMXImageList=" + f}));
    EXPECT_EQ(ImageListStart("TImageList zu FMX konvertieren...", "LCL", f, png),
              (ViewerStart{"PeekFMX.exe", "ConvertImageList=" + png}));
    EXPECT_EQ(ImageListStart("TImageList zu VCL konvertieren...", "FMX", f, png),
              (ViewerStart{"PeekFMX.exe", "ConvertImagesForVCLImageList=" + f}));
    EXPECT_EQ(ImageListStart("TImageList zu FMX konvertieren...", "FMX", f, png), ViewerStart{});
}

// lstat does not follow a symbolic link, so the path must itself be a directory with mode 0700; a
// second call returns the same path.
TEST(ConvertCommands, ExchangeFolderIsPrivate) {
    const std::string dir = ExchangeFolder();
    EXPECT_TRUE(EndsWith(dir, "/QAVI/"));
    struct stat st {};
    ASSERT_EQ(::lstat(dir.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(ExchangeFolder(), dir);
}

TEST(ConvertCommands, TestForm) {
    const Lines source = {"object Form1: TForm1", "  Width = 700", "  ClientWidth = 635", "  object B: TButton",
                          "    ClientHeight = 99", "  end", "end"};
    const Lines output = {"  object X: TEdit", "  end"};
    // VCL to FMX reads the size lines of the source's top object and adds 24: ClientWidth 635
    // gives Width 659. ClientHeight appears only inside object B, so Height stays 640.
    TestForm t = MakeTestForm("Von VCL zu FMX", source, output);
    EXPECT_EQ(t.Lines, (Lines{"object FormTest: TForm", "  Height = 640", "  Width = 659", "  object X: TEdit",
                              "  end", "end"}));
    EXPECT_EQ(t.FileName, "NewObj.fmx");
    EXPECT_EQ(t.Program, "PeekFMX.exe");
    // Other kinds: the first line holding "Width" or "Height", without the frame.
    t = MakeTestForm("Von FMX zu VCL", source, output);
    EXPECT_EQ(t.Lines, (Lines{"object FormTest: TForm", "  ClientHeight = 640", "  ClientWidth = 700",
                              "  object X: TEdit", "  end", "end"}));
    EXPECT_EQ(t.FileName, "NewObj.dfm");
    EXPECT_EQ(t.Program, "PeekVCL.exe");
    // A size line without a number falls back to 800 for the width.
    t = MakeTestForm("Von VCL zu LCL", {"object F: TForm", "  ClientWidth = abc"}, output);
    EXPECT_EQ(t.Lines[2], "  ClientWidth = 800");
    EXPECT_EQ(t.FileName, "NewObj.lfm");
    EXPECT_EQ(t.Program, "PeekLCL.exe");
    // Empty source and output leave only the frame with the default sizes, without the 24 added
    // for FMX, because no size line was read.
    t = MakeTestForm("Von LCL zu FMX", {}, {});
    EXPECT_EQ(t.Lines, (Lines{"object FormTest: TForm", "  Height = 640", "  Width = 800", "end"}));
    // A type naming no direction gives no file name.
    EXPECT_TRUE(MakeTestForm("Alle", source, output).FileName.empty());

    // FindLineFrom returns the first line from the start index that holds the text, but stops at a
    // nested object line; a start past the end returns "".
    EXPECT_EQ(FindLineFrom(source, "Width", 0), "  Width = 700");
    EXPECT_EQ(FindLineFrom(source, "ClientHeight", 0), "");  // behind the first nested object
    EXPECT_EQ(FindLineFrom(source, "ClientHeight", 4), "    ClientHeight = 99");
    EXPECT_EQ(FindLineFrom(source, "Width", 99), "");
}

// The test form's size by kind and source line: an FMX target adds 24 to the read number, or to
// 800 / 640 when the line holds none; without the line it keeps 800 / 640.
TEST(ConvertCommands, TestFormSizeTable) {
    struct Case {
        const char* type;
        Lines source;
        std::string height, width;  // the two size lines of the result
    };
    // Worked rows: 635 + 24 = 659 and 400 + 24 = 424. "abc" and an empty value give 800 + 24 and
    // 640 + 24. A bare "ClientWidth" line still gets the 24, while the missing height keeps 640.
    const Case cases[] = {
        {"Von VCL zu FMX", {"object F: TForm", "  ClientWidth = 635", "  ClientHeight = 400"}, "  Height = 424", "  Width = 659"},
        {"Von LCL zu FMX", {"object F: TForm", "  ClientWidth = abc", "  ClientHeight = "}, "  Height = 664", "  Width = 824"},
        {"Von VCL zu FMX", {"object F: TForm", "  ClientWidth"}, "  Height = 640", "  Width = 824"},
        {"Von VCL zu FMX", {"object F: TForm"}, "  Height = 640", "  Width = 800"},
        {"Von FMX zu VCL", {"object F: TForm", "  Width = abc", "  Height = 300"}, "  ClientHeight = 300", "  ClientWidth = 800"},
        {"Von LCL zu VCL", {"object F: TForm", "  Width = 9x"}, "  ClientHeight = 640", "  ClientWidth = 800"},
        {"Von FMX zu LCL", {"object F: TForm", "  Height = x"}, "  ClientHeight = 640", "  ClientWidth = 800"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + (c.source.size() > 1 ? c.source[1] : ""));
        const TestForm t = MakeTestForm(c.type, c.source, {});
        // With no output lines the result is the frame line, two size lines and the closing "end".
        ASSERT_EQ(t.Lines.size(), 4u);
        EXPECT_EQ(t.Lines[1], c.height);
        EXPECT_EQ(t.Lines[2], c.width);
    }
}

TEST(ConvertCommands, Session) {
    // The fields are separated by character 1, as the engine cases write them with '|' through
    // R(). This one is a VCL to FMX rename of Caption to Text.
    const ConvertRuleList rules{{"VCL\x01" "FMX\x01\x01" "Caption\x01Text\x01\x01" "0\x01\x01\x01"}, 0};
    // The OnClick line is dropped from the session's lines and grid, and the rule turns Caption
    // into Text in grid row 1.
    const ConvertSession s = MakeConvertSession(
        {"  object B: TButton", "    Caption = 'x'", "    OnClick = BClick", "  end"}, "VCL", "FMX", "", rules);
    EXPECT_EQ(s.Lines, (Lines{"  object B: TButton", "    Caption = 'x'", "  end"}));
    ASSERT_EQ(s.Grid.size(), 3u);
    EXPECT_EQ(s.Grid[1][ccNewName], "Text");
    EXPECT_EQ(s.ConvertType, 0);
    // An empty IDE name selects "Delphi 10 Berlin" in the FMX list. An LCL target with "Lazarus
    // 1.6" gives index 9, and with no name index 0.
    EXPECT_EQ(s.MinIDE.Items[s.MinIDE.ItemIndex], "Delphi 10 Berlin");
    EXPECT_EQ(s.Headers[1], "Eigenschaft FMX");
    ASSERT_EQ(s.Objects.size(), 1u);
    // Objects holds the text of each object line after "object ".
    EXPECT_EQ(s.Objects[0].Text, "B: TButton");
    EXPECT_EQ(MakeConvertSession({}, "VCL", "LCL", "Lazarus 1.6", rules).MinIDE.ItemIndex, 9);
    EXPECT_EQ(MakeConvertSession({}, "VCL", "LCL", "", rules).MinIDE.ItemIndex, 0);
}
