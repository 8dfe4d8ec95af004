// The type bits of a scene object's 32-bit type mask, through which spatial queries select
// objects. Game start publishes the named ones to script as "$TypeMasks::" globals.
#pragma once

#include "platform/types.h"

enum SceneObjectTypes : U32 {
    StaticObjectType = 1u << 0,
    EnvironmentObjectType = 1u << 1,
    TerrainObjectType = 1u << 2,
    InteriorObjectType = 1u << 3,
    WaterObjectType = 1u << 4,
    TriggerObjectType = 1u << 5,
    MarkerObjectType = 1u << 6,
    AntiPortalObjectType = 1u << 7,
    ZoneBoxObjectType = 1u << 8,
    DecalManagerObjectType = 1u << 9, // no script name
    GameBaseObjectType = 1u << 10,
    ShapeBaseObjectType = 1u << 11,
    CameraObjectType = 1u << 12,
    StaticShapeObjectType = 1u << 13,
    PlayerObjectType = 1u << 14,
    ItemObjectType = 1u << 15,
    VehicleObjectType = 1u << 16,
    VehicleBlockerObjectType = 1u << 17,
    ProjectileObjectType = 1u << 18,
    ExplosionObjectType = 1u << 19,
    CorpseObjectType = 1u << 20,
    DebrisObjectType = 1u << 22,
    PhysicalZoneObjectType = 1u << 23,
    StaticTSObjectType = 1u << 24,
    StaticShadowCasterObjectType = 1u << 25, // the lighting add-on's; no script name
    StaticRenderedObjectType = 1u << 26,
    DamagableItemObjectType = 1u << 27,
    AdvertObjectType = 1u << 28,
    ConversationObjectType = 1u << 29,
    UsableObjectType = 1u << 30,
};
