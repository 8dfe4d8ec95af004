// ProjectileData: its fields with their validators, the resolution of received ids, the
// stream to clients and the preload of its shape and decals.
#include "game/projectile.h"

#include "audio/audioProfile.h"
#include "console/consoleTypes.h"
#include "console/dataBlockWire.h"
#include "console/sim.h"
#include "console/validators.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "game/decalData.h"
#include "game/explosion.h"
#include "game/particleEmitterData.h"
#include "game/splashData.h"
#include "math/mScalar.h"
#include "math/mathTypes.h"
#include "platform/platformString.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

IMPLEMENT_CO_DATABLOCK(ProjectileData);
IMPLEMENT_DATABLOCK_PTR_TYPE(ProjectileData);

using namespace DataBlockWire;

namespace {

constexpr F32 ProjectileDataLightRadiusRange = 20.0f;
constexpr U32 ProjectileDataLightRadiusBits = 8;
constexpr U32 ProjectileDataLightColorBits = 7;

FRangeValidator ProjectileDataLightRadiusValidator(1.0f, 20.0f);
FRangeValidator MuzzleVelocityValidator(0.0f, 10000.0f);
FRangeValidator ElasticityValidator(0.0f, 0.999f);
FRangeValidator UnitValidator(0.0f, 1.0f);
IRangeValidatorScaled TicksValidator(32, 0, 4095);

ColorF projectileDataClamped(const ColorF& color) {
    return ColorF(Math::clampUnit(color.red), Math::clampUnit(color.green), Math::clampUnit(color.blue),
                  Math::clampUnit(color.alpha));
}

// Ticks travel in 12 bits.
U32 sentTicks(S32 ticks) {
    return ticks < 0 ? 0u : ticks > 4095 ? 4095u : U32(ticks);
}

} // namespace

ProjectileData::ProjectileData() = default;
ProjectileData::~ProjectileData() = default;

ProjectileData* asProjectileData(SimObject* object) {
    if (!object || !object->getClassRep() ||
        !object->getClassRep()->isClassOrSubclassOf(ProjectileData::getStaticClassRep())) {
        return nullptr;
    }
    return static_cast<ProjectileData*>(object);
}

void ProjectileData::registerFields() {
    Parent::registerFields();
    declareScalarField("particleEmitter", TypeParticleEmitterDataPtr,
                       Offset(particleEmitter, ProjectileData));
    declareScalarField("particleWaterEmitter", TypeParticleEmitterDataPtr,
                       Offset(particleWaterEmitter, ProjectileData));
    declareScalarField("projectileShapeName", TypeFilename,
                       Offset(projectileShapeName, ProjectileData));
    declareScalarField("scale", TypePoint3F, Offset(scale, ProjectileData));
    declareScalarField("sound", TypeAudioProfilePtr, Offset(sound, ProjectileData));
    declareScalarField("explosion", TypeExplosionDataPtr, Offset(explosion, ProjectileData));
    declareScalarField("waterExplosion", TypeExplosionDataPtr,
                       Offset(waterExplosion, ProjectileData));
    declareScalarField("splash", TypeSplashDataPtr, Offset(splash, ProjectileData));
    declareField("decals", TypeDecalDataPtr, Offset(decals, ProjectileData), DecalCount);
    declareScalarField("hasLight", TypeBool, Offset(hasLight, ProjectileData));
    declareValidatedField("lightRadius", TypeF32, Offset(lightRadius, ProjectileData),
                          &ProjectileDataLightRadiusValidator);
    declareScalarField("lightColor", TypeColorF, Offset(lightColor, ProjectileData));
    declareScalarField("hasWaterLight", TypeBool, Offset(hasWaterLight, ProjectileData));
    declareScalarField("waterLightColor", TypeColorF, Offset(waterLightColor, ProjectileData));
    declareScalarField("isBallistic", TypeBool, Offset(isBallistic, ProjectileData));
    declareValidatedField("velInheritFactor", TypeF32, Offset(velInheritFactor, ProjectileData),
                          &ProjectileDataLightRadiusValidator);
    declareValidatedField("muzzleVelocity", TypeF32, Offset(muzzleVelocity, ProjectileData),
                          &MuzzleVelocityValidator);
    declareValidatedField("lifetime", TypeS32, Offset(lifetime, ProjectileData), &TicksValidator);
    declareValidatedField("armingDelay", TypeS32, Offset(armingDelay, ProjectileData),
                          &TicksValidator);
    declareValidatedField("fadeDelay", TypeS32, Offset(fadeDelay, ProjectileData), &TicksValidator);
    declareValidatedField("bounceElasticity", TypeF32, Offset(bounceElasticity, ProjectileData),
                          &ElasticityValidator);
    declareValidatedField("bounceFriction", TypeF32, Offset(bounceFriction, ProjectileData),
                          &UnitValidator);
    declareValidatedField("gravityMod", TypeF32, Offset(gravityMod, ProjectileData),
                          &UnitValidator);
}

