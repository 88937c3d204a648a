# The files of this folder, by library. Logic (no gtkmm or GTK, also not in its own header)
# goes into qavi_core and is tested without a display; windows go into qavi_gui.

qavi_core_sources(
    BarFlow.cpp
    FileTypes.cpp
    FolderFiles.cpp
    Layouts.cpp
    PanelSizes.cpp
    OptionsData.cpp
    PositionHistory.cpp
    RecentFiles.cpp
    StatusTexts.cpp
    TabModel.cpp
)

qavi_gui_sources(
    About.cpp
    Application.cpp
    FEditor.cpp
    FolderInfo.cpp
    FolderPage.cpp
    Main.cpp
    MainHosts.cpp
    Main_Convert.cpp
    Main_Find.cpp
    Main_FindAll.cpp
    Main_History.cpp
    Main_Ide.cpp
    Main_Manager.cpp
    Main_Status.cpp
    Main_Tabs.cpp
    RecentPage.cpp
    formopt.cpp
)
