// Where the main window goes on a mode change.
#include "platformLinux/windowPlacement.h"

#include <gtest/gtest.h>

// Each row is placed on a 1920x1080 desktop with a work area 1040 high. A new window is centred on
// the desktop: (1920 - 800) / 2 = 560 and (1080 - 600) / 2 = 240. An existing one keeps its old
// centre and is then pushed back inside: centre 1800 less 300 gives x 1500, whose right edge 2100
// is too far, so x becomes 1920 - 600 = 1320.
TEST(PlaceWindow, CentresThenKeepsTheWindowInsideTheWorkArea) {
    const WindowRect workArea = {0, 0, 1920, 1040};
    struct Case {
        const char* name;
        bool isNew;
        WindowRect previous;
        S32 width;
        S32 height;
        WindowRect placed;
    };
    const Case cases[] = {
        {"new, centred on the desktop", true, {}, 800, 600, {560, 240, 800, 600}},
        {"on its old centre", false, {100, 100, 400, 300}, 200, 100, {200, 200, 200, 100}},
        {"top never above 0", false, {100, 10, 200, 100}, 400, 400, {0, 0, 400, 400}},
        {"past the right edge", false, {1700, 500, 200, 100}, 600, 100, {1320, 500, 600, 100}},
        {"past the bottom", false, {500, 1000, 100, 100}, 100, 300, {500, 740, 100, 300}},
        {"larger than the area: left and top win", true, {}, 2000, 1200, {0, 0, 2000, 1200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A null previous rectangle is what marks the window as new.
        const WindowRect placed =
            placeWindow(c.width, c.height, c.isNew ? nullptr : &c.previous, 1920, 1080, workArea);
        EXPECT_EQ(placed.x, c.placed.x);
        EXPECT_EQ(placed.y, c.placed.y);
        EXPECT_EQ(placed.width, c.placed.width);
        EXPECT_EQ(placed.height, c.placed.height);
    }
}
