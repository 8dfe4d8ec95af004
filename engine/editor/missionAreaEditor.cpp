// MissionAreaEditor: the mapping between world and canvas, the snapped area, the cursors,
// and the mouse: the hit test, dragging edges and corners, and moving the control object.
#include "editor/missionAreaEditor.h"

#include "console/consoleCall.h"
#include "core/log.h"
#include "console/consoleTypes.h"
#include "console/sim.h"
#include "console/simSet.h"
#include "game/gameConnection.h"
#include "game/missionArea.h"
#include "game/shapeBase.h"
#include "gui/guiCursor.h"
#include "terrain/terrData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

// Shows the mission area over the terrain and lets the mouse reshape it or, with editing off, move
// the player's control object. Waking finds the mission area and the terrain, and sleeping lets go
// of them. Moving, pressing and dragging first refresh the scale and offset between world and
// canvas, because hit tests and conversions read them. A press stores the part hit and the mouse
// point, and the drag events that follow work from those two. Each change of the area goes through
// setArea, which snaps it, stores it and tells script.
IMPLEMENT_CONOBJECT(MissionAreaEditor);

namespace {

// The order must match the cursor constants: onAdd puts the object named at position i into
// mCursors[i], and queryCursor picks from that array by constant.
const char* const CursorNames[MissionAreaEditor::CursorCount] = {
    "DefaultCursor",         "EditorHandCursor",     "EditorMoveCursor",
    "EditorUpDownCursor",    "EditorLeftRightCursor", "EditorDiagRightCursor",
    "EditorDiagLeftCursor",
};

// Squares along a side of every terrain.
constexpr F32 TerrainSquares = 256.0f;
// How near, in pixels, the mouse must be to a handle.
constexpr S32 HandleReach = 3;
// A control object put below the ground is lifted this far above it.
constexpr F32 LiftAboveGround = 10.0f;

// Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3, which treats both sides of the world
// origin alike.
S32 roundAway(F32 value) {
    return S32(std::lround(value));
}

// Goes to the nearest multiple of the step: 20 with step 8 is 2.5 steps, rounded to 3, giving 24.
// A step of 0 or less leaves the value as it is and avoids a division by zero.
S32 snapTo(S32 value, S32 step) {
    return step > 0 ? roundAway(F32(value) / F32(step)) * step : value;
}

// Returns the first object of the wanted type in set order, or null when the set does not exist or
// holds none.
template <class T> T* firstGhostAlways() {
    SimSet* set = Sim::ghostAlwaysSet();
    for (U32 i = 0; set && i < set->size(); ++i) {
        if (T* found = dynamic_cast<T*>(set->at(i))) {
            return found;
        }
    }
    return nullptr;
}

// Tests a square and not a circle: 3 pixels either way makes a target of 7 x 7 pixels around the
// handle.
bool near(const Point2I& point, S32 x, S32 y) {
    return std::abs(point.x - x) <= HandleReach && std::abs(point.y - y) <= HandleReach;
}

} // namespace

void MissionAreaEditor::registerFields() {
    Parent::registerFields();
    beginFieldGroup("Mirror");
    declareScalarField("enableMirroring", TypeBool, Offset(mEnableMirroring, MissionAreaEditor));
    declareScalarField("mirrorIndex", TypeS32, Offset(mMirrorIndex, MissionAreaEditor));
    declareScalarField("mirrorLineColor", TypeColorI, Offset(mMirrorLineColor, MissionAreaEditor));
    declareScalarField("mirrorArrowColor", TypeColorI,
                       Offset(mMirrorArrowColor, MissionAreaEditor));
    endFieldGroup("Mirror");
    beginFieldGroup("Misc");
    declareScalarField("handleFrameColor", TypeColorI,
                       Offset(mHandleFrameColor, MissionAreaEditor));
    declareScalarField("handleFillColor", TypeColorI, Offset(mHandleFillColor, MissionAreaEditor));
    declareScalarField("defaultObjectColor", TypeColorI,
                       Offset(mDefaultObjectColor, MissionAreaEditor));
    declareScalarField("waterObjectColor", TypeColorI,
                       Offset(mWaterObjectColor, MissionAreaEditor));
    declareScalarField("missionBoundsColor", TypeColorI,
                       Offset(mMissionBoundsColor, MissionAreaEditor));
    declareScalarField("cameraColor", TypeColorI, Offset(mCameraColor, MissionAreaEditor));
    declareScalarField("squareBitmap", TypeBool, Offset(mSquareBitmap, MissionAreaEditor));
    declareScalarField("enableEditing", TypeBool, Offset(mEnableEditing, MissionAreaEditor));
    declareScalarField("renderCamera", TypeBool, Offset(mRenderCamera, MissionAreaEditor));
    endFieldGroup("Misc");
}

// ---- Life ----------------------------------------------------------------------------------

