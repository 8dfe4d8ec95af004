// spkMooringData and spkMooring: an invisible placeholder that other effects can be
// constrained to. Its datablock's networking mode decides whether the mooring stays on the
// server, lives on one client only, or is ghosted (always, or by scope); a ghosted mooring
// may name itself as a constraint source of its choreographer on the client.
//
// spkMooringData stream, after GameBaseData's: displayAxisMarker, trackPosOnly, networking
// (three bytes).
//
// spkMooring ghost update, after GameBase's: the constraint-source record (first update);
// a flag for the transform mask (0x20), then the position (three f32) with "trackPosOnly",
// else the whole transform (writeTransformQuat).
#pragma once

#include "game/gameBase.h"
#include "spk/spkEffectDefs.h"
#include "spk/spkGhostConstraintSource.h"

class spkMooringData : public GameBaseData, public spkEffectDefs {
public:
    DECLARE_CONOBJECT(spkMooringData, GameBaseData);

    spkMooringData() = default;
    static void registerFields();
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;

    bool displayAxisMarker = false;
    bool trackPosOnly = false;
    U8 networking = SCOPE_ALWAYS; // script type S8, which stores the low 8 bits
};

DECLARE_DATABLOCK_PTR_TYPE(spkMooringData);

class spkMooring : public GameBase, public spkEffectDefs {
public:
    DECLARE_CONOBJECT(spkMooring, GameBase);

    enum MooringMask : U32 {
        TransformMask = 0x20,
    };
    // Ghosts (and objects made by script): ghostable, scope-always and never cached.
    static constexpr U32 GhostNetFlags = Ghostable | ScopeAlways | NonCacheable;
    // Half the length of each axis line of the marker, and of the object box.
    static constexpr F32 MarkerHalfLength = 0.5f;

    spkMooring();
    // For adapters: the datablock's networking mode, and the choreographer and source name
    // its ghosts register as (0 and empty for none).
    spkMooring(U32 networking, U32 choreographerId, StringTableEntry sourceName);

    static void registerFields();

    bool onAdd() override;
    void onRemove() override;
    bool onNewDataBlock(GameBaseData* dataBlock) override;
    void advanceFrame(F32 seconds) override;
    void setTransform(const Matrix44F& transform) override;
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    bool queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32 startZone,
                           bool modifyBaseState) override;
    void renderImage(SceneRenderPass* pass, SceneRenderImage* image) override;

    spkMooringData* mooringData() const { return mMooringData; }
    const spkGhostConstraintSource& constraintSource() const { return mConstraintSource; }

private:
    spkMooringData* mMooringData = nullptr;
    spkGhostConstraintSource mConstraintSource;
};
