# The files of this folder, by library. Logic (no gtkmm or GTK, also not in its own header)
# goes into qavi_core and is tested without a display; windows go into qavi_gui.

qavi_core_sources(
    FormLayout.cpp
    FormLayoutAlign.cpp
    FormLayoutAnchors.cpp
    FormLayoutAutoSize.cpp
    FormLayoutBars.cpp
    FormLayoutChildSizing.cpp
    FormLayoutFacts.cpp
    FormLayoutMeasure.cpp
    FormLayoutPlacement.cpp
    FormPictures.cpp
    FormValues.cpp
    LfmPasses.cpp
    LfmReader.cpp
    LoadedLookups.cpp
    ViewerClasses.cpp
    ViewerTexts.cpp
    uLoadLFM.cpp
)

qavi_gui_sources(
    FormBuilder.cpp
    lclmain.cpp
)
