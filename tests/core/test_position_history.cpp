/*
 * Tests back and forward navigation through a recorded position history by driving HistoryBack and
 * HistoryForward against an in-memory set of pages. FakePages implements HistoryPages over a list
 * of named pages, each holding a caret line and a line count, and logs the files it was asked to
 * open and its caret-home and repaint calls. History owns the line and file string lists and the
 * index that its NavHistory member refers to, and Record fills them the way a jump is recorded.
 * Each test records entries, sets the caret, steps through the history and then checks the caret's
 * file and line, the lists and the index.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "shell/PositionHistory.h"

using namespace qavi;

namespace {

// Pages of files with a caret line and a line count each; one is active.
struct FakePages : HistoryPages {
    struct Page {
        int line = 1, count = 100;
    };
    // Pages in opening order; `active` indexes this list, and -1 means no page is shown.
    std::vector<std::pair<std::string, Page>> pages;
    int active = -1;
    // Only these names pass FileExists, so a recorded file missing here counts as gone from disk.
    std::set<std::string> onDisk;
    // Every name passed to OpenPage, in order, so tests can check that no page was opened.
    std::vector<std::string> opened;
    // Log of "home" for CaretToLineStart and "repaint" for Repaint.
    std::vector<std::string> calls;

    Page* find(const std::string& f) {
        for (auto& p : pages)
            if (p.first == f) return &p.second;
        return nullptr;
    }
    // Precondition: `active` must index an existing page; the tests call it only after setting
    // one.
    Page& cur() { return pages[static_cast<size_t>(active)].second; }
    // An empty name is the fake's answer when no page is active.
    std::string ActiveFile() override { return active < 0 ? "" : pages[static_cast<size_t>(active)].first; }
    int ActiveCodeLine() override { return cur().line; }
    int ActiveLineCount() override { return cur().count; }
    void SetActiveLine(int l) override { cur().line = l; }
    // Makes the first page with that name active; false for a name not open, after which the
    // edge-case test expects the file to be opened with OpenPage.
    bool ShowPage(const std::string& f) override {
        for (size_t i = 0; i < pages.size(); ++i)
            if (pages[i].first == f) {
                active = static_cast<int>(i);
                return true;
            }
        return false;
    }
    // Reads the same page as ActiveLineCount, so in this fake the code page is always the active
    // page.
    int CodeLineCount() override { return cur().count; }
    void SetCodeLine(int l) override { cur().line = l; }
    // Appends a page with the default caret and count but leaves `active` unchanged.
    void OpenPage(const std::string& f) override {
        opened.push_back(f);
        pages.push_back({f, {}});
    }
    bool FileExists(const std::string& f) override { return onDisk.count(f) > 0; }
    void CaretToLineStart() override { calls.push_back("home"); }
    void Repaint() override { calls.push_back("repaint"); }

    // "file:line" of the active page, the form the tests compare positions in.
    std::string Where() { return ActiveFile() + ":" + std::to_string(cur().line); }
};

struct History {
    std::vector<std::string> lines, files;
    // Must be declared after the lists so they exist when `h` is bound to them.
    int32_t index = 0;
    // NavHistory works on these three members by reference, so the tests read the lists and index
    // back directly.
    NavHistory h{lines, files, index};
    // What setnavdata does: cut after the index, append, point at the new last entry.
    void Record(const std::string& file, int line) {
        // Only when the index is before the last entry: with lines {"10","30","50"} and index 1,
        // the lists are cut to their first entry and the new line follows it at index 1.
        if (index < static_cast<int>(lines.size()) - 1) {
            lines.resize(static_cast<size_t>(index));
            files.resize(static_cast<size_t>(index));
        }
        lines.push_back(std::to_string(line));
        files.push_back(file);
        index = static_cast<int32_t>(lines.size()) - 1;
    }
    // Forward has somewhere to go only when entries exist after the index.
    bool ForwardEnabled() const { return !lines.empty() && index < static_cast<int>(lines.size()) - 1; }
};

}  // namespace

TEST(PositionHistory, BackRecordsTheCurrentLineAndForwardReturnsToIt) {
    FakePages p;
    p.pages = {{"/s/a.pas", {20, 100}}};
    p.active = 0;
    History h;
    h.Record("/s/a.pas", 5);
    HistoryBack(p, h.h);
    EXPECT_EQ(p.Where(), "/s/a.pas:5");
    EXPECT_EQ(h.lines, (std::vector<std::string>{"5", "20"}));
    EXPECT_EQ(h.index, 0);
    EXPECT_EQ(p.calls, (std::vector<std::string>{"home"}));
    HistoryForward(p, h.h);
    EXPECT_EQ(p.Where(), "/s/a.pas:20");
    EXPECT_FALSE(h.ForwardEnabled());
}

TEST(PositionHistory, WalkOverThreeJumps) {
    FakePages p;
    p.pages = {{"/s/a.pas", {}}};
    p.active = 0;
    History h;
    // Three jumps: from 10 to 30, from 30 to 50, from 50 to 70.
    for (int from : {10, 30, 50}) h.Record("/s/a.pas", from);
    p.cur().line = 70;
    // Each step: where the caret is afterwards, the index, and whether "Vorwärts" is enabled.
    struct Step {
        bool back;
        int line, index;
        bool forward;
    } steps[] = {
        {true, 50, 1, true},    // records 70 first
        {true, 30, 0, true},
        {false, 30, 1, true},   // the first "Vorwärts" after "Zurück" revisits the entry it left
        {false, 50, 2, true},
        {false, 70, 3, false},  // the newest: "Vorwärts" is disabled
        {false, 70, 3, false},
    };
    // Step number for the failure messages.
    int n = 0;
    for (const Step& s : steps) {
        (s.back ? HistoryBack : HistoryForward)(p, h.h);
        EXPECT_EQ(p.cur().line, s.line) << "step " << n;
        EXPECT_EQ(h.index, s.index) << "step " << n;
        EXPECT_EQ(h.ForwardEnabled(), s.forward) << "step " << n;
        ++n;
    }
    EXPECT_EQ(h.lines, (std::vector<std::string>{"10", "30", "50", "70"}));
}

TEST(PositionHistory, EdgeCases) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, int>> entries;  // recorded history
        std::set<std::string> onDisk;
        // A stored line counts only while below this count, as the cases show.
        int count;                  // line count of the pages
        std::string where;          // after one "Zurück"
        std::vector<std::string> opened;
    } cases[] = {
        {"a file not open opens on a new page at the line",
         {{"/s/b.pas", 7}}, {"/s/b.pas"}, 100, "/s/b.pas:7", {"/s/b.pas"}},
        {"a stored line at the line count moves no caret", {{"/s/a.pas", 100}}, {}, 100, "/s/a.pas:20", {}},
        {"beyond it neither", {{"/s/a.pas", 250}}, {}, 100, "/s/a.pas:20", {}},
        {"below it does", {{"/s/a.pas", 99}}, {}, 100, "/s/a.pas:99", {}},
        {"a line that is no number moves nothing", {{"/s/a.pas", -3}}, {}, 100, "/s/a.pas:20", {}},
        {"a file gone from disk opens no page and is stepped over",
         {{"/s/a.pas", 3}, {"/s/gone.pas", 9}}, {}, 100, "/s/a.pas:3", {}},
        {"only gone files: nothing moves", {{"/s/gone.pas", 9}}, {}, 100, "/s/a.pas:20", {}},
    };
    for (const Case& c : cases) {
        FakePages p;
        p.pages = {{"/s/a.pas", {20, c.count}}};
        p.active = 0;
        p.onDisk = c.onDisk;
        History h;
        // Entries are recorded oldest first, so Back reaches the last one first.
        for (const auto& [f, l] : c.entries) h.Record(f, l);
        HistoryBack(p, h.h);
        EXPECT_EQ(p.Where(), c.where) << c.what;
        EXPECT_EQ(p.opened, c.opened) << c.what;
    }
}

TEST(PositionHistory, NothingWithoutAnActivePageOrHistory) {
    FakePages p;
    History h;
    h.Record("/s/a.pas", 5);
    // With no page active, neither call records the current line or opens a page.
    HistoryBack(p, h.h);  // no page
    HistoryForward(p, h.h);
    EXPECT_EQ(h.lines.size(), 1u);
    EXPECT_TRUE(p.opened.empty());
    p.pages = {{"/s/a.pas", {20, 100}}};
    p.active = 0;
    History empty;
    HistoryBack(p, empty.h);
    HistoryForward(p, empty.h);
    EXPECT_TRUE(empty.lines.empty());
    EXPECT_EQ(p.Where(), "/s/a.pas:20");
    // An index out of the lists (left by a shortened history) is taken as the newest entry.
    h.index = 9;
    HistoryBack(p, h.h);
    EXPECT_EQ(p.Where(), "/s/a.pas:5");
}

TEST(PositionHistory, RecordsAnotherFileOnTheSameLine) {
    FakePages p;
    p.pages = {{"/s/a.pas", {5, 100}}, {"/s/b.pas", {5, 100}}};
    p.active = 1;
    History h;
    h.Record("/s/a.pas", 5);
    HistoryBack(p, h.h);
    EXPECT_EQ(p.Where(), "/s/a.pas:5");
    HistoryForward(p, h.h);
    EXPECT_EQ(p.Where(), "/s/b.pas:5");
}
