// Commands to the external form viewers: texts of the form
// viewer id + "-Send:" + fields joined by character 5, the first field the time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qavi {

// "Time=" + seconds (two digits) + " " + milliseconds (three digits) of the current time.
std::string ViewerTimeField();
// The clock of the time field: milliseconds since the epoch (tests fix it); none: the system's.
using ViewerClock = std::function<int64_t()>;
void SetViewerClock(ViewerClock clock);
// viewerId + "-Send:" + fields joined by character 5.
std::string ViewerCommandText(const std::string& viewerId, const std::vector<std::string>& fields);

// The commands (fields after the time) that show a page node in the viewer: one per kind of
// page the node text names ("TPage", "TTabItem", "TTabSheet"), in that order; none for other
// nodes. parentText is the text of the node's parent ("" for a root).
std::vector<std::vector<std::string>> ShowObjectCommands(const std::string& nodeText,
                                                         const std::string& parentText);
// Whether the node text names a page the viewer can show.
bool IsPageNode(const std::string& nodeText);

std::vector<std::string> UseTmpFileCommand(const std::string& fileName);
std::vector<std::string> DoUpdateFormCommand();

// Where sent commands go: the message window of the viewers takes them as its caption. Until
// one is set, commands are dropped.
using ViewerCommandSink = std::function<void(const std::string& text)>;
void SetViewerCommandSink(ViewerCommandSink sink);
// Prepends the time field and hands the text to the sink.
void SendViewerCommand(const std::string& viewerId, const std::vector<std::string>& fields);

}  // namespace qavi
