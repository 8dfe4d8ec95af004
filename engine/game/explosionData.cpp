// ExplosionData: its fields, the corrections of registration, the stream to clients and the
// preload of its shape.
#include "game/explosion.h"

#include "audio/audioProfile.h"
#include "console/consoleTypes.h"
#include "console/sim.h"
#include "console/validators.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "game/debris.h"
#include "game/particleEmitterData.h"
#include "math/mathTypes.h"
#include "platform/platformString.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

#include <algorithm>

IMPLEMENT_CO_DATABLOCK(ExplosionData);
IMPLEMENT_DATABLOCK_PTR_TYPE(ExplosionData);

namespace {

// floorLog2(nextPowerOfTwo(k)) for k = 181, 361, 1001, 10001 (and 16001) and 5.
constexpr U32 ThetaBits = 8;
constexpr U32 PhiBits = 9;
constexpr U32 CountBits = 10;
constexpr U32 WideBits = 14;
constexpr U32 KeyCountBits = 3;
constexpr U32 ScaleBits = 16;
constexpr U32 TimeBits = 16;
constexpr U32 KeyTimeBits = 8;
constexpr U32 LightRadiusBits = 8;
constexpr U32 LightColorBits = 7;
constexpr F32 LightRadiusRange = 20.0f;

FRangeValidator LightRadiusValidator(0.0f, LightRadiusRange);

// Truncated toward zero into what the bits can hold; a value out of range (a script's
// mistake) needs only to stay defined.
U32 truncated(F32 value) {
    return value > 0.0f ? value < 2147483647.0f ? U32(value) : 2147483647u : 0u;
}

void writeId(BitStream* stream, SimObjectId id) {
    if (stream->writeBool(id != 0)) {
        stream->writeUnsigned(id - SimDataBlock::FirstId, GameBase::DataBlockIdBits);
    }
}

SimObjectId readId(BitStream* stream) {
    return SimObjectId(stream->readUnsigned(GameBase::DataBlockIdBits) + SimDataBlock::FirstId);
}

SimObjectId idOf(const SimObject* object, SimObjectId receivedId) {
    return object ? object->getId() : receivedId;
}

void writeHundredths(BitStream* stream, const Point3F& p, U32 bits) {
    stream->writeUnsigned(truncated(p.x * 100.0f), bits);
    stream->writeUnsigned(truncated(p.y * 100.0f), bits);
    stream->writeUnsigned(truncated(p.z * 100.0f), bits);
}

Point3F readHundredths(BitStream* stream, U32 bits) {
    const F32 x = F32(stream->readUnsigned(bits)) * 0.01f;
    const F32 y = F32(stream->readUnsigned(bits)) * 0.01f;
    const F32 z = F32(stream->readUnsigned(bits)) * 0.01f;
    return Point3F(x, y, z);
}

} // namespace

ExplosionData::ExplosionData() = default;
ExplosionData::~ExplosionData() = default;

ExplosionData* asExplosionData(SimObject* object) {
    if (!object || !object->getClassRep() ||
        !object->getClassRep()->isClassOrSubclassOf(ExplosionData::getStaticClassRep())) {
        return nullptr;
    }
    return static_cast<ExplosionData*>(object);
}

