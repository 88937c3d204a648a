// The facts the loading takes away but the layout still uses (a BitBtn's Kind, an empty combo
// box, a tool button's ShowCaption); placeholders get none back. Rule forms: placeholderfacts,
// hiddenunknown, bitbtnglyphs, showcaption.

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
    // Placeholders lay out as the plain panels the passes leave (no ties to them, no facts of
    // the unknown object); only a tool button's ShowCaption comes back.
    if (original.find(" ShowCaption = ") == std::string::npos) return;
    std::unique_ptr<LfmComponent> orig;
    try {
        orig = ParseLfm(original);
    } catch (const LfmError&) {
        return;
    }
    std::map<std::string, const LfmComponent*, bool (*)(const std::string&, const std::string&)> byName(
        [](const std::string& a, const std::string& b) { return AsciiLower(a) < AsciiLower(b); });
    orig->ForEach([&](LfmComponent& c) {
        if (!c.Name.empty() && c.ClassName == "TToolButton") byName.emplace(c.Name, &c);
    });
    root.ForEach([&](LfmComponent& c) {
        if (c.ClassName != "TToolButton" || c.Name.empty() || c.Has("ShowCaption")) return;
        const auto it = byName.find(c.Name);
        if (it == byName.end()) return;
        if (const LfmValue* v = it->second->Prop("ShowCaption")) c.SetProp("ShowCaption", *v);
    });
}

}  // namespace qavi
