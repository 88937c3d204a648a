// Lexer states per line: lazy lexing and convergence after edits.
#include <gtest/gtest.h>

#include "platform/codeview/LineStates.h"

using namespace qavi::codeview;

namespace {
// "{" opens a comment, "}" closes it; the state is 1 inside a comment. Counts its calls.
class BraceLexer final : public Lexer {
public:
    mutable int calls = 0;
    HighlighterKind kind() const override { return HighlighterKind::Pascal; }
    LexState lexLine(std::string_view line, LexState in, std::vector<Token>&) const override {
        ++calls;
        for (char c : line) {
            if (c == '{') in = 1;
            if (c == '}') in = 0;
        }
        return in;
    }
};

struct Fixture {
    BraceLexer lexer;
    LineStore store;
    LineStates states;
    explicit Fixture(int lines) {
        std::string t;
        for (int i = 0; i < lines; ++i) t += "x := " + std::to_string(i) + ";\n";
        store.SetText(t);
        states.Reset(&lexer, store.Count());
    }
    int Lexed(auto&& f) {
        lexer.calls = 0;
        f();
        return lexer.calls;
    }
    void Edit(TextPos p, const std::string& text) { states.OnEdit(store.Insert(p, text)); }
};
}  // namespace

TEST(CodeViewStates, LexesOnlyUpToTheLineAsked) {
    Fixture f(1000);
    EXPECT_EQ(f.Lexed([&] { f.states.LexUpTo(f.store.Lines(), 40); }), 40);
    EXPECT_EQ(f.Lexed([&] { f.states.LexUpTo(f.store.Lines(), 40); }), 0);
    EXPECT_EQ(f.Lexed([&] { f.states.LexSome(f.store.Lines(), 100); }), 100);
    EXPECT_FALSE(f.states.Complete());
    f.states.LexSome(f.store.Lines(), 10000);
    EXPECT_TRUE(f.states.Complete());
}

TEST(CodeViewStates, EditStopsWhereTheStateConverges) {
    Fixture f(1000);
    f.states.LexSome(f.store.Lines(), 10000);
    for (int i = 0; i < 1000; ++i) f.states.SetPainted(i, true);

    // A plain edit: one line again, then the old states hold.
    f.Edit({500, 0}, "y");
    EXPECT_FALSE(f.states.Painted(500));
    EXPECT_TRUE(f.states.Painted(501));
    EXPECT_EQ(f.Lexed([&] { f.states.LexUpTo(f.store.Lines(), 1000); }), 1);
    EXPECT_TRUE(f.states.Complete());

    // An opened comment changes every following line until it is closed.
    f.Edit({200, 0}, "{");
    f.Edit({300, 0}, "}");
    EXPECT_EQ(f.Lexed([&] { f.states.LexUpTo(f.store.Lines(), 1000); }), 101);
    EXPECT_EQ(f.states.StateAt(250), 1u);
    EXPECT_EQ(f.states.StateAt(301), 0u);
    EXPECT_FALSE(f.states.Painted(250));  // its colours must be applied again
    EXPECT_TRUE(f.states.Painted(350));

    // Lines inserted and removed shift the known states with them.
    f.Edit({100, 3}, "\n{\n\n");
    EXPECT_EQ(f.store.Count(), 1003);
    f.states.LexUpTo(f.store.Lines(), 1003);
    EXPECT_EQ(f.states.StateAt(150), 1u);
    EXPECT_EQ(f.states.StateAt(253), 1u);  // the old comment, three lines further down
    EXPECT_EQ(f.states.StateAt(304), 0u);
    f.states.OnEdit(f.store.Erase({100, 3}, {103, 0}));
    f.states.LexUpTo(f.store.Lines(), 1000);
    EXPECT_EQ(f.states.StateAt(150), 0u);
    EXPECT_EQ(f.states.StateAt(250), 1u);
}

TEST(CodeViewStates, SecondEditBeforeLexingResumes) {
    Fixture f(100);
    f.states.LexUpTo(f.store.Lines(), 100);
    f.Edit({10, 0}, "{");  // not lexed again yet ...
    f.Edit({50, 0}, "}");  // ... and a second edit before lexing resumes
    f.states.LexUpTo(f.store.Lines(), 100);
    for (int i = 11; i <= 50; ++i) EXPECT_EQ(f.states.StateAt(i), 1u) << i;
    EXPECT_EQ(f.states.StateAt(51), 0u);
}
