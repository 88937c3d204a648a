// The rule list editor without its window: the rules of one rule file, the framework filter
// and search of the list, the rule dialog's fields, and the commands that change the list.
#pragma once

#include <string>
#include <vector>

#include "forms/ConvertRules.h"

namespace qavi {

// The entries of the editor's framework filter ("Alle" first).
const std::vector<std::string>& ConvertListFilterTexts();

// What the rule dialog shows of one rule.
struct RuleDialogFields {
    std::string SrcFW, DstFW, SrcComp, SrcProp, DstProp, DstComp;
    int Action = 0;
    std::string ExceptComp, MinIDE, Value;
    bool operator==(const RuleDialogFields&) const = default;
};

// The rule of the dialog's fields: a class or minimum IDE entry equal to "Alle" is stored
// empty, the action is kept within the five codes.
ConvRule DialogFieldsToRule(const RuleDialogFields& f);
// Its rule line (character 1, CR and LF are taken out of every field).
std::string BuildRuleLine(const RuleDialogFields& f);
// The dialog's fields of a rule line: missing fields empty, an action that is no number 0.
RuleDialogFields RuleLineToFields(const std::string& line);
// The same rule the other way round: frameworks and data swapped. A property rule keeps its
// class limit, under the class names the object rules among `rules`, then among `loaded` (the
// loaded rule lists), give those classes in the rule's direction (TPageControl -> TTabControl);
// an object replacement swaps its classes. A value rule of plain pairs gets its pairs turned
// round ("a,b" -> "b,a").
RuleDialogFields ReverseRule(RuleDialogFields f, const std::vector<std::string>& rules = {},
                             const std::vector<std::string>& loaded = {});

// The framework pair of a filter choice ("Von VCL zu FMX" -> "VCL", "FMX"). "Alle" gives the
// empty text and leaves the pair; any other choice a filter text that is not empty.
std::string MakeFilter(const std::string& choice, std::string& srcFW, std::string& dstFW);

// How one cell of the rule list is drawn.
enum class RuleInk { Default, Blue, Green, Red };
struct RuleCellLook {
    std::string Text;
    RuleInk Ink = RuleInk::Default;
    int Image = -1;   // the action's image number, -1 for none
    int TextX = 3;    // distance of the text from the cell's left edge
};
RuleCellLook RuleListCellLook(const std::string& rule, int col);

// One-shot presets for the next new rule or the rule to select (set by the conversion window).
struct ConvertListPresets {
    std::string IgnoreProp, ReplaceProp, IgnoreObj, ReplaceObj, Class;
    std::string RuleList, RuleNo;  // "Standard" or "User", and the rule number to select
    bool Any() const;
    // Applies the new-rule presets to the dialog's fields and empties them.
    void ApplyTo(RuleDialogFields& f);
};

// The rules of one file and the rows of the list that shows them.
class ConvertListModel {
public:
    std::vector<std::string> Lines;  // the rules of the file
    std::string FileName;

    // Reads a rule file; a missing file is an empty list. Throws FileError when it cannot be read.
    void Load(const std::string& fileName);
    // Writes Lines to FileName (UTF-8, a line feed after each rule, replaced safely). Throws FileError.
    void Save() const;

    // ---- the view ----
    // The framework filter from its choice in the list.
    void SetFilter(const std::string& choice);
    bool FilterActive() const { return !Filter.empty(); }
    std::string Filter, SrcFW, DstFW;
    std::string Search;
    // All rules, one row each; an empty list shows one row of the frameworks "VCL" and "FMX",
    // which is no rule: it is not stored and takes no command but "Hinzufügen".
    void ShowAll();
    bool ShowsPlaceholder() const { return placeholder_; }
    static std::string PlaceholderLine();
    // The rules of the filter's framework pair that contain the search text (any case); all
    // rules when neither is set. No hit gives the one empty "no match" row.
    void Apply();
    // Filter and search both off: the rows are the rules in file order.
    bool Unfiltered() const { return !FilterActive() && Search.empty(); }
    const std::vector<int>& Rows() const { return rows_; }
    int RowCount() const { return static_cast<int>(rows_.size()); }
    // The rule shown in a row; -1 for the "no match" row and rows out of range.
    int RuleOfRow(int row) const;
    int FirstRowOfRule(int rule) const;  // -1 when no row shows it
    // (row + 1) " [" rule "]" " von " rows " [" rules "]".
    std::string Status(int row) const;

    // ---- commands; each changes Lines only (the caller saves) ----
    int Append(const std::string& line);  // index of the new rule
    bool Replace(int rule, const std::string& line);
    bool Delete(int rule);
    // Moves a rule to the position typed (an integer from 0 to the last rule). False with a
    // message for an answer that is no integer or out of range; no rule moves then.
    bool MoveTo(int rule, const std::string& answer, std::string& message, int& newIndex);
    // Exchanges the rule of a row with the one above (delta -1) or below (+1); only in the
    // unfiltered view (else a message), nothing on the first or last row. The new row, or -1
    // when nothing was exchanged.
    int Exchange(int row, int delta, std::string& message);
    // Appends an FMX-to-LCL copy of every FMX-to-VCL rule that the list does not hold yet.
    void CopyFmxVclRulesToLcl(int& added, int& present);

private:
    std::vector<int> rows_;
    bool placeholder_ = false;
};

}  // namespace qavi