void ExplosionData::registerFields() {
    Parent::registerFields();
    declareScalarField("explosionShape", TypeFilename, Offset(explosionShape, ExplosionData));
    declareScalarField("soundProfile", TypeAudioProfilePtr, Offset(soundProfile, ExplosionData));
    declareScalarField("faceViewer", TypeBool, Offset(faceViewer, ExplosionData));
    declareScalarField("particleEmitter", TypeParticleEmitterDataPtr,
                       Offset(particleEmitter, ExplosionData));
    declareScalarField("particleDensity", TypeS32, Offset(particleDensity, ExplosionData));
    declareScalarField("particleRadius", TypeF32, Offset(particleRadius, ExplosionData));
    declareScalarField("explosionScale", TypePoint3F, Offset(explosionScale, ExplosionData));
    declareScalarField("playSpeed", TypeF32, Offset(playSpeed, ExplosionData));
    declareField("emitter", TypeParticleEmitterDataPtr, Offset(emitter, ExplosionData),
                 EmitterCount);
    declareScalarField("debris", TypeDebrisDataPtr, Offset(debris, ExplosionData));
    declareScalarField("debrisThetaMin", TypeF32, Offset(debrisThetaMin, ExplosionData));
    declareScalarField("debrisThetaMax", TypeF32, Offset(debrisThetaMax, ExplosionData));
    declareScalarField("debrisPhiMin", TypeF32, Offset(debrisPhiMin, ExplosionData));
    declareScalarField("debrisPhiMax", TypeF32, Offset(debrisPhiMax, ExplosionData));
    declareScalarField("debrisNum", TypeS32, Offset(debrisNum, ExplosionData));
    declareScalarField("debrisNumVariance", TypeS32, Offset(debrisNumVariance, ExplosionData));
    declareScalarField("debrisVelocity", TypeF32, Offset(debrisVelocity, ExplosionData));
    declareScalarField("debrisVelocityVariance", TypeF32,
                       Offset(debrisVelocityVariance, ExplosionData));
    declareField("subExplosion", TypeExplosionDataPtr, Offset(subExplosion, ExplosionData),
                 SubExplosionCount);
    declareScalarField("delayMS", TypeS32, Offset(delayMS, ExplosionData));
    declareScalarField("delayVariance", TypeS32, Offset(delayVariance, ExplosionData));
    declareScalarField("lifetimeMS", TypeS32, Offset(lifetimeMS, ExplosionData));
    declareScalarField("lifetimeVariance", TypeS32, Offset(lifetimeVariance, ExplosionData));
    declareScalarField("offset", TypeF32, Offset(offset, ExplosionData));
    declareField("times", TypeF32, Offset(times, ExplosionData), KeyCount);
    declareField("sizes", TypePoint3F, Offset(sizes, ExplosionData), KeyCount);
    declareScalarField("shakeCamera", TypeBool, Offset(shakeCamera, ExplosionData));
    declareScalarField("camShakeFreq", TypePoint3F, Offset(camShakeFreq, ExplosionData));
    declareScalarField("camShakeAmp", TypePoint3F, Offset(camShakeAmp, ExplosionData));
    declareScalarField("camShakeDuration", TypeF32, Offset(camShakeDuration, ExplosionData));
    declareScalarField("camShakeRadius", TypeF32, Offset(camShakeRadius, ExplosionData));
    declareScalarField("camShakeFalloff", TypeF32, Offset(camShakeFalloff, ExplosionData));
    declareValidatedField("lightStartRadius", TypeF32, Offset(lightStartRadius, ExplosionData),
                          &LightRadiusValidator);
    declareValidatedField("lightEndRadius", TypeF32, Offset(lightEndRadius, ExplosionData),
                          &LightRadiusValidator);
    declareScalarField("lightStartColor", TypeColorF, Offset(lightStartColor, ExplosionData));
    declareScalarField("lightEndColor", TypeColorF, Offset(lightEndColor, ExplosionData));
}

TSShape* ExplosionData::shape() const {
    return static_cast<TSShape*>(shapeResource.getInstance());
}

bool ExplosionData::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    if (!soundProfile && soundProfileId != 0) {
        soundProfile = AudioProfile::lookup(soundProfileId);
        if (!soundProfile) {
            Con::logError("Error, unable to load sound profile for explosion datablock");
        }
    }
    if (!particleEmitter && particleEmitterId != 0 &&
        !ParticleEmitterData::lookup(particleEmitterId, particleEmitter)) {
        Con::logError("Error, unable to load particle emitter for explosion datablock");
    }
    repairValues();
    resolveIds();
    return true;
}

// Each correction warns with the datablock's name, in this order.
void ExplosionData::repairValues() {
    const char* name = getObjectName() ? getObjectName() : "";
    auto warn = [name](const char* what) { Con::logWarning("ExplosionData(%s) %s", name, what); };
    if (explosionScale.x < 0.01f || explosionScale.y < 0.01f || explosionScale.z < 0.01f) {
        Con::logWarning("ExplosionData(%s)::onAdd: ExplosionScale components must be >= 0.01",
                        name);
        explosionScale.x = std::max(explosionScale.x, 0.01f);
        explosionScale.y = std::max(explosionScale.y, 0.01f);
        explosionScale.z = std::max(explosionScale.z, 0.01f);
    }
    if (debrisThetaMin < 0.0f) {
        warn("debrisThetaMin < 0.0");
        debrisThetaMin = 0.0f;
    }
    if (debrisThetaMax > 180.0f) {
        warn("debrisThetaMax > 180.0");
        debrisThetaMax = 180.0f;
    }
    if (debrisThetaMin > debrisThetaMax) {
        warn("debrisThetaMin > debrisThetaMax");
        debrisThetaMin = debrisThetaMax;
    }
    if (debrisPhiMin < 0.0f) {
        warn("debrisPhiMin < 0.0");
        debrisPhiMin = 0.0f;
    }
    if (debrisPhiMax > 360.0f) {
        warn("debrisPhiMax > 360.0");
        debrisPhiMax = 360.0f;
    }
    if (debrisPhiMin > debrisPhiMax) {
        warn("debrisPhiMin > debrisPhiMax");
        debrisPhiMin = debrisPhiMax;
    }
    if (debrisNum > 1000) {
        warn("debrisNum > 1000");
        debrisNum = 1000;
    }
    if (debrisNumVariance > 1000) {
        warn("debrisNumVariance > 1000");
        debrisNumVariance = 1000;
    }
    if (debrisVelocity < 0.1f) {
        warn("debrisVelocity < 0.1");
        debrisVelocity = 0.1f;
    }
    if (debrisVelocityVariance > 1000.0f) {
        warn("debrisVelocityVariance > 1000");
        debrisVelocityVariance = 1000.0f;
    }
    if (playSpeed < 0.05f) {
        warn("playSpeed < 0.05");
        playSpeed = 0.05f;
    }
    if (lifetimeMS < 1) {
        warn("lifetimeMS < 1");
        lifetimeMS = 1;
    }
    if (lifetimeVariance > lifetimeMS) {
        warn("lifetimeVariance > lifetimeMS");
        lifetimeVariance = lifetimeMS;
    }
    if (delayMS < 0) {
        warn("delayMS < 0");
        delayMS = 0;
    }
    if (delayVariance > delayMS) {
        warn("delayVariance > delayMS");
        delayVariance = delayMS;
    }
    if (offset < 0.0f) {
        warn("offset < 0.0");
        offset = 0.0f;
    }
}

