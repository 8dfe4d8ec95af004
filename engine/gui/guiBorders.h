// The profile's border styles and the box shapes buttons, sliders, menus and the inspector
// draw, in canvas pixels; every line includes both of its end points.
#pragma once

#include "math/mColor.h"
#include "math/mRect.h"

class GuiControlProfile;

// Border styles 1 to 4 of the profile's border field; other styles draw nothing.
void drawProfileBorder(const RectI& bounds, const GuiControlProfile& profile, bool highlighted);
// These four fill with the profile's fillColor and draw their lines only with a border.
void drawRaisedBox(const RectI& bounds, const GuiControlProfile& profile);
void drawLoweredBox(const RectI& bounds, const GuiControlProfile& profile);
void drawBevelOut(const RectI& bounds, const GuiControlProfile& profile);
void drawBevelIn(const RectI& bounds, const GuiControlProfile& profile);
// The outline in one colour and the inside, one pixel in from every side, in the other.
void drawOutlinedFill(const RectI& bounds, const ColorI& outline, const ColorI& fill);
void drawProfileOutlinedFill(const RectI& bounds, const GuiControlProfile& profile);
