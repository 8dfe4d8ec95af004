// spkEffectWrapperData: one effect of a choreographer: the engine effect's datablock
// ("effect"), where it is placed (constraint definitions), when it runs (delay, lifetime,
// fades, looping), for which choreographers (ranking, level of detail, execution and life
// conditions) and the transform modifiers bending its placement. onAdd finds the adapter
// that drives the effect.
//
// Stream, after GameBaseData's: flag + effect id - 3 (12 bits); the six strings effectName,
// constraint, posConstraint, orientConstraint, posConstraint2, lifeConstraint (at most 255);
// isConstraintSrc (byte); ranking and level-of-detail ranges (four bytes); four pairs of
// exec and exec-off conditions, lifeConditions (32 bits each); delay, lifetime, fadeInTime,
// fadeOutTime (f32); isLooping (byte); loopCount (32); loopGapTime (f32); ignoreTimeFactor,
// propagateTimeFactor (bytes); residueLifetime, rateFactor, scaleFactor, fadeFactor (f32);
// the modifiers (6-bit count, each flag + id - 3 in 12 bits); forcedBBox (six f32);
// updateForcedBBox, sortPriority (bytes); direction (three f32); speed, mass (f32).
#pragma once

#include "game/gameBaseData.h"
#include "math/mBox.h"
#include "math/mPoint.h"
#include "spk/spkByteRange.h"
#include "spk/spkConstraintSpec.h"
#include "spk/spkEffectDefs.h"

#include <vector>

class spkEffectAdapterDesc;
class spkXM_BaseData;

class spkEffectWrapperData : public GameBaseData, public spkEffectDefs {
public:
    DECLARE_CONOBJECT(spkEffectWrapperData, GameBaseData);

    static constexpr U32 MaxConditionAlternatives = 4;
    static constexpr U32 MaxModifiers = 32;
    // Timing slots: delay, lifetime, fade-in, the effect's fade-out, residue lifetime and
    // the residue's fade.
    enum Timing { Delay, Lifetime, FadeIn, FadeOut, ResidueLifetime, ResidueFade, TimingCount };

    spkEffectWrapperData();

    static void registerFields();
    bool onAdd() override;
    bool preloadResources(bool server, char* errorText, U32 errorTextSize) override;
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;

    // Appends the position, orientation, aim and life definitions that are defined.
    void gatherConstraintDefs(std::vector<spkConstraintSpec>& definitions) const;
    // Whether the choreographer's execution conditions pass one of the alternatives.
    bool testExecConditions(U32 conditions) const;

    SimDataBlock* effect = nullptr;
    StringTableEntry effectName = nullptr;
    StringTableEntry constraintText = nullptr;
    StringTableEntry posConstraintText = nullptr;
    StringTableEntry posConstraint2Text = nullptr;
    StringTableEntry orientConstraintText = nullptr;
    StringTableEntry lifeConstraintText = nullptr;
    bool isConstraintSrc = false;
    bool ghostIsConstraintSrc = false;
    F32 delay = 0.0f;
    F32 lifetime = -1.0f;
    F32 fadeInTime = 0.0f;
    F32 residueLifetime = 0.0f;
    F32 fadeOutTime = 0.0f;
    F32 rateFactor = 1.0f;
    F32 scaleFactor = 1.0f;
    F32 fadeFactor = 1.0f;
    bool isLooping = false;
    S32 loopCount = 0;
    F32 loopGapTime = 0.0f;
    bool ignoreTimeFactor = false;
    bool propagateTimeFactor = false;
    ByteRange rankingRange;
    ByteRange levelOfDetailRange;
    S32 lifeConditions = 0;
    S32 execConditions[MaxConditionAlternatives] = {};
    S32 execOffConditions[MaxConditionAlternatives] = {};
    spkXM_BaseData* xfmModifiers[MaxModifiers] = {};
    Box3F forcedBBox;
    bool updateForcedBBox = false;
    U8 sortPriority = 0;
    Point3F direction = Point3F(0.0f, 1.0f, 0.0f);
    F32 speed = 0.0f;
    F32 mass = 1.0f;

    spkConstraintSpec constraintDef;
    spkConstraintSpec posConstraintDef;
    spkConstraintSpec orientConstraintDef;
    spkConstraintSpec posConstraint2Def;
    spkConstraintSpec lifeConstraintDef;
    F32 timing[TimingCount] = {};
    U32 conditionMasks[MaxConditionAlternatives] = {};
    spkEffectAdapterDesc* adapterDesc = nullptr;
    // Ids received from the server, until onAdd and preload resolve them.
    SimObjectId mEffectId = 0;
    SimObjectId mModifierIds[MaxModifiers] = {};
};

DECLARE_DATABLOCK_PTR_TYPE(spkEffectWrapperData);
