#include "forms/ConvertEngine.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <cmath>
#include <unordered_map>

#include "common/uCommon.h"

namespace qavi {

namespace {

// The letters that end a whole word, as PosWholeWord has them (bytes of their UTF-8 forms).
bool IsWordLetter(unsigned char c) {
    static const std::string_view letters =
        "abcdefghijklmnopqrstuvwxyzüäöABCDEFGHIJKLMNOPQRSTUVWXYZÖÄÜßéíúáóèìùàòâêôîûÂÊÔÎÛñÑçÇ";
    return letters.find(static_cast<char>(c)) != letters.npos;
}

bool WholeWordAt(std::string_view s, size_t pos, size_t len) {
    if (pos > 0 && IsWordLetter(static_cast<unsigned char>(s[pos - 1]))) return false;
    return pos + len >= s.size() || !IsWordLetter(static_cast<unsigned char>(s[pos + len]));
}

// Whether text occurs in s as a whole word, searching from its first occurrence `from`.
bool HasWholeWord(std::string_view s, std::string_view text, size_t from) {
    for (size_t hit = from; hit != s.npos; hit = s.find(text, hit + 1))
        if (WholeWordAt(s, hit, text.size())) return true;
    return false;
}

// Every occurrence of oldText in s that stands as a whole word, replaced by newText.
std::string ReplaceWholeWords(std::string_view s, std::string_view oldText, std::string_view newText) {
    std::string out;
    size_t pos = 0;
    for (size_t hit = s.find(oldText); hit != s.npos; hit = s.find(oldText, hit + 1)) {
        if (hit < pos || !WholeWordAt(s, hit, oldText.size())) continue;
        out.append(s.substr(pos, hit - pos));
        out.append(newText);
        pos = hit + oldText.size();
    }
    out.append(s.substr(pos));
    return out;
}

bool StartsObject(std::string_view trimmed) { return StartsWith(trimmed, "object "); }

// "Left" or "Top": the rule's property occurs within "Left,Top".
bool WithinLeftTop(const std::string& prop) {
    return !prop.empty() && std::string_view("Left,Top").find(prop) != std::string_view::npos;
}

// Blank-separated words of s.
std::vector<std::string_view> Words(std::string_view s) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        size_t j = i;
        while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
        if (j > i) out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

class Engine {
public:
    Engine(const MinIdeBox& box, ConvGrid& grid, const std::string& src, const std::string& dst,
           const RuleSet& rules)
        : box_(box), g_(grid), src_(src), dst_(dst), rules_(rules), values_(rules.Rules.size()),
          lcComp_(rules.Rules.size()), lcExcept_(rules.Rules.size()) {
        toFmx_ = (src == "VCL" || src == "LCL") && dst == "FMX";
        for (size_t i = 0; i < rules.Rules.size(); ++i) {
            const ConvRule& r = rules.Rules[i];
            if (r.SourceFW != src || r.TargetFW != dst) continue;
            anyRule_ = true;
            lcComp_[i] = AsciiLower(Trim(r.SourceComp));
            lcExcept_[i] = AsciiLower(r.ExceptComp);
            const int a = r.ActionCode();
            if (a != caInsertProp && a != caReplaceObj && a != caIgnoreObj) {
                // "Name*" names every property starting with "Name".
                if (r.SourceData.size() > 1 && r.SourceData.back() == '*')
                    byPrefix_.emplace_back(r.SourceData.substr(0, r.SourceData.size() - 1), static_cast<int>(i));
                else
                    byProp_[r.SourceData].push_back(static_cast<int>(i));
            }
            if (a == caInsertProp || a == caReplaceObj || a == caIgnoreObj)
                byClass_[r.SourceComp].push_back(static_cast<int>(i));
        }
    }

