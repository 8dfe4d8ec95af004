// ExplosionData: its fields, the corrections of registration, the stream to clients and the
// preload of its shape.
#include "game/explosion.h"

#include "audio/audioProfile.h"
#include "console/consoleTypes.h"
#include "console/dataBlockFields.h"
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

// Describes an explosion through one table of fields, which registration, packing and unpacking
// all share, so a field is set up in a single place. References travel as ids: unpackFromStream
// reads the stream, and onAdd then looks up the ids whose pointers are still null and pulls
// out-of-range values back into their limits. preloadResources comes as a separate step that
// acquires the shape and finds its ambient sequence.
IMPLEMENT_CO_DATABLOCK(ExplosionData);
IMPLEMENT_DATABLOCK_PTR_TYPE(ExplosionData);

namespace {

// floorLog2(nextPowerOfTwo(k)) for k = 181, 361, 1001, 10001 (and 16001) and 5.
constexpr U32 ThetaBits = 8;
// The caps in repairValues and these widths belong together: 180 fits in 8 bits (up to 255), 360
// in 9 (up to 511) and 1000 in 10 (up to 1023). Raising a cap means checking its width too.
constexpr U32 ExplosionDataPhiBits = 9;
constexpr U32 CountBits = 10;
constexpr U32 WideBits = 14;
// The key count has step 31, ahead of the times at 32 and the sizes at 33, because a reader must
// know how many keys follow before it reads them.
constexpr U32 KeyCountBits = 3;
constexpr U32 ScaleBits = 16;
// A 16-bit count of 32 ms steps reaches 65535 * 32 = 2,097,120 ms, about 35 minutes. Differences
// finer than a step are lost on the way.
constexpr U32 TimeBits = 16;
constexpr U32 KeyTimeBits = 8;
constexpr U32 LightRadiusBits = 8;
constexpr U32 ExplosionDataLightColorBits = 7;
// Serves both as the validator's upper limit and as the scale on the wire, so the two cannot drift
// apart. Spread over 8 bits, one step is about 0.08.
constexpr F32 LightRadiusRange = 20.0f;

FRangeValidator LightRadiusValidator(0.0f, LightRadiusRange);

} // namespace

ExplosionData::ExplosionData() = default;
ExplosionData::~ExplosionData() = default;

// The class test has to come before the static_cast, which checks nothing itself. A null object,
// one without a class rep and one of another class all give nullptr, which resolveIds reports as a
// bad id.
ExplosionData* asExplosionData(SimObject* object) {
    if (!object || !object->getClassRep() ||
        !object->getClassRep()->isClassOrSubclassOf(ExplosionData::getStaticClassRep())) {
        return nullptr;
    }
    return static_cast<ExplosionData*>(object);
}

// ---- Fields ---------------------------------------------------------------------------------
//
// Registration follows the list; the stream follows the steps: the shape, sound and
// particles, the debris spread and speeds in their scaled bits, the times in 32 ms, the
// camera shake and the debris, emitter and sub-explosion references, the keys in use (up to
// the first time of 1 or more) with their times and sizes, and the light.

