// MissionAreaEditor's drawing: the grey height picture of the terrain, the area rectangle
// and its handles.
#include "editor/missionAreaEditor.h"

#include "dgl/draw2D.h"
#include "dgl/gBitmap.h"
#include "dgl/textureManager.h"
#include "game/gameFrame.h"
#include "game/missionArea.h"
#include "math/mScalar.h"
#include "sim/container.h"
#include "sim/objectTypes.h"
#include "platform/glEntryTable.h"
#include "terrain/terrData.h"
#include "terrain/terrFile.h"

#include <algorithm>
#include <cmath>

namespace {

// Paints the terrain as a grey picture and lays the editor's marks over it. updateTerrainBitmap
// builds the texture, and render merely stretches the stored one, so changed heights stay
// invisible until that method runs again. On each frame render refreshes the world-to-canvas
// mapping first, because the objects, the area outline and the camera wedge all go through
// worldToScreen. The mirror marker instead works from the drawn picture's rectangle. Later layers
// cover earlier ones: picture, objects, outline, handles, wedge, mirror, then child controls.
const ColorI Black(0, 0, 0, 255);
constexpr U32 PictureSide = 256;
// Interiors, water, triggers, static shapes, players and vehicles.
constexpr U32 ShownTypes = InteriorObjectType | WaterObjectType | TriggerObjectType |
                           StaticShapeObjectType | PlayerObjectType | VehicleObjectType;
constexpr F32 CameraReach = 500.0f;
constexpr F32 CameraHalfAngle = Math::Pi / 6.0f;

// Corners of a box by bits (x bit 2, y bit 1, z bit 0; set = maximum) and its faces with
// their outward axes.
const U32 FaceCorners[6][4] = {{0, 2, 3, 1}, {7, 6, 4, 5}, {0, 1, 5, 4},
                               {7, 3, 2, 6}, {0, 4, 6, 2}, {7, 5, 1, 3}};
// Row for row in step with FaceCorners: face 5 lists corners 7, 5, 1 and 3, all with the z bit
// set, and its axis is +z. Reordering one table without the other would make renderObjects drop
// the wrong faces.
const Point3F FaceAxes[6] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};

// The mirror marker's eight places around the square, as fractions of its side.
const Point2F MirrorPlaces[8] = {{0.5f, 0.0f}, {1.0f, 0.0f}, {1.0f, 0.5f}, {1.0f, 1.0f},
                                 {0.5f, 1.0f}, {0.0f, 1.0f}, {0.0f, 0.5f}, {0.0f, 0.0f}};
// Relative to the arrow's centre, in fractions of the square's side, with the tip at point 1.
// Point 7 repeats point 0 so that the line strip drawn around the arrow closes.
const Point2F ArrowOutline[8] = {{-0.375f, 0.0f},  {0.0f, -0.375f},  {0.375f, 0.0f},
                                 {0.125f, 0.0f},   {0.125f, 0.375f}, {-0.125f, 0.375f},
                                 {-0.125f, 0.0f},  {-0.375f, 0.0f}};
// The outline is concave, so it is filled as triangles: three for the head, two for the shaft.
// They do not overlap, which keeps the blended colour even.
const U32 ArrowTriangles[5][3] = {{0, 1, 6}, {6, 1, 3}, {3, 1, 2}, {6, 3, 5}, {3, 4, 5}};

void setColor(const ColorI& color) {
    glColor4ub(color.red, color.green, color.blue, color.alpha);
}

// The remainder of a negative number is negative in C++, hence the second step: -1 gives -1, then
// 7, and stays 7, while 13 gives 5.
S32 wrapEight(S32 value) {
    return ((value % 8) + 8) % 8;
}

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

// Spreads the terrain's own height range over the greys, so the lowest point is black and the
// highest white. With heights from 100 to 300, a height of 150 becomes 255 * 50 / 200 = 63 after
// truncation. A flat terrain has range 0 and comes out black instead of dividing by zero. Without
// a terrain or its file the previous picture stays.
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
            // Three bytes per pixel with rows packed tightly: pixel (2, 1) starts at byte 3 * (256
            // + 2) = 774.
            U8* pixel = picture->pixels + 3 * (y * PictureSide + x);
            pixel[0] = pixel[1] = pixel[2] = grey;
        }
    }
    mTexture = TextureHandle(TextureManager::registerBitmap("maTerrain", picture, false));
}