bool MissionAreaEditor::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    // The cursor objects must exist before this control is added, since one missing name or one
    // object of another type makes onAdd fail. The two cases log different messages.
    for (U32 i = 0; i < CursorCount; ++i) {
        SimObject* object = Sim::lookupObject(CursorNames[i]);
        if (!object) {
            Con::logErrorIn(Con::LogSystem::Script,
                            "MissionAreaEditor::grabCursors: failed to find cursor '%s'.",
                            CursorNames[i]);
            return false;
        }
        mCursors[i] = dynamic_cast<GuiCursor*>(object);
        if (!mCursors[i]) {
            Con::logErrorIn(Con::LogSystem::Script,
                            "MissionAreaEditor::grabCursors: object is not a cursor '%s'.",
                            CursorNames[i]);
            return false;
        }
    }
    return true;
}

bool MissionAreaEditor::onWake() {
    if (!Parent::onWake()) {
        return false;
    }
    // Without a mission area the control has nothing to edit and refuses to wake. A missing
    // terrain is only logged: the control still wakes, but this function returns before it sets an
    // area or makes the control active.
    mMissionArea = firstGhostAlways<MissionArea>();
    if (!mMissionArea) {
        Con::logErrorIn(Con::LogSystem::General,
                        "MissionAreaEditor::onWake: no MissionArea object.");
        return false;
    }
    mTerrain = firstGhostAlways<TerrainBlock>();
    if (!mTerrain) {
        Con::logErrorIn(Con::LogSystem::General,
                        "MissionAreaEditor::onWake: no TerrainBlock object.");
        return true;
    }
    updateTerrainBitmap();
    // Passing the area back to itself snaps it to the terrain's squares and sends script its first
    // onUpdate. Both objects must already be found, as setArea does nothing without them.
    setArea(mMissionArea->getArea());
    setActive(true);
    return true;
}

// The next onWake looks both objects up again, so nothing found for one mission is carried over to
// another.
void MissionAreaEditor::onSleep() {
    mTexture = TextureHandle();
    mMissionArea = nullptr;
    mTerrain = nullptr;
    Parent::onSleep();
}

MissionArea* MissionAreaEditor::missionArea() const {
    return mMissionArea.getObject();
}

// Keeps the top-left corner in place and stretches the size so that the gaps stay constant. With
// the corner at (10, 10), a size of 700 x 500 and a parent of 800 x 600, the gaps are 90 each; a
// parent of 1000 x 700 then gives 900 x 600.
void MissionAreaEditor::onParentResized(const Point2I& oldParentExtent,
                                        const Point2I& newParentExtent) {
    // The gaps to the parent's right and bottom edges, the same for every such editor.
    static bool recorded = false;
    static Point2I gaps;
    if (!recorded) {
        recorded = true;
        gaps = oldParentExtent - (mBounds.point + mBounds.extent);
    }
    resize(mBounds.point, newParentExtent - mBounds.point - gaps);
}

// ---- The area ------------------------------------------------------------------------------

void MissionAreaEditor::setArea(const RectI& area) {
    if (!mTerrain || !mMissionArea) {
        return;
    }
    const S32 q = mTerrain->getSquareSize();
    const RectI snapped(snapTo(area.point.x, q), snapTo(area.point.y, q),
                        snapTo(area.extent.x, 2 * q), snapTo(area.extent.y, 2 * q));
    // Stored before script is called, so a handler that reads the mission area sees the same
    // snapped values as in its text argument.
    mMissionArea->setArea(snapped);
    char text[64];
    std::snprintf(text, sizeof(text), "%d %d %d %d", snapped.point.x, snapped.point.y,
                  snapped.extent.x, snapped.extent.y);
    Con::executeObjectMethod(this, 2, "onUpdate", text);
}

// Works out scale and offset so that the terrain's corner falls on the control's corner in canvas
// coordinates, the ones mouse events use. With 8 unit squares, a 512 pixel control and a terrain
// at -1024, the scale is 512 / 2048 = 0.25 and the offset is the corner plus 256. Without a
// terrain the old mapping stays.
void MissionAreaEditor::updateMapping() {
    if (!mTerrain) {
        return;
    }
    const Point2I corner = toCanvasPoint(Point2I(0, 0));
    Point2I extent = mBounds.extent;
    if (mSquareBitmap) {
        // The shorter side is used for both axes, so world distances look the same in x and y and
        // the rest of the control is left over.
        extent.x = extent.y = std::min(extent.x, extent.y);
    }
    const F32 side = F32(mTerrain->getSquareSize()) * TerrainSquares;
    mScale = Point2F(F32(extent.x) / side, F32(extent.y) / side);
    const Point3F position = mTerrain->getPosition();
    mOffset = Point2F(F32(corner.x) - position.x * mScale.x,
                      F32(corner.y) - position.y * mScale.y);
}

