// The form loader of the live viewer: the registration of the known classes (their rows are
// in ViewerClasses.h), and the pipeline that turns a form file into a component model ready to
// be built into widgets (encoding, frame test, root line, rewriting passes, reading, finishing
// values).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "viewer/LfmPasses.h"
#include "viewer/LfmReader.h"

namespace qavi {

// The 97 registrations in their order (TCoolBar and TFilterComboBox come twice): the rows of
// ViewerClasses (ViewerClasses.h), where a new class goes.
const std::vector<std::string>& KnownClassRegistrations();
// Names of the known classes: sorted without regard to case, no duplicates (95).
const std::vector<std::string>& slClasses();
extern bool KnownClassesRegistered;
// Fills slClasses; running it again changes nothing.
void RegisterKnownClasses();
// Whether a class name (any case) is known.
bool IsKnownClass(std::string_view className);

// Form plug-ins would take over classes the loader does not know; none exist.
struct TDFMPlugin {
    std::vector<std::string> Classes;
};
std::vector<TDFMPlugin>& FormPlugins();
const TDFMPlugin* FindFormPlugin(std::string_view className);

// A mouse press on a loaded object, as the click wiring hands it on.
struct ViewerClick {
    int Button = 1;
    unsigned Time = 0;  // the event's time, for popups opened by it
};

// One per viewer window.
class TDFMView {
public:
    TDFMView() = default;

    // The text after the encoding and root-line steps, before rewriting; index = line index.
    std::vector<std::string> FLines;
    // Sorted without regard to case, no duplicates: replaced classes and "Fehler: " texts.
    std::vector<std::string> FMissing;
    std::vector<std::string> FEvents;
    // Each replaced class with the original index of its object line.
    std::vector<std::pair<std::string, int>> FUnknownClasses;
    std::vector<std::string> FPluginClasses;
    std::function<void()> FOnHostResize;
    // The root of the last successful load (the form, or the frame when FFrame); nullptr
    // after a failed one.
    std::unique_ptr<LfmComponent> FRoot;
    bool FFrame = false;
    // The frame's own text sets AutoSize (the loader sets it on every frame).
    bool FFrameAutoSize = false;
    // The client size the root's children were designed for (before the loader's +10).
    int FDesignWidth = 0, FDesignHeight = 0;
    // The text as it was read (the rewritten lines), kept for the widget builder's checks.
    std::vector<std::string> FRewritten;
    // What the shown root adds to the designed client size on each side together (10 for a
    // form, 0 for a frame; scaled with the form).
    int FBorderExtra = 10;
    // Mouse-down handler for loaded widgets (installed by the click wiring).
    std::function<void(const LfmComponent& sender, const ViewerClick& click)> FHookHandler;

    void AddMissing(const std::string& entry);
};

// Width of a text in the host's font, used for the label panels under markers; the default
// counts 7 pixels per character.
void SetMarkerTextWidth(TextWidthFn fn);
const TextWidthFn& MarkerTextWidth();

// Registers the classes on the first call, then LoadFormText.
bool LoadForm(TDFMView& view, const std::string& fileName, bool runTime);
// The whole pipeline on a file. False (with a "Fehler: " entry in FMissing) when the file
// cannot be read or its text cannot be read into a form; FRoot is nullptr then.
bool LoadFormText(TDFMView& view, const std::string& fileName, bool runTime);
// The pipeline on the bytes of a form file; its "Fehler: " entries name fileName when given.
bool LoadFormBytes(TDFMView& view, std::string_view bytes, bool runTime, const std::string& fileName = {});

// Steps of the pipeline, for tests.
std::string FormBytesToUtf8(std::string_view bytes);
std::vector<std::string> SplitFormLines(std::string_view text);
bool IsFrameText(const std::vector<std::string>& lines);
// Replaces the first line by "object frmDynaForm: TfrmDynaForm" when it has the shape of one.
void SetRootLine(std::vector<std::string>& lines);

inline constexpr const char* kRootName = "frmDynaForm";
inline constexpr const char* kRootClass = "TfrmDynaForm";

}  // namespace qavi
