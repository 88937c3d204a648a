# The files of this folder, by library. Logic (no gtkmm or GTK, also not in its own header)
# goes into qavi_core and is tested without a display; windows go into qavi_gui.

qavi_core_sources(
    ConvertCommands.cpp
    ConvertEngine.cpp
    ConvertGrid.cpp
    ConvertHost.cpp
    ConvertListModel.cpp
    ConvertLists.cpp
    ConvertRules.cpp
    EventHandlers.cpp
    FormCommands.cpp
    FormTree.cpp
    HeaderFit.cpp
    ImageListData.cpp
    ObjConvertModel.cpp
    ViewerCommands.cpp
    ViewerLink.cpp
)

qavi_gui_sources(
    ClassImages.cpp
    ConvertImages.cpp
    FConvertList.cpp
    FHandlers.cpp
    FMsgWin.cpp
    FObjConvert.cpp
    FPropConvert.cpp
    FormPages.cpp
    SourceConvert.cpp
    StructurePage.cpp
)