TSShape* ProjectileData::shape() const {
    return static_cast<TSShape*>(shapeResource.getInstance());
}

bool ProjectileData::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    resolveIds();
    lightColor = projectileDataClamped(lightColor);
    return true;
}

void ProjectileData::resolveIds() {
    auto emitter = [](ParticleEmitterData*& out, SimObjectId id, const char* what) {
        if (!out && id != 0 && !ParticleEmitterData::lookup(id, out)) {
            Con::logError("ProjectileData::onAdd: Invalid packet, bad datablockId(%s): %d", what,
                          S32(id));
        }
    };
    emitter(particleEmitter, particleEmitterId, "particleEmitter");
    emitter(particleWaterEmitter, particleWaterEmitterId, "particleWaterEmitter");
    auto boom = [](ExplosionData*& out, SimObjectId id, const char* what) {
        if (!out && id != 0 && !(out = asExplosionData(Sim::lookupObjectById(id)))) {
            Con::logError("ProjectileData::onAdd: Invalid packet, bad datablockId(%s): %d", what,
                          S32(id));
        }
    };
    boom(explosion, explosionId, "explosion");
    boom(waterExplosion, waterExplosionId, "waterExplosion");
    if (!splash && splashId != 0 && !(splash = asSplashData(Sim::lookupObjectById(splashId)))) {
        Con::logError("ProjectileData::onAdd: Invalid packet, bad datablockId(splash): %d",
                      S32(splashId));
    }
    if (!sound && soundId != 0 && !(sound = AudioProfile::lookup(soundId))) {
        Con::logError("ProjectileData::onAdd: Invalid packet, bad datablockid(sound): %d",
                      S32(soundId));
    }
}

void ProjectileData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    stream->writeSizedString(projectileShapeName);
    stream->writeBool(turnToCamera);
    if (stream->writeBool(scale != Point3F(1.0f, 1.0f, 1.0f))) {
        stream->writePoint3F(scale);
    }
    writeReference(stream, particleEmitter, particleEmitterId);
    writeReference(stream, particleWaterEmitter, particleWaterEmitterId);
    writeReference(stream, explosion, explosionId);
    writeReference(stream, waterExplosion, waterExplosionId);
    writeReference(stream, splash, splashId);
    writeReference(stream, sound, soundId);
    for (U32 i = 0; i < DecalCount; ++i) {
        writeReference(stream, decals[i], decalIds[i]);
    }
    if (stream->writeBool(hasLight)) {
        stream->writeUnitFloat(lightRadius / ProjectileDataLightRadiusRange,
                               ProjectileDataLightRadiusBits);
        writeUnitRgb(stream, lightColor, ProjectileDataLightColorBits);
    }
    if (stream->writeBool(hasWaterLight)) {
        writeUnitRgb(stream, waterLightColor, ProjectileDataLightColorBits);
    }
    stream->writeUnsigned(sentTicks(lifetime), TickBits);
    stream->writeUnsigned(sentTicks(armingDelay), TickBits);
    stream->writeUnsigned(sentTicks(fadeDelay), TickBits);
    if (stream->writeBool(isBallistic)) {
        stream->write(gravityMod);
        stream->write(bounceElasticity);
        stream->write(bounceFriction);
    }
}

