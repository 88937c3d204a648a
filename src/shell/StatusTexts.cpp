/*
 * Builds the status bar texts from an editor's caret, selection and size, plus the text of the
 * encoding panel. StatusPanelTexts fills the four panel strings; CharCodeAt adds the code of the
 * character under the caret when the caret line has one.
 */
#include "shell/StatusTexts.h"

#include <glib.h>

#include <cstdlib>

#include "common/uCommon.h"

namespace qavi {

namespace {
// Code of the character at 1-based column col of a UTF-8 line; -1 when the line is shorter.
long CharCodeAt(const std::string& line, int col) {
    // A column below 1 or a line that is not valid UTF-8 falls back to byte positions, because
    // g_utf8_next_char may only step through valid UTF-8.
    if (col < 1 || !g_utf8_validate(line.data(), static_cast<gssize>(line.size()), nullptr)) {
        // Not UTF-8: the byte at that position.
        if (col >= 1 && static_cast<size_t>(col) <= line.size())
            return static_cast<unsigned char>(line[col - 1]);
        return -1;
    }
    const char* p = line.data();
    const char* end = p + line.size();
    // Steps over col - 1 characters. For example, col 3 on "äbc" passes "ä" (two bytes) and "b"
    // and lands on "c"; a caret just past the last character yields -1.
    for (int i = 1; i < col && p < end; ++i) p = g_utf8_next_char(p);
    if (p >= end) return -1;
    return static_cast<long>(g_utf8_get_char(p));
}
}  // namespace

std::array<std::string, 4> StatusPanelTexts(const EditorStatus& s, int openPages) {
    std::array<std::string, 4> t;
    t[0] = " Ze " + std::to_string(s.CaretLine) + " von " + std::to_string(s.LineCount) + " : Sp " +
           std::to_string(s.CaretColumn);
    if (long code = CharCodeAt(s.LineText, s.CaretColumn); code >= 0)
        t[0] += "  (chr: " + std::to_string(code) + ")";
    if (s.Modified) t[0] = " * " + t[0];
    // Both numbers are shown one higher, so an empty text reads "Pos 1 von 1".
    t[1] = " Pos " + std::to_string(s.SelStart + 1) + " von " + std::to_string(s.TextLength + 1) + " (" +
           FormatFileSize(s.TextLength) + ")";
    // Panel 2 stays empty without a selection; abs also covers a selection made backwards, with
    // SelEnd before SelStart.
    if (s.SelEnd != s.SelStart) t[2] = " " + std::to_string(std::abs(s.SelEnd - s.SelStart)) + " markiert";
    t[3] = " " + std::to_string(openPages) + " Datei(en) geöffnet";
    return t;
}

std::string EncodingPanelText(bool codeEditorActive, bool isUnicode, const std::string& encodingName,
                              const std::string& formTextEncoding) {
    // Outside the code editor, the form's own encoding text is shown unchanged.
    if (!codeEditorActive) return formTextEncoding;
    return isUnicode ? "Unicode " + encodingName : "Ansi";
}

}  // namespace qavi
