// The reader of a form text: a parser of every value the text form can hold, building a
// component model (components with their properties and child components), and the checks
// that stand for the class library's reader (known classes, values of the right kind).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qavi {

// A form text that cannot be read. what() is German and names the line.
struct LfmError : std::runtime_error {
    LfmError(const std::string& msg, int line) : std::runtime_error(msg), Line(line) {}
    int Line;
};

struct LfmItem;

struct LfmValue {
    enum Kind { kInt, kFloat, kString, kIdent, kSet, kList, kBinary, kCollection };
    Kind kind = kIdent;
    int64_t Int = 0;
    double Float = 0;
    std::string Str;                 // String (UTF-8), Ident, Binary (the raw bytes)
    std::vector<std::string> Names;  // Set
    std::vector<LfmValue> Items;     // List
    std::vector<LfmItem> CollItems;  // Collection

    static LfmValue MakeInt(int64_t v);
    static LfmValue MakeString(std::string s);
    static LfmValue MakeIdent(std::string s);
    // A number as an integer (floats truncated); def for other kinds.
    int64_t AsInt(int64_t def) const;
};

struct LfmProp {
    std::string Name;  // as written ("Font.Name", "Items.Strings")
    LfmValue Value;
    int Line = 0;      // 1-based
};

struct LfmItem {
    std::vector<LfmProp> Props;
    const LfmValue* Prop(std::string_view name) const;
};

struct LfmComponent {
    std::string Keyword;  // "object", "inherited" or "inline", lower-case
    std::string Name;
    std::string ClassName;
    int Line = 0;  // 1-based line of the header
    std::vector<LfmProp> Props;
    std::vector<std::unique_ptr<LfmComponent>> Children;
    LfmComponent* Parent = nullptr;

    // The value last assigned to the property (names compared without case), or nullptr.
    const LfmValue* Prop(std::string_view name) const;
    bool Has(std::string_view name) const { return Prop(name) != nullptr; }
    int64_t IntProp(std::string_view name, int64_t def) const;
    std::string StrProp(std::string_view name, const std::string& def = {}) const;
    std::string IdentProp(std::string_view name, const std::string& def = {}) const;
    bool BoolProp(std::string_view name, bool def) const;
    // The strings of a list property ("Items.Strings"); empty when missing.
    std::vector<std::string> StringsProp(std::string_view name) const;
    void SetProp(std::string_view name, LfmValue v);

    // Every component below this one, depth first, in text order.
    void ForEach(const std::function<void(LfmComponent&)>& f);
};

// What the live viewer builds of a form with very many objects: the first ones in text order,
// and in one container no more than its first kShownChildren (GTK places many siblings slowly).
inline constexpr int kShownComponents = 2000;
inline constexpr int kShownChildren = 250;
// Drops the other components with what lies below them; returns how many went.
int LimitComponents(LfmComponent& root, int keep = kShownComponents, int keepChildren = kShownChildren);
// The one line saying so.
std::string ComponentLimitText(int leftOut, int keep = kShownComponents, int keepChildren = kShownChildren);

// Parses a whole form text into its root component. Throws LfmError on a syntax error
// (unbalanced "end", a cut text, a bad token, text after the root).
std::unique_ptr<LfmComponent> ParseLfm(std::string_view text);

// The reader's checks: every component below the root has a known class (the root's class is
// never looked up), and the common properties hold values of their kind. Throws LfmError.
void CheckLfm(const LfmComponent& root, const std::function<bool(std::string_view)>& known);

}  // namespace qavi
