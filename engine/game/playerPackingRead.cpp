// Player: reading its part of a ghost update on a client, in the order playerPacking.cpp
// writes it, and the script callbacks raised once the update has been read. A field that
// would index past what the ghost has (a node, an action) or a chat line longer than the
// packet is a packet error: the rest of the update is left unread and unapplied.
#include "game/player.h"

#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "game/ghostTag.h"
#include "game/playerData.h"
#include "game/playerNetState.h"
#include "game/skuManager.h"
#include "sim/netConnection.h"
#include "ts/tsShapeInstance.h"

#include <cmath>
#include <memory>

using namespace PlayerNet;

namespace {

// The bits cleanDirtyUnpackMasks takes out of mPendingBits. A new callback needs its bit here as
// well as where the field is read, or it is never raised.
constexpr U32 PendingCallbackBits = Player::RolesUpdateMask | Player::SocialMask |
                                    Player::ChatPreviewMask | Player::ActiveSkusMask |
                                    Player::StyleMask;

// Returns false in every case, so a reading method can record the error and leave in one
// statement.
bool refuse(const char* what, Player* player) {
    NetConnection::setPacketError("Player::unpackUpdate: %s. %s", what, player->debugString());
    return false;
}

// Two sources are checked: the stream running into an error, and a packet error recorded by any
// reader, the parent's included. An empty error text means none.
bool readFailed(BitStream* stream) {
    return stream->hasError() || NetConnection::getPacketError()[0];
}

// The shape-object ghost of the index, or null for an index past the ghost table or naming
// no shape object.
ShapeBase* shapeGhostAt(NetConnection* connection, U32 index) {
    // The limit is tested while the index is still unsigned. 0xFFFFFFFF would turn into -1 in the
    // S32 conversion below; here it just yields null, which counts as no object and not as a
    // packet error.
    if (!connection || index >= GhostIndexLimit) {
        return nullptr;
    }
    return dynamic_cast<ShapeBase*>(connection->clientGhostAt(S32(index)));
}

} // namespace

void Player::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    if (readFailed(stream)) {
        return;
    }
    // The action limits and the look scale further down use mPlayerData without another test, so
    // nothing of this class's part may be read without it.
    if (!mPlayerData) {
        Con::logError("NULL Datablock in unpackUpdate(). player:%s", debugString());
        NetConnection::setPacketError("NULL Datablock in unpackUpdate(). player:%s",
                                      debugString());
        return;
    }
    unpackModes(stream);
    // The flag is read first, and the block only if it is true. A false result from the block
    // means a failed read, after which the position in the stream means nothing.
    if (stream->readBool() && !unpackAnimation(connection, stream)) {
        return;
    }
    if (stream->readBool() && !unpackSocial(connection, stream)) {
        return;
    }
    if (stream->readBool() && !unpackChat(stream)) {
        return;
    }
    if (stream->readBool()) {
        unpackActiveSkus(stream);
    }
    // An absent scale is passed on as 0, so the setter runs in every update and an earlier scale
    // does not linger.
    F32 forwardSpeed = 0.0f;
    if (stream->readBool()) {
        stream->read(&forwardSpeed);
    }
    setForwardSpeedScale(forwardSpeed);
    // Without the flag mLandingSound keeps its earlier value.
    if (stream->readBool()) {
        mLandingSound = stream->readUnsigned(ImpactBits) != 0;
    }
    if (!unpackActions(stream)) {
        return;
    }
    if (stream->readBool()) {
        unpackStyle(stream);
    }
    if (stream->readBool()) {
        mSocial.rolesMask = stream->readUnsigned(RolesBits);
        mPendingBits |= RolesUpdateMask;
    }
    // The order of the tests matters. A true first flag marks the controlling client's update,
    // which has no second flag, and the short circuit keeps it from being read. Otherwise the
    // second flag says whether a move block follows.
    if (stream->readBool() || !stream->readBool() || readFailed(stream)) {
        return;
    }
    unpackMove(stream);
}

// These fields come in every update without a leading flag for the group; only the display points
// can be absent, and then they are reset to NoDisplayPoints.
void Player::unpackModes(BitStream* stream) {
    mSocial.displayPoints = stream->readBool() ? stream->readSignMagnitude(DisplayPointsBits)
                                               : PlayerSocialState::NoDisplayPoints;
    mSkating = stream->readBool();
    mSwimming = stream->readBool();
    mSitting = stream->readBool();
}

