/*
 * Reads a form file into a component tree for the viewer. The bytes are converted to UTF-8 and
 * split into lines, and the text is judged to be a frame or a form. A form's root line is renamed.
 * Object lines are rewritten against a case-insensitively sorted class list that is filled once,
 * and the text is then parsed and checked. Finish then fixes the root's border, position and
 * sizes. Errors clear the root and go into view.FMissing as "Fehler: " entries, which the caller
 * shows.
 */
#include "viewer/uLoadLFM.h"

#include <algorithm>

#include <glib.h>

#include "common/FileUtil.h"
#include "common/OpenLimit.h"
#include "common/TextEncoding.h"
#include "common/uCommon.h"
#include "viewer/FormLayout.h"
#include "viewer/ViewerClasses.h"

namespace qavi {

namespace {

// Kept sorted with LessNoCase by RegisterKnownClasses, so IsKnownClass can search it with
// lower_bound.
std::vector<std::string>& ClassList() {
    static std::vector<std::string> list;
    return list;
}

// Case folding is ASCII only. Other bytes compare by their char value.
bool LessNoCase(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return g_ascii_tolower(x) < g_ascii_tolower(y);
    });
}

TextWidthFn& WidthFn() {
    // The default width counts UTF-8 code points, since bytes of the form 10xxxxxx are skipped,
    // and multiplies by 7. "Äb" is 3 bytes and 2 characters, so it gives 14.
    static TextWidthFn fn = [](const std::string& s) {
        size_t chars = 0;
        for (unsigned char c : s)
            if ((c & 0xC0) != 0x80) ++chars;
        return static_cast<int>(chars) * 7;
    };
    return fn;
}

// Returns false so that callers can return Fail(...) directly.
bool Fail(TDFMView& view, const std::string& msg) {
    view.FRoot.reset();
    view.AddMissing("Fehler: " + msg);
    return false;
}

bool HasRootCaption(const std::vector<std::string>& lines) {
    for (size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].find(" Caption = ") != std::string::npos) return true;
        if (!ObjectKeyword(lines[i]).empty()) return false;
    }
    return false;
}

// True when there is no Items.Strings property, when it is not a list, or when the list is empty.
bool EmptyItems(const LfmComponent& c) {
    const LfmValue* v = c.Prop("Items.Strings");
    return !v || v->kind != LfmValue::kList || v->Items.empty();
}

// The values the loader sets after a successful read.
void Finish(TDFMView& view) {
    // Requires view.FRoot to be set. LoadFormBytes stores the root before calling this.
    LfmComponent& root = *view.FRoot;
    root.SetProp("Align", LfmValue::MakeIdent("alNone"));
    root.SetProp("BorderStyle", LfmValue::MakeIdent("bsSizeable"));
    LfmValue icons;
    icons.kind = LfmValue::kSet;
    icons.Names = {"biSystemMenu"};
    root.SetProp("BorderIcons", icons);
    root.SetProp("Position", LfmValue::MakeIdent("poDesigned"));
    root.ForEach([](LfmComponent& c) {
        if (c.ClassName == "TBitBtn") c.SetProp("Kind", LfmValue::MakeIdent("bkCustom"));
        if ((c.ClassName == "TCheckListBox" || c.ClassName == "TListBox" || c.ClassName == "TComboBox") &&
            EmptyItems(c)) {
            // A list, check list or combo box with no items gets a single " " item.
            LfmValue list;
            list.kind = LfmValue::kList;
            list.Items.push_back(LfmValue::MakeString(" "));
            c.SetProp("Items.Strings", list);
        }
    });
    // A frame has no border extra. Its own AutoSize is kept in FFrameAutoSize and then forced on,
    // and its size is read from Width and Height, or 320 x 240. It returns before the +10
    // enlargement made for forms.
    if (view.FFrame) {
        view.FBorderExtra = 0;
        view.FFrameAutoSize = root.BoolProp("AutoSize", false);
        root.SetProp("AutoSize", LfmValue::MakeIdent("True"));
        view.FDesignWidth = ClampSize(root.IntProp("Width", 320));
        view.FDesignHeight = ClampSize(root.IntProp("Height", 240));
        return;
    }
    // A form that the text gives no size has the class library's 320 x 240.
    // A ClientWidth or ClientHeight stands in for a missing Width or Height.
    int64_t h = root.IntProp("Height", root.IntProp("ClientHeight", 240)),
            w = root.IntProp("Width", root.IntProp("ClientWidth", 320));
    // A height of 0 is replaced with 800 x 600, for both the written size and the design size.
    if (h == 0) {
        h = 600;
        w = 800;
        view.FDesignWidth = 800;
        view.FDesignHeight = 600;
    } else {
        DesignClientSize(root, view.FDesignWidth, view.FDesignHeight);
        if (!root.Has("ClientWidth") && !root.Has("Width")) view.FDesignWidth = 320;
        if (!root.Has("ClientHeight") && !root.Has("Height")) view.FDesignHeight = 240;
    }
    // The clamp leaves room for the +10, so the written value never exceeds kMaxCoord. Width 400
    // is written as 410, and a negative width clamps to 0 and is written as 10.
    h = std::clamp<int64_t>(h, 0, kMaxCoord - 10);
    w = std::clamp<int64_t>(w, 0, kMaxCoord - 10);
    root.SetProp("Height", LfmValue::MakeInt(h + 10));
    root.SetProp("Width", LfmValue::MakeInt(w + 10));
}

}  // namespace

