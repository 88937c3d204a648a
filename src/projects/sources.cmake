# The files of this folder, by library. Logic (no gtkmm or GTK, also not in its own header)
# goes into qavi_core and is tested without a display; windows go into qavi_gui.

qavi_core_sources(
    ChooseUnitList.cpp
    EntryDetection.cpp
    EntryPicture.cpp
    IdeVersions.cpp
    ManagerRules.cpp
    ProjectReaders.cpp
    ProjectTree.cpp
    ProjectsHost.cpp
    TreeListFile.cpp
)

qavi_gui_sources(
    ChildManager.cpp
    FFilesDlg.cpp
    FProjDlg.cpp
    IdeIcons.cpp
    ProjectTreePage.cpp
    fChooseunit.cpp
)
