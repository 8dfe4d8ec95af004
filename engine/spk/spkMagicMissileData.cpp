// spkMagicMissileData: its fields with their validators, the wiggle axes, the resolution of
// received ids, the stream to clients and the preload of its shape.
#include "spk/spkMagicMissile.h"

#include "spk/sparkworkPreferences.h"

#include "audio/audioProfile.h"
#include "console/consoleTypes.h"
#include "console/dataBlockWire.h"
#include "console/sim.h"
#include "console/validators.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "game/particleEmitterData.h"
#include "game/splashData.h"
#include "math/mathTypes.h"
#include "platform/platformString.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_CO_DATABLOCK(spkMagicMissileData);
IMPLEMENT_DATABLOCK_PTR_TYPE(spkMagicMissileData);

using namespace DataBlockWire;

namespace {

typedef spkMagicMissileData D;

constexpr F32 LightRadiusRange = 20.0f;
constexpr U32 LightRadiusBits = 8;
constexpr U32 LightColorBits = 7;

FRangeValidator LightRadiusValidator(1.0f, 20.0f);
FRangeValidator MuzzleVelocityValidator(1.0f, 10000.0f);
FRangeValidator PrecisionValidator(0.0f, 100.0f);
FRangeValidator UnitValidator(0.0f, 1.0f);
IRangeValidatorScaled TrackDelayValidator(1, 0, 100000);
IRangeValidatorScaled TicksValidator(32, 0, 4095);

// Ticks travel in 12 bits.
U32 sentTicks(S32 ticks) {
    return ticks < 0 ? 0u : ticks > 4095 ? 4095u : U32(ticks);
}

void writeFloats(BitStream* stream, const Vector<F32>& values, const char* name) {
    stream->write(U32(values.size()));
    for (U32 i = 0; i < values.size(); ++i) {
        if (!stream->write(values[i])) {
            Con::logError("vec write error (%s) on elem %d", name, S32(i));
            return;
        }
    }
}

void readFloats(BitStream* stream, Vector<F32>& values, const char* name) {
    values.clear();
    U32 count = 0;
    stream->read(&count);
    // A count beyond the stream's end stops at the first element the stream refuses.
    for (U32 i = 0; i < count; ++i) {
        F32 value = 0.0f;
        if (!stream->read(&value)) {
            Con::logError("math vec read error (%s) on elem %d", name, S32(i));
            return;
        }
        values.pushBack(value);
    }
}

Point3F unitAxis(const Point3F& axis) {
    if (axis.length() <= 0.0001f) {
        return axis;
    }
    Point3F unit = axis;
    unit.normalize();
    return unit;
}

} // namespace

spkMagicMissileData::spkMagicMissileData()
    : collisionMask(gSparkworkPreferences.missileCollisionMask) {}

spkMagicMissileData::~spkMagicMissileData() = default;

