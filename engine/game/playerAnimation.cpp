// Player: the action and arm animations, the end of actions and speed matching, idle
// variation and the move-animation map, and the first-person bone flags.
#include "game/player.h"

#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "console/sim.h"
#include "core/log.h"
#include "game/playerData.h"
#include "math/mRandom.h"
#include "platform/platformString.h"
#include "platform/platformTime.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

#include <algorithm>
#include <cmath>

namespace {

// Replaces the transition time the caller asked for when a ghost starts one of the two jump
// actions.
constexpr F32 JumpTransitionTime = 0.15f;
// Above this speed squared a bot counts as walking.
constexpr F32 BotWalkingSpeedSquared = 0.0001f;
// Ticks an action stays current before it may count as ended. setActionThread loads the count and
// actionHasEnded runs it down.
constexpr S32 ActionDelayTicks = 4;
// This and StandJumpAction are compared directly with action numbers, that is, positions in the
// datablock's actionList.
constexpr S32 JumpAction = 5;
constexpr S32 StandJumpAction = 6;
// The Entry constants index the move map, not actionList, so they must pass through
// getMappedMoveAnimation to become action numbers.
constexpr U32 RootEntry = 0;
constexpr U32 FallEntry = 4;
constexpr U32 LandEntry = 7;
// Milliseconds, against the interval of 10 to 20 seconds that the other idle names get.
constexpr U32 IdleChangeShortMs = 2000;
// Run-surface contact this recent counts as standing on the ground.
constexpr S32 GroundContactTicks = 30;
// Starting threshold in pickMoveAnimation. If no direction is matched by more than this, the
// caller's candidate stays.
constexpr F32 MinMoveAnimationSpeed = 0.1f;
// Loop bound for reading boneNode in the datablock, so that array must hold at least this many
// entries.
constexpr U32 FirstPersonBoneCount = 6;

} // namespace

// ---- Action and arm ------------------------------------------------------------------------

void Player::setActionThread(S32 action, bool forward, bool hold, bool wait, bool firstPerson,
                             bool force, F32 transitionTime, F32 prerollMs) {
    // Asking for the running action again leaves it untouched, which lets pickIdleAnimation
    // request the same loop tick after tick without restarting it. Use force to replay it.
    if (!mPlayerData || (action == mActionAnimation.action && !force)) {
        return;
    }
    mLastAnimationName = nullptr;
    // NoAnimation does not stop anything: the current action and its thread carry on.
    if (action == NoAnimation) {
        return;
    }
    if (action < 0 || U32(action) >= mPlayerData->actionCount) {
        Con::logError("Player::setActionThread(%d): Player action out of range", action);
        return;
    }
    const S32 sequence = mPlayerData->actionList[action].sequence;
    // Nothing in mActionAnimation has changed up to here, so a rejected request leaves the old
    // action state whole.
    if (sequence < 0 || !mActionAnimation.thread) {
        return;
    }
    ActionAnimation& anim = mActionAnimation;
    anim.action = action;
    anim.holdAtEnd = hold;
    anim.forward = forward;
    anim.firstPerson = firstPerson;
    // A held action also waits for its end; actionHasEnded then keeps refusing because of
    // holdAtEnd, so it stays until another action replaces it or a bot walks.
    anim.waitForEnd = hold || wait;
    anim.transitionTime = transitionTime;
    anim.prerollMs = prerollMs;
    // Lets advanceAnimationThreads move the thread on the server too; without it the server's
    // position stays where it was set here.
    anim.animateOnServer = firstPerson;
    anim.delayTicks = ActionDelayTicks;
    anim.atEnd = false;
    // The script callback runs with the new action already recorded but before the thread is
    // switched to its sequence.
    if (isGhost()) {
        Con::executeObjectMethod(this, 2, "onAnimationStart", mPlayerData->actionList[action].name);
    }
    // Callers pass a negative time to ask for the default, as pickIdleAnimation does with -1.
    if (anim.transitionTime < 0.0f) {
        anim.transitionTime = DefaultTransitionTime;
    }
    const F32 start = prerollStart(sequence, prerollMs);
    if (isGhost() && (action == JumpAction || action == StandJumpAction)) {
        anim.transitionTime = JumpTransitionTime;
    }
    // Backward play mirrors the start: a preroll of 0.25 begins at 0.75, and no preroll begins at
    // 1 and runs down to 0.
    const F32 position = forward ? start : 1.0f - start;
    // At either extreme the server needs no blend and puts the thread straight on the position. A
    // start strictly inside the sequence takes the blending path below, as it does on ghosts.
    if (!isGhost() && !(position > 0.0f && position < 1.0f)) {
        mShapeInstance->assignThreadSequence(anim.thread, sequence, position);
        return;
    }
    mShapeInstance->setThreadRate(anim.thread, forward ? 1.0f : -1.0f);
    mShapeInstance->blendThreadToSequence(anim.thread, sequence, position, anim.transitionTime,
                                          true);
}