namespace {

typedef DataBlockField::Wire W;

// The two scales must be inverses of each other, as 20 with 0.05 or 10 with 0.1. A playSpeed of
// 1.37 becomes 27.4, travels as 27 and reads back as 1.35. The default scales of 1 keep whole
// units, which is what the debris angles use.
DataBlockField truncatedField(const char* name, U32 offset, U8 step, U8 bits, F32 scale = 1.0f,
                              F32 readScale = 1.0f) {
    return dataBlockField(name, TypeF32, offset)
        .sent(W::Scaled, step)
        .inBits(bits)
        .scaledBy(scale, readScale);
}

DataBlockField timeField(const char* name, U32 offset, U8 step) {
    return dataBlockField(name, TypeS32, offset).sent(W::Per32Ms, step).inBits(TimeBits);
}

// A reference whose received id stays when a stream sends none.
DataBlockField heldReference(const char* name, const S32& type, U32 offset, U32 idOffset, U8 step,
                             U32 count = 1) {
    // The pointer and its id are separate members, given by offset and idOffset. With a count
    // above 1 both are arrays in step with each other: resolveIds fills emitter[i] from
    // emitterIds[i].
    return dataBlockField(name, type, offset)
        .referenceSent(step, idOffset)
        .keepingIdWhenAbsent()
        .elements(count);
}

DataBlockField lightRadiusField(const char* name, U32 offset, U8 step) {
    return dataBlockField(name, TypeF32, offset)
        .sent(W::UnitOfRange, step)
        .inBits(LightRadiusBits)
        .scaledBy(LightRadiusRange, LightRadiusRange)
        .validatedBy(&LightRadiusValidator);
}

DataBlockField lightColorField(const char* name, U32 offset, U8 step) {
    return dataBlockField(name, TypeColorF, offset)
        .sent(W::UnitRgb, step)
        .inBits(ExplosionDataLightColorBits);
}

// The number passed to sent is the step on the wire, and it is independent of the position here:
// faceViewer is the third entry but has step 6, after particleRadius with 5. The steps run from 1
// to 37 without a gap or a repeat, and a new field needs a number of its own. Sender and receiver
// must agree on steps, widths and scales, since a changed width shifts every bit that follows it.
const DataBlockField ExplosionFields[] = {
    dataBlockField("explosionShape", TypeFilename, Offset(explosionShape, ExplosionData))
        .sent(W::TextAnyCase, 1),
    dataBlockField("soundProfile", TypeAudioProfilePtr, Offset(soundProfile, ExplosionData))
        .referenceSent(2, Offset(soundProfileId, ExplosionData)),
    dataBlockField("faceViewer", TypeBool, Offset(faceViewer, ExplosionData)).sent(W::Bool, 6),
    dataBlockField("particleEmitter", TypeParticleEmitterDataPtr,
                   Offset(particleEmitter, ExplosionData))
        .referenceSent(3, Offset(particleEmitterId, ExplosionData)),
    dataBlockField("particleDensity", TypeS32, Offset(particleDensity, ExplosionData))
        .sent(W::Bits, 4)
        .inBits(WideBits),
    dataBlockField("particleRadius", TypeF32, Offset(particleRadius, ExplosionData))
        .sent(W::F32, 5),
    dataBlockField("explosionScale", TypePoint3F, Offset(explosionScale, ExplosionData))
        .sent(W::Hundredths, 7)
        .whenChanged()
        .inBits(ScaleBits),
    truncatedField("playSpeed", Offset(playSpeed, ExplosionData), 8, WideBits, 20.0f, 0.05f),
    heldReference("emitter", TypeParticleEmitterDataPtr, Offset(emitter, ExplosionData),
                  Offset(emitterIds, ExplosionData), 29, ExplosionData::EmitterCount),
    heldReference("debris", TypeDebrisDataPtr, Offset(debris, ExplosionData),
                  Offset(debrisId, ExplosionData), 28),
    truncatedField("debrisThetaMin", Offset(debrisThetaMin, ExplosionData), 9, ThetaBits),
    truncatedField("debrisThetaMax", Offset(debrisThetaMax, ExplosionData), 10, ThetaBits),
    truncatedField("debrisPhiMin", Offset(debrisPhiMin, ExplosionData), 11, ExplosionDataPhiBits),
    truncatedField("debrisPhiMax", Offset(debrisPhiMax, ExplosionData), 12, ExplosionDataPhiBits),
    dataBlockField("debrisNum", TypeS32, Offset(debrisNum, ExplosionData))
        .sent(W::Bits, 13)
        .inBits(CountBits),
    dataBlockField("debrisNumVariance", TypeS32, Offset(debrisNumVariance, ExplosionData))
        .sent(W::Bits, 14)
        .inBits(CountBits),
    truncatedField("debrisVelocity", Offset(debrisVelocity, ExplosionData), 15, WideBits, 10.0f,
                   0.1f),
    truncatedField("debrisVelocityVariance", Offset(debrisVelocityVariance, ExplosionData), 16,
                   WideBits, 10.0f, 0.1f),
    heldReference("subExplosion", TypeExplosionDataPtr, Offset(subExplosion, ExplosionData),
                  Offset(subExplosionIds, ExplosionData), 30, ExplosionData::SubExplosionCount),
    timeField("delayMS", Offset(delayMS, ExplosionData), 17),
    timeField("delayVariance", Offset(delayVariance, ExplosionData), 18),
    timeField("lifetimeMS", Offset(lifetimeMS, ExplosionData), 19),
    timeField("lifetimeVariance", Offset(lifetimeVariance, ExplosionData), 20),
    dataBlockField("offset", TypeF32, Offset(offset, ExplosionData)).sent(W::F32, 21),
    dataBlockField("times", TypeF32, Offset(times, ExplosionData))
        .sent(W::UnitFloat, 32)
        .inBits(KeyTimeBits)
        .elements(ExplosionData::KeyCount)
        .forKeys(false),
    dataBlockField("sizes", TypePoint3F, Offset(sizes, ExplosionData))
        .sent(W::Hundredths, 33)
        .inBits(WideBits)
        .elements(ExplosionData::KeyCount)
        .forKeys(false),
    dataBlockField("shakeCamera", TypeBool, Offset(shakeCamera, ExplosionData)).sent(W::Bool, 22),
    dataBlockField("camShakeFreq", TypePoint3F, Offset(camShakeFreq, ExplosionData))
        .sent(W::Point, 23),
    dataBlockField("camShakeAmp", TypePoint3F, Offset(camShakeAmp, ExplosionData))
        .sent(W::Point, 24),
    dataBlockField("camShakeDuration", TypeF32, Offset(camShakeDuration, ExplosionData))
        .sent(W::F32, 25),
    dataBlockField("camShakeRadius", TypeF32, Offset(camShakeRadius, ExplosionData))
        .sent(W::F32, 26),
    dataBlockField("camShakeFalloff", TypeF32, Offset(camShakeFalloff, ExplosionData))
        .sent(W::F32, 27),
    dataBlockWireOnly(Offset(times, ExplosionData))
        .sent(W::KeyCount, 31)
        .inBits(KeyCountBits)
        .elements(ExplosionData::KeyCount),
    // The light's fields come last in registration and travel after the keys.
    lightRadiusField("lightStartRadius", Offset(lightStartRadius, ExplosionData), 34),
    lightRadiusField("lightEndRadius", Offset(lightEndRadius, ExplosionData), 35),
    lightColorField("lightStartColor", Offset(lightStartColor, ExplosionData), 36),
    lightColorField("lightEndColor", Offset(lightEndColor, ExplosionData), 37),
};

// The field list receives this function and not an object, so the standard ExplosionData is built
// at the first call and not while the program's static data is being set up.
const void* explosionDefaults() {
    // Made once and never destroyed: it is no registered object.
    static const ExplosionData* const standard = new ExplosionData;
    return standard;
}

const DataBlockFieldList ExplosionFieldList = {
    ExplosionFields, sizeof(ExplosionFields) / sizeof(ExplosionFields[0]), explosionDefaults};

} // namespace