void spkMagicMissileData::registerFields() {
    Parent::registerFields();
    declareScalarField("missileShapeName", TypeFilename, Offset(missileShapeName, D));
    declareScalarField("projectileShapeName", TypeFilename, Offset(missileShapeName, D));
    declareScalarField("missileShapeScale", TypePoint3F, Offset(missileShapeScale, D));
    declareScalarField("scale", TypePoint3F, Offset(missileShapeScale, D));
    declareScalarField("collisionMask", TypeS32, Offset(collisionMask, D));
    declareScalarField("hasLight", TypeBool, Offset(hasLight, D));
    declareValidatedField("lightRadius", TypeF32, Offset(lightRadius, D), &LightRadiusValidator);
    declareScalarField("lightColor", TypeColorF, Offset(lightColor, D));
    declareScalarField("hasWaterLight", TypeBool, Offset(hasWaterLight, D));
    declareScalarField("waterLightColor", TypeColorF, Offset(waterLightColor, D));
    declareValidatedField("muzzleVelocity", TypeF32, Offset(muzzleVelocity, D),
                          &MuzzleVelocityValidator);
    declareScalarField("startingVelocityVector", TypePoint3F, Offset(startingVelocityVector, D));
    declareScalarField("isBallistic", TypeBool, Offset(isBallistic, D));
    declareScalarField("isGuided", TypeBool, Offset(isGuided, D));
    declareValidatedField("precision", TypeF32, Offset(precision, D), &PrecisionValidator);
    declareValidatedField("trackDelay", TypeS32, Offset(trackDelay, D), &TrackDelayValidator);
    declareValidatedField("ballisticCoefficient", TypeF32, Offset(ballisticCoefficient, D),
                          &UnitValidator);
    declareValidatedField("gravityMod", TypeF32, Offset(gravityMod, D), &UnitValidator);
    declareScalarField("followTerrain", TypeBool, Offset(followTerrain, D));
    declareScalarField("followTerrainHeight", TypeF32, Offset(followTerrainHeight, D));
    declareScalarField("followTerrainAdjustRate", TypeF32, Offset(followTerrainAdjustRate, D));
    declareValidatedField("followTerrainAdjustDelay", TypeS32, Offset(followTerrainAdjustDelay, D),
                          &TicksValidator);
    declareValidatedField("lifetime", TypeS32, Offset(lifetime, D), &TicksValidator);
    declareScalarField("splash", TypeSplashDataPtr, Offset(splash, D));
    declareScalarField("sound", TypeAudioProfilePtr, Offset(sound, D));
    declareScalarField("particleEmitter", TypeParticleEmitterDataPtr, Offset(particleEmitter, D));
    declareScalarField("particleWaterEmitter", TypeParticleEmitterDataPtr,
                       Offset(particleWaterEmitter, D));
    declareScalarField("acceleration", TypeF32, Offset(acceleration, D));
    declareValidatedField("accelDelay", TypeS32, Offset(accelDelay, D), &TicksValidator);
    declareValidatedField("accelLifetime", TypeS32, Offset(accelLifetime, D), &TicksValidator);
    declareScalarField("launchNode", TypeString, Offset(launchNode, D));
    declareScalarField("launchOffset", TypePoint3F, Offset(launchOffset, D));
    declareScalarField("launchOffsetServer", TypePoint3F, Offset(launchOffsetServer, D));
    declareScalarField("launchOffsetClient", TypePoint3F, Offset(launchOffsetClient, D));
    declareScalarField("launchNodeOffset", TypePoint3F, Offset(launchNodeOffset, D));
    declareScalarField("launchAimPitch", TypeF32, Offset(launchAimPitch, D));
    declareScalarField("launchAimPan", TypeF32, Offset(launchAimPan, D));
    declareScalarField("echoLaunchOffset", TypeBool, Offset(echoLaunchOffset, D));
    declareScalarField("wiggleMagnitudes", TypeF32Vector, Offset(wiggleMagnitudes, D));
    declareScalarField("wiggleSpeeds", TypeF32Vector, Offset(wiggleSpeeds, D));
    declareScalarField("wiggleAxis", TypeString, Offset(wiggleAxisText, D));
    declareScalarField("hoverAltitude", TypeF32, Offset(hoverAltitude, D));
    declareScalarField("hoverAttackDistance", TypeF32, Offset(hoverAttackDistance, D));
    declareScalarField("hoverAttackGradient", TypeF32, Offset(hoverAttackGradient, D));
    declareValidatedField("hoverTime", TypeS32, Offset(hoverTime, D), &TicksValidator);
}

TSShape* spkMagicMissileData::shape() const {
    return static_cast<TSShape*>(shapeResource.getInstance());
}

bool spkMagicMissileData::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    resolveIds();
    lightColor.clampToUnit();
    waterLightColor.clampToUnit();
    return parseWiggleAxes();
}

