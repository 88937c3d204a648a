// Runs the window tests inside one GTK main loop set-up.
#include <gtest/gtest.h>
#include <gtkmm/main.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    Gtk::Main kit(argc, argv);
    return RUN_ALL_TESTS();
}
