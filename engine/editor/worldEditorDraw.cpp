// The world editor's display: boxes of selected, dragged, hovered and hidden objects with
// their internal grids, the face to scale, the gizmo, the box around the whole selection and
// the plane at its centre; then handles, labels, the popup and the drag rectangle.
#include "editor/worldEditor.h"

#include "console/sim.h"
#include "console/simSet.h"
#include "dgl/draw2D.h"
#include "dgl/gFont.h"
#include "dgl/textureManager.h"
#include "game/gameConnection.h"
#include "game/shapeBase.h"
#include "gui/guiControlProfile.h"
#include "gui/guiCursor.h"
#include "math/mQuat.h"
#include "platform/glEntryTable.h"
#include "core/stringTable.h"
#include "sim/container.h"

#include <cmath>
#include <cstdio>

namespace {

// Corners are indexed by bits: x = 4, y = 2, z = 1 (set: maximum).
const U32 WorldEditorDrawFaceCorners[6][4] = {
    {0, 2, 3, 1}, {7, 6, 4, 5}, {0, 1, 5, 4}, {7, 3, 2, 6}, {0, 4, 6, 2}, {7, 5, 1, 3},
};
// One row for each face, in the order of WorldEditorDrawFaceCorners: red for the x faces, green
// for y, blue for z, with the maximum side brighter than the minimum side. These paler shades fill
// the pass drawn without the depth test, OuterShades the depth-tested one. Reordering the face
// table means reordering both.
const U8 InnerShades[6][3] = {
    {151, 111, 111}, {218, 111, 111}, {111, 151, 111},
    {111, 218, 111}, {111, 111, 151}, {111, 111, 218},
};
const U8 OuterShades[6][3] = {
    {100, 40, 40}, {200, 40, 40}, {40, 100, 40}, {40, 200, 40}, {40, 40, 100}, {40, 40, 200},
};
// More lines than this in an internal grid widen its spacing.
constexpr S32 GridLineLimit = 3000;

void worldEditorDrawVertex(const Point3F& p) {
    glVertex3f(p.x, p.y, p.z);
}

// Corner 5, for example, has bits 4 and 1 set, so it is (max.x, min.y, max.z). The result is in
// the space of the box passed in; callers with an object box still have to scale and transform it.
void cornersOf(const Box3F& box, Point3F* corners) {
    for (U32 i = 0; i < 8; ++i) {
        corners[i].set((i & 4) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y,
                       (i & 1) ? box.max.z : box.min.z);
    }
}

// Every edge belongs to two faces, so the six loops draw each of the twelve edges twice. With
// blending on, a translucent colour therefore comes out denser than its alpha alone suggests.
void outlines(const Point3F* corners) {
    for (const auto& face : WorldEditorDrawFaceCorners) {
        glBegin(GL_LINE_LOOP);
        for (U32 corner : face) {
            worldEditorDrawVertex(corners[corner]);
        }
        glEnd();
    }
}

// Sets its own colour for each face, so the caller's current colour is lost afterwards. The alpha
// is narrowed to a byte and has to lie within 0 to 255.
void fills(const Point3F* corners, const U8 (*shades)[3], S32 alpha) {
    for (U32 f = 0; f < 6; ++f) {
        glColor4ub(shades[f][0], shades[f][1], shades[f][2], U8(alpha));
        glBegin(GL_QUADS);
        for (U32 corner : WorldEditorDrawFaceCorners[f]) {
            worldEditorDrawVertex(corners[corner]);
        }
        glEnd();
    }
}

} // namespace

