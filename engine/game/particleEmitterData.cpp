// ParticleEmitterData: fields, registration checks, the datablock stream and the resolution
// of its particle kinds.
#include "game/particleEmitterData.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/dataBlockFields.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "game/particleData.h"
#include "game/particlePaths.h"
#include "math/mathTypes.h"

#include <cstring>
#include <string>

// Describes an emitter datablock as one table of fields that serves script registration and
// network stream alike. A datablock set up by name goes through onAdd into validate, which
// corrects numbers and turns the particle and path names into object pointers plus ids. Packing
// sends the numbers and ids but not the name strings, so a receiver has only ids, and resolveIds
// turns them back into pointers once the parent's preload has succeeded. The id lists are
// therefore the link between the two sides, and validate has to accept a datablock that has ids
// but no particle string.
IMPLEMENT_CO_DATABLOCK(ParticleEmitterData);
IMPLEMENT_DATABLOCK_PTR_TYPE(ParticleEmitterData);

namespace {

const EnumTable::Value EmitterTypeValues[] = {
    {ParticleEmitterData::Sprinkler, "sprinkler"}, {ParticleEmitterData::Vector, "vector"},
    {ParticleEmitterData::Cone, "cone"},           {ParticleEmitterData::Path, "path"},
    {ParticleEmitterData::Disc, "disc"},
};
const EnumTable EmitterTypeTable = {5, EmitterTypeValues};

const EnumTable::Value PathOriginValues[] = {
    {ParticleEmitterData::OriginOrigin, "origin"},
    {ParticleEmitterData::OriginPoint, "point"},
    {ParticleEmitterData::OriginVector, "vector"},
    {ParticleEmitterData::OriginTangent, "tangent"},
};
const EnumTable PathOriginTable = {4, PathOriginValues};

// floorLog2(nextPowerOfTwo(181)) and floorLog2(nextPowerOfTwo(361)).
constexpr U32 AngleBits = 8;
// Whole degrees 0 to 360 are 361 values, which need 512 codes and so 9 bits; 0 to 180 are 181
// values and fit the 256 codes of 8 bits. Widening a clamp in validate means widening these too.
constexpr U32 PhiBits = 9;
// With steps of 32 ms the largest lifetime that fits is 1023 * 32 = 32736 ms.
constexpr U32 ParticleEmitterDataLifetimeBits = 10;
constexpr S32 MaxSentIds = 1024;

// Built on the first call rather than at program start, because the constructor interns a string
// and should not depend on the order in which static objects are set up.
const ParticleEmitterData& particleEmitterDataDefaults() {
    static const ParticleEmitterData instance;
    return instance;
}

// Splits on spaces and tabs only; runs of them, and those at either end, yield no empty tokens, so
// " a  b" gives "a" and "b". Other white space stays inside a token. The text must not be null,
// which both callers check first.
std::vector<std::string> splitTokens(const char* text) {
    std::vector<std::string> tokens;
    std::string current;
    for (const char* c = text; *c; ++c) {
        if (*c == ' ' || *c == '\t') {
            if (!current.empty()) {
                tokens.push_back(current);
                current.clear();
            }
        } else {
            current += *c;
        }
    }
    // The last token has no separator after it, so it is still pending when the loop ends.
    if (!current.empty()) {
        tokens.push_back(current);
    }
    return tokens;
}

} // namespace

ParticleEmitterData::ParticleEmitterData() {
    // The same interned entry that validatePaths compares by pointer: a field still holding it
    // means that no paths were asked for. Changing one of the two calls without the other breaks
    // that test.
    pathsString = internString("", true);
}

ParticleEmitterData::~ParticleEmitterData() = default;

// The class check has to come before the static_cast, which verifies nothing itself. Null, an
// object without a class rep and an object of another class all give null, so lookup results can
// be passed in directly.
ParticleEmitterData* asParticleEmitterData(SimObject* object) {
    if (!object || !object->getClassRep() ||
        !object->getClassRep()->isClassOrSubclassOf(ParticleEmitterData::getStaticClassRep())) {
        return nullptr;
    }
    return static_cast<ParticleEmitterData*>(object);
}

