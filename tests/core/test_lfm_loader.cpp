// The form loader: known classes, frame test, root line, encodings, the reader and the
// values set after loading.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/uCommon.h"
#include "viewer/LfmReader.h"
#include "viewer/ViewerClasses.h"
#include "viewer/uLoadLFM.h"
#include "test_project_util.h"

using namespace qavi;

namespace {

using Lines = std::vector<std::string>;

// Ends every line with '\n', the last one included, the way a saved file does.
std::string Join(const Lines& l) {
    std::string s;
    for (const auto& x : l) s += x + "\n";
    return s;
}

// runTime defaults to false, the design view.
bool Load(TDFMView& v, const Lines& l, bool runTime = false) { return LoadFormBytes(v, Join(l), runTime); }

// True only when exactly one entry starts with "Fehler: ". No entries, or two or more, both give
// false.
bool HasError(const TDFMView& v) {
    return std::count_if(v.FMissing.begin(), v.FMissing.end(),
                         [](const std::string& s) { return StartsWith(s, "Fehler: "); }) == 1;
}

}  // namespace

// Registering twice must not add entries: the 97 registrations stay 97. slClasses then holds 95
// names, sorted by ASCII lowercase.
TEST(LfmLoader, KnownClasses) {
    RegisterKnownClasses();
    RegisterKnownClasses();
    EXPECT_EQ(KnownClassRegistrations().size(), 97u);
    EXPECT_EQ(KnownClassRegistrations()[61], "TCoolBar");
    EXPECT_EQ(KnownClassRegistrations()[95], "TFilterComboBox");
    const auto& cls = slClasses();
    EXPECT_EQ(cls.size(), 95u);
    EXPECT_TRUE(std::is_sorted(cls.begin(), cls.end(), [](const auto& a, const auto& b) {
        return AsciiLower(a) < AsciiLower(b);
    }));
    // Lookup ignores ASCII case, and the empty string is never known.
    for (const char* k : {"tbutton", "TBUTTON", "TApplicationProperties", "TfileNameEdit"})
        EXPECT_TRUE(IsKnownClass(k)) << k;
    for (const char* u : {"TActionManager", "TCustomPanel", "TIdHTTP", "", "TPairSplitterSide"})
        EXPECT_FALSE(IsKnownClass(u)) << u;
    EXPECT_EQ(FindFormPlugin("TFoo"), nullptr);
}

// Each known class has exactly one row of class facts, found by its registered name.
TEST(LfmLoader, KnownClassesHaveOneRowEach) {
    // Lowercased, sorted row names with no adjacent equal pair mean that no two rows differ only
    // in case.
    RegisterKnownClasses();
    std::vector<std::string> rows;
    for (const ViewerClass& c : ViewerClasses()) rows.push_back(AsciiLower(c.name));
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(std::adjacent_find(rows.begin(), rows.end()), rows.end());
    EXPECT_EQ(rows.size(), slClasses().size());
    for (const std::string& k : KnownClassRegistrations()) {
        const ViewerClass* row = FindViewerClass(k);
        ASSERT_NE(row, nullptr) << k;
        EXPECT_EQ(row->name, k);
    }
    for (const ViewerClass& c : ViewerClasses()) EXPECT_TRUE(IsKnownClass(c.name)) << c.name;
    EXPECT_EQ(FindViewerClass("TPairSplitterSide"), nullptr);
    // Matching is exact by default. Passing true as the second argument matches regardless of case
    // and returns the same row as the registered spelling.
    EXPECT_EQ(FindViewerClass("tbitBTN"), nullptr);
    EXPECT_EQ(FindViewerClass("tbitBTN", true), FindViewerClass("TBitBtn"));
    // Loaded, a known class in another case has its registered name; the layout and the
    // builder know it by that.
    TDFMView v;
    // TFooBar is unknown, so it becomes a TPanel placeholder, while tBUTTON comes back as TButton.
    ASSERT_TRUE(Load(v, {"object F: TF", "  object B: tBUTTON", "  end", "  object X: TFooBar", "  end", "end"}));
    ASSERT_EQ(v.FRoot->Children.size(), 2u);
    EXPECT_EQ(v.FRoot->Children[0]->ClassName, "TButton");
    EXPECT_EQ(v.FRoot->Children[1]->ClassName, "TPanel");
}

