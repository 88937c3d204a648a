# The files of this folder, by library. Logic (no gtkmm or GTK, also not in its own header)
# goes into qavi_core and is tested without a display; windows go into qavi_gui.

qavi_core_sources(
    Bookmarks.cpp
    Declarations.cpp
    EditHelpers.cpp
    FindAllSearch.cpp
    FindHits.cpp
    FormTextLines.cpp
    GotoProcList.cpp
    MethodLists.cpp
    PrintLayout.cpp
    PrintRender.cpp
    ProcScanner.cpp
    SavedForm.cpp
)

qavi_gui_sources(
    FSaveUnicode.cpp
    FindAll.cpp
    FindAllModel.cpp
    Frmprev.cpp
    PrintJob.cpp
    childSource.cpp
    childSource_Edit.cpp
    childSource_FormText.cpp
    childSource_Methods.cpp
    childSource_Nav.cpp
    fFindClass.cpp
    fGotoProc.cpp
    fImportFunc.cpp
    fprint.cpp
)