Point2F MissionAreaEditor::worldToScreen(const Point2F& world) const {
    return Point2F(mScale.x * world.x + mOffset.x, mScale.y * world.y + mOffset.y);
}

// The exact inverse of worldToScreen. It divides by the scale, so updateMapping must have run with
// a terrain and a control of non-zero size.
Point2F MissionAreaEditor::screenToWorld(const Point2F& screen) const {
    return Point2F((screen.x - mOffset.x) / mScale.x, (screen.y - mOffset.y) / mScale.y);
}

// Rounds both corners and takes their difference, so the far edge lands where its own world point
// does. Corners at 10.4 and 20.6 give 10 and 21, a width of 11, where rounding the width alone
// would give 10. The caller must have checked mMissionArea.
RectI MissionAreaEditor::areaOnScreen() const {
    const RectI& area = mMissionArea->getArea();
    const Point2F a = worldToScreen(Point2F(F32(area.point.x), F32(area.point.y)));
    const Point2F b = worldToScreen(Point2F(F32(area.point.x + area.extent.x),
                                            F32(area.point.y + area.extent.y)));
    const S32 x0 = roundAway(a.x);
    const S32 y0 = roundAway(a.y);
    return RectI(x0, y0, roundAway(b.x) - x0, roundAway(b.y) - y0);
}

// ---- Mouse ---------------------------------------------------------------------------------

S32 MissionAreaEditor::hitTest(const Point2I& point) const {
    if (!editingOn() || !mMissionArea) {
        return HitNone;
    }
    const RectI r = areaOnScreen();
    const S32 x0 = r.point.x;
    const S32 y0 = r.point.y;
    // The last pixel inside the rectangle, so the handles sit on the visible edge: a left edge of
    // 100 and a width of 50 give 149, with the middle handle at 124.
    const S32 x1 = x0 + r.extent.x - 1;
    const S32 y1 = y0 + r.extent.y - 1;
    const S32 mx = (x0 + x1) / 2;
    const S32 my = (y0 + y1) / 2;
    const struct {
        S32 x, y, code;
    } handles[] = {{x0, y0, HitTop | HitLeft},     {mx, y0, HitTop},
                   {x1, y0, HitTop | HitRight},    {x0, y1, HitBottom | HitLeft},
                   {mx, y1, HitBottom},            {x1, y1, HitBottom | HitRight},
                   {x0, my, HitLeft},              {x1, my, HitRight}};
    // Handles come before the interior because they overlap it. When a small area brings several
    // within reach, the first in the list wins.
    for (const auto& handle : handles) {
        if (near(point, handle.x, handle.y)) {
            return handle.code;
        }
    }
    if (point.x >= x0 && point.x < x0 + r.extent.x && point.y >= y0 &&
        point.y < y0 + r.extent.y) {
        return HitInside;
    }
    return HitNone;
}

// Opposite corners share a diagonal cursor because they are dragged along the same line. Anything
// not listed, HitNone included, gets the default cursor.
void MissionAreaEditor::setCursorFor(S32 code) {
    switch (code) {
    case HitLeft:
    case HitRight:
        mCurrentCursor = LeftRightCursor;
        break;
    case HitTop:
    case HitBottom:
        mCurrentCursor = UpDownCursor;
        break;
    case HitInside:
        mCurrentCursor = HandCursor;
        break;
    case HitTop | HitLeft:
    case HitBottom | HitRight:
        mCurrentCursor = DiagLeftCursor;
        break;
    case HitTop | HitRight:
    case HitBottom | HitLeft:
        mCurrentCursor = DiagRightCursor;
        break;
    default:
        mCurrentCursor = DefaultCursor;
    }
}

// Only reports the choice that the mouse handlers left in mCurrentCursor, so a handler that
// changes the hit code should update the cursor as well.
void MissionAreaEditor::queryCursor(GuiCursor*& cursor, bool& showCursor, const GuiEvent& event) {
    cursor = mCursors[mCurrentCursor].getObject();
    showCursor = true;
}

void MissionAreaEditor::onMouseMove(const GuiEvent& event) {
    if (!mMissionArea) {
        return;
    }
    updateMapping();
    mHitCode = hitTest(event.mousePoint);
    setCursorFor(mHitCode);
}

// Repeats the hit test at the release point, which ends the drag and turns the move cursor back
// into the one for whatever lies there now.
void MissionAreaEditor::onMouseUp(const GuiEvent& event) {
    onMouseMove(event);
}

void MissionAreaEditor::onMouseEnter(const GuiEvent& event) {
    mHitCode = HitNone;
    mCurrentCursor = DefaultCursor;
}

// Forgets the hit, so a drag event that arrives without a new move or press changes nothing.
void MissionAreaEditor::onMouseLeave(const GuiEvent& event) {
    mHitCode = HitNone;
    mCurrentCursor = DefaultCursor;
}

