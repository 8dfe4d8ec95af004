// AIPlayer: an avatar driven by server script. When no connection feeds it a move, it makes
// its own every tick: it walks to a destination, turns to face an aim object or point, and
// tells its datablock when it reaches the destination, gets stuck, or sees its aim object
// come into or leave its line of sight. It also carries a few social fields of bots: the
// owner's name, two canned messages only the owner's client receives, and three flags.
//
// Ghost update, after the avatar's own:
//   1 bit the receiver's player is named like the owner; then 1 bit the messages follow
//   (social bit or initial), then the blab and whisper messages (strings of at most 255);
//   1 bit each dressUpWrite, dressUpRead, canSpew
#pragma once

#include "console/simObjectPtr.h"
#include "game/player.h"

class GameBase;

class AIPlayer : public Player {
public:
    DECLARE_CONOBJECT(AIPlayer, Player);

    enum AIMoveState : S32 { Stop = 0, Move = 1 };
    static constexpr U32 MaxTextLength = 255;
    // The horizontal distance from the destination within which slowing down starts.
    static constexpr F32 SlowDownDistance = 5.0f;
    // What the line of sight is tested against: static objects, terrain, interiors and
    // static shapes.
    static constexpr U32 SightMask = 0x200d;

    AIPlayer() = default;

    static void registerFields();
    static bool setDressUpWriteField(ConsoleObject* object, const char* data);
    static bool setDressUpReadField(ConsoleObject* object, const char* data);
    static bool setCanSpewField(ConsoleObject* object, const char* data);
    static const char* getFlagField(ConsoleObject* object, const char* data);

    bool isClassAIPlayer() const override { return true; }
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    // A ghost without a controlling connection applies none, so clients do not predict bots.
    void applyMoveInput(const MoveCommand* move) override;
    // The bot's own move; false when a callback deleted the bot.
    bool computeAutonomousMove(MoveCommand* move) override;

    // ---- Script-driven state ----
    void stop() { mAIMoveState = Stop; }
    void setMoveSpeed(F32 speed);
    F32 getMoveSpeed() const { return mMoveSpeed; }
    void setMoveDestination(const Point3F& destination, bool slowDown);
    const Point3F& getMoveDestination() const { return mMoveDestination; }
    S32 getAIMoveState() const { return mAIMoveState; }
    void setMoveTolerance(F32 tolerance) { mMoveTolerance = tolerance; }
    void setAimLocation(const Point3F& location);
    const Point3F& getAimLocation() const { return mAimLocation; }
    // The object when it is a GameBase, else none; either way not yet in sight.
    void setAimObject(SimObject* object);
    GameBase* getAimObject() const { return mAimObject.getObject(); }
    void clearAim();
    bool isTargetInLOS() const { return mTargetInLOS; }

    // Texts over 255 characters are cut there, with an error naming the method.
    void setOwnerName(const char* text);
    void setMsgBlab(const char* text);
    void setMsgWhisper(const char* text);
    const char* getOwnerName() const { return mOwnerName; }
    const char* getMsgBlab() const { return mMsgBlab; }
    const char* getMsgWhisper() const { return mMsgWhisper; }
    bool getDressUpWrite() const { return mDressUpWrite; }
    bool getDressUpRead() const { return mDressUpRead; }
    bool getCanSpew() const { return mCanSpew; }
    F32 getRestlessness() const { return mRestlessness; }

    // ---- The effects pack's pause around an animation it plays on a server bot ----
    // Keeps the move state unless one is kept already; the pack then stops the bot.
    void saveMoveState();
    // For the animation playing now: the kept move state back, the lock released and the
    // token forgotten; a dead bot then falls back to "death10" unless it keeps its pose.
    void endEffectAnimation(U32 token, bool keepPose);
    S32 savedMoveState() const { return mSavedMoveState; }

private:
    // Copies at most 255 characters; a longer text is reported as the method's error.
    void storeText(char (&field)[MaxTextLength + 1], const char* text, const char* method);
    bool callback(const char* name);
    void setFlagField(bool& field, const char* data);
    // Whether the receiver's player carries the owner's name, ignoring case.
    bool isOwnersConnection(NetConnection* connection) const;
    // The facing part of the move toward the aim location.
    void faceAim(MoveCommand* move, const Point3F& location, F32 yaw, bool aiming);
    // The walking part and the line of sight; false when a callback deleted the bot.
    bool walk(MoveCommand* move, const Point3F& location, F32 yaw);
    bool checkLineOfSight();

    S32 mAIMoveState = Stop;
    F32 mMoveSpeed = 1.0f;
    F32 mMoveTolerance = 0.25f;
    Point3F mMoveDestination = Point3F(0.0f, 0.0f, 0.0f);
    // The location the stuck test compares with; unset until the first walking tick after
    // a destination is given, so a bot that was standing is not reported at once.
    Point3F mLastLocation = Point3F(0.0f, 0.0f, 0.0f);
    bool mLastLocationSet = false;
    bool mSlowDown = true;
    SimObjectPtr<GameBase> mAimObject;
    bool mAimLocationSet = false;
    Point3F mAimLocation = Point3F(0.0f, 0.0f, 0.0f);
    bool mTargetInLOS = false;
    char mOwnerName[MaxTextLength + 1] = {};
    char mMsgBlab[MaxTextLength + 1] = {};
    char mMsgWhisper[MaxTextLength + 1] = {};
    bool mDressUpWrite = false;
    bool mDressUpRead = false;
    bool mCanSpew = false;
    F32 mRestlessness = 0.0f;
    S32 mSavedMoveState = -1;
};
