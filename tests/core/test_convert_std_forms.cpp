// Whole forms in the shapes Delphi and Lazarus write them, converted with the shipped standard
// rules in all six directions. The expected texts lie beside the forms; for the LCL targets the
// verdict of the real LCL 2.2.6 reader on that text lies beside them as well (what it printed
// on stderr, kept as data: no LCL is needed here). QAVI_WRITE_EXPECTED=1 writes the expected
// texts anew; then `xvfb-run -a lfmstrict X.lfm 2> X.lfmstrict` (the LCL oracle) judges each
// LCL text again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "common/FileUtil.h"
#include "common/uCommon.h"
#include "forms/ConvertEngine.h"
#include "forms/ConvertGrid.h"
#include "forms/ConvertLists.h"

using namespace qavi;

namespace {

using Lines = std::vector<std::string>;

const std::string kDir = std::string(QAVI_FIXTURES_DIR) + "/convert/std/";
const std::string kStdFile = std::string(QAVI_FIXTURES_DIR) + "/../../resources/StdConvert.conv";

const RuleSet& StdRules() {
    static const RuleSet rules = [] {
        ConvertRuleList list;
        EXPECT_EQ(LoadConvertLists(list, "", kStdFile), "");
        return list.Parsed();
    }();
    return rules;
}

std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

Lines TextLines(const std::string& text) {
    Lines l = SplitLines(text);
    if (!l.empty() && l.back().empty()) l.pop_back();
    return l;
}

std::string Joined(const Lines& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

Lines Convert(const Lines& lines, const std::string& src, const std::string& dst) {
    ConvGrid g = FillConversionGrid(lines);
    ConvertFormLines(MakeMinIdeBox(dst, DefaultMinIde(dst)), g, src, dst, StdRules());
    Lines out;
    BuildConvertedText(g, out);
    return out;
}

struct Case {
    std::string form, src, dst;
};

const std::vector<Case> kCases = {
    {"Kontakte.dfm", "VCL", "FMX"},     {"Kontakte.dfm", "VCL", "LCL"},      {"Projekt.dfm", "VCL", "FMX"},
    {"Projekt.dfm", "VCL", "LCL"},      {"Einstellungen.dfm", "VCL", "FMX"}, {"Einstellungen.dfm", "VCL", "LCL"}, {"Optionen.dfm", "VCL", "FMX"},
    {"Optionen.dfm", "VCL", "LCL"},
    {"Bestellung.fmx", "FMX", "VCL"},   {"Bestellung.fmx", "FMX", "LCL"},    {"Suche.lfm", "LCL", "VCL"},
    {"Suche.lfm", "LCL", "FMX"},
};

std::string Base(const Case& c) { return kDir + "expected/" + GetToken('.', c.form, 1) + "." + c.src + "-" + c.dst; }
std::string Ext(const std::string& fw) { return fw == "FMX" ? ".fmx" : fw == "LCL" ? ".lfm" : ".dfm"; }

}  // namespace

TEST(StdConvertForms, EveryDirectionGivesTheExpectedText) {
    const bool write = std::getenv("QAVI_WRITE_EXPECTED") != nullptr;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.form + " " + c.src + " -> " + c.dst);
        const Lines in = TextLines(ReadFile(kDir + c.form));
        ASSERT_GT(in.size(), 50u);
        const std::string out = Joined(Convert(in, c.src, c.dst));
        const std::string expectedFile = Base(c) + Ext(c.dst);
        if (write) std::ofstream(expectedFile, std::ios::binary) << out;
        EXPECT_EQ(out, ReadFile(expectedFile));
    }
}

TEST(StdConvertForms, TheLclReadsTheConvertedForms) {
    // The reader's messages for the expected texts above: no error, no unknown class of the
    // standard libraries.
    int judged = 0;
    for (const Case& c : kCases) {
        if (c.dst != "LCL") continue;
        SCOPED_TRACE(c.form + " " + c.src + " -> LCL");
        const std::string verdictFile = Base(c) + ".lfmstrict";
        std::ifstream probe(verdictFile);
        ASSERT_TRUE(probe.good()) << verdictFile;
        const std::string verdict = ReadFile(verdictFile);
        EXPECT_EQ(verdict.find("error:"), std::string::npos) << verdict;
        EXPECT_EQ(verdict.find("unknown class:"), std::string::npos) << verdict;
        EXPECT_EQ(verdict.find("read:"), std::string::npos) << verdict;
        ++judged;
        // The same reader on the form before conversion: it does reject what the rules drop.
        const std::string before = ReadFile(kDir + "expected/" + GetToken('.', c.form, 1) + ".unconverted.lfmstrict");
        EXPECT_NE(before.find("error: Error reading"), std::string::npos);
    }
    EXPECT_EQ(judged, 5);
}

TEST(StdConvertForms, VclToLclDropsWhatTheLclCannotRead) {
    // The properties of real VCL forms the LCL reader rejects are gone, with their block lines.
    for (const Case& c : kCases) {
        if (c.src != "VCL" || c.dst != "LCL") continue;
        SCOPED_TRACE(c.form);
        const Lines out = Convert(TextLines(ReadFile(kDir + c.form)), "VCL", "LCL");
        std::string cls;
        for (const std::string& l : out) {
            const std::string t = Trim(l);
            if (StartsWith(t, "object ")) cls = Trim(GetToken(':', t, 2));
            const std::string p = Trim(GetToken('=', l, 1));
            for (const char* gone :
                 {"Ctl3D", "ParentCtl3D", "ImeName", "ImeMode", "BevelKind", "OEMConvert", "IsControl",
                  "EllipsisPosition", "IncrementalDisplay", "ThumbLength", "ColorDepth", "AlignWithMargins",
                  "StyleElements", "DesignSize", "ExplicitWidth", "TextHeight", "NodeData"})
                EXPECT_NE(p, gone) << l;
            EXPECT_FALSE(StartsWith(p, "Padding.") || StartsWith(p, "Touch.") || StartsWith(p, "Margins.")) << l;
            if (cls == "TListBox") { EXPECT_NE(p, "TabWidth") << l; }
            if (cls == "TPanel") { EXPECT_NE(p, "Locked") << l; }
            if (cls == "TButton") { EXPECT_TRUE(p != "ImageIndex" && p != "WordWrap") << l; }
            if (cls != "TPanel") { EXPECT_TRUE(p != "BevelInner" && p != "BevelOuter") << l; }
        }
    }
}