    void Run() {
        int row = 0;
        while (row < Rows()) row = Step(row);
        if (inserts_.empty()) return;
        // Inserted rows go in at the end, in one pass: the engine never visits them.
        ConvGrid merged;
        merged.reserve(g_.size() + inserts_.size());
        size_t next = 0;
        for (int r = 0; r < Rows(); ++r) {
            merged.push_back(std::move(At(r)));
            for (; next < inserts_.size() && inserts_[next].first == r; ++next)
                merged.push_back(std::move(inserts_[next].second));
        }
        g_ = std::move(merged);
    }

private:
    int Rows() const { return static_cast<int>(g_.size()); }
    ConvRow& At(int r) { return g_[static_cast<size_t>(r)]; }
    int Blanks(int r) { return CountLeadingBlanks(At(r)[ccName]); }
    std::string Remark(int i) const { return RuleRemark(i, rules_.UserCount); }
    void SetRemark(int r, const std::string& text) {
        if (At(r)[ccRemark].empty()) At(r)[ccRemark] = text;
    }
    // The last row of the block that starts at row: the first later row with exactly as many
    // leading blanks; the last row of the grid when none follows.
    int BlockEnd(int row) {
        const int b = Blanks(row);
        for (int r = row + 1; r < Rows(); ++r)
            if (Blanks(r) == b) return r;
        return Rows() - 1;
    }
    void Drop(int first, int last) {
        for (int r = first; r <= last && r < Rows(); ++r) At(r).SetTaken(false);
    }

    // Drops the rows below row that are indented deeper (continuation lines).
    void DeactivatePropertyBlock(int row) {
        const int b = Blanks(row);
        bool dropped = false;
        for (int r = row + 1; r < Rows() && Blanks(r) > b; ++r) {
            At(r).SetTaken(false);
            dropped = true;
        }
        if (dropped) SetRemark(engineRow_, "i Deactivate");
    }

    // Drops the objects of class cls from row to the end of the current object's block.
    void DeactivateChildObjects(const std::string& cls, int row) {
        if (objRow_ < 0) return;
        const int last = BlockEnd(objRow_);
        for (int r = row; r <= last && r < Rows(); ++r) {
            const std::string t = Trim(At(r)[ccName]);
            if (r == objRow_ || !StartsObject(t) || ObjectLineClass(t) != cls) continue;
            const int end = BlockEnd(r);
            Drop(r, end);
            SetRemark(engineRow_, "i Deactivate");
            r = end;
        }
    }

    int Step(int row) {
        engineRow_ = row;
        ConvRow& cur = At(row);
        // A row an earlier row's rule dropped (a continuation line, a button's image) stays
        // as it is.
        if (!cur.Taken()) return row + 1;
        if (cur.IsProperty()) {
            PropertyRow(row);
            return row + 1;
        }
        std::string t = Trim(cur[ccName]);
        if (src_ == "FMX" && StartsWith(t, "inline ")) {
            const size_t p = cur[ccName].find("inline");
            cur[ccName].replace(p, 6, "object");
            SetRemark(row, " i inline");
            t = Trim(cur[ccName]);
        }
        if (StartsWith(t, "inline ")) {
            const int end = BlockEnd(row);
            Drop(row, end);
            return end + 1;
        }
        if (StartsWith(t, "inherited ")) {
            // The properties below belong to this object: its class and names hold for them.
            EnterObject(row, t);
            return row + 1;
        }
        if (StartsObject(t)) return ObjectRow(row, t);
        return row + 1;
    }

    void EnterObject(int row, const std::string& trimmed) {
        hasWidth_ = HasOwnProperty(row, "Width");
        cls_ = ObjectLineClass(trimmed);
        lcCls_ = AsciiLower(cls_);
        newCls_.clear();
        lcNewCls_.clear();
        root_ = Blanks(row) == 0;
        objRow_ = row;
        marker_ = false;
    }

    // Whether one of the lines two blanks deeper than the object line in row, up to its end,
    // is named name (ASCII case ignored): CollectPropertyNames and HasProperty without copies.
    bool HasOwnProperty(int row, std::string_view name) {
        const int b = Blanks(row);
        for (int r = row + 1; r < Rows(); ++r) {
            const std::string& c = At(r)[ccName];
            const int bl = CountLeadingBlanks(c);
            if (bl <= b) break;
            if (bl != b + 2) continue;
            if (SameTextNoCase(Trim(c), name)) return true;
        }
        return false;
    }

    // A class list names the object: its class, the class an object rule gave it, or "TForm"
    // for the form (the object at the outermost level).
    bool ClassMatches(const std::string& lowerList) const {
        return InLowerList(lcCls_, lowerList) || InLowerList(lcNewCls_, lowerList) ||
               (root_ && InLowerList("tform", lowerList));
    }
    static bool InLowerList(std::string_view cls, std::string_view list) {
        if (cls.empty() || list.empty()) return false;
        for (size_t hit = list.find(cls); hit != std::string_view::npos; hit = list.find(cls, hit + 1))
            if (WholeWordAt(list, hit, cls.size())) return true;
        return false;
    }

