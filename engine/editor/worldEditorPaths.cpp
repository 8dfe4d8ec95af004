// The world editor's drawing of paths: a path that is selected, or holds a selected object,
// shows arrow heads every two units along the spline through its markers.
#include "editor/worldEditor.h"

#include "console/sim.h"
#include "console/simSet.h"
#include "core/stringTable.h"
#include "game/cameraSpline.h"
#include "game/simPath.h"
#include "platform/glEntryTable.h"

#include <cstdlib>

namespace {

// Draws green arrow heads along paths that are marked as selected or have a marked direct member.
// renderPaths walks nested sets and hands each such path to renderPath, which turns its markers
// into spline knots and steps along the curve. The number of arrows drawn is added to
// mLastPathArrows.
constexpr F32 ArrowSpacing = 2.0f;
// A flat triangle in the local xy plane, 0.3 wide and 0.5 long, with its tip towards +y; the
// knot's rotation turns it along with the curve.
const Point3F ArrowHead[3] = {{-0.15f, -0.25f, 0.0f}, {0.0f, 0.25f, 0.0f}, {0.15f, -0.25f, 0.0f}};

// Looks at the set and its direct members only, not at deeper levels.
bool carriesMark(SimSet* set) {
    if (set->isSelected()) {
        return true;
    }
    for (SimObject* member : *set) {
        if (member->isSelected()) {
            return true;
        }
    }
    return false;
}

S32 integerField(SimObject* object, const char* name) {
    const char* text = object->getFieldByName(internString(name), nullptr);
    // A missing field and text that does not start with a number both give 0.
    return text ? std::atoi(text) : 0;
}

CameraSpline::Knot* knotOf(Marker* marker) {
    Quat4F rotation;
    rotation.setFromMatrix(marker->getTransform());
    S32 type = integerField(marker, "type");
    // Only types 1 and 2 are kept; any other value, such as 7, falls back to 0.
    if (type != 1 && type != 2) {
        type = 0;
    }
    const S32 smooth = integerField(marker, "smoothingType") != 0 ? 1 : 0;
    return new CameraSpline::Knot(marker->getPosition(), rotation, 1.0f, type, smooth);
}

void drawArrow(const CameraSpline::Knot& knot, U32 mode, U8 alpha) {
    Matrix44F transform;
    knot.rotation.toMatrix(transform);
    transform.setColumn(3, knot.position);
    glColor4ub(0, 255, 0, alpha);
    glBegin(mode);
    for (const Point3F& corner : ArrowHead) {
        Point3F p;
        transform.transformPointTo(corner, p);
        glVertex3f(p.x, p.y, p.z);
    }
    glEnd();
}

} // namespace

U32 WorldEditor::renderPath(Path* path) {
    // Knots are appended in the order the path lists its members, so the markers are sorted first.
    path->sortMarkers();
    CameraSpline spline;
    for (SimObject* member : *path) {
        if (auto* marker = dynamic_cast<Marker*>(member)) {
            spline.append(knotOf(marker));
        }
    }
    // The count test guarantees a first and a last knot to copy.
    const bool looping = integerField(path, "isLooping") != 0 && spline.count() > 0;
    if (looping) {
        // Copies of the last knot before the first and of the first after the last close the loop.
        CameraSpline::Knot* first = spline.first();
        // Both ends are fetched before either copy goes in, as an insertion at the front would
        // shift the indices.
        CameraSpline::Knot* last = spline.knotAt(spline.count() - 1);
        spline.insertFirst(new CameraSpline::Knot(*last));
        spline.append(new CameraSpline::Knot(*first));
    }
    // A single knot has no segment to step along.
    if (spline.count() < 2) {
        return 0;
    }
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glLineWidth(1.0f);
    U32 arrows = 0;
    const F32 end = F32(spline.count() - 1);
    // Markers A, B, C in a loop become C, A, B, C, A, so end is 4 and t runs from 1, the real A,
    // up to the closing A. An open path of three runs from 0 up to 2.
    for (F32 t = looping ? 1.0f : 0.0f; t < end; t = spline.timeAfterDistance(t, ArrowSpacing)) {
        CameraSpline::Knot knot;
        spline.evaluate(t, knot, false);
        drawArrow(knot, GL_LINE_LOOP, 255);
        // Alpha 51 of 255 fills the head at 20 percent inside its opaque outline.
        drawArrow(knot, GL_TRIANGLES, 51);
        ++arrows;
    }
    glDisable(GL_BLEND);
    return arrows;
}

void WorldEditor::renderPaths(SimSet* set) {
    for (SimObject* member : *set) {
        auto* inner = dynamic_cast<SimSet*>(member);
        if (!inner) {
            continue;
        }
        // A path is itself a set, so it is tested here before the recursion; sets nested inside a
        // path are not searched.
        if (auto* path = dynamic_cast<Path*>(inner)) {
            if (carriesMark(path)) {
                mLastPathArrows += renderPath(path);
            }
        } else {
            renderPaths(inner);
        }
    }
}
