// The main window's conversion commands: each runs the active editor window's command on the
// structure tree's selection.
#include <gtkmm/menuitem.h>

#include "editor/childSource.h"
#include "forms/SourceConvert.h"
#include "forms/StructurePage.h"
#include "shell/Main.h"

namespace qavi {

void TMainForm::ConvertCommand(const std::string& name) {
    // Nothing happens without a page that Pages still accepts or without the structure page, and
    // an unknown name does nothing.
    Tchild_Source* c = Pages.Checked(FCurrentChild);
    if (!c || !Structure) return;
    // The caption is empty when the named menu item is missing.
    auto caption = [this](const char* item) {
        const Gtk::MenuItem* m = FindMenuItem(item);
        return m ? std::string(m->get_label()) : std::string();
    };
    // The number of selected structure nodes is passed to every Aktionen1Click call.
    const int selected = static_cast<int>(Structure->SelectedNodes().size());
    if (name == "Aktionen") {
        Aktionen1Click(*c, Items, selected, Project);
    } else if (name == "bnConv1" || name == "bnConv2") {
        // The tool buttons first refresh the captions, then convert. bnConv1 uses the caption of
        // mnu_CopyAndConvert and bnConv2 that of mnu_ConvertToLCL.
        Aktionen1Click(*c, Items, selected, Project);
        mnu_CopyAndConvertClick(*c, *Structure, caption(name == "bnConv1" ? "mnu_CopyAndConvert" : "mnu_ConvertToLCL"),
                                ConvertRules);
    } else if (name == "mnu_CopyAndConvert" || name == "mnu_ConvertToLCL") {
        mnu_CopyAndConvertClick(*c, *Structure, caption(name.c_str()), ConvertRules);
    } else if (name == "mnu_ConvertTreeView") {
        mnu_ConvertTreeViewClick(*c, *Structure, caption("mnu_ConvertTreeView"));
    } else if (name == "mnu_ConvertImageList") {
        mnu_ConvertImageListClick(*c, *Structure, caption("mnu_ConvertImageList"));
    }
}

}  // namespace qavi
