// Gui3DProjectionCtrl: the world point of the attached object, the range test, the
// projection through the 3-D view ancestor and the placement on the chosen anchor.
#include "gui/gui3DProjectionCtrl.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "console/sim.h"
#include "core/log.h"
#include "game/player.h"
#include "gui/guiTSControl.h"
#include "math/mQuat.h"
#include "math/mathTypes.h"
#include "platform/platformString.h"

#include <string>

// Keeps a control placed on screen over a world point, usually that of an attached object. Before
// each draw the point is worked out, tested for range, projected through the nearest GuiTSCtrl
// ancestor and used to position the control; mInView carries the outcome from step to step and
// decides whether render draws. The attachment is a weak reference paired with a delete watch, so
// the control can go away together with its object.
IMPLEMENT_CONOBJECT(Gui3DProjectionCtrl);

// The initial eye flags 0 and 1 take x and y from the object's own position and z from the eye.
Gui3DProjectionCtrl::Gui3DProjectionCtrl()
    : mPointWorld(0.0f, 0.0f, 0.0f), mOffsetObject(0.0f, 0.0f, 0.0f),
      mOffsetWorld(0.0f, 0.0f, 0.0f), mOffsetScreen(0, 0), mUseEyePoint(0, 1),
      mProjectedPoint(0, 0) {}

Gui3DProjectionCtrl::~Gui3DProjectionCtrl() {
    // Detaching removes the delete watch, so no notice can reach a control that is gone.
    setAttachedTo(nullptr);
}

void Gui3DProjectionCtrl::registerFields() {
    typedef Gui3DProjectionCtrl C;
    Parent::registerFields();
    beginFieldGroup("3DProjection");
    declareScalarField("pointWorld", TypePoint3F, Offset(mPointWorld, C));
    declareScalarField("offsetObject", TypePoint3F, Offset(mOffsetObject, C));
    declareScalarField("offsetWorld", TypePoint3F, Offset(mOffsetWorld, C));
    declareScalarField("offsetScreen", TypePoint2I, Offset(mOffsetScreen, C));
    declareScalarField("hAlign", TypeS32, Offset(mHAlign, C));
    declareScalarField("vAlign", TypeS32, Offset(mVAlign, C));
    declareScalarField("useEyePoint", TypePoint2I, Offset(mUseEyePoint, C));
    declareScalarField("autoDelete", TypeBool, Offset(mAutoDelete, C));
    declareScalarField("worldSluggishness", TypeF32, Offset(mWorldSluggishness, C));
    declareScalarField("visibleDist", TypeF32, Offset(mVisibleDist, C));
    endFieldGroup("3DProjection");
}

void Gui3DProjectionCtrl::setAttachedTo(SceneObject* object) {
    SceneObject* old = mAttachedObject.getObject();
    // Attaching the same object again must not add a second watch, as only one is removed later.
    if (old == object) {
        return;
    }
    if (old) {
        removeDeleteWatch(old);
    }
    mAttachedObject = object;
    // Null for anything but a player, which skips the eye point, fidelity and highlight tests
    // further on.
    mAttachedPlayer = dynamic_cast<Player*>(object);
    if (object) {
        addDeleteWatch(object);
    }
}

void Gui3DProjectionCtrl::onDeleteNotify(SimObject* object) {
    if (!object) {
        Con::logWarning("Gui3DProjectionCtrl::onDeleteNotify - got NULL");
        return;
    }
    SceneObject* attached = mAttachedObject.getObject();
    if (object == attached) {
        // The weak references clear themselves once the object is gone.
        if (mAutoDelete) {
            // The control may be destroyed by this call, so nothing after it may touch a member.
            deleteSelf();
        }
        return;
    }
    if (attached) {
        // Copied because the second debugString call below might reuse the buffer of the first.
        const std::string deleted = object->debugString();
        Con::logWarning("Gui3DProjectionCtrl::onDeleteNotify - notice for an unexpected object "
                        "%s; attached to %s",
                        deleted.c_str(), attached->debugString());
    }
}

bool Gui3DProjectionCtrl::onWake() {
    mTSCtrl = nullptr;
    // The search goes upwards and stops at the first match, so with nested views the innermost one
    // is used.
    for (GuiControl* parent = getParent(); parent; parent = parent->getParent()) {
        if (auto* view = dynamic_cast<GuiTSCtrl*>(parent)) {
            mTSCtrl = view;
            break;
        }
    }
    // The control still wakes without a view, but projectPoint then does nothing and it keeps its
    // place.
    if (!mTSCtrl) {
        Con::logError("Gui3DProjectionCtrl::onWake() - no TSCtrl parent");
    }
    return Parent::onWake();
}

void Gui3DProjectionCtrl::onSleep() {
    mTSCtrl = nullptr;
    Parent::onSleep();
}

