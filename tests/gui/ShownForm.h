// A form loaded from its file or text as the viewer loads it, built and shown in a window.
#pragma once

#include <gtkmm/window.h>

#include <memory>
#include <string>

#include "GuiTestUtil.h"
#include "viewer/FormBuilder.h"
#include "viewer/uLoadLFM.h"

namespace qavi::test {

struct ShownForm {
    TDFMView view;
    std::unique_ptr<LoadedForm> form;
    Gtk::Window win;

    // Builds and shows what was loaded into view; false when loading failed or nothing builds.
    bool Show(bool loaded) {
        if (!loaded || !(form = BuildLoadedForm(view))) return false;
        win.move(0, 0);
        win.add(form->Root());
        win.show();
        Settle();
        return true;
    }
    bool OpenFile(const std::string& path, bool runTime = true) { return Show(LoadFormText(view, path, runTime)); }
    ~ShownForm() {
        if (form) win.remove();
    }
};

}  // namespace qavi::test
