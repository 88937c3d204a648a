/*
 * Groups edits into undo steps. Begin and End bracket a group, with nesting counted in depth_, and
 * Add puts an edit into the open group or opens one just for it. When the outermost End closes a
 * group holding one single-character insert or delete, the group is marked typing and mergeOk_
 * lets the next such Add extend it instead of starting a step. Undo and Redo only move current_
 * and return the group for the caller to apply; an Add after an Undo drops the redo tail.
 */
#include "platform/codeview/UndoStack.h"

#include "platform/codeview/LineStore.h"

namespace qavi::codeview {

namespace {

bool IsBlank(const std::string& s) { return s == " " || s == "\t"; }

// One character that is not a line break.
bool SingleChar(const std::string& s) { return !s.empty() && s != "\n" && Utf8Length(s) == 1; }

}  // namespace

void UndoStack::Begin(bool typing) {
    // Only the outermost Begin resets the open-group flags; a nested Begin(false) still clears
    // openTyping_ for the whole group.
    if (depth_++ == 0) {
        openHasEdits_ = false;
        openTyping_ = true;
    }
    if (!typing) openTyping_ = false;
}

void UndoStack::End() {
    if (depth_ == 0) return;
    // A nested End only counts down; an End without a Begin is ignored.
    if (--depth_ > 0) return;
    // A group without edits was never pushed, so nothing needs dropping.
    if (openHasEdits_) {
        UndoGroup& g = groups_.back();
        const UndoEdit& e = g.edits.front();
        g.typing = openTyping_ && g.edits.size() == 1 &&
                   ((e.removed.empty() && SingleChar(e.inserted)) || (e.inserted.empty() && SingleChar(e.removed)));
        mergeOk_ = g.typing;
    }
    openHasEdits_ = false;
}

bool UndoStack::TryMerge(const UndoEdit& e) {
    if (!mergeOk_ || current_ == 0 || current_ != groups_.size()) return false;
    // Merging into the group at the save point would leave AtSavePoint true for changed text.
    if (saved_ == static_cast<long>(current_)) return false;
    UndoGroup& g = groups_.back();
    if (!g.typing || g.edits.size() != 1) return false;
    UndoEdit& last = g.edits.front();
    if (e.removed.empty() && last.removed.empty() && SingleChar(e.inserted)) {
        // Offsets are in characters. Example: "a" at 10 then "b" at 11 becomes "ab" at 10.
        if (e.offset != last.offset + Utf8Length(last.inserted)) return false;
        // A new word begins after a blank.
        if (!IsBlank(e.inserted) && IsBlank(last.inserted.substr(last.inserted.size() - 1))) return false;
        last.inserted += e.inserted;
        return true;
    }
    if (e.inserted.empty() && last.inserted.empty() && SingleChar(e.removed)) {
        // Example: "c" removed at 5, then "b" at 4, becomes "bc" removed at 4.
        if (e.offset + 1 == last.offset) {  // Backspace
            last.removed.insert(0, e.removed);
            last.offset = e.offset;
            return true;
        }
        // Delete removes at the same offset each time, so the text goes on the end.
        if (e.offset == last.offset) {  // Delete
            last.removed += e.removed;
            return true;
        }
    }
    return false;
}

void UndoStack::Add(UndoEdit edit) {
    if (edit.removed.empty() && edit.inserted.empty()) return;
    bool single = depth_ == 0;
    if (single) Begin();
    if (!openHasEdits_) {
        // Merging is tried only for the first edit of an open group, and never for one opened with
        // typing false.
        if (openTyping_ && TryMerge(edit)) {
            // Merged into the previous typing group: the open group stays empty.
            if (single) End();
            return;
        }
        if (current_ < groups_.size()) {
            groups_.resize(current_);
            // A save point inside the discarded redo tail can no longer be reached.
            if (saved_ > static_cast<long>(current_)) saved_ = -1;
        }
        groups_.push_back({});
        ++current_;
        openHasEdits_ = true;
        mergeOk_ = false;
    } else {
        mergeOk_ = false;
    }
    groups_.back().edits.push_back(std::move(edit));
    if (single) End();
}

const UndoGroup* UndoStack::Undo() {
    // Refused while a group is open, so a half-built group is never handed out.
    if (!CanUndo() || depth_ > 0) return nullptr;
    mergeOk_ = false;
    return &groups_[--current_];
}

const UndoGroup* UndoStack::Redo() {
    if (!CanRedo() || depth_ > 0) return nullptr;
    mergeOk_ = false;
    return &groups_[current_++];
}

void UndoStack::MarkSaved() {
    saved_ = static_cast<long>(current_);
    mergeOk_ = false;
}

bool UndoStack::AtSavePoint() const { return saved_ == static_cast<long>(current_) && !openHasEdits_; }

void UndoStack::Clear(bool modified) {
    groups_.clear();
    current_ = 0;
    // -1 never equals current_, so AtSavePoint stays false until MarkSaved.
    saved_ = modified ? -1 : 0;
    depth_ = 0;
    openHasEdits_ = false;
    mergeOk_ = false;
}

}  // namespace qavi::codeview
