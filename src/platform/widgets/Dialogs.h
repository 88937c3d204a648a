// German message boxes. One call each; tests answer them through a hook instead of showing them.
#pragma once

#include <functional>
#include <string>

namespace qavi {

enum class MsgResult { Yes, No, Cancel, Ok };
enum class MsgKind { YesNoCancel, YesNo, Error, Info };

extern const char* const ProductCaption;  // "Qavi & Editor"

// Question that can cancel: "Ja"/"Nein"/"Abbrechen", titled "Qavi & Editor".
MsgResult AskYesNoCancel(const std::string& text);
// Simple confirmation: warning box with "Ja"/"Nein".
MsgResult AskYesNo(const std::string& text);
void ShowError(const std::string& text);
void ShowMessage(const std::string& text);
// A box with a title of its own and the warning icon; a hook sees it as MsgKind::Info.
void ShowWarningBox(const std::string& title, const std::string& text);

// When set, no box is shown: the hook gets the kind and text and returns the answer.
using MessageHook = std::function<MsgResult(MsgKind, const std::string&)>;
void SetMessageHook(MessageHook hook);

}  // namespace qavi
