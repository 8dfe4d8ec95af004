// AIPlayer: the bot's own move each server tick (facing, walking, the stuck test and the
// line of sight), its social fields, their network state and the effects pack's pause.
#include "game/aiPlayer.h"

#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "game/gameConnection.h"
#include "math/mScalar.h"
#include "math/mathBackend.h"
#include "platform/platformString.h"
#include "sim/container.h"
#include "sim/netConnection.h"
#include "sim/rayHitInfo.h"
#include "sim/taggedStringTable.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// Drives a bot on the server and shares its social fields with clients. Each tick
// computeAutonomousMove fills a fresh move: it picks the aim point, faceAim sets the turn, walk
// sets the input using that turn, and checkLineOfSight follows. Events go to the datablock's
// script, which may delete the bot, so these steps return false to make the callers stop at once.
// Setters of the messages and flags mark SocialMask so that packUpdate runs for them. An outside
// effect can pause the walk with saveMoveState and resume it with endEffectAnimation.
IMPLEMENT_CO_NETOBJECT(AIPlayer);

namespace {
// Differences below this count as none.
constexpr F32 Tiny = 0.000001f;
// A pitch of at most this much is not worth turning the head for.
constexpr F32 PitchTolerance = 0.01f;
constexpr U32 CallStackBytes = 1024;

// Zero counts as positive.
F32 signOf(F32 value) {
    return value < 0.0f ? -1.0f : 1.0f;
}
} // namespace

void AIPlayer::registerFields() {
    Parent::registerFields();
    declareAccessorField("dressUpWrite", TypeBool, Offset(mDressUpWrite, AIPlayer),
                         &AIPlayer::setDressUpWriteField, &AIPlayer::getFlagField,
                         "Can be dressed up");
    declareAccessorField("dressUpRead", TypeBool, Offset(mDressUpRead, AIPlayer),
                         &AIPlayer::setDressUpReadField, &AIPlayer::getFlagField,
                         "Can dress up others");
    declareAccessorField("canSpew", TypeBool, Offset(mCanSpew, AIPlayer),
                         &AIPlayer::setCanSpewField, &AIPlayer::getFlagField,
                         "Can get customized spew");
    // A plain field is enough here: packUpdate does not send restlessness, so a change has no
    // update to mark.
    declareScalarField("restlessness", TypeF32, Offset(mRestlessness, AIPlayer));
}

// The setters store the flag themselves, so the field system writes nothing more.
void AIPlayer::setFlagField(bool& field, const char* data) {
    field = stringToBool(data);
    markServerDirty(SocialMask);
}

bool AIPlayer::setDressUpWriteField(ConsoleObject* object, const char* data) {
    AIPlayer* bot = static_cast<AIPlayer*>(object);
    bot->setFlagField(bot->mDressUpWrite, data);
    return false;
}

bool AIPlayer::setDressUpReadField(ConsoleObject* object, const char* data) {
    AIPlayer* bot = static_cast<AIPlayer*>(object);
    bot->setFlagField(bot->mDressUpRead, data);
    return false;
}

bool AIPlayer::setCanSpewField(ConsoleObject* object, const char* data) {
    AIPlayer* bot = static_cast<AIPlayer*>(object);
    bot->setFlagField(bot->mCanSpew, data);
    return false;
}

// data is the flag's text.
const char* AIPlayer::getFlagField(ConsoleObject* object, const char* data) {
    // A false flag reads as empty text, not as "0".
    return stringToBool(data) ? "1" : "";
}

// ---- Script-driven state ------------------------------------------------------------------

void AIPlayer::setMoveSpeed(F32 speed) {
    mMoveSpeed = speed < 0.0f ? 0.0f : (speed > 1.0f ? 1.0f : speed);
}

void AIPlayer::setMoveDestination(const Point3F& destination, bool slowDown) {
    mMoveDestination = destination;
    mAIMoveState = Move;
    mSlowDown = slowDown;
    mLastLocationSet = false;
}

void AIPlayer::setAimLocation(const Point3F& location) {
    // The object has to go, since computeAutonomousMove prefers it and would overwrite the
    // location on the next tick.
    mAimObject = nullptr;
    mAimLocationSet = true;
    mAimLocation = location;
}