// Draws the box twice: first without the depth test, so that parts behind other geometry show,
// then with it in full strength and with thicker lines. On return the depth test, depth writes and
// blending are on and face culling is off, whatever faceAlpha was; code that draws next has to
// allow for that.
void WorldEditor::renderObjectBox(SceneObject* object, const ColorI& colour, S32 faceAlpha) {
    glDisable(GL_CULL_FACE);
    Point3F corners[8];
    cornersOf(object->getObjBox(), corners);
    const Point3F& scale = object->getScale();
    // The scale applies along the object's own axes, so it must come before the transform. From
    // here on the corners are in world space, which the internal grid relies on.
    for (Point3F& corner : corners) {
        corner.set(corner.x * scale.x, corner.y * scale.y, corner.z * scale.z);
        object->getTransform().transformPointInPlace(corner);
    }
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    // Hidden edges show through, fainter.
    glDisable(GL_DEPTH_TEST);
    // Three quarters of the alpha: 255 gives 191, and the 15 used for hidden objects gives 11.
    glColor4ub(colour.red, colour.green, colour.blue, U8(colour.alpha * 3 / 4));
    outlines(corners);
    if (faceAlpha >= 1) {
        glEnable(GL_CULL_FACE);
        // Depth writes stay off while the translucent faces are drawn, so that they don't block
        // what is drawn behind them later. They must be switched on again after each fill.
        glDepthMask(GL_FALSE);
        // A faceAlpha of 100 becomes 80 here. Culling is on for this pass only, so each face is
        // filled from one side, while the later pass fills both.
        fills(corners, InnerShades, faceAlpha * 4 / 5);
        glDepthMask(GL_TRUE);
    }
    glLineWidth(3.0f);
    glEnable(GL_DEPTH_TEST);
    glColor4ub(colour.red, colour.green, colour.blue, colour.alpha);
    outlines(corners);
    if (faceAlpha >= 1) {
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        fills(corners, OuterShades, faceAlpha);
        glDepthMask(GL_TRUE);
    }
    glLineWidth(1.0f);
    glEnable(GL_BLEND);
    for (U32 axis = 0; axis < 3; ++axis) {
        if (internalGridAxis[axis]) {
            renderInternalGrid(object, corners, axis);
        }
    }
}

// Fills the box with lines parallel to the axis, running from the minimum face to the maximum face
// and starting at grid points on the minimum face. The corners are already in world space, so the
// spacing is in world units whatever the object's scale. A spacing below 0.001 draws nothing and
// leaves mLastGridLines as it was.
void WorldEditor::renderInternalGrid(SceneObject* object, const Point3F* corners, U32 axis) {
    F32 spacing = object->editorGridSpacing();
    if (spacing < 0.001f) {
        return;
    }
    // The -axis face is face 2 * axis, the +axis face the next; a corner's bit for the axis
    // carries it across.
    const U32* face = WorldEditorDrawFaceCorners[axis * 2];
    // Gives 4, 2 and 1 for x, y and z, matching the corner bits. For x the face starts at corner
    // 0, its edges lead to corners 2 and 1, and the depth leads to corner 4.
    const U32 across = 4u >> axis;
    const Point3F origin = corners[face[0]];
    const Point3F edge1 = corners[face[1]] - origin;
    const Point3F edge2 = corners[face[3]] - origin;
    const Point3F depth = corners[face[0] | across] - origin;
    // The extra one is the line at the origin itself: an edge of 25 with a spacing of 10 gives 3
    // rows, at 0, 10 and 20. The far edge gets a line only when the length is a multiple of the
    // spacing.
    S32 rows = S32(edge1.length() / spacing) + 1;
    S32 columns = S32(edge2.length() / spacing) + 1;
    // Each round widens the spacing by a tenth. A face of 100 by 100 with a spacing of 1 starts at
    // 101 * 101 = 10201 lines and stops after seven rounds, at a spacing of about 1.95 and 52 * 52
    // = 2704 lines.
    while (rows * columns > GridLineLimit) {
        spacing *= 1.1f;
        rows = S32(edge1.length() / spacing) + 1;
        columns = S32(edge2.length() / spacing) + 1;
    }
    // A flat box has an edge of length zero; dividing by it is avoided, and the zero step goes
    // with a single row.
    const Point3F step1 = edge1.length() > 0 ? edge1 * (spacing / edge1.length()) : edge1;
    const Point3F step2 = edge2.length() > 0 ? edge2 * (spacing / edge2.length()) : edge2;
    glBegin(GL_LINES);
    for (S32 r = 0; r < rows; ++r) {
        for (S32 c = 0; c < columns; ++c) {
            const Point3F start = origin + step1 * F32(r) + step2 * F32(c);
            // The colour is set per vertex, so a line runs from dark at the minimum face to pale
            // at the maximum face, which shows its direction.
            glColor4ub(0, 0, 0, 120);
            worldEditorDrawVertex(start);
            glColor4ub(200, 240, 255, 200);
            worldEditorDrawVertex(start + depth);
        }
    }
    glEnd();
    mLastGridLines = U32(rows * columns);
}

