// The LCL's own dialogs, loaded as the viewer loads them, against the rectangles the LCL 2.2.6
// gives their controls (kept in fixtures/lcl-layout, one file per form).
// QAVI_LAYOUT_DETAIL=1 prints every control that is more than 2 px off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include <gtkmm/settings.h>
#include <gtkmm/togglebutton.h>
#include <gtkmm/window.h>

#include "GuiTestUtil.h"
#include "ShownForm.h"
#include "common/uCommon.h"
#include "viewer/FormBuilder.h"
#include "viewer/uLoadLFM.h"

using namespace qavi;
namespace fs = std::filesystem;

namespace {

const char* const kLazarus = "/usr/lib/lazarus/2.2.6/";
// 1024 px / 260 mm, in 1/1024 dots per inch.
constexpr int kOracleDpi = 102437;

struct Rect {
    std::string cls;
    int x, y, w, h;
    bool visible;
};

struct Expected {
    std::string source;
    int clientW = 0, clientH = 0;
    bool designView = false;  // "VIEW design": the form as the design view shows it
    std::vector<std::pair<std::string, Rect>> rects;
};

Expected ReadExpected(const fs::path& p) {
    Expected e;
    std::ifstream in(p);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string a, b;
        ls >> a >> b;
        if (a == "SOURCE") e.source = b;
        else if (a == "VIEW") e.designView = b == "design";
        else if (a == "FORM") ls >> e.clientW >> e.clientH;
        else if (!a.empty()) {
            Rect r{b, 0, 0, 0, 0, false};
            int v = 0;
            ls >> r.x >> r.y >> r.w >> r.h >> v;
            r.visible = v != 0;
            e.rects.emplace_back(a, r);
        }
    }
    return e;
}

// Name -> class of every object line of the original text; "" for the objects inside an
// object of an unknown class (the viewer's placeholder has no children).
std::map<std::string, std::string> OriginalClasses(const std::string& text) {
    std::map<std::string, std::string> m;
    std::istringstream in(text);
    std::string line;
    std::vector<bool> unknown;  // per open object: it or an enclosing one is unknown
    while (std::getline(in, line)) {
        std::string t = Trim(line);
        if (AsciiLower(t) == "end") {
            if (!unknown.empty()) unknown.pop_back();
            continue;
        }
        for (const char* kw : {"object ", "inherited ", "inline "}) {
            if (!StartsWith(AsciiLower(t), kw)) continue;
            t = t.substr(std::string(kw).size());
            const size_t colon = t.find(':');
            std::string cls = colon == std::string::npos ? t : Trim(t.substr(colon + 1));
            if (const size_t br = cls.find('['); br != std::string::npos) cls = Trim(cls.substr(0, br));
            const bool inside = !unknown.empty() && unknown.back();
            if (colon != std::string::npos) m[Trim(t.substr(0, colon))] = inside ? std::string() : cls;
            unknown.push_back(inside || (!unknown.empty() && !IsKnownClass(cls)));
            break;
        }
    }
    return m;
}

struct Score {
    int near = 0, total = 0;
};

// How a form is loaded and which of its controls count.
struct MeasureWay {
    bool runTime = true;   // the run-time view, else the design view
    bool frames = false;   // frames too (their rectangles kept as the viewer sizes a frame)
    // Controls by the class the oracle names (the expected data was taken on the text the
    // viewer's passes make), else by their class in the original text.
    bool byOracleClass = false;
};