void spkMagicMissileData::resolveIds() {
    auto emitter = [](ParticleEmitterData*& out, SimObjectId id, const char* what) {
        if (!out && id != 0 && !ParticleEmitterData::lookup(id, out)) {
            Con::logError("spkMagicMissileData::onAdd: Invalid packet, bad datablockId(%s): %d",
                          what, S32(id));
        }
    };
    emitter(particleEmitter, mParticleEmitterId, "particleEmitter");
    emitter(particleWaterEmitter, mParticleWaterEmitterId, "particleWaterEmitter");
    if (!splash && mSplashId != 0 && !(splash = asSplashData(Sim::lookupObjectById(mSplashId)))) {
        Con::logError("spkMagicMissileData::onAdd: Invalid packet, bad datablockId(splash): %d",
                      S32(mSplashId));
    }
    if (!sound && mSoundId != 0 && !(sound = AudioProfile::lookup(mSoundId))) {
        Con::logError("spkMagicMissileData::onAdd: Invalid packet, bad datablockid(sound): %d",
                      S32(mSoundId));
    }
}

// Numbers separated by spaces or tabs, three to an axis; a short last triple is padded with
// zeros.
bool spkMagicMissileData::parseWiggleAxes() {
    if (mWiggleParsed || !wiggleAxisText || !wiggleAxisText[0]) {
        return true;
    }
    Vector<F32> numbers;
    const char* at = wiggleAxisText;
    while (*at) {
        while (*at == ' ' || *at == '\t') {
            ++at;
        }
        if (!*at) {
            break;
        }
        const char* end = at;
        while (*end && *end != ' ' && *end != '\t') {
            ++end;
        }
        char token[64] = "";
        const size_t length = std::min<size_t>(size_t(end - at), sizeof(token) - 1);
        memcpy(token, at, length);
        token[length] = '\0';
        numbers.pushBack(stringToFloat(token));
        at = end;
    }
    if (numbers.empty()) {
        Con::logWarning("spkMagicMissileData(%s) invalid wiggle axis string. No tokens found",
                        getObjectName() ? getObjectName() : "");
        return false;
    }
    while (numbers.size() % 3 != 0) {
        numbers.pushBack(0.0f);
    }
    wiggleAxes.clear();
    for (U32 i = 0; i < numbers.size(); i += 3) {
        wiggleAxes.pushBack(unitAxis(Point3F(numbers[i], numbers[i + 1], numbers[i + 2])));
    }
    mWiggleParsed = true;
    return true;
}

void spkMagicMissileData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    stream->writeSizedString(missileShapeName);
    if (stream->writeBool(missileShapeScale != Point3F(1.0f, 1.0f, 1.0f))) {
        stream->writePoint3F(missileShapeScale);
    }
    stream->write(collisionMask);
    writeReference(stream, particleEmitter, mParticleEmitterId);
    writeReference(stream, particleWaterEmitter, mParticleWaterEmitterId);
    writeReference(stream, splash, mSplashId);
    writeReference(stream, sound, mSoundId);
    if (stream->writeBool(hasLight)) {
        stream->writeUnitFloat(lightRadius / LightRadiusRange, LightRadiusBits);
        writeUnitRgb(stream, lightColor, LightColorBits);
    }
    if (stream->writeBool(hasWaterLight)) {
        writeUnitRgb(stream, waterLightColor, LightColorBits);
    }
    stream->writeUnsigned(sentTicks(lifetime), TickBits);
    if (stream->writeBool(isBallistic)) {
        stream->write(gravityMod);
        stream->write(ballisticCoefficient);
    }
    if (stream->writeBool(isGuided)) {
        stream->write(precision);
        stream->write(trackDelay);
    }
    stream->write(muzzleVelocity);
    stream->writePoint3F(startingVelocityVector);
    stream->write(acceleration);
    stream->write(accelDelay);
    stream->write(accelLifetime);
    stream->writeSizedString(launchNode);
    stream->writePoint3F(launchOffset);
    stream->writePoint3F(launchOffsetServer);
    stream->writePoint3F(launchOffsetClient);
    stream->writePoint3F(launchNodeOffset);
    stream->write(launchAimPitch);
    stream->write(launchAimPan);
    stream->write(U8(echoLaunchOffset ? 1 : 0));
    writeFloats(stream, wiggleMagnitudes, "spkMagicMissile: wiggle_magnitudes");
    writeFloats(stream, wiggleSpeeds, "spkMagicMissile: wiggle_speeds");
    stream->write(U32(wiggleAxes.size()));
    for (const Point3F& axis : wiggleAxes) {
        stream->writePoint3F(axis);
    }
    stream->write(hoverAltitude);
    stream->write(hoverAttackDistance);
    stream->write(hoverAttackGradient);
    stream->writeUnsigned(sentTicks(hoverTime), TickBits);
}

