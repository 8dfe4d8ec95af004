// Player: writing its part of a ghost update, after ShapeBase's, per receiving connection.
// The blocks in order: display points and mode flags; animation (1 flag + block); social;
// chat preview and newest line, filtered by distance and ignore relations; worn items;
// forward speed; landing impact; action; arm; style; roles (hidden roles cleared for
// receivers without "seeRoles"); then, except for the controlling client, the move block.
// The receiving side is playerPackingRead.cpp.
#include "game/player.h"

#include "core/bitStream.h"
#include "core/log.h"
#include "game/ghostTag.h"
#include "game/gameConnection.h"
#include "game/playerData.h"
#include "game/playerNetState.h"
#include "game/roles.h"
#include "game/skuManager.h"
#include "sim/netConnection.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

#include <cmath>
#include <cstring>

using namespace PlayerNet;

namespace {

// The value held to [low, 1]; what a unit-float field can carry.
F32 clampUnit(F32 value, F32 low) {
    // With low 0 this suits the unsigned fields, with -1 the signed ones: -0.2 becomes 0 in the
    // first case and stays -0.2 in the second, while 1.3 becomes 1 in both.
    return value < low ? low : value > 1.0f ? 1.0f : value;
}

// The ghost index of a shape object on the connection, or -1.
S32 shapeGhostIndex(NetConnection* connection, SceneObject* object) {
    // A missing connection, an empty reference and an object that is no ShapeBase all give -1;
    // packAnimation then sends just a false flag.
    if (!connection || !object || !dynamic_cast<ShapeBase*>(object)) {
        return -1;
    }
    return connection->getGhostIndex(object);
}

// The receiving member's avatar: the player object of a game connection.
Player* receiverOf(NetConnection* connection) {
    // Null also when the connection is not a GameConnection. The callers treat that differently:
    // packChat lets text through, packRoles clears the hidden roles.
    GameConnection* game = dynamic_cast<GameConnection*>(connection);
    return game ? game->getPlayerObject() : nullptr;
}

} // namespace

// The reader knows where an optional block starts only from the flags, so a change of order, width
// or condition here needs the matching change in Player::unpackUpdate. The parent's bits go first,
// and its return value is handed back unchanged.
U32 Player::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    const U32 retry = Parent::packUpdate(connection, mask, stream);
    const bool initial = (mask & InitialUpdateMask) != 0;
    packModes(stream);
    if (stream->writeBool((mask & AnimationMask) || initial)) {
        packAnimation(connection, mask, stream);
    }
    packSocial(connection, mask, initial, stream);
    packChat(connection, mask, initial, stream);
    // Just the log depends on the missing mask bit. The items go out anyway, because the flag
    // below is also true on an initial update.
    if (initial && !(mask & ActiveSkusMask)) {
        Con::logMessage(Con::LevelDebug, Con::LogSystem::Wardrobe,
                        "InitialUpdate sans Skus. %s -> %s", debugString(),
                        connection ? connection->debugString() : "");
    }
    if (stream->writeBool((mask & ActiveSkusMask) || initial)) {
        packActiveSkus(stream);
    }
    // Written in every update, with no mask bit. Absence means 0 to the reader, so a negative
    // scale is also set to 0 here and both ends hold the same value.
    if (stream->writeBool(mForwardSpeedScale > 0.0f)) {
        stream->write(mForwardSpeedScale);
    } else {
        mForwardSpeedScale = 0.0f;
    }
    // A client receiving the ghost for the first time is not told of a landing that happened
    // earlier.
    if (stream->writeBool((mask & ImpactMask) && !initial)) {
        stream->writeUnsigned(mLandingSound ? 1 : 0, ImpactBits);
    }
    packActions(mask, initial, stream);
    if (stream->writeBool(mask & StyleMask)) {
        stream->writeUnsigned(U32(mGender), GenderBits);
        stream->writeUnsigned(U32(mGenre), GenreBits);
        replayLastNamedAnimation();
    }
    if (stream->writeBool(mask & RolesUpdateMask)) {
        packRoles(connection, stream);
    }
    const bool controller = connection && connection == getControllingClient();
    // True ends the update, and the reader stops at this flag without looking for the move flag.
    // On an initial update it is false even for the controlling client, which can then get a
    // starting position.
    if (stream->writeBool(controller && !initial)) {
        return retry;
    }
    if (stream->writeBool(mask & MoveMask)) {
        packMove(mask, stream);
    }
    return retry;
}