// Loads one form and counts its visible controls of known classes within 2 px.
Score Measure(const Expected& e, const std::string& path, bool detail, MeasureWay way = {}) {
    Score s;
    const std::string text = test::ReadText(path);
    const auto classes = OriginalClasses(text);
    test::ShownForm shown;
    TDFMView& view = shown.view;
    if (!shown.Show(LoadFormText(view, path, way.runTime) && (way.frames || !view.FFrame))) return s;
    LoadedForm* form = shown.form.get();
    LayoutFixed* client = form->ClientOf(view.FRoot->Name);
    if (detail && client)
        std::printf("  FORM %d %d, LCL %d %d\n", client->get_allocation().get_width(),
                    client->get_allocation().get_height(), e.clientW, e.clientH);
    // The items of a radio or check group follow it as RadioButton0, CheckBox0 ... (names the
    // text does not have): they are its toggle buttons in their order.
    std::vector<Gtk::Widget*> items;
    size_t item = 0;
    for (const auto& [name, r] : e.rects) {
        const auto it = classes.find(name);
        const bool groupItem = it == classes.end() && ((StartsWith(name, "RadioButton") && r.cls == "TRadioButton") ||
                                                       (StartsWith(name, "CheckBox") && r.cls == "TCheckBox"));
        if (!groupItem) {
            items.clear();
            item = 0;
            if (Gtk::Widget* g = (r.cls == "TRadioGroup" || r.cls == "TCheckGroup") ? form->Find(name) : nullptr) {
                std::function<void(Gtk::Widget&)> collect = [&](Gtk::Widget& w) {
                    if (dynamic_cast<Gtk::ToggleButton*>(&w)) return items.push_back(&w);
                    if (auto* box = dynamic_cast<Gtk::Container*>(&w))
                        for (Gtk::Widget* ch : box->get_children()) collect(*ch);
                };
                collect(*g);
            }
        }
        Gtk::Widget* itemWidget = groupItem && item < items.size() ? items[item] : nullptr;
        if (groupItem) ++item;
        if (!r.visible) continue;
        if (way.byOracleClass ? !IsKnownClass(r.cls)
                              : it == classes.end() || it->second.empty() || !IsKnownClass(it->second))
            continue;
        ++s.total;
        Gtk::Widget* w = groupItem ? itemWidget : form->Find(name);
        int x = -9999, y = -9999, ww = -1, hh = -1;
        if (w && client && w->get_mapped() && w->translate_coordinates(*client, 0, 0, x, y)) {
            ww = w->get_allocation().get_width();
            hh = w->get_allocation().get_height();
        }
        const bool ok = std::abs(x - r.x) <= 2 && std::abs(y - r.y) <= 2 && std::abs(ww - r.w) <= 2 &&
                        std::abs(hh - r.h) <= 2;
        if (ok) ++s.near;
        else if (detail)
            std::printf("  %s %s: %d %d %d %d, LCL %d %d %d %d (asks %d %d)\n", name.c_str(), r.cls.c_str(), x,
                        y, ww, hh, r.x, r.y, r.w, r.h, w ? w->get_requisition().width : -1,
                        w ? w->get_requisition().height : -1);
    }
    // QAVI_LAYOUT_SHOT=part-of-a-name:file.png keeps a picture of that form's window.
    if (const char* shot = std::getenv("QAVI_LAYOUT_SHOT")) {
        const std::string wanted = shot;
        const size_t colon = wanted.find(':');
        if (colon != std::string::npos && e.source.find(wanted.substr(0, colon)) != std::string::npos) {
            test::Pump(1000);  // a developer's picture: a second for the theme's drawing to end
            const std::string file = wanted.substr(colon + 1);
            const char* argv[] = {"import", "-window", "root", file.c_str(), nullptr};
            g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr);
        }
    }
    return s;
}

