// spkXM_BaseData and spkXM_Base: a transform modifier's datablock and the runtime modifier
// it makes for one effect wrapper, which bends the wrapper's placement every update. The
// base datablock makes no modifier; the modifier kinds derive from these two.
#pragma once

#include "game/gameBaseData.h"
#include "math/mMatrix.h"
#include "math/mPoint.h"
#include "spk/spkEffectDefs.h"

class spkEffectWrapper;

class spkXM_Base : public spkEffectDefs {
public:
    explicit spkXM_Base(spkEffectWrapper* wrapper) : mWrapper(wrapper) {}
    virtual ~spkXM_Base() = default;

    virtual void start(F32 startTime) {}
    // Changes the placement of this update; lifeElapsed counts from the end of the delay.
    virtual void applyModifier(F32 dt, F32 lifeElapsed, Point3F& position, Matrix44F& orientation,
                               Point3F& aimPosition, Point3F& scale) {}

protected:
    spkEffectWrapper* mWrapper;
};

class spkXM_BaseData : public GameBaseData, public spkEffectDefs {
public:
    DECLARE_CONOBJECT(spkXM_BaseData, GameBaseData);

    // A new runtime modifier for the wrapper, owned by it; null for none.
    virtual spkXM_Base* createModifier(spkEffectWrapper* wrapper, bool onServer) { return nullptr; }
};

DECLARE_DATABLOCK_PTR_TYPE(spkXM_BaseData);
