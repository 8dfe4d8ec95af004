// GuiTerrPreviewCtrl: the mapping of world points, the drawing and the script methods.
#include "editor/guiTerrPreviewCtrl.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypeText.h"
#include "console/sim.h"
#include "dgl/draw2D.h"
#include "game/gameFrame.h"
#include "math/mMatrix.h"
#include "platform/glEntryTable.h"
#include "platform/platformString.h"
#include "terrain/terrData.h"

#include <cmath>
#include <cstdio>

// Draws one terrain tile's picture so that it scrolls with the camera, then lays markers, a
// heading wedge and the child controls over it. Each render first stores the camera position and
// the world size, and the mapping functions then read both, so that order matters. The root shifts
// only the texture lookup, while the origin shifts only the markers. Positions are wrapped to one
// tile, which lets the picture and the markers repeat without end. The script methods at the end
// change the root and origin and negate y on the way in and out.
IMPLEMENT_CONOBJECT(GuiTerrPreviewCtrl);

constexpr F32 GuiTerrPreviewCtrl::DefaultWorldSize;

namespace {

// Script sees y negated; 0 - y keeps a zero positive, so it never prints as "-0.000000".
F32 flip(F32 y) {
    return 0.0f - y;
}

// The world point drawn at the control's top-left corner sits this far from the camera.
const Point2F CentreOffset(1024.0f, 1024.0f);
// Markers and tile corners repeat every 256 pixels.
constexpr S32 Spacing = 256;
constexpr F32 MarkerAlpha = 0.7f;
constexpr S32 CornerArm = 128;
constexpr F32 WedgeLength = 40.0f;

} // namespace

bool GuiTerrPreviewCtrl::onWake() {
    return Parent::onWake();
}

// Brings each coordinate into a single tile, starting at 0. With a world size of 2048, 3000
// becomes 952 and -100 becomes 1948.
Point2F GuiTerrPreviewCtrl::wrap(const Point2F& point) const {
    Point2F out = point;
    for (F32* value : {&out.x, &out.y}) {
        // Written as a negated comparison so that a NaN world size is caught along with zero and
        // negative ones. Such input gives 0 and skips the fmod, which could only return NaN.
        if (!std::isfinite(*value) || !(mWorldSize > 0.0f)) {
            *value = 0.0f;
            continue;
        }
        *value = std::fmod(*value, mWorldSize);
        // fmod keeps the sign of its first argument, so a negative coordinate leaves a negative
        // remainder that needs one more tile added.
        if (*value < 0.0f) {
            *value += mWorldSize;
        }
    }
    return out;
}

// With a root of 0 and a world size of 2048, the world point (3072, 512) wraps to (1024, 512) and
// gives (0.5, 0.25).
Point2F GuiTerrPreviewCtrl::texturePoint(const Point2F& world) const {
    const Point2F p = wrap(mRoot + world);
    return Point2F(p.x / mWorldSize, p.y / mWorldSize);
}

// Gives pixels from the control's corner, at a scale taken from its width for both axes. With a
// zero origin, a 2048 world and a 256 pixel control, the camera's own position wraps to 1024 and
// lands at pixel 128, the middle.
Point2F GuiTerrPreviewCtrl::screenOffset(const Point2F& world) const {
    const Point2F p = wrap(world - mCamera + mOrigin - CentreOffset);
    const F32 scale = F32(mBounds.extent.x) / mWorldSize;
    return Point2F(p.x * scale, p.y * scale);
}

void GuiTerrPreviewCtrl::updateWorldSize() {
    TerrainBlock* terrain = dynamic_cast<TerrainBlock*>(Sim::lookupObject("Terrain"));
    // A square size of 8 gives 8 * 256 = 2048, the same as the default. The terrain is looked up
    // again on each render, so a replaced or removed terrain is noticed at the next frame.
    mWorldSize = terrain ? F32(terrain->getSquareSize()) * 256.0f : DefaultWorldSize;
}