// The start as a part of the sequence; 0 without a preroll, past the end or for a
// sequence of no length.
F32 Player::prerollStart(S32 sequence, F32 prerollMs) const {
    if (prerollMs < 0.0f) {
        return 0.0f;
    }
    const F32 duration = mShapeInstance->getShape()->sequences[U32(sequence)].duration;
    if (!(duration > 0.0f)) {
        return 0.0f;
    }
    // Milliseconds over a duration in seconds: 500 ms into a 2 s sequence gives 0.5 / 2 = 0.25.
    const F32 start = prerollMs * 0.001f / duration;
    return start > 1.0f ? 0.0f : start;
}

// Returns true only when the arm really changes sequence, and only then marks ActionMask dirty.
// Asking for the sequence already playing is a cheap no-op.
bool Player::setArmThread(S32 action) {
    if (!mPlayerData || !mArmAnimation.thread || action < 0 ||
        U32(action) >= mPlayerData->actionCount) {
        return false;
    }
    const S32 sequence = mPlayerData->actionList[action].sequence;
    if (sequence < 0 || sequence == mShapeInstance->threadSequenceIndex(mArmAnimation.thread)) {
        return false;
    }
    mShapeInstance->assignThreadSequence(mArmAnimation.thread, sequence, 0.0f);
    mArmAnimation.action = action;
    markDirty(ActionMask);
    return true;
}

// ---- Per tick and frame --------------------------------------------------------------------

void Player::updateActionThread() {
    if (!mPlayerData || !mShapeInstance) {
        return;
    }
    ActionAnimation& anim = mActionAnimation;
    if (anim.action != NoAnimation && anim.thread) {
        // The end is read from the thread before actionHasEnded is asked, since an action that
        // waits depends on atEnd. Playing backward, the end is position 0.
        const F32 position = mShapeInstance->threadPosition(anim.thread);
        anim.atEnd = anim.forward ? position >= 1.0f : position <= 0.0f;
    }
    if (isGhost()) {
        handleSkuTriggers();
        if (mShapeInstance->checkTriggerBit(1, true)) {
            playFootstep(0);
        }
        if (mShapeInstance->checkTriggerBit(2, true)) {
            playFootstep(1);
        }
    }
    // Runs down the sitting hold, during which actionHasEnded freezes delayTicks. Being mounted
    // drops the hold at once.
    if (mSittingHoldTicks > 0) {
        mSittingHoldTicks = getObjectMount() ? 0 : mSittingHoldTicks - 1;
    }
    // Call this once per tick: it counts delayTicks down as a side effect, so a second call would
    // shorten the action.
    if (actionHasEnded()) {
        // Move-map animations such as root or run end silently. Only other actions report that
        // they are done, and this must come before pickIdleAnimation replaces the action.
        if (anim.action != NoAnimation && moveIndexOfAction(anim.action) == NoAnimation) {
            const char* name = mPlayerData->actionList[anim.action].name;
            if (!isGhost()) {
                const Con::NumberText id{U32(getId())};
                // The count passed to executeObjectMethod includes the method name, so 2 means one
                // argument and the 4 in handleSkuTriggers means three.
                Con::executeObjectMethod(mPlayerData, 2, "animationDone", id.text);
            }
            Con::executeObjectMethod(this, 2, "onAnimationDone", name ? name : "");
        }
        pickIdleAnimation();
    }
    // Runs after a possible change of action, so the rate set is the one for the action now
    // playing.
    matchSpeed();
}

// Trigger 5 puts a catalogue item on, 6 takes it off; both at once count as 5.
void Player::handleSkuTriggers() {
    const bool on = mShapeInstance->checkTriggerBit(5, true);
    const bool off = mShapeInstance->checkTriggerBit(6, true);
    if (!on && !off) {
        return;
    }
    if (on && off) {
        Con::logError("%s - trying to activate and deactivate a sku at the same time. %s",
                      "Player::updateActionThread", debugString());
    }
    const ActionAnimation& anim = mActionAnimation;
    const bool named = anim.action != NoAnimation && U32(anim.action) < mPlayerData->actionCount;
    const char* actionName = named ? mPlayerData->actionList[anim.action].name : "";
    const S32 sequence = anim.thread ? mShapeInstance->threadSequenceIndex(anim.thread) : -1;
    const TSShape* shape = mShapeInstance->getShape();
    const char* sequenceName =
        sequence >= 0 ? shape->names[U32(shape->sequences[U32(sequence)].nameIndex)] : "";
    Con::executeObjectMethod(this, 4, "onAnimationSku", on ? "1" : "0",
                             actionName ? actionName : "", sequenceName);
}

