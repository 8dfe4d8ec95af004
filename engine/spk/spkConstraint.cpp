// The constraint kinds: fixed points and transforms, world objects (with their waiting by
// scope id), shapes and their nodes.
#include "spk/spkConstraint.h"

#include "spk/spkConstraintMgr.h"
#include "spk/spkEffectWrapper.h"

#include "core/log.h"
#include "game/aiPlayer.h"
#include "game/player.h"
#include "game/shapeBase.h"
#include "math/mathBackend.h"
#include "sim/sceneObject.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

// Both base answers copy the last sample into out even when they return false, so a caller has to
// test the result first. The lag is ignored here; the history kinds override both to honour it.
bool spkConstraint::getPosition(Point3F& out, F32) {
    out = mLastPosition;
    return mValid;
}

bool spkConstraint::getTransform(Matrix44F& out, F32) {
    out = mLastTransform;
    return mValid;
}

// ---- Points and transforms

void spkPointConstraint::set(const Point3F& point, const Point3F& vector) {
    mPoint = point;
    mVector = vector;
    // The flags go first because sample() is virtual and the history kinds record only while
    // mDefined is set, storing mValid with the sample. Sampling at once lets queries be answered
    // before the manager's next pass.
    mDefined = mValid = true;
    sample(0.0f, 0);
}

void spkPointConstraint::sample(F32, U32) {
    mLastPosition = mPoint;
    mLastTransform = Matrix44F();
    mLastTransform.setColumn(3, mPoint);
}

void spkTransformConstraint::set(const Matrix44F& transform) {
    mTransform = transform;
    mDefined = mValid = true;
    sample(0.0f, 0);
}

void spkTransformConstraint::sample(F32, U32) {
    mLastTransform = mTransform;
    mTransform.getColumn(3, mLastPosition);
}

// ---- Objects

spkObjectConstraint::~spkObjectConstraint() {
    unbind();
}

// Clears only the watch and the pointer; mScopeId, mValid and mDefined are left for the caller to
// settle.
void spkObjectConstraint::unbind() {
    if (mObject) {
        removeDeleteWatch(mObject);
        mObject = nullptr;
    }
}

// The old watch is dropped before a new one is added, so at most one object is watched. The scope
// id is taken from the object and is 0 without one.
bool spkObjectConstraint::bind(SceneObject* object) {
    unbind();
    mScopeId = 0;
    if (!object) {
        return false;
    }
    mObject = object;
    addDeleteWatch(object);
    mScopeId = object->effectId();
    return true;
}

// bind() is virtual, so a node constraint also looks up its node here. A null object clears mValid
// but leaves mDefined alone, so a source bound once still comes back from the manager's
// getConstraint().
void spkObjectConstraint::set(SceneObject* object) {
    mValid = bind(object);
    if (mValid) {
        mDefined = true;
        sample(0.0f, 0);
    }
}

// The manager binds through this when it finds an object by scope id. Unlike set() it takes no
// sample, so the old placement stands until the next sample pass.
void spkObjectConstraint::setSceneObject(SceneObject* object) {
    mValid = bind(object);
    if (mValid) {
        mDefined = true;
    }
}

void spkObjectConstraint::setScopeId(U16 id) {
    unbind();
    mScopeId = id;
    mDefined = id != 0;
    mValid = false;
    // The id and flags must be settled by now: the manager reads the id back through getScopeId()
    // and may bind at once, which turns mValid true again.
    if (mManager) {
        mManager->addWaitingConstraint(this, false);
    }
}

void spkObjectConstraint::onDeleteNotify(SimObject* object) {
    if (object != mObject) {
        return;
    }
    // mScopeId outlives the object, since the manager matches a returning object against it.
    // mDefined also stays set; only mValid reports the loss.
    mObject = nullptr;
    mValid = false;
    // An object known by its scope id may come back (a ghost scoped again).
    if (mScopeId != 0 && mManager) {
        mManager->addWaitingConstraint(this, true);
    }
}

