// Player: the bone-blend slots as scripts drive them: assigning and configuring a slot's
// sequence, triggering and winding it down, its value, target and modulation, the face,
// dance and arm slots, the head rest values and the slot dump.
#include "game/player.h"

#include "console/simEvent.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "platform/platformString.h"
#include "ts/tsShapeInstance.h"

#include <algorithm>

namespace {

constexpr U32 HeadYawSlot = 0;
constexpr U32 HeadPitchSlot = 1;
constexpr U32 DriftSlot = 3;
constexpr U32 FirstGeneralSlot = 7;
// Only one of the two pairs is in use at a time; setFaceObject chooses between them.
constexpr U32 FaceSlotsA[] = {14, 15};
constexpr U32 FaceSlotsB[] = {27, 28};
constexpr U32 FaceCompanionSlots[] = {18, 19};
constexpr U32 DanceSlots[] = {20, 22};
constexpr U32 ArmSlot = 26;
// This leaves out the terminator, so buffers for a name need one more character.
constexpr U32 SequenceNameLength = 31;

} // namespace

void Player::initBlendSlots() {
    // Both head slots rest at 0.5, the middle of their 0 to 1 range. It is the same value that
    // lookLeftRight and lookUpDown compute for an input of 0.
    for (U32 index : {HeadYawSlot, HeadPitchSlot}) {
        BlendSlot& slot = mBlendSlots[index];
        slot.position = slot.defaultPosition = slot.holdPosition = 0.5f;
    }
    mBlendSlots[DriftSlot].position = mBlendSlots[DriftSlot].defaultPosition = 1.0f;
    // Slots 20 and 22 are the ones listed in DanceSlots, written out because their rest values
    // differ. A change to that list has to be repeated here.
    mBlendSlots[20].position = mBlendSlots[20].defaultPosition = 0.0f;
    mBlendSlots[22].position = mBlendSlots[22].defaultPosition = 0.5f;
    mBlendSlots[FirstGeneralSlot].position = mBlendSlots[FirstGeneralSlot].defaultPosition = 0.0f;
}

const Player::BlendSlot* Player::blendSlot(S32 index) const {
    // The index is checked here and in editableBlendSlot, so methods that take an index from
    // scripts only need to test for null.
    return index >= 0 && U32(index) < BlendSlotCount ? &mBlendSlots[index] : nullptr;
}

Player::BlendSlot* Player::editableBlendSlot(S32 index) {
    return index >= 0 && U32(index) < BlendSlotCount ? &mBlendSlots[index] : nullptr;
}

void Player::assignBoneBlendAnimation(S32 index, const char* name) {
    BlendSlot* slot = editableBlendSlot(index);
    if (!slot) {
        return;
    }
    // An empty name is refused before the slot is touched, so the sequence it already had stays in
    // place.
    if (!name || !name[0]) {
        Con::logError("Player::assignBoneBlendAnimation(%d, NULL): attempting to use a sequence "
                      "that has not been configured yet",
                      index);
        return;
    }
    // The name has to be stored first, because assignBlendSequence is given only the slot index.
    slot->sequenceName = internString(name);
    assignBlendSequence(U32(index));
}

void Player::configBoneBlendAnimation(S32 index, const BlendConfig& config) {
    BlendSlot* slot = editableBlendSlot(index);
    if (!slot) {
        return;
    }
    // A null base name becomes an empty string, so the formatting below always has valid text.
    slot->baseName = internString(config.baseName ? config.baseName : "");
    slot->flavor = config.flavor;
    slot->defaultPosition = config.defaultPosition;
    slot->attackTime = config.attackTime;
    slot->decayTime = config.decayTime;
    slot->attackRate = config.attackRate;
    slot->decayRate = config.decayRate;
    slot->isReplacement = config.isReplacement;
    slot->holdPosition = config.holdPosition;
    char name[SequenceNameLength + 1];
    // The sequence name is the gender letter, the genre letter and the base name: M, A and "wave"
    // make "MAwave". The buffer has room for 31 characters and the terminator.
    formatBuffer(name, sizeof(name), "%s%s%s", getGenderLetter(), getGenreLetter(), slot->baseName);
    slot->sequenceName = internString(name);
    // The slot starts from its new rest position instead of keeping a value that belonged to its
    // previous setup.
    slot->position = slot->defaultPosition;
    assignBlendSequence(U32(index));
}

