// Player tick drivers: the fixed tick with its move, the between-tick blend and the frame
// advance, with the client's prediction from the last move and its spread corrections.
#include "game/player.h"

#include "game/cameraEffects.h"
#include "game/gameConnection.h"
#include "ts/tsShapeInstance.h"

#include <cmath>

namespace {
const F32 PlayerTickTickSeconds = 0.032f;
const F32 CloakScrollWrap[2] = {128.0f, 127.0f};

// The avatar's share of a move while it drives a control object: only a mounted jump and
// the free-look turns.
MoveCommand avatarShare(const MoveCommand& move, bool mounted) {
    // Starts from a neutral move and copies in what the avatar keeps. It must stay the complement
    // of controlShare, or an input would act twice or be lost.
    MoveCommand share;
    if (mounted) {
        share.trigger[2] = move.trigger[2];
    }
    if (move.freeLook) {
        share.freeLook = move.freeLook;
        share.yaw = move.yaw;
        share.pitch = move.pitch;
        share.roll = move.roll;
        share.pyaw = move.pyaw;
        share.ppitch = move.ppitch;
        share.proll = move.proll;
    }
    return share;
}

// The control object's share: the move without what the avatar keeps.
MoveCommand controlShare(const MoveCommand& move, bool mounted) {
    MoveCommand share = move;
    if (mounted) {
        share.trigger[2] = 0;
    }
    // Under free look the turns move the avatar's head, so they are cleared here to keep the
    // control object from steering with them.
    if (move.freeLook) {
        share.freeLook = 0;
        share.yaw = share.pitch = share.roll = 0.0f;
        share.pyaw = share.ppitch = share.proll = 0;
    }
    return share;
}
} // namespace

// False on the server, because the avatar must be a ghost before the connection is looked at.
bool Player::isControlledHere() const {
    GameConnection* connection = GameConnection::getConnectionToServer();
    return isGhost() && connection && connection->getControlObject() == this;
}

bool Player::wasDrawnLastFrame() const {
    return viewState() == InView;
}

// Runs one fixed tick. A missing move is replaced by a computed one on the server or a repeat of
// the last on a client, a control object gets its share first, and then either a warp step or the
// movement itself runs.
void Player::tickWithMove(const MoveCommand* move, U32 tickNumber) {
    if (isGhost()) {
        processIncomingChat();
    }
    MoveCommand autonomous;
    if (!isGhost() && !move) {
        // A bot's callbacks may delete it; then the tick ends here.
        SimObjectPtr<Player> alive(this);
        const bool own = computeAutonomousMove(&autonomous);
        if (!alive) {
            return;
        }
        move = own ? &autonomous : nullptr;
    }

    // Declared outside the block because move may point at it until the end of the tick.
    MoveCommand own;
    if (ShapeBase* control = getControlObject()) {
        if (move) {
            const bool mounted = getObjectMount() != nullptr;
            // A dead avatar hands on a neutral move, so what it controls still ticks but gets no
            // input.
            const MoveCommand theirs = isDead() ? MoveCommand() : controlShare(*move, mounted);
            own = avatarShare(*move, mounted);
            control->tickWithMove(&theirs, tickNumber);
            move = &own;
        } else {
            control->tickWithMove(nullptr, tickNumber);
        }
    }

    // Guards the rest of the tick and is tested again after the movement, since either stage may
    // delete the avatar. No member may be touched once it is null.
    SimObjectPtr<Player> alive(this);
    Parent::tick(move);
    if (alive.isNull()) {
        return; // a datablock callback of the tick deleted the avatar
    }

    // A correction is spread over several ticks: with warpTicks at 3, three ticks each add
    // warpOffset. These ticks return before any movement, so prediction does not mix with the
    // correction.
    if (mDelta.warpTicks > 0) {
        --mDelta.warpTicks;
        mDelta.position = getPosition() + mDelta.warpOffset;
        mDelta.rotation = mDelta.rotation + mDelta.warpRotation;
        setPosition(mDelta.position, mDelta.rotation);
        setRenderPosition(mDelta.position, mDelta.rotation, -1.0f);
        updateGroundAlignment();
        updateHeadTurn();
        // The vectors point back to where the tick began. A blend of 1 therefore shows the old
        // position and 0 the new one.
        mDelta.positionVector = -mDelta.warpOffset;
        mDelta.rotationVector = -mDelta.warpRotation;
        return;
    }

    const MoveCommand neutral;
    if (!move) {
        if (isGhost()) {
            // Limits how long a client repeats the last move. A moveCount of 2 allows two
            // predicted ticks, and the third returns here.
            if (mDelta.moveCount-- <= 0) {
                return;
            }
            own = mLastMove;
            move = &own;
        } else {
            // On the server an avatar without a move still runs the movement code, with neutral
            // input.
            move = &neutral;
        }
    }

    // A ghost skips this because advanceFrame advances its animation by frame time.
    if (!isGhost()) {
        tickAnimation(PlayerTickTickSeconds);
    }
    // A ghost that is neither controlled here nor drawn last frame skips the movement work.
    if (!isGhost() || isControlledHere() || wasDrawnLastFrame()) {
        updateWorkingCollisionSet();
        updateState();
        applyMoveInput(move);
        updateHeadTurn();
        updateGroundAlignment();
        updatePosition(PlayerTickTickSeconds, tickNumber);
    }
    if (alive.isNull()) {
        return;
    }
    if (!isGhost()) {
        updateActionThread();
        updateFirstPersonBones(true);
    }
}

