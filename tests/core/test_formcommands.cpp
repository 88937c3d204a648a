/*
 * Tests the line-based commands that edit a form's text: finding an object's block of lines,
 * moving an object past a sibling, deleting a childless object and copying selected objects. Each
 * command takes the lines, a FormTree parsed from them and a node index, and returns a
 * CommandResult; ApplyLineEdit turns its edit into the new text. When a command is refused, finds
 * nothing to do, or finds that the tree no longer matches the text, its edit must stay empty. The
 * file also covers finding handlers in Pascal source and nodes in XML, the texts sent to the
 * viewer through a replaceable sink, and the private temp folder.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <regex>

#include "common/FileUtil.h"
#include "common/TempDir.h"
#include "common/uCommon.h"
#include "forms/FormCommands.h"
#include "forms/ViewerCommands.h"
#include "test_project_util.h"

using namespace qavi;

namespace {

// The numbers after each line are its indexes. The tree numbers its nodes depth-first in text
// order, which is why Edit1 comes before Button1.
const std::vector<std::string> kForm = {
    "object Form1: TForm1",      // 0
    "  Left = 0",                // 1
    "  object Panel1: TPanel",   // 2
    "    object Edit1: TEdit",   // 3
    "      Text = 'x'",          // 4
    "    end",                   // 5
    "  end",                     // 6
    "  object Button1: TButton", // 7
    "    OnClick = Button1Click",// 8
    "  end",                     // 9
    "  object Label1: TLabel",   // 10
    "    Caption = 'L'",         // 11
    "  end",                     // 12
    "end",                       // 13
};
// Nodes: 0 Form1, 1 Panel1, 2 Edit1, 3 Button1, 4 Label1.

using projtest::Concat;
using projtest::Slice;

}  // namespace

TEST(FormCommands, ObjectBlocks) {
    struct Case {
        std::vector<std::string> lines;
        int line, first, count;
        bool endsWithEnd;
    };
    const std::vector<Case> cases = {
        {kForm, 2, 2, 5, true},    // with its child
        {kForm, 3, 3, 3, true},
        {kForm, 0, 0, 14, true},   // the whole form
        {kForm, 1, 1, 2, false},   // a property line: to the next line of its indentation
        {{"object F: TF", "  object B: TB", "  end", "", "end"}, 0, 0, 4, false},  // an empty line ends the root
        {{"object F: TF", "  object B: TB", "    Tag = 1"}, 1, 1, 2, false},       // runs to the end
        {{"object F: TF", "\tobject B: TB", "\t\tTag = 1", "\tend", "end"}, 1, 1, 2, false},  // tabs are not blanks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("line " + std::to_string(c.line) + " of " + c.lines.front());
        const LineRange b = ObjectBlock(c.lines, c.line);
        EXPECT_EQ(b.First, c.first);
        EXPECT_EQ(b.Count, c.count);
        EXPECT_EQ(BlockEndsWithEnd(c.lines, b), c.endsWithEnd);
    }
    // A line past the text gives an empty block rather than an error.
    EXPECT_EQ(ObjectBlock(kForm, 99).Count, 0);
    std::vector<std::string> target{"keep"};
    AppendObjectBlock(kForm, 7, target);
    EXPECT_EQ(target, Concat({{"keep"}, Slice(kForm, 7, 3)}));
}

TEST(FormCommands, MoveUpMoveDownDelete) {
    const FormTree tree = ParseFormLinesToTree(kForm);
    ASSERT_EQ(tree.Count(), 5);
    // The slices are the fixture's parts, so each expected text is simply the parts in their new
    // order.
    const auto head = Slice(kForm, 0, 2), panel = Slice(kForm, 2, 5), button = Slice(kForm, 7, 3),
               label = Slice(kForm, 10, 3), tail = Slice(kForm, 13, 1);

    // caret is the line the editor moves to after the edit. select is the line of the node to
    // select afterwards, or -1 for none.
    struct Case {
        const char* what;
        CommandResult (*command)(const std::vector<std::string>&, const FormTree&, int);
        int node;
        std::vector<std::string> after;
        int caret, select;
    };
    const std::vector<Case> done = {
        {"up: the second child goes before the first", MoveObjectUp, 3,
         Concat({head, button, panel, label, tail}), 2, 2},
        {"up: the last child", MoveObjectUp, 4, Concat({head, panel, label, button, tail}), 7, 7},
        {"down: after the next sibling's block", MoveObjectDown, 1,
         Concat({head, button, panel, label, tail}), 5, 5},
        {"down: the middle child", MoveObjectDown, 3, Concat({head, panel, label, button, tail}), 10, 10},
        {"delete: the previous sibling is selected", DeleteObject, 3, Concat({head, panel, label, tail}), 7, 2},
        {"delete: an only child leaves nothing to select", DeleteObject, 2,
         Concat({head, {kForm[2], kForm[6]}, button, label, tail}), 3, -1},
    };
    for (const Case& c : done) {
        SCOPED_TRACE(c.what);
        const CommandResult r = c.command(kForm, tree, c.node);
        ASSERT_EQ(r.Status, CommandStatus::Done);
        EXPECT_EQ(ApplyLineEdit(kForm, r.Edit), c.after);
        EXPECT_EQ(r.CaretLine, c.caret);
        EXPECT_EQ(r.SelectLine, c.select);
        // The node to select is the moved object, or the sibling next to the deleted one.
        if (c.select >= 0) {
            // The tree is parsed again from the edited text, so the select line must start a node
            // there, not only in the old tree.
            const FormTree rebuilt = ParseFormLinesToTree(c.after);
            ASSERT_GE(rebuilt.NodeAtLine(c.select), 0);
        }
    }

    // Deleting the first of two children selects the next one at its new line.
    const std::vector<std::string> two = {"object F: TF", "  object A: TA", "  end", "  object B: TB", "  end", "end"};
    const CommandResult first = DeleteObject(two, ParseFormLinesToTree(two), 1);
    ASSERT_EQ(first.Status, CommandStatus::Done);
    EXPECT_EQ(first.SelectLine, 1);
    EXPECT_EQ(ApplyLineEdit(two, first.Edit)[first.SelectLine], "  object B: TB");

    struct Nothing {
        const char* what;
        CommandResult (*command)(const std::vector<std::string>&, const FormTree&, int);
        int node;
    };
    // These cover moves that have no sibling to pass, the root form, which is never moved or
    // deleted, and an index of -1.
    for (const Nothing& c : std::vector<Nothing>{{"up: the first child", MoveObjectUp, 1},
                                                 {"up: an only child", MoveObjectUp, 2},
                                                 {"down: the last child", MoveObjectDown, 4},
                                                 {"up: the form", MoveObjectUp, 0},
                                                 {"delete: the form", DeleteObject, 0},
                                                 {"delete: no node", DeleteObject, -1}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.command(kForm, tree, c.node).Status, CommandStatus::Nothing);
    }
    // The node index is valid for the tree, but the empty text holds no line for it.
    EXPECT_EQ(DeleteObject({}, tree, 3).Status, CommandStatus::Nothing);

    // Panel1 still holds Edit1, so the delete is refused with a message instead of cutting both
    // objects.
    const CommandResult refused = DeleteObject(kForm, tree, 1);
    EXPECT_EQ(refused.Status, CommandStatus::Refused);
    EXPECT_EQ(refused.Message, "Objekte mit Unterobjekten können nicht gelöschten werden.");
}

// Each command compares the tree's node with the text it is given. A tree built from older text
// must yield Stale and no edit.
TEST(FormCommands, StaleNodesAndBlocksWithoutEndCutNothing) {
    const FormTree tree = ParseFormLinesToTree(kForm);
    // One line inserted above the objects: every node now points one line too high.
    std::vector<std::string> shifted = kForm;
    shifted.insert(shifted.begin() + 1, "  Top = 0");
    for (auto command : {DeleteObject, MoveObjectUp, MoveObjectDown}) {
        const CommandResult r = command(shifted, tree, 3);
        EXPECT_EQ(r.Status, CommandStatus::Stale);
        EXPECT_EQ(r.Message, kMsgFormTextChanged);
        EXPECT_EQ(r.Edit.DeleteCount, 0);
        EXPECT_TRUE(r.Edit.Insert.empty());
    }
    // The sibling whose place is taken is checked too.
    std::vector<std::string> renamed = kForm;
    renamed[2] = "  object Panel2: TPanel";
    // Moving up swaps two blocks, so the sibling's line is checked as well. A renamed Panel1 alone
    // makes the command Stale.
    EXPECT_EQ(MoveObjectUp(renamed, tree, 3).Status, CommandStatus::Stale);
    EXPECT_EQ(MoveObjectUp(kForm, tree, 3).Status, CommandStatus::Done);
    // A text shorter than the node's line.
    EXPECT_EQ(DeleteObject(Slice(kForm, 0, 5), tree, 4).Status, CommandStatus::Stale);

    // Copying with stale text gives no lines and reports the staleness through the flag.
    bool stale = false;
    EXPECT_TRUE(SelectedObjectsText(shifted, tree, {3}, &stale).empty());
    EXPECT_TRUE(stale);

    // An object indented with tabs: its block (blanks only) ends at its first property.
    const std::vector<std::string> tabbed = {"object F: TF",  "  object A: TA", "  end",
                                             "\t\tobject B: TB", "\t\t\t\tTag = 1", "\t\tend",
                                             "  object C: TC", "  end",          "end"};
    // The tree parser still places B at level 1 despite its tab indentation. The block rule counts
    // blanks only, so B's block ends at its first property line and never reaches an end.
    const FormTree tabTree = ParseFormLinesToTree(tabbed);
    ASSERT_EQ(tabTree.NodeAtLine(3), 2);
    ASSERT_EQ(tabTree[2].Level, 1);
    using Command = CommandResult (*)(const std::vector<std::string>&, const FormTree&, int);
    // Moving C up or A down would have to pass B's block, so those moves are refused like a move
    // or delete of B itself.
    const std::vector<std::pair<Command, int>> attempts = {
        {DeleteObject, 2}, {MoveObjectUp, 2}, {MoveObjectDown, 2}, {MoveObjectUp, 3}, {MoveObjectDown, 1}};
    for (auto [command, node] : attempts) {
        const CommandResult r = command(tabbed, tabTree, node);
        EXPECT_EQ(r.Status, CommandStatus::Refused) << node;
        EXPECT_EQ(r.Message, kMsgBlockWithoutEnd);
    }
    // A property line between blanks that ends the block early is refused as well.
    const std::vector<std::string> early = {"object F: TF", "  object A: TA", "  Tag = 1", "  end",
                                            "  object C: TC", "  end", "end"};
    // A's block stops at "  Tag = 1", which has A's two blanks, so it does not end with an end.
    const CommandResult r = DeleteObject(early, ParseFormLinesToTree(early), 1);
    EXPECT_EQ(r.Status, CommandStatus::Refused);
    EXPECT_EQ(r.Message, kMsgBlockWithoutEnd);
    // An object holding an inline frame is not deleted even though the tree shows no child.
    const std::vector<std::string> framed = {"object F: TF", "  object P: TPanel", "    inline X: TFrame1",
                                             "    end", "  end", "end"};
    // The tree lists no child under P, yet the inline line inside P's block still causes a
    // refusal.
    const FormTree framedTree = ParseFormLinesToTree(framed);
    ASSERT_TRUE(framedTree[1].Children.empty());
    EXPECT_EQ(DeleteObject(framed, framedTree, 1).Message, kMsgObjectHasChildren);
}

// Broken and odd form texts: a command either does its one job or changes nothing.
TEST(FormCommands, BrokenAndOddFormTexts) {
    using Command = CommandResult (*)(const std::vector<std::string>&, const FormTree&, int);
    // line names a text line rather than a node index; the loop looks up the node through
    // NodeAtLine, so each case reads in text terms.
    struct Case {
        const char* what;
        std::vector<std::string> text;
        Command command;
        int line;             // the node standing on this line
        CommandStatus status;
        std::string message;  // Refused: the message
        std::vector<std::string> after = {};  // Done: the text afterwards
    };
    const std::vector<std::string> lostEnd = {"object F: TF",  "  object A: TA", "  end",
                                              "  object B: TB", "    Tag = 1",   "end"};
    const std::vector<std::string> objectCaption = {"object F: TF", "  object A: TA", "    Caption = 'object list'",
                                                    "  end", "end"};
    const std::vector<std::string> sameLevelProp = {"object F: TF", "  object A: TA", "  end",
                                                    "  Tag = 'object x'", "  object B: TB", "  end", "end"};
    const std::vector<std::string> wrongEnd = {"object F: TF", "  object A: TA", "  end", "  object B: TB",
                                               "   end", "end"};
    const std::vector<std::string> tabEnd = {"object F: TF", "  object A: TA", "\t end", "  end", "end"};
    // Beside an object, frames and inherited objects are nodes too.
    const std::vector<std::string> inheritedKids = {"inherited F: TF", "  object A: TA", "  end",
                                                    "  inline B: TFrame1", "    Left = 1", "  end",
                                                    "  inherited C: TC", "  end", "end"};
    const std::string ownerA = NotAnObjectMessage("Caption = 'list'", "A: TA");
    const std::string ownerF = NotAnObjectMessage("Tag = 'x'", "F: TF");
    // In lostEnd, B's block runs to the text's end. Commands that touch B are refused, while
    // deleting A still works. In objectCaption, the property line counts as a node, and is refused
    // as not being an object.
    const std::vector<Case> cases = {
        {"delete: the last object lost its end", lostEnd, DeleteObject, 3, CommandStatus::Refused, kMsgBlockWithoutEnd},
        {"up: the last object lost its end", lostEnd, MoveObjectUp, 3, CommandStatus::Refused, kMsgBlockWithoutEnd},
        {"down: onto the last object without end", lostEnd, MoveObjectDown, 1, CommandStatus::Refused,
         kMsgBlockWithoutEnd},
        {"delete: the object before it stays deletable", lostEnd, DeleteObject, 1, CommandStatus::Done, "",
         {"object F: TF", "  object B: TB", "    Tag = 1", "end"}},
        {"delete: a property line holding \"object \"", objectCaption, DeleteObject, 2, CommandStatus::Refused, ownerA},
        {"up: a property line holding \"object \"", objectCaption, MoveObjectUp, 2, CommandStatus::Refused, ownerA},
        {"delete: its object, whose only node below is no object", objectCaption, DeleteObject, 1,
         CommandStatus::Done, "", {"object F: TF", "end"}},
        {"delete: a property line beside the objects", sameLevelProp, DeleteObject, 3, CommandStatus::Refused, ownerF},
        {"up: an object past a property line", sameLevelProp, MoveObjectUp, 4, CommandStatus::Refused, ownerF},
        {"down: an object past a property line", sameLevelProp, MoveObjectDown, 1, CommandStatus::Refused, ownerF},
        {"delete: an end indented deeper than its object", wrongEnd, DeleteObject, 3, CommandStatus::Refused,
         kMsgBlockWithoutEnd},
        {"delete: a stray end with a tab inside the object", tabEnd, DeleteObject, 1, CommandStatus::Done, "",
         {"object F: TF", "end"}},
        {"delete: an inline frame", inheritedKids, DeleteObject, 3, CommandStatus::Done, "",
         {"inherited F: TF", "  object A: TA", "  end", "  inherited C: TC", "  end", "end"}},
        {"up: an inherited object before a frame", inheritedKids, MoveObjectUp, 6, CommandStatus::Done, "",
         {"inherited F: TF", "  object A: TA", "  end", "  inherited C: TC", "  end", "  inline B: TFrame1",
          "    Left = 1", "  end", "end"}},
    };
    // Every case parses its tree from its own text, so no result here comes from staleness.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FormTree tree = ParseFormLinesToTree(c.text);
        const int node = tree.NodeAtLine(c.line);
        ASSERT_GE(node, 0);
        const CommandResult r = c.command(c.text, tree, node);
        EXPECT_EQ(r.Status, c.status);
        if (c.status == CommandStatus::Done) {
            EXPECT_EQ(ApplyLineEdit(c.text, r.Edit), c.after);
        } else {
            EXPECT_EQ(r.Message, c.message);
            EXPECT_EQ(r.Edit.DeleteCount, 0);
            EXPECT_TRUE(r.Edit.Insert.empty());
        }
    }
    EXPECT_NE(ownerA.find("Caption = 'list'"), std::string::npos);
}

// Selected objects come out in tree order, whatever order the indexes are given in: {4, 3} yields
// Button1 and then Label1.
TEST(FormCommands, CopyOfSelectedObjectsInTreeOrder) {
    const FormTree tree = ParseFormLinesToTree(kForm);
    EXPECT_EQ(SelectedObjectsText(kForm, tree, {4, 3}), Concat({Slice(kForm, 7, 3), Slice(kForm, 10, 3)}));
    // A parent and its child: the child's lines twice.
    EXPECT_EQ(SelectedObjectsText(kForm, tree, {2, 1, 2}), Concat({Slice(kForm, 2, 5), Slice(kForm, 3, 3)}));
    EXPECT_TRUE(SelectedObjectsText(kForm, tree, {}).empty());
}

TEST(FormCommands, HandlerAndXmlLines) {
    const std::vector<std::string> code = {
        "unit Unit1;",                                          // 0
        "interface",                                            // 1
        "  procedure Button1Click(Sender: TObject);",           // 2
        "  // see TForm1.Button1Click(",                        // 3
        "implementation",                                       // 4
        "procedure TForm1.FormCreate(Sender: TObject);",        // 5
        "procedure TFORM1.BUTTON1CLICK(Sender: TObject);",      // 6
        "end.",                                                 // 7
    };
    EXPECT_EQ(FindImplementationLine(code), 4);
    EXPECT_EQ(FindHandlerLine(code, 4, "Button1Click"), 6);
    EXPECT_EQ(FindHandlerLine(code, -1, "Button1Click"), 3);
    EXPECT_EQ(FindHandlerLine(code, 4, "Missing"), -1);
    EXPECT_EQ(FindImplementationLine({"unit X;"}), -1);
    const std::vector<std::string> xml = {"<Project>", "  <Config>Debug</Config>", "  <Base>True</Base>"};
    // "Base = True" is matched against the element <Base>True</Base>. A different value gives -1.
    EXPECT_EQ(FindXmlNodeLine(xml, "Base = True"), 2);
    EXPECT_EQ(FindXmlNodeLine(xml, "Base = False"), -1);
}

TEST(FormCommands, ViewerCommandTexts) {
    struct Case {
        std::string node, parent;
        std::vector<std::vector<std::string>> commands;
    };
    // For a TPage, the caption in parentheses is used as the page name, or the object's name when
    // there is none. A node holding both class names gets both commands, and an empty parent gives
    // empty ObjectName and ClassName fields.
    const std::vector<Case> cases = {
        {"Page1: TPage (Seite 1)", "Notebook1: TNotebook",
         {{"Action=ShowNotebookPage", "ObjectName=Notebook1", "ClassName=TNotebook", "PageName=Seite 1"}}},
        {"Page2: TPage", "Notebook1: TNotebook",
         {{"Action=ShowNotebookPage", "ObjectName=Notebook1", "ClassName=TNotebook", "PageName=Page2"}}},
        {"Item1: TTabItem", "Tabs: TTabControl",
         {{"Action=ShowTabControlItem", "ObjectName=Tabs", "ClassName=TTabControl", "PageName=Item1"}}},
        {"Sheet1: TTabSheet", "Pc: TPageControl",
         {{"Action=ShowPageControlPage", "ObjectName=Pc", "ClassName=TPageControl", "PageName=Sheet1"}}},
        {"Both: TPage TTabItem", "",
         {{"Action=ShowNotebookPage", "ObjectName=", "ClassName=", "PageName=Both"},
          {"Action=ShowTabControlItem", "ObjectName=", "ClassName=", "PageName=Both"}}},
        {"Button1: TButton", "Form1: TForm1", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShowObjectCommands(c.node, c.parent), c.commands) << c.node;
        // IsPageNode must agree with whether ShowObjectCommands yields any command.
        EXPECT_EQ(IsPageNode(c.node), !c.commands.empty()) << c.node;
    }
    // The text is the id, then "-Send:", then the fields joined by the \x05 character.
    EXPECT_EQ(ViewerCommandText("{ID}", {"Time=07 123", "Action=UseTmpFile", "FileName=/t/a.dfm"}),
              "{ID}-Send:Time=07 123\x05" "Action=UseTmpFile\x05" "FileName=/t/a.dfm");
    EXPECT_TRUE(std::regex_match(ViewerTimeField(), std::regex("Time=[0-5][0-9] [0-9]{3}")));

    std::vector<std::string> sent;
    // The sink replaces the real output so that sent texts can be captured. After it is set to
    // nullptr, sends are dropped.
    SetViewerCommandSink([&](const std::string& t) { sent.push_back(t); });
    SendViewerCommand("{V}", DoUpdateFormCommand());
    SetViewerCommandSink(nullptr);
    SendViewerCommand("{V}", DoUpdateFormCommand());  // dropped without a sink
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(std::regex_match(sent[0], std::regex("\\{V\\}-Send:Time=\\d\\d \\d{3}\x05" "Action=DoUpdateForm")));
    EXPECT_EQ(UseTmpFileCommand("/x.dfm"), (std::vector<std::string>{"Action=UseTmpFile", "FileName=/x.dfm"}));
}

// The folder path ends in a slash, is the same on each call, and exists as a directory that only
// its owner can read, write or enter (mode 0700).
TEST(FormCommands, PrivateTempFolder) {
    const std::string dir = PrivateTempDir();
    ASSERT_TRUE(EndsWith(dir, "/"));
    EXPECT_EQ(PrivateTempDir(), dir);
    struct stat st {};
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}
