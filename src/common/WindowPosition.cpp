#include "common/WindowPosition.h"

#include "common/IniFile.h"
#include "common/WinPos.h"
#include "common/uCommon.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/FormUtil.h"

namespace qavi {

void SaveWindowPosition(Gtk::Window& form, const std::string& fileName, const std::string& key) {
    try {
        int x = 0, y = 0, w = 0, h = 0;
        form.get_position(x, y);
        form.get_size(w, h);
        WinPos p{x, y, x + w, y + h, IsMaximized(form) ? 3 : 1};
        IniFile ini(AppFolders().IniFileName);
        ini.WriteString(WinPosSection(), key, EncodeWinPos(p));
        ini.UpdateFile();
    } catch (const std::exception&) {
        ShowMessage("Nach " + fileName + " konnte nicht geschrieben werden!" + "\r\r" +
                    "Möglicherweise bestehen keine Schreibrechte des Anwenders.");
    }
}

bool LoadWindowPosition(Gtk::Window& form, const std::string& fileName, const std::string& key,
                        bool restoreState) {
    std::optional<WinPos> p = DecodeWinPos(IniFile(fileName).ReadString(WinPosSection(), key, ""));
    if (!p) return false;
    const int w = p->right - p->left, h = p->bottom - p->top;
    if (w > 0 && h > 0) {
        form.move(p->left, p->top);
        form.resize(w, h);
    }
    if (restoreState && p->state > 0) {
        if (p->state == 3)
            form.maximize();
        else if (p->state == 2)
            form.iconify();
        else if (p->state == 1)
            form.unmaximize();
    }
    return true;
}

}  // namespace qavi