// what is printed on failure. root is the first line expected after SetRootLine, or the unchanged
// line for frames.
TEST(LfmLoader, FrameTestAndRootLine) {
    struct Case {
        const char* what;
        Lines in;
        bool frame;
        std::string root;
    };
    const std::vector<Case> cases = {
        {"three lines are never a frame", {"object F: TFrame1", "  Width = 10", "end"}, false,
         "object frmDynaForm: TfrmDynaForm"},
        {"Width on line four and no caption: frame",
         {"object Frame1: TFrame1", "  Left = 0", "  Height = 240", "  Width = 320",
          "  object Label1: TLabel", "  end", "end"},
         true, "object Frame1: TFrame1"},
        {"a caption before the first object: form",
         {"object Frame1: TFrame1", "  Left = 0", "  Height = 240", "  Width = 320",
          "  Caption = 'F'", "  object Label1: TLabel", "  end", "end"},
         false, "object frmDynaForm: TfrmDynaForm"},
        {"inherited root with a caption: form",
         {"inherited Form2: TForm2", "  Caption = 'x'", "  Left = 1", "  Top = 2", "end"}, false,
         "object frmDynaForm: TfrmDynaForm"},
        {"inherited root without a caption: frame",
         {"inherited Fr: TFr", "  Left = 1", "  Top = 2", "  Height = 5", "end"}, true,
         "inherited Fr: TFr"},
        {"a caption after the first object does not count",
         {"object Frame1: TFrame1", "  Left = 0", "  Height = 240", "  Width = 320",
          "  object Label1: TLabel", "    Caption = 'x'", "  end", "end"},
         true, "object Frame1: TFrame1"},
        {"no blank in the first line: kept", {"object", "end"}, false, "object"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsFrameText(c.in), c.frame) << c.what;
        Lines l = c.in;
        // Only non-frames get their root line rewritten. As the last case shows, a first line
        // without a blank is left unchanged.
        if (!IsFrameText(l)) SetRootLine(l);
        EXPECT_EQ(l[0], c.root) << c.what;
    }
}

