// VehicleData: fields, the stream to clients and the preload that resolves received
// sounds and emitters.
#include "game/vehicles/vehicleData.h"

#include "audio/audioProfile.h"
#include "console/consoleTypes.h"
#include "console/dataBlockWire.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "game/particleEmitterData.h"
#include "math/mathTypes.h"

IMPLEMENT_CONOBJECT(VehicleData);
IMPLEMENT_DATABLOCK_PTR_TYPE(VehicleData);

using namespace DataBlockWire;

namespace {

const char* const WaterSoundFields[VehicleData::WaterSoundCount] = {
    "exitingWater", "impactWaterEasy", "impactWaterMedium", "impactWaterHard", "waterWakeSound",
};

// An emitter still unresolved but named by id is looked up; a wrong id is reported and
// leaves the reference empty.
void resolveEmitter(ParticleEmitterData*& emitter, SimObjectId id, const char* field) {
    if (emitter || id == 0) {
        return;
    }
    emitter = asParticleEmitterData(Sim::lookupObjectById(id));
    if (!emitter) {
        Con::logError("VehicleData::preload Invalid packet, bad datablockId(%s): 0x%x", field,
                      U32(id));
    }
}

} // namespace

// Vehicles cast a dynamic shadow from shadow level 0.2 on, a blob below 0.7.
VehicleData::VehicleData() {
    drag = 0.7f;
    density = 4.0f;
    shadowOffLevel = 0.2f;
    shadowBlobLevel = 0.7f;
}

U32 VehicleData::damageAreaCount() const {
    if (!(numDmgEmitterAreas > 0.0f)) {
        return 0;
    }
    return numDmgEmitterAreas >= F32(DamageOffsetCount) ? DamageOffsetCount
                                                        : U32(numDmgEmitterAreas);
}

