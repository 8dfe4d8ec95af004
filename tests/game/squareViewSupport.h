// The drawing tests' view: a square viewport at the window's top left and a frustum of a
// quarter turn each way (+-1 at distance 1, near 1, far 1000), left with the model-view
// matrix current. GL's viewport comes back, its rows counted from the window's bottom.
#pragma once

#include "dgl/viewGL.h"
#include "platform/glEntryTable.h"

inline void setUpSquareView(S32 sizePixels, GLint viewport[4]) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    ViewGL::resetViewportCache();
    ViewGL::setViewportRect(RectI(0, 0, sizePixels, sizePixels));
    glGetIntegerv(GL_VIEWPORT, viewport);
    ViewGL::setFrustum(-1, 1, -1, 1, 1, 1000);
    glMatrixMode(GL_MODELVIEW);
}
