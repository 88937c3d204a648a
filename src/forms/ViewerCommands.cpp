/*
 * Builds and sends text commands for the external form viewers. Each command is a list of fields;
 * SendViewerCommand puts the time field first, joins the fields with character 5 behind the viewer
 * id, and hands the text to the sink. The clock and the sink live in function-local statics that
 * every call shares, so setting either one affects all later calls, and commands sent before a
 * sink is set are dropped.
 */
#include "forms/ViewerCommands.h"

#include <chrono>
#include <cstdio>

#include "common/uCommon.h"

namespace qavi {

namespace {

ViewerCommandSink& Sink() {
    static ViewerCommandSink sink;
    return sink;
}

ViewerClock& Clock() {
    static ViewerClock clock;
    return clock;
}

bool Has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

}  // namespace

std::string ViewerTimeField() {
    using namespace std::chrono;
    // An empty clock falls back to the system clock. For example, ms = 125042 gives seconds 125 %
    // 60 = 5 and milliseconds 42, so "Time=05 042".
    const int64_t ms = Clock() ? Clock()()
                               : duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d %03d", static_cast<int>((ms / 1000) % 60),
                  static_cast<int>(ms % 1000));
    return std::string("Time=") + buf;
}

std::string ViewerCommandText(const std::string& viewerId, const std::vector<std::string>& fields) {
    return viewerId + "-Send:" + JoinStrings(fields, "\x05");
}

bool IsPageNode(const std::string& nodeText) {
    return Has(nodeText, "TPage") || Has(nodeText, "TTabItem") || Has(nodeText, "TTabSheet");
}

std::vector<std::vector<std::string>> ShowObjectCommands(const std::string& nodeText,
                                                         const std::string& parentText) {
    // The parent text's ':'-separated tokens give the object and class name that every command for
    // this node carries.
    const std::string objectName = Trim(GetToken(':', parentText, 1));
    const std::string className = Trim(GetToken(':', parentText, 2));
    auto command = [&](const char* action, const std::string& page) {
        return std::vector<std::string>{std::string("Action=") + action, "ObjectName=" + objectName,
                                        "ClassName=" + className, "PageName=" + page};
    };
    const std::string name = Trim(GetToken(':', nodeText, 1));
    std::vector<std::vector<std::string>> out;
    if (Has(nodeText, "TPage")) {
        std::string page = name;
        // A TPage node's page name is the text after its first '(' with every ')' removed, so "x
        // (Seite1)" gives "Seite1". Without a '(' the name token is used.
        const size_t open = nodeText.find('(');
        if (open != std::string::npos) page = Trim(ReplaceAll(nodeText.substr(open + 1), ")", ""));
        out.push_back(command("ShowNotebookPage", page));
    }
    // These checks are independent, so a text naming several kinds of page yields one command per
    // kind.
    if (Has(nodeText, "TTabItem")) out.push_back(command("ShowTabControlItem", name));
    if (Has(nodeText, "TTabSheet")) out.push_back(command("ShowPageControlPage", name));
    return out;
}

std::vector<std::string> UseTmpFileCommand(const std::string& fileName) {
    return {"Action=UseTmpFile", "FileName=" + fileName};
}

std::vector<std::string> DoUpdateFormCommand() { return {"Action=DoUpdateForm"}; }

void SetViewerClock(ViewerClock clock) { Clock() = std::move(clock); }

void SetViewerCommandSink(ViewerCommandSink sink) { Sink() = std::move(sink); }

void SendViewerCommand(const std::string& viewerId, const std::vector<std::string>& fields) {
    std::vector<std::string> all{ViewerTimeField()};
    all.insert(all.end(), fields.begin(), fields.end());
    // Without a sink the assembled text is discarded.
    if (Sink()) Sink()(ViewerCommandText(viewerId, all));
}

}  // namespace qavi