void Player::triggerBoneBlendAnimation(S32 index, bool play, bool transition) {
    BlendSlot* slot = editableBlendSlot(index);
    if (!slot) {
        return;
    }
    slot->doAnim = play;
    // Stopping does not halt the thread here. It raises cancel, and starting again lowers it, so
    // the two flags are opposites after each call.
    slot->cancel = !play;
    if (play) {
        slot->startTime = 0.0f;
    }
    slot->transition = transition;
    // A replacement that starts without a transition sets the blend weight to 0 straight away.
    // With a transition the weight is left as it is. The weight belongs to the shape instance, not
    // to this slot.
    if (play && !transition && slot->isReplacement && mShapeInstance) {
        mShapeInstance->boneBlendWeight = 0.0f;
    }
    // Only a ghost sets its thread moving, and only if the slot has been given one.
    if (play && isGhost() && slot->thread && mShapeInstance) {
        mShapeInstance->setThreadPlaying(slot->thread, true);
    }
    markServerDirty(AnimationMask);
}

void Player::setBoneBlendPosition(S32 index, F32 value) {
    if (BlendSlot* slot = editableBlendSlot(index)) {
        // Setting the target along with the position leaves no distance between them, so the slot
        // has nothing to move towards.
        slot->targetPosition = value;
        slot->position = value;
    }
}

void Player::setBlendTargetValue(S32 index, F32 value) {
    if (BlendSlot* slot = editableBlendSlot(index)) {
        slot->targetPosition = value;
    }
}

F32 Player::getBoneBlendValue(S32 index) const {
    const BlendSlot* slot = blendSlot(index);
    // The special value tells a missing slot from one whose position is really 0.
    return slot ? slot->position : NoBlendSlotValue;
}

void Player::setBlendModulation(BlendModulation which, S32 percent) {
    // This index is not checked, so which must be one of the BlendModulation values.
    mBlendPercent[which] = percent;
    markServerDirty(AnimationMask);
}

void Player::setBlendModulationByIndex(S32 index, BlendModulation which, S32 value) {
    BlendSlot* slot = editableBlendSlot(index);
    if (!slot) {
        return;
    }
    // The order of this array must match the values of BlendModulation, since which indexes it
    // directly. Reordering either one alone would write the wrong target.
    S32* targets[] = {&slot->targetBlendRate, &slot->targetBlendScale, &slot->targetBlendOffset};
    *targets[which] = value;
    markServerDirty(AnimationMask);
}

F32 Player::getBlendDuration(S32 index) const {
    const BlendSlot* slot = blendSlot(index);
    if (!slot || !slot->thread || !mShapeInstance) {
        return 0.0f;
    }
    // The thread's duration is in seconds: 0.8 is returned as 800 milliseconds.
    return mShapeInstance->threadDuration(slot->thread) * 1000.0f;
}

void Player::setTalkingStart(S32 index, F32 startMs) {
    if (BlendSlot* slot = editableBlendSlot(index)) {
        slot->startTime = startMs;
    }
}

// The variant faces with pair B, else pair A; the companions go with either.
void Player::setFaceObject(bool on, bool variant) {
    mFaceObject = on;
    mFaceObjectVariant = variant;
    const U32* chosen = variant ? FaceSlotsB : FaceSlotsA;
    // Both pairs are visited so that changing the variant while facing also switches off the other
    // pair. With on and variant set, 27, 28, 18 and 19 get doAnim, while 14 and 15 lose it.
    for (U32 index : {FaceSlotsA[0], FaceSlotsA[1], FaceSlotsB[0], FaceSlotsB[1],
                      FaceCompanionSlots[0], FaceCompanionSlots[1]}) {
        const bool used = index == chosen[0] || index == chosen[1] ||
                          index == FaceCompanionSlots[0] || index == FaceCompanionSlots[1];
        BlendSlot& slot = mBlendSlots[index];
        slot.doAnim = on && used;
        // Turning on clears cancel in all six slots. Turning off raises it only for the chosen
        // pair and the companions, and leaves the other pair's cancel as it was.
        if (on || used) {
            slot.cancel = !on;
        }
    }
    // The solve runs only on the server side, and after the slot flags have been set.
    if (on && !isGhost()) {
        solveFaceObject();
    }
    markServerDirty(AnimationMask);
}

