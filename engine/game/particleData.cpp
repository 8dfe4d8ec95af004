// ParticleData: fields, registration checks, the datablock stream, textures and the last
// part of a particle's birth.
#include "game/particleData.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/dataBlockFields.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "game/particlePool.h"
#include "math/mRandom.h"

// Describes one kind of particle to scripts, to clients and to the emitters that throw it. One
// table of fields drives both registration and the network stream, so packing and unpacking share
// the same order and widths. Registration runs validate, which corrects or refuses values, and on
// a client preloadResources binds the frame textures. At a birth the emitter sets the throw
// velocity first, and initializeParticle completes the particle from there with the emitter's
// random generator. The particle code relies on what validate leaves behind: a variance below the
// lifetime and key times that do not decrease.
IMPLEMENT_CO_DATABLOCK(ParticleData);
IMPLEMENT_DATABLOCK_PTR_TYPE(ParticleData);

namespace {

constexpr F32 MaxSpin = 10000.0f;
// Spin bounds travel offset by this in 11 bits.
constexpr S32 SpinOffset = 1000;
// Eleven bits give 2048 codes, which less the offset of 1000 cover the bounds -1000 to 1047.
constexpr U32 SpinBits = 11;
constexpr U32 LifetimeBits = 10;
// Six bits reach 63, enough for the 50 slots of MaxFrames; raising that constant past 63 needs
// more bits here.
constexpr U32 FrameCountBits = 6;
constexpr U32 ColorBits = 7;

// Values of a freshly built datablock: fields that keep them are not sent.
const ParticleData& defaults() {
    // Built on the first call and kept from then on, so each comparison is made against the same
    // values.
    static const ParticleData instance;
    return instance;
}

} // namespace

ParticleData::ParticleData() {
    // The colour array has no initialiser in the class, so its keys become opaque white here,
    // which also makes white the default that defaults() hands out.
    for (ColorF& color : colors) {
        color = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
    }
}

ParticleData::~ParticleData() = default;

ParticleData* asParticleData(SimObject* object) {
    // The static_cast below checks nothing at run time, so the class test has to pass first; an
    // object without a class rep counts as no match.
    if (!object || !object->getClassRep() ||
        !object->getClassRep()->isClassOrSubclassOf(ParticleData::getStaticClassRep())) {
        return nullptr;
    }
    return static_cast<ParticleData*>(object);
}

// ---- Fields ---------------------------------------------------------------------------------
//
// Registration follows the list; the stream follows its steps: the drag, wind, gravity,
// inherited velocity and acceleration, the lifetimes in 32 ms and the spin speed, the
// values only when they differ from a new datablock's where so marked; the spin bounds
// behind one flag for both, the blending flag, the keys in use (each key's colour, size and
// time together), the named frames and the lighting and position flags.