void ProjectileData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    char text[Stream::SizedStringBufferSize];
    stream->readSizedString(text);
    projectileShapeName = internString(text, false);
    turnToCamera = stream->readBool();
    scale.set(1.0f, 1.0f, 1.0f);
    if (stream->readBool()) {
        stream->readPoint3F(&scale);
    }
    particleEmitterId = readReference(stream);
    particleWaterEmitterId = readReference(stream);
    explosionId = readReference(stream);
    waterExplosionId = readReference(stream);
    splashId = readReference(stream);
    soundId = readReference(stream);
    for (U32 i = 0; i < DecalCount; ++i) {
        decals[i] = nullptr;
        decalIds[i] = readReference(stream);
    }
    hasLight = stream->readBool();
    if (hasLight) {
        lightRadius =
            stream->readUnitFloat(ProjectileDataLightRadiusBits) * ProjectileDataLightRadiusRange;
        readUnitRgb(stream, lightColor, ProjectileDataLightColorBits);
    }
    hasWaterLight = stream->readBool();
    if (hasWaterLight) {
        readUnitRgb(stream, waterLightColor, ProjectileDataLightColorBits);
    }
    lifetime = S32(stream->readUnsigned(TickBits));
    armingDelay = S32(stream->readUnsigned(TickBits));
    fadeDelay = S32(stream->readUnsigned(TickBits));
    isBallistic = stream->readBool();
    if (isBallistic) {
        stream->read(&gravityMod);
        stream->read(&bounceElasticity);
        stream->read(&bounceFriction);
    }
}

bool ProjectileData::preloadResources(bool server, char* errorText, U32 errorTextSize) {
    if (!Parent::preloadResources(server, errorText, errorTextSize)) {
        return false;
    }
    resolveDecals(server);
    return loadShape(errorText, errorTextSize);
}

// Received decal ids are looked up; clients keep the set ones, in order, at the front.
void ProjectileData::resolveDecals(bool server) {
    for (U32 i = 0; i < DecalCount; ++i) {
        if (decals[i] || decalIds[i] == 0) {
            continue;
        }
        decals[i] = asDecalData(Sim::lookupObjectById(decalIds[i]));
        if (!decals[i]) {
            Con::logError("ProjectileData::preload Invalid packet, bad datablockId(decals): 0x%x",
                          decalIds[i]);
        }
    }
    if (server) {
        return;
    }
    decalCount = 0;
    for (U32 i = 0; i < DecalCount; ++i) {
        if (decals[i]) {
            DecalData* kept = decals[i];
            const SimObjectId keptId = decalIds[i];
            decals[i] = nullptr;
            decalIds[i] = 0;
            decals[decalCount] = kept;
            decalIds[decalCount] = keptId;
            ++decalCount;
        }
    }
}

bool ProjectileData::loadShape(char* errorText, U32 errorTextSize) {
    activateSequence = -1;
    maintainSequence = -1;
    if (!projectileShapeName || !projectileShapeName[0]) {
        return true;
    }
    if (!shapeResource.getEntry()) {
        ResManager* resources = ResManager::get();
        ResourceObject* entry =
            resources ? resources->acquire(projectileShapeName, false, false) : nullptr;
        if (!entry || !entry->instance) {
            formatBuffer(errorText, errorTextSize,
                         "ProjectileData::load: Couldn't load shape \"%s\"", projectileShapeName);
            return false;
        }
        shapeResource.assign(entry);
        // An instance loads the shape's materials.
        TSShapeInstance materials(entry, true);
    }
    const TSShape* loaded = shape();
    activateSequence = loaded->indexOfSequence(loaded->indexOfName(internString("activate")));
    maintainSequence = loaded->indexOfSequence(loaded->indexOfName(internString("maintain")));
    return true;
}
