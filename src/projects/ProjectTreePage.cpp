#include "projects/ProjectTreePage.h"

namespace qavi {

TProjectTreePage::TProjectTreePage(Gtk::Box& host) {
    auto* head = Gtk::manage(new Gtk::HBox());
    head->pack_start(iProj, false, false, 2);
    pnProjInfo.pack_start(lbPName, false, false);
    pnProjInfo.pack_start(lbFileDate, false, false);
    pnProjInfo.pack_start(pnFilesInfo, false, false);
    head->pack_start(pnProjInfo, true, true);
    host.pack_start(*head, false, false);
    struct B {
        Gtk::Button& b;
        const char* caption;
    };
    for (const B& b : {B{bnRun, "Ausführen"}, B{bnOpenInDelphi, "IDE"}, B{bnSearchInAllFiles, "Suchen"},
                       B{bnSaveAll, "Alle speichern"}}) {
        b.b.set_label(b.caption);
        b.b.set_relief(Gtk::RELIEF_NONE);
        Panel2.pack_start(b.b, false, false);
    }
    Panel2.pack_start(cbDVersions, false, false);
    Panel2.pack_start(CBLVersions, false, false);
    host.pack_start(Panel2, false, false);
    host.pack_start(edFileFilter, false, false);
    TVUnitsScroll.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
    TVUnitsScroll.add(TVUnits);
    TVUnits.set_headers_visible(false);
    host.pack_start(TVUnitsScroll, true, true);
    host.pack_start(lbUFind, true, true);
    lbUFind.set_no_show_all(true);
    host.pack_start(pnFileInfo, false, false);
    host.pack_start(pnFileInfo2, false, false);
}

void TProjectTreePage::InitVersionLists() {
    int w = 0, h = 0;
    cbDVersions.get_size_request(w, h);
    CBLVersions.set_size_request(w, h);
    CBLVersions.set_no_show_all(true);
    CBLVersions.hide();
}

}  // namespace qavi