// A walking bot never waits for its action to end.
bool Player::actionHasEnded() {
    ActionAnimation& anim = mActionAnimation;
    // Tested before the hold and wait flags, so walking ends even a held action.
    if (isClassAIPlayer() && mMoveState == MoveState &&
        mVelocity.lengthSquared() > BotWalkingSpeedSquared) {
        return true;
    }
    if (anim.action == NoAnimation) {
        return true;
    }
    if ((anim.waitForEnd && !anim.atEnd) || anim.holdAtEnd) {
        return false;
    }
    // With the delay at 4 and no hold, the fourth call brings it to 0 and returns true. For a
    // waiting action the countdown starts only once atEnd is set.
    if (mSittingHoldTicks == 0) {
        --anim.delayTicks;
    }
    return anim.delayTicks < 1;
}

// The action runs as fast as the avatar moves along its direction, up to maxTimeScale.
void Player::matchSpeed() {
    ActionAnimation& anim = mActionAnimation;
    // These cases keep the rate the thread already has: an animation played by name and the
    // landing are not scaled by speed.
    if (anim.action == NoAnimation || !anim.thread || (mLockFlags & PlayingByName) ||
        anim.action == getMappedMoveAnimation(LandEntry)) {
        return;
    }
    const PlayerData::ActionAnimation& entry = mPlayerData->actionList[anim.action];
    F32 scale = 1.0f;
    if (entry.velocityScale && entry.speed != 0.0f) {
        Point3F local;
        // Velocity is turned into the avatar's own axes because the entry directions are given in
        // them.
        getWorldTransform().rotateVectorTo(mVelocity, local);
        // With an entry speed of 4, moving at 6 along a unit direction gives 1.5, or maxTimeScale
        // if that is lower. Moving the opposite way gives the same scale; only anim.forward sets
        // the sign.
        scale = std::min(std::fabs(mDot(local, entry.dir)) / entry.speed,
                         mPlayerData->maxTimeScale);
    }
    mShapeInstance->setThreadRate(anim.thread, anim.forward ? scale : -scale);
}

// ---- Idle and move animations --------------------------------------------------------------

void Player::pickIdleAnimation() {
    if (!mPlayerData || mMoveState != MoveState || mDamageState != Enabled) {
        return;
    }
    if (getObjectMount()) {
        const S32 root = getMappedMoveAnimation(RootEntry);
        const S32 index = moveIndexOfAction(mActionAnimation.action);
        // A mounted avatar is put back to root only from a move animation, so a seat pose or other
        // special action is left alone.
        if (mActionAnimation.action != root && index != NoAnimation) {
            setActionThread(root, true, false, false, false, false, -1.0f, -1.0f);
        }
        return;
    }
    // Read before varyIdleName runs, so a newly drawn idle is used from the next call on.
    S32 candidate = mCycleIdles ? mIdleAction : getMappedMoveAnimation(RootEntry);
    varyIdleName();
    if (!mTimingOut) {
        if (mFalling) {
            candidate = getMappedMoveAnimation(FallEntry);
        } else if (mRunContactTimer < GroundContactTicks) {
            candidate = pickMoveAnimation(candidate);
        } else {
            candidate = getMappedMoveAnimation(RootEntry);
        }
    }
    setActionThread(candidate, true, false, false, false, false, -1.0f, -1.0f);
}

// Every interval the idle's last letter becomes a to d; "idl3c" is kept only briefly.
void Player::varyIdleName() {
    const U32 now = getRealMilliseconds();
    // Unsigned subtraction keeps the elapsed time right when the millisecond clock wraps.
    if (now - mIdleChangeMs <= mIdleIntervalMs) {
        return;
    }
    // Index 4 is the letter and index 3 the digit that pickMoveAnimation redraws, so the name must
    // keep the five-character form of "idl3c".
    mIdleName[4] = char('a' + (ProcessRandom.nextRaw() & 3));
    mIdleAction = findActionByName(mIdleName);
    mIdleChangeMs = now;
    mIdleIntervalMs = stringCompare(mIdleName, "idl3c") == 0
                          ? IdleChangeShortMs
                          : U32(ProcessRandom.randomIntInRange(10, 20)) * 1000;
}

