// The screens' drawing tests: the offscreen GL window looking straight at a screen's x-z
// plane (object x to the right, object z up, the unit square filling the window), a fresh
// texture table and a picture file per test.
#pragma once

#include "math/mColor.h"
#include "support/workingFolder.h"

#include <gtest/gtest.h>

#include <memory>

class ScreenDrawTest : public testing::Test {
public:
    static constexpr S32 WindowSide = 64;

protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // "screens/four": 2 x 2 pixels, red and green on the top row, blue and white below.
    static constexpr const char* FourColours = "screens/four";
    // Clears the window and sets the view up for a screen drawn at the origin.
    void beginDraw();
    // Whether the pixel is the colour, each channel within 12 (linear filtering mixes in a little of the neighbouring texels).
    static bool near(const ColorI& actual, const ColorI& expected);

    std::unique_ptr<WorkingFolder> mFolder;
};
