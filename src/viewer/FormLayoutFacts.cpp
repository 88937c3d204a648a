// The facts the rewriting passes take away but the layout still uses, put back from the
// original text (placeholders' lines, ties, a BitBtn's Kind, an empty combo box). Rule forms:
// placeholderfacts, hiddenunknown, bitbtnglyphs, showcaption.

#include "viewer/FormLayout.h"

#include <map>
#include <memory>

#include "common/uCommon.h"
#include "viewer/FormLayoutSolver.h"
#include "viewer/LfmReader.h"

namespace qavi {

using namespace layout;

void KeepLayoutFacts(LfmComponent& root, const std::string& original) {
    root.ForEach([](LfmComponent& c) {
        if (c.ClassName == "TBitBtn" && !SameTextNoCase(c.IdentProp("Kind", "bkCustom"), "bkCustom")) {
            c.SetProp("LayoutGlyph", LfmValue::MakeIdent("True"));
            c.SetProp("LayoutKind", LfmValue::MakeIdent(c.IdentProp("Kind")));
        }
        // The loader gives an empty combo box a blank row; the LCL sizes it without rows.
        if (c.ClassName == "TComboBox" && c.StringsProp("Items.Strings").empty())
            c.SetProp("LayoutNoItems", LfmValue::MakeIdent("True"));
    });
    bool placeholders = false;
    root.ForEach([&](LfmComponent& c) {
        if (c.ClassName == "TPanel" && StartsWith(c.StrProp("Caption"), "@")) placeholders = true;
    });
    if (!placeholders && original.find("AnchorSide") == std::string::npos &&
        original.find(" ShowCaption = ") == std::string::npos)
        return;
    std::unique_ptr<LfmComponent> orig;
    try {
        orig = ParseLfm(original);
    } catch (const LfmError&) {
        return;
    }
    std::map<std::string, const LfmComponent*, bool (*)(const std::string&, const std::string&)> byName(
        [](const std::string& a, const std::string& b) { return AsciiLower(a) < AsciiLower(b); });
    orig->ForEach([&](LfmComponent& c) {
        if (!c.Name.empty()) byName.emplace(c.Name, &c);
    });
    root.ForEach([&](LfmComponent& c) {
        const auto it = byName.find(c.Name);
        if (c.Name.empty() || it == byName.end()) return;
        // A placeholder lays out as a panel with the lines of the unknown object.
        const bool placeholder = c.ClassName == "TPanel" && StartsWith(c.StrProp("Caption"), "@");
        // Its controls are gone: one that sized itself to them keeps the size the text gives it.
        const bool keepsSize = !it->second->Children.empty();
        for (const auto& p : it->second->Props) {
            const bool layout = StartsWith(p.Name, "AnchorSide") || (c.ClassName == "TToolButton" && p.Name == "ShowCaption") ||
                                (placeholder && (p.Name == "Anchors" || StartsWith(p.Name, "BorderSpacing.") ||
                                                 StartsWith(p.Name, "Constraints.") || (p.Name == "AutoSize" && !keepsSize)));
            if (!layout || c.Has(p.Name)) continue;
            c.Props.push_back(p);
        }
    });
}

}  // namespace qavi