    // The rules for property prop, in rule order: those naming it and those naming a prefix.
    const std::vector<int>& RulesFor(const std::string& prop) {
        const auto hit = forProp_.find(prop);
        if (hit != forProp_.end()) return hit->second;
        std::vector<int> ids;
        if (const auto it = byProp_.find(prop); it != byProp_.end()) ids = it->second;
        const size_t exact = ids.size();
        for (const auto& [prefix, i] : byPrefix_)
            if (StartsWith(prop, prefix)) ids.push_back(i);
        std::inplace_merge(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(exact), ids.end());
        return forProp_.emplace(prop, std::move(ids)).first->second;
    }

    const ValueRule& ValueRuleOf(int i) {
        auto& v = values_[static_cast<size_t>(i)];
        if (!v) v = CompileValueRule(rules_.Rules[static_cast<size_t>(i)].Value);
        return *v;
    }

    // Puts newClass in place of the class word of the object line in row.
    void ReplaceClass(int row, int gridRow, const std::string& newClass) {
        std::string& line = At(row)[ccName];
        const size_t colon = line.find(':');
        if (colon != std::string::npos) {
            size_t s = line.find_first_not_of(" \t", colon + 1);
            if (s == std::string::npos) return;
            size_t e = line.find_first_of(" \t:[", s);
            if (e == std::string::npos) e = line.size();
            if (line.compare(s, e - s, cls_) == 0) line.replace(s, e - s, newClass);
            return;
        }
        // An unnamed object: a name is made up from the class and the row.
        const size_t obj = line.find("object");
        if (obj == std::string::npos) return;
        size_t s = line.find_first_not_of(" \t", obj + 6);
        if (s == std::string::npos) return;
        size_t e = line.find_first_of(" \t[", s);
        if (e == std::string::npos) e = line.size();
        if (line.compare(s, e - s, cls_) == 0)
            line.replace(s, e - s, cls_ + std::to_string(gridRow) + ": " + newClass);
    }

    int ObjectRow(int row, const std::string& trimmed) {
        EnterObject(row, trimmed);
        const int b = Blanks(row);
        const auto it = byClass_.find(cls_);
        if (it == byClass_.end()) return row + 1;
        const size_t firstInsert = inserts_.size();
        for (int i : it->second) {
            const ConvRule& r = rules_.Rules[static_cast<size_t>(i)];
            if (!ObjectConditionHolds(g_, row, r.SourceData)) continue;
            switch (r.ActionCode()) {
                case caIgnoreObj: {
                    At(row).SetTaken(false);
                    At(row)[ccRemark] += Remark(i);
                    for (size_t k = firstInsert; k < inserts_.size(); ++k) inserts_[k].second.SetTaken(false);
                    const int end = BlockEnd(row);
                    Drop(row, end);
                    return end + 1;
                }
                case caReplaceObj:
                    // The row index as the grid counts it, with the rows inserted above.
                    ReplaceClass(row, row + static_cast<int>(inserts_.size()), r.TargetComp);
                    SetRemark(row, Remark(i) + " orgobj: " + cls_);
                    newCls_ = r.TargetComp;
                    lcNewCls_ = AsciiLower(newCls_);
                    break;
                case caInsertProp: {
                    ConvRow ins;
                    ins[ccTake] = "1";
                    ins[ccEq] = "=";
                    ins[ccName] = std::string(static_cast<size_t>(b) + 2, ' ') + r.TargetData;
                    ins[ccValue] = " " + r.Value;
                    inserts_.emplace_back(row, std::move(ins));
                    break;
                }
                default:
                    break;
            }
        }
        return row + 1;
    }

    void DropDataRows(int row) {
        // A value on one line ("{}") has no more rows.
        if (At(row)[ccValue].find('}') != std::string::npos) return;
        for (int r = row + 1; r < Rows(); ++r) {
            At(r).SetTaken(false);
            if (At(r)[ccName].find('}') != std::string::npos) break;
        }
    }

