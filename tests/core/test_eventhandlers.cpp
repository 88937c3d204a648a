/*
 * Checks the form-text helpers: they find event assignment lines, qualify each with its object's
 * name, turn it into a := statement, and remove such lines either from the whole form or only
 * inside chosen line blocks. The trailing comments in kForm give each line's index, and the block
 * ranges and expected line numbers below refer to these indexes.
 */
#include <gtest/gtest.h>

#include "forms/EventHandlers.h"

using namespace qavi;

namespace {

const std::vector<std::string> kForm = {
    "object Form1: TForm1",              // 0
    "  OnCreate = FormCreate",           // 1
    "  object Button1: TButton",         // 2
    "    Caption = 'Eins'",              // 3
    "    OnClick = ButtonClick",         // 4
    "    OnlyNumbers = True",            // 5
    "  end",                             // 6
    "  object Button2: TButton",         // 7
    "    OnClick = ButtonClick",         // 8
    "    OnEnter = Button2Enter",        // 9
    "  end",                             // 10
    "  object Button3: TButton",         // 11
    "    OnClick = ButtonClick",         // 12
    "  end",                             // 13
    "end",                               // 14
};

}  // namespace

TEST(EventLines, Table) {
    // A line passes if it has leading blanks, a name (possibly dotted) beginning with On or, here,
    // Before, and then exactly " = ". OnlyNumbers passes even though its value is no handler, so
    // only the name's start is tested.
    const std::pair<const char*, bool> cases[] = {
        {"    OnClick = X", true},
        {"OnClick = X", false},  // no blank before On
        {"    Dialog.OnClose = X", true},
        {"    BeforeExecute = ActBefore", true},
        {"    Hint = ' On'", false},  // " On" after " = "
        {"    OnlyNumbers = True", true},
        {"    Caption = 'x'", false},
        {"    OnClick=X", false},
        {"", false},
    };
    for (const auto& [line, event] : cases) EXPECT_EQ(IsEventLine(line), event) << line;
}

TEST(EventLines, ExtractRemoveAndStatements) {
    std::vector<std::string> entries;
    ExtractEventHandlers({"  object Panel1: TPanel", "    OnResize = P1Resize", "    inherited Edit1: TEdit",
                          "      OnChange = E1Change", "    end", "    inline Frame1: TFrame1",
                          "      Dialog.OnShow = F1Show", "    end", "  end"},
                         entries);
    // Each event gets the name of the object line above it, nested and inherited ones too.
    EXPECT_EQ(entries, (std::vector<std::string>{"Panel1.OnResize = P1Resize", "Edit1.OnChange = E1Change",
                                                 "Frame1.Dialog.OnShow = F1Show"}));
    // The entry's " = " becomes " := " and a semicolon is appended.
    EXPECT_EQ(HandlerStatement("Button1.OnClick = Button1Click"), "Button1.OnClick := Button1Click;");

    std::vector<std::string> lines = kForm;
    // Every line that IsEventLine accepts is removed, OnCreate and OnlyNumbers included; object
    // and end lines stay.
    RemoveEventHandlerLines(lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"object Form1: TForm1", "  object Button1: TButton",
                                               "    Caption = 'Eins'", "  end", "  object Button2: TButton",
                                               "  end", "  object Button3: TButton", "  end", "end"}));
}

TEST(EventAssignmentsOfBlocks, TwoOfThreeButtonsLeaveTheThirdAlone) {
    // Button1 (lines 2-6) and Button2 (7-10) chosen; Button3 shares the handler.
    const EventAssignments a = CollectEventAssignments(kForm, {{2, 5}, {7, 4}});
    EXPECT_EQ(a.Entries, (std::vector<std::string>{"Button1.OnClick = ButtonClick", "Button1.OnlyNumbers = True",
                                                   "Button2.OnClick = ButtonClick", "Button2.OnEnter = Button2Enter"}));
    // Lines holds each entry's form index in the same order as Entries; this is how
    // WithoutCheckedAssignments maps checked[i] back to a line.
    EXPECT_EQ(a.Lines, (std::vector<int>{4, 5, 8, 9}));
    std::string clipboard;
    const std::vector<bool> checked = {true, false, true, true};
    for (size_t i = 0; i < a.Entries.size(); ++i)
        if (checked[i]) clipboard += HandlerStatement(a.Entries[i]) + "\n";
    EXPECT_EQ(clipboard,
              "Button1.OnClick := ButtonClick;\nButton2.OnClick := ButtonClick;\nButton2.OnEnter := Button2Enter;\n");
    // Only the checked entries' own lines go: the unchecked one and Button3's stay.
    EXPECT_EQ(WithoutCheckedAssignments(kForm, a, checked),
              (std::vector<std::string>{"object Form1: TForm1", "  OnCreate = FormCreate", "  object Button1: TButton",
                                        "    Caption = 'Eins'", "    OnlyNumbers = True", "  end",
                                        "  object Button2: TButton", "  end", "  object Button3: TButton",
                                        "    OnClick = ButtonClick", "  end", "end"}));
}

TEST(EventAssignmentsOfBlocks, OverlapsAndBadRangesCountOnce) {
    // A parent and its child both chosen, and a block running past the end.
    const EventAssignments a = CollectEventAssignments(kForm, {{0, 15}, {2, 5}, {12, 40}, {-3, 2}});
    EXPECT_EQ(a.Lines, (std::vector<int>{1, 4, 5, 8, 9, 12}));
    EXPECT_EQ(a.Entries.front(), "Form1.OnCreate = FormCreate");
    EXPECT_EQ(a.Entries.back(), "Button3.OnClick = ButtonClick");
    // An empty checked list removes nothing, so a missing flag counts as unchecked.
    EXPECT_EQ(WithoutCheckedAssignments(kForm, a, {}), kForm);
}
