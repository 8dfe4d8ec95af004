// ParticleEmitterData: fields, registration checks, the datablock stream and the resolution
// of its particle kinds.
#include "game/particleEmitterData.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/dataBlockWire.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "game/particleData.h"
#include "game/particlePaths.h"
#include "math/mathTypes.h"

#include <cstring>
#include <string>

IMPLEMENT_CO_DATABLOCK(ParticleEmitterData);
IMPLEMENT_DATABLOCK_PTR_TYPE(ParticleEmitterData);

namespace {

using namespace DataBlockWire;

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
constexpr U32 PhiBits = 9;
constexpr U32 ParticleEmitterDataLifetimeBits = 10;
// Ids and counts travel as raw 32-bit integers; more than a packet can hold is refused.
constexpr S32 MaxSentIds = 1024;

const ParticleEmitterData& particleEmitterDataDefaults() {
    static const ParticleEmitterData instance;
    return instance;
}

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
    if (!current.empty()) {
        tokens.push_back(current);
    }
    return tokens;
}

void writeIdList(BitStream* stream, const std::vector<SimObjectId>& ids) {
    stream->write(S32(ids.size()));
    for (SimObjectId id : ids) {
        stream->write(S32(id));
    }
}

// A negative or oversized count is a broken stream: the list is left empty.
void readIdList(BitStream* stream, std::vector<SimObjectId>& ids) {
    S32 count = 0;
    stream->read(&count);
    ids.clear();
    if (count < 0 || count > MaxSentIds) {
        Con::logError("ParticleEmitterData::unpackFromStream: bad id count %d", count);
        return;
    }
    for (S32 i = 0; i < count; ++i) {
        S32 id = 0;
        stream->read(&id);
        ids.push_back(SimObjectId(id));
    }
}

} // namespace

ParticleEmitterData::ParticleEmitterData() {
    pathsString = internString("", true);
}

ParticleEmitterData::~ParticleEmitterData() = default;

ParticleEmitterData* asParticleEmitterData(SimObject* object) {
    if (!object || !object->getClassRep() ||
        !object->getClassRep()->isClassOrSubclassOf(ParticleEmitterData::getStaticClassRep())) {
        return nullptr;
    }
    return static_cast<ParticleEmitterData*>(object);
}

bool ParticleEmitterData::lookup(SimObjectId id, ParticleEmitterData*& out) {
    out = asParticleEmitterData(Sim::lookupObjectById(id));
    return out != nullptr;
}

void ParticleEmitterData::registerFields() {
    Parent::registerFields();
    typedef ParticleEmitterData P;
    declareScalarField("ejectionPeriodMS", TypeS32, Offset(ejectionPeriodMS, P));
    declareScalarField("periodVarianceMS", TypeS32, Offset(periodVarianceMS, P));
    declareScalarField("ejectionVelocity", TypeF32, Offset(ejectionVelocity, P));
    declareScalarField("velocityVariance", TypeF32, Offset(velocityVariance, P));
    declareScalarField("ejectionOffset", TypeF32, Offset(ejectionOffset, P));
    declareScalarField("thetaMin", TypeF32, Offset(thetaMin, P));
    declareScalarField("thetaMax", TypeF32, Offset(thetaMax, P));
    declareScalarField("phiReferenceVel", TypeF32, Offset(phiReferenceVel, P));
    declareScalarField("phiVariance", TypeF32, Offset(phiVariance, P));
    declareScalarField("overrideAdvance", TypeBool, Offset(overrideAdvance, P));
    declareScalarField("orientParticles", TypeBool, Offset(orientParticles, P));
    declareScalarField("orientOnVelocity", TypeBool, Offset(orientOnVelocity, P));
    declareScalarField("particles", TypeString, Offset(particleString, P));
    declareScalarField("lifetimeMS", TypeS32, Offset(lifetimeMS, P));
    declareScalarField("lifetimeVarianceMS", TypeS32, Offset(lifetimeVarianceMS, P));
    declareScalarField("useEmitterSizes", TypeBool, Offset(useEmitterSizes, P));
    declareScalarField("useEmitterColors", TypeBool, Offset(useEmitterColors, P));
    declareField("emitterType", TypeEnum, Offset(emitterType, P), 1, &EmitterTypeTable);
    declareScalarField("ejectionInvert", TypeBool, Offset(ejectionInvert, P));
    declareScalarField("fadeColor", TypeBool, Offset(fadeColor, P));
    declareScalarField("fadeSize", TypeBool, Offset(fadeSize, P));
    declareScalarField("fadeVelocity", TypeBool, Offset(fadeVelocity, P));
    declareScalarField("fadeOffset", TypeBool, Offset(fadeOffset, P));
    declareScalarField("vector", TypePoint3F, Offset(vector, P));
    declareScalarField("spreadMin", TypeF32, Offset(spreadMin, P));
    declareScalarField("spreadMax", TypeF32, Offset(spreadMax, P));
    declareScalarField("paths", TypeString, Offset(pathsString, P));
    declareField("pathOrigin", TypeEnum, Offset(pathOrigin, P), 1, &PathOriginTable);
    declareScalarField("radiusMin", TypeF32, Offset(radiusMin, P));
    declareScalarField("radiusMax", TypeF32, Offset(radiusMax, P));
}

