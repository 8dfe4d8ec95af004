// The world editor's axis gizmo: its place, axes and length, which axis the mouse ray meets,
// and its lines and letters.
#include "editor/worldEditor.h"

#include "dgl/draw2D.h"
#include "dgl/gFont.h"
#include "game/gameConnection.h"
#include "game/shapeBase.h"
#include "gui/guiControlProfile.h"
#include "math/mPlane.h"
#include "platform/glEntryTable.h"
#include "platform/inputEvent.h"

#include <cmath>

namespace {

// Places, sizes, hit-tests and draws a three-axis handle at the centre of the selection.
// updateGizmo sets the origin, axes and length, which the other methods read, so it has to run
// after the selection or its transforms change. gizmoHitTest measures the length again from the
// camera's eye and records the axis under the mouse ray in mGizmoAxis. renderGizmo draws that axis
// highlighted, and renderGizmoLabels puts a letter at the projected tip of each axis. A locked
// member turns the short axes and the letter boxes red.
constexpr F32 WorldEditorGizmoCameraStepSeconds = 0.032f;
// The faint axis lines reach this far each way.
constexpr F32 FarAxisLength = 1000.0f;
// Indexed by axis, like AxisLetters; row 0 is red and also serves as the colour of locked letter
// boxes.
const U8 AxisColours[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
const char* const AxisLetters[3] = {"x", "y", "z"};

// The world length that spans axisGizmoMaxScreenLen pixels at the distance (90 degree view).
F32 lengthAt(F32 distance, S32 maxScreenLength, S32 widthPixels) {
    // A control with no width yet would divide by zero; a zero length collapses the gizmo to its
    // origin instead.
    if (widthPixels <= 0) {
        return 0.0f;
    }
    // The length grows linearly with distance, so the gizmo keeps about the same size on screen.
    // The tangent is about 1: distance 50, 200 pixels and a width of 800 give 12.5.
    return distance * F32(maxScreenLength) / F32(widthPixels) * std::tan(0.78539816f);
}

} // namespace

void WorldEditor::updateGizmo() {
    if (mSelection->size() == 0) {
        return;
    }
    // Members can be moved by code that does not go through the selection, which leaves the cached
    // means stale, so they are dropped before the centre is read.
    mSelection->invalidateCentroid();
    mGizmoOrigin = selectionCentre();
    // Only a single object can show its own axes. Several objects have no common orientation, and
    // Shift in Move mode asks for world axes; in Rotate or Scale mode Shift makes no difference
    // here.
    const bool worldAxes = mSelection->size() != 1 ||
                           (mMode == Move && (mLastEvent.modifier & InputEvent::Shift));
    for (U32 axis = 0; axis < 3; ++axis) {
        if (worldAxes) {
            // The comparisons become 0 or 1, so axis 1 gives (0, 1, 0).
            mGizmoAxes[axis].set(axis == 0, axis == 1, axis == 2);
        } else {
            (*mSelection)[0]->getTransform().getColumn(axis, mGizmoAxes[axis]);
            mGizmoAxes[axis].normalizeIfLong();
        }
    }
    auto* connection = dynamic_cast<GameConnection*>(NetConnection::getLocalClientConnection());
    // Without a local connection or a control object the previous length stays in force.
    if (ShapeBase* control = connection ? connection->getControlObject() : nullptr) {
        mGizmoLength = lengthAt((mGizmoOrigin - control->getPosition()).length(),
                                axisGizmoMaxScreenLen, getExtent().x);
    }
}

// Tests a flat rectangle around each axis, turned towards the eye as far as the axis allows. Axes
// are tried in x, y, z order and the first hit wins, even if a later one is nearer. A true result
// also means that the selection is not empty, which mouseDown3D relies on.
bool WorldEditor::gizmoHitTest(const EditorMouseEvent3D& event) {
    GameConnection* server = GameConnection::getConnectionToServer();
    Matrix44F camera;
    if (!axisGizmoActive || mSelection->size() == 0 || !server ||
        !server->getControlCameraTransform(WorldEditorGizmoCameraStepSeconds, &camera)) {
        return false;
    }
    Point3F eye;
    camera.getColumn(3, eye);
    mGizmoLength = lengthAt((mGizmoOrigin - eye).length(), axisGizmoMaxScreenLen, getExtent().x);
    // Cleared only after the early return above, so a call that stops there keeps the previous
    // axis.
    mGizmoAxis = -1;
    Point3F toOrigin = mGizmoOrigin - eye;
    toOrigin.normalizeIfLong();
    const Point3F end = event.pos + event.vec * projectDistance;
    for (U32 axis = 0; axis < 3; ++axis) {
        const Point3F& a = mGizmoAxes[axis];
        Point3F across;
        mCrossProduct(toOrigin, a, across);
        Point3F normal;
        // across is perpendicular to the view direction and the axis; crossing it with the axis
        // again gives the normal of the plane that holds both, which is the plane of the
        // rectangle.
        mCrossProduct(across, a, normal);
        // An axis seen end on has no face to hit; the test stops there.
        if (normal.isNearlyZero()) {
            return false;
        }
        Plane3F plane;
        plane.setFromPointNormal(mGizmoOrigin, normal);
        const F32 t = plane.segmentFraction(event.pos, end);
        // A fraction outside 0 to 1 puts the plane behind the ray's start or beyond
        // projectDistance.
        if (t < 0.0f || t > 1.0f) {
            continue;
        }
        const Point3F point = event.pos + (end - event.pos) * t;
        // For an axis square to the view, across has length 1, so a gizmo of length 10 gets a
        // strip reaching 1 to each side; the strip narrows as the axis turns towards the eye.
        const Point3F side = across * (0.1f * mGizmoLength);
        const Point3F reach = a * mGizmoLength;
        const Point3F corners[4] = {mGizmoOrigin + side, mGizmoOrigin + side + reach,
                                    mGizmoOrigin - side + reach, mGizmoOrigin - side};
        bool inside = true;
        for (U32 k = 0; k < 4 && inside; ++k) {
            const Point3F& next = corners[(k + 1) % 4];
            // The point must not lie past the end of any edge, and the four edge directions
            // together bound the rectangle. With length 10, a point 11 along the axis is 1 past
            // the first edge's end, so the product is positive and the point is outside.
            inside = mDot(next - corners[k], point - next) <= 0.0f;
        }
        if (inside) {
            mGizmoAxis = S32(axis);
            return true;
        }
    }
    return false;
}

void WorldEditor::renderGizmo() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_LINE_STIPPLE);
    // The first pass draws wide lines that the depth test hides behind geometry; the second draws
    // thin ones without it, so the axes still show through objects.
    for (U32 pass = 0; pass < 2; ++pass) {
        if (pass == 0) {
            glLineWidth(6.0f);
            glEnable(GL_CULL_FACE);
            glEnable(GL_DEPTH_TEST);
            glLineStipple(1, 0xFFFF);
        } else {
            glLineWidth(1.0f);
            glDisable(GL_CULL_FACE);
            glDisable(GL_DEPTH_TEST);
            // One clear bit in sixteen leaves a one pixel gap in every sixteen.
            glLineStipple(1, 0xFFFE);
        }
        glBegin(GL_LINES);
        for (U32 axis = 0; axis < 3; ++axis) {
            glColor4ub(AxisColours[axis][0], AxisColours[axis][1], AxisColours[axis][2], 80);
            for (F32 sign : {1.0f, -1.0f}) {
                const Point3F far = mGizmoOrigin + mGizmoAxes[axis] * (FarAxisLength * sign);
                glVertex3f(mGizmoOrigin.x, mGizmoOrigin.y, mGizmoOrigin.z);
                glVertex3f(far.x, far.y, far.z);
            }
        }
        glEnd();
    }
    glDisable(GL_LINE_STIPPLE);
    glDisable(GL_DEPTH_TEST);
    glLineWidth(3.0f);
    const bool locked = anySelectedLocked();
    glBegin(GL_LINES);
    for (U32 axis = 0; axis < 3; ++axis) {
        // Locked is tested first, so it overrides the highlight. With mGizmoAxis at -1 no axis
        // matches and all keep their own colours.
        if (locked) {
            glColor4ub(255, 0, 0, 255);
        } else if (S32(axis) == mGizmoAxis) {
            glColor4ub(255, 255, 0, 255);
        } else {
            glColor4ub(AxisColours[axis][0], AxisColours[axis][1], AxisColours[axis][2], 255);
        }
        const Point3F tip = mGizmoOrigin + mGizmoAxes[axis] * mGizmoLength;
        glVertex3f(mGizmoOrigin.x, mGizmoOrigin.y, mGizmoOrigin.z);
        glVertex3f(tip.x, tip.y, tip.z);
    }
    glEnd();
    glEnable(GL_DEPTH_TEST);
    glLineWidth(1.0f);
}

