#include "common/ModalRun.h"

#include <gtkmm/filechooserdialog.h>
#include <gtkmm/stock.h>

#include "common/FileUtil.h"
#include "platform/widgets/ModalLoop.h"
#include "common/uCommon.h"

namespace qavi {

namespace {
ModalHook& TheModalHook() {
    static ModalHook h;
    return h;
}
ChooserHook& TheChooserHook() {
    static ChooserHook h;
    return h;
}
}  // namespace

void SetModalHook(ModalHook hook) { TheModalHook() = std::move(hook); }
void SetChooserHook(ChooserHook hook) { TheChooserHook() = std::move(hook); }

int RunModal(Gtk::Dialog& dlg) {
    if (ModalHook hook = TheModalHook()) {
        dlg.show();
        int r = hook(dlg);
        dlg.hide();
        return r;
    }
    return RunDialogLoop(dlg);
}

bool ChooseFileOrFolder(Gtk::Window* parent, const ChooserRequest& req, std::string& chosen) {
    if (ChooserHook hook = TheChooserHook()) return hook(req, chosen);
    Gtk::FileChooserAction action = req.kind == ChooserKind::Folder   ? Gtk::FILE_CHOOSER_ACTION_SELECT_FOLDER
                                    : req.kind == ChooserKind::SaveFile ? Gtk::FILE_CHOOSER_ACTION_SAVE
                                                                        : Gtk::FILE_CHOOSER_ACTION_OPEN;
    Gtk::FileChooserDialog dlg(MakeValidUtf8(req.title), action);
    if (parent) dlg.set_transient_for(*parent);
    dlg.add_button("_Abbrechen", Gtk::RESPONSE_CANCEL);
    dlg.add_button(req.kind == ChooserKind::SaveFile ? "_Speichern" : "_Öffnen", Gtk::RESPONSE_OK);
    dlg.set_default_response(Gtk::RESPONSE_OK);
    if (!req.start.empty()) {
        if (DirectoryExists(req.start))
            dlg.set_current_folder(req.start);
        else if (FileExists(req.start))
            dlg.set_filename(req.start);
        else if (req.kind == ChooserKind::SaveFile)
            dlg.set_current_name(ExtractFileName(req.start));
    }
    for (const FileFilter& f : req.filters) {
        Gtk::FileFilter ff;
        ff.set_name(MakeValidUtf8(f.name));
        for (const std::string& p : f.patterns) ff.add_pattern(p);
        dlg.add_filter(ff);
    }
    if (RunDialogLoop(dlg) != Gtk::RESPONSE_OK) return false;
    chosen = dlg.get_filename();
    return !chosen.empty();
}

}  // namespace qavi