void GuiTerrPreviewCtrl::render(const Point2I& offset, const RectI& updateRect) {
    Matrix44F camera(false);
    Point3F velocity;
    getCameraTransform(&camera, &velocity);
    Point3F position;
    // Column 3 of the transform holds the position. Its y is negated to match the stored root and
    // origin, since world y grows upwards in the picture while screen y grows downwards.
    camera.getColumn(3, position);
    mCamera.set(position.x, flip(position.y));
    const Point2F heading(camera(1, 0), camera(1, 1));
    updateWorldSize();

    const F32 side = F32(mBounds.extent.x);
    if (!mTexture.isNull()) {
        const Point2F uv = texturePoint(mCamera);
        glDisable(GL_LIGHTING);
        glDisable(GL_BLEND);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, mTexture.glName());
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
        // Repeat mode is essential: the coordinates run one whole tile on from the camera's, for
        // example from 0.5 to 1.5, and the part past 1 has to come from the start of the texture.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        const F32 x = F32(offset.x);
        const F32 y = F32(offset.y);
        // The quad is square, with the control's width used for both sides, and spans exactly one
        // tile. Texture v grows down the screen together with y.
        glBegin(GL_TRIANGLE_FAN);
        glTexCoord2f(uv.x, uv.y + 1.0f);
        glVertex2f(x - 0.5f, y + side + 0.5f);
        glTexCoord2f(uv.x + 1.0f, uv.y + 1.0f);
        glVertex2f(x + side - 0.5f, y + side + 0.5f);
        glTexCoord2f(uv.x + 1.0f, uv.y);
        glVertex2f(x + side - 0.5f, y + 0.5f);
        glTexCoord2f(uv.x, uv.y);
        glVertex2f(x - 0.5f, y + 0.5f);
        glEnd();
        glDisable(GL_TEXTURE_2D);
    } else {
        Draw2D::solidRect(RectI(offset, mBounds.extent), ColorI(0, 0, 0, 255));
    }
    // The markers and the wedge fade through their alpha, so blending goes on after the opaque
    // picture and off again before the children draw.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    renderMarkers(offset);
    renderWedge(offset, heading);
    glDisable(GL_BLEND);
    renderChildren(offset, updateRect);
}

void GuiTerrPreviewCtrl::renderMarkers(const Point2I& offset) {
    // Plus signs at the world origin and its neighbours one spacing away.
    const Point2F origin = screenOffset(Point2F(0.0f, 0.0f));
    glColor4f(1.0f, 1.0f, 1.0f, MarkerAlpha);
    glBegin(GL_LINES);
    // The wrapped origin is a single position, so copies one spacing away on each side fill in the
    // neighbours. An origin at pixel 100 gives columns at -156, 100 and 356.
    for (S32 i = -1; i <= 1; ++i) {
        for (S32 j = -1; j <= 1; ++j) {
            const F32 cx = F32(offset.x) + origin.x + F32(Spacing * j);
            const F32 cy = F32(offset.y) + origin.y + F32(Spacing * i);
            // The arms reach from -5 to +6 because GL leaves out the last pixel of a line, so the
            // plus stays even around its centre.
            glVertex2f(cx, cy - 5.0f);
            glVertex2f(cx, cy + 6.0f);
            glVertex2f(cx - 5.0f, cy);
            glVertex2f(cx + 6.0f, cy);
        }
    }
    glEnd();
    // The tile's corners: two arms fading out from each corner point.
    const Point2F q = screenOffset(Point2F(-mWorldSize / 2.0f, -mWorldSize / 2.0f));
    // Whole pixels keep the thin arms steady. Wrapping makes opposite tile corners the same point,
    // so one corner and its repeats stand for all four.
    const S32 qx = S32(q.x);
    const S32 qy = S32(q.y);
    for (S32 dy = -Spacing; dy <= Spacing; dy += Spacing) {
        for (S32 dx = -Spacing; dx <= Spacing; dx += Spacing) {
            const F32 cx = F32(offset.x + dx + qx);
            const F32 cy = F32(offset.y + dy + qy);
            const F32 arms[2][2][2] = {{{0.0f, -F32(CornerArm)}, {F32(CornerArm), 0.0f}},
                                       {{0.0f, F32(CornerArm)}, {-F32(CornerArm), 0.0f}}};
            // One strip runs from above the corner to its right, the other from below it to its
            // left. Colour is interpolated along each, from clear at the outer ends to MarkerAlpha
            // at the corner.
            for (const auto& arm : arms) {
                glBegin(GL_LINE_STRIP);
                glColor4f(1.0f, 1.0f, 1.0f, 0.0f);
                glVertex2f(cx + arm[0][0], cy + arm[0][1]);
                glColor4f(1.0f, 1.0f, 1.0f, MarkerAlpha);
                glVertex2f(cx, cy);
                glColor4f(1.0f, 1.0f, 1.0f, 0.0f);
                glVertex2f(cx + arm[1][0], cy + arm[1][1]);
                glEnd();
            }
        }
    }
}

