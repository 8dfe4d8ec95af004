// Player: what the ghost update needs of the bone-blend slots, the look-at and point-at
// references and node modulation: receiving the slots' flags, resetting the face and dance
// slots after each update, re-assigning the general slots' sequences after a style change.
#include "game/player.h"

#include "console/sim.h"
#include "core/stringTable.h"
#include "platform/platformString.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace {

constexpr U32 PlayerBlendSlotsFirstGeneralSlot = 7;
constexpr U32 PlayerBlendSlotsSequenceNameLength = 31;
// One-shot slots keep their start time when cancelled.
constexpr S32 OneShotFlavor = 1;

// Face pairs A and B and their companions; then the dance pair.
constexpr U32 FaceSlots[] = {28, 27, 18, 19};
constexpr U32 PlayerBlendSlotsDanceSlots[] = {20, 22};

} // namespace

void Player::resetSlotToDefault(U32 index) {
    BlendSlot& slot = mBlendSlots[index];
    slot.position = slot.defaultPosition;
    slot.startTime = 0.0f;
    slot.attackTime = 0.0f;
    slot.stopFinding = false;
}

void Player::resetFaceSlots() {
    for (U32 index : FaceSlots) {
        resetSlotToDefault(index);
    }
    for (U32 index : PlayerBlendSlotsDanceSlots) {
        mBlendSlots[index].position = mBlendSlots[index].defaultPosition;
    }
    mFaceSolved = false;
}

// The dance phase (slot 20's attack time) and kept eye offsets start again.
void Player::resetDanceSlots() {
    for (U32 index : {20u, 22u, 18u, 19u}) {
        BlendSlot& slot = mBlendSlots[index];
        slot.position = slot.defaultPosition;
        slot.startTime = 0.0f;
        if (index != 22u) {
            slot.attackTime = 0.0f;
        }
    }
    for (U32 index : PlayerBlendSlotsDanceSlots) {
        mBlendSlots[index].blendOffset = 0.0f;
    }
    mDanceUpdateMs = -1.0f;
}

// A general slot told to play starts its thread; one without a thread has no sequence of
// its own on this shape and stays without, rather than playing an unrelated sequence over
// the action animation.
void Player::applyReceivedBlendSlots() {
    for (U32 i = PlayerBlendSlotsFirstGeneralSlot; i < BlendSlotCount; ++i) {
        BlendSlot& slot = mBlendSlots[i];
        if (slot.doAnim && !slot.cancel && slot.thread && mShapeInstance &&
            !mShapeInstance->isThreadPlaying(slot.thread)) {
            slot.startTime = 0.0f;
            mShapeInstance->setThreadPlaying(slot.thread, true);
        }
        if (slot.cancel && slot.flavor != OneShotFlavor) {
            slot.startTime = 0.0f;
        }
    }
    evaluateReceivedBlendSlots();
}

void Player::reassignBlendSlots() {
    char name[PlayerBlendSlotsSequenceNameLength + 1];
    for (U32 i = PlayerBlendSlotsFirstGeneralSlot; i < BlendSlotCount; ++i) {
        BlendSlot& slot = mBlendSlots[i];
        if (!slot.baseName || !slot.baseName[0]) {
            continue;
        }
        formatBuffer(name, sizeof(name), "%s%s%s", getGenderLetter(), getGenreLetter(),
                     slot.baseName);
        slot.sequenceName = internString(name);
        assignBlendSequence(i);
    }
}

void Player::assignBlendSequence(U32 index) {
    BlendSlot& slot = mBlendSlots[index];
    const TSShape* shape = mShapeInstance ? mShapeInstance->getShape() : nullptr;
    if (!shape || !slot.sequenceName) {
        return;
    }
    S32 sequence = shape->sequenceIndexByName(slot.sequenceName);
    if (sequence < 0 && slot.baseName) {
        // The neutral genre's animation stands in for one the genre lacks.
        char name[PlayerBlendSlotsSequenceNameLength + 1];
        formatBuffer(name, sizeof(name), "%sn%s", getGenderLetter(), slot.baseName);
        slot.sequenceName = internString(name);
        sequence = shape->sequenceIndexByName(slot.sequenceName);
    }
    if (sequence < 0) {
        return;
    }
    if (!slot.thread) {
        slot.thread = mShapeInstance->newAnimThread();
    }
    mShapeInstance->setThreadWeightedBlend(slot.thread, slot.isReplacement);
    mShapeInstance->assignThreadSequence(slot.thread, sequence, slot.defaultPosition);
    mShapeInstance->setThreadRate(slot.thread, 0.0f);
    mShapeInstance->setThreadPlaying(slot.thread, false);
    slot.position = slot.defaultPosition;
}

void Player::setLookAtReference(ShapeBase* object) {
    if (SceneObject* old = mLookAtObject.getObject()) {
        removeDeleteWatch(old);
    }
    if (tickAfterObject() == mLookAtObject.getObject()) {
        clearTickAfter();
    }
    mLookAtObject = object;
    mLookAtObjectId = object ? object->getId() : 0;
    if (object) {
        tickAfter(object);
        addDeleteWatch(object);
    }
}

void Player::setPointAtReference(ShapeBase* object, bool initial) {
    if (ShapeBase* old = mPointAtObject.getObject()) {
        removeDeleteWatch(old);
    }
    mPointAtObject = object;
    mPointAtObjectId = object ? object->getId() : 0;
    if (object) {
        addDeleteWatch(object);
    }
    if (mPointAtNode < 0) {
        return;
    }
    const bool localFrame = isNodeModulatedLocally(mPointAtNode);
    if (object && !isNodeModulated(mPointAtNode)) {
        modulateNode(mPointAtNode, pointAtTarget(), true, localFrame);
    } else if (!object && !initial) {
        modulateNode(mPointAtNode, Point3F(0.0f, 0.0f, 0.0f), false, localFrame);
        mPointAtNode = -1;
    }
}

void Player::setLookAtObject(SimObjectId id) {
    setLookAtReference(dynamic_cast<ShapeBase*>(Sim::lookupObjectById(id)));
    mLookAtObjectId = id;
    markServerDirty(AnimationMask);
}

void Player::setPointAtObject(SimObjectId id, const char* nodeName) {
    const TSShape* shape = mShapeInstance ? mShapeInstance->getShape() : nullptr;
    mPointAtNode =
        shape && nodeName ? shape->indexOfNode(shape->indexOfName(internString(nodeName))) : -1;
    setPointAtReference(dynamic_cast<ShapeBase*>(Sim::lookupObjectById(id)), true);
    mPointAtObjectId = id;
    markServerDirty(AnimationMask);
}

void Player::modulateNodeByName(const char* nodeName, const Point3F& target, bool enable,
                                bool localFrame) {
    const TSShape* shape = mShapeInstance ? mShapeInstance->getShape() : nullptr;
    const S32 node =
        shape && nodeName ? shape->indexOfNode(shape->indexOfName(internString(nodeName))) : -1;
    if (node < 0) {
        return;
    }
    modulateNode(node, target, enable, localFrame);
    if (isGhost()) {
        return;
    }
    if (!enable) {
        mShapeInstance->aimNodes.clear(U32(node));
    }
    markServerDirty(AnimationMask);
}