// Traced from the loads below: a frame keeps its size and gets AutoSize = True. A form is renamed
// frmDynaForm, gets 10 added to each side (320 x 240 gives 330 x 250) and Align alNone. A height
// of 0 and a width of 5 come out as 810 x 610.
TEST(LfmLoader, FormAndFrameSizes) {
    TDFMView v;
    ASSERT_TRUE(Load(v, {"object Frame1: TFrame1", "  Left = 0", "  Height = 240", "  Width = 320",
                         "  object Label1: TLabel", "  end", "end"}));
    EXPECT_TRUE(v.FFrame);
    EXPECT_EQ(v.FRoot->IntProp("Width", 0), 320);
    EXPECT_EQ(v.FRoot->IntProp("Height", 0), 240);
    EXPECT_TRUE(v.FRoot->BoolProp("AutoSize", false));

    ASSERT_TRUE(Load(v, {"object Frame1: TFrame1", "  Left = 0", "  Height = 240", "  Width = 320",
                         "  Caption = 'F'", "  object Label1: TLabel", "  end", "end"}));
    EXPECT_FALSE(v.FFrame);
    EXPECT_EQ(v.FRoot->Name, "frmDynaForm");
    EXPECT_EQ(v.FRoot->IntProp("Width", 0), 330);
    EXPECT_EQ(v.FRoot->IntProp("Height", 0), 250);
    EXPECT_EQ(v.FRoot->IdentProp("Align"), "alNone");

    ASSERT_TRUE(Load(v, {"object F: TF", "  Height = 0", "  Width = 5", "end"}));
    EXPECT_EQ(v.FRoot->IntProp("Width", 0), 810);
    EXPECT_EQ(v.FRoot->IntProp("Height", 0), 610);

    // A size the text leaves out is the form's own 320 x 240, not 0.
    const struct {
        // Lines added after the caption. A w of -1 means the width is not checked. Design sizes
        // are the values before the 10 is added, e.g. Width = 100 gives 110 and a design width of
        // 100. ClientWidth sets the design width to 774.
        std::vector<std::string> size;
        int w, h, designW, designH;
    } unset[] = {
        {{}, 330, 250, 320, 240},
        {{"  ClientWidth = 774"}, -1, 250, 774, 240},
        {{"  Width = 100"}, 110, 250, 100, 240},
        {{"  Height = 100"}, 330, 110, 320, 100},
    };
    for (const auto& u : unset) {
        std::vector<std::string> text = {"object F: TF", "  Caption = 'F'"};
        text.insert(text.end(), u.size.begin(), u.size.end());
        text.push_back("end");
        ASSERT_TRUE(Load(v, text));
        if (u.w >= 0) {
            EXPECT_EQ(v.FRoot->IntProp("Width", 0), u.w) << text[2];
        }
        EXPECT_EQ(v.FRoot->IntProp("Height", 0), u.h) << text[2];
        EXPECT_EQ(v.FDesignWidth, u.designW) << text[2];
        EXPECT_EQ(v.FDesignHeight, u.designH) << text[2];
    }
}

TEST(LfmLoader, Encodings) {
    TDFMView v;
    const std::string latin = "object F: TF\n  Caption = 'Gr\xFC\xDF" "e'\nend\n";
    // The single-byte input must give the same caption as the UTF-8 input below.
    ASSERT_TRUE(LoadFormBytes(v, latin, false));
    EXPECT_EQ(v.FRoot->StrProp("Caption"), "Gr\xC3\xBC\xC3\x9F" "e");
    const std::string utf8 = "object F: TF\n  Caption = 'Gr\xC3\xBC\xC3\x9F" "e'\nend\n";
    ASSERT_TRUE(LoadFormBytes(v, utf8, false));
    EXPECT_EQ(v.FRoot->StrProp("Caption"), "Gr\xC3\xBC\xC3\x9F" "e");
    // FLines keeps the converted text, not the raw bytes.
    EXPECT_EQ(v.FLines[1], "  Caption = 'Gr\xC3\xBC\xC3\x9F" "e'");
    // A mark is dropped before the frame test, so a marked frame is still one.
    ASSERT_TRUE(LoadFormBytes(v, "\xEF\xBB\xBFobject Fr: TFr\n  Left = 0\n  Height = 9\n  Width = 7\nend\n", false));
    EXPECT_TRUE(v.FFrame);
    // The first line starts without the mark bytes. Because a frame keeps its root line, the name
    // stays Fr.
    EXPECT_EQ(v.FLines[0], "object Fr: TFr");
    EXPECT_EQ(v.FRoot->Name, "Fr");
}

// After loading, the empty list box and combo box each hold one " " item, while a list box with
// items keeps them. A TBitBtn Kind of bkOK ends up as bkCustom.
TEST(LfmLoader, ValuesSetAfterLoading) {
    TDFMView v;
    ASSERT_TRUE(Load(v, {"object F: TF", "  Height = 50", "  object L1: TListBox", "  end",
                         "  object L2: TListBox", "    Items.Strings = (", "      'a'", "      'b'",
                         "    )", "  end", "  object C: TComboBox", "  end", "  object B: TBitBtn",
                         "    Kind = bkOK", "  end", "end"}));
    const auto& ch = v.FRoot->Children;
    ASSERT_EQ(ch.size(), 4u);
    EXPECT_EQ(ch[0]->StringsProp("Items.Strings"), Lines({" "}));
    EXPECT_EQ(ch[1]->StringsProp("Items.Strings"), Lines({"a", "b"}));
    EXPECT_EQ(ch[2]->StringsProp("Items.Strings"), Lines({" "}));
    EXPECT_EQ(ch[3]->IdentProp("Kind"), "bkCustom");
}