void Gui3DProjectionCtrl::updateWorldPoint() {
    SceneObject* object = mAttachedObject.getObject();
    // With nothing attached mPointWorld is left alone, so a point set through the "pointWorld"
    // field holds.
    if (!object) {
        return;
    }
    const Matrix44F& transform = object->getRenderTransform();
    Point3F pos;
    transform.getColumn(3, pos);
    // Objects other than players have no eye here, so the eye flags make no difference to them.
    Point3F eye = pos;
    if (Player* player = mAttachedPlayer.getObject()) {
        // An avatar not shown at full fidelity keeps the last point.
        if (!player->getHighFidelityVisible()) {
            return;
        }
        Matrix44F eyeTransform;
        player->getRenderEyeTransform(&eyeTransform);
        eyeTransform.getColumn(3, eye);
    }
    // The first flag governs x and y together, the second z.
    if (mUseEyePoint.x != 0) {
        pos.x = eye.x;
        pos.y = eye.y;
    }
    if (mUseEyePoint.y != 0) {
        pos.z = eye.z;
    }
    Quat4F rotation;
    // Only mOffsetObject turns with the object; mOffsetWorld is added along the world axes. An
    // object at 10 20 0 with its eye at height 2, the initial flags and a world offset of 0 0 0.5
    // gives 10 20 2.5.
    rotation.setFromMatrix(transform);
    Point3F turned;
    rotation.rotatePoint(mOffsetObject, turned);
    mPointWorld = pos + turned + mOffsetWorld;
}

void Gui3DProjectionCtrl::updateVisibility() {
    mInView = false;
    if (size() == 0) {
        return;
    }
    // A negative distance means no range limit, and the far name setting lifts the limit for every
    // such control.
    if (mVisibleDist < 0.0f ||
        Con::getVariableFloat("$UserPref::Display::farNameOpacity", 0.0f) > 0.0001f) {
        mInView = true;
        return;
    }
    if (Player* player = mAttachedPlayer.getObject()) {
        if (!player->getHighFidelityVisible()) {
            return;
        }
        // A highlighted player is shown at any range, but only after the fidelity test above.
        if (player->getHighlighted()) {
            mInView = true;
            return;
        }
    }
    // Without a view there is no camera to measure the range from.
    if (!mTSCtrl) {
        return;
    }
    Point3F camera;
    mTSCtrl->lastCameraTransform().getColumn(3, camera);
    const Point3F away = camera - mPointWorld;
    // Squares are compared to avoid a root: at range 20 a point 15 away passes with 225 against
    // 400. A range of 0 shows nothing, as the test is strict.
    mInView = away.lengthSquared() < mVisibleDist * mVisibleDist;
}

void Gui3DProjectionCtrl::projectPoint() {
    if (!mTSCtrl || !mInView) {
        return;
    }
    Point3F screen;
    // A point that cannot be projected hides the control instead of leaving it at its last place.
    if (!mTSCtrl->projectToScreen(mPointWorld, &screen)) {
        mInView = false;
        return;
    }
    // Adding a half before the cast rounds to the nearest pixel: 99.6 becomes 100.
    mProjectedPoint.set(S32(screen.x + 0.5f), S32(screen.y + 0.5f));
}

void Gui3DProjectionCtrl::placeAtPoint() {
    if (!mInView) {
        return;
    }
    const S32 width = mBounds.extent.x;
    const S32 height = mBounds.extent.y;
    // 0 puts the left edge on the point, 2 the right edge, and any other value the centre. For a
    // width of 100 and a point at 400 the left edge lies at 400, 300 or 350. The vertical case
    // works alike.
    const S32 dx = mHAlign == 0 ? 0 : mHAlign == 2 ? -width : -(width / 2);
    const S32 dy = mVAlign == 0 ? 0 : mVAlign == 2 ? -height : -(height / 2);
    setTrgPosition(Point2I(mProjectedPoint.x + dx + mOffsetScreen.x,
                           mProjectedPoint.y + dy + mOffsetScreen.y));
}

// The order matters: the range test measures from the new world point, the projection runs only if
// that test passed, and the placement uses the projected pixel.
void Gui3DProjectionCtrl::beforeChildRender() {
    updateWorldPoint();
    updateVisibility();
    projectPoint();
    placeAtPoint();
}

// Places the control at once, whatever its range. mInView is forced on because both later steps
// stop without it, then restored so that the drawing still follows the last range test. A failed
// projection clears it in between, and the control stays put.
void Gui3DProjectionCtrl::updatePosition() {
    const bool inView = mInView;
    updateWorldPoint();
    mInView = true;
    projectPoint();
    placeAtPoint();
    mInView = inView;
}

void Gui3DProjectionCtrl::render(const Point2I& offset, const RectI& updateRect) {
    if (mInView) {
        Parent::render(offset, updateRect);
    }
}

ConsoleMethod(Gui3DProjectionCtrl, setAttachedTo, void, 3, 3, "(object)") {
    const SimObjectId id = SimObjectId(stringToInt(argv[2]));
    // An id that finds no object, or one that is not a SceneObject, gives null and so detaches the
    // control.
    object->setAttachedTo(dynamic_cast<SceneObject*>(Sim::lookupObjectById(id)));
}

ConsoleMethod(Gui3DProjectionCtrl, getAttachedTo, S32, 2, 2, "()") {
    SceneObject* attached = object->getAttachedTo();
    return attached ? S32(attached->getId()) : 0;
}

ConsoleMethod(Gui3DProjectionCtrl, updatePosition, void, 2, 2, "()") {
    object->updatePosition();
}
