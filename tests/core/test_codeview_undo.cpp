// Undo history of the editor control.
#include <gtest/gtest.h>

#include "platform/codeview/UndoStack.h"

using namespace qavi::codeview;

namespace {
// Applies the stack to a plain string, as the widget does with its buffer (ASCII here).
struct Doc {
    std::string text;
    UndoStack undo;
    void Type(int at, const std::string& s) {
        undo.Begin();
        text.insert(at, s);
        undo.Add({at, "", s});
        undo.End();
    }
    // An insertion by the program (a template, a class member): a group that is no typing.
    void Insert(int at, const std::string& s) {
        undo.Begin(false);
        undo.Begin();  // the buffer's own user action inside
        text.insert(at, s);
        undo.Add({at, "", s});
        undo.End();
        undo.End();
    }
    void Remove(int at, int n) {
        undo.Begin();
        undo.Add({at, text.substr(at, n), ""});
        text.erase(at, n);
        undo.End();
    }
    bool Undo() {
        const UndoGroup* g = undo.Undo();
        if (!g) return false;
        for (auto it = g->edits.rbegin(); it != g->edits.rend(); ++it) {
            text.erase(it->offset, it->inserted.size());
            text.insert(it->offset, it->removed);
        }
        return true;
    }
    bool Redo() {
        const UndoGroup* g = undo.Redo();
        if (!g) return false;
        for (const auto& e : g->edits) {
            text.erase(e.offset, e.removed.size());
            text.insert(e.offset, e.inserted);
        }
        return true;
    }
};
}  // namespace

TEST(CodeViewUndo, TypingUndoesWordByWord) {
    Doc d;
    std::string typed = "var i:";
    for (size_t k = 0; k < typed.size(); ++k) d.Type(static_cast<int>(k), typed.substr(k, 1));
    EXPECT_EQ(d.undo.Size(), 2u);  // "var " and "i:"
    EXPECT_TRUE(d.Undo());
    EXPECT_EQ(d.text, "var ");
    EXPECT_TRUE(d.Undo());
    EXPECT_EQ(d.text, "");
    EXPECT_FALSE(d.Undo());
    EXPECT_TRUE(d.Redo());
    EXPECT_TRUE(d.Redo());
    EXPECT_EQ(d.text, "var i:");
}

TEST(CodeViewUndo, NonAdjacentTypingAndLineBreaksAreSteps) {
    Doc d;
    d.Type(0, "a");
    d.Type(1, "b");
    d.Type(0, "c");  // elsewhere: a new step
    d.Type(3, "\n");
    d.Type(4, "d");
    EXPECT_EQ(d.text, "cab\nd");
    EXPECT_EQ(d.undo.Size(), 4u);
}

TEST(CodeViewUndo, AnInsertionIsAStepOfItsOwnWhateverItsLength) {
    // Typing "ab", inserting s, typing "cd": undo takes "cd", then s, then "ab".
    for (const std::string s : {"X", "ä", " ", "Add(", ""}) {
        Doc d;
        d.Type(0, "a");
        d.Type(1, "b");
        d.Insert(2, s);
        const int at = 2 + static_cast<int>(s.size());
        d.Type(at, "c");
        d.Type(at + 1, "d");
        EXPECT_EQ(d.text, "ab" + s + "cd");
        EXPECT_EQ(d.undo.Size(), s.empty() ? 1u : 3u) << s;
        EXPECT_TRUE(d.Undo());
        EXPECT_EQ(d.text, s.empty() ? "" : "ab" + s) << s;
        if (s.empty()) continue;
        EXPECT_TRUE(d.Undo());
        EXPECT_EQ(d.text, "ab") << s;
        EXPECT_TRUE(d.Undo());
        EXPECT_EQ(d.text, "");
    }
}

TEST(CodeViewUndo, BackspaceAndDeleteRunsMerge) {
    Doc d;
    d.text = "abcdef";
    d.Remove(5, 1);  // Backspace at the end
    d.Remove(4, 1);
    d.Remove(1, 1);  // Delete elsewhere
    d.Remove(1, 1);
    EXPECT_EQ(d.text, "ad");
    EXPECT_EQ(d.undo.Size(), 2u);
    d.Undo();
    EXPECT_EQ(d.text, "abcd");
    d.Undo();
    EXPECT_EQ(d.text, "abcdef");
}

TEST(CodeViewUndo, GroupIsOneStep) {
    Doc d;
    d.text = "x1\nx2\nx3";
    d.undo.Begin();
    d.undo.Begin();  // nested groups close with the outermost
    for (int at : {6, 3, 0}) {
        d.text.insert(at, "  ");
        d.undo.Add({at, "", "  "});
    }
    d.undo.End();
    EXPECT_TRUE(d.undo.InGroup());
    d.undo.End();
    d.undo.Begin();
    d.undo.End();  // an empty group leaves no step
    EXPECT_EQ(d.undo.Size(), 1u);
    d.Undo();
    EXPECT_EQ(d.text, "x1\nx2\nx3");
}

TEST(CodeViewUndo, SavePointFollowsUndoAndRedo) {
    Doc d;
    d.Type(0, "a");
    d.undo.MarkSaved();
    EXPECT_TRUE(d.undo.AtSavePoint());
    d.Type(1, "b");  // does not merge across the save point
    EXPECT_FALSE(d.undo.AtSavePoint());
    d.Undo();
    EXPECT_TRUE(d.undo.AtSavePoint());
    EXPECT_EQ(d.text, "a");
    d.Undo();
    EXPECT_FALSE(d.undo.AtSavePoint());
    d.Redo();
    EXPECT_TRUE(d.undo.AtSavePoint());
    d.Undo();
    d.Type(0, "z");  // the saved state can no longer be reached
    EXPECT_FALSE(d.undo.CanRedo());
    d.Undo();
    EXPECT_FALSE(d.undo.AtSavePoint());
    d.undo.Clear(true);
    EXPECT_FALSE(d.undo.AtSavePoint());
    d.undo.Clear();
    EXPECT_TRUE(d.undo.AtSavePoint());
}