bool Player::unpackAnimation(NetConnection* connection, BitStream* stream) {
    // Of the sender's whole mask only the initial bit is used: it spares switching off nodes that
    // were never modulated, and it is handed to setPointAtReference.
    const bool initial = (stream->readUnsigned(32) & InitialUpdateMask) != 0;
    mFaceObject = stream->readBool();
    mDanceWith = stream->readBool();
    mFaceObjectVariant = stream->readBool();
    const U32 nodes = shapeNodeCount();
    for (U32 i = 0; i < nodes && !stream->hasError(); ++i) {
        const bool modulated = stream->readBool();
        const bool localFrame = stream->readBool();
        if (modulated) {
            Point3F target;
            stream->readPackedPoint(target, PositionScale);
            if (!isNodeModulated(S32(i))) {
                modulateNode(S32(i), target, true, localFrame);
            }
        } else if (!initial) {
            modulateNode(S32(i), Point3F(0.0f, 0.0f, 0.0f), false, localFrame);
        }
    }
    // An absent or unknown object gives null, and the setters below are called regardless, so an
    // update without a target replaces the earlier reference.
    ShapeBase* lookAt = stream->readBool() ? shapeGhostAt(connection, stream->readUnsigned(32))
                                           : nullptr;
    ShapeBase* pointAt = nullptr;
    if (stream->readBool()) {
        pointAt = shapeGhostAt(connection, stream->readUnsigned(32));
        const U32 node = stream->readUnsigned(32);
        // All ones stands for -1 and is accepted. With 40 nodes 39 passes and 40 is refused,
        // before mPointAtNode or either reference is changed.
        if (node >= nodes && node != U32(-1)) {
            return refuse("point-at node past the shape's nodes", this);
        }
        mPointAtNode = S32(node);
    }
    setLookAtReference(lookAt);
    setPointAtReference(pointAt, initial);
    for (BlendSlot& slot : mBlendSlots) {
        slot.doAnim = stream->readBool();
        slot.cancel = stream->readBool();
        slot.transition = stream->readBool();
        slot.targetPosition = stream->readUnitFloat(BlendTargetBits);
    }
    // The slots were filled straight from the stream, so this check has to come before they are
    // applied to the shape.
    if (readFailed(stream)) {
        return false;
    }
    applyReceivedBlendSlots();
    // The resets come after the received slots have been applied, so the values from this update
    // are used first.
    if (mFaceObject) {
        resetFaceSlots();
    }
    if (mDanceWith) {
        resetDanceSlots();
    }
    return true;
}

bool Player::unpackSocial(NetConnection* connection, BitStream* stream) {
    mSocial.away = stream->readBool();
    mTimingOut = stream->readBool();
    mSocial.exemptionsMask = stream->readUnsigned(PlayerSocialState::ExemptionBits);
    mSocial.showOnRadar = stream->readBool();
    mSocial.canHandleMusicRequest = stream->readBool();
    mSocial.halloweenFootprint = stream->readBool();
    if (stream->readBool()) {
        mGravityModifier = stream->readFloatInRange(GravityModBits, -MaxGravityMod, MaxGravityMod);
        // The coded range of -2 to 2 moves in steps of about 0.016, so a multiplier sent as 0 can
        // arrive slightly off. A result of 0.008 is below 0.01 and becomes exactly 0.
        if (std::fabs(mGravityModifier) < GravityModSnap) {
            Con::logDebug("snapping gravity mod from %f to 0 for %s", mGravityModifier,
                          debugString());
            mGravityModifier = 0.0f;
        }
    } else {
        mGravityModifier = 1.0f;
    }
    U32 tag = 0;
    if (!readGhostTag(connection, stream, tag)) {
        return refuse("away message without a connection", this);
    }
    setAwayMessageTag(tag);
    // The callback waits for cleanDirtyUnpackMasks, so script does not run in the middle of
    // reading.
    mPendingBits |= SocialMask;
    return !readFailed(stream);
}