// Joins the members' world boxes into one box aligned with the world axes. It reads member 0 at
// once, so the selection must not be empty; renderEditorScene checks this before the call.
void WorldEditor::drawSelectionBox() {
    Box3F box = (*mSelection)[0]->getWorldBox();
    for (U32 i = 1; i < mSelection->size(); ++i) {
        box.min.keepMinimum((*mSelection)[i]->getWorldBox().min);
        box.max.keepMaximum((*mSelection)[i]->getWorldBox().max);
    }
    Point3F corners[8];
    cornersOf(box, corners);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const ColorI& c = selectionBoxColor;
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_LINE_STIPPLE);
    glLineStipple(1, 0xFFFF);
    glColor4ub(c.red, c.green, c.blue, U8(c.alpha / 4));
    outlines(corners);
    glDisable(GL_LINE_STIPPLE);
    glEnable(GL_DEPTH_TEST);
    glLineWidth(3.0f);
    glColor4ub(c.red, c.green, c.blue, c.alpha);
    outlines(corners);
    glLineWidth(1.0f);
}

// Draws a horizontal square of side planeDim through the centre, and grid lines on it. The lines
// lie on world multiples of gridSize rather than being measured from the centre, so they stay put
// while the selection moves between them.
void WorldEditor::drawPlane(const Point3F& centre) {
    if (!renderPlane && !renderPlaneHashes) {
        return;
    }
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4ub(gridColor.red, gridColor.green, gridColor.blue, gridColor.alpha);
    const F32 half = planeDim / 2.0f;
    if (renderPlane) {
        glBegin(GL_QUADS);
        glVertex3f(centre.x - half, centre.y - half, centre.z);
        glVertex3f(centre.x + half, centre.y - half, centre.z);
        glVertex3f(centre.x + half, centre.y + half, centre.z);
        glVertex3f(centre.x - half, centre.y + half, centre.z);
        glEnd();
    }
    if (renderPlaneHashes) {
        // Raised slightly so that the lines don't fight with the plane for the same depth.
        const F32 height = centre.z + 0.001f;
        glBegin(GL_LINES);
        if (gridSize.x > 0.0f) {
            const S32 count = S32(std::lround(planeDim / gridSize.x));
            // With a centre of 13, planeDim 500 and a grid of 10, the plane starts at -237 and the
            // first line is rounded down to -240. The count is 50, so 51 lines run from -240 to
            // 260.
            const F32 first = std::floor((centre.x - half) / gridSize.x) * gridSize.x;
            for (S32 i = 0; i <= count; ++i) {
                const F32 x = first + F32(i) * gridSize.x;
                glVertex3f(x, centre.y - half, height);
                glVertex3f(x, centre.y + half, height);
            }
        }
        if (gridSize.y > 0.0f) {
            const S32 count = S32(std::lround(planeDim / gridSize.y));
            const F32 first = std::floor((centre.y - half) / gridSize.y) * gridSize.y;
            for (S32 i = 0; i <= count; ++i) {
                const F32 y = first + F32(i) * gridSize.y;
                glVertex3f(centre.x - half, y, height);
                glVertex3f(centre.x + half, y, height);
            }
        }
        glEnd();
    }
    glDisable(GL_BLEND);
}

// The default selectType of -1 turns into a mask with all bits set. The lambda captures nothing,
// so the vector reaches it through the user pointer.
std::vector<SceneObject*> WorldEditor::shownObjects() {
    std::vector<SceneObject*> objects;
    Container::serverContainer().visitObjectsOfType(
        U32(selectType),
        [](SceneObject* object, void* user) { static_cast<std::vector<SceneObject*>*>(user)->push_back(object); },
        &objects);
    std::vector<SceneObject*> shown;
    for (SceneObject* object : objects) {
        if (!isIgnored(object)) {
            shown.push_back(object);
        }
    }
    return shown;
}

