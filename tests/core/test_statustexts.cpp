/*
 * Checks the text builders of the shell without a window. They cover the four status bar panels
 * for an editor state and page count, the encoding panel, and the naming and storing of window
 * layouts in an ini file. Every test compares the returned strings with fixed German texts, so a
 * change of wording or number format shows up here.
 */
#include <gtest/gtest.h>

#include "common/IniFile.h"
#include "shell/Layouts.h"
#include "shell/StatusTexts.h"

using namespace qavi;

TEST(StatusTexts, Panels) {
    struct Case {
        EditorStatus s;
        int pages;
        std::array<std::string, 4> texts;
    } cases[] = {
        {{1, 5, 10, "abcdefgh", false, 4, 4, 120}, 1,
         {" Ze 1 von 10 : Sp 5  (chr: 101)", " Pos 5 von 121 (0.12 kb)", "", " 1 Datei(en) geöffnet"}},
        {{1, 5, 10, "abcdefgh", true, 4, 4, 120}, 1,
         {" *  Ze 1 von 10 : Sp 5  (chr: 101)", " Pos 5 von 121 (0.12 kb)", "", " 1 Datei(en) geöffnet"}},
        // Caret behind the end of the line: no character code.
        {{3, 9, 3, "abcdefgh", false, 30, 30, 2048}, 2,
         {" Ze 3 von 3 : Sp 9", " Pos 31 von 2049 (2 kb)", "", " 2 Datei(en) geöffnet"}},
        {{1, 1, 0, "", false, 0, 0, 0}, 1,
         {" Ze 1 von 0 : Sp 1", " Pos 1 von 1 (0.00 kb)", "", " 1 Datei(en) geöffnet"}},
        // A selection, either way round.
        {{2, 1, 2, "x", false, 3, 10, 12}, 3,
         {" Ze 2 von 2 : Sp 1  (chr: 120)", " Pos 4 von 13 (0.01 kb)", " 7 markiert", " 3 Datei(en) geöffnet"}},
        {{2, 1, 2, "x", false, 10, 3, 12}, 3,
         {" Ze 2 von 2 : Sp 1  (chr: 120)", " Pos 11 von 13 (0.01 kb)", " 7 markiert", " 3 Datei(en) geöffnet"}},
        // The code is the character's at the column, also behind wide characters.
        {{1, 2, 1, "\xC3\x84" "A\xE2\x82\xAC", false, 1, 1, 6}, 1,
         {" Ze 1 von 1 : Sp 2  (chr: 65)", " Pos 2 von 7 (0.01 kb)", "", " 1 Datei(en) geöffnet"}},
        {{1, 3, 1, "\xC3\x84" "A\xE2\x82\xAC", false, 2, 2, 6}, 1,
         {" Ze 1 von 1 : Sp 3  (chr: 8364)", " Pos 3 von 7 (0.01 kb)", "", " 1 Datei(en) geöffnet"}},
        {{1, 4, 1, "\xC3\x84" "A\xE2\x82\xAC", false, 3, 3, 6}, 1,
         {" Ze 1 von 1 : Sp 4", " Pos 4 von 7 (0.01 kb)", "", " 1 Datei(en) geöffnet"}},
    };
    // Some worked numbers from the rows: 120 gives "von 121 (0.12 kb)" and 2048 gives "(2 kb)".
    // Selections 3–10 and 10–3 both give "7 markiert". The first panel text is printed to name a
    // failing row.
    for (const Case& c : cases) EXPECT_EQ(StatusPanelTexts(c.s, c.pages), c.texts) << c.texts[0];
}

// With the first flag set, the panel shows "Ansi" unless the second flag is set. In that case it
// shows "Unicode " followed by the third string, even when that string is empty. Without the first
// flag, the fourth string is shown as it is.
TEST(StatusTexts, EncodingPanel) {
    EXPECT_EQ(EncodingPanelText(true, false, "", "utf-8"), "Ansi");
    EXPECT_EQ(EncodingPanelText(true, false, "utf-8", ""), "Ansi");
    EXPECT_EQ(EncodingPanelText(true, true, "utf-16-little endian", ""), "Unicode utf-16-little endian");
    EXPECT_EQ(EncodingPanelText(true, true, "", ""), "Unicode ");
    EXPECT_EQ(EncodingPanelText(false, true, "utf-8", "cp1252"), "cp1252");
}

// Names with "=", a bracket or a line break are rejected, and so are empty or blank ones. Spaces,
// "#", ";" and umlauts pass.
TEST(Layouts, NamesAndSizes) {
    struct Case {
        const char* name;
        bool valid;
    } names[] = {{"Breit", true},     {"Zwei Monitore", true}, {"a=b", false}, {"[View]", false},
                 {"x]", false},       {"a\nb", false},         {"a\rb", false}, {"", false},
                 {"   ", false},      {"Ohne", true},          {"Größe #1;", true}};
    for (const Case& c : names) EXPECT_EQ(IsValidLayoutName(c.name), c.valid) << c.name;
    EXPECT_EQ(LayoutNameKey(0), "View0");
    EXPECT_EQ(LayoutNameKey(3), "View3");
    EXPECT_EQ(DefaultLayoutName(4), "Ansicht4");

    // The path does not exist, so the ini starts with no values.
    IniFile ini("/nonexistent/qavi-layouts.cfg");
    const LayoutSizes current{249, 272, 166};
    // For a layout that has no stored sizes, the current sizes come back.
    EXPECT_EQ(ReadLayoutSizes(ini, "Breit", current), current);
    WriteLayoutSizes(ini, "Breit", {400, 300, 200});
    // The lookup "breit" finds the sizes written under "Breit".
    EXPECT_EQ(ReadLayoutSizes(ini, "breit", current), (LayoutSizes{400, 300, 200}));
    EXPECT_EQ(ini.ReadString("View-Manager", "Breit", ""), "400");
    EXPECT_EQ(ini.ReadString("View-Project", "Breit", ""), "300");
    // Each size sits in its own section, under the layout name as the key.
    EXPECT_EQ(ini.ReadString("View-pnListBack", "Breit", ""), "200");
    // One value missing: that one keeps the current size.
    ini.DeleteKey("View-Project", "Breit");
    EXPECT_EQ(ReadLayoutSizes(ini, "Breit", current), (LayoutSizes{400, 272, 200}));
}