bool Player::unpackChat(BitStream* stream) {
    // The preview flag and the line flag are independent; an empty preview is stored and reported
    // like any other.
    if (stream->readBool()) {
        stream->readSizedString(mSocial.receivedPreview);
        mPendingBits |= ChatPreviewMask;
    }
    if (!stream->readBool()) {
        return !readFailed(stream);
    }
    const U32 count = stream->readUnsigned(ChatLineCountBits);
    for (U32 i = 0; i < count && !stream->hasError(); ++i) {
        const U32 length = stream->readUnsigned(32);
        // Checked before anything is allocated: the length is the peer's word.
        const S32 left = stream->bytesLeft();
        // The negative case is tested first because the cast would turn it into a huge number.
        // Past this check length is at most the largest S32, so length + 1 below cannot wrap to 0.
        if (left < 0 || length > U32(left)) {
            return refuse("chat line longer than the packet", this);
        }
        // The terminator is not sent, hence the extra byte.
        std::unique_ptr<char[]> text(new char[length + 1]);
        stream->readBytes(length, text.get());
        text[length] = '\0';
        const U32 type = stream->readUnsigned(PChatLineTypeBits);
        if (stream->hasError()) {
            break;
        }
        // An empty line is what an out-of-range receiver gets for regular chat; it is read in full
        // to keep the stream in step, then dropped.
        if (length > 0) {
            receiveChatLine(text.get(), PChatLineType(type));
        }
    }
    return !readFailed(stream);
}

void Player::unpackActiveSkus(BitStream* stream) {
    const SkuManager* manager = SkuManager::instance();
    const U32 count = stream->readUnsigned(ActiveSkuCountBits);
    // The received list replaces the old one entirely. It is only stored here;
    // cleanDirtyUnpackMasks later passes it to setActiveSKUs, which sorts it and applies it to the
    // shape.
    mActiveSKUs.clear();
    for (U32 i = 0; i < count && !stream->hasError(); ++i) {
        const S32 index = S32(stream->readUnsigned(SkuIndexBits));
        mActiveSKUs.pushBack(manager ? manager->skuNumberAt(index) : -1);
    }
    mPendingBits |= ActiveSkusMask;
}

bool Player::unpackActions(BitStream* stream) {
    if (stream->readBool()) {
        ActionAnimation received;
        received.action = S32(stream->readUnsigned(ActionBits));
        received.holdAtEnd = stream->readBool();
        received.atEnd = stream->readBool();
        received.firstPerson = stream->readBool();
        stream->read(&received.transitionTime);
        stream->read(&received.prerollMs);
        // The sender leaves the position out for a finished action, so reading it there would take
        // bits of the next field.
        const F32 position =
            received.atEnd ? 1.0f : stream->readSignedUnitFloat(ActionPositionBits);
        if (readFailed(stream)) {
            return false;
        }
        // Ten bits can carry up to 1023, more than a datablock may have. With 200 actions 199 is
        // the last one accepted.
        if (received.action >= S32(mPlayerData->actionCount)) {
            return refuse("action past the datablock's actions", this);
        }
        applyReceivedAction(received, position);
    }
    if (stream->readBool()) {
        const S32 arm = S32(stream->readUnsigned(ActionBits));
        if (readFailed(stream)) {
            return false;
        }
        if (arm >= S32(mPlayerData->actionCount)) {
            return refuse("arm action past the datablock's actions", this);
        }
        // Before the object is added only the number is kept, as applyReceivedAction does for the
        // main action.
        if (isProperlyAdded()) {
            setArmThread(arm);
        } else {
            mArmAnimation.action = arm;
        }
    }
    return true;
}

// A death action arrives with how far it has played: its root motion counts from there.
void Player::applyReceivedAction(const ActionAnimation& received, F32 position) {
    if (!isProperlyAdded()) {
        mActionAnimation.action = received.action;
        mActionAnimation.holdAtEnd = received.holdAtEnd;
        mActionAnimation.atEnd = received.atEnd;
        mActionAnimation.firstPerson = received.firstPerson;
        mActionAnimation.transitionTime = received.transitionTime;
        mActionAnimation.prerollMs = received.prerollMs;
        return;
    }
    setActionThread(received.action, true, received.holdAtEnd, true, received.firstPerson,
                    false, received.transitionTime, received.prerollMs);
    TSAnimThread* thread = mActionAnimation.thread;
    // A finished action is shown in its final pose at once: any running transition is dropped, and
    // the thread goes to 1 when it plays forward or to 0 when it plays backward.
    if (received.atEnd && mShapeInstance && thread) {
        mShapeInstance->clearTransition(thread);
        mShapeInstance->setThreadPosition(thread, mActionAnimation.forward ? 1.0f : 0.0f);
        mActionAnimation.atEnd = true;
    }
    if (isDeathAction() && (received.atEnd || position > 0.0f)) {
        mRootMotion.lastPosition = received.atEnd ? 1.0f : position;
    }
    mSittingHoldTicks = isSittingAction() ? SittingHoldTicks : 0;
}

