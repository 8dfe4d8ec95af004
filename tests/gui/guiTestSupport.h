// What the GUI tests share: a working folder with the resource manager, the font cache and
// the texture table of a test; script evaluation; and the controls, profiles and canvas a
// test made, deleted at its end.
#pragma once

#include "gui/guiCanvas.h"
#include "support/workingFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A picture of the separator colour (255 0 255) with cells at the given rectangles, each in
// its colour of the list or, past the list's end, in 10 20 30; written as a PNG file and made
// known to the resource manager.
void writeBitmapArray(const char* path, U32 width, U32 height, const std::vector<RectI>& cells,
                      const std::vector<ColorI>& colors = {});

// A font "Test" of pixel size 12 in "cache/fonts": every printable character a solid box
// 10 wide from the top to the baseline (9), advancing 10 pixels (the space blank); height 12.
void writeTestFont();

class GuiTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static std::string eval(const std::string& text);
    static S32 evalInt(const std::string& text);
    // A registered control of the class, asleep in "GuiGroup".
    static GuiControl* makeControl(const char* name, const char* className = "GuiControl");
    // A registered canvas of the size, with "GuiDefaultProfile" declared.
    GuiCanvas* makeCanvas(S32 width = 640, S32 height = 480);

    WorkingFolder mFolder;
};
