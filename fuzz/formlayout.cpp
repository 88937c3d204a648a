// libFuzzer target: the viewer's layout of any loaded form (ties in circles, ties to hidden or
// missing controls, outside sizes, ChildSizing tables, tool bars, AutoSize containers, the items
// of radio and check groups) ends and gives every child a rectangle.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string_view>

#include "viewer/FormLayout.h"
#include "viewer/uLoadLFM.h"

namespace {

void LayOut(const qavi::LfmComponent& c) {
    std::vector<qavi::Placement> ps;
    for (const auto& ch : c.Children) {
        qavi::Placement p = qavi::PlaceChild(*ch, [](const qavi::LfmComponent&, const std::string& t) {
            return std::pair<int, int>(static_cast<int>(t.size()) * 7, 17);
        });
        if (!p.natGiven && !p.toolButton) p.natW = p.natH = 20;
        ps.push_back(p);
    }
    int dw = 0, dh = 0;
    qavi::DesignClientSize(c, dw, dh);
    const qavi::ChildSizing cs = qavi::ChildSizingOf(c);
    auto r = qavi::LayoutChildren(ps, dw, dh, dw + 10, dh + 10, qavi::PanelInsets(c), cs);
    if (r.size() != ps.size()) std::abort();
    int w = 0, h = 0, dx = 0, dy = 0;
    qavi::ContentSize(ps, r, cs, w, h, dx, dy);
    r = qavi::LayoutChildren(ps, dw, dh, w, h, {}, cs, dx, dy);
    if (r.size() != ps.size()) std::abort();
    // As an AutoSize container asks for its content: at what the children ask for.
    const auto asked = qavi::AskedPlacements(ps);
    qavi::ContentAxes axes;
    r = qavi::LayoutChildren(asked, dw, dh, dw, dh, qavi::PanelInsets(c), cs);
    qavi::ContentSize(asked, r, cs, w, h, dx, dy, qavi::PanelInsets(c), &axes);
    if (qavi::LayoutChildren(asked, dw, dh, dw, dh, qavi::PanelInsets(c), cs, dx, dy).size() != ps.size()) std::abort();
    if (c.ClassName == "TCoolBar" && qavi::CoolBarHeight(c) < -1) std::abort();
    if (c.ClassName == "TRadioGroup" || c.ClassName == "TCheckGroup") {
        std::vector<qavi::Placement> items;
        for (const auto& s : c.StringsProp("Items.Strings"))
            if (items.size() < 1000) items.push_back(qavi::ChoiceItemPlacement(static_cast<int>(s.size()) * 7, 17));
        if (qavi::LayoutChildren(items, dw, dh, dw, dh, {}, qavi::ChoiceItemSizing(c)).size() != items.size()) std::abort();
    }
    for (const auto& ch : c.Children) LayOut(*ch);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    qavi::TDFMView view;
    if (qavi::LoadFormBytes(view, in, true)) LayOut(*view.FRoot);
    return 0;
}
