/*
 * Builds and reads what the editor windows and the form viewers pass each other: the quoted start
 * string and argument vector of a viewer program, the choice of viewer for a unit's form, and the
 * one message slot of the live LCL viewer. ParseViewerStartString takes apart what
 * ViewerStartString builds, with or without its outer quotes. PostLCLViewerMessage overwrites the
 * shared slot and bumps the shared counter. ParseLCLViewerMessage reads one such message for a
 * single viewer id; the running number makes two equal texts posted in a row give different keys.
 */
#include "forms/ViewerLink.h"

#include "common/uCommon.h"

namespace qavi {

// Globals declared extern in the header; in this file only LCLViewerMessage and
// ViewerMessageCounter are written.
std::string LCLViewerStart;
std::string LCLViewerMessage;
// Starts at 0, so the first posted message carries number 1; nothing here resets it.
int32_t ViewerMessageCounter = 0;

namespace {

// Strips at most one leading and one trailing double quote, each on its own: "\"a" becomes "a" and
// a lone "\"" becomes empty. The result views the same characters as s.
std::string_view Unquoted(std::string_view s) {
    if (!s.empty() && s.front() == '"') s.remove_prefix(1);
    if (!s.empty() && s.back() == '"') s.remove_suffix(1);
    return s;
}

// The part after the first c, or an empty view when c is absent: After("3:A:B", ':') gives "A:B".
std::string_view After(std::string_view s, char c) {
    const size_t p = s.find(c);
    return p == std::string_view::npos ? std::string_view() : s.substr(p + 1);
}

}  // namespace

std::string ViewerStartString(const std::string& formFile, const std::string& viewerId) {
    // For formFile "U.dfm" and viewerId "7" this gives "\"File=U.dfm,RunTimeView=True,ID=7\"".
    return "\"File=" + formFile + ",RunTimeView=True,ID=" + viewerId + "\"";
}

std::vector<std::string> ViewerProgramArgs(const std::string& programFile, const std::string& formFile,
                                           const std::string& viewerId) {
    // Unquoted returns a view into the temporary start string, so it is copied into a std::string
    // within the same expression, before that temporary is destroyed.
    return {programFile, std::string(Unquoted(ViewerStartString(formFile, viewerId)))};
}

ViewerStartFields ParseViewerStartString(std::string_view start) {
    // The outer quotes go first, so the first key reads File and not \"File, and the last value
    // does not end in a quote.
    const std::string text(Unquoted(start));
    // Pairs are split at ',' and key from value at '='; any quotes still around a single value are
    // stripped as well.
    auto field = [&](const char* key) { return std::string(Unquoted(GetKeyValue(key, text, false, ',', '='))); };
    return {field("File"), field("RunTimeView"), field("ID")};
}

FormViewerChoice ChooseFormViewer(const std::string& fileName, const CompanionLookup& companion,
                                  const std::function<bool(const std::string&)>& exists,
                                  const std::function<std::string(const std::string&)>& programFile) {
    FormViewerChoice c;
    std::string missing;  // the program of the first form file that has none
    struct Case {
        const char* ext;
        const char* program;
        const char* title;
        FormViewerKind kind;
    };
    // Order matters: the first extension that has a form file and an existing viewer program wins,
    // so a unit with both a .dfm and a .fmx file is shown by PeekVCL.
    static const Case cases[] = {{".dfm", kPeekVCL, kVCLWindowTitle, FormViewerKind::PeekVCL},
                                 {".sfm", kPeekVCL, kVCLWindowTitle, FormViewerKind::PeekVCL},
                                 {".fmx", kPeekFMX, kFMXWindowTitle, FormViewerKind::PeekFMX}};
    for (const Case& k : cases) {
        const std::string form = companion(fileName, k.ext);
        // No form with this extension: the next case is tried and no missing program is noted.
        if (form.empty()) continue;
        const std::string program = programFile(k.program);
        // Form and viewer found: the choice is complete and Reason stays empty.
        if (exists(program)) {
            c.Kind = k.kind;
            c.FormFile = form;
            c.Program = program;
            c.Title = k.title;
            return c;
        }
        // The form exists but its viewer program does not; only the first such program is kept,
        // and the loop goes on in case a later extension has one.
        if (missing.empty()) missing = program;
    }
    // Reached only when no peek viewer could be used; the live viewer needs no program, so Program
    // and Title stay empty.
    const std::string lfm = companion(fileName, ".lfm");
    if (!lfm.empty()) {
        c.Kind = FormViewerKind::LiveLCL;
        c.FormFile = lfm;
        return c;
    }
    // Kind stays None. The reason names the missing program when some form file was found without
    // its viewer, e.g. a .fmx without PeekFMX.exe, and otherwise says that no form file exists.
    c.Reason = missing.empty()
                   ? "Zu dieser Datei gibt es keine Formulardatei (.dfm, .sfm, .fmx oder .lfm)."
                   : "Das Formular kann nicht gezeigt werden: das Anzeigeprogramm " + missing + " fehlt.";
    return c;
}

void PostLCLViewerMessage(const std::string& instanceId, char kind, const std::string& text) {
    // Counted before use, so every message gets a new number; the new message replaces any earlier
    // one still in the slot.
    ++ViewerMessageCounter;
    // With instanceId "7", counter 3, kind ':' and text "Button1Click" the slot holds
    // "7:3:Button1Click".
    LCLViewerMessage = instanceId + ":" + std::to_string(ViewerMessageCounter) + kind + text;
}

LCLViewerRequest ParseLCLViewerMessage(std::string_view message, std::string_view viewerId) {
    LCLViewerRequest r;
    const size_t colon = message.find(':');
    // Without a colon there is no id: the request stays None.
    if (colon == std::string_view::npos) return r;
    // Both ids are trimmed, unquoted and trimmed again, so " \"7\" " matches "7"; a message of
    // another viewer leaves the request None.
    if (Trim(Unquoted(Trim(message.substr(0, colon)))) != Trim(Unquoted(Trim(viewerId)))) return r;
    // The key is everything after the id's colon (running number, kind character and text), cut by
    // CutAtCharBoundary at 255.
    const std::string key = CutAtCharBoundary(message.substr(colon + 1), 255);
    if (key.empty()) return r;
    r.Key = key;
    // An '@' anywhere in the key means a node name or command; without one the text after the
    // number's ':' names a handler or an object.
    const size_t at = key.find('@');
    if (at == std::string::npos) {
        // After(key, ':') drops the running number: for key "3:Button1 (TButton)" b is "Button1
        // (TButton)".
        const std::string b = Trim(CutAtCharBoundary(After(key, ':'), 1255));
        const size_t open = b.find('(');
        // With a '(' the name is the trimmed part before it ("Button1") and the request is Object;
        // without one the whole text is a handler name.
        r.Name = open == std::string::npos ? b : Trim(std::string_view(b).substr(0, open));
        // An empty name leaves the action None.
        if (!r.Name.empty()) r.Action = open == std::string::npos ? LCLViewerRequest::Handler : LCLViewerRequest::Object;
        return r;
    }
    // Everything after the first '@' is the name; for key "3@SWAPF12" it is SWAPF12, which is
    // taken as a command and not as a node.
    r.Name = CutAtCharBoundary(std::string_view(key).substr(at + 1), 1255);
    if (r.Name == "SWAPF12")
        r.Action = LCLViewerRequest::SwapF12;
    else if (!r.Name.empty())
        r.Action = LCLViewerRequest::Node;
    return r;
}

}  // namespace qavi