void Player::setDanceWith(bool on) {
    mDanceWith = on;
    for (U32 index : DanceSlots) {
        // Unlike setFaceObject, this leaves cancel alone and changes only doAnim.
        mBlendSlots[index].doAnim = on;
    }
    markServerDirty(AnimationMask);
}

void Player::blendSetArmActive(bool on) {
    mArmActive = on;
    mBlendSlots[ArmSlot].doAnim = on;
    markServerDirty(AnimationMask);
}

void Player::lookLeftRight(F32 value) {
    BlendSlot& slot = mBlendSlots[HeadYawSlot];
    // This maps -1 to 1 onto 0 to 1: 0.5 gives 0.75, and 3 is clamped to 1 and gives 1.
    slot.defaultPosition = (std::clamp(value, -1.0f, 1.0f) + 1.0f) * 0.5f;
    // While the player looks at an object, only the rest value changes and the hold position is
    // left alone.
    if (!mLookAtObject.getObject()) {
        slot.holdPosition = slot.defaultPosition;
    }
}

void Player::lookUpDown(F32 value) {
    BlendSlot& slot = mBlendSlots[HeadPitchSlot];
    // The mapping is the same as for yaw: -1 gives 0, 0 gives 0.5 and 1 gives 1.
    slot.defaultPosition = (std::clamp(value, -1.0f, 1.0f) + 1.0f) * 0.5f;
    if (!mLookAtObject.getObject()) {
        slot.holdPosition = slot.defaultPosition;
    }
}

void Player::dumpBlendState(S32 index) const {
    const BlendSlot* slot = blendSlot(index);
    if (!slot) {
        return;
    }
    // These two values come from the shape instance, so they read the same for each slot dumped,
    // and are 0 without an instance.
    const F32 transitionPercent = mShapeInstance ? mShapeInstance->layerCrossFade : 0.0f;
    const F32 blendPercent = mShapeInstance ? mShapeInstance->boneBlendWeight : 0.0f;
    const bool enabled =
        slot->thread && mShapeInstance && mShapeInstance->isThreadPlaying(slot->thread);
    Con::logInfo("doAnim %d", slot->doAnim);
    Con::logInfo("cancel %d", slot->cancel);
    Con::logInfo("cancelState %d", slot->cancelState);
    Con::logInfo("modRate %g", slot->modRate);
    Con::logInfo("modScale %g", slot->modScale);
    Con::logInfo("startTime %g", slot->startTime);
    Con::logInfo("targetPosition %g", slot->targetPosition);
    Con::logInfo("defaultPosition %g", slot->defaultPosition);
    Con::logInfo("blendRate %g", slot->blendRate);
    Con::logInfo("blendScale %g", slot->blendScale);
    Con::logInfo("blendOffset %g", slot->blendOffset);
    // The slot keeps these targets as integers. The cast is needed because %g expects a
    // floating-point argument.
    Con::logInfo("targetBlendRate %g", F32(slot->targetBlendRate));
    Con::logInfo("targetBlendScale %g", F32(slot->targetBlendScale));
    Con::logInfo("targetBlendOffset %g", F32(slot->targetBlendOffset));
    Con::logInfo("attackTime %g", slot->attackTime);
    Con::logInfo("decayTime %g", slot->decayTime);
    Con::logInfo("attackRate %g", slot->attackRate);
    Con::logInfo("decayRate %g", slot->decayRate);
    Con::logInfo("holdPosition %g", slot->holdPosition);
    Con::logInfo("flavor %d", slot->flavor);
    Con::logInfo("sequenceName %s", slot->sequenceName ? slot->sequenceName : "");
    Con::logInfo("isReplacement %d", slot->isReplacement);
    Con::logInfo("stopFinding %d", slot->stopFinding);
    Con::logInfo("transition %d", slot->transition);
    Con::logInfo("transitionPercent %g", transitionPercent);
    Con::logInfo("blendPercent %g", blendPercent);
    Con::logInfo("mBBval %g", slot->position);
    // This prints 1 or 0 for whether the slot has a thread at all; the next line tells whether
    // that thread is playing.
    Con::logInfo("mBoneBlend %d", slot->thread != nullptr);
    Con::logInfo("enabled %d", enabled);
}
