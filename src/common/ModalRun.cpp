/*
 * Runs dialogs and file choosers modally, or hands them to a process-wide hook when one is set.
 * RunModal and RunFileDialog each check their hook first and fall back to RunDialogLoop with a
 * real GTK dialog. RunFileDialog builds a Gtk::FileChooserDialog from a ChooserRequest and writes
 * the answer (files, folder, Shift state) back into the same request. FiltersOf turns a
 * "Name|patterns|Name|patterns" text into the FileFilter list such a request carries.
 */
#include "common/ModalRun.h"

#include <gtkmm/filechooserdialog.h>
#include <gtkmm/stock.h>

#include <gdk/gdk.h>

#include "common/FileUtil.h"
#include "platform/widgets/ModalLoop.h"
#include "common/uCommon.h"

namespace qavi {

namespace {
// Function-local static, built on first call, so any SetModalHook or RunModal call finds it
// constructed whatever the order of static initialisation.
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
    // The hook is copied out before it is called, so a hook that calls SetModalHook itself keeps
    // running on its own copy.
    if (ModalHook hook = TheModalHook()) {
        // Shown and hidden around the hook as the real loop would, so the hook acts on a visible
        // dialog; its int stands for the response.
        dlg.show();
        int r = hook(dlg);
        dlg.hide();
        return r;
    }
    return RunDialogLoop(dlg);
}

std::vector<FileFilter> FiltersOf(const std::string& filter) {
    std::vector<FileFilter> out;
    // Tokens are taken in pairs from the first one, as the loop counts them: "Text|*.txt|All|*.*"
    // gives i=1 and i=3, and a trailing name without patterns ("A|*.a|B") is dropped because i+1
    // exceeds the count.
    for (int i = 1; i + 1 <= TokenCount('|', filter); i += 2) {
        FileFilter f{GetToken('|', filter, i), {}};
        const std::string patterns = GetToken('|', filter, i + 1);
        // "*.a;*.b" gives two patterns for one filter.
        for (int k = 1; k <= TokenCount(';', patterns); ++k) f.patterns.push_back(GetToken(';', patterns, k));
        out.push_back(std::move(f));
    }
    return out;
}

bool ShiftHeldNow() {
    GdkModifierType mask = GdkModifierType(0);
    // Reads the modifier state at the moment of the call, not the state stored with the click
    // event.
    gdk_display_get_pointer(gdk_display_get_default(), nullptr, nullptr, nullptr, &mask);
    return (mask & GDK_SHIFT_MASK) != 0;
}

bool RunFileDialog(Gtk::Window* parent, ChooserRequest& req) {
    // Cleared first, so a cancel or a failing hook never leaves an earlier answer in req.files.
    req.files.clear();
    // A hook's true counts only when it also put at least one file into req.files.
    if (ChooserHook hook = TheChooserHook()) return hook(req) && !req.files.empty();
    Gtk::FileChooserAction action = req.kind == ChooserKind::Folder   ? Gtk::FILE_CHOOSER_ACTION_SELECT_FOLDER
                                    : req.kind == ChooserKind::SaveFile ? Gtk::FILE_CHOOSER_ACTION_SAVE
                                                                        : Gtk::FILE_CHOOSER_ACTION_OPEN;
    Gtk::FileChooserDialog dlg(MakeValidUtf8(req.title), action);
    if (parent) dlg.set_transient_for(*parent);
    dlg.add_button("_Abbrechen", Gtk::RESPONSE_CANCEL);
    dlg.add_button(req.kind == ChooserKind::SaveFile ? "_Speichern" : "_Öffnen", Gtk::RESPONSE_OK);
    dlg.set_default_response(Gtk::RESPONSE_OK);
    // Several files only for an open dialog; folder and save dialogs always return one.
    dlg.set_select_multiple(req.multiple && req.kind == ChooserKind::OpenFile);
    if (req.kind == ChooserKind::SaveFile) dlg.set_do_overwrite_confirmation(req.overwritePrompt);
    if (req.startNamesFile && req.kind == ChooserKind::SaveFile && !req.start.empty()) {
        std::string folder = ExtractFilePath(req.start);
        // ExtractFilePath leaves the trailing separator, so dropping that character and asking
        // again climbs one folder: "/a/b/c.txt" tries "/a/b/", then "/a/", then "/"; it ends empty
        // when none of them exists.
        while (!folder.empty() && !DirectoryExists(folder)) {
            folder.pop_back();
            folder = ExtractFilePath(folder);
        }
        if (!folder.empty()) dlg.set_current_folder(folder);
        dlg.set_current_name(MakeValidUtf8(ExtractFileName(req.start)));
    } else if (!req.start.empty()) {
        // A folder becomes the start folder, an existing file is preselected, and for a save a
        // name alone is proposed.
        if (DirectoryExists(req.start))
            dlg.set_current_folder(req.start);
        else if (FileExists(req.start))
            dlg.set_filename(req.start);
        else if (req.kind == ChooserKind::SaveFile)
            dlg.set_current_name(MakeValidUtf8(ExtractFileName(req.start)));
    }
    int n = 0;
    for (const FileFilter& f : req.filters) {
        Gtk::FileFilter ff;
        ff.set_name(MakeValidUtf8(f.name));
        for (const std::string& p : f.patterns) ff.add_pattern(p);
        dlg.add_filter(ff);
        // filterIndex is 0-based; an index outside the list selects none, leaving the dialog's own
        // choice.
        if (n++ == req.filterIndex) dlg.set_filter(ff);
    }
    if (RunDialogLoop(dlg) != Gtk::RESPONSE_OK) return false;
    // Read after the dialog returns OK, so it is the Shift state as the dialog closes.
    req.shiftHeld = ShiftHeldNow();
    for (const std::string& f : dlg.get_filenames())
        if (!f.empty()) req.files.push_back(f);
    req.folder = dlg.get_current_folder();
    return !req.files.empty();
}

bool ChooseFileOrFolder(Gtk::Window* parent, const ChooserRequest& req, std::string& chosen) {
    // Works on a copy, so the caller's request keeps no answer; front() is reached only after
    // RunFileDialog returned true with a non-empty list.
    ChooserRequest r = req;
    if (!RunFileDialog(parent, r)) return false;
    chosen = r.files.front();
    return true;
}

}  // namespace qavi