// Overwrites out on failure as well, with null, so a caller's earlier pointer does not survive a
// failed lookup.
bool ParticleEmitterData::lookup(SimObjectId id, ParticleEmitterData*& out) {
    out = asParticleEmitterData(Sim::lookupObjectById(id));
    return out != nullptr;
}

// ---- Fields ---------------------------------------------------------------------------------
//
// Registration follows the list; the stream follows its steps: the period, the velocities
// in hundredths, the angles truncated to whole degrees, the offsets and phi angles only when
// they differ from a new datablock's, the flags and the lifetimes in 32 ms, the particle ids,
// the emitter's shape, the path ids and where paths start with the radii.

namespace {

typedef ParticleEmitterData EmitterBlock;
typedef DataBlockField::Wire W;

constexpr F32 PerHundredth = 0.01f;

// Ten bits carry 0 to 1023 ms without scaling.
DataBlockField emitterBits(const char* name, U32 offset, U8 step) {
    return dataBlockField(name, TypeS32, offset).sent(W::Bits, step).inBits(10);
}

// A float truncated into bits, whole or in hundredths; sent only when changed, if asked.
DataBlockField emitterTruncated(const char* name, U32 offset, U8 step, U8 bits, F32 scale,
                                F32 readScale, bool whenChanged = false) {
    // The value is multiplied by scale and cut to an integer for sending, then multiplied by
    // readScale on arrival, so the two must be inverses. A velocity of 2.0 travels as 200 and
    // returns as 2.0; 16 bits in hundredths reach 655.35 and 14 bits reach 163.83. Anything finer
    // than one step is lost.
    const DataBlockField field = dataBlockField(name, TypeF32, offset)
                                     .sent(W::Scaled, step)
                                     .inBits(bits)
                                     .scaledBy(scale, readScale);
    // A field sent only when changed is compared with the defaults object of the list, so the list
    // must supply one, and both ends must agree on the defaults in the class.
    return whenChanged ? field.whenChanged() : field;
}

DataBlockField emitterFlag(const char* name, U32 offset, U8 step) {
    return dataBlockField(name, TypeBool, offset).sent(W::Bool, step);
}

// Ids and counts travel as raw 32-bit integers; more than a packet can hold is refused.
DataBlockField emitterIds(U32 offset, U8 step) {
    return dataBlockWireOnly(offset).sent(W::IdList, step).inRange(0.0f, F32(MaxSentIds));
}

// Lifetimes lose what lies below 32 ms: 1000 ms travels as 31 and comes back as 992.
DataBlockField emitterLifetime(const char* name, U32 offset, U8 step) {
    return dataBlockField(name, TypeS32, offset)
        .sent(W::Shifted32Ms, step)
        .inBits(ParticleEmitterDataLifetimeBits);
}

// The order of the entries is the order of registration, while the step number places a field in
// the stream; the steps run from 1 to 30 without a gap. The id lists stand last here but hold
// steps 17 and 27, between their neighbours in the stream. "particles" and "paths" have no step
// and so are not sent. Renumbering a step changes the format for both ends.
const DataBlockField EmitterFields[] = {
    emitterBits("ejectionPeriodMS", Offset(ejectionPeriodMS, EmitterBlock), 1),
    emitterBits("periodVarianceMS", Offset(periodVarianceMS, EmitterBlock), 2),
    emitterTruncated("ejectionVelocity", Offset(ejectionVelocity, EmitterBlock), 3, 16, 100.0f,
                     PerHundredth),
    emitterTruncated("velocityVariance", Offset(velocityVariance, EmitterBlock), 4, 14, 100.0f,
                     PerHundredth),
    emitterTruncated("ejectionOffset", Offset(ejectionOffset, EmitterBlock), 5, 16, 100.0f,
                     PerHundredth, true),
    emitterTruncated("thetaMin", Offset(thetaMin, EmitterBlock), 6, AngleBits, 1.0f, 1.0f),
    emitterTruncated("thetaMax", Offset(thetaMax, EmitterBlock), 7, AngleBits, 1.0f, 1.0f),
    emitterTruncated("phiReferenceVel", Offset(phiReferenceVel, EmitterBlock), 8, PhiBits, 1.0f,
                     1.0f, true),
    emitterTruncated("phiVariance", Offset(phiVariance, EmitterBlock), 9, PhiBits, 1.0f, 1.0f,
                     true),
    emitterFlag("overrideAdvance", Offset(overrideAdvance, EmitterBlock), 10),
    emitterFlag("orientParticles", Offset(orientParticles, EmitterBlock), 11),
    emitterFlag("orientOnVelocity", Offset(orientOnVelocity, EmitterBlock), 12),
    dataBlockField("particles", TypeString, Offset(particleString, EmitterBlock)),
    emitterLifetime("lifetimeMS", Offset(lifetimeMS, EmitterBlock), 13),
    emitterLifetime("lifetimeVarianceMS", Offset(lifetimeVarianceMS, EmitterBlock), 14),
    emitterFlag("useEmitterSizes", Offset(useEmitterSizes, EmitterBlock), 15),
    emitterFlag("useEmitterColors", Offset(useEmitterColors, EmitterBlock), 16),
    dataBlockField("emitterType", TypeEnum, Offset(emitterType, EmitterBlock))
        .sent(W::S32, 18)
        .enumeratedBy(&EmitterTypeTable),
    emitterFlag("ejectionInvert", Offset(ejectionInvert, EmitterBlock), 19),
    emitterFlag("fadeColor", Offset(fadeColor, EmitterBlock), 20),
    emitterFlag("fadeSize", Offset(fadeSize, EmitterBlock), 21),
    emitterFlag("fadeVelocity", Offset(fadeVelocity, EmitterBlock), 22),
    emitterFlag("fadeOffset", Offset(fadeOffset, EmitterBlock), 23),
    dataBlockField("vector", TypePoint3F, Offset(vector, EmitterBlock)).sent(W::Point, 24),
    emitterTruncated("spreadMin", Offset(spreadMin, EmitterBlock), 25, AngleBits, 1.0f, 1.0f),
    emitterTruncated("spreadMax", Offset(spreadMax, EmitterBlock), 26, AngleBits, 1.0f, 1.0f),
    dataBlockField("paths", TypeString, Offset(pathsString, EmitterBlock)),
    dataBlockField("pathOrigin", TypeEnum, Offset(pathOrigin, EmitterBlock))
        .sent(W::S32, 28)
        .enumeratedBy(&PathOriginTable),
    emitterTruncated("radiusMin", Offset(radiusMin, EmitterBlock), 29, 16, 100.0f, PerHundredth),
    emitterTruncated("radiusMax", Offset(radiusMax, EmitterBlock), 30, 16, 100.0f, PerHundredth),
    // Sent, not registered: the ids the particle and path names resolved to.
    emitterIds(Offset(dataBlockIds, EmitterBlock), 17),
    emitterIds(Offset(pathIds, EmitterBlock), 27),
};

// Passed as a function so that the list below can be set up without building a datablock at that
// moment.
const void* emitterDefaults() {
    return &particleEmitterDataDefaults();
}

// The count comes from the array itself, so a new entry is picked up without further edits.
const DataBlockFieldList EmitterFieldList = {
    EmitterFields, sizeof(EmitterFields) / sizeof(EmitterFields[0]), emitterDefaults};

} // namespace