bool KnownClassesRegistered = false;

const std::vector<std::string>& KnownClassRegistrations() {
    // Built once. The second insert index counts the entry added by the first.
    static const std::vector<std::string> regs = [] {
        std::vector<std::string> r;
        for (const ViewerClass& c : ViewerClasses()) r.emplace_back(c.name);
        // Two classes are registered a second time, at these places.
        r.insert(r.begin() + 61, "TCoolBar");
        r.insert(r.begin() + 95, "TFilterComboBox");
        return r;
    }();
    return regs;
}

const std::vector<std::string>& slClasses() { return ClassList(); }

// Each name is inserted at its sorted place unless it is already present in any case. So the two
// repeated registrations are stored only once, and a second call adds nothing.
void RegisterKnownClasses() {
    auto& list = ClassList();
    for (const std::string& name : KnownClassRegistrations()) {
        const auto it = std::lower_bound(list.begin(), list.end(), name, LessNoCase);
        if (it != list.end() && SameTextNoCase(*it, name)) continue;
        list.insert(it, name);
    }
}

bool IsKnownClass(std::string_view className) {
    const auto& list = ClassList();
    const auto it = std::lower_bound(list.begin(), list.end(), className,
                                     [](const std::string& a, std::string_view b) { return LessNoCase(a, b); });
    return it != list.end() && SameTextNoCase(*it, className);
}

std::vector<TDFMPlugin>& FormPlugins() {
    static std::vector<TDFMPlugin> plugins;
    return plugins;
}

// A linear search in which the first plugin listing the name wins. The comparison is
// case-sensitive, unlike IsKnownClass.
const TDFMPlugin* FindFormPlugin(std::string_view className) {
    for (const auto& p : FormPlugins())
        for (const auto& c : p.Classes)
            if (c == className) return &p;
    return nullptr;
}

// Keeps FMissing sorted case-insensitively and without entries that differ only in case: "TFoo" is
// dropped when "tfoo" is already there.
void TDFMView::AddMissing(const std::string& entry) {
    const auto it = std::lower_bound(FMissing.begin(), FMissing.end(), entry, LessNoCase);
    if (it != FMissing.end() && SameTextNoCase(*it, entry)) return;
    FMissing.insert(it, entry);
}

void SetMarkerTextWidth(TextWidthFn fn) {
    // An empty function is ignored, so MarkerTextWidth is never empty.
    if (fn) WidthFn() = std::move(fn);
}
const TextWidthFn& MarkerTextWidth() { return WidthFn(); }

std::string FormBytesToUtf8(std::string_view bytes) {
    // Text guessed as UTF-8, or given no guess, is kept as is, and a UTF-8 BOM is cut off.
    // Anything else is converted, with CP1252 as the fallback when the guessed encoding fails. A
    // BOM produced by the conversion is removed as well.
    const std::string enc = GuessEncoding(bytes);
    if (enc.empty() || enc == kEncUtf8) return std::string(bytes);
    if (enc == kEncUtf8Bom) return std::string(bytes.substr(3));
    std::string text;
    try {
        text = ConvertToUtf8(bytes, enc);
    } catch (const EncodingError&) {
        text = ConvertToUtf8(bytes, kEncCp1252);
    }
    if (StartsWith(text, "\xEF\xBB\xBF")) text.erase(0, 3);
    return text;
}

std::vector<std::string> SplitFormLines(std::string_view text) { return SplitLines(text); }

bool IsFrameText(const std::vector<std::string>& lines) {
    // Needs at least 4 lines. It is a frame when the fourth line has " Width =" or the first line
    // has "inherited ", and the root's block has no Caption.
    if (lines.size() < 4) return false;
    if (lines[3].find(" Width =") == std::string::npos && lines[0].find("inherited ") == std::string::npos)
        return false;
    return !HasRootCaption(lines);
}

