// RigidShapeData: the rigid shape's datablock: its fields, its stream to clients and the
// preload that resolves received sounds and the trail emitter.
#include "game/rigidShape.h"

#include "audio/audioProfile.h"
#include "console/consoleTypes.h"
#include "console/dataBlockWire.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "game/gameBase.h"
#include "game/particleEmitterData.h"
#include "math/mathTypes.h"

IMPLEMENT_CO_DATABLOCK(RigidShapeData);
IMPLEMENT_DATABLOCK_PTR_TYPE(RigidShapeData);

using namespace DataBlockWire;

namespace {

const F32 MinDragForce = 0.01f;

const char* const WaterSoundFields[RigidShapeData::WaterSoundCount] = {
    "exitingWater", "impactWaterEasy", "impactWaterMedium", "impactWaterHard", "waterWakeSound",
};

// The block's id, or the id received for it while it is unresolved; (id - 3) in 12 bits
// behind a presence flag.
} // namespace

RigidShapeData::RigidShapeData() {
    drag = 0.7f;
    density = 4.0f;
}

void RigidShapeData::registerFields() {
    Parent::registerFields();
    declareScalarField("massCenter", TypePoint3F, Offset(massCenter, RigidShapeData));
    declareScalarField("massBox", TypePoint3F, Offset(massBox, RigidShapeData));
    declareScalarField("bodyRestitution", TypeF32, Offset(bodyRestitution, RigidShapeData));
    declareScalarField("bodyFriction", TypeF32, Offset(bodyFriction, RigidShapeData));
    declareScalarField("softImpactSound", TypeAudioProfilePtr,
                       Offset(softImpactSound, RigidShapeData));
    declareScalarField("hardImpactSound", TypeAudioProfilePtr,
                       Offset(hardImpactSound, RigidShapeData));
    declareScalarField("minImpactSpeed", TypeF32, Offset(minImpactSpeed, RigidShapeData));
    declareScalarField("softImpactSpeed", TypeF32, Offset(softImpactSpeed, RigidShapeData));
    declareScalarField("hardImpactSpeed", TypeF32, Offset(hardImpactSpeed, RigidShapeData));
    declareScalarField("integration", TypeS32, Offset(integration, RigidShapeData));
    declareScalarField("collisionTol", TypeF32, Offset(collisionTol, RigidShapeData));
    declareScalarField("contactTol", TypeF32, Offset(contactTol, RigidShapeData));
    declareScalarField("cameraRoll", TypeBool, Offset(cameraRoll, RigidShapeData));
    declareScalarField("cameraLag", TypeF32, Offset(cameraLag, RigidShapeData));
    declareScalarField("cameraDecay", TypeF32, Offset(cameraDecay, RigidShapeData));
    declareScalarField("cameraOffset", TypeF32, Offset(cameraOffset, RigidShapeData));
    for (U32 i = 0; i < WaterSoundCount; ++i) {
        declareScalarField(WaterSoundFields[i], TypeAudioProfilePtr,
                           Offset(waterSound, RigidShapeData) + i * sizeof(AudioProfile*));
    }
    declareScalarField("dragForce", TypeF32, Offset(dragForce, RigidShapeData));
    declareScalarField("particleTrailEmitter", TypeParticleEmitterDataPtr,
                       Offset(particleTrailEmitter, RigidShapeData));
    declareScalarField("gravityScale", TypeF32, Offset(gravityScale, RigidShapeData));
}

void RigidShapeData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    stream->write(gravityScale);
    stream->write(bodyRestitution);
    stream->write(bodyFriction);
    writeReference(stream, softImpactSound, softImpactSoundId);
    writeReference(stream, hardImpactSound, hardImpactSoundId);
    stream->write(minImpactSpeed);
    stream->write(softImpactSpeed);
    stream->write(hardImpactSpeed);
    stream->write(integration);
    stream->write(collisionTol);
    stream->write(contactTol);
    stream->writePoint3F(massCenter);
    stream->writePoint3F(massBox);
    stream->writeBool(cameraRoll);
    stream->write(cameraLag);
    stream->write(cameraDecay);
    stream->write(cameraOffset);
    for (AudioProfile* sound : waterSound) {
        writeReference(stream, sound, 0);
    }
    stream->write(dragForce);
    writeReference(stream, particleTrailEmitter, particleTrailEmitterId);
}

void RigidShapeData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    stream->read(&gravityScale);
    stream->read(&bodyRestitution);
    stream->read(&bodyFriction);
    softImpactSound = nullptr;
    hardImpactSound = nullptr;
    softImpactSoundId = readReference(stream);
    hardImpactSoundId = readReference(stream);
    stream->read(&minImpactSpeed);
    stream->read(&softImpactSpeed);
    stream->read(&hardImpactSpeed);
    stream->read(&integration);
    stream->read(&collisionTol);
    stream->read(&contactTol);
    stream->readPoint3F(&massCenter);
    stream->readPoint3F(&massBox);
    cameraRoll = stream->readBool();
    stream->read(&cameraLag);
    stream->read(&cameraDecay);
    stream->read(&cameraOffset);
    for (AudioProfile*& sound : waterSound) {
        const SimObjectId id = readReference(stream);
        sound = id != 0 ? AudioProfile::lookup(id) : nullptr;
    }
    stream->read(&dragForce);
    particleTrailEmitter = nullptr;
    particleTrailEmitterId = readReference(stream);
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