void ParticleEmitterData::registerFields() {
    Parent::registerFields();
    declareFieldList(EmitterFieldList);
}

// validate runs only after the parent has accepted the object, and its refusal makes the whole add
// fail.
bool ParticleEmitterData::onAdd() {
    return Parent::onAdd() && validate();
}

// Corrections are made in dependency order: each base value is fixed before the variance or
// minimum measured against it. Corrections already made stay in place when a later check returns
// false.
bool ParticleEmitterData::validate() {
    const char* name = getObjectName() ? getObjectName() : "";
    if (ejectionPeriodMS < 1) {
        Con::logWarning("ParticleEmitterData(%s) period < 1 ms", name);
        ejectionPeriodMS = 1;
    }
    // The variance must stay strictly below the period, so that period minus variance is at least
    // 1 ms. A period of 0 with a variance of 5 becomes 1 and then 0.
    if (periodVarianceMS >= ejectionPeriodMS) {
        Con::logWarning("ParticleEmitterData(%s) periodVariance >= period", name);
        periodVarianceMS = ejectionPeriodMS - 1;
    }
    if (ejectionVelocity < 0.0f) {
        Con::logWarning("ParticleEmitterData(%s) ejectionVelocity < 0.0f", name);
        ejectionVelocity = 0.0f;
    }
    // Here equality is allowed: velocity minus variance may reach 0 but not go below it. A
    // velocity just raised to 0 also pulls any positive variance down to 0.
    if (velocityVariance > ejectionVelocity) {
        Con::logWarning("ParticleEmitterData(%s) velocityVariance > ejectionVelocity", name);
        velocityVariance = ejectionVelocity;
    }
    if (ejectionOffset < 0.0f) {
        Con::logWarning("ParticleEmitterData(%s) ejectionOffset < 0", name);
        ejectionOffset = 0.0f;
    }
    if (thetaMin < 0.0f) {
        Con::logWarning("ParticleEmitterData(%s) thetaMin < 0.0", name);
        thetaMin = 0.0f;
    }
    if (thetaMax > 180.0f) {
        Con::logWarning("ParticleEmitterData(%s) thetaMax > 180.0", name);
        thetaMax = 180.0f;
    }
    // The minimum gives way to the maximum: 120 and 90 become 90 and 90.
    if (thetaMin > thetaMax) {
        Con::logWarning("ParticleEmitterData(%s) thetaMin > thetaMax", name);
        thetaMin = thetaMax;
    }
    if (phiVariance < 0.0f || phiVariance > 360.0f) {
        Con::logWarning("ParticleEmitterData(%s) invalid phiVariance", name);
        phiVariance = phiVariance < 0.0f ? 0.0f : 360.0f;
    }
    // noString joins null and empty, but the next test tells them apart. A null string passes if
    // ids are present, as on a datablock filled from the stream; an empty string is refused even
    // with ids.
    const bool noString = !particleString || !particleString[0];
    if ((!particleString && dataBlockIds.empty()) || (particleString && !particleString[0])) {
        Con::logWarning("ParticleEmitterData(%s) no particleString, invalid datablock", name);
        return false;
    }
    if (!noString && std::strlen(particleString) > MaxListText) {
        Con::logError("ParticleEmitterData(%s) particle string too long [> 255 chars]", name);
        return false;
    }
    // A variance equal to the lifetime passes, which also lets the default pair of 0 and 0
    // through.
    if (lifetimeVarianceMS > lifetimeMS) {
        Con::logWarning("ParticleEmitterData(%s) lifetimeVarianceMS >= lifetimeMS", name);
        lifetimeVarianceMS = lifetimeMS;
    }
    // Skipped without a string, since resolving would clear the ids that arrived in the stream.
    if (!noString && !resolveParticleString()) {
        return false;
    }
    if (spreadMin < 0.0f) {
        Con::logWarning("ParticleEmitterData(%s) spreadMin < 0.0", name);
        spreadMin = 0.0f;
    }
    if (spreadMax > 180.0f) {
        Con::logWarning("ParticleEmitterData(%s) spreadMax > 180.0f", name);
        spreadMax = 180.0f;
    }
    // Both ends are lowered to 179.5 before they are compared, without a warning of their own. A
    // spread of 190 to 200 is warned about once, for the maximum, and ends as 179.5 to 179.5, so
    // the order check below stays quiet.
    spreadMax = spreadMax > 179.5f ? 179.5f : spreadMax;
    spreadMin = spreadMin > 179.5f ? 179.5f : spreadMin;
    if (spreadMax < spreadMin) {
        Con::logInfo("ParticleEmitterData(%s) spreadMin > spreadMax", name);
        spreadMin = spreadMax;
    }
    return validatePaths();
}

