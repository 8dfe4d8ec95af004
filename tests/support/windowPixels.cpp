/*
 * Copies the window's pixels once, at construction, and answers each query from that copy, so
 * later drawing does not show.
 */
#include "support/windowPixels.h"

#include "platform/glEntryTable.h"
#include "platform/platformWindow.h"

WindowPixels::WindowPixels() {
    getWindowState(mWidth, mHeight);
    mPixels.resize(size_t(mWidth) * mHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, GLsizei(mWidth), GLsizei(mHeight), GL_RGBA, GL_UNSIGNED_BYTE,
                 mPixels.data());
}

ColorI WindowPixels::at(S32 x, S32 y) const {
    if (x < 0 || y < 0 || U32(x) >= mWidth || U32(y) >= mHeight) {
        return ColorI(1, 2, 3, 4);
    }
    // glReadPixels stores the bottom row first, so y is flipped: in a window 600 high, y 0 reads
    // row 599. Each pixel takes 4 bytes.
    const size_t offset = (size_t(mHeight - 1 - U32(y)) * mWidth + U32(x)) * 4;
    return ColorI(mPixels[offset], mPixels[offset + 1], mPixels[offset + 2], mPixels[offset + 3]);
}

U32 WindowPixels::countOf(const ColorI& color, const RectI& area) const {
    U32 count = 0;
    for (S32 y = area.point.y; y < area.point.y + area.extent.y; ++y) {
        for (S32 x = area.point.x; x < area.point.x + area.extent.x; ++x) {
            count += at(x, y) == color ? 1 : 0;
        }
    }
    return count;
}