void ExplosionData::registerFields() {
    Parent::registerFields();
    declareFieldList(ExplosionFieldList);
}

// The cast is unchecked and relies on shapeResource having been filled from explosionShape.
// preloadResources tests the entry's instance before assigning it, which is why it can use the
// result straight away.
TSShape* ExplosionData::shape() const {
    return static_cast<TSShape*>(shapeResource.getInstance());
}

// A pointer that is already set wins over its id, and an id of 0 means no reference. A reference
// that can't be found is logged and stays null, but the datablock is still added: only a refusal
// by the parent makes this return false.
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
    // The lookup stands last in the condition because it writes particleEmitter itself. It runs
    // only when the pointer is null and there is an id to look up.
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
    // An unnamed datablock prints an empty name, as a null pointer must not reach the %s of the
    // warnings.
    const char* name = getObjectName() ? getObjectName() : "";
    auto warn = [name](const char* what) { Con::logWarning("ExplosionData(%s) %s", name, what); };
    if (explosionScale.x < 0.01f || explosionScale.y < 0.01f || explosionScale.z < 0.01f) {
        Con::logWarning("ExplosionData(%s)::onAdd: ExplosionScale components must be >= 0.01",
                        name);
        // One warning covers the three components, but only the low ones change: (2, 0, 1) becomes
        // (2, 0.01, 1).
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
    // This comparison has to follow the limit on the maximum. With a minimum of 200 and a maximum
    // of 190, the maximum first drops to 180 and the minimum then follows to 180. Comparing first
    // would set the minimum to 190 and leave it above the later maximum of 180.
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
    // The same order as for theta: the maximum is settled first, and the minimum gives way to it.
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
    // At the wire scale of 10 this floor is exactly one unit, so the slowest permitted speed still
    // arrives as 1 and not as 0.
    if (debrisVelocity < 0.1f) {
        warn("debrisVelocity < 0.1");
        debrisVelocity = 0.1f;
    }
    if (debrisVelocityVariance > 1000.0f) {
        warn("debrisVelocityVariance > 1000");
        debrisVelocityVariance = 1000.0f;
    }
    // The floor again matches one unit on the wire: 0.05 * 20 = 1.
    if (playSpeed < 0.05f) {
        warn("playSpeed < 0.05");
        playSpeed = 0.05f;
    }
    if (lifetimeMS < 1) {
        warn("lifetimeMS < 1");
        lifetimeMS = 1;
    }
    // Runs after the lifetime has its floor, so that lifetimeMS - lifetimeVariance can't fall
    // below 0. A lifetime of 0 with a variance of 5 ends as 1 and 1.
    if (lifetimeVariance > lifetimeMS) {
        warn("lifetimeVariance > lifetimeMS");
        lifetimeVariance = lifetimeMS;
    }
    if (delayMS < 0) {
        warn("delayMS < 0");
        delayMS = 0;
    }
    // Depends on the corrected delay: a delayMS of -50 with a variance of 20 ends as 0 and 0.
    if (delayVariance > delayMS) {
        warn("delayVariance > delayMS");
        delayVariance = delayMS;
    }
    if (offset < 0.0f) {
        warn("offset < 0.0");
        offset = 0.0f;
    }
}

