// spkSelectron: the client-side choreographer that shows a selection. Script calls
// startSelectron with the selected object and a selection style; the pack finds the selectron
// datablock registered for that style and the object's type, and the selectron plays its main
// and select effects until script stops it or its main phase ends, then its deselect effects,
// and deletes itself. Selectrons are made on the client, never ghosted, and run every frame.
//
// Datablock stream, after the choreographer datablock's: mainDur, selectDur, deselectDur
// (f32 each), mainRepeats, selectRepeats, deselectRepeats (32 bits each),
// selectionTypeStyle (8 bits), selectionTypeMask (32 bits), then the main, select and
// deselect effect lists.
#pragma once

#include "spk/spkChoreographer.h"
#include "spk/spkChoreographerData.h"
#include "spk/spkEffectList.h"

#include <memory>

class spkEffectWrapperData;
class spkPhrase;

class spkSelectronData : public spkChoreographerData {
public:
    DECLARE_CONOBJECT(spkSelectronData, spkChoreographerData);

    enum ListKind : U32 { MainList = 0, SelectList = 1, DeselectList = 2, ListCount = 3 };

    ~spkSelectronData() override;

    static void registerFields();
    bool preloadResources(bool server, char* errorText, U32 errorTextSize) override;
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;

    void reset();
    void gatherConstraintDefs(std::vector<spkConstraintSpec>& definitions) const;
    // Whether the datablock serves this selection style for an object of these types.
    bool serves(U32 typeMask, U8 style) const;

    bool isInRegistry() const { return mInRegistry; }
    void setInRegistry(bool listed) { mInRegistry = listed; }

    F32 mainDur = 0.0f;
    F32 selectDur = 0.0f;   // sent; the select phrase always runs endless
    F32 deselectDur = 0.0f; // sent; the deselect phrase always runs endless
    S32 mainRepeats = 1;
    S32 selectRepeats = 1;
    S32 deselectRepeats = 1;
    U32 selectionTypeMask = 0; // 0 serves every type
    U8 selectionTypeStyle = 0;
    spkEffectList lists[ListCount];

    // Each assignment of an adder appends the effect to its list; the field stays empty.
    template <U32 List> static bool setAddEffect(ConsoleObject* object, const char* data);
    spkEffectWrapperData* mAddEffect = nullptr;

private:
    bool mInRegistry = false;
};

DECLARE_DATABLOCK_PTR_TYPE(spkSelectronData);

class spkSelectron : public spkChoreographer {
public:
    DECLARE_CONOBJECT(spkSelectron, spkChoreographer);

    enum State : U8 { Inactive = 0, Main = 1, Deselect = 2, Done = 3 };
    enum EventFlags : U8 { Started = 0x01, DeselectEntered = 0x02, Deactivated = 0x04,
                           StoppedByScript = 0x08 };
    enum SelectronMask : U32 { StateMask = 64 };

    spkSelectron();
    ~spkSelectron() override;

    bool onAdd() override;
    void onRemove() override;
    bool onNewDataBlock(GameBaseData* dataBlock) override;
    void advanceFrame(F32 seconds) override;
    void markStateDirty() override { markDirty(StateMask); }

    // Creates and registers a selectron for the datablock and queues its start-up; null
    // (the object queued for deletion) when it cannot register.
    static spkSelectron* start(spkSelectronData* data);
    void finishStartup();
    void stop() { mEventFlags |= StoppedByScript; }
    void setTimeFactor(F32 factor) { mTimeFactor = factor > 0.0f ? factor : 1.0f; }

    U8 state() const { return mState; }
    U8 eventFlags() const { return mEventFlags; }
    F32 elapsed() const { return mElapsed; }
    spkPhrase* phrase(spkSelectronData::ListKind kind) const { return mPhrases[kind].get(); }

private:
    void initConstraints();
    void enter(U8 state);
    void enterMain();
    void enterDeselect();
    void enterDone();
    bool mainPhraseDone();
    bool anyEffectAlive() const;
    std::unique_ptr<spkPhrase> makePhrase(spkSelectronData::ListKind kind, F32 duration,
                                          S32 loops) const;
    void updateListener();

    spkSelectronData* mSelectronData = nullptr;
    bool mConstraintsReady = false;
    U8 mState = Inactive;
    U8 mEventFlags = 0;
    F32 mElapsed = 0.0f;
    F32 mTimeFactor = 1.0f;
    spkConstraintId mListenerId = spkConstraintMgr::NullId;
    std::unique_ptr<spkPhrase> mPhrases[spkSelectronData::ListCount];
};