void AIPlayer::setAimObject(SimObject* object) {
    // mAimLocationSet is left alone. If it was set, the bot goes on aiming at the object's last
    // position once the object is gone, because the tick copies that position into mAimLocation.
    mAimObject = dynamic_cast<GameBase*>(object);
    // Starting from "not in sight" makes the first clear ray report onTargetEnterLOS for the new
    // object.
    mTargetInLOS = false;
}

void AIPlayer::clearAim() {
    mAimObject = nullptr;
    mAimLocationSet = false;
}

void AIPlayer::storeText(char (&field)[MaxTextLength + 1], const char* text, const char* method) {
    if (!text) {
        text = "";
    }
    if (std::strlen(text) > MaxTextLength) {
        char stack[CallStackBytes];
        Con::callStackText(stack, sizeof(stack));
        Con::logError("%s - string too long. %s \"%s\" %s", method, debugString(), text, stack);
    }
    // sizeof is 256 through the array reference, so at most 255 characters and the terminator are
    // written, and the field stays terminated even when the text is cut.
    std::snprintf(field, sizeof(field), "%s", text);
}

void AIPlayer::setOwnerName(const char* text) {
    // Nothing is marked for sending, because the name never goes into the stream; packUpdate only
    // compares it with the receiver's player.
    storeText(mOwnerName, text, "AIPlayer::setOwnerName");
}

void AIPlayer::setMsgBlab(const char* text) {
    storeText(mMsgBlab, text, "AIPlayer::setMsgBlab");
    markServerDirty(SocialMask);
}

void AIPlayer::setMsgWhisper(const char* text) {
    storeText(mMsgWhisper, text, "AIPlayer::setMsgWhisper");
    markServerDirty(SocialMask);
}

// ---- The effects pack's pause -------------------------------------------------------------

void AIPlayer::saveMoveState() {
    // -1 means nothing is kept. If a second effect starts during the first one's pause, the state
    // from before the first is preserved and not replaced by the paused one.
    if (mSavedMoveState < 0) {
        mSavedMoveState = mAIMoveState;
    }
}

void AIPlayer::endEffectAnimation(U32 token, bool keepPose) {
    // Ignores the end of a play that has since been replaced: if play 7 gave way to play 8, the
    // end of 7 returns here and leaves the lock to 8. Token 0 stands for no play.
    if (token == 0 || token != mPlayId) {
        return;
    }
    if (mSavedMoveState >= 0) {
        mAIMoveState = mSavedMoveState;
        mSavedMoveState = -1;
    }
    // The play's own flag goes with the lock: nothing else clears it on a bot, and while it
    // stays no animation can be played by name again, "death10" included.
    mLockFlags &= ~U32(PlayingByName);
    unlockAnimation(0, true);
    mPlayId = 0;
    // Comes last, since the fallback is itself played by name and needs the flag and the lock
    // cleared above.
    if (isDead() && !keepPose) {
        playActionByName("death10", false, false, false, -1.0f, -1.0f);
    }
}

// ---- The bot's own move -------------------------------------------------------------------

// False when the script deleted the bot.
bool AIPlayer::callback(const char* name) {
    GameBaseData* data = getDataBlock();
    // Without a datablock there is nobody to tell, and the bot still exists, so the tick goes on.
    if (!data) {
        return true;
    }
    // The guarded pointer turns null if the script deletes the bot. After a false result no member
    // may be touched.
    SimObjectPtr<AIPlayer> alive(this);
    const Con::IdText id(this);
    Con::executeObjectMethod(data, 2, name, id.text);
    return alive.getObject() != nullptr;
}