// Draws the 3-D parts with the depth test on, then turns it off for the flat parts. Besides
// drawing, it rebuilds the drag selection from the projected centres, so the boxes drawn for that
// selection come from the previous frame's result.
void WorldEditor::renderEditorScene(const RectI& updateRect) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    mLastPathArrows = 0;
    if (auto* mission = dynamic_cast<SimSet*>(Sim::lookupObject("MissionGroup"))) {
        renderPaths(mission);
    }
    SceneObject* over = mMouseOverObject.getObject();
    for (U32 i = 0; i < mSelection->size(); ++i) {
        // The hovered object is left to the block below, which gives it its own colour; drawing it
        // here too would blend two boxes over each other.
        if ((*mSelection)[i] != over) {
            renderObjectBox((*mSelection)[i], objSelectColor, objSelectFillAlpha);
        }
    }
    for (U32 i = 0; i < mDragSelection->size(); ++i) {
        renderObjectBox((*mDragSelection)[i], objSelectColor, 0);
    }
    if (over) {
        if (mSelection->contains(over)) {
            renderObjectBox(over, objMouseOverSelectColor, objSelectFillAlpha);
        } else {
            renderObjectBox(over, objMouseOverColor, 0);
        }
        if (mMode == Scale && !mGizmoHit && mSelection->size() == 1) {
            renderFaceHighlight(over);
        }
    }
    if (mSelection->size() > 0) {
        if (axisGizmoActive) {
            // The gizmo is updated before it is drawn, and the labels further down depend on the
            // same condition, so they appear only in frames where this ran.
            updateGizmo();
            renderGizmo();
        }
        if (renderSelectionBox) {
            drawSelectionBox();
        }
        drawPlane(selectionCentre());
    }
    const std::vector<SceneObject*> shown = shownObjects();
    for (SceneObject* object : shown) {
        if (fieldIsTrue(object, "noShow")) {
            renderObjectBox(object, ColorI(255, 255, 255, 15), 10);
        }
    }
    glDisable(GL_DEPTH_TEST);

    Draw2D::setViewArea(updateRect);
    if (mSelection->size() > 0 && axisGizmoActive) {
        renderGizmoLabels();
    }
    // Emptied and refilled each frame while the rectangle is active, so objects that fall outside
    // it again drop out. Without a rectangle the set is left alone.
    if (mDragRectActive) {
        mDragSelection->clear();
    }
    for (SceneObject* object : shown) {
        const Point3F centre = objectsUseBoxCenter ? boxCentre(object) : object->getPosition();
        Point3F screen;
        // An object whose centre doesn't project gets no handle or label and can't join the drag
        // selection.
        if (!projectToScreen(centre, &screen)) {
            continue;
        }
        const Point2I at(S32(screen.x), S32(screen.y));
        // Only the centre point counts, not the object's extent. The left and top edges are
        // inside, the right and bottom ones outside: a rectangle at x 100 with width 50 takes 100
        // to 149. Objects already selected are not added.
        if (mDragRectActive && !mSelection->contains(object) && at.x >= mDragRect.point.x &&
            at.x < mDragRect.point.x + mDragRect.extent.x && at.y >= mDragRect.point.y &&
            at.y < mDragRect.point.y + mDragRect.extent.y) {
            mDragSelection->add(object);
        }
        renderObjectFace(object, at);
    }
    mLastPopupText.clear();
    if (showMousePopupInfo && mMouseDown) {
        renderPopup();
    }
    if (mDragRectActive) {
        Draw2D::frameRect(mDragRect, dragRectColor);
    }
}

// Computes the same world corners as renderObjectBox and fills the one face the last hit's normal
// points through. The numbering used by faceOfNormal has to match WorldEditorDrawFaceCorners.
// Culling and the depth test are both on afterwards.
void WorldEditor::renderFaceHighlight(SceneObject* object) {
    Point3F corners[8];
    cornersOf(object->getObjBox(), corners);
    const Point3F& scale = object->getScale();
    for (Point3F& corner : corners) {
        corner.set(corner.x * scale.x, corner.y * scale.y, corner.z * scale.z);
        object->getTransform().transformPointInPlace(corner);
    }
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const ColorI& c = faceSelectColor;
    glColor4ub(c.red, c.green, c.blue, c.alpha);
    glBegin(GL_QUADS);
    for (U32 corner : WorldEditorDrawFaceCorners[faceOfNormal(object, mHitInfo.normal)]) {
        worldEditorDrawVertex(corners[corner]);
    }
    glEnd();
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
}