void spkObjectConstraint::sample(F32, U32) {
    // Without an object the last placement is kept, and mValid tells a reader whether it still
    // counts.
    if (mWaiting || !mObject) {
        return;
    }
    mLastTransform = mObject->getRenderTransform();
    mLastPosition =
        mDefinition.useBoxCenter ? mObject->getWorldBox().center() : mObject->renderPosition();
}

// ---- Shapes

ShapeBase* spkShapeConstraint::shape() const {
    return dynamic_cast<ShapeBase*>(mObject);
}

void spkShapeConstraint::set(SceneObject* object) {
    spkObjectConstraint::set(object);
}

S32 spkShapeConstraint::getDamageState() {
    ShapeBase* bound = shape();
    return bound ? S32(bound->getDamageState()) : -1;
}

Player* spkShapeConstraint::player() const {
    return dynamic_cast<Player*>(mObject);
}

AIPlayer* spkShapeConstraint::serverBot() const {
    AIPlayer* bot = dynamic_cast<AIPlayer*>(mObject);
    return bot && !bot->isGhost() ? bot : nullptr;
}

// The clip is played to its end, not held there; the death flag has no part in the play.
// A server bot stands still for a clip that does not loop, as its walking would end it.
U32 spkShapeConstraint::setAnimClip(const char* clipName, F32 position, F32 rate,
                                    F32 transitionTime, bool) {
    Player* avatar = player();
    if (!avatar) {
        return 0;
    }
    const U32 tag = avatar->playAnimation(avatar->findAnimationIndex(clipName), position, rate,
                                          transitionTime, false, true);
    AIPlayer* bot = serverBot();
    if (tag != 0 && bot && !bot->isAnimationCyclic(clipName)) {
        // Saved before stop(), so that the state kept is the bot's movement from before the clip.
        bot->saveMoveState();
        bot->stop();
    }
    return tag;
}

void spkShapeConstraint::resetAnimation(U32 tag, bool treatAsDeath) {
    // The bot is tested first, as the avatar branch would otherwise take it and its walking would
    // not be resumed.
    if (AIPlayer* bot = serverBot()) {
        bot->endEffectAnimation(tag, treatAsDeath);
    } else if (Player* avatar = player()) {
        avatar->animationDone(tag, treatAsDeath);
    }
}

U32 spkShapeConstraint::lockAnimation() {
    Player* avatar = player();
    return avatar ? avatar->lockAnimation() : 0;
}

void spkShapeConstraint::unlockAnimation(U32 tag) {
    if (Player* avatar = player()) {
        avatar->unlockAnimation(tag, false);
    }
}

F32 spkShapeConstraint::getAnimClipDuration(const char* clipName) {
    Player* avatar = player();
    return avatar ? avatar->getAnimationDuration(clipName) : 0.0f;
}

bool spkShapeConstraint::getTriggerState(S32 number, bool clear) {
    ShapeBase* bound = shape();
    TSShapeInstance* instance = bound ? bound->getShapeInstance() : nullptr;
    return instance && instance->checkTriggerBit(number, clear);
}

bool spkShapeNodeConstraint::bind(SceneObject* object) {
    if (!spkShapeConstraint::bind(object)) {
        return false;
    }
    ShapeBase* bound = shape();
    TSShapeInstance* instance = bound ? bound->getShapeInstance() : nullptr;
    const TSShape* resource = instance ? instance->getShape() : nullptr;
    const S32 nameIndex = resource ? resource->indexOfName(mDefinition.nodeName) : -1;
    mNodeIndex = nameIndex >= 0 ? resource->indexOfNode(nameIndex) : -1;
    // A missing node, or an object that is no shape, is logged but still counts as bound. The
    // object stays watched, and sample() skips the constraint while the index is negative.
    if (mNodeIndex < 0) {
        Con::logError("Failed to find node [%s]", mDefinition.nodeName);
    }
    return true;
}

