// RigidShapeData: the rigid shape's datablock: its fields, its stream to clients and the
// preload that resolves received sounds and the trail emitter; and the water sounds it
// shares with the vehicles' datablocks (RigidBodyShapeData).
#include "game/rigidShape.h"

#include "audio/audioProfile.h"
#include "console/consoleTypes.h"
#include "console/dataBlockFields.h"
#include "console/sim.h"
#include "core/log.h"
#include "game/gameBase.h"
#include "game/particleEmitterData.h"
#include "math/mathTypes.h"

IMPLEMENT_CO_DATABLOCK(RigidShapeData);
IMPLEMENT_DATABLOCK_PTR_TYPE(RigidShapeData);

namespace {

const F32 MinDragForce = 0.01f;

} // namespace

// ---- RigidBodyShapeData ----------------------------------------------------------------------
//
// The water sounds the rigid shape's and the vehicles' datablocks share: their field records
// and their lookup on clients.

namespace {

const char* const WaterSoundFields[RigidBodyShapeData::WaterSoundCount] = {
    "exitingWater", "impactWaterEasy", "impactWaterMedium", "impactWaterHard", "waterWakeSound",
};

} // namespace

DataBlockField RigidBodyShapeData::waterSoundField(U32 index, U8 step) {
    typedef RigidBodyShapeData R;
    return dataBlockField(WaterSoundFields[index], TypeAudioProfilePtr,
                          U32(Offset(waterSound, R) + index * sizeof(AudioProfile*)))
        .referenceSent(step, U32(Offset(waterSoundId, R) + index * sizeof(SimObjectId)));
}

void RigidBodyShapeData::takeReceivedWaterSounds() {
    for (U32 i = 0; i < WaterSoundCount; ++i) {
        waterSound[i] = waterSoundId[i] != 0 ? AudioProfile::lookup(waterSoundId[i]) : nullptr;
        waterSoundId[i] = 0;
    }
}

// ---- RigidShapeData ---------------------------------------------------------------------------

RigidShapeData::RigidShapeData() {
    drag = 0.7f;
    density = 4.0f;
}

// ---- Fields ---------------------------------------------------------------------------------
//
// Registration follows the list; the stream follows the steps: the gravity scale, the
// body's floats and sounds, the collision floats, the box, the camera, the water sounds,
// the drag force and the trail emitter.

namespace {

typedef RigidShapeData Rigid;
typedef DataBlockField::Wire W;

DataBlockField rigidFloat(const char* name, U32 offset, U8 step) {
    return dataBlockField(name, TypeF32, offset).sent(W::F32, step);
}

const DataBlockField RigidShapeFields[] = {
    dataBlockField("massCenter", TypePoint3F, Offset(massCenter, Rigid)).sent(W::Point, 12),
    dataBlockField("massBox", TypePoint3F, Offset(massBox, Rigid)).sent(W::Point, 13),
    rigidFloat("bodyRestitution", Offset(bodyRestitution, Rigid), 2),
    rigidFloat("bodyFriction", Offset(bodyFriction, Rigid), 3),
    dataBlockField("softImpactSound", TypeAudioProfilePtr, Offset(softImpactSound, Rigid))
        .referenceSent(4, Offset(softImpactSoundId, Rigid))
        .clearingBlockWhenRead(),
    dataBlockField("hardImpactSound", TypeAudioProfilePtr, Offset(hardImpactSound, Rigid))
        .referenceSent(5, Offset(hardImpactSoundId, Rigid))
        .clearingBlockWhenRead(),
    rigidFloat("minImpactSpeed", Offset(minImpactSpeed, Rigid), 6),
    rigidFloat("softImpactSpeed", Offset(softImpactSpeed, Rigid), 7),
    rigidFloat("hardImpactSpeed", Offset(hardImpactSpeed, Rigid), 8),
    dataBlockField("integration", TypeS32, Offset(integration, Rigid)).sent(W::S32, 9),
    rigidFloat("collisionTol", Offset(collisionTol, Rigid), 10),
    rigidFloat("contactTol", Offset(contactTol, Rigid), 11),
    dataBlockField("cameraRoll", TypeBool, Offset(cameraRoll, Rigid)).sent(W::Bool, 14),
    rigidFloat("cameraLag", Offset(cameraLag, Rigid), 15),
    rigidFloat("cameraDecay", Offset(cameraDecay, Rigid), 16),
    rigidFloat("cameraOffset", Offset(cameraOffset, Rigid), 17),
    Rigid::waterSoundField(Rigid::ExitWater, 18),
    Rigid::waterSoundField(Rigid::ImpactWaterEasy, 19),
    Rigid::waterSoundField(Rigid::ImpactWaterMedium, 20),
    Rigid::waterSoundField(Rigid::ImpactWaterHard, 21),
    Rigid::waterSoundField(Rigid::WaterWake, 22),
    rigidFloat("dragForce", Offset(dragForce, Rigid), 23),
    dataBlockField("particleTrailEmitter", TypeParticleEmitterDataPtr,
                   Offset(particleTrailEmitter, Rigid))
        .referenceSent(24, Offset(particleTrailEmitterId, Rigid))
        .clearingBlockWhenRead(),
    rigidFloat("gravityScale", Offset(gravityScale, Rigid), 1),
};

static_assert(RigidShapeData::WaterSoundCount == 5, "each water sound has its place in the list");

// No field travels as a change from the default, so the list needs none.
const DataBlockFieldList RigidShapeFieldList = {
    RigidShapeFields, sizeof(RigidShapeFields) / sizeof(RigidShapeFields[0]), nullptr};

} // namespace

void RigidShapeData::registerFields() {
    Parent::registerFields();
    declareFieldList(RigidShapeFieldList);
}

void RigidShapeData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(RigidShapeFieldList, this, stream);
}

void RigidShapeData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(RigidShapeFieldList, this, stream);
    takeReceivedWaterSounds();
}

bool RigidShapeData::preloadResources(bool server, char* errorText, U32 errorTextSize) {
    if (!Parent::preloadResources(server, errorText, errorTextSize)) {
        return false;
    }
    if (!server) {
        if (!softImpactSound && softImpactSoundId != 0) {
            softImpactSound = AudioProfile::lookup(softImpactSoundId);
        }
        if (!hardImpactSound && hardImpactSoundId != 0) {
            hardImpactSound = AudioProfile::lookup(hardImpactSoundId);
        }
    }
    if (dragForce < MinDragForce) {
        Con::logWarning("RigidShapeData::preload: dragForce must be at least 0.01");
        dragForce = MinDragForce;
    }
    // The body always turns about its origin.
    massCenter.set(0.0f, 0.0f, 0.0f);
    if (!server && !particleTrailEmitter && particleTrailEmitterId != 0) {
        particleTrailEmitter = asParticleEmitterData(Sim::lookupObjectById(particleTrailEmitterId));
        if (!particleTrailEmitter) {
            Con::logError("RigidShapeData::preload Invalid packet, bad "
                          "datablockId(particleTrailEmitter): 0x%x",
                          particleTrailEmitterId);
        }
    }
    return true;
}
