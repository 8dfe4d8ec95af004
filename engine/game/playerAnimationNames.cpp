// Player: animations found and played by name, the effects pack's plays and locks, and the
// gender and genre letters that select the animation map.
#include "game/player.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "console/stringMap.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "game/playerData.h"
#include "platform/platformString.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace {

// The letter at a 1-based index of the list; 0 for none.
char letterAt(StringTableEntry list, S32 index) {
    // The index is 1-based, so one equal to the length is still valid. For the list "MF", 1 gives
    // M, 2 gives F, and 0 or 3 gives no letter.
    if (!list || index < 1 || U32(index) > stringLength(list)) {
        return 0;
    }
    return list[index - 1];
}

bool sameName(const char* a, const char* b) {
    // A null name matches nothing, not even another null, so action entries without a name are
    // passed over.
    return a && b && stringCompareNoCase(a, b) == 0;
}

} // namespace

// ---- Letters and the animation map ---------------------------------------------------------

char Player::genderLetter() const {
    return mPlayerData ? letterAt(mPlayerData->possibleGenders, mGender) : 0;
}

char Player::genreLetter() const {
    return mPlayerData ? letterAt(mPlayerData->possibleGenres, mGenre) : 0;
}

void Player::lookUpAnimationMap() {
    // The letters become one-character strings so that a missing letter turns into an empty string
    // and adds nothing to the name. Letters M and A give "animationMapMA"; with neither letter the
    // name is just "animationMap".
    const char gender[2] = {genderLetter(), 0};
    const char genre[2] = {genreLetter(), 0};
    char name[32];
    formatBuffer(name, sizeof(name), "animationMap%s%s", gender, genre);
    // The cast yields null when there is no such object or it is not a StringMap.
    // remapAnimationName then returns names unchanged.
    mAnimationMap = dynamic_cast<StringMap*>(Sim::lookupObject(name));
    mMoveMapDirty = true;
}

const char* Player::remapAnimationName(const char* name) const {
    const StringMap* map = mAnimationMap.getObject();
    const char* mapped = map && name ? map->get(name) : nullptr;
    // A name the map does not hold stands for itself, so a map needs to list only the names it
    // changes. A null name comes back as null, which searchActionFrom1 accepts.
    return mapped ? mapped : name;
}

// Index 0 is never found: the search starts at 1.
S32 Player::searchActionFrom1(const char* name) const {
    if (!mPlayerData || !name) {
        return NoAnimation;
    }
    // Names compare without regard to case, and the lowest matching index wins when a name occurs
    // twice.
    for (U32 i = 1; i < mPlayerData->actionCount; ++i) {
        if (sameName(mPlayerData->actionList[i].name, name)) {
            return S32(i);
        }
    }
    return NoAnimation;
}

const char* Player::currentActionName() const {
    const S32 action = mActionAnimation.action;
    // The test for a negative action has to come before the unsigned comparison and the array
    // access. The result is an empty string rather than null, so callers can print it directly.
    if (!mPlayerData || action < 0 || U32(action) >= mPlayerData->actionCount) {
        return "";
    }
    const char* name = mPlayerData->actionList[action].name;
    return name ? name : "";
}

S32 Player::findActionByName(const char* name) {
    const S32 action = searchActionFrom1(remapAnimationName(name));
    // A miss becomes 0. The search never returns 0 for a match, so callers can still tell the two
    // apart.
    return action == NoAnimation ? 0 : action;
}

S32 Player::findAnimationIndex(const char* name) {
    if (!name || !name[0]) {
        Con::logInfo("BAD_ANIM_ID for NULL");
        return BadAnimationId;
    }
    const U32 count = mPlayerData ? mPlayerData->actionCount : 0;
    // Unlike searchActionFrom1, this search includes index 0 and does not use the animation map.
    for (U32 i = 0; i < count; ++i) {
        const char* stored = mPlayerData->actionList[i].name;
        if (!stored) {
            continue;
        }
        // A leading '!' ignores the first character of the stored name: "!run" matches both "Mrun"
        // and "Frun". Testing stored[0] first keeps stored + 1 from stepping past the terminator
        // of an empty name.
        const bool match = name[0] == '!' ? stored[0] && sameName(stored + 1, name + 1)
                                          : sameName(stored, name);
        if (match) {
            return S32(i);
        }
    }
    Con::logInfo("BAD_ANIM_ID for %s", name);
    return BadAnimationId;
}

bool Player::isSittingAction() const {
    const S32 action = mActionAnimation.action;
    if (!mPlayerData || action < 0 || U32(action) >= mPlayerData->actionCount) {
        return false;
    }
    const char* name = mPlayerData->actionList[action].name;
    // Sitting is judged here by the name of the current action, independently of the mSitting
    // flag.
    return sameName(name, "Sitting") || sameName(name, "Scoutroot");
}

bool Player::isDeathAction() const {
    const S32 action = mActionAnimation.action;
    return mPlayerData && action >= 0 && U32(action) < mPlayerData->actionCount &&
           mPlayerData->actionList[action].death;
}

// ---- Play by name --------------------------------------------------------------------------

bool Player::playActionByName(const char* name, bool hold, bool wait, bool firstPerson,
                              F32 transitionTime, F32 prerollMs) {
    // While a play started by playAnimation is active, plays by name are refused. animationDone
    // has to clear the flag first.
    if (mLockFlags & PlayingByName) {
        return false;
    }
    const S32 action = searchActionFrom1(remapAnimationName(name));
    if (action == NoAnimation) {
        return false;
    }
    // Plays by name always run forward. The sixth argument turns the preroll on only for values of
    // zero or more, so -1 means none and 0 is a real preroll.
    setActionThread(action, true, hold, wait, firstPerson, prerollMs >= 0.0f, transitionTime,
                    prerollMs);
    if (!isGhost()) {
        markDirty(ActionMask);
    }
    // The name kept is the one asked for, not the one the map turned it into. Interning it means
    // the pointer does not depend on the caller's buffer.
    mLastAnimationName = internString(name);
    return true;
}