TEST(LayoutCorpus, LazarusDialogsSitWhereTheLclPutsThem) {
    if (!fs::is_directory(kLazarus)) GTEST_SKIP() << "no Lazarus forms in " << kLazarus;
    RegisterKnownClasses();
    const bool detail = std::getenv("QAVI_LAYOUT_DETAIL") != nullptr;
    // The rectangles were taken on a 1280x1024 Xvfb screen (100.04 dpi): the same text sizes.
    Gtk::Settings::get_default()->property_gtk_xft_dpi() = kOracleDpi;
    const char* dirEnv = std::getenv("QAVI_LAYOUT_EXPECTED");
    const fs::path dir = dirEnv ? fs::path(dirEnv) : fs::path(QAVI_FIXTURES_DIR) / "lcl-layout";
    std::vector<fs::path> files;
    for (const auto& f : fs::directory_iterator(dir))
        if (f.path().extension() == ".txt") files.push_back(f.path());
    std::sort(files.begin(), files.end());
    Score all;
    int forms = 0;
    for (const auto& f : files) {
        const Expected e = ReadExpected(f);
        if (e.source.empty() || !fs::exists(kLazarus + e.source)) continue;
        if (detail) std::printf("== %s\n", e.source.c_str());
        const Score s = Measure(e, kLazarus + e.source, detail);
        if (detail) std::printf("%s: %d of %d\n", e.source.c_str(), s.near, s.total);
        all.near += s.near;
        all.total += s.total;
        ++forms;
    }
    std::printf("%d forms, %d of %d controls within 2 px (%.1f%%)\n", forms, all.near, all.total,
                all.total ? 100.0 * all.near / all.total : 0.0);
    EXPECT_GE(forms, 40);
    // The share this layout reaches on the whole corpus; it must not fall.
    EXPECT_GE(all.near * 1000, all.total * 995);
}

// The folder of real applications' sources beside the project (shared/corpus in the source
// folder or one above it), or QAVI_CORPUS; empty when there is none.
fs::path CorpusDir() {
    if (const char* env = std::getenv("QAVI_CORPUS")) return env;
    std::error_code ec;
    for (fs::path p = fs::weakly_canonical(QAVI_FIXTURES_DIR, ec); !p.empty(); p = p.parent_path()) {
        if (fs::is_directory(p / "shared" / "corpus", ec)) return p / "shared" / "corpus";
        if (p == p.parent_path()) break;
    }
    return {};
}

// The forms of a real application, in the design view as the "Form" page shows them, against
// the rectangles the LCL 2.2.6 gives them (fixtures/lcl-corpus, taken with
// scripts/take-corpus-rects; the forms themselves stay in the corpus).
TEST(LayoutCorpus, RealApplicationsFormsSitWhereTheLclPutsThem) {
    const fs::path corpus = CorpusDir();
    if (corpus.empty()) GTEST_SKIP() << "no shared/corpus beside the project";
    RegisterKnownClasses();
    Gtk::Settings::get_default()->property_gtk_xft_dpi() = kOracleDpi;
    const bool detail = std::getenv("QAVI_LAYOUT_DETAIL") != nullptr;
    const char* only = std::getenv("QAVI_LAYOUT_RULE");
    std::vector<fs::path> files;
    for (const auto& f : fs::recursive_directory_iterator(fs::path(QAVI_FIXTURES_DIR) / "lcl-corpus"))
        if (f.path().extension() == ".txt" && (!only || f.path().stem() == only)) files.push_back(f.path());
    std::sort(files.begin(), files.end());
    Score all;
    std::map<std::string, Score> groups;  // by the form's folder
    int forms = 0;
    for (const auto& f : files) {
        const Expected e = ReadExpected(f);
        if (e.source.empty() || !fs::exists(corpus / e.source)) continue;
        if (detail) std::printf("== %s\n", e.source.c_str());
        const Score s = Measure(e, (corpus / e.source).string(), detail, {false, true, true});
        if (detail) std::printf("%s: %d of %d\n", e.source.c_str(), s.near, s.total);
        Score& g = groups[fs::path(e.source).parent_path().string()];
        for (Score* t : {&all, &g}) t->near += s.near, t->total += s.total;
        ++forms;
    }
    for (const auto& [dir, g] : groups)
        std::printf("  %s: %d of %d (%.1f%%)\n", dir.c_str(), g.near, g.total, g.total ? 100.0 * g.near / g.total : 0.0);
    std::printf("%d corpus forms, %d of %d controls within 2 px (%.1f%%)\n", forms, all.near, all.total,
                all.total ? 100.0 * all.near / all.total : 0.0);
    if (only) return;
    if (forms == 0) GTEST_SKIP() << "none of the forms in " << corpus;
    // The share this layout reaches on these forms; it must not fall.
    EXPECT_GE(all.near * 1000, all.total * 986);
}