void Player::packModes(BitStream* stream) {
    if (stream->writeBool(mSocial.displayPoints != PlayerSocialState::NoDisplayPoints)) {
        stream->writeSignMagnitude(mSocial.displayPoints, DisplayPointsBits);
    }
    stream->writeBool(mSkating);
    stream->writeBool(mSwimming);
    stream->writeBool(mSitting);
}

void Player::packAnimation(NetConnection* connection, U32 mask, BitStream* stream) {
    stream->writeUnsigned(mask, 32);
    stream->writeBool(mFaceObject);
    stream->writeBool(mDanceWith);
    stream->writeBool(mFaceObjectVariant);
    // No node count is sent. Each end loops over its own shape's nodes, so both shapes need
    // equally many, or the fields after the loop are read from the wrong bits. Thirty nodes with
    // two modulated cost 60 flags and two points.
    const U32 nodes = shapeNodeCount();
    for (U32 i = 0; i < nodes; ++i) {
        const bool modulated = isNodeModulated(S32(i));
        stream->writeBool(modulated);
        stream->writeBool(isNodeModulatedLocally(S32(i)));
        if (modulated) {
            stream->writePackedPoint(nodeModulationTarget(S32(i)), PositionScale);
        }
    }
    const S32 lookAt = shapeGhostIndex(connection, mLookAtObject.getObject());
    if (stream->writeBool(lookAt >= 0)) {
        stream->writeUnsigned(U32(lookAt), 32);
    }
    const S32 pointAt = shapeGhostIndex(connection, mPointAtObject.getObject());
    if (stream->writeBool(pointAt >= 0)) {
        stream->writeUnsigned(U32(pointAt), 32);
        // The full 32 bits let a node of -1 pass as all ones, a value the reader accepts beside
        // real node indices.
        stream->writeUnsigned(U32(mPointAtNode), 32);
    }
    for (const BlendSlot& slot : mBlendSlots) {
        stream->writeBool(slot.doAnim);
        stream->writeBool(slot.cancel);
        stream->writeBool(slot.transition);
        stream->writeUnitFloat(clampUnit(slot.targetPosition, 0.0f), BlendTargetBits);
    }
    if (mFaceObject) {
        resetFaceSlots();
    }
    if (mDanceWith) {
        resetDanceSlots();
    }
}

void Player::packSocial(NetConnection* connection, U32 mask, bool initial, BitStream* stream) {
    if (!stream->writeBool((mask & SocialMask) || initial)) {
        return;
    }
    stream->writeBool(mSocial.away);
    stream->writeBool(mTimingOut);
    stream->writeUnsigned(mSocial.exemptionsMask, PlayerSocialState::ExemptionBits);
    stream->writeBool(mSocial.showOnRadar);
    stream->writeBool(mSocial.canHandleMusicRequest);
    stream->writeBool(mSocial.halloweenFootprint);
    // A multiplier of 1.0005 lies 0.0005 from 1, so it is left out and the local value becomes
    // exactly 1, as the receiver will assume. One of 1.5 is sent.
    if (stream->writeBool(std::fabs(mGravityModifier - 1.0f) > GravityModTolerance)) {
        stream->writeFloatInRange(mGravityModifier, GravityModBits, -MaxGravityMod, MaxGravityMod);
    } else {
        mGravityModifier = 1.0f;
    }
    writeGhostTag(connection, stream, mSocial.awayMessageTag);
}