// Fills dataBlocks and dataBlockIds side by side, in the order of the names; a name given twice is
// entered twice. A string of separators alone is refused before the old lists are cleared, whereas
// names that all fail leave both lists empty.
bool ParticleEmitterData::resolveParticleString() {
    const char* name = getObjectName() ? getObjectName() : "";
    const std::vector<std::string> tokens = splitTokens(particleString);
    if (tokens.empty()) {
        Con::logWarning("ParticleEmitterData(%s) invalid particles string.  No datablocks found",
                        name);
        return false;
    }
    dataBlocks.clear();
    dataBlockIds.clear();
    for (const std::string& token : tokens) {
        ParticleData* particle = asParticleData(Sim::lookupObject(token.c_str()));
        if (!particle) {
            Con::logWarning("ParticleEmitterData(%s) unable to find particle datablock: %s", name,
                            token.c_str());
            // One unknown name does not spoil the datablock: nothing is added to either list, so
            // equal positions still belong together.
            continue;
        }
        dataBlocks.push_back(particle);
        dataBlockIds.push_back(particle->getId());
    }
    if (dataBlocks.empty()) {
        Con::logWarning("ParticleEmitterData(%s) unable to find any particle datablocks", name);
        return false;
    }
    return true;
}

// Each token names a path datablock of the effects pack, or is reported and skipped.
bool ParticleEmitterData::validatePaths() {
    const char* name = getObjectName() ? getObjectName() : "";
    // Returns before the lists are touched. The paths string is not streamed, so a received
    // datablock normally still holds the constructor's entry, and its received pathIds survive
    // this check.
    if (pathsString == internString("", true)) {
        return true;
    }
    if (!pathsString || !pathsString[0]) {
        Con::logWarning("ParticleEmitterData(%s) empty paths string.", name);
        return false;
    }
    if (std::strlen(pathsString) > MaxListText) {
        Con::logError("ParticleEmitterData(%s) paths string too long [> 255 chars].", name);
        return false;
    }
    const std::vector<std::string> tokens = splitTokens(pathsString);
    if (tokens.empty()) {
        Con::logWarning("ParticleEmitterData(%s) invalid paths string.  No datablocks found", name);
        return false;
    }
    paths.clear();
    pathIds.clear();
    for (const std::string& token : tokens) {
        SimObject* path = Sim::lookupObject(token.c_str());
        if (!isParticlePath(path)) {
            Con::logWarning("ParticleEmitterData(%s) unable to find path datablock: %s", name,
                            token.c_str());
            continue;
        }
        // The cast relies on isParticlePath having accepted the object just above.
        paths.push_back(static_cast<SimDataBlock*>(path));
        pathIds.push_back(path->getId());
    }
    if (paths.empty()) {
        Con::logWarning("ParticleEmitterData(%s) unable to find any path datablocks", name);
        return false;
    }
    return true;
}

