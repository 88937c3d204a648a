// Every nested dialog loop of the program runs through here, so that a request to end the
// program (SIGTERM) can end them all as "Abbrechen" before the program closes.
#pragma once

#include <gtkmm/dialog.h>

namespace qavi {

// Runs the dialog's own loop and returns its response. While loops are being cancelled the
// dialog is not shown and the answer is Gtk::RESPONSE_CANCEL.
int RunDialogLoop(Gtk::Dialog& dlg);
// Number of dialog loops running now (nested ones count each).
int DialogLoopDepth();
// Ends every running dialog loop with Gtk::RESPONSE_CANCEL, and every one started until
// StopCancellingDialogs; GTK's own modal dialogs shown now are answered the same way.
void CancelDialogLoops();
void StopCancellingDialogs();

}  // namespace qavi
