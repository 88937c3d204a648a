/*
 * Holds a rule file's lines and the rows that show them, and converts between rule lines and the
 * rule dialog's fields. Load and the commands change Lines only. ShowAll or Apply must rebuild
 * rows_ afterwards, because RuleOfRow, Status and Exchange read rows_ as last built. The filter is
 * kept as SrcFW/DstFW plus a text that is used here only to test whether it is empty.
 */
#include "forms/ConvertListModel.h"

#include <algorithm>

#include "common/FileUtil.h"
#include "common/TextEncoding.h"
#include "common/uCommon.h"
#include "forms/ConvertLists.h"

namespace qavi {

namespace {

std::string Field(const std::string& line, int i) { return ParseRuleLine(line).Field(i); }

std::string NotAlle(const std::string& s) { return s == "Alle" ? std::string() : s; }

}  // namespace

const std::vector<std::string>& ConvertListFilterTexts() {
    static const std::vector<std::string> texts = {"Alle",           "Von VCL zu FMX", "Von FMX zu VCL",
                                                   "Von VCL zu LCL", "Von LCL zu VCL", "Von LCL zu FMX",
                                                   "Von FMX zu LCL"};
    return texts;
}

ConvRule DialogFieldsToRule(const RuleDialogFields& f) {
    ConvRule r;
    r.SourceFW = f.SrcFW;
    r.TargetFW = f.DstFW;
    r.SourceComp = NotAlle(f.SrcComp);
    r.SourceData = f.SrcProp;
    r.TargetData = f.DstProp;
    r.TargetComp = NotAlle(f.DstComp);
    // Out-of-range codes are pulled to the nearest end: 7 is stored as "4", and -1 as "0".
    r.Action = std::to_string(std::clamp(f.Action, 0, kConvActionCount - 1));
    r.ExceptComp = f.ExceptComp;
    r.MinIDE = NotAlle(f.MinIDE);
    r.Value = f.Value;
    return r;
}

std::string BuildRuleLine(const RuleDialogFields& f) { return FormatRuleLine(DialogFieldsToRule(f)); }

RuleDialogFields RuleLineToFields(const std::string& line) {
    const ConvRule r = ParseRuleLine(line);
    RuleDialogFields f;
    f.SrcFW = r.SourceFW;
    f.DstFW = r.TargetFW;
    f.SrcComp = r.SourceComp;
    f.SrcProp = r.SourceData;
    f.DstProp = r.TargetData;
    f.DstComp = r.TargetComp;
    // A negative code from ActionCode becomes 0, the property replacement.
    f.Action = std::max(r.ActionCode(), 0);
    f.ExceptComp = r.ExceptComp;
    f.MinIDE = r.MinIDE;
    f.Value = r.Value;
    return f;
}

namespace {

// The class an object rule of rules or loaded renames cls to, from srcFW to dstFW; cls when
// none does.
std::string RenamedClass(const std::string& cls, const std::string& srcFW, const std::string& dstFW,
                         const std::vector<std::string>& rules, const std::vector<std::string>& loaded) {
    // The rules being edited are searched before the loaded lists, and the first match decides. A
    // match is an object replacement in the same direction whose trimmed source class equals cls,
    // case included, with no source data and a target class set.
    for (const std::vector<std::string>* list : {&rules, &loaded})
    for (const std::string& line : *list) {
        const ConvRule r = ParseRuleLine(line);
        if (r.ActionCode() == caReplaceObj && r.SourceFW == srcFW && r.TargetFW == dstFW &&
            Trim(r.SourceComp) == cls && Trim(r.SourceData).empty() && !Trim(r.TargetComp).empty())
            return Trim(r.TargetComp);
    }
    return cls;
}

// "repl:a,b;c,d" -> "repl:b,a;d,c"; other values (and lists with "*", value forms, or more
// than the list) as they are.
std::string ReverseValue(const std::string& value) {
    if (!StartsWith(value, kValueRulePrefix)) return value;
    const std::string list = value.substr(std::string_view(kValueRulePrefix).size());
    // Pairs holding "*", braces or ":" are not turned round, so the whole value is returned
    // unchanged.
    if (list.find_first_of("*{}:") != std::string::npos) return value;
    std::string out = kValueRulePrefix;
    size_t start = 0;
    while (true) {
        const size_t semi = list.find(';', start);
        const std::string pair = list.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
        const size_t comma = pair.find(',');
        // Each ";" piece must hold exactly one comma. An empty piece, such as one after a trailing
        // ";", fails too and returns the original value.
        if (comma == std::string::npos || pair.find(',', comma + 1) != std::string::npos) return value;
        if (start > 0) out += ';';
        out += pair.substr(comma + 1) + "," + pair.substr(0, comma);
        if (semi == std::string::npos) break;
        start = semi + 1;
    }
    return out;
}

}  // namespace

RuleDialogFields ReverseRule(RuleDialogFields f, const std::vector<std::string>& rules,
                             const std::vector<std::string>& loaded) {
    if (f.Action == caReplaceObj) {
        std::swap(f.SrcComp, f.DstComp);
    } else if (!Trim(NotAlle(f.SrcComp)).empty()) {
        std::string mapped;
        // Mapping runs before the frameworks are swapped, so RenamedClass looks in the rule's
        // original direction. "TPageControl, TButton" gives "TTabControl,TButton" when an object
        // rule renames only the first, and blank entries are dropped.
        for (int k = 1, n = TokenCount(',', f.SrcComp); k <= n; ++k) {
            const std::string cls = Trim(GetToken(',', f.SrcComp, k));
            if (cls.empty()) continue;
            if (!mapped.empty()) mapped += ',';
            mapped += RenamedClass(cls, f.SrcFW, f.DstFW, rules, loaded);
        }
        f.SrcComp = mapped;
    }
    std::swap(f.SrcFW, f.DstFW);
    std::swap(f.SrcProp, f.DstProp);
    f.Value = ReverseValue(f.Value);
    return f;
}

std::string MakeFilter(const std::string& choice, std::string& srcFW, std::string& dstFW) {
    if (choice == "Alle" || Trim(choice).empty()) return {};
    // Removing "Von " and "zu " turns "Von VCL zu FMX" into "VCL FMX", whose first and second
    // space tokens are the pair.
    std::string s = Trim(ReplaceAll(choice, "Von ", ""));
    s = Trim(ReplaceAll(s, "zu ", ""));
    srcFW = GetToken(' ', s, 1);
    dstFW = GetToken(' ', s, 2);
    return "QuellFW = '" + srcFW + "' and ZielFW = '" + dstFW + "'";
}

RuleCellLook RuleListCellLook(const std::string& rule, int col) {
    RuleCellLook look;
    if (col < 0 || col >= kRuleFieldCount) return look;
    look.Text = Field(rule, col + 1);
    switch (col) {
        case 0:
        case 1:
        case 9: look.Ink = RuleInk::Blue; break;
        case 3:
        case 4: look.Ink = RuleInk::Red; break;
        case 2:
        case 5:
            // An empty class column shows "Alle" in default ink; only a real class is coloured.
            if (look.Text.empty())
                look.Text = "Alle";
            else if (look.Text != "Alle")
                look.Ink = col == 2 ? RuleInk::Green : RuleInk::Blue;
            break;
        case 8:
            if (look.Text.empty()) look.Text = "Alle";
            break;
        case 6: {
            // Indexed by action code: 0 replace a property, 1 ignore, 2 insert a property, 3
            // replace an object, 4 ignore.
            static const int images[] = {87, 86, 89, 88, 86};
            int a = 0;
            if (TryStrToInt(look.Text, a) && a >= 0 && a < kConvActionCount) {
                look.Image = images[a];
                look.Text = a <= 2 ? "Prop" : "Obj";
                // The text moves right to make room for the image. A code that is no number or out
                // of range keeps its raw text and gets no image.
                look.TextX = 22;
            }
            break;
        }
        default: break;
    }
    return look;
}

bool ConvertListPresets::Any() const {
    return !IgnoreProp.empty() || !ReplaceProp.empty() || !IgnoreObj.empty() || !ReplaceObj.empty() ||
           !Class.empty() || !RuleList.empty();
}

// Later steps override earlier ones: with both property presets set, ReplaceProp wins with action
// 0, IgnoreObj replaces a Class preset, and ReplaceObj sets action 3 last.
void ConvertListPresets::ApplyTo(RuleDialogFields& f) {
    if (!IgnoreProp.empty()) {
        f.SrcProp = IgnoreProp;
        f.Action = 1;
    }
    if (!ReplaceProp.empty()) {
        f.SrcProp = ReplaceProp;
        f.Action = 0;
    }
    if (!Class.empty()) f.SrcComp = Class;
    if (!IgnoreObj.empty()) {
        f.SrcComp = IgnoreObj;
        f.Action = 4;
    }
    if (!ReplaceObj.empty()) f.Action = 3;
    // RuleList and RuleNo are kept, so Any can still be true afterwards for the rule to select.
    IgnoreProp.clear(), ReplaceProp.clear(), IgnoreObj.clear(), ReplaceObj.clear(), Class.clear();
}

// ---- ConvertListModel ----------------------------------------------------------------------

void ConvertListModel::Load(const std::string& fileName) {
    // FileName is set even for a missing file, so Save writes there later. Lines is cleared first,
    // so a missing file leaves an empty list.
    FileName = fileName;
    Lines.clear();
    if (!FileExists(fileName)) return;
    std::string text, encoding;
    LoadFileAsUtf8(text, fileName, encoding);
    Lines = SplitRuleText(text);
}

void ConvertListModel::Save() const { WriteFileAtomic(FileName, JoinLines(Lines)); }

void ConvertListModel::SetFilter(const std::string& choice) { Filter = MakeFilter(choice, SrcFW, DstFW); }

std::string ConvertListModel::PlaceholderLine() { return std::string("VCL") + kRuleSep + "FMX"; }

void ConvertListModel::ShowAll() {
    placeholder_ = Lines.empty();
    if (placeholder_) {
        // -1 marks the placeholder row, which RuleOfRow reports as no rule.
        rows_ = {-1};
        return;
    }
    rows_.resize(Lines.size());
    for (size_t i = 0; i < Lines.size(); ++i) rows_[i] = static_cast<int>(i);
}

void ConvertListModel::Apply() {
    // With neither filter nor search the view is rebuilt by ShowAll, so the placeholder appears
    // only for an empty list.
    if (Unfiltered()) {
        ShowAll();
        return;
    }
    const std::string needle = Utf8Lower(Search);
    placeholder_ = false;
    rows_.clear();
    for (size_t i = 0; i < Lines.size(); ++i) {
        const std::string& l = Lines[i];
        if (FilterActive() && (Field(l, 1) != SrcFW || Field(l, 2) != DstFW)) continue;
        // The search is matched against the whole lowercased line, separators included.
        if (!needle.empty() && Utf8Lower(l).find(needle) == std::string::npos) continue;
        rows_.push_back(static_cast<int>(i));
    }
    // No hit still leaves one row, the -1 row, with placeholder_ false.
    if (rows_.empty()) rows_.push_back(-1);
}

int ConvertListModel::RuleOfRow(int row) const {
    if (row < 0 || row >= RowCount()) return -1;
    const int r = rows_[static_cast<size_t>(row)];
    return r >= 0 && r < static_cast<int>(Lines.size()) ? r : -1;
}

int ConvertListModel::FirstRowOfRule(int rule) const {
    for (int i = 0; i < RowCount(); ++i)
        if (rows_[static_cast<size_t>(i)] == rule) return i;
    return -1;
}

std::string ConvertListModel::Status(int row) const {
    const std::string rules = " [" + std::to_string(Lines.size()) + "]";
    const int rule = RuleOfRow(row);
    if (rule < 0) return "0 von 0" + rules;
    // Row 0 showing rule 5 in a view of 3 rows over 10 rules gives "1 [5] von 3 [10]"; the rule
    // number stays 0-based.
    return std::to_string(row + 1) + " [" + std::to_string(rule) + "] von " + std::to_string(RowCount()) + rules;
}

int ConvertListModel::Append(const std::string& line) {
    Lines.push_back(line);
    return static_cast<int>(Lines.size()) - 1;
}

bool ConvertListModel::Replace(int rule, const std::string& line) {
    if (rule < 0 || rule >= static_cast<int>(Lines.size())) return false;
    Lines[static_cast<size_t>(rule)] = line;
    return true;
}

bool ConvertListModel::Delete(int rule) {
    if (rule < 0 || rule >= static_cast<int>(Lines.size())) return false;
    Lines.erase(Lines.begin() + rule);
    return true;
}

bool ConvertListModel::MoveTo(int rule, const std::string& answer, std::string& message, int& newIndex) {
    const int count = static_cast<int>(Lines.size());
    if (rule < 0 || rule >= count) return false;
    int n = 0;
    if (!TryStrToInt(Trim(answer), n)) {
        message = "'" + answer + "' ist kein gültiger Integerwert.";
        return false;
    }
    if (n < 0 || n >= count) {
        message = "Die Position muss zwischen 0 und " + std::to_string(count - 1) + " liegen.";
        return false;
    }
    // Erasing and then inserting at n leaves the rule at index n, and n up to count-1 is still a
    // valid insert position after the erase.
    std::string moved = std::move(Lines[static_cast<size_t>(rule)]);
    Lines.erase(Lines.begin() + rule);
    Lines.insert(Lines.begin() + n, std::move(moved));
    newIndex = n;
    return true;
}

int ConvertListModel::Exchange(int row, int delta, std::string& message) {
    // Only in the unfiltered view are row and rule the same index, so neighbouring rows are
    // neighbouring rules.
    if (!Unfiltered()) {
        message = "Diese Funktion ist nur in der Ansicht \"Alle\" möglich.";
        return -1;
    }
    const int a = RuleOfRow(row), b = RuleOfRow(row + delta);
    // At the first or last row, and on the placeholder row, RuleOfRow gives -1, so nothing is
    // exchanged.
    if (a < 0 || b < 0 || (delta != 1 && delta != -1)) return -1;
    std::swap(Lines[static_cast<size_t>(a)], Lines[static_cast<size_t>(b)]);
    return row + delta;
}

void ConvertListModel::CopyFmxVclRulesToLcl(int& added, int& present) {
    added = present = 0;
    // Iterating a copy keeps the loop valid while push_back grows Lines.
    const std::vector<std::string> copy = Lines;
    for (const std::string& l : copy) {
        if (Field(l, 1) != "FMX" || Field(l, 2) != "VCL") continue;
        std::string lcl = l;
        ReplaceToken(kRuleSep, lcl, "LCL", 2);
        // The search also covers copies added earlier in this loop, so two identical FMX-to-VCL
        // rules give one added and one present.
        if (std::find(Lines.begin(), Lines.end(), lcl) != Lines.end()) {
            ++present;
        } else {
            Lines.push_back(lcl);
            ++added;
        }
    }
}

}  // namespace qavi