void ExplosionData::resolveIds() {
    if (!debris && debrisId != 0) {
        debris = asDebrisData(Sim::lookupObjectById(debrisId));
        if (!debris) {
            Con::logError("ExplosionData::onAdd: Invalid packet, bad datablockId(debris): 0x%x",
                          debrisId);
        }
    }
    for (U32 i = 0; i < EmitterCount; ++i) {
        if (!emitter[i] && emitterIds[i] != 0 &&
            !ParticleEmitterData::lookup(emitterIds[i], emitter[i])) {
            Con::logError("ExplosionData::onAdd: Invalid packet, bad datablockId(particle "
                          "emitter): 0x%x",
                          emitterIds[i]);
        }
    }
    for (U32 i = 0; i < SubExplosionCount; ++i) {
        if (subExplosion[i] || subExplosionIds[i] == 0) {
            continue;
        }
        subExplosion[i] = asExplosionData(Sim::lookupObjectById(subExplosionIds[i]));
        if (!subExplosion[i]) {
            Con::logError("ExplosionData::onAdd: Invalid packet, bad datablockId(explosion): "
                          "0x%x",
                          subExplosionIds[i]);
        }
    }
}

U32 ExplosionData::sentKeyCount() const {
    for (U32 i = 0; i < KeyCount; ++i) {
        if (times[i] >= 1.0f) {
            return i + 1;
        }
    }
    return KeyCount;
}

void ExplosionData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    stream->writeSizedString(explosionShape);
    writeId(stream, idOf(soundProfile, soundProfileId));
    writeId(stream, idOf(particleEmitter, particleEmitterId));
    stream->writeUnsigned(U32(particleDensity), WideBits);
    stream->write(particleRadius);
    stream->writeBool(faceViewer);
    if (stream->writeBool(explosionScale != Point3F(1.0f, 1.0f, 1.0f))) {
        writeHundredths(stream, explosionScale, ScaleBits);
    }
    stream->writeUnsigned(truncated(playSpeed * 20.0f), WideBits);
    stream->writeUnsigned(truncated(debrisThetaMin), ThetaBits);
    stream->writeUnsigned(truncated(debrisThetaMax), ThetaBits);
    stream->writeUnsigned(truncated(debrisPhiMin), PhiBits);
    stream->writeUnsigned(truncated(debrisPhiMax), PhiBits);
    stream->writeUnsigned(U32(debrisNum), CountBits);
    stream->writeUnsigned(U32(debrisNumVariance), CountBits);
    stream->writeUnsigned(truncated(debrisVelocity * 10.0f), WideBits);
    stream->writeUnsigned(truncated(debrisVelocityVariance * 10.0f), WideBits);
    for (S32 value : {delayMS, delayVariance, lifetimeMS, lifetimeVariance}) {
        stream->writeUnsigned(U32(value / 32), TimeBits);
    }
    stream->write(offset);
    stream->writeBool(shakeCamera);
    stream->writePoint3F(camShakeFreq);
    stream->writePoint3F(camShakeAmp);
    stream->write(camShakeDuration);
    stream->write(camShakeRadius);
    stream->write(camShakeFalloff);
    writeId(stream, idOf(debris, debrisId));
    for (U32 i = 0; i < EmitterCount; ++i) {
        writeId(stream, idOf(emitter[i], emitterIds[i]));
    }
    for (U32 i = 0; i < SubExplosionCount; ++i) {
        writeId(stream, idOf(subExplosion[i], subExplosionIds[i]));
    }
    const U32 keys = sentKeyCount();
    stream->writeUnsigned(keys, KeyCountBits);
    for (U32 i = 0; i < keys; ++i) {
        stream->writeUnitFloat(times[i], KeyTimeBits);
    }
    for (U32 i = 0; i < keys; ++i) {
        writeHundredths(stream, sizes[i], WideBits);
    }
    stream->writeUnitFloat(lightStartRadius / LightRadiusRange, LightRadiusBits);
    stream->writeUnitFloat(lightEndRadius / LightRadiusRange, LightRadiusBits);
    for (const ColorF* color : {&lightStartColor, &lightEndColor}) {
        stream->writeUnitFloat(color->red, LightColorBits);
        stream->writeUnitFloat(color->green, LightColorBits);
        stream->writeUnitFloat(color->blue, LightColorBits);
    }
}