bool ParticleEmitterData::onAdd() {
    return Parent::onAdd() && validate();
}

bool ParticleEmitterData::validate() {
    const char* name = getObjectName() ? getObjectName() : "";
    if (ejectionPeriodMS < 1) {
        Con::logWarning("ParticleEmitterData(%s) period < 1 ms", name);
        ejectionPeriodMS = 1;
    }
    if (periodVarianceMS >= ejectionPeriodMS) {
        Con::logWarning("ParticleEmitterData(%s) periodVariance >= period", name);
        periodVarianceMS = ejectionPeriodMS - 1;
    }
    if (ejectionVelocity < 0.0f) {
        Con::logWarning("ParticleEmitterData(%s) ejectionVelocity < 0.0f", name);
        ejectionVelocity = 0.0f;
    }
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
    if (thetaMin > thetaMax) {
        Con::logWarning("ParticleEmitterData(%s) thetaMin > thetaMax", name);
        thetaMin = thetaMax;
    }
    if (phiVariance < 0.0f || phiVariance > 360.0f) {
        Con::logWarning("ParticleEmitterData(%s) invalid phiVariance", name);
        phiVariance = phiVariance < 0.0f ? 0.0f : 360.0f;
    }
    const bool noString = !particleString || !particleString[0];
    if ((!particleString && dataBlockIds.empty()) || (particleString && !particleString[0])) {
        Con::logWarning("ParticleEmitterData(%s) no particleString, invalid datablock", name);
        return false;
    }
    if (!noString && std::strlen(particleString) > MaxListText) {
        Con::logError("ParticleEmitterData(%s) particle string too long [> 255 chars]", name);
        return false;
    }
    if (lifetimeVarianceMS > lifetimeMS) {
        Con::logWarning("ParticleEmitterData(%s) lifetimeVarianceMS >= lifetimeMS", name);
        lifetimeVarianceMS = lifetimeMS;
    }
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
    spreadMax = spreadMax > 179.5f ? 179.5f : spreadMax;
    spreadMin = spreadMin > 179.5f ? 179.5f : spreadMin;
    if (spreadMax < spreadMin) {
        Con::logInfo("ParticleEmitterData(%s) spreadMin > spreadMax", name);
        spreadMin = spreadMax;
    }
    return validatePaths();
}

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
        Con::logWarning("ParticleEmitterData(%s) invalid paths string.  No datablocks found",
                        name);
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
        paths.push_back(static_cast<SimDataBlock*>(path));
        pathIds.push_back(path->getId());
    }
    if (paths.empty()) {
        Con::logWarning("ParticleEmitterData(%s) unable to find any path datablocks", name);
        return false;
    }
    return true;
}

