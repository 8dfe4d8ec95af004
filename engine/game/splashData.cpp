// SplashData: its fields, its transfer to clients and the preload that resolves the
// received emitter and explosion ids and loads the textures.
#include "game/splashData.h"

#include "audio/audioProfile.h"
#include "console/consoleTypes.h"
#include "console/dataBlockWire.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "game/explosion.h"
#include "game/gameBase.h"
#include "game/particleEmitterData.h"
#include "math/mathTypes.h"

IMPLEMENT_CO_DATABLOCK(SplashData);
IMPLEMENT_DATABLOCK_PTR_TYPE(SplashData);

SplashData* asSplashData(SimObject* object) {
    if (!object || !object->getClassRep() ||
        !object->getClassRep()->isClassOrSubclassOf(SplashData::getStaticClassRep())) {
        return nullptr;
    }
    return static_cast<SplashData*>(object);
}

void SplashData::registerFields() {
    Parent::registerFields();
    typedef SplashData D;
    declareScalarField("soundProfile", TypeAudioProfilePtr, Offset(soundProfile, D));
    declareScalarField("scale", TypePoint3F, Offset(scale, D));
    declareField("emitter", TypeParticleEmitterDataPtr, Offset(emitterList, D), EmitterCount);
    declareScalarField("delayMS", TypeS32, Offset(delayMS, D));
    declareScalarField("delayVariance", TypeS32, Offset(delayVariance, D));
    declareScalarField("lifetimeMS", TypeS32, Offset(lifetimeMS, D));
    declareScalarField("lifetimeVariance", TypeS32, Offset(lifetimeVariance, D));
    declareScalarField("width", TypeF32, Offset(width, D));
    declareScalarField("numSegments", TypeS32, Offset(numSegments, D));
    declareScalarField("velocity", TypeF32, Offset(velocity, D));
    declareScalarField("height", TypeF32, Offset(height, D));
    declareScalarField("acceleration", TypeF32, Offset(acceleration, D));
    declareField("times", TypeF32, Offset(times, D), KeyCount);
    declareField("colors", TypeColorF, Offset(colors, D), KeyCount);
    declareField("texture", TypeFilename, Offset(textureName, D), TextureCount);
    declareScalarField("texWrap", TypeF32, Offset(texWrap, D));
    declareScalarField("texFactor", TypeF32, Offset(texFactor, D));
    declareScalarField("ejectionFreq", TypeF32, Offset(ejectionFreq, D));
    declareScalarField("ejectionAngle", TypeF32, Offset(ejectionAngle, D));
    declareScalarField("ringLifetime", TypeF32, Offset(ringLifetime, D));
    declareScalarField("startRadius", TypeF32, Offset(startRadius, D));
    declareScalarField("explosion", TypeExplosionDataPtr, Offset(explosion, D));
}

void SplashData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    stream->writePoint3F(scale);
    for (S32 value : {delayMS, delayVariance, lifetimeMS, lifetimeVariance}) {
        stream->write(value);
    }
    stream->write(width);
    stream->write(numSegments);
    for (F32 value : {velocity, height, acceleration, texWrap, texFactor, ejectionFreq,
                      ejectionAngle, ringLifetime, startRadius}) {
        stream->write(value);
    }
    DataBlockWire::writeReference(stream, explosion, 0);
    for (U32 i = 0; i < EmitterCount; ++i) {
        const SimObjectId id = emitterIds[i]    ? emitterIds[i]
                               : emitterList[i] ? emitterList[i]->getId()
                                                : 0;
        DataBlockWire::writeReference(stream, id);
    }
    for (const ColorF& color : colors) {
        const ColorI bytes = color.toColorI();
        stream->write(bytes.red);
        stream->write(bytes.green);
        stream->write(bytes.blue);
        stream->write(bytes.alpha);
    }
    for (F32 time : times) {
        stream->write(time);
    }
    for (StringTableEntry name : textureName) {
        stream->writeSizedString(name ? name : "");
    }
}

void SplashData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    stream->readPoint3F(&scale);
    for (S32* value : {&delayMS, &delayVariance, &lifetimeMS, &lifetimeVariance}) {
        stream->read(value);
    }
    stream->read(&width);
    stream->read(&numSegments);
    for (F32* value : {&velocity, &height, &acceleration, &texWrap, &texFactor, &ejectionFreq,
                       &ejectionAngle, &ringLifetime, &startRadius}) {
        stream->read(value);
    }
    // A clear flag keeps the id held.
    if (stream->readBool()) {
        explosionId = DataBlockWire::readId(stream);
    }
    for (SimObjectId& id : emitterIds) {
        if (stream->readBool()) {
            id = DataBlockWire::readId(stream);
        }
    }
    for (ColorF& color : colors) {
        U8 bytes[4] = {0, 0, 0, 0};
        for (U8& byte : bytes) {
            stream->read(&byte);
        }
        color = ColorF(bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f, bytes[3] / 255.0f);
    }
    for (F32& time : times) {
        stream->read(&time);
    }
    for (StringTableEntry& name : textureName) {
        char text[Stream::SizedStringBufferSize];
        text[0] = '\0';
        stream->readSizedString(text);
        name = text[0] ? internString(text, true) : nullptr;
    }
}

bool SplashData::preloadResources(bool server, char* errorText, U32 errorTextSize) {
    if (!Parent::preloadResources(server, errorText, errorTextSize)) {
        return false;
    }
    if (!server) {
        for (U32 i = 0; i < EmitterCount; ++i) {
            if (emitterList[i] || emitterIds[i] == 0) {
                continue;
            }
            emitterList[i] = asParticleEmitterData(Sim::lookupObjectById(emitterIds[i]));
            if (!emitterList[i]) {
                Con::logError("SplashData::onAdd: Invalid packet, bad datablockId(particle "
                              "emitter): 0x%x",
                              U32(emitterIds[i]));
            }
        }
        for (U32 i = 0; i < TextureCount; ++i) {
            if (textureName[i] && textureName[i][0]) {
                textures[i] = TextureHandle(textureName[i], KindMesh, false);
            }
        }
    }
    if (!explosion && explosionId != 0) {
        explosion = asExplosionData(Sim::lookupObjectById(explosionId));
        if (!explosion) {
            Con::logError("SplashData::preload: Invalid packet, bad datablockId(explosion): %d",
                          S32(explosionId));
        }
    }
    return true;
}
