// GameBase: the base of every world object that lives in simulation time. It is bound to a
// GameBaseData datablock, is advanced by one of the two tick lists (server objects by the
// server's, ghosts by the client's) in fixed 32 ms ticks, may be ordered after another
// object of its list, and replicates its scale, datablock and effect id.
//
// Ghost update, after the scene object's part, each section behind a flag:
//   scale (mask 1): x / 1024 and y / 1024 as 16-bit unit floats, z / 1024 in 18 bits
//   datablock (mask 4, with a datablock): its id - 3 in 12 bits (ids 3 to 4098)
//   effect id (mask 8): a flag set while the id is referenced, then the id in 14 bits
//   timed effects (mask 16): per channel 0 to 6 a flag active; then the type in 8 bits, the
//     begin and finish times relative to now in tens of ms (sign and magnitude, 11 bits),
//     per float parameter a flag and a 16-bit unit float, per integer parameter a flag and
//     a 16-bit sign and magnitude
// Mask 2 marks a ghost's first update.
#pragma once

#include "console/dataBlockWire.h"
#include "console/simObjectPtr.h"
#include "game/gameBaseData.h"
#include "math/mPoint.h"
#include "sim/sceneObject.h"

class BitStream;
class GameConnection;
struct MoveCommand;
class NetConnection;

class GameBase : public SceneObject {
public:
    DECLARE_CONOBJECT(GameBase, SceneObject);

    enum GameBaseMask : U32 {
        ScaleMask = 0x1,
        InitialUpdateMask = 0x2,
        DataBlockMask = 0x4,
        EffectIdMask = 0x8,
        TimedEffectsMask = 0x10,
    };
    static constexpr U32 DataBlockIdBits = DataBlockWire::IdBits;
    static constexpr U32 EffectIdBits = 14;
    // Scales travel divided by this, as unit floats.
    static constexpr F32 ScaleRange = 1024.0f;
    static constexpr U32 ScaleXYBits = 16;
    static constexpr U32 ScaleZBits = 18;

    // One timed effect channel: a type chosen by script, its begin and finish times and
    // seven float and seven integer parameters, which the engine gives no meaning. Every
    // change marks the owner's timed-effects bit; a ghost's channels tell its script what
    // changed ("oe_OnActivate", "oe_OnDeactivate", "oe_OnChangedParams", ...).
    struct OrblyEffect {
        static constexpr U32 ParamCount = 7;
        static constexpr U32 TypeBits = 8;
        static constexpr U32 TimeBits = 11;
        static constexpr S32 MaxTimeTensMs = 1023;
        static constexpr U32 FloatParamBits = 16;
        static constexpr U32 IntParamBits = 16;
        static constexpr S32 MaxIntParam = 32767;
        static constexpr U32 DefaultDurationMs = 10000;

        U32 type = 0;
        bool active = false;
        U32 timeBeginMs = 0;
        U32 timeFinishMs = 0;
        F32 floatParams[ParamCount] = {};
        S32 intParams[ParamCount] = {};
        GameBase* owner = nullptr;
        U32 channel = 0;
        // The begin time has been reported as too old to send once.
        bool warnedBegin = false;

        // Everything but owner and channel to 0.
        void reset();
        bool hasExpired(U32 nowMs) const;
        void pack(BitStream* stream, U32 nowMs);
        // Reads the channel's bits into this (reset) record.
        void read(BitStream* stream, U32 nowMs);
        // The owner's script hears what changed from before to this record.
        void raiseChange(const OrblyEffect& before) const;
    };
    static constexpr U32 EffectChannelCount = 7;

    GameBase();
    ~GameBase() override;

    // ---- Overrides ----
    bool onAdd() override;
    void onRemove() override;
    void inspectPostApply() override { Parent::inspectPostApply(); }
    U32 getKindCode() const override { return 32; }
    U32 nextFreeMask() const override { return TimedEffectsMask << 1; }
    F32 updatePriority(CameraScopeQuery* query, U32 updateMask, S32 skipCount) override;
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    void onEffectIdChanged() override { markDirty(EffectIdMask); }

