/*
 * Holds the rules behind the recent-files page: whether an entry is a network name or missing, its
 * icon number, its row markup, the name filter, the selection after a removal, the open mode of a
 * popup tag and the list to store. Only the missing-file check and the absolute-path conversion
 * look beyond the strings themselves. GLib is used to escape names for Pango markup.
 */
#include "shell/RecentFiles.h"

#include <glib.h>

#include "common/FileUtil.h"
#include "common/uCommon.h"

namespace qavi {

// Two backslashes anywhere in the name count, not only at its start.
bool IsNetworkName(const std::string& name) { return name.find("\\\\") != std::string::npos; }

bool IsMissingRecentFile(const std::string& name) { return !IsNetworkName(name) && !FileExists(name); }

int RecentFileImage(const std::string& name) {
    // The extension is taken from the name without its folder, so a dot in a folder name cannot
    // match.
    const std::string ext = AsciiLower(ExtractFileExt(ExtractFileName(name)));
    if (ext == ".dfm") return 56;
    if (ext == ".fmx") return 67;
    if (ext == ".lfm") return 66;
    // A substring test, so for example ".dproj" also gets 60. The ".dpr" check runs before ".dpk"
    // and ".lpr".
    if (ext.find(".dpr") != std::string::npos) return 60;
    if (ext.find(".dpk") != std::string::npos) return 66;
    if (ext.find(".lpr") != std::string::npos) return 65;
    return 39;
}

std::string RecentFileMarkup(const std::string& name, bool selected) {
    // The name is made valid UTF-8 before escaping, because markup must be UTF-8. Escaping keeps
    // "&" or "<" in a name from being read as markup.
    const std::string shown = MakeValidUtf8(ExtractFileName(name));
    gchar* escaped = g_markup_escape_text(shown.data(), static_cast<gssize>(shown.size()));
    std::string text = escaped ? escaped : "";
    g_free(escaped);
    // Because of the && short circuit, the disk is checked only for the selected row.
    return selected && IsMissingRecentFile(name) ? "<span foreground=\"red\">" + text + "</span>" : text;
}

std::string RecentPathInfo(const std::string& name) { return " " + ExtractFilePath(name); }

FilterAction RecentFilterAction(const std::string& text) {
    if (text.empty()) return FilterAction::Off;
    // size() counts bytes, so a single two-byte character already shows the filter.
    return text.size() > 1 ? FilterAction::Show : FilterAction::Keep;
}

std::vector<std::pair<std::string, int64_t>> FilterRecentFiles(const std::vector<std::string>& items,
                                                               const std::string& text) {
    std::vector<std::pair<std::string, int64_t>> out;
    // The search text is lowered once. Each match keeps its index in items so the page can map it
    // back.
    const std::string find = Utf8Lower(text);
    for (size_t i = 0; i < items.size(); ++i)
        if (Utf8Lower(ExtractFileName(items[i])).find(find) != std::string::npos)
            out.emplace_back(items[i], static_cast<int64_t>(i));
    return out;
}

int SelectionAfterRemove(int removed, int countAfter) {
    if (countAfter <= 0) return -1;
    // For example, removing entry 4 of 5 leaves 4, so the selection goes back to 0.
    return removed >= 0 && removed < countAfter ? removed : 0;
}

std::vector<int> MissingRecentEntries(const std::vector<std::string>& items) {
    std::vector<int> out;
    // The indexes are collected last first, so deleting them in turn leaves the earlier indexes
    // valid.
    for (int i = static_cast<int>(items.size()) - 1; i >= 0; --i)
        if (IsMissingRecentFile(items[static_cast<size_t>(i)])) out.push_back(i);
    return out;
}

void MoveRecentToTop(std::vector<std::string>& items, int i) {
    // Index 0 is already at the top; an out-of-range index changes nothing.
    if (i <= 0 || i >= static_cast<int>(items.size())) return;
    std::string name = std::move(items[static_cast<size_t>(i)]);
    items.erase(items.begin() + i);
    items.insert(items.begin(), std::move(name));
}

std::optional<std::string> RecentOpenMode(int tag) {
    switch (tag) {
        case 0: return "UTF-8";
        case 1: return "UTF-16L";
        case 2: return "UTF-16B";
        case 3: return "ANSI";
        case 4: return "DEFAULT";
        case 10: return "PAS";
        case 11: return "INI";
        default: return std::nullopt;
    }
}

std::vector<std::string> RecentFilesToStore(const std::vector<std::string>& items) {
    std::vector<std::string> out;
    for (const std::string& f : items)
        if (!f.empty() && f.find_first_of("\r\n") == std::string::npos)
            out.push_back(IsNetworkName(f) ? f : AbsolutePath(f));
    return out;
}

}  // namespace qavi
