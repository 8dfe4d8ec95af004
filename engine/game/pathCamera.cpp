// PathCamera: the knot window, the run along it, and the editors' wire box.
#include "game/pathCamera.h"

#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "core/log.h"
#include "dgl/draw2D.h"
#include "dgl/viewGL.h"
#include "platform/glEntryTable.h"
#include "platform/platformString.h"
#include "sim/container.h"
#include "sim/objectTypes.h"

#include <cmath>

// Moves a camera along a sliding window of spline knots. Positions and targets are absolute knot
// indices, and subtracting mKnotBase gives the index within the spline, so the window can slide
// without renumbering its knots. Each tick advances the position, stops it at a target if one is
// reached, reports a newly entered knot to script and sets the transform; blendTicks then draws
// between the last two positions. Pushes, resets and the setters mark WindowMask so that ghosts
// receive the new window.
IMPLEMENT_CO_DATABLOCK(PathCameraData);
IMPLEMENT_CO_NETOBJECT(PathCamera);

PathCamera::PathCamera() {
    Matrix44F transform;
    transform.setColumn(3, Point3F(0.0f, 0.0f, 700.0f));
    SceneObject::setTransform(transform);
    // The camera is not ghosted until an editor is enabled.
    clearNetFlags(Ghostable);
    addTypeMask(CameraObjectType);
}

bool PathCamera::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    // An empty spline has nothing to evaluate, so the camera's own transform becomes the first
    // knot, with speed 1.
    if (mSpline.isEmpty()) {
        Point3F position;
        getTransform().getColumn(3, position);
        Quat4F rotation;
        rotation.setFromMatrix(getTransform());
        mSpline.append(new CameraSpline::Knot(position, rotation, 1.0f, CameraSpline::Knot::Normal,
                                              CameraSpline::Knot::Spline));
        mKnotCount = 1;
    }
    const Point3F& scale = getScale();
    setObjBox(Box3F(-scale, scale));
    recomputeWorldBox();
    if (Container* container = getContainer()) {
        // The world box has changed, so the object is unlinked and linked again to be filed under
        // the new one.
        container->unlinkObject(this);
        container->linkObject(this);
    }
    return true;
}

void PathCamera::onRemove() {
    if (Container* container = getContainer()) {
        container->unlinkObject(this);
    }
    Parent::onRemove();
}

bool PathCamera::onNewDataBlock(GameBaseData* dataBlock) {
    PathCameraData* data = dynamic_cast<PathCameraData*>(dataBlock);
    if (!data || !Parent::onNewDataBlock(dataBlock)) {
        return false;
    }
    mPathData = data;
    scriptOnNewDataBlock();
    return true;
}

void PathCamera::onEditorEnable() {
    setNetFlags(Ghostable);
}

void PathCamera::onEditorDisable() {
    clearNetFlags(Ghostable);
}

Matrix44F PathCamera::transformAt(F32 index) {
    CameraSpline::Knot knot;
    // With a base of 5, index 6.5 is evaluated at 1.5 within the spline.
    mSpline.evaluate(index - F32(mKnotBase), knot, false);
    Matrix44F transform;
    knot.rotation.toMatrix(transform);
    transform.setColumn(3, knot.position);
    return transform;
}

void PathCamera::pushBack(CameraSpline::Knot* knot) {
    // A full window drops its oldest knot and moves the base: knots 0 to 19 become 1 to 20.
    if (mKnotCount == MaxKnots) {
        delete mSpline.unlink(mSpline.first());
        ++mKnotBase;
    } else {
        ++mKnotCount;
    }
    mSpline.append(knot);
    markDirty(WindowMask);
    // The knot under the position may just have been dropped, so the position moves up to the
    // oldest one left.
    if (F32(mKnotBase) > mPosition) {
        mPosition = F32(mKnotBase);
    }
}

void PathCamera::pushFront(CameraSpline::Knot* knot) {
    if (mKnotCount == MaxKnots) {
        // The knot before the first is the last, since the list is a ring.
        delete mSpline.unlink(mSpline.first()->previous);
    } else {
        ++mKnotCount;
    }
    // The new knot takes the index below the old base, so the others keep theirs. The base can
    // become negative.
    --mKnotBase;
    mSpline.insertFirst(knot);
    markDirty(WindowMask);
    // The position can pass the end only if the last knot was dropped. The window is then full, so
    // MaxKnots gives the bound.
    if (F32(mKnotBase + MaxKnots - 1) < mPosition) {
        mPosition = F32(mKnotBase + MaxKnots - 1);
    }
}

