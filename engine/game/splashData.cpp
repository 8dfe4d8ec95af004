// SplashData: its fields, its transfer to clients and the preload that resolves the
// received emitter and explosion ids and loads the textures.
#include "game/splashData.h"

#include "audio/audioProfile.h"
#include "console/consoleTypes.h"
#include "console/dataBlockFields.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "game/explosion.h"
#include "game/gameBase.h"
#include "game/particleEmitterData.h"
#include "math/mathTypes.h"

// One table describes the splash datablock's fields, and registration, packing and unpacking are
// all driven by it, so a field's script name, storage and transfer are changed in one place.
// References arrive on a client as ids, which cannot be used directly. preloadResources turns them
// into pointers afterwards, and a splash reads only those pointers. It must therefore run after
// unpacking and before a splash uses the block.
IMPLEMENT_CO_DATABLOCK(SplashData);
IMPLEMENT_DATABLOCK_PTR_TYPE(SplashData);

SplashData* asSplashData(SimObject* object) {
    // A null object, one without a class record and one of another class all give null; only the
    // class test makes the cast below valid.
    if (!object || !object->getClassRep() ||
        !object->getClassRep()->isClassOrSubclassOf(SplashData::getStaticClassRep())) {
        return nullptr;
    }
    return static_cast<SplashData*>(object);
}

// ---- Fields ---------------------------------------------------------------------------------
//
// Registration follows the list; the stream sends the scale, the times and the floats, then
// the references, colours, key times and textures: the explosion travels as the block only
// (never as the id received) and reads without clearing the id held, an emitter travels as
// the id received before the block, and a texture read empty is none.

namespace {

typedef SplashData SplashBlock;
typedef DataBlockField::Wire W;

// The step gives the field's place in the stream, apart from its place in the table: explosion is
// listed last with step 17, yet goes ahead of the emitters with step 18. Changing a step changes
// the stream layout for sender and receiver alike.
DataBlockField splashFloat(const char* name, U32 offset, U8 step) {
    return dataBlockField(name, TypeF32, offset).sent(W::F32, step);
}

DataBlockField splashWhole(const char* name, U32 offset, U8 step) {
    return dataBlockField(name, TypeS32, offset).sent(W::S32, step);
}

// Each offset must name the member that fits the declared type, since values are written through
// it. soundProfile has no sent() call, so it is registered for scripts but is not transferred.
const DataBlockField SplashFields[] = {
    dataBlockField("soundProfile", TypeAudioProfilePtr, Offset(soundProfile, SplashBlock)),
    dataBlockField("scale", TypePoint3F, Offset(scale, SplashBlock)).sent(W::Point, 1),
    dataBlockField("emitter", TypeParticleEmitterDataPtr, Offset(emitterList, SplashBlock))
        .referenceSent(18, Offset(emitterIds, SplashBlock), W::ReceivedReference)
        .keepingIdWhenAbsent()
        .elements(SplashBlock::EmitterCount),
    splashWhole("delayMS", Offset(delayMS, SplashBlock), 2),
    splashWhole("delayVariance", Offset(delayVariance, SplashBlock), 3),
    splashWhole("lifetimeMS", Offset(lifetimeMS, SplashBlock), 4),
    splashWhole("lifetimeVariance", Offset(lifetimeVariance, SplashBlock), 5),
    splashFloat("width", Offset(width, SplashBlock), 6),
    splashWhole("numSegments", Offset(numSegments, SplashBlock), 7),
    splashFloat("velocity", Offset(velocity, SplashBlock), 8),
    splashFloat("height", Offset(height, SplashBlock), 9),
    splashFloat("acceleration", Offset(acceleration, SplashBlock), 10),
    dataBlockField("times", TypeF32, Offset(times, SplashBlock))
        .sent(W::F32, 20)
        .elements(SplashBlock::KeyCount)
        .eachElement(),
    dataBlockField("colors", TypeColorF, Offset(colors, SplashBlock))
        .sent(W::Color, 19)
        .elements(SplashBlock::KeyCount)
        .eachElement(),
    dataBlockField("texture", TypeFilename, Offset(textureName, SplashBlock))
        .sent(W::TextOrNone, 21)
        .elements(SplashBlock::TextureCount)
        .eachElement(),
    splashFloat("texWrap", Offset(texWrap, SplashBlock), 11),
    splashFloat("texFactor", Offset(texFactor, SplashBlock), 12),
    splashFloat("ejectionFreq", Offset(ejectionFreq, SplashBlock), 13),
    splashFloat("ejectionAngle", Offset(ejectionAngle, SplashBlock), 14),
    splashFloat("ringLifetime", Offset(ringLifetime, SplashBlock), 15),
    splashFloat("startRadius", Offset(startRadius, SplashBlock), 16),
    dataBlockField("explosion", TypeExplosionDataPtr, Offset(explosion, SplashBlock))
        .referenceSent(17, Offset(explosionId, SplashBlock), W::BlockReference)
        .keepingIdWhenAbsent(),
};

// No field travels as a change from the default, so the list needs none.
const DataBlockFieldList SplashFieldList = {
    SplashFields, sizeof(SplashFields) / sizeof(SplashFields[0]), nullptr};

} // namespace

void SplashData::registerFields() {
    Parent::registerFields();
    declareFieldList(SplashFieldList);
}

void SplashData::packToStream(BitStream* stream) {
    // The parent's data goes first here and in unpackFromStream; a different order on either side
    // would shift every later read.
    Parent::packToStream(stream);
    packDataBlockFields(SplashFieldList, this, stream);
}

void SplashData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(SplashFieldList, this, stream);
}

// Only a failure in the parent makes this fail. An id that finds no matching block is logged and
// its pointer stays null, which a splash takes as having no such emitter or explosion.
bool SplashData::preloadResources(bool server, char* errorText, U32 errorTextSize) {
    if (!Parent::preloadResources(server, errorText, errorTextSize)) {
        return false;
    }
    // Emitters and textures are prepared on clients only.
    if (!server) {
        for (U32 i = 0; i < EmitterCount; ++i) {
            // A pointer that is already set wins over the id, so running the preload again does
            // not look it up twice, and id 0 means that no emitter was sent.
            if (emitterList[i] || emitterIds[i] == 0) {
                continue;
            }
            // The lookup finds only registered objects, so the emitter blocks have to exist by
            // now. The cast helper's result is tested as well, so an unusable id is reported like
            // a missing one.
            emitterList[i] = asParticleEmitterData(Sim::lookupObjectById(emitterIds[i]));
            if (!emitterList[i]) {
                Con::logError("SplashData::onAdd: Invalid packet, bad datablockId(particle "
                              "emitter): 0x%x",
                              U32(emitterIds[i]));
            }
        }
        for (U32 i = 0; i < TextureCount; ++i) {
            // A name may be null or empty, and both leave the texture handle as it is.
            if (textureName[i] && textureName[i][0]) {
                textures[i] = TextureHandle(textureName[i], KindMesh, false);
            }
        }
    }
    // This part is outside the client branch, so an explosion id is resolved on either side
    // whenever no pointer is held.
    if (!explosion && explosionId != 0) {
        explosion = asExplosionData(Sim::lookupObjectById(explosionId));
        if (!explosion) {
            Con::logError("SplashData::preload: Invalid packet, bad datablockId(explosion): %d",
                          S32(explosionId));
        }
    }
    return true;
}
