// The world editor's drags that change the selection: rotating, scaling by the gizmo or by
// dragging a face, and moving along a gizmo axis, up and down or over the ground; and the
// grid and angle snapping they use.
#include "editor/worldEditor.h"

#include "math/mPlane.h"
#include "math/mScalar.h"
#include "math/mathBackend.h"
#include "platform/inputEvent.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns mouse movement during a drag into new transforms and scales for the selected objects. The
// drag methods measure from state stored at the press, such as mDownMousePoint, mDownCentroid,
// mHitInfo and mDragOffset, or from mLastEvent, so that state must be in place before they run.
// rotateDrag hands each small turn to Selection::rotate; scaleDrag handles the gizmo itself and
// passes other drags to scaleFaceDrag; moveDrag works out a goal for the centroid, through
// gizmoMove when an axis is held, and shifts the selection by the difference.
Matrix44F translation(const Point3F& offset) {
    Matrix44F matrix;
    matrix.setColumn(3, offset);
    return matrix;
}

// The lower bound is applied last, so it wins if the bounds cross.
F32 clampScale(F32 value, F32 least, F32 most) {
    return std::max(least, std::min(value, most));
}

} // namespace

// ---- Snapping ------------------------------------------------------------------------------

F32 WorldEditor::snapValue(F32 value, F32 step) {
    // A zero step means no snapping; leaving here also keeps fmod from returning NaN.
    if (step == 0.0f) {
        return value;
    }
    // The remainder keeps the sign of value, hence the two roundings away from zero. With step 5,
    // 8 leaves 3 and becomes 8 + 5 - 3 = 10, while -8 leaves -3 and becomes -10. An exact half,
    // such as 7.5, goes towards zero, to 5.
    const F32 rest = std::fmod(value, step);
    if (std::fabs(rest) > step / 2.0f) {
        return value < 0.0f ? value - step - rest : value + step - rest;
    }
    return value - rest;
}

// Each coordinate has its own grid step, and one with a step of 0 passes through unchanged.
Point3F WorldEditor::snapPoint(const Point3F& point) const {
    if (!snapToGrid) {
        return point;
    }
    return Point3F(snapValue(point.x, gridSize.x), snapValue(point.y, gridSize.y),
                   snapValue(point.z, gridSize.z));
}

// ---- Rotation ------------------------------------------------------------------------------

void WorldEditor::Selection::rotate(const Point3F& euler, const Point3F& centre) {
    Matrix44F turn;
    MathBackend::eulerToMatrix(euler, turn);
    if (mObjects.size() == 1) {
        SceneObject* object = mObjects[0];
        // The offset from the centre to the object's origin, in the object's own axes.
        Point3F offset;
        object->getWorldTransform().rotateVectorTo(object->getPosition() - centre, offset);
        Matrix44F transform = object->getTransform();
        // The rightmost factor acts first: shift by the offset, turn, shift back. The turn
        // therefore happens about centre but around the object's own axes.
        transform.postMultiply(translation(-offset));
        transform.postMultiply(turn);
        transform.postMultiply(translation(offset));
        object->setTransform(transform);
    } else {
        // Several objects turn as one body around world axes: the turn goes on the left of each
        // rotation, and each position swings around centre separately.
        for (SceneObject* object : mObjects) {
            Matrix44F transform = turn;
            Matrix44F rotation = object->getTransform();
            rotation.setColumn(3, Point3F(0, 0, 0));
            transform.postMultiply(rotation);
            // A drag multiplies in many small turns, so the axes are made orthonormal again before
            // rounding errors build up.
            MathBackend::matrixNormalize(transform);
            Point3F position;
            turn.rotateVectorTo(object->getPosition() - centre, position);
            transform.setColumn(3, centre + position);
            object->setTransform(transform);
        }
    }
    mCentroidValid = false;
}

void WorldEditor::rotateDrag(const EditorMouseEvent3D& event) {
    setCursor(RotateCursor);
    const U32 axis = mGizmoHit && mGizmoAxis >= 0 ? U32(mGizmoAxis) : 2;
    // This is the whole angle since the press, not the step since the last event, so snapping sees
    // the full drag.
    F32 angle = F32(event.mousePoint.x - mDownMousePoint.x) * mouseRotateScale;
    if (snapRotations) {
        angle = snapValue(angle * Math::RadiansToDegrees, rotationSnap) / Math::RadiansToDegrees;
        // A single object lands on the snap steps by its absolute angle.
        if (mSelection->size() == 1) {
            // With a 15 degree snap, an object at 10 degrees and a drag of 20, the angle snaps to
            // 15 and becomes 5, which brings the object to 15.
            angle -= mDownEuler[axis];
        }
    }
    Point3F euler(0, 0, 0);
    // Only the part not yet applied is passed on, since earlier events have already turned the
    // objects.
    euler[axis] = angle - mLastRotation;
    mSelection->rotate(euler, selectionCentre());
    mLastRotation = angle;
}