namespace {

// Per object name: its class and its own property lines (name -> value, trimmed).
struct FormObject {
    std::string Class;
    std::map<std::string, std::string> Props;
};
std::map<std::string, FormObject> ReadObjects(const Lines& lines) {
    std::map<std::string, FormObject> out;
    std::vector<std::pair<std::string, int>> stack;  // name, indentation
    for (const std::string& l : lines) {
        const std::string t = Trim(l);
        const int b = CountLeadingBlanks(l);
        if (StartsWith(t, "object ") || StartsWith(t, "inherited ")) {
            const std::string name = Trim(GetToken(' ', GetToken(':', t, 1), 2));
            stack.emplace_back(name, b);
            out[name].Class = Trim(GetToken(':', t, 2));
            continue;
        }
        if (t == "end" && !stack.empty() && stack.back().second == b) {
            stack.pop_back();
            continue;
        }
        const size_t eq = l.find(" = ");
        if (stack.empty() || eq == std::string::npos || b != stack.back().second + 2) continue;
        out[stack.back().first].Props[Trim(l.substr(0, eq))] = Trim(l.substr(eq + 3));
    }
    return out;
}

bool IsSystemColour(const std::string& v) {
    static const std::set<std::string> named = {
        "clBlack", "clMaroon", "clGreen", "clOlive", "clNavy",    "clPurple",    "clTeal",   "clGray",
        "clSilver", "clRed",   "clLime",  "clYellow", "clBlue",   "clFuchsia",   "clAqua",   "clWhite",
        "clLtGray", "clDkGray", "clMoneyGreen", "clSkyBlue", "clCream", "clMedGray", "clNone"};
    return StartsWith(v, "cl") && !named.count(v);
}

// A colour as a number when it is written as one ($ hex or decimal), else the name.
std::string ColourKey(const std::string& v) {
    static const std::map<std::string, std::string> numbers = {
        {"clMoneyGreen", "12639424"}, {"clSkyBlue", "15780518"}, {"clCream", "15793151"}, {"clMedGray", "10789024"}};
    if (const auto it = numbers.find(v); it != numbers.end()) return it->second;
    if (!v.empty() && v[0] == '$') return std::to_string(std::stoul(v.substr(1), nullptr, 16));
    if (!v.empty() && std::isdigit(static_cast<unsigned char>(v[0]))) return std::to_string(std::stoul(v));
    return v;
}

}  // namespace

TEST(StdConvertForms, VclToFmxAndBackKeepsPositionsCaptionsColoursAndFontSizes) {
    // What FMX has no place for, named: the form's font and system colours, colours of
    // controls that FMX draws by style, the texts of captions FMX does not show, the design
    // position of the main menu (FMX makes it a control bar), a fixed list's text and the
    // image size of an image list.
    const std::set<std::string> noFmxPlace = {
        "TForm.Font.Color", "TForm.Font.Height", "TPanel.Color",    "TMemo.Color",    "TListBox.Color",
        "TEdit.Color",      "TPanel.Caption",    "TToolBar.Caption", "TStatusBar.Caption", "TMainMenu.Left",
        "TMainMenu.Top",    "TComboBox(csDropDownList).Text", "TImageList.Width", "TImageList.Height"};
    const std::set<std::string> checked = {"Left",       "Top",       "Width",     "Height",   "Caption",
                                           "Text",       "Color",     "Font.Color", "Brush.Color", "Pen.Color",
                                           "Font.Height"};
    for (const char* form : {"Kontakte.dfm", "Projekt.dfm", "Einstellungen.dfm", "Optionen.dfm"}) {
        SCOPED_TRACE(form);
        const Lines vcl = TextLines(ReadFile(kDir + form));
        const Lines fmx = Convert(vcl, "VCL", "FMX");
        const Lines back = Convert(fmx, "FMX", "VCL");
        const auto before = ReadObjects(vcl), after = ReadObjects(back);
        const std::string root = Trim(GetToken(' ', GetToken(':', vcl[0], 1), 2));
        int compared = 0;
        for (const auto& [name, obj] : before) {
            std::string cls = name == root ? "TForm" : obj.Class;
            if (cls == "TComboBox" && obj.Props.count("Style") && obj.Props.at("Style") == "csDropDownList")
                cls = "TComboBox(csDropDownList)";
            const auto it = after.find(name);
            ASSERT_NE(it, after.end()) << name;
            for (const auto& [prop, value] : obj.Props) {
                if (!checked.count(prop)) continue;
                SCOPED_TRACE(name + "." + prop + " = " + value);
                const bool colour = prop.find("Color") != std::string::npos;
                if (noFmxPlace.count(cls + "." + prop) || (colour && IsSystemColour(value))) {
                    EXPECT_FALSE(it->second.Props.count(prop));
                    continue;
                }
                ASSERT_TRUE(it->second.Props.count(prop));
                const std::string got = it->second.Props.at(prop);
                EXPECT_EQ(colour ? ColourKey(got) : got, colour ? ColourKey(value) : value);
                ++compared;
            }
        }
        EXPECT_GT(compared, 60);
    }
}