TEST(LfmLoader, UnknownClassesAndEvents) {
    TDFMView v;
    ASSERT_TRUE(Load(v, {"object Form1: TForm1", "  OnCreate = FormCreate", "  object A: TFoo",
                         "    OnClick = AClick", "  end", "  object B: TFoo", "  end", "end"}));
    // An unknown class is listed once even when two objects use it.
    EXPECT_EQ(v.FMissing, Lines({"TFoo"}));
    // Each event is prefixed by its object's name and a colon, and the root's name is empty.
    EXPECT_EQ(v.FEvents, Lines({":OnCreate = FormCreate", "A:OnClick = AClick"}));
    ASSERT_EQ(v.FUnknownClasses.size(), 2u);
    // One entry per unknown object. The number is the object's 0-based line index, 2 for A.
    EXPECT_EQ(v.FUnknownClasses[0].second, 2);
    EXPECT_EQ(v.FRoot->Children[0]->ClassName, "TPanel");
    EXPECT_EQ(v.FRoot->Children[0]->StrProp("Caption"), "@TFoo");
    // A second load lists its own classes only.
    ASSERT_TRUE(Load(v, {"object F: TF", "  object C: TBar", "  end", "end"}));
    // FMissing is reset by each load instead of growing.
    EXPECT_EQ(v.FMissing, Lines({"TBar"}));
}

// Each case loads in run-time mode, must fail with FRoot null, and must leave exactly one "Fehler:
// " entry that holds its message fragment and a "Zeile " position. TActionManager passes through
// the rewriting unchanged, so the reader itself rejects it.
TEST(LfmLoader, ReadErrorsGiveAFehlerEntry) {
    struct Case {
        const char* what;
        Lines in;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"unbalanced end", {"object F: TF", "  object B: TButton", "  end", "  end", "end"},
         "Text nach dem Ende"},
        {"unknown class the passes keep", {"object F: TF", "  object AM: TActionManager", "  end", "end"},
         "Klasse \"TActionManager\" nicht gefunden"},
        {"bad value", {"object F: TF", "  object B: TButton", "    Left = 'abc'", "  end", "end"},
         "Ungültiger Wert für Eigenschaft \"Left\""},
        {"bad set member", {"object F: TF", "  object B: TButton", "    Anchors = [akLeft, akUp]", "  end", "end"},
         "Anchors"},
        {"cut file", {"object F: TF", "  object B: TButton", "    Caption = 'x'"}, "Dateiende"},
        {"cut string", {"object F: TF", "  Caption = 'abc", "end"}, "nicht abgeschlossen"},
        {"missing equals", {"object F: TF", "  object B: TButton", "    Caption 'x'", "  end", "end"}, "\"=\" erwartet"},
        {"bad binary", {"object F: TF", "  Icon.Data = { 0G }", "end"}, "Binärdaten"},
    };
    for (const auto& c : cases) {
        TDFMView v;
        EXPECT_FALSE(Load(v, c.in, true)) << c.what;
        EXPECT_TRUE(HasError(v)) << c.what;
        EXPECT_EQ(v.FRoot, nullptr) << c.what;
        const auto it = std::find_if(v.FMissing.begin(), v.FMissing.end(),
                                     [](const std::string& s) { return StartsWith(s, "Fehler: "); });
        ASSERT_NE(it, v.FMissing.end());
        EXPECT_NE(it->find(c.message), std::string::npos) << c.what << ": " << *it;
        EXPECT_NE(it->find("Zeile "), std::string::npos) << *it;
    }
    TDFMView v;
    // An empty input and an unreadable path also give a single error entry.
    EXPECT_FALSE(LoadFormBytes(v, "", false));
    EXPECT_TRUE(HasError(v));
    EXPECT_FALSE(LoadFormText(v, "/nonexistent/x.lfm", false));
    EXPECT_TRUE(HasError(v));
}