    void PropertyRow(int row) {
        if (!anyRule_) return;
        ConvRow& cur = At(row);
        bool rounded = false;
        if (src_ == "FMX") {
            std::string n;
            if (cur[ccValue].find(".000") != std::string::npos && RoundFmxValue(cur[ccValue], n)) {
                cur[ccNewValue] = n;
                rounded = true;
            }
            if (cls_ == "TButton" || cls_ == "TSpeedButton") {
                if (!marker_) {
                    DeactivateChildObjects("TImage", row);
                    marker_ = true;
                }
            } else {
                marker_ = false;
            }
        }
        const std::string prop = Trim(cur[ccName]);
        for (int i : RulesFor(prop)) {
            const ConvRule& r = rules_.Rules[static_cast<size_t>(i)];
            const bool anyClass = lcComp_[static_cast<size_t>(i)].empty();
            if (!anyClass && !ClassMatches(lcComp_[static_cast<size_t>(i)])) continue;
            const bool excluded = ClassMatches(lcExcept_[static_cast<size_t>(i)]);
            if (r.ActionCode() == caIgnoreProp) {
                // Excluded classes keep the property.
                if (excluded) continue;
                At(row).SetTaken(false);
                DeactivatePropertyBlock(row);
                if (prop == "DesignSize") Drop(row + 1, row + 2);
                if (prop == "Glyph.Data" || prop == "Picture.Data" || prop == "Items.NodeData" ||
                    prop == "Bitmap")
                    DropDataRows(row);
                continue;
            }
            // A rule for every class leaves the design position of a non-visual component
            // (no Width) alone; a rule that names the class does not.
            if (toFmx_ && anyClass && WithinLeftTop(r.SourceData) && !hasWidth_) return;
            if (excluded) {
                if (toFmx_ && !WithinLeftTop(r.SourceData)) At(row).SetTaken(false);
                continue;
            }
            if (r.ActionCode() == caReplaceProp) {
                if (r.MinIDE.empty()) {
                    At(row)[ccNewName] = r.TargetData;
                    SetRemark(row, Remark(i));
                } else if (dst_ == "VCL" || dst_ == "FMX" || dst_ == "LCL") {
                    int idx = -1;
                    for (size_t k = 0; k < box_.Items.size(); ++k)
                        if (SameTextNoCase(box_.Items[k], r.MinIDE)) {
                            idx = static_cast<int>(k);
                            break;
                        }
                    if (idx > box_.ItemIndex) {
                        At(row).SetTaken(false);
                        DeactivatePropertyBlock(row);
                    } else {
                        At(row).SetTaken(true);
                        At(row)[ccNewName] = r.TargetData;
                    }
                }
            }
            const ValueRule& vr = ValueRuleOf(i);
            if (vr.Valid) {
                // A rounded value is not taken back by the value rule.
                bool drop = false;
                At(row)[ccNewValue] = ApplyValueRule(vr, At(row)[rounded ? ccNewValue : ccValue], &drop);
                SetRemark(row, Remark(i));
                if (drop) {
                    At(row).SetTaken(false);
                    DeactivatePropertyBlock(row);
                }
            }
            return;
        }
    }

