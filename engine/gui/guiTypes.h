// The records the canvas hands to controls: the input event of one dispatch, an operating
// system drag, and the purposes of a hit test.
#pragma once

#include "math/mPoint.h"
#include "platform/types.h"

// One record per dispatch, reused: the canvas fills it before each delivery.
struct GuiEvent {
    U16 ascii = 0;
    U8 modifier = 0; // InputEvent modifier bits
    U8 keyCode = 0;
    Point2I mousePoint; // canvas coordinates
    U8 mouseClickCount = 0;
    S32 data = 0;
};

// A drag from outside the program, in canvas coordinates.
struct SystemDragDropEvent {
    enum Kind : U8 {
        Enter = 1,
        Drop = 2,
        Move = 3,
        MoveAgain = 4,
        Leave = 5,
    };
    U8 kind = 0;
    U8 modifier = 0;
    S32 x = 0;
    S32 y = 0;
    const char* text = "";
};

// What a hit test looks for; each kind is admitted by its own profile flag.
enum class HitKind : U32 {
    MouseMove = 0,
    LeftButton = 1,
    RightButton = 2,
    Wheel = 3,
    DragAndDrop = 4,
    Modal = 5,
};