// Of run, back and side the one the avatar moves along most, forwards; else the candidate.
S32 Player::pickMoveAnimation(S32 candidate) {
    Point3F local;
    getWorldTransform().rotateVectorTo(mVelocity, local);
    F32 best = MinMoveAnimationSpeed;
    // Entries 1 to 3 of the move map. Those with no action, no sequence or a zero direction are
    // passed over.
    for (U32 k = 1; k <= 3; ++k) {
        const S32 action = getMappedMoveAnimation(S32(k));
        if (action == NoAnimation || mPlayerData->actionList[action].sequence < 0 ||
            mMoveMapSpeed[k] == 0.0f) {
            continue;
        }
        const F32 e = mDot(local, mMoveMapDir[k]);
        if (e > 0.0f) {
            mIdleMoving = true;
        } else if (e == 0.0f && mIdleMoving) {
            mIdleName[3] = char('1' + ProcessRandom.randomIntInRange(0, 2));
            mIdleAction = findActionByName(mIdleName);
            mIdleMoving = false;
        }
        if (std::fabs(e) > best) {
            best = e;
            candidate = action;
        }
    }
    return candidate;
}

// Resolves each table name through the avatar's remapping to an action number. An unmapped entry
// gets speed 0, which makes pickMoveAnimation skip it.
void Player::rebuildMoveMap() {
    for (U32 k = 0; k < MoveAnimationCount; ++k) {
        const char* name = remapAnimationName(PlayerData::tableActionName(k));
        mMoveMap[k] = searchActionFrom1(name);
        mMoveMapDir[k] = PlayerData::tableActionDirection(k);
        mMoveMapSpeed[k] = mMoveMap[k] == NoAnimation ? 0.0f : mMoveMapDir[k].length();
    }
    mMoveMapDirty = false;
}

// The map is rebuilt lazily here, so code that changes what the names resolve to must set
// mMoveMapDirty. Without a datablock the rebuild waits and the stored map is returned as it is.
S32 Player::getMappedMoveAnimation(S32 index) {
    if (index < 0 || U32(index) >= MoveAnimationCount) {
        Con::logError("Player::getMappedMoveAnimation(%d): Player moveAction out of range",
                      index);
        return NoAnimation;
    }
    if (mMoveMapDirty && mPlayerData) {
        rebuildMoveMap();
    }
    return mMoveMap[index];
}

// If several entries map to the same action, the lowest index is returned. NoAnimation as the
// result means the action is not a move animation.
S32 Player::moveIndexOfAction(S32 action) {
    for (U32 k = 0; k < MoveAnimationCount; ++k) {
        if (getMappedMoveAnimation(S32(k)) == action) {
            return S32(k);
        }
    }
    return NoAnimation;
}

// Logs index, table name, mapped action and that action's own name, which shows where remapping
// took effect.
void Player::dumpMoveAnimationMap() {
    for (U32 k = 0; k < MoveAnimationCount; ++k) {
        const S32 action = getMappedMoveAnimation(S32(k));
        const char* name = action != NoAnimation ? mPlayerData->actionList[action].name : "";
        Con::logInfo("%2d %10s %2d %10s", S32(k), PlayerData::tableActionName(k), action,
                     name ? name : "");
    }
}

// ---- First-person bones --------------------------------------------------------------------

void Player::updateFirstPersonBones(bool firstPersonView) {
    if (!mPlayerData || !mShapeInstance) {
        return;
    }
    // An action started with firstPerson set keeps its bones to itself, even in first-person view.
    const bool control = firstPersonView && !mActionAnimation.firstPerson;
    const U32 flags = control ? (TSShapeInstance::MaskNodeRotation |
                                 TSShapeInstance::MaskNodePosX | TSShapeInstance::MaskNodePosY |
                                 TSShapeInstance::MaskNodePosZ)
                              : 0;
    // Flags of 0 are written as well, so bones masked earlier are released when the view or the
    // action changes. A negative node means that bone is absent.
    for (U32 i = 0; i < FirstPersonBoneCount; ++i) {
        if (mPlayerData->boneNode[i] >= 0) {
            mShapeInstance->setNodeControlFlags(mPlayerData->boneNode[i], flags);
        }
    }
}

// ---- Advance -------------------------------------------------------------------------------

// Clients run the visible timing; the server advances the action only while it must.
void Player::advanceAnimationThreads(F32 seconds) {
    if (!mShapeInstance) {
        return;
    }
    if (mActionAnimation.thread && (isGhost() || mActionAnimation.animateOnServer)) {
        mShapeInstance->advanceThreadTime(seconds, mActionAnimation.thread);
    }
    // Recoil advances on both server and client, unlike the action thread.
    if (mRecoilThread) {
        mShapeInstance->advanceThreadTime(seconds, mRecoilThread);
    }
}
