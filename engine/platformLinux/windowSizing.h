// The size rules of the main window's client area while the user drags its border with
// "$UserPref::Video::ConstrainWindowDimensions" set: an aspect of 16 : 9.1 and fixed limits.
#pragma once

#include "platform/types.h"

struct ClientSize {
    U32 width;
    U32 height;
};

constexpr ClientSize MinConstrainedClientSize = {480, 272};
constexpr ClientSize MaxConstrainedClientSize = {1280, 727};

// The client size kept at 16 : 9.1 after a drag from previous to proposed: dragging a side
// (the width changed at least as much as the height) sets the height from the width,
// dragging the top or bottom sets the width from the height. A client 1600 wide is 910
// high; one 910 high is 1599 wide.
ClientSize keepClientAspect(ClientSize previous, ClientSize proposed);