// ---- Scaling -------------------------------------------------------------------------------

U32 WorldEditor::faceOfNormal(SceneObject* object, const Point3F& normal) {
    Point3F local;
    object->getWorldTransform().rotateVectorTo(normal, local);
    U32 axis = 0;
    for (U32 i = 1; i < 3; ++i) {
        if (std::fabs(local[i]) > std::fabs(local[axis])) {
            axis = i;
        }
    }
    // Faces are numbered axis * 2, plus 1 for the positive side: a local normal of (0.1, -0.9,
    // 0.2) gives face 2. scaleFaceDrag decodes the number the same way.
    return axis * 2 + (local[axis] > 0.0f ? 1 : 0);
}

void WorldEditor::scaleDrag(const EditorMouseEvent3D& event) {
    setCursor(ScaleCursor);
    if (mSelection->size() != 1) {
        return;
    }
    if (!mGizmoHit || mGizmoAxis < 0) {
        scaleFaceDrag(event);
        return;
    }
    // Moving left enlarges.
    const F32 change = F32(mLastEvent.mousePoint.x - event.mousePoint.x);
    const Point3F& current = (*mSelection)[0]->getScale();
    Point3F factor(1, 1, 1);
    factor[mGizmoAxis] = change * mouseScaleScale + 1.0f;
    // The clamp acts on the resulting scale and is turned back into a factor: scale 2 with factor
    // 1.1 and a maximum of 2.1 gives 1.05. A zero scale is skipped because of the division.
    for (U32 axis = 0; axis < 3; ++axis) {
        if (current[axis] != 0.0f) {
            factor[axis] = clampScale(current[axis] * factor[axis], minScaleFactor,
                                      maxScaleFactor) / current[axis];
        }
    }
    mSelection->scale(factor);
}

void WorldEditor::scaleFaceDrag(const EditorMouseEvent3D& event) {
    SceneObject* object = mMouseOverObject.getObject();
    RayHitInfo hit;
    // The pick must hit box faces here, so the setting is forced on and then put back before any
    // return.
    const bool byObject = boundingBoxCollision;
    boundingBoxCollision = true;
    const bool found = pick(event, &hit);
    boundingBoxCollision = byObject;
    if (!found || !object || hit.object != object) {
        return;
    }
    // The plane through the point held at the press that holds the normal and faces the
    // ray; where the ray meets it is where the face goes.
    Point3F across;
    mCrossProduct(hit.normal, event.vec, across);
    Point3F facing;
    mCrossProduct(hit.normal, across, facing);
    Plane3F plane;
    plane.setFromPointNormal(mHitInfo.point, facing);
    const Point3F end = event.pos + event.vec * projectDistance;
    const F32 t = plane.segmentFraction(event.pos, end);
    if (t < 0.0f || t > 1.0f) {
        return;
    }
    const Point3F point = event.pos + (end - event.pos) * t;
    const U32 face = faceOfNormal(object, hit.normal);
    const U32 axis = face / 2;
    const bool positive = face & 1;
    const Box3F& box = object->getObjBox();
    const Point3F scale = object->getScale();
    const F32 extent = box.max[axis] - box.min[axis];
    // Both values are divisors below.
    if (extent <= 0.0f || scale[axis] == 0.0f) {
        return;
    }
    auto worldCorner = [&](const Point3F& corner) {
        Point3F scaled(corner.x * scale.x, corner.y * scale.y, corner.z * scale.z);
        object->getTransform().transformPointInPlace(scaled);
        return scaled;
    };
    Plane3F movingFace;
    // The box's extreme corner lies on the face being dragged, whichever axis that is.
    movingFace.setFromPointNormal(worldCorner(positive ? box.max : box.min), hit.normal);
    // With extent 2 and scale 1.5 the box is 3 wide; a point 1 beyond the face makes it 4, so the
    // new scale is 2.
    const F32 newScale = clampScale((extent * scale[axis] + movingFace.distanceTo(point)) / extent,
                                    minScaleFactor, maxScaleFactor);
    // The opposite face stays: the origin moves as the fixed corner's offset grows.
    const Point3F fixed = positive ? box.min : box.max;
    Point3F toOrigin;
    object->getWorldTransform().rotateVectorTo(mSelection->centroid() - worldCorner(fixed),
                                               toOrigin);
    Point3F change(0, 0, 0);
    // Continuing that example, a centroid 1.5 from the fixed corner must end 2 away, so it moves
    // 0.5 along the axis. rotateVector then turns the move into world axes.
    change[axis] = toOrigin[axis] * (newScale / scale[axis]) - toOrigin[axis];
    object->getTransform().rotateVector(change);
    mSelection->offset(change);
    Point3F next = scale;
    next[axis] = newScale;
    object->setScale(next);
    // setScale goes straight to the object, so the cached centroid has to be dropped here.
    mSelection->invalidateCentroid();
}