F32 Player::getAnimationDuration(const char* name) {
    const S32 action = findAnimationIndex(name);
    // Without player data the search covers no entries and returns BadAnimationId, so mPlayerData
    // can be used below without its own test.
    if (action == BadAnimationId) {
        return 0.0f;
    }
    const S32 sequence = mPlayerData->actionList[action].sequence;
    const TSShape* shape = mShapeInstance ? mShapeInstance->getShape() : nullptr;
    // An action without a sequence, or a player without a shape, reports a duration of 0, the same
    // as an unknown name.
    return sequence >= 0 && shape ? shape->sequences[U32(sequence)].duration : 0.0f;
}

bool Player::isAnimationCyclic(const char* name) {
    const S32 action = findAnimationIndex(name);
    if (action == BadAnimationId) {
        return false;
    }
    const S32 sequence = mPlayerData->actionList[action].sequence;
    const TSShape* shape = mShapeInstance ? mShapeInstance->getShape() : nullptr;
    // Only the shape's sequence flags decide this; the action entry has no say beyond naming the
    // sequence.
    return sequence >= 0 && shape &&
           (shape->sequences[U32(sequence)].flags & TSShape::SeqCyclic) != 0;
}

// ---- The effects pack's plays and locks ----------------------------------------------------

U32 Player::playAnimation(S32 index, F32 startPosition, F32 timeScale, F32 transitionTime,
                          bool hold, bool wait) {
    // Both checks come before any state changes, so a rejected play leaves the current animation,
    // the lock and the play id as they were. A return of 0 means failure.
    if (!mPlayerData || index < 0 || U32(index) >= mPlayerData->actionCount) {
        Con::logError("Player::playAnimation() problem. BAD_ANIM_ID");
        return 0;
    }
    const S32 sequence = mPlayerData->actionList[index].sequence;
    if (sequence < 0) {
        Con::logError("Player::playAnimation() problem. BAD_SEQ_ID");
        return 0;
    }
    // Only a ghost with a running thread changes its animation. Otherwise the call just takes the
    // lock and hands out an id.
    if (isGhost() && mActionAnimation.thread) {
        // The current action is saved before its fields are overwritten, so that animationDone can
        // restart it.
        mSavedAction = mActionAnimation;
        mHasSavedAction = true;
        ActionAnimation& anim = mActionAnimation;
        anim.action = index;
        // A negative time scale plays backwards, and a scale of 0 also counts as not forward.
        anim.forward = timeScale > 0.0f;
        anim.holdAtEnd = hold;
        anim.firstPerson = false;
        // Holding the last pose implies waiting for the end, even when the caller passes wait as
        // false.
        anim.waitForEnd = hold || wait;
        anim.animateOnServer = false;
        anim.atEnd = false;
        anim.delayTicks = 4;
        mShapeInstance->setThreadRate(anim.thread, timeScale);
        mShapeInstance->blendThreadToSequence(
            anim.thread, sequence, startPosition,
            transitionTime < 0.0f ? DefaultTransitionTime : transitionTime, true);
    }
    mLockFlags |= PlayingByName;
    // Plays and locks draw ids from the same counter, so an id from one does not double as a
    // current id of the other.
    mPlayId = smNextAnimationId++;
    return mPlayId;
}

void Player::animationDone(U32 playId, bool interrupted) {
    // A late call for a play that has been replaced is ignored: once play 6 has started, finishing
    // play 5 changes nothing. Id 0 is refused because mPlayId is 0 when nothing plays.
    if (playId == 0 || playId != mPlayId) {
        return;
    }
    // This must happen before the death animation below, because playActionByName refuses to run
    // while the flag is set.
    mLockFlags &= ~U32(PlayingByName);
    if (isGhost()) {
        // A player that is no longer enabled goes to the death pose and holds it. An interrupted
        // play skips that and, like a normal one, resumes the saved action or picks an idle, but
        // only in MoveState.
        if (mDamageState != Enabled && !interrupted) {
            playActionByName("death10", true, false, false, -1.0f, -1.0f);
        } else if (mMoveState == MoveState) {
            if (mHasSavedAction) {
                const ActionAnimation saved = mSavedAction;
                setActionThread(saved.action, saved.forward, saved.holdAtEnd, saved.waitForEnd,
                                saved.firstPerson, true, saved.transitionTime,
                                saved.prerollMs);
            } else {
                pickIdleAnimation();
            }
        }
    }
    // Clearing both makes a second call with the same id do nothing.
    mHasSavedAction = false;
    mPlayId = 0;
}

U32 Player::lockAnimation() {
    mLockFlags |= AnimationLocked;
    // Locks are not counted, and only the newest id is remembered. After locks 7 and 8, unlocking
    // 7 has no effect, while unlocking 8 releases the animation.
    mLockId = smNextAnimationId++;
    return mLockId;
}

void Player::unlockAnimation(U32 lockId, bool force) {
    // With force set, the id is not looked at, so a caller that holds no id can still release the
    // lock.
    if (force || (lockId != 0 && lockId == mLockId)) {
        mLockFlags &= ~U32(AnimationLocked);
    }
}