// Returns an empty string when no case applies. Moving reports the centre of the whole selection
// and only during a drag; rotating and scaling need exactly one selected object, with the mouse
// over it.
std::string WorldEditor::popupText() {
    char text[256] = {};
    SceneObject* over = mMouseOverObject.getObject();
    const bool oneUnderMouse =
        mSelection->size() == 1 && over && (*mSelection)[0] == over;
    if (mMode == Move && mDragging && mSelection->size() > 0) {
        const Point3F centre = selectionCentre();
        std::snprintf(text, sizeof(text), "x: %0.3f, y: %0.3f, z: %0.3f", centre.x, centre.y,
                      centre.z);
    } else if (mMode == Rotate && oneUnderMouse) {
        AngleAxis4F turn;
        turn.setFromMatrix(over->getTransform());
        // The angle is converted from radians to degrees: 1.5708 is shown as 90.000.
        std::snprintf(text, sizeof(text), "x: %0.3f, y: %0.3f, z: %0.3f, a: %0.3f", turn.axis.x,
                      turn.axis.y, turn.axis.z, turn.angle * 57.29577951f);
    } else if (mMode == Scale && oneUnderMouse) {
        const Box3F& box = over->getObjBox();
        const Point3F& scale = over->getScale();
        // Sizes are the object box's extents times the scale, so a box from -1 to 1 in x with a
        // scale of 2.5 shows a w of 5.000. A rotation doesn't change them.
        std::snprintf(text, sizeof(text), "w: %0.3f, h: %0.3f, d: %0.3f",
                      (box.max.x - box.min.x) * scale.x, (box.max.y - box.min.y) * scale.y,
                      (box.max.z - box.min.z) * scale.z);
    }
    return text;
}

void WorldEditor::renderPopup() {
    GFont* font = getProfile() ? getProfile()->getFont() : nullptr;
    mLastPopupText = popupText();
    if (mLastPopupText.empty() || !font) {
        return;
    }
    const char* text = mLastPopupText.c_str();
    const S32 width = S32(font->widthOf(text));
    const Point2I& mouse = mLastEvent.mousePoint;
    S32 top = mouse.y;
    if (mCurrentCursor) {
        // Moves the text below the cursor image: with the mouse at 100, a cursor 32 high and its
        // hot spot at 4, the top is 128.
        top += mCurrentCursor->getExtent().y - mCurrentCursor->getHotSpot().y;
    }
    const S32 left = mouse.x - width / 2;
    if (renderPopupBackground) {
        Draw2D::solidRect(Point2I(left - 2, top - 1),
                          Point2I(left + width + 2, top + S32(font->fontHeight) + 1),
                          popupBackgroundColor);
    }
    Draw2D::setTint(ColorF(popupTextColor.red / 255.0f, popupTextColor.green / 255.0f,
                           popupTextColor.blue / 255.0f, popupTextColor.alpha / 255.0f));
    Draw2D::text(font, Point2I(left, top), text);
}

// The local client's control object gets neither handle nor label. For the others, the locked
// handle takes precedence over the selected one, and that over the default.
void WorldEditor::renderObjectFace(SceneObject* object, const Point2I& at) {
    auto* connection = dynamic_cast<GameConnection*>(NetConnection::getLocalClientConnection());
    if (connection && connection->getControlObject() == object) {
        return;
    }
    bool handleDrawn = false;
    if (renderObjHandle) {
        const TextureHandle& texture = fieldIsTrue(object, "locked") ? mHandleTextures[2]
                                       : mSelection->contains(object) ? mHandleTextures[1]
                                                                     : mHandleTextures[0];
        if (TextureEntry* entry = texture.getEntry()) {
            // The label of the object drawn before leaves its tint set, which would otherwise
            // colour this bitmap.
            Draw2D::clearTint();
            Draw2D::bitmapAt(texture, Point2I(at.x - S32(entry->bitmapWidth) / 2,
                                              at.y - S32(entry->bitmapHeight) / 2));
            handleDrawn = true;
        }
    }
    GFont* font = getProfile() ? getProfile()->getFont() : nullptr;
    if (!renderObjText || !font) {
        return;
    }
    const std::string text = objectText(object);
    Draw2D::setTint(ColorF(objectTextColor.red / 255.0f, objectTextColor.green / 255.0f,
                           objectTextColor.blue / 255.0f, objectTextColor.alpha / 255.0f));
    Point2I place = at;
    if (handleDrawn) {
        // Under a handle the label is centred and starts 3 pixels below the object's point.
        // Without one, because it is switched off or its texture has no entry, the label is placed
        // at the point itself.
        place.set(at.x - S32(font->widthOf(text.c_str())) / 2, at.y + 3);
    }
    Draw2D::text(font, place, text.c_str());
}