// ---- Moving --------------------------------------------------------------------------------

bool WorldEditor::gizmoMove(const EditorMouseEvent3D& event, Point3F* goal) {
    // Needs a gizmo axis of 0 to 2 and at least one selected object.
    const U32 axis = U32(mGizmoAxis);
    SceneObject* first = (*mSelection)[0];
    F32 amount = 0.0f;
    if (axis == 2) {
        amount = -F32(event.mousePoint.y - mDownMousePoint.y) * mouseMoveScale;
    } else {
        amount = F32(event.mousePoint.x - mDownMousePoint.x) * mouseMoveScale;
        // Dragging right moves the axis's way as the camera sees it.
        Point3F column;
        first->getTransform().getColumn(axis, column);
        Point3F forward;
        cameraMatrix.getColumn(1, forward);
        Point3F side;
        mCrossProduct(column, forward, side);
        // For an x axis of (1, 0, 0), a camera looking along +y gives side.z = 1 and keeps the
        // sign; one looking along -y gives -1 and flips it.
        if (side.z < 0.0f) {
            amount = -amount;
        }
    }
    *goal = mDownCentroid;
    // Groups, and single objects with Shift held, move along the world axis with only that
    // coordinate snapped. Otherwise the move follows the object's own axis, unsnapped.
    if (mSelection->size() > 1 || (event.modifier & InputEvent::Shift)) {
        (*goal)[axis] += amount;
        (*goal)[axis] = snapPoint(*goal)[axis];
        return true;
    }
    Point3F along(0, 0, 0);
    along[axis] = amount;
    first->getTransform().rotateVector(along);
    *goal = mDownCentroid + along;
    return true;
}

bool WorldEditor::moveDrag(const EditorMouseEvent3D& event) {
    setCursor(MoveCursor);
    Point3F goal;
    bool lessOffset = false;
    const Point3F centroid = mSelection->centroid();
    if (mGizmoHit && mGizmoAxis >= 0) {
        gizmoMove(event, &goal);
    } else if (mCtrlAtDown && planarMovement) {
        // Up and down under the cursor: where the ray reaches the hit's horizontal distance.
        Point3F flat = mHitInfo.point - event.pos;
        flat.z = 0.0f;
        const F32 distance = flat.length();
        flat.normalizeIfLong();
        const F32 k = mDot(event.vec, flat);
        if (k == 0.0f) {
            return false;
        }
        // For a hit 10 away horizontally and a ray of (0.8, 0, 0.6), k is 0.8 and m is 12.5, so
        // the goal is 7.5 above the ray's start.
        const F32 m = distance / k;
        goal.set(mHitInfo.point.x, mHitInfo.point.y, event.pos.z + event.vec.z * m);
        lessOffset = true;
    } else if (mCtrlAtDown) {
        const F32 rise = F32(mLastEvent.mousePoint.x - event.mousePoint.x) * mouseMoveScale;
        goal.set(centroid.x, centroid.y, snapPoint(Point3F(0, 0, centroid.z + rise)).z);
    } else if (planarMovement) {
        if (event.vec.z == 0.0f) {
            return false;
        }
        const F32 t = (mHitInfo.point.z - event.pos.z) / event.vec.z;
        // The drag offset comes off before snapping, so the centroid lands on the grid rather than
        // the grabbed point.
        const Point3F onPlane = event.pos + event.vec * t - mDragOffset;
        const Point3F snapped = snapPoint(onPlane);
        goal.set(snapped.x, snapped.y, onPlane.z);
    } else {
        // Without this the ray would hit the dragged objects themselves instead of what lies
        // behind them.
        mSelection->disableCollision();
        RayHitInfo hit;
        if (pick(event, &hit)) {
            mSelection->offset(hit.point - centroid - mDragOffset);
            updateClientTransforms();
        }
        mSelection->enableCollision();
        // False does not mean that nothing moved: this branch has already shifted the selection
        // and updated its ghosts.
        return false;
    }
    mSelection->offset(lessOffset ? goal - centroid - mDragOffset : goal - centroid);
    return true;
}