    const MinIdeBox& box_;
    ConvGrid& g_;
    const std::string& src_;
    const std::string& dst_;
    const RuleSet& rules_;
    bool toFmx_ = false;
    bool anyRule_ = false;
    std::unordered_map<std::string, std::vector<int>> byProp_, byClass_, forProp_;
    std::vector<std::pair<std::string, int>> byPrefix_;
    std::vector<std::optional<ValueRule>> values_;
    std::vector<std::string> lcComp_, lcExcept_;  // class lists lower-cased (the source list trimmed)
    std::string cls_, newCls_, lcCls_, lcNewCls_;
    bool root_ = false;
    bool hasWidth_ = false;  // the current object has a Width line of its own
    int objRow_ = -1;
    bool marker_ = false;
    int engineRow_ = 0;
    // Rows inserted below an object line: (row of the object line, new row), in row order.
    std::vector<std::pair<int, ConvRow>> inserts_;
};

}  // namespace

RuleSet ParseRuleList(const std::vector<std::string>& lines, int userCount) {
    RuleSet set;
    set.Rules.reserve(lines.size());
    for (const std::string& l : lines) set.Rules.push_back(ParseRuleLine(l));
    set.UserCount = userCount;
    return set;
}

void ConvertFormLines(const MinIdeBox& minIDE, ConvGrid& grid, const std::string& sourceFW,
                      const std::string& targetFW, const RuleSet& rules) {
    Engine(minIDE, grid, sourceFW, targetFW, rules).Run();
}

std::vector<std::string> CollectPropertyNames(const ConvGrid& grid, int row) {
    std::vector<std::string> names;
    if (row < 0 || row >= static_cast<int>(grid.size())) return names;
    names.push_back(grid[static_cast<size_t>(row)][ccName]);
    const int b = CountLeadingBlanks(grid[static_cast<size_t>(row)][ccName]);
    for (size_t r = static_cast<size_t>(row) + 1; r < grid.size(); ++r) {
        const int bl = CountLeadingBlanks(grid[r][ccName]);
        if (bl <= b) break;
        if (bl == b + 2) names.push_back(grid[r][ccName]);
    }
    return names;
}

bool HasProperty(const std::vector<std::string>& names, std::string_view name) {
    for (const std::string& n : names)
        if (SameTextNoCase(Trim(n), name)) return true;
    return false;
}

std::string ObjectLineClass(std::string_view line) {
    const std::string t = Trim(line);
    const size_t colon = t.find(':');
    std::string_view cls;
    if (colon == std::string::npos) {
        const auto w = Words(t);
        if (w.size() >= 2) cls = w[1];
    } else {
        const std::string after = GetToken(':', t, 2);
        const auto w = Words(after);
        if (!w.empty()) return std::string(w[0].substr(0, w[0].find('[')));
    }
    // A child of an inherited form may carry its position: "TCheckBox[0]".
    return std::string(cls.substr(0, cls.find('[')));
}

bool ClassInList(std::string_view cls, std::string_view list) {
    if (cls.empty()) return false;
    const std::string c = AsciiLower(cls), l = AsciiLower(list);
    for (size_t hit = l.find(c); hit != std::string::npos; hit = l.find(c, hit + 1))
        if (WholeWordAt(l, hit, c.size())) return true;
    return false;
}

namespace {

// A value rule of this many pairs gets an index of its old texts; it is used for values of
// at most kIndexedValueLength bytes.
constexpr size_t kIndexedPairs = 64;
constexpr size_t kIndexedValueLength = 256;

enum ValueForm { vfText = 0, vfBgr, vfArgb, vfNumber, vfNegative, vfElse, vfDrop };

int ValueFormOf(std::string_view t) {
    static const std::pair<std::string_view, int> forms[] = {{"{bgr}", vfBgr}, {"{argb}", vfArgb},
                                                             {"{n}", vfNumber}, {"{-n}", vfNegative},
                                                             {"{else}", vfElse}, {"{drop}", vfDrop}};
    for (const auto& [name, form] : forms)
        if (t == name) return form;
    return vfText;
}

bool ParseHex(std::string_view s, uint64_t& out) {
    if (s.empty() || s.size() > 8) return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out, 16);
    return ec == std::errc() && end == s.data() + s.size();
}

bool ParseDecimal(std::string_view s, uint64_t& out) {
    if (s.empty() || s.size() > 10) return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out, 10);
    return ec == std::errc() && end == s.data() + s.size();
}

// A colour number of the value as written: "$" or "x" hexadecimal, or decimal.
bool ParseColour(std::string_view t, bool fmx, uint64_t& c) {
    if (t.empty()) return false;
    if (t[0] == '$' || (fmx && (t[0] == 'x' || t[0] == 'X'))) return ParseHex(t.substr(1), c);
    return ParseDecimal(t, c) && c <= 0xFFFFFFFFu;
}

// A number without sign ("13", "9.5"), as a whole number (halves to even).
bool ParseMagnitude(std::string_view t, long long& n) {
    if (t.empty() || t[0] == '-' || t[0] == '+') return false;
    double x = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), x, std::chars_format::fixed);
    if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(x) || x > 1.0e9) return false;
    n = static_cast<long long>(std::nearbyint(x));
    return true;
}

std::string Hex(uint64_t v, int digits) {
    static const char* d = "0123456789ABCDEF";
    std::string s(static_cast<size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, v >>= 4) s[static_cast<size_t>(i)] = d[v & 15];
    return s;
}