void AIPlayer::faceAim(MoveCommand* move, const Point3F& location, F32 yaw, bool aiming) {
    const F32 dx = mAimLocation.x - location.x;
    const F32 dy = mAimLocation.y - location.y;
    // An aim point straight above, below or at the bot gives no heading, so the move's yaw and
    // pitch stay as they were.
    if (std::fabs(dx) < Tiny && std::fabs(dy) < Tiny) {
        return;
    }
    yaw = std::fmod(yaw, Math::TwoPi);
    // Headings count from +y toward +x, hence dx before dy. The steps below bring the difference
    // into (-pi, pi], the shorter way round: from yaw 3 to heading -3 the raw turn is -6, and
    // adding 2pi makes it about 0.283.
    F32 turn = std::atan2(dx, dy) - yaw;
    if (turn < 0.0f) {
        turn += Math::TwoPi;
    } else if (turn >= Math::TwoPi) {
        turn -= Math::TwoPi;
    }
    if (turn > Math::Pi) {
        turn -= Math::TwoPi;
    }
    move->yaw = turn;
    if (!aiming) {
        // Moves carry changes, not absolute angles, so the negated head pitch brings the head back
        // to level.
        move->pitch = -getHeadPitch();
        return;
    }
    const F32 horizontal = std::sqrt(dx * dx + dy * dy);
    // The angle from straight up, less a right angle: 0 for a point level with the bot's position,
    // negative above it and positive below. With 3 across and 3 up it is pi/4 - pi/2, about
    // -0.785.
    const F32 pitch = std::atan2(horizontal, mAimLocation.z - location.z) - Math::HalfPi;
    if (std::fabs(pitch) > PitchTolerance) {
        move->pitch = pitch - getHeadPitch();
    }
}

bool AIPlayer::walk(MoveCommand* move, const Point3F& location, F32 yaw) {
    const F32 dx = mMoveDestination.x - location.x;
    const F32 dy = mMoveDestination.y - location.y;
    // Each axis is tested alone, so the goal is a square. With the default 0.25, a bot off by 0.2
    // on both axes has arrived, though it is about 0.28 away.
    if (std::fabs(dx) < mMoveTolerance && std::fabs(dy) < mMoveTolerance) {
        // Stop is set before the callback, so a script that gives a new destination there keeps
        // its Move state.
        mAIMoveState = Stop;
        return callback("onReachDestination");
    }
    // The larger difference takes the whole input, the other its share of it.
    Point3F direction(0.0f, 0.0f, 0.0f);
    if (std::fabs(dx) < Tiny) {
        direction.y = signOf(dy);
    } else if (std::fabs(dy) < Tiny) {
        direction.x = signOf(dx);
    } else if (std::fabs(dx) > std::fabs(dy)) {
        direction.x = signOf(dx);
        // For dx 4 and dy -3 the direction is (1, -0.75).
        direction.y = signOf(dy) * std::fabs(dy) / std::fabs(dx);
    } else {
        direction.y = signOf(dy);
        direction.x = signOf(dx) * std::fabs(dx) / std::fabs(dy);
    }
    Matrix44F turn;
    // The direction is in world axes but the move's x and y are the bot's own, so it is turned
    // back by the heading the bot has after this tick's turn. This is why faceAim must run first,
    // and how a bot can walk one way while facing another.
    MathBackend::eulerToMatrix(Point3F(0.0f, 0.0f, -(move->yaw + yaw)), turn);
    Point3F local;
    turn.rotateVectorTo(direction, local);

    F32 speed = mMoveSpeed;
    const F32 distance = std::sqrt(dx * dx + dy * dy);
    if (mSlowDown && distance < SlowDownDistance) {
        // Speed falls in proportion to the distance left: at 2.5 units it is half of mMoveSpeed.
        speed *= distance * (1.0f / SlowDownDistance);
    }
    move->x = local.x * speed;
    move->y = local.y * speed;

    // Read before the flag is set below, so the first walking tick toward a destination only
    // records the location and can't report the bot stuck.
    const bool stuckTestArmed = mLastLocationSet;

    mLastLocationSet = true;
    // The comparison is exact: any change of position since the last walking tick, however small,
    // counts as progress.
    if (location.x == mLastLocation.x && location.y == mLastLocation.y &&
        location.z == mLastLocation.z && stuckTestArmed) {
        mAIMoveState = Stop;
        return callback("onMoveStuck");
    }
    mLastLocation = location;
    return true;
}