void SetRootLine(std::vector<std::string>& lines) {
    if (lines.empty()) return;
    // A first line such as "object Form1: TForm1" has its space at 6 and ": " at 12, so it is
    // replaced. A line with no ": " after a space is kept.
    const size_t p1 = lines[0].find(' ');
    const size_t p2 = lines[0].find(": ");
    if (p1 != std::string::npos && p2 != std::string::npos && p2 > p1)
        lines[0] = std::string("object ") + kRootName + ": " + kRootClass;
}

bool LoadForm(TDFMView& view, const std::string& fileName, bool runTime) {
    // The flag makes registration happen once through this path. LoadFormBytes also registers when
    // the list is empty, which covers callers that enter there.
    if (!KnownClassesRegistered) {
        KnownClassesRegistered = true;
        RegisterKnownClasses();
    }
    return LoadFormText(view, fileName, runTime);
}

bool LoadFormText(TDFMView& view, const std::string& fileName, bool runTime) {
    // A file judged too large, or one that fails to read within kOpenLimitBytes, fails here. The
    // view's lists are cleared because LoadFormBytes, which normally resets them, is never
    // reached. Any error text is added after ": ".
    std::string bytes, error = TooLargeToOpen(fileName);
    if (!error.empty() || !ReadFileBytes(fileName, bytes, &error, kOpenLimitBytes)) {
        view.FMissing.clear();
        view.FEvents.clear();
        view.FPluginClasses.clear();
        view.FUnknownClasses.clear();
        view.FLines.clear();
        return Fail(view, "Die Datei " + fileName + " kann nicht gelesen werden" +
                              (error.empty() ? std::string() : ": " + error));
    }
    return LoadFormBytes(view, bytes, runTime, fileName);
}

bool LoadFormBytes(TDFMView& view, std::string_view bytes, bool runTime, const std::string& fileName) {
    if (ClassList().empty()) RegisterKnownClasses();
    // The view is reset before reading, so a failed load leaves no root, no frame flag and no
    // events or entries from an earlier load.
    view.FMissing.clear();
    view.FEvents.clear();
    view.FPluginClasses.clear();
    view.FRoot.reset();
    view.FFrame = view.FFrameAutoSize = false;
    view.FBorderExtra = 10;

    std::vector<std::string> texts = SplitFormLines(FormBytesToUtf8(bytes));
    view.FLines.clear();
    view.FUnknownClasses.clear();
    view.FRewritten.clear();
    while (!texts.empty() && Trim(texts.back()).empty()) texts.pop_back();
    if (texts.empty())
        return Fail(view, fileName.empty() ? "Die Formulardatei ist leer" : "Die Formulardatei " + fileName + " ist leer");

    // The frame test runs on the lines as read, before SetRootLine. Only forms get their root line
    // replaced.
    const bool frame = IsFrameText(texts);
    if (!frame) SetRootLine(texts);
    // FLines holds the lines after the root rename but before rewriting. FRewritten holds them
    // after rewriting.
    view.FLines = texts;
    LfmLines lines = MakeLfmLines(texts);
    // Events are collected before RewriteFormLines changes the lines.
    view.FEvents = CollectEvents(lines);

    ObjectPassOut pass;
    RewriteFormLines(lines, runTime, IsKnownClass, pass, MarkerTextWidth());
    for (const auto& m : pass.Missing) view.AddMissing(m);
    view.FUnknownClasses = std::move(pass.Unknown);
    view.FRewritten = LfmTexts(lines);

    // Every line, the last one included, ends with '\n' in the text that is parsed.
    std::string joined;
    for (const auto& l : lines) {
        joined += l.Text;
        joined += '\n';
    }
    std::unique_ptr<LfmComponent> root;
    // Parse and check errors both arrive as LfmError. Their message is prefixed with the file name
    // and ", " when a file name is given.
    try {
        root = ParseLfm(joined);
        CheckLfm(*root, IsKnownClass);
    } catch (const LfmError& e) {
        return Fail(view, fileName.empty() ? std::string(e.what()) : fileName + ", " + e.what());
    }
    // A known class written in another case is that class, with its registered name (rule form
    // anycase).
    root->ForEach([](LfmComponent& c) {
        if (const ViewerClass* row = FindViewerClass(c.ClassName, true)) c.ClassName = row->name;
    });
    view.FFrame = frame;
    // The test looks at the raw bytes. When " ShowCaption = " occurs, KeepLayoutFacts gets the
    // text after the root rename but before rewriting. Otherwise it gets an empty text.
    if (bytes.find(" ShowCaption = ") != std::string_view::npos) {
        std::string original;
        for (const auto& t : texts) original += t + '\n';
        KeepLayoutFacts(*root, original);
    } else {
        KeepLayoutFacts(*root, {});
    }
    // The root must be stored before Finish, because Finish reads it through view.FRoot.
    view.FRoot = std::move(root);
    Finish(view);
    return true;
}

}  // namespace qavi