// The value form pair p applied to the trimmed value t: true with the new text in out when
// its old form matches.
bool ApplyForm(const ValuePair& p, const std::string& t, bool matched, std::string& out) {
    uint64_t c = 0;
    long long n = 0;
    switch (p.OldForm) {
        case vfBgr:
            if (!ParseColour(t, false, c) || c > 0xFFFFFF) return false;
            if (p.NewForm == vfArgb) {
                out = "xFF" + Hex(c & 0xFF, 2) + Hex((c >> 8) & 0xFF, 2) + Hex((c >> 16) & 0xFF, 2);
                return true;
            }
            break;
        case vfArgb:
            if (!ParseColour(t, true, c)) return false;
            if (p.NewForm == vfBgr) {
                // A fully transparent colour has no VCL value but "none".
                out = (c >> 24) == 0 ? std::string("clNone")
                                     : "$00" + Hex(c & 0xFF, 2) + Hex((c >> 8) & 0xFF, 2) + Hex((c >> 16) & 0xFF, 2);
                return true;
            }
            break;
        case vfNumber:
        case vfNegative: {
            const bool neg = !t.empty() && t[0] == '-';
            if (neg != (p.OldForm == vfNegative) || !ParseMagnitude(neg ? std::string_view(t).substr(1) : t, n))
                return false;
            if (p.NewForm == vfNumber || p.NewForm == vfNegative) {
                out = (p.NewForm == vfNegative && n != 0 ? "-" : "") + std::to_string(n);
                return true;
            }
            break;
        }
        case vfElse:
            if (matched) return false;
            break;
        default: return false;
    }
    if (p.NewForm != vfText && p.NewForm != vfDrop) return false;  // a form that cannot be made
    out = p.New;
    return true;
}

}  // namespace

ValueRule CompileValueRule(std::string_view rule) {
    ValueRule vr;
    if (!StartsWith(rule, kValueRulePrefix)) return vr;
    vr.Valid = true;
    // The list runs from after "repl:" to the next ":"; split once.
    std::string_view list = std::string_view(rule).substr(std::string_view(kValueRulePrefix).size());
    list = list.substr(0, list.find(':'));
    const std::string trimmed = Trim(list);
    std::string_view rest = trimmed;
    while (true) {
        const size_t semi = rest.find(';');
        const std::string_view pair = rest.substr(0, semi);
        const size_t c1 = pair.find(',');
        ValuePair p;
        p.Old = std::string(pair.substr(0, c1));
        if (c1 != pair.npos) {
            const std::string_view after = pair.substr(c1 + 1);
            p.New = std::string(after.substr(0, after.find(',')));
        }
        p.OldForm = ValueFormOf(p.Old);
        p.NewForm = ValueFormOf(p.New);
        if (p.OldForm == vfText && p.Old.find('*') != std::string::npos) {
            p.Substring = true;
            p.Old = ReplaceAll(p.Old, "*", "");
        }
        if (p.OldForm != vfText || !p.Old.empty()) vr.Pairs.push_back(std::move(p));
        if (semi == rest.npos) break;
        rest = rest.substr(semi + 1);
    }
    if (vr.Pairs.size() >= kIndexedPairs)
        for (int k = 0; k < static_cast<int>(vr.Pairs.size()); ++k) {
            const ValuePair& p = vr.Pairs[static_cast<size_t>(k)];
            if (p.OldForm != vfText) {
                vr.FormPairs.push_back(k);
            } else {
                vr.Index.emplace_back(std::hash<std::string_view>{}(p.Old), k);
                vr.LongestOld = std::max(vr.LongestOld, p.Old.size());
            }
        }
    std::sort(vr.Index.begin(), vr.Index.end());
    return vr;
}

