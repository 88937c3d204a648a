/*
 * Holds one process-wide host pointer that SetDialogHost replaces and dialogs read through the
 * getters.
 */
#include "common/DialogHost.h"

namespace qavi {

namespace {
DialogHost* g_host = nullptr;
}

void SetDialogHost(DialogHost* host) { g_host = host; }
DialogHost* CurrentDialogHost() { return g_host; }
Gtk::Window* CurrentDialogOwner() { return g_host ? g_host->DialogOwner() : nullptr; }

}  // namespace qavi
