// DebrisData: its fields, the repair of values out of range, the stream to clients and the
// client preload of its shape.
#include "game/debris.h"

#include "console/consoleTypes.h"
#include "console/dataBlockWire.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "game/explosion.h"
#include "game/particleEmitterData.h"
#include "platform/platformString.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

IMPLEMENT_CO_DATABLOCK(DebrisData);
IMPLEMENT_DATABLOCK_PTR_TYPE(DebrisData);

using namespace DataBlockWire;

namespace {

StringTableEntry readText(BitStream* stream) {
    char text[Stream::SizedStringBufferSize];
    stream->readSizedString(text);
    return internString(text, false);
}

bool readBoolByte(BitStream* stream) {
    bool value = false;
    stream->readBoolByte(&value);
    return value;
}

} // namespace

DebrisData* asDebrisData(SimObject* object) {
    if (!object || !object->getClassRep() ||
        !object->getClassRep()->isClassOrSubclassOf(DebrisData::getStaticClassRep())) {
        return nullptr;
    }
    return static_cast<DebrisData*>(object);
}

void DebrisData::registerFields() {
    Parent::registerFields();
    beginFieldGroup("Display");
    declareScalarField("texture", TypeString, Offset(texture, DebrisData));
    declareScalarField("shapeFile", TypeFilename, Offset(shapeFile, DebrisData));
    declareScalarField("render2D", TypeBool, Offset(render2D, DebrisData));
    endFieldGroup("Display");

    beginFieldGroup("Datablocks");
    declareField("emitters", TypeParticleEmitterDataPtr, Offset(emitters, DebrisData),
                 EmitterCount);
    declareScalarField("explosion", TypeExplosionDataPtr, Offset(explosion, DebrisData));
    endFieldGroup("Datablocks");

    beginFieldGroup("Physical Properties");
    declareScalarField("elasticity", TypeF32, Offset(elasticity, DebrisData));
    declareScalarField("friction", TypeF32, Offset(friction, DebrisData));
    declareScalarField("numBounces", TypeS32, Offset(numBounces, DebrisData));
    declareScalarField("bounceVariance", TypeS32, Offset(bounceVariance, DebrisData));
    declareScalarField("minSpinSpeed", TypeF32, Offset(minSpinSpeed, DebrisData));
    declareScalarField("maxSpinSpeed", TypeF32, Offset(maxSpinSpeed, DebrisData));
    declareScalarField("gravModifier", TypeF32, Offset(gravModifier, DebrisData));
    declareScalarField("terminalVelocity", TypeF32, Offset(terminalVelocity, DebrisData));
    declareScalarField("velocity", TypeF32, Offset(velocity, DebrisData));
    declareScalarField("velocityVariance", TypeF32, Offset(velocityVariance, DebrisData));
    declareScalarField("lifetime", TypeF32, Offset(lifetime, DebrisData));
    declareScalarField("lifetimeVariance", TypeF32, Offset(lifetimeVariance, DebrisData));
    declareScalarField("useRadiusMass", TypeBool, Offset(useRadiusMass, DebrisData));
    declareScalarField("baseRadius", TypeF32, Offset(baseRadius, DebrisData));
    endFieldGroup("Physical Properties");

    beginFieldGroup("Behavior");
    declareScalarField("explodeOnMaxBounce", TypeBool, Offset(explodeOnMaxBounce, DebrisData));
    declareScalarField("staticOnMaxBounce", TypeBool, Offset(staticOnMaxBounce, DebrisData));
    declareScalarField("snapOnMaxBounce", TypeBool, Offset(snapOnMaxBounce, DebrisData));
    declareScalarField("fade", TypeBool, Offset(fade, DebrisData));
    declareScalarField("ignoreWater", TypeBool, Offset(ignoreWater, DebrisData));
    endFieldGroup("Behavior");
}

TSShape* DebrisData::shape() const {
    return static_cast<TSShape*>(shapeResource.getInstance());
}

bool DebrisData::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    resolveIds();
    if (texture && texture[0]) {
        textureHandle.set(texture, KindMesh);
    } else {
        textureHandle = TextureHandle();
    }
    repairValues();
    return true;
}

void DebrisData::resolveIds() {
    for (U32 i = 0; i < EmitterCount; ++i) {
        if (emitters[i] || emitterIds[i] == 0) {
            continue;
        }
        if (!ParticleEmitterData::lookup(emitterIds[i], emitters[i])) {
            Con::logError("DebrisData::onAdd: Invalid packet, bad datablockId(emitter): 0x%x",
                          emitterIds[i]);
        }
    }
    if (!explosion && explosionId != 0) {
        explosion = asExplosionData(Sim::lookupObjectById(explosionId));
        if (!explosion) {
            Con::logError("DebrisData::onAdd: Invalid packet, bad datablockId(particle emitter): "
                          "0x%x",
                          explosionId);
        }
    }
}

