// spkResidueMgr: what effects leave behind when their wrappers are released, a zodiac on the
// ground or a model. Each residue stays unchanged for its residue lifetime, fades out over its
// fade time and is then freed (a model is deleted). One client-side instance, made by the
// pack at start-up and kept in the client container, scene graph and tick list; it works once
// a frame and is never culled.
#pragma once

#include "game/gameBase.h"
#include "math/mColor.h"
#include "math/mPoint.h"

#include <vector>

class SceneObject;
class TextureHandle;

// A model handed to the manager: the object it watches and deletes, and the fade it draws
// with.
class spkResidueModel {
public:
    virtual ~spkResidueModel() = default;
    virtual SceneObject* residueObject() = 0;
    virtual void setResidueFade(F32 fade) = 0;
};

class spkResidueMgr : public GameBase {
public:
    DECLARE_CONOBJECT(spkResidueMgr, GameBase);

    enum Kind : U32 { ZodiacResidue = 0, ModelResidue = 1 };
    static constexpr U32 BlockRecords = 256;
    static constexpr U32 DefaultLimit = 256;
    static constexpr F32 VisibleFade = 0.01f;

    // The look of a zodiac residue: its datablock (the residue's identity), the datablock's
    // texture and zodiac flags.
    struct ZodiacLook {
        const SimObject* data = nullptr;
        const TextureHandle* texture = nullptr;
        U32 flags = 0;
    };

    spkResidueMgr();
    ~spkResidueMgr() override;

    // The pack's instance (null before its start-up and after its shutdown).
    static spkResidueMgr* instance() { return smInstance; }
    static void create();
    static void destroy();

    // Process-wide cap on residues; 0 turns them off.
    static U32 smLimit;

    // Record a residue when there is a manager, residues are on and the lifetime is above 0.
    static void addZodiacResidue(F32 lifetimeSeconds, F32 fadeSeconds, const ZodiacLook& look,
                                 const Point3F& centre, F32 radius, const Point2F& verticalRange,
                                 const ColorF& colour, F32 angleDegrees);
    // The manager owns the model from now on (a model it holds already is left as it is).
    static void addModelResidue(F32 lifetimeSeconds, F32 fadeSeconds, spkResidueModel* model);

    void onDeleteNotify(SimObject* object) override;
    void advanceFrame(F32 seconds) override;
    // The manager is never registered, so its missing id is no fault to report each tick.
    void cleanDirtyUnpackMasks() override {}

    U32 residueCount() const { return U32(mCurrent->size()); }
    // The fade of the index-th residue in list order.
    F32 residueFade(U32 index) const { return (*mCurrent)[index]->fade; }
    U32 poolBlockCount() const { return U32(mBlocks.size()); }

private:
    struct Record {
        U32 kind = ZodiacResidue;
        const SimObject* subject = nullptr;
        ZodiacLook zodiac;
        spkResidueModel* model = nullptr;
        Point3F centre;
        F32 radius = 0.0f;
        Point2F verticalRange;
        ColorI colour;
        F32 angle = 0.0f;
        U32 fadeStartMs = 0;
        U32 fadeEndMs = 0;
        F32 fade = 1.0f;
        Record* nextFree = nullptr;
    };

    Record* takeRecord();
    // A model residue's model goes too, unless it is already being deleted.
    void freeRecord(Record* record, bool deleteModel);
    void record(Record* record, F32 lifetimeSeconds, F32 fadeSeconds);
    void evictOne();
    bool holds(const SimObject* subject) const;
    void apply(const Record& record) const;

    static spkResidueMgr* smInstance;

    std::vector<Record*> mLists[2];
    std::vector<Record*>* mCurrent = &mLists[0];
    std::vector<Record*>* mSurvivors = &mLists[1];
    bool mUnsorted = false;
    std::vector<Record*> mExpiring; // out of the lists, being freed
    std::vector<Record*> mBlocks;
    Record* mFree = nullptr;
};