void ParticleEmitterData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    const ParticleEmitterData& standard = particleEmitterDataDefaults();
    stream->writeUnsigned(U32(ejectionPeriodMS), 10);
    stream->writeUnsigned(U32(periodVarianceMS), 10);
    writeHundredths(stream, ejectionVelocity, 16);
    writeHundredths(stream, velocityVariance, 14);
    if (stream->writeBool(ejectionOffset != standard.ejectionOffset)) {
        writeHundredths(stream, ejectionOffset, 16);
    }
    stream->writeUnsigned(truncated(thetaMin), AngleBits);
    stream->writeUnsigned(truncated(thetaMax), AngleBits);
    if (stream->writeBool(phiReferenceVel != standard.phiReferenceVel)) {
        stream->writeUnsigned(truncated(phiReferenceVel), PhiBits);
    }
    if (stream->writeBool(phiVariance != standard.phiVariance)) {
        stream->writeUnsigned(truncated(phiVariance), PhiBits);
    }
    stream->writeBool(overrideAdvance);
    stream->writeBool(orientParticles);
    stream->writeBool(orientOnVelocity);
    stream->writeUnsigned(U32(lifetimeMS >> 5), ParticleEmitterDataLifetimeBits);
    stream->writeUnsigned(U32(lifetimeVarianceMS >> 5), ParticleEmitterDataLifetimeBits);
    stream->writeBool(useEmitterSizes);
    stream->writeBool(useEmitterColors);
    writeIdList(stream, dataBlockIds);
    stream->write(emitterType);
    stream->writeBool(ejectionInvert);
    stream->writeBool(fadeColor);
    stream->writeBool(fadeSize);
    stream->writeBool(fadeVelocity);
    stream->writeBool(fadeOffset);
    stream->writePoint3F(vector);
    stream->writeUnsigned(truncated(spreadMin), AngleBits);
    stream->writeUnsigned(truncated(spreadMax), AngleBits);
    writeIdList(stream, pathIds);
    stream->write(pathOrigin);
    writeHundredths(stream, radiusMin, 16);
    writeHundredths(stream, radiusMax, 16);
}

void ParticleEmitterData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    const ParticleEmitterData& standard = particleEmitterDataDefaults();
    ejectionPeriodMS = S32(stream->readUnsigned(10));
    periodVarianceMS = S32(stream->readUnsigned(10));
    ejectionVelocity = readHundredths(stream, 16);
    velocityVariance = readHundredths(stream, 14);
    ejectionOffset = stream->readBool() ? readHundredths(stream, 16) : standard.ejectionOffset;
    thetaMin = F32(stream->readUnsigned(AngleBits));
    thetaMax = F32(stream->readUnsigned(AngleBits));
    phiReferenceVel =
        stream->readBool() ? F32(stream->readUnsigned(PhiBits)) : standard.phiReferenceVel;
    phiVariance = stream->readBool() ? F32(stream->readUnsigned(PhiBits)) : standard.phiVariance;
    overrideAdvance = stream->readBool();
    orientParticles = stream->readBool();
    orientOnVelocity = stream->readBool();
    lifetimeMS = S32(stream->readUnsigned(ParticleEmitterDataLifetimeBits)) * 32;
    lifetimeVarianceMS = S32(stream->readUnsigned(ParticleEmitterDataLifetimeBits)) * 32;
    useEmitterSizes = stream->readBool();
    useEmitterColors = stream->readBool();
    readIdList(stream, dataBlockIds);
    stream->read(&emitterType);
    ejectionInvert = stream->readBool();
    fadeColor = stream->readBool();
    fadeSize = stream->readBool();
    fadeVelocity = stream->readBool();
    fadeOffset = stream->readBool();
    stream->readPoint3F(&vector);
    spreadMin = F32(stream->readUnsigned(AngleBits));
    spreadMax = F32(stream->readUnsigned(AngleBits));
    readIdList(stream, pathIds);
    stream->read(&pathOrigin);
    radiusMin = readHundredths(stream, 16);
    radiusMax = readHundredths(stream, 16);
}

bool ParticleEmitterData::preloadResources(bool server, char* errorText, U32 errorTextSize) {
    if (!Parent::preloadResources(server, errorText, errorTextSize)) {
        return false;
    }
    resolveIds();
    return true;
}

void ParticleEmitterData::resolveIds() {
    const char* name = getObjectName() ? getObjectName() : "";
    dataBlocks.clear();
    for (SimObjectId id : dataBlockIds) {
        ParticleData* particle = asParticleData(Sim::lookupObjectById(id));
        if (!particle) {
            Con::logWarning("ParticleEmitterData(%s) unable to find particle datablock: %d",
                            name, S32(id));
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

ConsoleMethod(ParticleEmitterData, reload, void, 2, 2, "") {
    object->validate();
    object->resolveIds();
}