void MissionAreaEditor::render(const Point2I& offset, const RectI& updateRect) {
    RectI r(offset, mBounds.extent);
    // Without an area or a terrain there is nothing to map, so a black cross fills the control and
    // the child controls are not drawn either.
    if (!mMissionArea || !mTerrain) {
        Draw2D::line(r.point.x, r.point.y, r.point.x + r.extent.x, r.point.y + r.extent.y, Black);
        Draw2D::line(r.point.x, r.point.y + r.extent.y, r.point.x + r.extent.x, r.point.y, Black);
        return;
    }
    // Has to precede every worldToScreen call below, since the control may have moved or changed
    // size since the last frame.
    updateMapping();
    if (mSquareBitmap) {
        // The shorter side wins and the top left corner stays put: a 300 x 200 control shows a 200
        // x 200 picture.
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
    renderObjects();
    lineLoop(corners, 4, mMissionBoundsColor);

    if (editingOn()) {
        const RectI s = areaOnScreen();
        const S32 x0 = s.point.x;
        const S32 y0 = s.point.y;
        // The last pixel inside the rectangle, hence the - 1: a left edge at 10 with a width of
        // 101 gives x1 = 110 and a middle handle at 60.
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
    if (mRenderCamera) {
        renderCameraWedge();
    }
    if (mEnableMirroring) {
        renderMirror(r);
    }
    renderChildren(offset, updateRect);
}

void MissionAreaEditor::renderObjects() {
    struct Visit {
        MissionAreaEditor* editor;
        const ColorI* water;
        const ColorI* other;
    } visit{this, &mWaterObjectColor, &mDefaultObjectColor};
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The callback captures nothing, so the editor and both colours reach it through the user
    // pointer to visit.
    Container::serverContainer().visitObjectsOfType(
        ShownTypes,
        [](SceneObject* object, void* user) {
            const Visit& v = *static_cast<Visit*>(user);
            const Box3F& box = object->getObjBox();
            const Point3F& scale = object->getScale();
            const Matrix44F& transform = object->getTransform();
            Point3F corners[8];
            for (U32 i = 0; i < 8; ++i) {
                // Corner 5 is binary 101 and so takes maximum x, minimum y and maximum z. The box
                // is in object space, so scale is applied before the transform carries the corner
                // into the world.
                Point3F c((i & 4) ? box.max.x : box.min.x,
                          (i & 2) ? box.max.y : box.min.y,
                          (i & 1) ? box.max.z : box.min.z);
                c.x *= scale.x;
                c.y *= scale.y;
                c.z *= scale.z;
                transform.transformPointInPlace(c);
                corners[i] = c;
            }
            setColor((object->getTypeMask() & WaterObjectType) ? *v.water : *v.other);
            glBegin(GL_QUADS);
            for (U32 face = 0; face < 6; ++face) {
                Point3F normal = FaceAxes[face];
                transform.rotateVector(normal);
                // Seen from above, just the faces whose turned axis points upwards are visible. An
                // upright box draws its top alone, a tilted one up to three faces. Leaving out the
                // undersides also keeps the translucent colour from being laid twice over the same
                // pixels.
                if (normal.z <= 0.0f) {
                    continue;
                }
                for (U32 k : FaceCorners[face]) {
                    const Point2F p =
                        v.editor->worldToScreen(Point2F(corners[k].x, corners[k].y));
                    glVertex2f(p.x, p.y);
                }
            }
            glEnd();
        },
        &visit);
    glDisable(GL_BLEND);
}

void MissionAreaEditor::renderCameraWedge() {
    Matrix44F camera;
    Point3F velocity;
    if (!getCameraTransform(&camera, &velocity)) {
        return;
    }
    Point3F position;
    Point3F forward;
    camera.getColumn(3, position);
    camera.getColumn(1, forward);
    // The wedge is flat: the camera's pitch is dropped by using x and y of the forward axis. From
    // the origin with heading 0 the two lines end near (433, -250) and (433, 250), which is 500
    // units away at 30 degrees to either side.
    const F32 heading = std::atan2(forward.y, forward.x);
    const Point2F from = worldToScreen(Point2F(position.x, position.y));
    for (F32 side : {-CameraHalfAngle, CameraHalfAngle}) {
        const Point2F to = worldToScreen(
            Point2F(position.x + CameraReach * std::cos(heading + side),
                    position.y + CameraReach * std::sin(heading + side)));
        Draw2D::line(S32(from.x), S32(from.y), S32(to.x), S32(to.y), mCameraColor);
    }
}

void MissionAreaEditor::renderMirror(const RectI& square) {
    const F32 size = F32(square.extent.x);
    const Point2F corner(F32(square.point.x), F32(square.point.y));
    // The line joins two opposite places, four steps apart. Index 0 gives places 6 and 2, a
    // horizontal line through the middle; index 1 gives 7 and 3, the diagonal from the top left
    // corner.
    const S32 start = wrapEight(mMirrorIndex + 6);
    const Point2F a = MirrorPlaces[start];
    const Point2F b = MirrorPlaces[wrapEight(mMirrorIndex + 2)];
    Draw2D::line(S32(corner.x + a.x * size), S32(corner.y + a.y * size),
                 S32(corner.x + b.x * size), S32(corner.y + b.y * size), mMirrorLineColor);
    const F32 angle = -F32(start) * Math::Pi / 4.0f;
    const Point2F centre(corner.x + size / 2.0f, corner.y + size / 2.0f);
    Point2F points[8];
    for (U32 i = 0; i < 8; ++i) {
        const Point2F& p = ArrowOutline[i];
        points[i] = Point2F(centre.x + size * (p.x * std::cos(angle) - p.y * std::sin(angle)),
                            centre.y + size * (p.x * std::sin(angle) + p.y * std::cos(angle)));
    }
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    setColor(mMirrorArrowColor);
    glBegin(GL_TRIANGLES);
    for (const auto& triangle : ArrowTriangles) {
        for (U32 k : triangle) {
            glVertex2f(points[k].x, points[k].y);
        }
    }
    glEnd();
    glDisable(GL_BLEND);
    // The fill keeps its own alpha, while the edge is made opaque so that the arrow stays readable
    // over any picture.
    ColorI outline = mMirrorArrowColor;
    outline.alpha = 255;
    setColor(outline);
    glBegin(GL_LINE_STRIP);
    for (const Point2F& p : points) {
        glVertex2f(p.x, p.y);
    }
    glEnd();
}
