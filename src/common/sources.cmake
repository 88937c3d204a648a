# The files of this folder, by library. Logic (no gtkmm or GTK, also not in its own header)
# goes into qavi_core and is tested without a display; windows go into qavi_gui.

qavi_core_sources(
    Companions.cpp
    DialogHost.cpp
    FileLock.cpp
    FileUtil.cpp
    FmxUtils.cpp
    IniFile.cpp
    ListFiles.cpp
    OpenLimit.cpp
    ProcessMark.cpp
    Programs.cpp
    Project.cpp
    Recovery.cpp
    TempDir.cpp
    TextEncoding.cpp
    WinPos.cpp
    uCommon.cpp
)

qavi_gui_sources(
    ModalRun.cpp
    WindowPosition.cpp
    fDeleteFiles.cpp
    fMoreInfo.cpp
    zq_input.cpp
)