void spkMagicMissileData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    char text[Stream::SizedStringBufferSize];
    stream->readSizedString(text);
    missileShapeName = internString(text, false);
    missileShapeScale.set(1.0f, 1.0f, 1.0f);
    if (stream->readBool()) {
        stream->readPoint3F(&missileShapeScale);
    }
    stream->read(&collisionMask);
    mParticleEmitterId = readReference(stream);
    mParticleWaterEmitterId = readReference(stream);
    mSplashId = readReference(stream);
    mSoundId = readReference(stream);
    hasLight = stream->readBool();
    if (hasLight) {
        lightRadius = stream->readUnitFloat(LightRadiusBits) * LightRadiusRange;
        readUnitRgb(stream, lightColor, LightColorBits);
    }
    hasWaterLight = stream->readBool();
    if (hasWaterLight) {
        readUnitRgb(stream, waterLightColor, LightColorBits);
    }
    lifetime = S32(stream->readUnsigned(TickBits));
    isBallistic = stream->readBool();
    if (isBallistic) {
        stream->read(&gravityMod);
        stream->read(&ballisticCoefficient);
    }
    isGuided = stream->readBool();
    if (isGuided) {
        stream->read(&precision);
        stream->read(&trackDelay);
    }
    stream->read(&muzzleVelocity);
    stream->readPoint3F(&startingVelocityVector);
    stream->read(&acceleration);
    stream->read(&accelDelay);
    stream->read(&accelLifetime);
    stream->readSizedString(text);
    launchNode = internString(text, false);
    stream->readPoint3F(&launchOffset);
    stream->readPoint3F(&launchOffsetServer);
    stream->readPoint3F(&launchOffsetClient);
    stream->readPoint3F(&launchNodeOffset);
    stream->read(&launchAimPitch);
    stream->read(&launchAimPan);
    U8 echo = 0;
    stream->read(&echo);
    echoLaunchOffset = echo != 0;
    readFloats(stream, wiggleMagnitudes, "spkMagicMissile: wiggle_magnitudes");
    readFloats(stream, wiggleSpeeds, "spkMagicMissile: wiggle_speeds");
    U32 axisCount = 0;
    stream->read(&axisCount);
    wiggleAxes.clear();
    for (U32 i = 0; i < axisCount && !stream->hasError(); ++i) {
        Point3F axis;
        stream->readPoint3F(&axis);
        wiggleAxes.pushBack(axis);
    }
    mWiggleParsed = true;
    stream->read(&hoverAltitude);
    stream->read(&hoverAttackDistance);
    stream->read(&hoverAttackGradient);
    hoverTime = S32(stream->readUnsigned(TickBits));
}

bool spkMagicMissileData::preloadResources(bool server, char* errorText, U32 errorTextSize) {
    if (!Parent::preloadResources(server, errorText, errorTextSize)) {
        return false;
    }
    return loadShape(errorText, errorTextSize);
}

bool spkMagicMissileData::loadShape(char* errorText, U32 errorTextSize) {
    shapeResource.release();
    if (!missileShapeName || !missileShapeName[0]) {
        return true;
    }
    ResManager* resources = ResManager::get();
    ResourceObject* entry =
        resources ? resources->acquire(missileShapeName, false, false) : nullptr;
    if (!entry || !entry->instance) {
        formatBuffer(errorText, errorTextSize,
                     "spkMagicMissileData::load: Couldn't load shape \"%s\"", missileShapeName);
        return false;
    }
    shapeResource.assign(entry);
    // An instance loads the shape's materials.
    TSShapeInstance materials(entry, true);
    return true;
}