namespace {

typedef ParticleData ParticleBlock;
typedef DataBlockField::Wire W;

DataBlockField particleFloat(const char* name, U32 offset) {
    return dataBlockField(name, TypeF32, offset);
}

// Ten bits of 32 ms units reach 1023 * 32 = 32736 ms, and the part of a lifetime that does not
// fill a unit is lost on the way.
DataBlockField particleLifetime(const char* name, U32 offset, U8 step) {
    return dataBlockField(name, TypeS32, offset).sent(W::Shifted32Ms, step).inBits(LifetimeBits);
}

// Both spin bounds stand behind this step, so it has to stay lower than their own steps, 10 and
// 11.
constexpr U8 SpinFlagStep = 9;

// A spin bound travels as its whole part offset into its bits, behind the flag for both.
DataBlockField particleSpin(const char* name, U32 offset, U8 step) {
    // With the offset of 1000, a bound of -360 travels as 640; the fraction of a bound does not
    // travel.
    return particleFloat(name, offset)
        .sent(W::WholeAboveLow, step)
        .inBits(SpinBits)
        .inRange(F32(-SpinOffset), F32((1 << SpinBits) - 1 - SpinOffset))
        .behind(SpinFlagStep);
}

// The number given to sent is the place in the stream, so the wire order differs from the order of
// this list. The two wire-only entries at the end take steps 9 and 13, ahead of the spin bounds
// and the keys that depend on them. The last key needs 2 bits because its index runs from 0 to 3;
// a larger KeyCount would need more. textureName and animTexName share one offset, so setting
// textureName writes the first frame slot, which travels with the list at step 17.
const DataBlockField ParticleFields[] = {
    particleFloat("dragCoefficient", Offset(dragCoefficient, ParticleBlock))
        .sent(W::UnitScaled, 1)
        .inBits(10)
        .scaledBy(0.2f, 5.0f),
    particleFloat("windCoefficient", Offset(windCoefficient, ParticleBlock))
        .sent(W::F32, 2)
        .whenChanged(),
    particleFloat("gravityCoefficient", Offset(gravityCoefficient, ParticleBlock))
        .sent(W::SignedUnitScaled, 3)
        .whenChanged()
        .inBits(12)
        .scaledBy(0.1f, 10.0f),
    particleFloat("inheritedVelFactor", Offset(inheritedVelFactor, ParticleBlock))
        .sent(W::UnitFloat, 4)
        .inBits(9),
    particleFloat("constantAcceleration", Offset(constantAcceleration, ParticleBlock))
        .sent(W::F32, 5)
        .whenChanged(),
    particleLifetime("lifetimeMS", Offset(lifetimeMS, ParticleBlock), 6),
    particleLifetime("lifetimeVarianceMS", Offset(lifetimeVarianceMS, ParticleBlock), 7),
    particleFloat("spinSpeed", Offset(spinSpeed, ParticleBlock)).sent(W::F32, 8).whenChanged(),
    particleSpin("spinRandomMin", Offset(spinRandomMin, ParticleBlock), 10),
    particleSpin("spinRandomMax", Offset(spinRandomMax, ParticleBlock), 11),
    dataBlockField("useInvAlpha", TypeBool, Offset(useInvAlpha, ParticleBlock)).sent(W::Bool, 12),
    dataBlockField("animateTexture", TypeBool, Offset(animateTexture, ParticleBlock)),
    dataBlockField("framesPerSec", TypeS32, Offset(framesPerSec, ParticleBlock)),
    dataBlockField("textureName", TypeFilename, Offset(animTexName, ParticleBlock)),
    dataBlockField("animTexName", TypeFilename, Offset(animTexName, ParticleBlock))
        .sent(W::TextList, 17)
        .inBits(FrameCountBits)
        .elements(ParticleBlock::MaxFrames),
    dataBlockField("colors", TypeColorF, Offset(colors, ParticleBlock))
        .sent(W::UnitRgba, 14)
        .inBits(ColorBits)
        .elements(ParticleBlock::KeyCount)
        .forKeys(true),
    particleFloat("sizes", Offset(sizes, ParticleBlock))
        .sent(W::UnitScaled, 15)
        .inBits(14)
        .scaledBy(0.02f, 50.0f)
        .elements(ParticleBlock::KeyCount)
        .forKeys(true),
    particleFloat("times", Offset(times, ParticleBlock))
        .sent(W::UnitFloat, 16)
        .inBits(8)
        .elements(ParticleBlock::KeyCount)
        .forKeys(true),
    dataBlockField("kvAllowLighting", TypeBool, Offset(kvAllowLighting, ParticleBlock))
        .sent(W::Bool, 18),
    dataBlockField("constrainPos", TypeBool, Offset(constrainPos, ParticleBlock)).sent(W::Bool, 19),
    dataBlockWireOnly(Offset(spinRandomMin, ParticleBlock)).sent(W::AnyChanged, SpinFlagStep),
    dataBlockWireOnly(Offset(times, ParticleBlock))
        .sent(W::LastKey, 13)
        .inBits(2)
        .elements(ParticleBlock::KeyCount),
};

// The list holds this function rather than an object, so the default instance is built when it is
// first asked for and not while the table is set up.
const void* particleDefaults() {
    return &defaults();
}

const DataBlockFieldList ParticleFieldList = {
    ParticleFields, sizeof(ParticleFields) / sizeof(ParticleFields[0]), particleDefaults};

} // namespace

void ParticleData::registerFields() {
    Parent::registerFields();
    declareFieldList(ParticleFieldList);
}

// The checks run only when the parent has accepted the object, and a refusal by either one fails
// the registration.
bool ParticleData::onAdd() {
    return Parent::onAdd() && validate();
}

