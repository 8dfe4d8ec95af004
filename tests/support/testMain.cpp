// Entry of every test program: death tests fork and re-run the program, which stays safe
// while other threads exist. Tests never see the developer's screen (those that need a
// display start their own X server), and leaks inside outside libraries are suppressed by
// tests/lsan.supp, whatever the environment says.
#include <gtest/gtest.h>

#include <cstdlib>

extern "C" const char* __lsan_default_options() {
    return "suppressions=" ENV_LSAN_SUPPRESSIONS;
}

int main(int argc, char** argv) {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        unsetenv(name);
    }
    testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    return RUN_ALL_TESTS();
}
