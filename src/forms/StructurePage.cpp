#include "forms/StructurePage.h"

namespace qavi {

TStructurePage::TStructurePage(Gtk::Box& host) {
    tvObjectsScroll.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
    tvObjectsScroll.add(tvObjects);
    tvObjects.set_headers_visible(false);
    pnListBack.pack_start(edSearchInTree, false, false);
    pnListBack.pack_start(tvObjectsScroll, true, true);
    pnListBack.pack_start(lbObjects, true, true);
    lbObjects.set_no_show_all(true);
    pnObjName.pack_start(lbObjNr, false, false, 4);
    pgObject.append_page(sgProp, "Eigenschaften");
    pgObject.append_page(sgEvents, "Ereignisse");
    pnProps.pack_start(pnObjName, false, false);
    pnProps.pack_start(pgObject, true, true);
    Split.pack1(pnListBack, false, true);
    Split.pack2(pnProps, true, true);
    Split.set_position(166);
    host.pack_start(Split, true, true);
}

void TStructurePage::SelectPropertiesPage() { pgObject.set_current_page(0); }

int TStructurePage::ListBackHeight() const { return const_cast<Gtk::VPaned&>(Split).get_position(); }

void TStructurePage::SetListBackHeight(int h) { Split.set_position(h); }

}  // namespace qavi