// Works from top to bottom and stops at the first refusal, so the later checks, the key times
// among them, run only when the earlier ones pass. Drag, lifetime, variance and key times are
// corrected and accepted; a bad spin, frame count or frame rate answers false.
bool ParticleData::validate() {
    const char* name = getObjectName() ? getObjectName() : "";
    if (dragCoefficient < 0.0f) {
        Con::logWarning("ParticleData(%s) drag coeff less than 0", name);
        dragCoefficient = 0.0f;
    }
    // Has to come before the variance check, which subtracts 1 from this value: a lifetime of 0
    // with variance 5 ends as 1 and 0.
    if (lifetimeMS < 1) {
        Con::logWarning("ParticleData(%s) lifetime < 1 ms", name);
        lifetimeMS = 1;
    }
    if (lifetimeVarianceMS >= lifetimeMS) {
        // The format prints with %.2f, so the integers are converted to F64 for the variable
        // argument list.
        Con::logWarning("ParticleData(%s) lifetimeVariance(%.2f) >= lifetime(%.2f)", name,
                        F64(lifetimeVarianceMS), F64(lifetimeMS));
        lifetimeVarianceMS = lifetimeMS - 1;
    }
    if (spinSpeed > MaxSpin || spinSpeed < -MaxSpin) {
        Con::logWarning("ParticleData(%s) spinSpeed invalid", name);
        return false;
    }
    if (spinRandomMin > MaxSpin || spinRandomMin < -MaxSpin) {
        Con::logWarning("ParticleData(%s) spinRandomMin invalid", name);
        spinRandomMin = -360.0f;
        return false;
    }
    if (spinRandomMin > spinRandomMax) {
        Con::logWarning("ParticleData(%s) spinRandomMin greater than spinRandomMax", name);
        // Mirrors the minimum to the other side of the maximum: 30 and 10 become 10 - (30 - 10) =
        // -10 and 10.
        spinRandomMin = spinRandomMax - (spinRandomMin - spinRandomMax);
        return false;
    }
    if (spinRandomMax > MaxSpin || spinRandomMax < -MaxSpin) {
        Con::logWarning("ParticleData(%s) spinRandomMax invalid", name);
        spinRandomMax = 360.0f;
        return false;
    }
    if (numFrames > MaxFrames) {
        Con::logWarning("ParticleData(%s) numFrames invalid", name);
        numFrames = MaxFrames;
        return false;
    }
    // The cast turns a negative rate into a huge unsigned number, so one comparison refuses both
    // ends.
    if (U32(framesPerSec) > MaxFramesPerSec) {
        Con::logWarning("ParticleData(%s) framesPerSec invalid", name);
        framesPerSec = 20;
        return false;
    }
    // One forward pass is enough because each time is compared with the already corrected one
    // before it: 0, 0.5, 0.3, 0.4 become 0, 0.5, 0.5, 0.5. The emitter's search for the current
    // key needs this order.
    times[0] = 0.0f;
    for (U32 i = 1; i < KeyCount; ++i) {
        if (times[i - 1] > times[i]) {
            Con::logWarning("ParticleData(%s) times[%d] < times[%d]", name, S32(i), S32(i - 1));
            times[i] = times[i - 1];
        }
    }
    return true;
}

void ParticleData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(ParticleFieldList, this, stream);
}

// Has to read in the order packToStream writes: the parent's part first, then the same field list.
void ParticleData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(ParticleFieldList, this, stream);
}

bool ParticleData::preloadResources(bool server, char* errorText, U32 errorTextSize) {
    if (!Parent::preloadResources(server, errorText, errorTextSize)) {
        return false;
    }
    // Only the client draws, so a server leaves the texture slots unbound.
    if (!server) {
        loadTextures();
    }
    return true;
}

// A named slot counts whether or not its file exists.
void ParticleData::loadTextures() {
    // Counting restarts at zero so that a reload does not add to the earlier count.
    numFrames = 0;
    for (U32 i = 0; i < MaxFrames; ++i) {
        if (animTexName[i] && animTexName[i][0]) {
            textures[i].set(animTexName[i], KindMesh);
            ++numFrames;
        }
    }
}

void ParticleData::initializeParticle(Particle* particle, const Point3F& inheritVelocity,
                                      MRandomLCG& random) const {
    particle->dataBlock = const_cast<ParticleData*>(this);
    // The velocity must already hold the throw. A throw of (0, 0, 5) with inherited (10, 0, 0) and
    // a factor of 0.5 gives (5, 0, 5).
    particle->velocity.addInPlace(inheritVelocity * inheritedVelFactor);
    // Taken after the inherited share is added, so it follows the full starting velocity: (5, 0,
    // 5) with a factor of -0.2 gives (-1, 0, -1), a steady braking.
    particle->acceleration = particle->velocity * constantAcceleration;
    S32 lifetime = lifetimeMS;
    if (lifetimeVarianceMS != 0) {
        // The draw covers 2v + 1 values: lifetime 1000 with variance 200 gives 800 to 1200. A
        // variance below the lifetime keeps the result above 0 for the unsigned cast.
        const U32 span = U32(lifetimeVarianceMS) * 2 + 1;
        lifetime += S32(random.nextRaw() % span) - lifetimeVarianceMS;
    }
    particle->totalLifetime = U32(lifetime);
    // The random part lies between the two bounds and spinSpeed shifts it: bounds -90 and 90 with
    // speed 10 and a draw of 0.5 give 10.
    particle->spin =
        spinRandomMin + random.nextUnitFloat() * (spinRandomMax - spinRandomMin) + spinSpeed;
}

ConsoleMethod(ParticleData, reload, void, 2, 2, "") {
    // Checks the values again before the textures are bound. Live particles point at this
    // datablock, so new drag or colours reach them at their next update, while their lifetime and
    // spin stay as drawn at birth.
    object->validate();
    object->loadTextures();
}
