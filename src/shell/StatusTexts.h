// The texts of the main window's status bar panels.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qavi {

// What the status bar shows of an editor control.
struct EditorStatus {
    int CaretLine = 1;       // 1-based
    int CaretColumn = 1;     // 1-based characters
    int LineCount = 0;
    std::string LineText;    // the caret line (UTF-8)
    bool Modified = false;
    int SelStart = 0;        // 0-based character offsets
    int SelEnd = 0;
    int64_t TextLength = 0;  // bytes of the whole text
};

// Panels 0 to 3: caret and modified flag, position and size, selection, open files.
std::array<std::string, 4> StatusPanelTexts(const EditorStatus& s, int openPages);

// Panel 5: the encoding of the active editor control.
std::string EncodingPanelText(bool codeEditorActive, bool isUnicode, const std::string& encodingName,
                              const std::string& formTextEncoding);

}  // namespace qavi
