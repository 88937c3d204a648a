# The files of this folder, by library. Logic (no gtkmm or GTK, also not in its own header)
# goes into qavi_core and is tested without a display; windows go into qavi_gui.

qavi_gui_sources(
    Dialogs.cpp
    DrawGrid.cpp
    DrawList.cpp
    Events.cpp
    FormUtil.cpp
    ListBox.cpp
    MenuTable.cpp
    ModalLoop.cpp
    Popup.cpp
    StringGrid.cpp
    ToolRow.cpp
    XWindows.cpp
)
