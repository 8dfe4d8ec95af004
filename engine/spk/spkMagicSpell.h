// spkMagicSpellData and spkMagicSpell: the choreographer a caster performs on an optional
// target. It runs five phases, each with its own effect list (casting, launch, delivery,
// impact, linger); a magic missile may fly from the caster during delivery, and its impact
// (or a substitute impact without one) starts the impact and linger phases. The server
// decides launch, impact, interrupts and the end in 32 ms ticks; every client runs its own
// copy of the phase machine each frame, following the server's event flags.
//
// Datablock stream, after the choreographer datablock's: castingDur, deliveryDur, lingerDur
// (f32 each), numCastingLoops, numDeliveryLoops, numLingerLoops (32 bits each),
// extraCastingTime, extraDeliveryTime, extraLingerTime (f32 each), allowMovementInterrupts
// (1 bit), movementInterruptSpeed (f32), missile (flag, then id - 3 in 12 bits),
// launchOnServerSignal (8 bits), primaryTargetTypes (32 bits), the five effect lists.
//
// Ghost update, after the choreographer's, each block behind a flag:
//   initial (mask 2): condition mask (32), caster-controlled-here bit, five phase factors
//     (f32), then behind a flag the constraint information
//   state (mask 64 or 512): event flags (16), state (8), phase elapsed (f32), elapsed (f32)
//   sync (mask 512 without 2): the constraint information
//   launch (mask 128, launch signalled, missile exists): its speed (f32), direction (3 f32)
//   impact (mask 256 or 512, impact happened): the impacted object, impact position and
//     normal (3 f32 each), condition mask (32), three alive bits (caster, target, impacted)
// The constraint information is the caster (flag; flag + 15-bit ghost index, else flag +
// 14-bit scope id), the target (the same, with a shape flag after the scope id), then the
// choreographer's sources.
//
// spkMagicSpellData.cpp holds the datablock; spkMagicSpell.cpp the phase machine and the
// script interface; spkMagicSpellPacking.cpp the ghost update.
#pragma once

#include "spk/spkChoreographer.h"
#include "spk/spkChoreographerData.h"
#include "spk/spkEffectList.h"

#include <memory>

class ShapeBase;
class spkMagicMissile;
class spkMagicMissileData;
class spkPhrase;

class spkMagicSpellData : public spkChoreographerData {
public:
    DECLARE_CONOBJECT(spkMagicSpellData, spkChoreographerData);

    enum Phase : U32 {
        CastingPhase = 0,
        LaunchPhase = 1,
        DeliveryPhase = 2,
        ImpactPhase = 3,
        LingerPhase = 4,
        PhaseCount = 5,
    };
    static constexpr U32 DefaultPrimaryTargetTypes = 0x4000; // players

    static void registerFields();
    bool onAdd() override;
    bool preloadResources(bool server, char* errorText, U32 errorTextSize) override;
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;

    void reset();
    // Appends the effect named by text to the phase's list; logs for a name that is none.
    void addEffect(Phase phase, const char* text);
    void gatherConstraintDefs(std::vector<spkConstraintSpec>& definitions) const;
    static const char* phaseName(U32 phase);

    F32 castingDur = 0.0f;
    F32 deliveryDur = 0.0f;
    F32 lingerDur = 0.0f;
    S32 numCastingLoops = 1;
    S32 numDeliveryLoops = 1;
    S32 numLingerLoops = 1;
    F32 extraCastingTime = 0.0f;
    F32 extraDeliveryTime = 0.0f;
    F32 extraLingerTime = 0.0f;
    bool allowMovementInterrupts = true;
    F32 movementInterruptSpeed = 2.0f;
    spkMagicMissileData* missile = nullptr;
    bool launchOnServerSignal = false;
    U32 primaryTargetTypes = DefaultPrimaryTargetTypes;
    spkEffectList lists[PhaseCount];
    // The missile's datablock id as read, until preload resolves it.
    SimObjectId mMissileId = 0;

    // Each assignment of an adder appends the effect to its phase's list; the field stays
    // empty.
    template <U32 List> static bool setAddEffect(ConsoleObject* object, const char* data);
    spkEffectWrapperData* mAddEffect = nullptr;
};

DECLARE_DATABLOCK_PTR_TYPE(spkMagicSpellData);

class spkMagicSpell : public spkChoreographer {
public:
    DECLARE_CONOBJECT(spkMagicSpell, spkChoreographer);

    enum State : U8 {
        INACTIVE_STATE = 0,
        CASTING_STATE = 1,
        DELIVERY_STATE = 2,
        LINGER_STATE = 3,
        CLEANUP_STATE = 4,
        DONE_STATE = 5,
        LATE_STATE = 6,
    };
    // Each raised by one spell event (1 to 7).
    enum EventFlag : U16 {
        CastingBegun = 0x0001,        // event 1
        LaunchSignalled = 0x0002,     // event 2
        Impacted = 0x0004,            // event 3
        LingerEnded = 0x0008,         // event 4
        Deactivated = 0x0010,         // event 5
        CastingSkipped = 0x0020,      // event 6 in casting
        DeliverySkipped = 0x0040,     // event 6 in delivery
        LingerSkipped = 0x0080,       // event 6 in linger
        CastingInterrupted = 0x0100,  // event 7 in casting
        DeliveryInterrupted = 0x0200, // event 7 in delivery
        LingerInterrupted = 0x0400,   // event 7 in linger
    };
    enum Event : U32 {
        BeginCasting = 1,
        SignalLaunch = 2,
        Impact = 3,
        EndLinger = 4,
        Deactivate = 5,
        InterruptStage = 6,
        InterruptSpell = 7,
    };
    enum SpellMask : U32 { StateMask = 64, LaunchMask = 128, ImpactMask = 256, SyncMask = 512 };
    static constexpr F32 TickSeconds = 0.032f;
    static constexpr U32 CorpseObjectType = 0x100000;
    static constexpr U32 DeleteDelayMs = 500;

