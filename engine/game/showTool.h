// ShowTool: the shape viewer tool. The client frame advances the open viewer first; with
// none open the advance does nothing.
#pragma once

#include "platform/types.h"

class ShowTool {
public:
    virtual ~ShowTool() = default;

    // The open viewer (one at a time), or null when it closes.
    static void setOpen(ShowTool* tool);

    // The per-frame advance of the open viewer by ms milliseconds.
    static void advanceTime(U32 ms);

protected:
    virtual void advance(U32 ms) = 0;
};