void MissionAreaEditor::onMouseDown(const GuiEvent& event) {
    if (!mMissionArea) {
        return;
    }
    updateMapping();
    // With editing off, a click places the control object and leaves the hit code and the last
    // mouse point alone, so no area drag starts from it.
    if (!editingOn()) {
        moveControlObject(event.mousePoint);
        return;
    }
    mHitCode = hitTest(event.mousePoint);
    // The hand shown while hovering changes to the move cursor for the length of the press;
    // dragging leaves the cursor alone.
    if (mHitCode == HitInside) {
        mCurrentCursor = MoveCursor;
    }
    mLastMousePoint = event.mousePoint;
}

// Moves the object the local client controls to the clicked spot. Only the position column of its
// transform is replaced, so its rotation is kept, and so is its height unless that would be
// underground.
void MissionAreaEditor::moveControlObject(const Point2I& point) {
    auto* connection = dynamic_cast<GameConnection*>(NetConnection::getLocalClientConnection());
    ShapeBase* object = connection ? connection->getControlObject() : nullptr;
    if (!object) {
        Con::logErrorIn(Con::LogSystem::General,
                        "MissionAreaEditor::setControlObjPos: could not get a control object!");
        return;
    }
    const Point2F world = screenToWorld(Point2F(F32(point.x), F32(point.y)));
    Matrix44F transform = object->getTransform();
    Point3F position;
    transform.getColumn(3, position);
    position.x = world.x;
    position.y = world.y;
    F32 ground = 0.0f;
    if (mTerrain) {
        const Point3F origin = mTerrain->getPosition();
        // heightAt works relative to the terrain, so the terrain's position is taken off x and y
        // and its z added back to the result. With ground at 50 and the terrain at z = 0, an
        // object at 30 is lifted to 60, while one at 55 stays. If no height is found, z is left
        // alone.
        if (mTerrain->heightAt(Point2F(world.x - origin.x, world.y - origin.y), &ground) &&
            position.z < ground + origin.z) {
            position.z = ground + origin.z + LiftAboveGround;
        }
    }
    transform.setColumn(3, position);
    object->setTransform(transform);
}

// Applies the mouse movement since the last event to the area in screen space, then converts the
// result back and passes it to setArea. The unrounded corners are used here, so pixel rounding
// does not creep into the area while it is dragged.
void MissionAreaEditor::onMouseDragged(const GuiEvent& event) {
    if (!mMissionArea || mHitCode == HitNone) {
        return;
    }
    updateMapping();
    const RectI& area = mMissionArea->getArea();
    const Point2F a = worldToScreen(Point2F(F32(area.point.x), F32(area.point.y)));
    const Point2F b = worldToScreen(Point2F(F32(area.point.x + area.extent.x),
                                            F32(area.point.y + area.extent.y)));
    F32 x = a.x;
    F32 y = a.y;
    F32 w = b.x - a.x;
    F32 h = b.y - a.y;
    F32 dx = F32(event.mousePoint.x - mLastMousePoint.x);
    F32 dy = F32(event.mousePoint.y - mLastMousePoint.y);
    if (mHitCode == HitInside) {
        x += dx;
        y += dy;
    }
    if (mHitCode & HitLeft) {
        // The left edge stops one pixel short of the right one, and x and w change together so
        // that the right edge stays put. With w = 40 and dx = 50, dx becomes 39 and the width 1.
        dx = std::min(dx, w - 1.0f);
        x += dx;
        w -= dx;
    }
    if (mHitCode & HitRight) {
        // Only the width changes, so the left edge stays put. Dragging past it would give zero or
        // less, for example 40 - 50, and the width is held at 1 so that the area never turns
        // inside out.
        w = w + dx <= 0.0f ? 1.0f : w + dx;
    }
    // A separate test and not an else, because a corner's code carries two bits and must move both
    // of its edges.
    if (mHitCode & HitTop) {
        dy = std::min(dy, h - 1.0f);
        y += dy;
        h -= dy;
    }
    if (mHitCode & HitBottom) {
        h = h + dy <= 0.0f ? 1.0f : h + dy;
    }
    // Both corners go back through the mapping, and the extent is rounded from their exact
    // difference. Rounding to whole squares is left to setArea.
    const Point2F c0 = screenToWorld(Point2F(x, y));
    const Point2F c1 = screenToWorld(Point2F(x + w, y + h));
    setArea(RectI(roundAway(c0.x), roundAway(c0.y), roundAway(c1.x - c0.x),
                  roundAway(c1.y - c0.y)));
    // Movement is measured from event to event and not from the press, so this point has to
    // advance after each drag or the same distance would be applied again.
    mLastMousePoint = event.mousePoint;
}
