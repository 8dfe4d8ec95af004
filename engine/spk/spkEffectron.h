// spkEffectron: the simplest choreographer. Script starts it with startEffectron, naming an
// effectron datablock (a list of effects, a loop duration and a loop count). The server copy
// runs its effects as one phrase for its loops, then cleans up, tells script "onDeactivate"
// and deletes itself once the last effect has faded; every client in scope runs the same
// phrase with its own wrappers, following the state flags and elapsed time of the ghost
// updates. Clients add the sources "camera" (the object the view follows) and "listener".
//
// Datablock stream, after the choreographer datablock's: duration (f32), numLoops (32 bits),
// the effect list (10-bit count; per entry a flag and id - 3 in 12 bits).
//
// Ghost update, after the choreographer's: a flag for the initial update with the time
// factor and a flag for the constraint information that follows once the client has zoned
// in; a flag for the state block (mask 32 or 64): event flags (8 bits), state (8 bits),
// life-elapsed (f32); a flag for a later constraint block (mask 64).
#pragma once

#include "spk/spkChoreographer.h"
#include "spk/spkChoreographerData.h"
#include "spk/spkEffectList.h"

#include <memory>
#include <vector>

class spkEffectWrapperData;
class spkPhrase;

class spkEffectronData : public spkChoreographerData {
public:
    DECLARE_CONOBJECT(spkEffectronData, spkChoreographerData);

    static void registerFields();
    bool preloadResources(bool server, char* errorText, U32 errorTextSize) override;
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;

    void addEffect(spkEffectWrapperData* effect) { effectList.add(effect); }
    void reset() { effectList.reset(); }

    F32 duration = 0.0f;
    S32 numLoops = 1;
    spkEffectList effectList;

    // Each assignment of "addEffect" appends the effect; the field itself stays empty.
    static bool setAddEffect(ConsoleObject* object, const char* data);
    spkEffectWrapperData* mAddEffect = nullptr;
};

DECLARE_DATABLOCK_PTR_TYPE(spkEffectronData);

class spkEffectron : public spkChoreographer {
public:
    DECLARE_CONOBJECT(spkEffectron, spkChoreographer);

    enum State : U8 { Inactive = 0, Active = 1, Cleanup = 2, Done = 3, Waiting = 4 };
    enum EventFlags : U8 { Activated = 1, CleanupBegun = 2, DoneFlag = 4, Interrupted = 8 };
    enum EffectronMask : U32 { StateMask = 32, ConstraintMask = 64, NextFreeMask = 128 };

    spkEffectron();
    ~spkEffectron() override;

    bool onNewDataBlock(GameBaseData* dataBlock) override;
    U32 nextFreeMask() const override { return NextFreeMask; }
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    void tick(const MoveCommand* move) override;
    void advanceFrame(F32 seconds) override;
    void markStateDirty() override { markDirty(ConstraintMask); }

    // Creates, registers and activates an effectron of the datablock; null on failure.
    static spkEffectron* start(spkEffectronData* data);
    void finishStartup();
    void initConstraints();
    void interrupt();
    void setTimeFactor(F32 factor) { mTimeFactor = factor > 0.0f ? factor : 1.0f; }

    U8 state() const { return mState; }
    U8 eventFlags() const { return mEventFlags; }
    F32 lifeElapsed() const { return mLifeElapsed; }
    F32 timeFactor() const { return mTimeFactor; }
    spkPhrase* phrase() const { return mPhrase.get(); }

private:
    void raise(U8 flag);
    // One step of the state machine and the effects.
    void process(F32 dt);
    void enter(U8 state);
    void updateListener();

    spkEffectronData* mEffectronData = nullptr;
    bool mConstraintsReady = false;
    U8 mState = Inactive;
    F32 mLifeElapsed = 0.0f;
    U8 mEventFlags = 0;
    spkConstraintId mListenerId = spkConstraintMgr::NullId;
    std::unique_ptr<spkPhrase> mPhrase;
    F32 mTimeFactor = 1.0f;
    // What the last state block said, held for the late-join rule.
    bool mLateJoinPending = false;
    U8 mReceivedState = Inactive;
    F32 mReceivedElapsed = 0.0f;
};
