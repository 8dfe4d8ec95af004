// kvMissionLightingFilter: a placed object without geometry whose datablock tints and scales
// the static lights of the zone it stands in (lighting/missionLightingFilter.h holds the
// arithmetic). Ghosted to every client; a ghost joins "kvMissionLightingFilterSet" while it
// is added.
//
// Datablock stream: CinematicFilter (byte), LightingIntensity, LightingFilter (colour),
// CinematicFilterAmount, CinematicFilterReferenceIntensity, CinematicFilterReferenceColor.
// Ghost update, after the GameBase part: the transform.
#pragma once

#include "game/gameBase.h"
#include "game/gameBaseData.h"
#include "lighting/missionLightingFilter.h"

class kvMissionLightingFilterData : public GameBaseData {
public:
    DECLARE_CONOBJECT(kvMissionLightingFilterData, GameBaseData);

    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;

    static void registerFields();

    MissionLightingFilterSettings settings;
};

DECLARE_DATABLOCK_PTR_TYPE(kvMissionLightingFilterData);

class kvMissionLightingFilter : public GameBase, public MissionLightingFilterLink {
public:
    DECLARE_CONOBJECT(kvMissionLightingFilter, GameBase);

    kvMissionLightingFilter();

    bool onAdd() override;
    void onRemove() override;
    void inspectPostApply() override;
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;

    // Null when the datablock is of another class.
    kvMissionLightingFilterData* filterData() const;

    S32 filterZone() const override;
    const MissionLightingFilterSettings* filterSettings() const override;
};