void spkShapeNodeConstraint::setScopeId(U16 id) {
    // Reset before the base call, which may bind at once and find the new index; a reset
    // afterwards would wipe it.
    mNodeIndex = -1;
    spkShapeConstraint::setScopeId(id);
}

void spkShapeNodeConstraint::sample(F32, U32) {
    ShapeBase* bound = shape();
    TSShapeInstance* instance = bound ? bound->getShapeInstance() : nullptr;
    // The index is checked against the live instance on each sample, not only when it was looked
    // up at binding.
    if (mWaiting || !instance || mNodeIndex < 0 ||
        U32(mNodeIndex) >= instance->nodeTransforms.size()) {
        return;
    }
    // Node transforms are in the shape's unscaled space, so the object's scale goes into the world
    // matrix before the node is applied.
    Matrix44F scaled = bound->getRenderTransform();
    MathBackend::matrixScale(scaled, bound->getScale());
    MathBackend::matrixMultiply(scaled, instance->nodeTransforms[mNodeIndex], mLastTransform);
    mLastTransform.getColumn(3, mLastPosition);
}

// ---- Effects

void spkEffectConstraint::set(spkEffectWrapper* wrapper) {
    // Held as a plain pointer with no delete watch: whoever registered the wrapper has to pass
    // null or another one before it goes away.
    mWrapper = wrapper;
    if (wrapper) {
        mDefined = true;
    }
    mValid = wrapper != nullptr;
}

bool spkEffectConstraint::getPosition(Point3F& out, F32) {
    if (!mWrapper) {
        return false;
    }
    if (mDefinition.useBoxCenter) {
        mWrapper->boxCenter(out);
    } else {
        out = mWrapper->lastPosition();
    }
    return true;
}

bool spkEffectConstraint::getTransform(Matrix44F& out, F32) {
    if (!mWrapper) {
        return false;
    }
    out = mWrapper->lastOrientation();
    return true;
}

void spkEffectNodeConstraint::set(spkEffectWrapper* wrapper) {
    spkEffectConstraint::set(wrapper);
    mNodeIndex = -1;
    resolveNode();
}

S32 spkEffectNodeConstraint::resolveNode() {
    // A found index is kept, while a failed lookup is tried again on the next query, so a shape
    // that appears after set() is still picked up.
    if (mNodeIndex >= 0 || !mWrapper) {
        return mNodeIndex;
    }
    const TSShape* shape = mWrapper->effectShape();
    const S32 nameIndex = shape ? shape->indexOfName(mDefinition.nodeName) : -1;
    mNodeIndex = nameIndex >= 0 ? shape->indexOfNode(nameIndex) : -1;
    return mNodeIndex;
}

bool spkEffectNodeConstraint::getTransform(Matrix44F& out, F32) {
    TSShapeInstance* instance = mWrapper ? mWrapper->effectShapeInstance() : nullptr;
    const S32 node = instance ? resolveNode() : -1;
    if (node < 0 || U32(node) >= instance->nodeTransforms.size()) {
        return false;
    }
    mLastTransform = mWrapper->lastOrientation();
    Matrix44F local = instance->nodeTransforms[node];
    Point3F offset;
    local.getColumn(3, offset);
    const Point3F& scale = mWrapper->lastScale();
    // Only the node's offset is scaled, not its axes: an offset of (2, 0, 0) under scale (3, 1, 1)
    // becomes (6, 0, 0), and the rotation stays as it was.
    local.setColumn(3, Point3F(offset.x * scale.x, offset.y * scale.y, offset.z * scale.z));
    MathBackend::matrixMultiply(mLastTransform, local, out);
    return true;
}

bool spkEffectNodeConstraint::getPosition(Point3F& out, F32 lag) {
    Matrix44F transform;
    if (!getTransform(transform, lag)) {
        return false;
    }
    transform.getColumn(3, out);
    return true;
}
