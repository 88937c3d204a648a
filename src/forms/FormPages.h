// What the form pages of an editor window do: loading the form text when "Form-Text" is shown,
// choosing and starting the viewer of the "Form" page, reading the live viewer's messages,
// activating a window (structure tree), saving and refreshing the form text, and turning event
// assignments into statements. One object serves every editor window of the main window.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>

#include <gtkmm/box.h>
#include <gtkmm/widget.h>

#include "forms/StructureHost.h"
#include "forms/ViewerLink.h"

namespace qavi {

class Tchild_Source;
class TStructurePage;
class Timer;

// ---- the live LCL viewer on the "Form" page ----

// Builds the live viewer for startString (LCLViewerStart holds it already) inside host, the
// "Form" page's panel pnVCLWindow, shows it and gives it back; the editor window owns it from
// then on and frees it before the panel. Null: no viewer could be made (the page says why).
using LiveViewerEmbedder =
    std::function<std::unique_ptr<Gtk::Widget>(const std::string& startString, Gtk::Box& host)>;
void SetLiveViewerEmbedder(LiveViewerEmbedder embedder);
// The set embedder; without one a placeholder that names the form file.
std::unique_ptr<Gtk::Widget> EmbedLiveViewer(const std::string& startString, Gtk::Box& host);

class TFormPages {
public:
    explicit TFormPages(TStructurePage& structure, StructureHost* mainWindow = nullptr);
    TFormPages(const TFormPages&) = delete;
    TFormPages& operator=(const TFormPages&) = delete;

    // Wires the pages, buttons, timers and focus of an editor window to this object.
    void Attach(Tchild_Source& c);

    // The page switch: form text on first show, viewer of the "Form" page, focus.
    void pgWorkChange(Tchild_Source& c);
    // Loads the form text when it is blank: ".dfm", ".fmx", ".lfm" only while "Form-Text" is
    // shown (formTextShown), else and otherwise ".sfm"; true when loaded. A failed load is not
    // tried again before the next visit of "Form-Text", so its message comes once per visit.
    bool LoadFormText(Tchild_Source& c, bool formTextShown = true);
    // Starts viewer program v for c; its window is looked for on SwitchTimerVCL/FMX.
    void StartAProg(Tchild_Source& c, const FormViewerChoice& v);
    void StartLiveViewer(Tchild_Source& c, const std::string& lfmFile);
    void SwitchTimerLCLTimer(Tchild_Source& c);
    // Looks for the window of c's viewer program by its title (the timers of the "Form" page).
    void LookForViewerWindow(Tchild_Source& c, Timer& timer, const char* title);
    void FormActivate(Tchild_Source& c);
    void bnSaveDFMClick(Tchild_Source& c);
    void bnUpdateDFMTestClick(Tchild_Source& c);
    void EventhandlerzurLaufzeiterzeugen1Click(Tchild_Source& c);

    // How long the start of a viewer program looks for its window, in all.
    static constexpr unsigned kViewerLookupMs = 3500;

private:
    TStructurePage& structure_;
    StructureHost* host_;
    bool activating_ = false;
    // Windows whose form text failed to load during the present visit of "Form-Text".
    std::set<const Tchild_Source*> loadFailed_;
};

// Writes the form text of c to its exchange file FTempFormFile, in the form file's encoding and
// line ends. Throws when it cannot be written.
void SaveExchangeFile(const Tchild_Source& c);

}  // namespace qavi