// A file's failure names the file, in German.
TEST(LfmReader, FailuresNameTheFile) {
    projtest::TempDir d;
    struct Case {
        std::string bytes, error;  // the "Fehler: " entry; {file} stands for the file's name
    };
    const Case cases[] = {
        {"", "Fehler: Die Formulardatei {file} ist leer"},
        {" \n\n", "Fehler: Die Formulardatei {file} ist leer"},
        {"object F: TF\n  Caption = 'x\nend\n", "Fehler: {file}, Zeile 2: Zeichenkette nicht abgeschlossen"},
        {"Hallo\n", "Fehler: {file}, Zeile 1: \"object\" erwartet"},
    };
    for (const Case& c : cases) {
        // Every case writes the same file name, so the expected text only needs the placeholder
        // replaced.
        const std::string file = d.Write("Unit1.lfm", c.bytes);
        TDFMView v;
        EXPECT_FALSE(LoadFormText(v, file, false));
        ASSERT_FALSE(v.FMissing.empty());
        // The error must be the first entry, matching exactly once {file} is replaced by the path.
        EXPECT_EQ(v.FMissing[0], ReplaceAll(c.error, "{file}", file));
    }
    TDFMView v;
    EXPECT_FALSE(LoadFormText(v, d / "missing.lfm", false));
    ASSERT_FALSE(v.FMissing.empty());
    // Only the path has to appear; the rest of the message is not fixed.
    EXPECT_NE(v.FMissing[0].find(d / "missing.lfm"), std::string::npos);
}

TEST(LfmReader, EveryValueKind) {
    const std::string text =
        "object F: TF\n"
        "  I = -12\n"
        "  H = $00FF00\n"
        "  R = 1.5E+002\n"
        "  S = 'it''s'#13#10'x' +\n"
        "    'y'#$263A\n"
        "  E = 'Gr'#252'n'\n"
        "  Id = Form1.Button1\n"
        "  St = [akLeft, akTop]\n"
        "  Em = []\n"
        "  L = (\n"
        "    'a'\n"
        "    1\n"
        "  )\n"
        "  B = {\n"
        "    0A0b\n"
        "    FF}\n"
        "  C = <\n"
        "    item\n"
        "      Caption = 'c1'\n"
        "      Width = 5\n"
        "    end\n"
        "    item [3]\n"
        "    end>\n"
        "  object X: TButton [0]\n"
        "    Caption = 'b'\n"
        "    object TLabel\n"
        "    end\n"
        "  end\n"
        "end\n";
    // Traced values: 1.5E+002 is 150. Quoted parts, #13#10 and #$ codes, and a "+" continued on
    // the next line join into one UTF-8 string. The binary block reads hex pairs in either case
    // across lines, 0A0b FF giving three bytes. Collection property names match regardless of
    // case. [0] and [3] are order indexes. A nameless "object TLabel" has an empty Name and a
    // 1-based Line of 27.
    const auto root = ParseLfm(text);
    EXPECT_EQ(root->Name, "F");
    EXPECT_EQ(root->IntProp("I", 0), -12);
    EXPECT_EQ(root->IntProp("H", 0), 0xFF00);
    EXPECT_DOUBLE_EQ(root->Prop("R")->Float, 150.0);
    EXPECT_EQ(root->StrProp("S"), "it's\r\nxy\xE2\x98\xBA");
    EXPECT_EQ(root->StrProp("E"), "Gr\xC3\xBCn");
    EXPECT_EQ(root->IdentProp("Id"), "Form1.Button1");
    EXPECT_EQ(root->Prop("St")->Names, Lines({"akLeft", "akTop"}));
    EXPECT_TRUE(root->Prop("Em")->Names.empty());
    ASSERT_EQ(root->Prop("L")->Items.size(), 2u);
    EXPECT_EQ(root->Prop("L")->Items[1].Int, 1);
    EXPECT_EQ(root->Prop("B")->Str, std::string("\x0A\x0B\xFF"));
    const auto& coll = root->Prop("C")->CollItems;
    ASSERT_EQ(coll.size(), 2u);
    EXPECT_EQ(coll[0].Prop("caption")->Str, "c1");
    ASSERT_EQ(root->Children.size(), 1u);
    const auto& x = *root->Children[0];
    EXPECT_EQ(x.ClassName, "TButton");
    EXPECT_EQ(x.Parent, root.get());
    ASSERT_EQ(x.Children.size(), 1u);
    EXPECT_EQ(x.Children[0]->Name, "");
    EXPECT_EQ(x.Children[0]->ClassName, "TLabel");
    EXPECT_EQ(x.Children[0]->Line, 27);
}

