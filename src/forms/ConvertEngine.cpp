#include "forms/ConvertEngine.h"

#include <charconv>
#include <cmath>
#include <unordered_map>

#include "common/data.h"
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
        : box_(box), g_(grid), src_(src), dst_(dst), rules_(rules) {
        toFmx_ = (src == "VCL" || src == "LCL") && dst == "FMX";
        for (size_t i = 0; i < rules.Rules.size(); ++i) {
            const ConvRule& r = rules.Rules[i];
            if (r.SourceFW != src || r.TargetFW != dst) continue;
            anyRule_ = true;
            byProp_[r.SourceData].push_back(static_cast<int>(i));
            const int a = r.ActionCode();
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
        names_ = CollectPropertyNames(g_, row);
        cls_ = ObjectLineClass(trimmed);
        objRow_ = row;
        marker_ = false;
    }

    // Puts newClass in place of the class word of the object line in row.
    void ReplaceClass(int row, int gridRow, const std::string& newClass) {
        std::string& line = At(row)[ccName];
        const size_t colon = line.find(':');
        if (colon != std::string::npos) {
            size_t s = line.find_first_not_of(" \t", colon + 1);
            if (s == std::string::npos) return;
            size_t e = line.find_first_of(" \t:", s);
            if (e == std::string::npos) e = line.size();
            if (line.compare(s, e - s, cls_) == 0) line.replace(s, e - s, newClass);
            return;
        }
        // An unnamed object: a name is made up from the class and the row.
        const size_t obj = line.find("object");
        if (obj == std::string::npos) return;
        size_t s = line.find_first_not_of(" \t", obj + 6);
        if (s == std::string::npos) return;
        size_t e = line.find_first_of(" \t", s);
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
        const auto it = byProp_.find(prop);
        if (it == byProp_.end()) return;
        for (int i : it->second) {
            const ConvRule& r = rules_.Rules[static_cast<size_t>(i)];
            if (!Trim(r.SourceComp).empty() && !ClassInList(cls_, r.SourceComp)) continue;
            if (r.ActionCode() == caIgnoreProp) {
                At(row).SetTaken(false);
                DeactivatePropertyBlock(row);
                if (prop == "DesignSize") Drop(row + 1, row + 2);
                if (prop == "Glyph.Data" || prop == "Picture.Data" || prop == "Items.NodeData" ||
                    prop == "Bitmap")
                    DropDataRows(row);
                continue;
            }
            if (toFmx_ && WithinLeftTop(r.SourceData) && !HasProperty(names_, "Width")) return;
            if (ClassInList(cls_, r.ExceptComp)) {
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
            if (StartsWith(r.Value, kValueRulePrefix)) {
                // A rounded value is not taken back by the value rule.
                At(row)[ccNewValue] =
                    ApplyValueRule(r.Value, At(row)[rounded ? ccNewValue : ccValue]);
                SetRemark(row, Remark(i));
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
    std::unordered_map<std::string, std::vector<int>> byProp_, byClass_;
    std::string cls_;
    std::vector<std::string> names_;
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

RuleSet CurrentRules() { return ParseRuleList(ConvList, UserConvCount); }

void ConvertFormLines(const MinIdeBox& minIDE, ConvGrid& grid, const std::string& sourceFW,
                      const std::string& targetFW, const RuleSet& rules) {
    Engine(minIDE, grid, sourceFW, targetFW, rules).Run();
}

void ConvertFormLines(const MinIdeBox& minIDE, ConvGrid& grid, const std::string& sourceFW,
                      const std::string& targetFW) {
    ConvertFormLines(minIDE, grid, sourceFW, targetFW, CurrentRules());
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
    if (colon == std::string::npos) {
        const auto w = Words(t);
        return w.size() >= 2 ? std::string(w[1]) : std::string();
    }
    const std::string after = GetToken(':', t, 2);
    const auto w = Words(after);
    return w.empty() ? std::string() : std::string(w[0]);
}

bool ClassInList(std::string_view cls, std::string_view list) {
    if (cls.empty()) return false;
    const std::string c = AsciiLower(cls), l = AsciiLower(list);
    for (size_t hit = l.find(c); hit != std::string::npos; hit = l.find(c, hit + 1))
        if (WholeWordAt(l, hit, c.size())) return true;
    return false;
}

std::string ApplyValueRule(std::string_view rule, std::string v) {
    if (!StartsWith(rule, kValueRulePrefix)) return v;
    const std::string list = Trim(GetToken(':', rule, 2));
    const int n = TokenCount(';', list);
    for (int k = 1; k <= n; ++k) {
        const std::string pair = GetToken(';', list, k);
        std::string oldText = GetToken(',', pair, 1);
        const std::string newText = GetToken(',', pair, 2);
        if (oldText.find('*') != std::string::npos) {
            oldText = ReplaceAll(oldText, "*", "");
            if (!oldText.empty()) v = ReplaceAll(v, oldText, newText);
        } else if (!oldText.empty()) {
            v = ReplaceWholeWords(v, oldText, newText);
        }
    }
    return v;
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
