// Runs the window tests inside one GTK main loop set-up. A GLib/GTK critical or warning fails
// the test that caused it; the program started by a test aborts on one.
#include <gtest/gtest.h>
#include <gtkmm/main.h>

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <string>

#include "platform/widgets/Events.h"

namespace {

std::atomic<int> outsideTests{0};

std::string Field(const GLogField* fields, gsize n, const char* key) {
    for (gsize i = 0; i < n; ++i)
        if (std::string(fields[i].key) == key && fields[i].value)
            return fields[i].length < 0 ? std::string(static_cast<const char*>(fields[i].value))
                                        : std::string(static_cast<const char*>(fields[i].value),
                                                      static_cast<size_t>(fields[i].length));
    return "";
}

// Every message of g_log and g_log_structured passes here (g_log's default handler too).
GLogWriterOutput Writer(GLogLevelFlags level, const GLogField* fields, gsize n, gpointer data) {
    const GLogWriterOutput out = g_log_writer_default(level, fields, n, data);
    const char* kind = (level & G_LOG_LEVEL_ERROR)      ? "error"
                       : (level & G_LOG_LEVEL_CRITICAL) ? "critical"
                       : (level & G_LOG_LEVEL_WARNING)  ? "warning"
                                                        : nullptr;
    if (!kind) return out;
    const std::string text = Field(fields, n, "GLIB_DOMAIN") + " " + kind + ": " + Field(fields, n, "MESSAGE");
    if (::testing::UnitTest::GetInstance()->current_test_info())
        ADD_FAILURE() << text;
    else
        ++outsideTests;
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    g_log_set_writer_func(Writer, nullptr, nullptr);
    // For the programs the tests start (this process read G_DEBUG when GLib was loaded).
    const char* debug = std::getenv("G_DEBUG");
    const std::string flags = debug && *debug ? std::string(debug) + ",fatal-warnings" : "fatal-warnings";
    ::setenv("G_DEBUG", flags.c_str(), 1);
    Gtk::Main kit(argc, argv);
    qavi::InstallGlobalExceptionHandler();
    const int rc = RUN_ALL_TESTS();
    if (outsideTests > 0) {
        std::cerr << outsideTests << " GLib/GTK criticals or warnings outside a test\n";
        return 1;
    }
    return rc;
}