// The items of the radio and check groups in those dialogs: the oracle lists them after their
// group as RadioButton0, CheckBox0 ... (names the form text does not have).
TEST(LayoutCorpus, GroupItemsSitWhereTheLclPutsThem) {
    if (!fs::is_directory(kLazarus)) GTEST_SKIP() << "no Lazarus forms in " << kLazarus;
    RegisterKnownClasses();
    Gtk::Settings::get_default()->property_gtk_xft_dpi() = kOracleDpi;
    const bool detail = std::getenv("QAVI_LAYOUT_DETAIL") != nullptr;
    std::vector<fs::path> files;
    for (const auto& f : fs::directory_iterator(fs::path(QAVI_FIXTURES_DIR) / "lcl-layout"))
        if (f.path().extension() == ".txt") files.push_back(f.path());
    std::sort(files.begin(), files.end());
    Score all;
    for (const auto& f : files) {
        const Expected e = ReadExpected(f);
        const std::string path = kLazarus + e.source;
        if (e.source.empty() || !fs::exists(path)) continue;
        const std::string text = test::ReadText(path);
        const auto classes = OriginalClasses(text);
        // Each visible group with the item lines that follow it.
        std::vector<std::pair<std::string, std::vector<Rect>>> groups;
        bool open = false;
        for (const auto& [name, r] : e.rects) {
            const bool item = (StartsWith(name, "RadioButton") && r.cls == "TRadioButton") ||
                              (StartsWith(name, "CheckBox") && r.cls == "TCheckBox");
            if (item && open && !classes.count(name)) {
                groups.back().second.push_back(r);
                continue;
            }
            open = (r.cls == "TRadioGroup" || r.cls == "TCheckGroup") && r.visible && classes.count(name) &&
                   !classes.at(name).empty();
            if (open) groups.push_back({name, {}});
        }
        if (groups.empty()) continue;
        test::ShownForm shownForm;
        ASSERT_TRUE(shownForm.OpenFile(path)) << path;
        LoadedForm* form = shownForm.form.get();
        LayoutFixed* client = form->ClientOf(shownForm.view.FRoot->Name);
        ASSERT_TRUE(client) << path;
        for (const auto& [name, items] : groups) {
            std::vector<Gtk::Widget*> shown;
            std::function<void(Gtk::Widget&)> collect = [&](Gtk::Widget& w) {
                if (dynamic_cast<Gtk::ToggleButton*>(&w)) return shown.push_back(&w);
                if (auto* box = dynamic_cast<Gtk::Container*>(&w))
                    for (Gtk::Widget* ch : box->get_children()) collect(*ch);
            };
            // Where the items sit in their group, in groups of the LCL's size (a frame's may
            // differ: the dialogs' test does not compare frames).
            Gtk::Widget* g = form->Find(name);
            const auto at = std::find_if(e.rects.begin(), e.rects.end(), [&](const auto& n) { return n.first == name; });
            if (!g || std::abs(g->get_allocation().get_width() - at->second.w) > 2 ||
                std::abs(g->get_allocation().get_height() - at->second.h) > 2)
                continue;
            collect(*g);
            for (size_t k = 0; k < items.size(); ++k) {
                const Rect& r = items[k];
                if (!r.visible) continue;
                ++all.total;
                int x = -9999, y = -9999, w = -1, h = -1;
                if (k < shown.size() && shown[k]->get_mapped() && shown[k]->translate_coordinates(*g, 0, 0, x, y)) {
                    w = shown[k]->get_allocation().get_width();
                    h = shown[k]->get_allocation().get_height();
                }
                const int lx = r.x - at->second.x, ly = r.y - at->second.y;
                if (std::abs(x - lx) <= 2 && std::abs(y - ly) <= 2 && std::abs(w - r.w) <= 2 && std::abs(h - r.h) <= 2)
                    ++all.near;
                else if (detail)
                    std::printf("  %s item %zu: %d %d %d %d, LCL %d %d %d %d\n", name.c_str(), k, x, y, w, h, lx, ly, r.w, r.h);
            }
        }
    }
    std::printf("%d of %d group items within 2 px\n", all.near, all.total);
    EXPECT_GT(all.total, 50);
    EXPECT_EQ(all.near, all.total);
}