    spkMagicSpell();
    // Caster and target are watched for deletion; the spell ticks after the caster.
    spkMagicSpell(ShapeBase* caster, SceneObject* target);
    ~spkMagicSpell() override;

    void onRemove() override;
    void onDeleteNotify(SimObject* object) override;
    U32 getKindCode() const override { return 1024; }
    U32 nextFreeMask() const override { return SyncMask << 1; }
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    bool onNewDataBlock(GameBaseData* dataBlock) override;
    void tick(const MoveCommand* move) override;
    void advanceFrame(F32 seconds) override;
    void packConstraintInfo(NetConnection* connection, BitStream* stream) override;
    void readConstraintInfo(NetConnection* connection, BitStream* stream) override;
    void markStateDirty() override { markDirty(SyncMask); }
    const char* callScriptWithTransform(const char* method, spkConstraint* constraint,
                                        const Matrix44F& transform, const char* argument) override;
    void reportDamage(const char* label, const char* flavor, SimObjectId targetId, F32 directDamage,
                      U32 repeats, F32 areaDamage, F32 areaDamageRadius, const Point3F& position,
                      F32 areaDamageImpulse) override;
    void adoptArrivedGhost(SceneObject* object) override;
    void impactNotify(const Point3F& position, const Point3F& normal, SceneObject* object) override;

    // Creates and registers a spell on the server and queues its start-up; null (the object
    // queued for deletion) when it cannot register.
    static spkMagicSpell* cast(spkMagicSpellData* data, ShapeBase* caster, SceneObject* target);
    void finishStartup();
    void raise(U32 event);
    // phrase: null for the overall factor, else a phase name; false for an unknown name.
    bool setTimeFactor(const char* phrase, F32 factor);

    U8 state() const { return mState; }
    U16 eventFlags() const { return mEventFlags; }
    F32 elapsed() const { return mElapsed; }
    F32 timeFactor(U32 phase) const { return mPhaseFactors[phase]; }
    F32 overallTimeFactor() const { return mOverallFactor; }
    ShapeBase* caster() const { return mCaster; }
    SceneObject* target() const { return mTarget; }
    spkMagicMissile* missile() const { return mMissile; }
    SceneObject* impactedObject() const { return mImpactedObject; }
    const Point3F& impactPosition() const { return mImpactPosition; }
    const Point3F& impactNormal() const { return mImpactNormal; }
    spkPhrase* phrase(U32 phase) const { return mPhrases[phase].get(); }
    spkMagicSpellData* spellData() const { return mSpellData; }
    bool casterControlledHere() const { return mCasterControlledHere; }

private:
    // The five named sources the spell binds besides the script's.
    enum NamedId : U32 { ListenerId, CameraId, CasterId, TargetId, ImpactedId, NamedIdCount };

    void initConstraints();
    void setCaster(ShapeBase* caster);
    void setTarget(SceneObject* target);
    void setImpactedObject(SceneObject* object);

    // One tick (server) or frame (client) of the phase machine.
    void step(F32 dt);
    U8 nextServerState();
    U8 nextClientState();
    bool phaseDone();
    bool everyPhraseIdle();
    void checkMovementInterrupt();
    void changeState(U8 state, F32 phaseStart);
    void leaveState(U8 state);
    void enterState(U8 state, F32 phaseStart);
    void enterCasting(F32 phaseStart);
    void enterDelivery(F32 phaseStart);
    void enterLinger(F32 phaseStart);
    void enterDone();
    void stopPhrase(U32 phase, U16 interruptFlag);
    void startPhrase(U32 phase, F32 phaseStart);
    void substituteImpact();
    F32 latestPhraseEnd();
    void updateViewPoints();

    void createMissile();
    void launchMissile();
    void dropMissile(bool destroy);

    void lateStart(U16 flags, F32 phaseElapsed, F32 elapsed);
    void packObjectRef(NetConnection* connection, BitStream* stream, SceneObject* object,
                       bool withShapeFlag);
    // Reads one object reference: a resolved ghost, or else its scope id (and shape flag).
    SceneObject* readObjectRef(NetConnection* connection, BitStream* stream, bool withShapeFlag,
                               U16& scopeId, bool& isShape);
    void readImpactBlock(NetConnection* connection, BitStream* stream);
    F32 phaseElapsed() const;

    spkMagicSpellData* mSpellData = nullptr;
    ShapeBase* mCaster = nullptr;
    SceneObject* mTarget = nullptr;
    U16 mCasterScopeId = 0;
    U16 mTargetScopeId = 0;
    bool mTargetIsShape = false;
    U8 mState = INACTIVE_STATE;
    F32 mElapsed = 0.0f;
    spkConstraintId mNamedIds[NamedIdCount];
    std::unique_ptr<spkPhrase> mPhrases[spkMagicSpellData::PhaseCount];
    F32 mPhaseFactors[spkMagicSpellData::PhaseCount];
    F32 mOverallFactor = 1.0f;
    bool mCasterControlledHere = false;
    bool mConstraintsReady = false;
    U16 mEventFlags = 0;
    spkMagicMissile* mMissile = nullptr;
    SceneObject* mImpactedObject = nullptr;
    Point3F mImpactPosition = Point3F(0.0f, 0.0f, 0.0f);
    Point3F mImpactNormal = Point3F(0.0f, 0.0f, 1.0f);
    U16 mImpactedScopeId = 0;
    bool mImpactedIsShape = false;
};
