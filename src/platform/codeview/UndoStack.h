// Undo history of the source-editor control. Pure C++: edits are recorded as text replaced
// at a character offset; one group per user action is undone and redone as a whole.
#pragma once

#include <string>
#include <vector>

namespace qavi::codeview {

// At character `offset`, `removed` was taken out and `inserted` put in.
struct UndoEdit {
    int offset = 0;
    std::string removed;
    std::string inserted;
    bool operator==(const UndoEdit&) const = default;
};

struct UndoGroup {
    std::vector<UndoEdit> edits;
    bool typing = false;  // a single typed or deleted character, may merge with the next
};

class UndoStack {
public:
    // Groups nest; only the outermost End closes the group. An empty group is dropped.
    // A group opened with typing = false at any depth (an insertion by the program, not a
    // key) is a step of its own: it takes no part in merging, whatever its length.
    void Begin(bool typing = true);
    void End();
    bool InGroup() const { return depth_ > 0; }
    // Records an edit (outside a group it forms a group of its own). Typing of single
    // characters at consecutive offsets merges into one step per word; so do Backspace
    // and Delete runs.
    void Add(UndoEdit edit);

    bool CanUndo() const { return current_ > 0; }
    bool CanRedo() const { return current_ < groups_.size(); }
    // The group to revert: undo its edits in reverse order. Null when nothing to undo.
    const UndoGroup* Undo();
    // The group to apply again, in order. Null when nothing to redo.
    const UndoGroup* Redo();

    void MarkSaved();
    // True when the text is as it was at the last MarkSaved (or Clear).
    bool AtSavePoint() const;
    // Forgets all steps; with `modified` the save point becomes unreachable.
    void Clear(bool modified = false);
    size_t Size() const { return groups_.size(); }

private:
    bool TryMerge(const UndoEdit& e);

    std::vector<UndoGroup> groups_;
    size_t current_ = 0;   // groups before this index are applied
    long saved_ = 0;       // value of current_ at the save point; -1 when unreachable
    int depth_ = 0;
    bool openHasEdits_ = false;
    bool openTyping_ = true;  // the open group may be typing
    bool mergeOk_ = false;  // the last group may take the next typed character
};

}  // namespace qavi::codeview
