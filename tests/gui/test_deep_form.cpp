// The object list of the "Form-Text" page with a form text nested 10,000 deep.
#include <gtest/gtest.h>

#include <gtkmm/liststore.h>
#include <gtkmm/window.h>

#include "GuiTestUtil.h"
#include "common/uCommon.h"
#include "editor/childSource.h"
#include "forms/FormPages.h"
#include "forms/StructurePage.h"
#include "../core/test_project_util.h"

using namespace qavi;

namespace {

std::vector<std::string> Items(Tchild_Source& c) {
    std::vector<std::string> out;
    for (const auto& row : c.cbObjects.get_model()->children()) {
        Glib::ustring t;
        row.get_value(0, t);
        out.push_back(t.raw());
    }
    return out;
}

}  // namespace

// Every row goes into the list while the combo box does not show the model: a row added to a
// shown model costs work for each row already there (10,000 rows took most of a minute).
TEST(DeepForm, ObjectListOfAFormNested10000DeepIsFilledInOnePass) {
    test::ScopedConfig config;
    test::MessageRecorder boxes;
    projtest::TempDir tmp;
    constexpr int kDepth = 10000;
    std::string form;
    for (int d = 0; d < kDepth; ++d) form += "object O" + std::to_string(d) + ": TPanel\n";
    for (int d = 0; d < kDepth; ++d) form += "end\n";
    test::WriteText(tmp / "Unit1.pas", "unit Unit1;\ninterface\nimplementation\nend.\n");
    test::WriteText(tmp / "Unit1.dfm", form);

    Gtk::Window win;
    Gtk::VBox box, structureBox;
    auto structure = std::make_unique<TStructurePage>(structureBox);
    auto c = std::make_unique<Tchild_Source>();
    structure->CurrentChild = [&] { return c.get(); };
    structure->Children = [&] { return std::vector<Tchild_Source*>{c.get()}; };
    auto pages = std::make_unique<TFormPages>(*structure);
    box.pack_start(structureBox);
    win.add(box);
    win.show_all();
    ASSERT_TRUE(c->DoOpenFile("", tmp / "Unit1.pas", false, ""));
    pages->Attach(*c);
    box.pack_start(*c);
    c->show();
    test::Settle();

    // Rows are only ever added while the combo box is without its model.
    auto store = Glib::RefPtr<Gtk::ListStore>::cast_dynamic(c->cbObjects.get_model());
    ASSERT_TRUE(store);
    int inserted = 0, whileShown = 0;
    store->signal_row_inserted().connect([&](const Gtk::TreeModel::Path&, const Gtk::TreeModel::iterator&) {
        ++inserted;
        if (c->cbObjects.get_model()) ++whileShown;
    });
    c->pgWork.set_current_page(2);  // loads the form text and fills the list
    test::Settle();
    std::vector<std::string> items = Items(*c);
    ASSERT_EQ(items.size(), static_cast<size_t>(kDepth));
    EXPECT_EQ(items.front(), "object O0: TPanel");
    EXPECT_EQ(items[1], "object O1000: TPanel");  // sorted as text: ":" comes after the digits
    EXPECT_EQ(items.back(), "object O9: TPanel");
    EXPECT_EQ(inserted, kDepth);
    EXPECT_EQ(whileShown, 0);

    // The filter refills it the same way.
    c->cbObjects.get_entry()->set_text("o9999");
    c->cbObjectsKeyUp();
    EXPECT_EQ(Items(*c), std::vector<std::string>{"object O9999: TPanel"});
    c->bnClearCbObjectsClick();
    EXPECT_EQ(Items(*c).size(), static_cast<size_t>(kDepth));
    EXPECT_EQ(whileShown, 0);
    EXPECT_TRUE(boxes.shown.empty());
    box.remove(*c);
}