void PathCamera::popFront() {
    // One knot must remain for the transform to be evaluated.
    if (mKnotCount < 2) {
        return;
    }
    --mKnotCount;
    delete mSpline.unlink(mSpline.first());
}

void PathCamera::setPosition(F32 position) {
    const F32 low = F32(mKnotBase);
    // A base of 3 with 4 knots allows positions 3 to 6.
    const F32 high = F32(mKnotBase + mKnotCount - 1);
    mPosition = position < low ? low : (position > high ? high : position);
    setTransform(transformAt(mPosition));
    markDirty(WindowMask);
}

void PathCamera::setTarget(F32 target) {
    // The target is not clamped. If it lies beyond the window, the camera waits at the end knot
    // until pushes extend the path.
    mTarget = target;
    mTargetSet = true;
    if (target > mPosition) {
        mState = Forward;
    } else if (target < mPosition) {
        mState = Backward;
    } else {
        mTargetSet = false;
        mState = Stop;
    }
    markDirty(WindowMask);
}

void PathCamera::setState(S32 state) {
    mState = state;
    markDirty(WindowMask);
}

void PathCamera::reset(F32 speed) {
    CameraSpline::Knot* knot = new CameraSpline::Knot;
    // Evaluated before the spline is cleared, so the new path starts where the camera stands. A
    // speed of zero keeps the speed found there.
    mSpline.evaluate(mPosition - F32(mKnotBase), *knot, false);
    if (speed != 0.0f) {
        knot->speed = speed;
    }
    mSpline.clear();
    mSpline.append(knot);
    mPosition = 0.0f;
    mKnotBase = 0;
    mKnotCount = 1;
    mTargetSet = false;
    mState = Forward;
    markDirty(WindowMask);
}

void PathCamera::stopAtTarget() {
    // Lands exactly on the target, even if the step went past it.
    mPosition = mTarget;
    mTargetSet = false;
    mState = Stop;
}

void PathCamera::stepAlongPath() {
    const F32 old = mPosition;
    const F32 local = mPosition - F32(mKnotBase);
    if (mState == Forward) {
        F32 p = mSpline.timeAfterMilliseconds(local, TickMs);
        const F32 last = F32(mKnotCount - 1);
        // Clamped to the window before the target test, so a target outside it does not count as
        // reached.
        p = p > last ? last : p;
        mPosition = F32(mKnotBase) + p;
        if (mTargetSet && mPosition >= mTarget) {
            stopAtTarget();
        }
    } else if (mState == Backward) {
        F32 p = mSpline.timeAfterMilliseconds(local, -TickMs);
        p = p < 0.0f ? 0.0f : p;
        mPosition = F32(mKnotBase) + p;
        if (mTargetSet && mPosition <= mTarget) {
            stopAtTarget();
        }
    }
    // Compares whole indices: 1.9 to 2.1 reports knot 2, and the way back reports 1. A step across
    // several knots reports just the last.
    const S32 node = S32(mPosition);
    if (node != S32(old) && isServerObject() && mPathData) {
        const Con::IdText id(this);
        const Con::NumberText number{S32(node)};
        Con::executeObjectMethod(mPathData, 3, "onNode", id.text, number.text);
    }
    mTickPosition = mPosition;
    // Stored as old minus new, so fraction 1 draws the old position and 0 the new. From 2.0 to 2.5
    // the step is -0.5, and fraction 0.5 draws 2.25.
    mPositionStep = old - mPosition;
}

void PathCamera::tick(const MoveCommand* move) {
    Parent::tick(move);
    stepAlongPath();
    setTransform(transformAt(mPosition));
}

void PathCamera::blendTicks(F32 fraction) {
    Parent::blendTicks(fraction);
    applyRenderTransform(transformAt(mTickPosition + mPositionStep * fraction));
}

void PathCamera::getCameraTransform(F32*, Matrix44F* transform) {
    getRenderEyeTransform(transform);
}

void PathCamera::drawShape(SceneRenderPass*, SceneRenderImage*) {
    if (!isEditorActive()) {
        return;
    }
    glPushMatrix();
    ViewGL::multiplyCurrentMatrix(getTransform());
    const Point3F& scale = getScale();
    glScalef(scale.x, scale.y, scale.z);
    drawWireBox(Point3F(1.0f, 1.0f, 1.0f), Point3F(0.0f, 0.0f, 0.0f));
    glPopMatrix();
}