void Player::packChat(NetConnection* connection, U32 mask, bool initial, BitStream* stream) {
    if (!stream->writeBool(mask & (ChatPreviewMask | ChatLineMask))) {
        return;
    }
    Player* receiver = receiverOf(connection);
    // Either player ignoring the other is enough to withhold text. A connection without a
    // receiving player has no ignore list to consult and is allowed it.
    const bool textAllowed =
        !receiver || (!isInIgnoreList(receiver->getId()) && !receiver->isInIgnoreList(getId()));
    bool inRange = true;
    GameConnection* game = dynamic_cast<GameConnection*>(connection);
    ShapeBase* viewer = game ? game->getControlObject() : nullptr;
    // Range is measured only when text is allowed. For an ignored receiver inRange stays true, so
    // a changed preview still goes out, as an empty string. An offset of (3, 4, 0) has squared
    // length 25, which is not below 25 and so is out of range.
    if (textAllowed && viewer) {
        const Point3F offset = viewer->getPosition() - getPosition();
        inRange = offset.lengthSquared() < ChatRange * ChatRange;
    }
    if (stream->writeBool((mask & ChatPreviewMask) && inRange)) {
        stream->writeSizedString(textAllowed ? mSocial.chatPreview : "");
    }
    // An ignored receiver gets no line at all, not even an empty one, and an initial update does
    // not repeat an old line.
    if (stream->writeBool(textAllowed && (mask & ChatLineMask) && !initial)) {
        packNewestChatLine(inRange, stream);
    }
}

void Player::packNewestChatLine(bool inRange, BitStream* stream) {
    // The count is 0 or 1: if two lines were added since the last update, the earlier one is not
    // sent. The reader loops and would take up to 7.
    const U32 count = mChatLines.getNumLines();
    stream->writeUnsigned(count ? 1 : 0, ChatLineCountBits);
    if (!count) {
        return;
    }
    const MessageVector::MessageLine& line = mChatLines.getLine(count - 1);
    // Distance blanks PChatRegular lines only; other types keep their text. A blanked line still
    // sends length 0 and its type, since the reader takes both before dropping it.
    const bool hidden = line.tag == PChatRegular && !inRange;
    const char* text = hidden ? "" : line.text;
    const U32 length = U32(std::strlen(text));
    stream->writeUnsigned(length, 32);
    stream->writeBytes(length, text);
    stream->writeUnsigned(U32(line.tag), PChatLineTypeBits);
}

void Player::packActiveSkus(BitStream* stream) {
    const SkuManager* manager = SkuManager::instance();
    // 63 is the largest count 6 bits can hold, so a longer list is cut here.
    const U32 count = mActiveSKUs.size() < MaxActiveSkus ? mActiveSKUs.size() : MaxActiveSkus;
    stream->writeUnsigned(count, ActiveSkuCountBits);
    for (U32 i = 0; i < count; ++i) {
        // The item's index in the SkuManager travels, not its number. The reader turns it back
        // with skuNumberAt, so both ends need the same catalogue order.
        const S32 index = manager ? manager->indexOfSku(mActiveSKUs[i]) : -1;
        stream->writeUnsigned(U32(index), SkuIndexBits);
    }
}

void Player::packActions(U32 mask, bool initial, BitStream* stream) {
    const S32 action = mActionAnimation.action;
    const S32 moveIndex = action == NoAnimation ? NoAnimation : moveIndexOfAction(action);
    // Actions mapped to move animations from 1 upward are not sent here. One whose index falls
    // outside that span, 0 included, is sent explicitly.
    const bool mapped = moveIndex >= 1 && moveIndex < S32(MoveAnimationCount);
    if (stream->writeBool((mask & ActionMask) && action != NoAnimation && !mapped)) {
        stream->writeUnsigned(U32(action), ActionBits);
        stream->writeBool(mActionAnimation.holdAtEnd);
        stream->writeBool(mActionAnimation.atEnd);
        stream->writeBool(mActionAnimation.firstPerson);
        stream->write(mActionAnimation.transitionTime);
        stream->write(mActionAnimation.prerollMs);
        // A finished action carries no position; the reader assumes 1 for it.
        if (!mActionAnimation.atEnd) {
            const F32 position = mShapeInstance && mActionAnimation.thread
                                     ? mShapeInstance->threadPosition(mActionAnimation.thread)
                                     : 0.0f;
            stream->writeSignedUnitFloat(position, ActionPositionBits);
        }
    }
    const S32 arm = mArmAnimation.action;
    const bool lookArm = initial && mPlayerData && U32(arm) == mPlayerData->lookAction;
    if (stream->writeBool((mask & ActionMask) && arm != NoAnimation && !lookArm)) {
        stream->writeUnsigned(U32(arm), ActionBits);
    }
}

void Player::packRoles(NetConnection* connection, BitStream* stream) {
    Player* receiver = receiverOf(connection);
    U32 roles = mSocial.rolesMask;
    // Without the permission a mask of 0x14005 goes out as 0x1. The change is made to a local
    // copy, so the avatar keeps its roles.
    if (!receiver || !receiver->rolesPermissionCheckNoWarn("seeRoles")) {
        roles &= ~HiddenRoles;
    }
    stream->writeUnsigned(roles, RolesBits);
}