    // ---- Virtual operations introduced here, in their fixed order ----
    // Stores the datablock; false for null, else marks it for the ghosts.
    virtual bool onNewDataBlock(GameBaseData* dataBlock);
    // tickStampMs: the list's tick time plus the move's place in its batch.
    virtual void tickWithMove(const MoveCommand* move, U32 tickStampMs) { tick(move); }
    // One 32 ms simulation step; the base stops the effects whose time ran out.
    virtual void tick(const MoveCommand* move);
    // Client: the rendered state placed between the last two ticks (the part of a tick
    // still to go, 0 to 1).
    virtual void blendTicks(F32 fraction) {}
    virtual void advanceFrame(F32 seconds) {}
    virtual Point3F getVelocity() const { return Point3F(0.0f, 0.0f, 0.0f); }
    // The controlling client's extra state.
    virtual void writeControlState(GameConnection* connection, BitStream* stream) {}
    virtual void readControlState(GameConnection* connection, BitStream* stream) {}
    virtual U32 getControlStateChecksum(GameConnection* connection) { return 0; }

    // ---- Datablock ----
    // Null is refused with an error. Before registration a server object only stores it;
    // afterwards a different datablock goes through onNewDataBlock.
    bool setDataBlock(GameBaseData* dataBlock);
    GameBaseData* getDataBlock() const { return mDataBlock; }
    // On server objects: the datablock's script method of that name with the object's id.
    void scriptOnAdd();
    void scriptOnNewDataBlock();
    void scriptOnRemove();

    // ---- Tick order ----
    // This object is ticked after other; a pair never waits on each other directly.
    bool tickAfter(GameBase* other);
    void clearTickAfter() { mTickAfterObject = nullptr; }
    GameBase* tickAfterObject() const { return mTickAfterObject.getObject(); }
    bool isProcessingTicks() const { return mProcessTick; }
    void setProcessTick(bool on) { mProcessTick = on; }
    U32 tickOrderStamp() const { return mTickOrderStamp; }
    void setTickOrderStamp(U32 stamp) { mTickOrderStamp = stamp; }

    // ---- Tick-list links: a circular list, a lone object linked to itself ----
    GameBase* tickNext() const { return mTickNext; }
    GameBase* tickPrev() const { return mTickPrev; }
    bool isTickListLinked() const { return mTickNext != this; }
    // The neighbours are joined and the object links to itself.
    void tickListUnlink();
    // Linked between member's predecessor and member: before a list head is at its tail.
    void tickListInsertBefore(GameBase* member);
    // This object's ring is joined into member's: this object right after member's
    // predecessor, and this object's old predecessor right before member.
    void tickListSplice(GameBase* member);

    StringTableEntry nameTag() const { return mNameTag; }

    // ---- Timed effects (gameBaseEffects.cpp) ----
    // The lowest free channel starts an effect of the type; -1, with the bit still marked,
    // when all seven run.
    S32 beginEffect(U32 type, U32 durationMs);
    OrblyEffect& effectChannel(U32 channel) { return mEffects[channel]; }
    void markEffectsChanged() { markDirty(TimedEffectsMask); }

    static void registerFields();
    static void registerGlobals();

    // "GameBase::boundingBox": the renderers draw each object's box.
    static U8 smShowBoundingBox;

protected:
    GameBaseData* mDataBlock = nullptr;
    StringTableEntry mNameTag = nullptr;

private:
    // The list of this object's side.
    void linkIntoTickList();
    // A ghost with an effect id joins the effects pack through its link, and leaves it.
    void joinEffectsPack();
    void leaveEffectsPack();
    void packScale(BitStream* stream);
    bool unpackScale(BitStream* stream);
    bool unpackDataBlock(NetConnection* connection, BitStream* stream);
    void packEffects(U32 mask, BitStream* stream);
    void unpackEffects(BitStream* stream);

    bool mProcessTick = true;
    GameBase* mTickNext;
    GameBase* mTickPrev;
    SimObjectPtr<GameBase> mTickAfterObject;
    U32 mTickOrderStamp = 0;
    OrblyEffect mEffects[EffectChannelCount];
};