// Each value out of its range is replaced, with a warning naming the datablock.
void DebrisData::repairValues() {
    const char* name = getObjectName() ? getObjectName() : "";
    auto warn = [name](const char* field) {
        Con::logWarning("DebrisData(%s)::onAdd: %s invalid", name, field);
    };
    if (velocity < velocityVariance) {
        warn("velocityVariance");
        velocityVariance = velocity;
    }
    if (friction < -10.0f || friction > 10.0f) {
        warn("friction");
        friction = 0.2f;
    }
    if (elasticity < -10.0f || elasticity > 10.0f) {
        warn("elasticity");
        elasticity = 0.2f;
    }
    if (lifetime < 0.0f || lifetime > 1000.0f) {
        warn("lifetime");
        lifetime = 3.0f;
    }
    if (lifetimeVariance < 0.0f || lifetimeVariance > lifetime) {
        warn("lifetimeVariance");
        lifetimeVariance = 0.0f;
    }
    if (U32(numBounces) > 10000u) {
        warn("numBounces");
        numBounces = 3;
    }
    if (bounceVariance < 0 || bounceVariance > numBounces) {
        warn("bounceVariance");
        bounceVariance = 0;
    }
    if (minSpinSpeed < -10000.0f || minSpinSpeed > 10000.0f || minSpinSpeed > maxSpinSpeed) {
        warn("minSpinSpeed");
        minSpinSpeed = maxSpinSpeed - 1.0f;
    }
    if (maxSpinSpeed < -10000.0f || maxSpinSpeed > 10000.0f) {
        warn("maxSpinSpeed");
        maxSpinSpeed = 0.0f;
    }
}

void DebrisData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    stream->write(elasticity);
    stream->write(friction);
    stream->write(numBounces);
    stream->write(bounceVariance);
    stream->write(minSpinSpeed);
    stream->write(maxSpinSpeed);
    stream->writeBoolByte(render2D);
    stream->writeBoolByte(explodeOnMaxBounce);
    stream->writeBoolByte(staticOnMaxBounce);
    stream->writeBoolByte(snapOnMaxBounce);
    stream->write(lifetime);
    stream->write(lifetimeVariance);
    stream->write(minSpinSpeed);
    stream->write(maxSpinSpeed);
    stream->write(velocity);
    stream->write(velocityVariance);
    stream->writeBoolByte(fade);
    stream->writeBoolByte(useRadiusMass);
    stream->write(baseRadius);
    stream->write(gravModifier);
    stream->write(terminalVelocity);
    stream->writeBoolByte(ignoreWater);
    stream->writeSizedString(texture);
    stream->writeSizedString(shapeFile);
    for (U32 i = 0; i < EmitterCount; ++i) {
        writeReference(stream, emitters[i], emitterIds[i]);
    }
    writeReference(stream, explosion, explosionId);
}

void DebrisData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    stream->read(&elasticity);
    stream->read(&friction);
    stream->read(&numBounces);
    stream->read(&bounceVariance);
    stream->read(&minSpinSpeed);
    stream->read(&maxSpinSpeed);
    render2D = readBoolByte(stream);
    explodeOnMaxBounce = readBoolByte(stream);
    staticOnMaxBounce = readBoolByte(stream);
    snapOnMaxBounce = readBoolByte(stream);
    stream->read(&lifetime);
    stream->read(&lifetimeVariance);
    stream->read(&minSpinSpeed);
    stream->read(&maxSpinSpeed);
    stream->read(&velocity);
    stream->read(&velocityVariance);
    fade = readBoolByte(stream);
    useRadiusMass = readBoolByte(stream);
    stream->read(&baseRadius);
    stream->read(&gravModifier);
    stream->read(&terminalVelocity);
    ignoreWater = readBoolByte(stream);
    texture = readText(stream);
    shapeFile = readText(stream);
    for (U32 i = 0; i < EmitterCount; ++i) {
        emitters[i] = nullptr;
        emitterIds[i] = readReference(stream);
    }
    explosion = nullptr;
    explosionId = readReference(stream);
}

bool DebrisData::preloadResources(bool server, char* errorText, U32 errorTextSize) {
    if (!Parent::preloadResources(server, errorText, errorTextSize)) {
        return false;
    }
    if (server || !shapeFile || !shapeFile[0] || shapeResource.getEntry()) {
        return true;
    }
    ResManager* resources = ResManager::get();
    ResourceObject* entry = resources ? resources->acquire(shapeFile, false, false) : nullptr;
    if (!entry || !entry->instance) {
        formatBuffer(errorText, errorTextSize, "DebrisData::load: Couldn't load shape \"%s\"",
                     shapeFile);
        return false;
    }
    shapeResource.assign(entry);
    // An instance loads the shape's materials.
    TSShapeInstance materials(entry, true);
    return true;
}