// Each id is resolved into its own slot and the arrays are not closed up, so a failed lookup
// leaves a null between valid entries. Code that walks emitter or subExplosion must test each one.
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
        // An id that names an object of another class is treated like an unknown one, because
        // asExplosionData returns null for both.
        subExplosion[i] = asExplosionData(Sim::lookupObjectById(subExplosionIds[i]));
        if (!subExplosion[i]) {
            Con::logError("ExplosionData::onAdd: Invalid packet, bad datablockId(explosion): "
                          "0x%x",
                          subExplosionIds[i]);
        }
    }
}

// The parent's part is written first and must be read first in unpackFromStream, since a bit
// stream can only be read back in the order it was written.
void ExplosionData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(ExplosionFieldList, this, stream);
}

// The references are still ids when this returns; onAdd must run before their pointers can be
// used.
void ExplosionData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(ExplosionFieldList, this, stream);
}

// An explosion without a shape is valid: any shape held from before is released, ambientSequence
// becomes -1 and the call succeeds. A shape that can't be loaded puts its file name into errorText
// and returns false, with shapeResource and ambientSequence left as they were.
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
    // Must come before the next line, because shape() reads the resource that is assigned here.
    shapeResource.assign(entry);
    // The lookup takes two steps: the name gives a name index, and that index gives the sequence.
    ambientSequence = shape()->indexOfSequence(shape()->indexOfName(internString("ambient")));
    // An instance loads the shape's materials on clients.
    TSShapeInstance materials(entry, !server);
    return true;
}
