// The offscreen window's pixels read back, in view coordinates (y downwards from the top of
// the client area).
#pragma once

#include "math/mColor.h"
#include "math/mRect.h"
#include "platform/types.h"

#include <vector>

class WindowPixels {
public:
    WindowPixels();
    // Outside the window: (1, 2, 3, 4), a colour no test draws.
    ColorI at(S32 x, S32 y) const;
    // The pixels of the rectangle equal to colour.
    U32 countOf(const ColorI& color, const RectI& area) const;

private:
    U32 mWidth = 0;
    U32 mHeight = 0;
    std::vector<U8> mPixels;
};