void VehicleData::registerFields() {
    Parent::registerFields();
    declareScalarField("jetForce", TypeF32, Offset(jetForce, VehicleData));
    declareScalarField("jetEnergyDrain", TypeF32, Offset(jetEnergyDrain, VehicleData));
    declareScalarField("minJetEnergy", TypeF32, Offset(minJetEnergy, VehicleData));
    declareScalarField("massCenter", TypePoint3F, Offset(massCenter, VehicleData));
    declareScalarField("massBox", TypePoint3F, Offset(massBox, VehicleData));
    declareScalarField("bodyRestitution", TypeF32, Offset(bodyRestitution, VehicleData));
    declareScalarField("bodyFriction", TypeF32, Offset(bodyFriction, VehicleData));
    declareScalarField("softImpactSound", TypeAudioProfilePtr,
                       Offset(body, VehicleData) + SoftImpactSound * sizeof(AudioProfile*));
    declareScalarField("hardImpactSound", TypeAudioProfilePtr,
                       Offset(body, VehicleData) + HardImpactSound * sizeof(AudioProfile*));
    declareScalarField("minImpactSpeed", TypeF32, Offset(minImpactSpeed, VehicleData));
    declareScalarField("softImpactSpeed", TypeF32, Offset(softImpactSpeed, VehicleData));
    declareScalarField("hardImpactSpeed", TypeF32, Offset(hardImpactSpeed, VehicleData));
    declareScalarField("minRollSpeed", TypeF32, Offset(minRollSpeed, VehicleData));
    declareScalarField("maxSteeringAngle", TypeF32, Offset(maxSteeringAngle, VehicleData));
    declareScalarField("maxDrag", TypeF32, Offset(maxDrag, VehicleData));
    declareScalarField("minDrag", TypeF32, Offset(minDrag, VehicleData));
    declareScalarField("integration", TypeS32, Offset(integration, VehicleData));
    declareScalarField("collisionTol", TypeF32, Offset(collisionTol, VehicleData));
    declareScalarField("contactTol", TypeF32, Offset(contactTol, VehicleData));
    declareScalarField("cameraRoll", TypeBool, Offset(cameraRoll, VehicleData));
    declareScalarField("cameraLag", TypeF32, Offset(cameraLag, VehicleData));
    declareScalarField("cameraDecay", TypeF32, Offset(cameraDecay, VehicleData));
    declareScalarField("cameraOffset", TypeF32, Offset(cameraOffset, VehicleData));
    declareScalarField("dustEmitter", TypeParticleEmitterDataPtr, Offset(dustEmitter, VehicleData));
    declareScalarField("triggerDustHeight", TypeF32, Offset(triggerDustHeight, VehicleData));
    declareScalarField("dustHeight", TypeF32, Offset(dustHeight, VehicleData));
    declareField("damageEmitter", TypeParticleEmitterDataPtr, Offset(damageEmitter, VehicleData),
                 DamageEmitterCount);
    declareField("splashEmitter", TypeParticleEmitterDataPtr, Offset(splashEmitter, VehicleData),
                 SplashEmitterCount);
    declareField("damageEmitterOffset", TypePoint3F, Offset(damageEmitterOffset, VehicleData),
                 DamageOffsetCount);
    declareField("damageLevelTolerance", TypeF32, Offset(damageLevelTolerance, VehicleData),
                 DamageLevelCount);
    declareScalarField("numDmgEmitterAreas", TypeF32, Offset(numDmgEmitterAreas, VehicleData));
    declareScalarField("splashFreqMod", TypeF32, Offset(splashFreqMod, VehicleData));
    declareScalarField("splashVelEpsilon", TypeF32, Offset(splashVelEpsilon, VehicleData));
    declareScalarField("exitSplashSoundVelocity", TypeF32,
                       Offset(exitSplashSoundVelocity, VehicleData));
    declareScalarField("softSplashSoundVelocity", TypeF32,
                       Offset(softSplashSoundVelocity, VehicleData));
    declareScalarField("mediumSplashSoundVelocity", TypeF32,
                       Offset(mediumSplashSoundVelocity, VehicleData));
    declareScalarField("hardSplashSoundVelocity", TypeF32,
                       Offset(hardSplashSoundVelocity, VehicleData));
    for (U32 i = 0; i < WaterSoundCount; ++i) {
        declareScalarField(WaterSoundFields[i], TypeAudioProfilePtr,
                           Offset(waterSound, VehicleData) + i * sizeof(AudioProfile*));
    }
    declareScalarField("collDamageThresholdVel", TypeF32,
                       Offset(collDamageThresholdVel, VehicleData));
    declareScalarField("collDamageMultiplier", TypeF32, Offset(collDamageMultiplier, VehicleData));
}

void VehicleData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    stream->write(bodyRestitution);
    stream->write(bodyFriction);
    for (U32 i = 0; i < BodySoundCount; ++i) {
        writeReference(stream, body[i], bodyId[i]);
    }
    stream->write(minImpactSpeed);
    stream->write(softImpactSpeed);
    stream->write(hardImpactSpeed);
    stream->write(minRollSpeed);
    stream->write(maxSteeringAngle);
    stream->write(maxDrag);
    stream->write(minDrag);
    stream->write(integration);
    stream->write(collisionTol);
    stream->write(contactTol);
    stream->writePoint3F(massCenter);
    stream->writePoint3F(massBox);
    stream->write(jetForce);
    stream->write(jetEnergyDrain);
    stream->write(minJetEnergy);
    stream->writeBool(cameraRoll);
    stream->write(cameraLag);
    stream->write(cameraDecay);
    stream->write(cameraOffset);
    stream->write(triggerDustHeight);
    stream->write(dustHeight);
    stream->write(numDmgEmitterAreas);
    stream->write(exitSplashSoundVelocity);
    stream->write(softSplashSoundVelocity);
    stream->write(mediumSplashSoundVelocity);
    stream->write(hardSplashSoundVelocity);
    for (AudioProfile* sound : waterSound) {
        writeReference(stream, sound, 0);
    }
    writeReference(stream, dustEmitter, dustEmitterId);
    for (U32 i = 0; i < DamageEmitterCount; ++i) {
        writeReference(stream, damageEmitter[i], damageEmitterId[i]);
    }
    for (U32 i = 0; i < SplashEmitterCount; ++i) {
        writeReference(stream, splashEmitter[i], splashEmitterId[i]);
    }
    for (const Point3F& offset : damageEmitterOffset) {
        stream->writePoint3F(offset);
    }
    for (F32 tolerance : damageLevelTolerance) {
        stream->write(tolerance);
    }
    stream->write(splashFreqMod);
    stream->write(splashVelEpsilon);
    stream->write(collDamageThresholdVel);
    stream->write(collDamageMultiplier);
}