void WorldEditor::renderGizmoLabels() {
    GFont* font = getProfile() ? getProfile()->getFont() : nullptr;
    const bool locked = anySelectedLocked();
    for (U32 axis = 0; axis < 3; ++axis) {
        Point3F screen;
        // A tip that cannot be projected has no screen position, so its letter is skipped.
        if (!projectToScreen(mGizmoOrigin + mGizmoAxes[axis] * mGizmoLength, &screen)) {
            continue;
        }
        const S32 x = S32(std::lround(screen.x));
        const S32 y = S32(std::lround(screen.y));
        // Without a font the box is still drawn, one unit high, and the letter is left out.
        const S32 height = font ? S32(font->fontHeight) : 0;
        const U8* colour = AxisColours[locked ? 0 : axis];
        Draw2D::solidRect(Point2I(x - 3, y + 2), Point2I(x + 8, y + height + 3),
                          ColorI(colour[0], colour[1], colour[2], 255));
        Draw2D::rect(Point2I(x - 3, y + 2), Point2I(x + 8, y + height + 3), ColorI(0, 0, 0, 255));
        if (font) {
            Draw2D::setTint(ColorF(0, 0, 0, 1));
            Draw2D::text(font, Point2I(x, y), AxisLetters[axis]);
        }
    }
}