void Player::unpackStyle(BitStream* stream) {
    mGender = S32(stream->readUnsigned(GenderBits));
    mGenre = S32(stream->readUnsigned(GenreBits));
    // Both fields must be set before the style is refreshed, and the blend slots are reassigned
    // after that.
    refreshStyle();
    reassignBlendSlots();
    mPendingBits |= StyleMask;
}

void Player::unpackMove(BitStream* stream) {
    // Taken before mVelocity is overwritten below, because smoothToward needs the speed the ghost
    // had until now.
    const F32 previousSpeed = mVelocity.length();
    mDelta.moveCount = smMaxPredictionTicks;
    mFalling = stream->readBool();
    const S32 state = S32(stream->readUnsigned(MoveStateBits));
    const S32 ticks = stream->readBool() ? S32(stream->readUnsigned(RecoverTicksBits)) : 0;
    Point3F position;
    stream->readPackedPoint(position, PositionScale);
    Point3F velocity(0.0f, 0.0f, 0.0f);
    if (stream->readBool()) {
        Point3F direction;
        stream->readDirection(direction, DirectionBits);
        // Reverses the sender's scaling: 336 units give a speed of 10.5. Without the flag the
        // velocity stays zero.
        velocity = direction * (F32(stream->readUnsigned(SpeedBits)) / SpeedUnitsPerSecond);
    }
    const F32 yaw = stream->readUnitFloat(YawBits) * TwoPi;
    // The angles arrive as fractions of the look limit, so both ends need the same maxLookAngle:
    // 0.5 with a limit of 1.2 gives 0.6.
    const F32 maxLook = mPlayerData->maxLookAngle;
    mHeadRotation.x = stream->readSignedUnitFloat(HeadBits) * maxLook;
    mHeadRotation.z = stream->readSignedUnitFloat(HeadBits) * maxLook;
    mLastMove.readBits(stream);
    const bool warp = stream->readBool();
    // State, velocity and position wait in locals until the block has been read without error.
    if (readFailed(stream)) {
        return;
    }
    setState(state, ticks);
    mVelocity = velocity;
    mDelta.head = mHeadRotation;
    mDelta.headVector = Point3F(0.0f, 0.0f, 0.0f);
    // Smoothing needs an object already added; a ghost still being set up is placed directly even
    // if the sender asked for a warp.
    if (warp && isProperlyAdded()) {
        smoothToward(position, yaw, previousSpeed);
    } else {
        placeAt(position, yaw);
    }
}

void Player::cleanDirtyUnpackMasks() {
    Parent::cleanDirtyUnpackMasks();
    // The bits are copied and cleared before any callback runs, so one raised during a callback is
    // kept for the next call.
    const U32 pending = mPendingBits & PendingCallbackBits;
    mPendingBits &= ~PendingCallbackBits;
    if (pending & RolesUpdateMask) {
        const Con::NumberText mask{mSocial.rolesMask};
        Con::executeObjectMethod(this, 2, "onGotRoles", mask.text);
    }
    if (pending & SocialMask) {
        Con::executeObjectMethod(this, 1, "onGotTextFields");
    }
    if (pending & ChatPreviewMask) {
        Con::executeObjectMethod(this, 2, "onGotChatPreview", mSocial.receivedPreview);
    }
    if (pending & ActiveSkusMask) {
        // The copy keeps the argument separate from mActiveSKUs, which setActiveSKUs clears and
        // refills. It runs before onGotSKUs, so script finds the list sorted and without
        // duplicates.
        const Vector<S32> received = mActiveSKUs;
        setActiveSKUs(received, true);
        Con::executeObjectMethod(this, 1, "onGotSKUs");
    }
    if (pending & StyleMask) {
        Con::executeObjectMethod(this, 1, "onGotStyleMask");
    }
}