// Small forms, one rule each (anchors and their spacing, content sizes, tool bars, ChildSizing,
// a menu in the form's height, an AutoSize form, a scroll box's border): every control where
// the LCL puts it. Every form of the folder with the oracle's rectangles beside it runs, in the
// run-time view unless its rectangles say "VIEW design"; QAVI_LAYOUT_RULE=name runs only that one.
TEST(LayoutCorpus, RuleFormsSitWhereTheLclPutsThem) {
    RegisterKnownClasses();
    Gtk::Settings::get_default()->property_gtk_xft_dpi() = kOracleDpi;
    const fs::path dir = fs::path(QAVI_FIXTURES_DIR) / "lcl-layout-rules";
    const bool detail = std::getenv("QAVI_LAYOUT_DETAIL") != nullptr;
    const char* only = std::getenv("QAVI_LAYOUT_RULE");
    std::vector<fs::path> forms;
    for (const auto& f : fs::directory_iterator(dir))
        if (f.path().extension() == ".lfm" && (!only || f.path().stem() == only)) forms.push_back(f.path());
    std::sort(forms.begin(), forms.end());
    for (const auto& lfm : forms) {
        const std::string name = lfm.stem().string();
        fs::path txt = lfm;
        txt.replace_extension(".txt");
        // A rule form without the oracle's rectangles shows nothing.
        ASSERT_TRUE(fs::exists(txt)) << name << ": no " << txt.filename();
        const Expected e = ReadExpected(txt);
        EXPECT_EQ(e.source, lfm.filename().string()) << name;
        if (detail) std::printf("== %s\n", name.c_str());
        const Score s = Measure(e, lfm.string(), detail, {!e.designView, true});
        EXPECT_EQ(s.near, s.total) << name;
        EXPECT_GT(s.total, 0) << name;
    }
    EXPECT_FALSE(forms.empty());
}

// Texts the layout measures itself (an AutoSize button's caption) follow the screen's
// resolution as the widgets' own do (a label's), also after it has changed.
TEST(LayoutCorpus, TextsAreMeasuredAtTheScreensCurrentResolution) {
    RegisterKnownClasses();
    const std::string text =
        "object F: TForm\n  Width = 600\n  Height = 200\n"
        "  object B: TButton\n    Left = 8\n    Top = 8\n    AutoSize = True\n    Caption = 'Ein ziemlich langer Knopf'\n  end\n"
        "  object L: TLabel\n    Left = 8\n    Top = 80\n    Caption = 'Ein ziemlich langer Knopf'\n  end\nend\n";
    int labelW[2] = {0, 0};
    for (int round = 0; round < 2; ++round) {
        Gtk::Settings::get_default()->property_gtk_xft_dpi() = round == 0 ? kOracleDpi : 2 * kOracleDpi;
        test::ShownForm shown;
        ASSERT_TRUE(shown.Show(LoadFormBytes(shown.view, text, true, "")));
        labelW[round] = shown.form->Find("L")->get_allocation().get_width();
        EXPECT_EQ(shown.form->Find("B")->get_allocation().get_width(), labelW[round] + 10) << round;
    }
    EXPECT_GT(labelW[1], labelW[0] * 3 / 2);
    // The design view's marker texts, in the host window's font.
    const TextWidthFn saved = MarkerTextWidth();
    Gtk::Label host;
    UseHostFontForMarkers(host);
    int markerW[2] = {0, 0};
    for (int round = 0; round < 2; ++round) {
        Gtk::Settings::get_default()->property_gtk_xft_dpi() = round == 0 ? kOracleDpi : 2 * kOracleDpi;
        markerW[round] = MarkerTextWidth()("Timer1: TTimer");
    }
    EXPECT_GT(markerW[1], markerW[0] * 3 / 2);
    SetMarkerTextWidth(saved);
    Gtk::Settings::get_default()->property_gtk_xft_dpi() = kOracleDpi;
}

}  // namespace
