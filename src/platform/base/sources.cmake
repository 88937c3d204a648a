# The files of this folder, by library. Logic (no gtkmm or GTK, also not in its own header)
# goes into qavi_core and is tested without a display; windows go into qavi_gui.

qavi_core_sources(
    FileBase.cpp
    TreeOrder.cpp
)
