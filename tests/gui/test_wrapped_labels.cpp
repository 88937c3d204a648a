// Wrapping labels in the live viewer show their lines where the LCL breaks them: at spaces,
// in the width the layout gives them (rule form lcl-layout-rules/wordwrap).
#include <gtest/gtest.h>

#include <filesystem>

#include <gtkmm/label.h>
#include <gtkmm/settings.h>

#include "ShownForm.h"

using namespace qavi;

TEST(WrappedLabels, ShowTheLinesTheLayoutCounts) {
    RegisterKnownClasses();
    // The oracle's screen: 1280x1024 at 100.04 dpi.
    Gtk::Settings::get_default()->property_gtk_xft_dpi() = 102437;
    const std::string path = (std::filesystem::path(QAVI_FIXTURES_DIR) / "lcl-layout-rules" / "wordwrap.lfm").string();
    test::ShownForm shown;
    ASSERT_TRUE(shown.OpenFile(path));
    LoadedForm* form = shown.form.get();
    const struct {
        const char* name;
        int lines;
        const char* text;  // "" not checked
    } rows[] = {{"Schmal", 2, "Move\nCols/Rows"}, {"Drei", 3, ""}, {"Oben", 2, ""}, {"Frei", 1, ""}};
    for (const auto& row : rows) {
        auto* box = dynamic_cast<Gtk::Bin*>(form->Find(row.name));
        ASSERT_TRUE(box) << row.name;
        auto* label = dynamic_cast<Gtk::Label*>(box->get_child());
        ASSERT_TRUE(label) << row.name;
        const auto layout = label->get_layout();
        EXPECT_EQ(layout->get_line_count(), row.lines) << row.name;
        if (*row.text) {
            EXPECT_EQ(layout->get_text(), row.text) << row.name;
        }
        // All of them inside the label.
        int w = 0, h = 0;
        layout->get_pixel_size(w, h);
        EXPECT_LE(w, label->get_allocation().get_width()) << row.name;
        EXPECT_LE(h, label->get_allocation().get_height()) << row.name;
    }
}