bool AIPlayer::checkLineOfSight() {
    GameBase* target = mAimObject.getObject();
    Container* container = getContainer();
    // True here means only that the bot still exists; it says nothing about sight.
    if (!target || !container) {
        return true;
    }
    Matrix44F eye;
    getEyeTransform(&eye);
    Point3F start;
    // Column 3 of the transform holds the eye's position, where the ray starts. It ends at the
    // centre of the target's box.
    eye.getColumn(3, start);
    RayHitInfo hit;
    const bool blocked = container->rayCast(start, target->getWorldBox().center(), SightMask, &hit);
    // Script hears only changes, not every tick. The flag is updated before each callback, so the
    // script reads the new state, and a setAimObject call made there is not overwritten
    // afterwards.
    if (blocked && mTargetInLOS) {
        mTargetInLOS = false;
        return callback("onTargetExitLOS");
    }
    if (!blocked && !mTargetInLOS) {
        mTargetInLOS = true;
        return callback("onTargetEnterLOS");
    }
    return true;
}

bool AIPlayer::computeAutonomousMove(MoveCommand* move) {
    *move = MoveCommand();
    const Point3F location = getPosition();
    const F32 yaw = getRotation().z;
    // Worked out before the destination can stand in as the aim point below, so a bot that merely
    // walks turns toward its goal but keeps its head level.
    const bool aiming = mAimObject.getObject() != nullptr || mAimLocationSet;
    if (GameBase* target = mAimObject.getObject()) {
        mAimLocation = target->getPosition();
    } else if (!mAimLocationSet && mAIMoveState == Move) {
        mAimLocation = mMoveDestination;
    }
    if (aiming || mAIMoveState == Move) {
        faceAim(move, location, yaw, aiming);
    } else {
        move->pitch = -getHeadPitch();
    }
    // A script that deletes the bot in a callback ends the tick's move.
    if (mAIMoveState == Move && !walk(move, location, yaw)) {
        return false;
    }
    if (!checkLineOfSight()) {
        return false;
    }
    for (U32 slot = 0; slot < MoveCommand::TriggerCount; ++slot) {
        // The slot is compared first, so getImageTrigger is never asked about a slot past the
        // mounted images; those triggers go out as 0.
        move->trigger[slot] = slot < MaxMountedImages && getImageTrigger(slot) ? 1 : 0;
    }
    return true;
}

void AIPlayer::applyMoveInput(const MoveCommand* move) {
    if (isGhost() && !getControllingClient()) {
        return;
    }
    Parent::applyMoveInput(move);
}

// ---- Network state ------------------------------------------------------------------------

bool AIPlayer::isOwnersConnection(NetConnection* connection) const {
    // The class test must come before the static_cast, which checks nothing itself.
    if (!connection || !connection->isClassGameConnection()) {
        return false;
    }
    Player* player = static_cast<GameConnection*>(connection)->getPlayerObject();
    const TaggedStringTable* table = TaggedStringTable::get();
    if (!player || !table || !player->shapeNameTag()) {
        return false;
    }
    const char* name = table->textOf(player->shapeNameTag());
    return name && stringCompareNoCase(name, mOwnerName) == 0;
}

U32 AIPlayer::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    const U32 retry = Parent::packUpdate(connection, mask, stream);
    // The && decides how many bits go out: 0 for a receiver who isn't the owner, 1 0 for the owner
    // with no news, 1 1 and then both texts otherwise. unpackUpdate reads with the same short
    // circuit.
    if (stream->writeBool(isOwnersConnection(connection)) &&
        stream->writeBool((mask & (SocialMask | InitialUpdateMask)) != 0)) {
        stream->writeSizedString(mMsgBlab, MaxTextLength);
        stream->writeSizedString(mMsgWhisper, MaxTextLength);
    }
    // The flags follow in every update, whatever the mask, so the reader can take them without a
    // test.
    stream->writeBool(mDressUpWrite);
    stream->writeBool(mDressUpRead);
    stream->writeBool(mCanSpew);
    return retry;
}

void AIPlayer::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    // After an error the stream can't be relied on, so the social fields keep their former values.
    if (stream->hasError() || NetConnection::getPacketError()[0]) {
        return;
    }
    // When either bit is 0 no text follows, and the messages already held stay as they are.
    if (stream->readBool() && stream->readBool()) {
        stream->readSizedString(mMsgBlab);
        stream->readSizedString(mMsgWhisper);
    }
    mDressUpWrite = stream->readBool();
    mDressUpRead = stream->readBool();
    mCanSpew = stream->readBool();
}