void ExplosionData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    char text[Stream::SizedStringBufferSize];
    stream->readSizedString(text);
    explosionShape = internString(text, false);
    soundProfileId = stream->readBool() ? readId(stream) : 0;
    particleEmitterId = stream->readBool() ? readId(stream) : 0;
    particleDensity = S32(stream->readUnsigned(WideBits));
    stream->read(&particleRadius);
    faceViewer = stream->readBool();
    explosionScale =
        stream->readBool() ? readHundredths(stream, ScaleBits) : Point3F(1.0f, 1.0f, 1.0f);
    playSpeed = F32(stream->readUnsigned(WideBits)) * 0.05f;
    debrisThetaMin = F32(stream->readUnsigned(ThetaBits));
    debrisThetaMax = F32(stream->readUnsigned(ThetaBits));
    debrisPhiMin = F32(stream->readUnsigned(PhiBits));
    debrisPhiMax = F32(stream->readUnsigned(PhiBits));
    debrisNum = S32(stream->readUnsigned(CountBits));
    debrisNumVariance = S32(stream->readUnsigned(CountBits));
    debrisVelocity = F32(stream->readUnsigned(WideBits)) * 0.1f;
    debrisVelocityVariance = F32(stream->readUnsigned(WideBits)) * 0.1f;
    for (S32* value : {&delayMS, &delayVariance, &lifetimeMS, &lifetimeVariance}) {
        *value = S32(stream->readUnsigned(TimeBits)) * 32;
    }
    stream->read(&offset);
    shakeCamera = stream->readBool();
    stream->readPoint3F(&camShakeFreq);
    stream->readPoint3F(&camShakeAmp);
    stream->read(&camShakeDuration);
    stream->read(&camShakeRadius);
    stream->read(&camShakeFalloff);
    // A clear flag keeps the id held.
    if (stream->readBool()) {
        debrisId = readId(stream);
    }
    for (SimObjectId& id : emitterIds) {
        if (stream->readBool()) {
            id = readId(stream);
        }
    }
    for (SimObjectId& id : subExplosionIds) {
        if (stream->readBool()) {
            id = readId(stream);
        }
    }
    // At most four keys are kept; a larger count is a broken stream.
    const U32 keys = stream->readUnsigned(KeyCountBits);
    const U32 kept = keys < KeyCount ? keys : KeyCount;
    if (keys > KeyCount) {
        Con::logError("ExplosionData::unpackFromStream: bad key count %u", keys);
    }
    for (U32 i = 0; i < kept; ++i) {
        times[i] = stream->readUnitFloat(KeyTimeBits);
    }
    for (U32 i = 0; i < kept; ++i) {
        sizes[i] = readHundredths(stream, WideBits);
    }
    lightStartRadius = stream->readUnitFloat(LightRadiusBits) * LightRadiusRange;
    lightEndRadius = stream->readUnitFloat(LightRadiusBits) * LightRadiusRange;
    for (ColorF* color : {&lightStartColor, &lightEndColor}) {
        color->red = stream->readUnitFloat(LightColorBits);
        color->green = stream->readUnitFloat(LightColorBits);
        color->blue = stream->readUnitFloat(LightColorBits);
    }
}

bool ExplosionData::preloadResources(bool server, char* errorText, U32 errorTextSize) {
    if (!Parent::preloadResources(server, errorText, errorTextSize)) {
        return false;
    }
    if (!explosionShape || !explosionShape[0]) {
        shapeResource.release();
        ambientSequence = -1;
        return true;
    }
    ResManager* resources = ResManager::get();
    ResourceObject* entry = resources ? resources->acquire(explosionShape, false, false) : nullptr;
    if (!entry || !entry->instance) {
        formatBuffer(errorText, errorTextSize, "ExplosionData: Couldn't load shape \"%s\"",
                     explosionShape);
        return false;
    }
    shapeResource.assign(entry);
    ambientSequence = shape()->indexOfSequence(shape()->indexOfName(internString("ambient")));
    // An instance loads the shape's materials on clients.
    TSShapeInstance materials(entry, !server);
    return true;
}