// The parent's part goes first and must be read first; unpackFromStream mirrors this order with
// the same field list.
void ParticleEmitterData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(EmitterFieldList, this, stream);
}

void ParticleEmitterData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(EmitterFieldList, this, stream);
}

bool ParticleEmitterData::preloadResources(bool server, char* errorText, U32 errorTextSize) {
    if (!Parent::preloadResources(server, errorText, errorTextSize)) {
        return false;
    }
    // The answer stays true even if some ids find no object; resolveIds only warns about those.
    resolveIds();
    return true;
}

// Rebuilds the pointers and leaves the ids alone, so it can be repeated. Ids without a matching
// object are skipped: if the second of three is missing, dataBlocks has two entries against three
// ids, and positions in the two lists no longer correspond.
void ParticleEmitterData::resolveIds() {
    const char* name = getObjectName() ? getObjectName() : "";
    dataBlocks.clear();
    for (SimObjectId id : dataBlockIds) {
        ParticleData* particle = asParticleData(Sim::lookupObjectById(id));
        if (!particle) {
            Con::logWarning("ParticleEmitterData(%s) unable to find particle datablock: %d", name,
                            S32(id));
            continue;
        }
        dataBlocks.push_back(particle);
    }
    paths.clear();
    for (SimObjectId id : pathIds) {
        SimObject* path = Sim::lookupObjectById(id);
        if (!isParticlePath(path)) {
            Con::logWarning("ParticleEmitterData(%s) unable to find path datablock: %d", name,
                            S32(id));
            continue;
        }
        paths.push_back(static_cast<SimDataBlock*>(path));
    }
}

// The order matters: validate turns the current names into ids, and resolveIds then rebuilds the
// pointers from those ids. The second step runs whatever validate answers.
ConsoleMethod(ParticleEmitterData, reload, void, 2, 2, "") {
    object->validate();
    object->resolveIds();
}
