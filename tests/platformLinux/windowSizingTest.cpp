// The client area's aspect while the user drags the window border.
#include "platformLinux/windowSizing.h"

#include <gtest/gtest.h>

#include <string>

TEST(WindowSizing, TheDraggedEdgeDecidesWhichSideFollows) {
    struct Case {
        ClientSize previous;
        ClientSize proposed;
        ClientSize kept;
    };
    const Case cases[] = {
        {{960, 546}, {1600, 546}, {1600, 910}}, // a side: the height follows
        {{960, 546}, {960, 910}, {1599, 910}},  // the top or bottom: the width follows
        {{960, 546}, {1040, 560}, {1040, 591}}, // both moved, the width more
        {{960, 546}, {970, 600}, {1054, 600}},  // both moved, the height more
        {{480, 273}, {480, 273}, {480, 273}},   // no change keeps the width
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.proposed.width) + "x" + std::to_string(c.proposed.height));
        const ClientSize kept = keepClientAspect(c.previous, c.proposed);
        EXPECT_EQ(kept.width, c.kept.width);
        EXPECT_EQ(kept.height, c.kept.height);
    }
}
