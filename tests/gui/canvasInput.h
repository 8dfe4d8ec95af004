// Platform input handed to a canvas the way the main loop hands it: cursor positions, mouse
// buttons and keys, so that controls are driven through the canvas's own routing.
#pragma once

#include "gui/guiCanvas.h"

class CanvasInput {
public:
    explicit CanvasInput(GuiCanvas* canvas) : mCanvas(canvas) {}

    // Modifiers are the input event's bits (Shift, Ctrl, Alt) held meanwhile.
    void moveTo(S32 x, S32 y, U8 modifiers = 0);
    void moveTo(const Point2I& point, U8 modifiers = 0) { moveTo(point.x, point.y, modifiers); }
    // Button 0 is the left button, 1 the right one.
    bool press(U16 button = 0, U8 modifiers = 0);
    bool release(U16 button = 0, U8 modifiers = 0);
    // Moves there, presses and releases.
    void click(const Point2I& point, U16 button = 0);
    // One wheel step, away from the user when up.
    bool wheel(bool up);
    // A make and, unless held, a break of the key.
    bool key(U16 code, U8 modifiers = 0, U16 character = 0);
    bool keyMake(U16 code, U8 modifiers = 0, U16 character = 0);
    bool keyBreak(U16 code, U8 modifiers = 0);
    // Each character as a key with that character.
    void type(const char* text);

    // The key code a typed character comes with.
    static U16 keyOf(char c);

private:
    GuiCanvas* mCanvas;
};