void Player::blendTicks(F32 fraction) {
    // While timing out the blend is held at 0, which pins the avatar to its last tick position.
    // Otherwise, position 10 with vector -2 and blend 0.25 renders at 9.5.
    const F32 blend = mTimingOut ? 0.0f : fraction;
    if (ShapeBase* control = getControlObject()) {
        control->blendTicks(blend);
    }
    if (blend == 0.0f) {
        mHeadRotation = mDelta.head;
        setRenderPosition(mDelta.position, mDelta.rotation, 0.0f);
    } else {
        const Point3F position = mDelta.position + mDelta.positionVector * blend;
        const Point3F rotation = mDelta.rotation + mDelta.rotationVector * blend;
        mHeadRotation = mDelta.head + mDelta.headVector * blend;
        setRenderPosition(position, rotation, blend);
        // The camera shake goes into the render transform alone, so it does not disturb the
        // position the simulation uses.
        if (isControlledHere() && GameConnection::smFirstPerson) {
            Matrix44F shaken = getRenderTransform();
            shaken.postMultiply(CameraEffectList::get().combinedTransform());
            applyRenderTransform(shaken);
        }
    }
    updateHeadTurn();
    mLastBlend = blend;
}

void Player::advanceFrame(F32 seconds) {
    Parent::advanceFrame(seconds);
    updateActionThread();
    tickAnimation(seconds);
    // The splash, bubble and wake steps compare against the previous frame's position, so they
    // have to run before mLastFramePosition is updated below.
    checkSplash();
    updateSplashEmitters(seconds);
    updateWaterSounds();
    mLastFramePosition = getPosition();
    if (mLandingSound) {
        playLandingSound();
        mLandingSound = false;
    }
    // The effect list is shared, so only the avatar controlled here advances it; otherwise it
    // would run once per avatar in a frame. Death clears it before the update.
    if (isControlledHere()) {
        if (isDead()) {
            CameraEffectList::get().clear();
        }
        CameraEffectList::get().update(seconds);
    }
}

void Player::tickAnimation(F32 seconds) {
    if (seconds != 0.0f) {
        advanceBlendSlots(seconds);
    }
    // The pointing target is refreshed before the threads advance so that they work with its
    // current place.
    if (mPointAtObject.getObject()) {
        setNodeModulationTarget(mPointAtNode, pointAtTarget());
    }
    advanceAnimationThreads(seconds);
    if (!isGhost()) {
        return;
    }
    // Offsets scroll at 64 units a second in mode 1 and 32 otherwise. At 64 the first offset wraps
    // at 128 after two seconds, while the second wraps slightly earlier, at 127.
    const F32 rate = cloakMode() == 1 ? 64.0f : 32.0f;
    for (U32 i = 0; i < 2; ++i) {
        mCloakScroll[i] = std::fmod(mCloakScroll[i] + seconds * rate, CloakScrollWrap[i]);
    }
    const bool controlled = isControlledHere();
    updateFirstPersonBones(controlled && GameConnection::smFirstPerson);
    // Avatars that are neither controlled here nor drawn last frame skip reapplying the detail
    // level.
    if (!controlled && !wasDrawnLastFrame()) {
        return;
    }
    if (mShapeInstance) {
        mShapeInstance->reapplyCurrentDetail();
    }
}