void Player::packMove(U32 mask, BitStream* stream) {
    stream->writeBool(mFalling);
    stream->writeUnsigned(U32(mMoveState), MoveStateBits);
    if (stream->writeBool(mMoveState == RecoverState)) {
        stream->writeUnsigned(U32(mRecoverTicks), RecoverTicksBits);
    }
    // The position is written against the receiver's own point of reference.
    stream->writePackedPoint(getPosition(), PositionScale);
    // The inputs hold the values packMotion depends on: velocity, yaw, head, look limit, last move
    // and warp. Keep the two in step when adding a field there. The position stays outside because
    // its bits differ by receiver.
    MotionInputs inputs;
    std::memset(&inputs, 0, sizeof(inputs));
    inputs.velocity = mVelocity;
    inputs.yaw = mRotation.z;
    inputs.headPitch = mHeadRotation.x;
    inputs.headYaw = mHeadRotation.z;
    inputs.maxLook = mPlayerData ? mPlayerData->maxLookAngle : 1.0f;
    const U32 steps[6] = {mLastMove.px,   mLastMove.py,     mLastMove.pz,
                          mLastMove.pyaw, mLastMove.ppitch, mLastMove.proll};
    std::memcpy(inputs.moveSteps, steps, sizeof(steps));
    inputs.freeLook = mLastMove.freeLook;
    std::memcpy(inputs.triggers, mLastMove.trigger, sizeof(inputs.triggers));
    // With NoWarpMask set the receiver places the avatar directly at the new position instead of
    // smoothing toward it.
    inputs.warp = (mask & NoWarpMask) ? 0 : 1;
    mMotionBits.write(inputs, stream,
                      [&](BitStream* run) { packMotion(inputs.warp != 0, run); });
}

void Player::packMotion(bool warp, BitStream* stream) const {
    const F32 speed = mVelocity.length();
    // Dividing by the speed is reached only above this threshold, so a resting avatar causes no
    // division by zero; the reader then takes the velocity as zero.
    if (stream->writeBool(speed > MinSentSpeed)) {
        stream->writeDirection(mVelocity * (1.0f / speed), DirectionBits);
        // Speeds are rounded down to 1/32 units: 10.5 gives 336, and anything from 256 up is held
        // at 8191, about 255.97.
        const F32 units = std::floor(speed * SpeedUnitsPerSecond);
        stream->writeUnsigned(units > F32(MaxSpeedUnits) ? MaxSpeedUnits : U32(units), SpeedBits);
    }
    // A full turn maps to 1, so half a turn is sent as 0.5. A negative yaw would be clamped to 0,
    // so mRotation.z has to be kept between 0 and TwoPi.
    stream->writeUnitFloat(clampUnit(mRotation.z / TwoPi, 0.0f), YawBits);
    const F32 maxLook = mPlayerData ? mPlayerData->maxLookAngle : 1.0f;
    stream->writeSignedUnitFloat(clampUnit(mHeadRotation.x / maxLook, -1.0f), HeadBits);
    stream->writeSignedUnitFloat(clampUnit(mHeadRotation.z / maxLook, -1.0f), HeadBits);
    mLastMove.writeBits(stream);
    stream->writeBool(warp);
}

// Zero without a shape instance or shape, in which case the node loops on both sides handle
// nothing.
U32 Player::shapeNodeCount() const {
    return mShapeInstance && mShapeInstance->getShape() ? mShapeInstance->getShape()->nodes.size()
                                                        : 0;
}

// When the player controls something other than its mount, the query is passed to that object. The
// player and its mount are scoped first, so they stay in scope wherever the controlled object is.
void Player::cameraScopeQuery(NetConnection* connection, CameraScopeQuery* query) {
    ShapeBase* control = mControlObject.getObject();
    if (!control || control == getObjectMount()) {
        Parent::cameraScopeQuery(connection, query);
        return;
    }
    connection->scopeObject(this);
    if (ShapeBase* mount = getObjectMount()) {
        connection->scopeObject(mount);
    }
    control->cameraScopeQuery(connection, query);
}