void VehicleData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    stream->read(&bodyRestitution);
    stream->read(&bodyFriction);
    for (U32 i = 0; i < BodySoundCount; ++i) {
        body[i] = nullptr;
        bodyId[i] = readReference(stream);
    }
    stream->read(&minImpactSpeed);
    stream->read(&softImpactSpeed);
    stream->read(&hardImpactSpeed);
    stream->read(&minRollSpeed);
    stream->read(&maxSteeringAngle);
    stream->read(&maxDrag);
    stream->read(&minDrag);
    stream->read(&integration);
    stream->read(&collisionTol);
    stream->read(&contactTol);
    stream->readPoint3F(&massCenter);
    stream->readPoint3F(&massBox);
    stream->read(&jetForce);
    stream->read(&jetEnergyDrain);
    stream->read(&minJetEnergy);
    cameraRoll = stream->readBool();
    stream->read(&cameraLag);
    stream->read(&cameraDecay);
    stream->read(&cameraOffset);
    stream->read(&triggerDustHeight);
    stream->read(&dustHeight);
    stream->read(&numDmgEmitterAreas);
    stream->read(&exitSplashSoundVelocity);
    stream->read(&softSplashSoundVelocity);
    stream->read(&mediumSplashSoundVelocity);
    stream->read(&hardSplashSoundVelocity);
    for (AudioProfile*& sound : waterSound) {
        const SimObjectId id = readReference(stream);
        sound = id != 0 ? AudioProfile::lookup(id) : nullptr;
    }
    dustEmitter = nullptr;
    dustEmitterId = readReference(stream);
    for (U32 i = 0; i < DamageEmitterCount; ++i) {
        damageEmitter[i] = nullptr;
        damageEmitterId[i] = readReference(stream);
    }
    for (U32 i = 0; i < SplashEmitterCount; ++i) {
        splashEmitter[i] = nullptr;
        splashEmitterId[i] = readReference(stream);
    }
    for (Point3F& offset : damageEmitterOffset) {
        stream->readPoint3F(&offset);
    }
    for (F32& tolerance : damageLevelTolerance) {
        stream->read(&tolerance);
    }
    stream->read(&splashFreqMod);
    stream->read(&splashVelEpsilon);
    stream->read(&collDamageThresholdVel);
    stream->read(&collDamageMultiplier);
}

bool VehicleData::preloadResources(bool server, char* errorText, U32 errorTextSize) {
    if (!Parent::preloadResources(server, errorText, errorTextSize)) {
        return false;
    }
    if (!server) {
        for (U32 i = 0; i < BodySoundCount; ++i) {
            if (!body[i] && bodyId[i] != 0) {
                body[i] = AudioProfile::lookup(bodyId[i]);
            }
        }
    }
    resolveEmitter(dustEmitter, dustEmitterId, "dustEmitter");
    for (U32 i = 0; i < DamageEmitterCount; ++i) {
        resolveEmitter(damageEmitter[i], damageEmitterId[i], "damageEmitter");
    }
    for (U32 i = 0; i < SplashEmitterCount; ++i) {
        resolveEmitter(splashEmitter[i], splashEmitterId[i], "splashEmitter");
    }
    return true;
}