TEST(LfmReader, DeepNestingFailsCleanly) {
    // 5000 nested lists, 5000 nested objects, an integer out of range and a character code out of
    // range must each end in LfmError rather than returning a tree.
    std::string deep = "object F: TF\n  L = ";
    for (int i = 0; i < 5000; ++i) deep += "(";
    EXPECT_THROW(ParseLfm(deep), LfmError);
    std::string objs;
    for (int i = 0; i < 5000; ++i) objs += "object A: TPanel\n";
    EXPECT_THROW(ParseLfm(objs), LfmError);
    EXPECT_THROW(ParseLfm("object F: TF\n  N = 99999999999999999999\nend\n"), LfmError);
    EXPECT_THROW(ParseLfm("object F: TF\n  S = #99999999999\nend\n"), LfmError);
}

// The live viewer builds at most the first objects of a form, and in one container at most its
// first children; what goes is counted with all below it.
TEST(LfmReader, LimitComponentsKeepsTheFirstObjectsAndFewChildrenPerContainer) {
    // One root, three panels and four buttons per panel, 16 objects in all.
    std::string text = "object F: TForm\n";
    for (int p = 0; p < 3; ++p) {
        text += "  object P" + std::to_string(p) + ": TPanel\n";
        for (int b = 0; b < 4; ++b) text += "    object B" + std::to_string(p) + std::to_string(b) + ": TButton\n    end\n";
        text += "  end\n";
    }
    text += "end\n";
    struct Case {
        int keep, perParent, leftOut;
        std::string names;
    };
    // keep counts the root. With perParent 2, F keeps P0 and P1, so P2 and its 4 buttons go (5),
    // and each kept panel loses 2 buttons (4): 9 in all. With keep 8 and perParent 3: B03, then
    // B12 and B13, then P2 with 4 buttons: 1 + 2 + 5 = 8.
    const Case cases[] = {
        {100, 100, 0, "F P0 B00 B01 B02 B03 P1 B10 B11 B12 B13 P2 B20 B21 B22 B23"},
        {100, 2, 9, "F P0 B00 B01 P1 B10 B11"},
        {4, 100, 12, "F P0 B00 B01"},
        {8, 3, 8, "F P0 B00 B01 B02 P1 B10 B11"},
    };
    for (const Case& c : cases) {
        auto root = ParseLfm(text);
        EXPECT_EQ(LimitComponents(*root, c.keep, c.perParent), c.leftOut) << c.names;
        std::string names = root->Name;
        root->ForEach([&](LfmComponent& k) { names += " " + k.Name; });
        EXPECT_EQ(names, c.names);
    }
    // The arguments are the count left out, the object limit and the per-container limit, in that
    // order.
    EXPECT_EQ(ComponentLimitText(12, 4, 100),
              "Gezeigt werden h\xC3\xB6" "chstens 4 Objekte, je Container 100; 12 weitere sind weggelassen.");
}