// Draws an open V with its tip at the control's centre. A heading of (0, 1) gives dx = 0 and dy =
// -40, which points up the screen.
void GuiTerrPreviewCtrl::renderWedge(const Point2I& offset, const Point2F& heading) {
    const F32 mx = F32(mBounds.extent.x / 2 + offset.x);
    const F32 my = F32(mBounds.extent.y / 2 + offset.y);
    const F32 dx = -WedgeLength * heading.x;
    const F32 dy = -WedgeLength * heading.y;
    // Half the opening angle is 0.5 radians, so each end sits about 0.55 of the length to the
    // side: for a heading of (0, 1) the ends are near 22 pixels left and right of the centre and
    // 40 above it.
    const F32 k = std::tan(0.5f);
    glBegin(GL_LINE_STRIP);
    glColor4f(1.0f, 0.0f, 0.0f, MarkerAlpha);
    glVertex2f(mx + dx - dy * k, my + dy + dx * k);
    glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
    glVertex2f(mx, my);
    glColor4f(1.0f, 0.0f, 0.0f, MarkerAlpha);
    glVertex2f(mx + dx + dy * k, my + dy - dx * k);
    glEnd();
}

// ---- Script methods -----------------------------------------------------------------------

ConsoleMethod(GuiTerrPreviewCtrl, reset, void, 2, 2, "()") {
    object->setRoot(Point2F(0.0f, 0.0f));
    object->setOrigin(Point2F(0.0f, 0.0f));
}

// Takes no coordinates: it folds the current origin into the root. A root of (100, 0) and an
// origin of (20, 0) become (120, 0) and (0, 0).
ConsoleMethod(GuiTerrPreviewCtrl, setRoot, void, 2, 2, "()") {
    object->commitOrigin();
}

ConsoleMethod(GuiTerrPreviewCtrl, getRoot, const char*, 2, 2, "()") {
    return Con::formatReturnText(32, "%f %f", object->root().x, flip(object->root().y));
}

ConsoleMethod(GuiTerrPreviewCtrl, setOrigin, void, 4, 4, "(x, y)") {
    object->setOrigin(Point2F(stringToFloat(argv[2]), flip(stringToFloat(argv[3]))));
}

ConsoleMethod(GuiTerrPreviewCtrl, getOrigin, const char*, 2, 2, "()") {
    return Con::formatReturnText(32, "%f %f", object->origin().x, flip(object->origin().y));
}

ConsoleMethod(GuiTerrPreviewCtrl, getValue, const char*, 2, 2, "()") {
    return Con::formatReturnText(64, "%f %f %f %f", object->root().x, flip(object->root().y),
                                 object->origin().x, flip(object->origin().y));
}

// Reads the four numbers in the order getValue writes them, so a saved value can be handed
// straight back. Numbers missing from the end count as 0, and "100 200 0 0" stores the root as
// (100, -200).
ConsoleMethod(GuiTerrPreviewCtrl, setValue, void, 3, 3, "(\"rootX rootY originX originY\")") {
    F32 a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;
    std::sscanf(argv[2], "%f %f %f %f", &a, &b, &c, &d);
    object->setRoot(Point2F(a, flip(b)));
    object->setOrigin(Point2F(c, flip(d)));
}
