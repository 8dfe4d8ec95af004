// What the GUI tests share: a working folder with the resource manager, the font cache and
// the texture table of a test; script evaluation; and the controls, profiles and canvas a
// test made, deleted at its end.
#pragma once

#include "gui/guiCanvas.h"
#include "support/workingFolder.h"

#include <gtest/gtest.h>

#include <string>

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
