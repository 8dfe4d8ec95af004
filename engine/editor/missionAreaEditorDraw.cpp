// MissionAreaEditor's drawing: the grey height picture of the terrain, the area rectangle
// and its handles.
#include "editor/missionAreaEditor.h"

#include "dgl/draw2D.h"
#include "dgl/gBitmap.h"
#include "dgl/textureManager.h"
#include "game/missionArea.h"
#include "platform/glEntryTable.h"
#include "terrain/terrData.h"
#include "terrain/terrFile.h"

#include <algorithm>

namespace {

const ColorI Black(0, 0, 0, 255);
constexpr U32 PictureSide = 256;

// Through the pixel centres, so a corner at x lights column x.
void lineLoop(const Point2F* corners, U32 count, const ColorI& color) {
    glColor4ub(color.red, color.green, color.blue, color.alpha);
    glBegin(GL_LINE_LOOP);
    for (U32 i = 0; i < count; ++i) {
        glVertex2f(corners[i].x + 0.5f, corners[i].y + 0.5f);
    }
    glEnd();
}

} // namespace

void MissionAreaEditor::updateTerrainBitmap() {
    TerrainFile* file = mTerrain ? mTerrain->getFile() : nullptr;
    if (!file) {
        return;
    }
    U16 lowest = 0;
    U16 highest = 0;
    mTerrain->heightRange(lowest, highest);
    const F32 range = F32(highest) - F32(lowest);
    GBitmap* picture = new GBitmap(PictureSide, PictureSide, false, GBitmap::RGB);
    for (U32 y = 0; y < PictureSide; ++y) {
        for (U32 x = 0; x < PictureSide; ++x) {
            const F32 height = F32(file->height(S32(x), S32(y)));
            const U8 grey = range > 0.0f ? U8(255.0f * (height - F32(lowest)) / range) : 0;
            U8* pixel = picture->pixels + 3 * (y * PictureSide + x);
            pixel[0] = pixel[1] = pixel[2] = grey;
        }
    }
    mTexture = TextureHandle(TextureManager::registerBitmap("maTerrain", picture, false));
}

void MissionAreaEditor::render(const Point2I& offset, const RectI& updateRect) {
    RectI r(offset, mBounds.extent);
    if (!mMissionArea || !mTerrain) {
        Draw2D::line(r.point.x, r.point.y, r.point.x + r.extent.x, r.point.y + r.extent.y, Black);
        Draw2D::line(r.point.x, r.point.y + r.extent.y, r.point.x + r.extent.x, r.point.y, Black);
        return;
    }
    updateMapping();
    if (mSquareBitmap) {
        r.extent.x = r.extent.y = std::min(r.extent.x, r.extent.y);
    }
    Draw2D::setViewArea(updateRect);
    Draw2D::clearTint();
    Draw2D::bitmapStretched(mTexture, r);

    const RectI& area = mMissionArea->getArea();
    const Point2F a = worldToScreen(Point2F(F32(area.point.x), F32(area.point.y)));
    const Point2F b = worldToScreen(Point2F(F32(area.point.x + area.extent.x),
                                            F32(area.point.y + area.extent.y)));
    const Point2F corners[4] = {a, Point2F(b.x, a.y), b, Point2F(a.x, b.y)};
    lineLoop(corners, 4, mMissionBoundsColor);

    if (editingOn()) {
        const RectI s = areaOnScreen();
        const S32 x0 = s.point.x;
        const S32 y0 = s.point.y;
        const S32 x1 = x0 + s.extent.x - 1;
        const S32 y1 = y0 + s.extent.y - 1;
        const S32 mx = (x0 + x1) / 2;
        const S32 my = (y0 + y1) / 2;
        const Point2I handles[] = {{x0, y0}, {mx, y0}, {x1, y0}, {x0, y1},
                                   {mx, y1}, {x1, y1}, {x0, my}, {x1, my}};
        for (const Point2I& h : handles) {
            Draw2D::frameRect(RectI(h.x - 3, h.y - 3, 7, 7), mHandleFrameColor);
            Draw2D::solidRect(RectI(h.x - 2, h.y - 2, 6, 6), mHandleFillColor);
        }
    }
    renderChildren(offset, updateRect);
}