namespace {

// The first pair from `from` on that can act on v: a value-form pair, or one whose old text
// occurs in v; -1 when none. Looks up every part of v in the index of old texts.
int NextCandidate(const ValueRule& rule, const std::string& v, int from) {
    int best = -1;
    const auto consider = [&](const std::vector<int>& ids) {
        const auto it = std::lower_bound(ids.begin(), ids.end(), from);
        if (it != ids.end() && (best < 0 || *it < best)) best = *it;
    };
    consider(rule.FormPairs);
    const std::string_view sv(v);
    for (size_t s = 0; s < sv.size(); ++s)
        for (size_t len = 1; len <= rule.LongestOld && s + len <= sv.size(); ++len) {
            const std::string_view part = sv.substr(s, len);
            const size_t h = std::hash<std::string_view>{}(part);
            for (auto it = std::lower_bound(rule.Index.begin(), rule.Index.end(), std::make_pair(h, from));
                 it != rule.Index.end() && it->first == h; ++it) {
                if (best >= 0 && it->second >= best) break;
                if (rule.Pairs[static_cast<size_t>(it->second)].Old == part) {
                    best = it->second;
                    break;
                }
            }
        }
    return best;
}

}  // namespace

std::string ApplyValueRule(const ValueRule& rule, std::string v, bool* drop) {
    if (!rule.Valid) return v;
    bool matched = false;  // an earlier pair matched
    // A long list on a short value: only the pairs whose old text occurs in it, in order.
    const bool indexed = !rule.Index.empty() || !rule.FormPairs.empty();
    const size_t n = rule.Pairs.size();
    for (int k = 0; k < static_cast<int>(n); ++k) {
        if (indexed && v.size() <= kIndexedValueLength) {
            k = NextCandidate(rule, v, k);
            if (k < 0) break;
        }
        const ValuePair& p = rule.Pairs[static_cast<size_t>(k)];
        if (p.OldForm != vfText) {
            const size_t lead = v.find_first_not_of(" \t");
            const std::string t = Trim(v);
            std::string out;
            if (!ApplyForm(p, t, matched, out)) continue;
            matched = true;
            if (p.NewForm == vfDrop) {
                if (drop) *drop = true;
                continue;
            }
            v = v.substr(0, lead == std::string::npos ? v.size() : lead) + out;
            continue;
        }
        // Most pairs do not occur in the value: one search decides.
        const size_t hit = v.find(p.Old);
        if (hit == std::string::npos) continue;
        if (!p.Substring && !HasWholeWord(v, p.Old, hit)) continue;
        matched = true;
        if (p.NewForm == vfDrop) {
            if (drop) *drop = true;
            continue;
        }
        v = p.Substring ? ReplaceAll(v, p.Old, p.New) : ReplaceWholeWords(v, p.Old, p.New);
    }
    return v;
}

std::string ApplyValueRule(std::string_view rule, std::string v) {
    return ApplyValueRule(CompileValueRule(rule), std::move(v));
}

bool ObjectConditionHolds(const ConvGrid& grid, int row, std::string_view condition) {
    std::string cond = Trim(condition);
    if (cond.empty()) return true;
    const bool negate = cond[0] == '!';
    if (negate) cond = Trim(cond.substr(1));
    const size_t eq = cond.find('=');
    const std::string name = Trim(cond.substr(0, eq));
    const std::string value = eq == std::string::npos ? std::string() : Trim(cond.substr(eq + 1));
    bool found = false;
    if (row >= 0 && row < static_cast<int>(grid.size())) {
        const int b = CountLeadingBlanks(grid[static_cast<size_t>(row)][ccName]);
        for (size_t r = static_cast<size_t>(row) + 1; r < grid.size() && !found; ++r) {
            const ConvRow& x = grid[r];
            const int bl = CountLeadingBlanks(x[ccName]);
            if (bl <= b) break;
            if (bl != b + 2 || !x.IsProperty() || Trim(x[ccName]) != name) continue;
            found = eq == std::string::npos || Trim(x[ccValue]) == value;
        }
    }
    return found != negate;
}

bool RoundFmxValue(std::string_view value, std::string& integerText) {
    const std::string t = Trim(value);
    if (t.empty()) return false;
    double x = 0;
    const char* first = t.data();
    const char* last = t.data() + t.size();
    const auto [end, ec] = std::from_chars(first, last, x, std::chars_format::fixed);
    if (ec != std::errc() || end != last || !std::isfinite(x) || std::fabs(x) > 9.0e15) return false;
    double r = std::floor(x);
    const double d = x - r;
    if (d > 0.5 || (d == 0.5 && std::fmod(r, 2.0) != 0.0)) r += 1.0;
    integerText = std::to_string(static_cast<long long>(r));
    return true;
}

}  // namespace qavi
