// What the editor windows and the form viewers hand each other: the start string of a viewer,
// the choice of viewer for a unit's "Form" page, and the message slot of the live LCL viewer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qavi {

// ---- start string ----

// '"' + "File=" + formFile + ",RunTimeView=True,ID=" + viewerId + '"'.
std::string ViewerStartString(const std::string& formFile, const std::string& viewerId);
// The argument vector of a viewer program: the program, then the start string without its
// double quotes as the one argument.
std::vector<std::string> ViewerProgramArgs(const std::string& programFile, const std::string& formFile,
                                           const std::string& viewerId);
// The fields of a start string (with or without its double quotes): each value up to the next
// "," or the end, quotes taken off.
struct ViewerStartFields {
    std::string File, RunTimeView, ID;
};
ViewerStartFields ParseViewerStartString(std::string_view start);

// ---- the viewer of the "Form" page ----

enum class FormViewerKind { None, PeekVCL, PeekFMX, LiveLCL };

struct FormViewerChoice {
    FormViewerKind Kind = FormViewerKind::None;
    std::string FormFile;  // the form file shown
    std::string Program;   // PeekVCL/PeekFMX: the program file
    std::string Title;     // PeekVCL/PeekFMX: the title its window is looked for by
    std::string Reason;    // None: one German line saying why nothing is shown
};

inline constexpr const char* kPeekVCL = "PeekVCL.exe";
inline constexpr const char* kPeekFMX = "PeekFMX.exe";
inline constexpr const char* kVCLWindowTitle = "VCLWindowDisplay";
inline constexpr const char* kFMXWindowTitle = "FMXWindowDisplay";

// The first case that applies for the unit fileName: ".dfm" with PeekVCL, ".sfm" with PeekVCL,
// ".fmx" with PeekFMX, else ".lfm" with the live viewer. companion gives the form file beside
// fileName with an extension ("" when there is none; FindCompanion, whatever the case on disk);
// exists tells whether a program file is there; programFile gives its path ("PeekVCL.exe").
using CompanionLookup = std::function<std::string(const std::string& fileName, const std::string& ext)>;
FormViewerChoice ChooseFormViewer(const std::string& fileName, const CompanionLookup& companion,
                                  const std::function<bool(const std::string&)>& exists,
                                  const std::function<std::string(const std::string&)>& programFile);

// ---- messages of the live LCL viewer ----

// The start string of the live viewer, written before it is created.
extern std::string LCLViewerStart;
// One slot for the viewers' messages; each replaces the last. Format: viewer id, ":", a running
// number, then ":" + text (a handler, or an object as "Name (Class)") or "@" + object name.
extern std::string LCLViewerMessage;
// The running number shared by all viewers.
extern int32_t ViewerMessageCounter;
// Counts up and puts instanceId + ":" + number + kind + text into the slot; kind is ':' or '@'.
void PostLCLViewerMessage(const std::string& instanceId, char kind, const std::string& text);

// What one message asks of the editor window whose viewer id it carries.
struct LCLViewerRequest {
    enum Kind { None, Handler, Object, SwapF12, Node };
    Kind Action = None;
    std::string Key;   // the text after the id's ":"; a window acts on each key once
    std::string Name;  // handler, object or node name
};
// None for an empty message and for one of another viewer (the ids are compared without the
// double quotes the viewer may keep from the start string).
LCLViewerRequest ParseLCLViewerMessage(std::string_view message, std::string_view viewerId);

}  // namespace qavi
