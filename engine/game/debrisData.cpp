// DebrisData: its fields, the repair of values out of range, the stream to clients and the
// client preload of its shape.
#include "game/debris.h"

#include "console/consoleTypes.h"
#include "console/dataBlockFields.h"
#include "console/sim.h"
#include "core/log.h"
#include "game/explosion.h"
#include "game/particleEmitterData.h"
#include "platform/platformString.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

// Holds the settings that pieces of debris share and carries them from server to client. One field
// list drives script registration, packing and unpacking, so both directions follow the same
// layout. A received block carries ids in place of pointers; onAdd looks them up, sets the texture
// and pulls values back into range. The shape comes separately, in the client's preload, and each
// piece then takes its box and its own instance from it.
IMPLEMENT_CO_DATABLOCK(DebrisData);
IMPLEMENT_DATABLOCK_PTR_TYPE(DebrisData);

// The class check makes the static_cast valid; an object without a class rep also gives null.
DebrisData* asDebrisData(SimObject* object) {
    if (!object || !object->getClassRep() ||
        !object->getClassRep()->isClassOrSubclassOf(DebrisData::getStaticClassRep())) {
        return nullptr;
    }
    return static_cast<DebrisData*>(object);
}

// ---- Fields ---------------------------------------------------------------------------------
//
// Registration follows the list, in its groups; the stream follows the steps: the bounce and
// spin values, the flags in whole bytes, the lifetimes, the spin speeds a second time, the
// velocities, the mass and gravity, the texts and the references.

namespace {

typedef DebrisData Deb;
typedef DataBlockField::Wire W;

// The step is the place in the stream, independent of the place in the list: elasticity goes at 1,
// while texture, listed first, goes at 23.
DataBlockField debrisFloat(const char* name, U32 offset, U8 step) {
    return dataBlockField(name, TypeF32, offset).sent(W::F32, step);
}

DataBlockField debrisFlag(const char* name, U32 offset, U8 step) {
    return dataBlockField(name, TypeBool, offset).sent(W::BoolByte, step);
}

// resolveIds fills a reference only while its pointer is null, so emitters and explosion clear
// theirs when read; a block received again would otherwise keep its old targets. Renumbering a
// step changes the wire format for both peers.
const DataBlockField DebrisFields[] = {
    dataBlockGroup("Display"),
    dataBlockField("texture", TypeString, Offset(texture, Deb)).sent(W::TextAnyCase, 23),
    dataBlockField("shapeFile", TypeFilename, Offset(shapeFile, Deb)).sent(W::TextAnyCase, 24),
    debrisFlag("render2D", Offset(render2D, Deb), 7),
    dataBlockGroupEnd("Display"),

    dataBlockGroup("Datablocks"),
    dataBlockField("emitters", TypeParticleEmitterDataPtr, Offset(emitters, Deb))
        .referenceSent(25, Offset(emitterIds, Deb))
        .clearingBlockWhenRead()
        .elements(Deb::EmitterCount),
    dataBlockField("explosion", TypeExplosionDataPtr, Offset(explosion, Deb))
        .referenceSent(26, Offset(explosionId, Deb))
        .clearingBlockWhenRead(),
    dataBlockGroupEnd("Datablocks"),

    dataBlockGroup("Physical Properties"),
    debrisFloat("elasticity", Offset(elasticity, Deb), 1),
    debrisFloat("friction", Offset(friction, Deb), 2),
    dataBlockField("numBounces", TypeS32, Offset(numBounces, Deb)).sent(W::S32, 3),
    dataBlockField("bounceVariance", TypeS32, Offset(bounceVariance, Deb)).sent(W::S32, 4),
    debrisFloat("minSpinSpeed", Offset(minSpinSpeed, Deb), 5),
    debrisFloat("maxSpinSpeed", Offset(maxSpinSpeed, Deb), 6),
    debrisFloat("gravModifier", Offset(gravModifier, Deb), 20),
    debrisFloat("terminalVelocity", Offset(terminalVelocity, Deb), 21),
    debrisFloat("velocity", Offset(velocity, Deb), 15),
    debrisFloat("velocityVariance", Offset(velocityVariance, Deb), 16),
    debrisFloat("lifetime", Offset(lifetime, Deb), 11),
    debrisFloat("lifetimeVariance", Offset(lifetimeVariance, Deb), 12),
    debrisFlag("useRadiusMass", Offset(useRadiusMass, Deb), 18),
    debrisFloat("baseRadius", Offset(baseRadius, Deb), 19),
    dataBlockGroupEnd("Physical Properties"),

    dataBlockGroup("Behavior"),
    debrisFlag("explodeOnMaxBounce", Offset(explodeOnMaxBounce, Deb), 8),
    debrisFlag("staticOnMaxBounce", Offset(staticOnMaxBounce, Deb), 9),
    debrisFlag("snapOnMaxBounce", Offset(snapOnMaxBounce, Deb), 10),
    debrisFlag("fade", Offset(fade, Deb), 17),
    debrisFlag("ignoreWater", Offset(ignoreWater, Deb), 22),
    dataBlockGroupEnd("Behavior"),

    // The spin speeds travel twice; peers read both.
    dataBlockWireOnly(Offset(minSpinSpeed, Deb)).sent(W::F32, 13),
    dataBlockWireOnly(Offset(maxSpinSpeed, Deb)).sent(W::F32, 14),
};

// No field travels as a change from the default, so the list needs none.
const DataBlockFieldList DebrisFieldList = {
    DebrisFields, sizeof(DebrisFields) / sizeof(DebrisFields[0]), nullptr};

} // namespace

void DebrisData::registerFields() {
    Parent::registerFields();
    declareFieldList(DebrisFieldList);
}

TSShape* DebrisData::shape() const {
    return static_cast<TSShape*>(shapeResource.getInstance());
}

bool DebrisData::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    resolveIds();
    // An empty name resets the handle, and drawBillboard binds texture 0 for a null one.
    if (texture && texture[0]) {
        textureHandle.set(texture, KindMesh);
    } else {
        textureHandle = TextureHandle();
    }
    repairValues();
    return true;
}

void DebrisData::resolveIds() {
    // A pointer that is already set wins over a received id, and an id of 0 means no reference. An
    // id that finds nothing is logged and the add goes on.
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
    // Keeps the launch speed from being rolled below zero: velocity 5 with variance 8 becomes 5
    // and 5, a speed of 0 to 10.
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
    // Repaired first because it bounds the variance below: a lifetime of 1500 with a variance of 5
    // becomes 3, and then 5 is too large and becomes 0.
    if (lifetime < 0.0f || lifetime > 1000.0f) {
        warn("lifetime");
        lifetime = 3.0f;
    }
    if (lifetimeVariance < 0.0f || lifetimeVariance > lifetime) {
        warn("lifetimeVariance");
        lifetimeVariance = 0.0f;
    }
    // The unsigned cast catches negatives in the same test, as -1 becomes 4294967295. With the
    // variance then held to at most numBounces, the count rolled in a piece's onAdd does not start
    // below 0: 3 and 3 give 0 to 6.
    if (U32(numBounces) > 10000u) {
        warn("numBounces");
        numBounces = 3;
    }
    if (bounceVariance < 0 || bounceVariance > numBounces) {
        warn("bounceVariance");
        bounceVariance = 0;
    }
    // A reversed range is closed to one unit under the maximum: 50 and 20 become 19 and 20, so
    // spinRange in rollLaunch is positive again.
    if (minSpinSpeed < -10000.0f || minSpinSpeed > 10000.0f || minSpinSpeed > maxSpinSpeed) {
        warn("minSpinSpeed");
        minSpinSpeed = maxSpinSpeed - 1.0f;
    }
    if (maxSpinSpeed < -10000.0f || maxSpinSpeed > 10000.0f) {
        warn("maxSpinSpeed");
        maxSpinSpeed = 0.0f;
    }
}

// Must mirror unpackFromStream, the parent's part first and then the list, since a bit stream is
// read back in the order it was written.
void DebrisData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(DebrisFieldList, this, stream);
}

void DebrisData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(DebrisFieldList, this, stream);
}

bool DebrisData::preloadResources(bool server, char* errorText, U32 errorTextSize) {
    if (!Parent::preloadResources(server, errorText, errorTextSize)) {
        return false;
    }
    // A server loads no shape, a block may do without one, and a shape already held is not
    // acquired again, so the preload can be repeated.
    if (server || !shapeFile || !shapeFile[0] || shapeResource.getEntry()) {
        return true;
    }
    ResManager* resources = ResManager::get();
    ResourceObject* entry = resources ? resources->acquire(shapeFile, false, false) : nullptr;
    // An entry without an instance fails just like no entry, because rollLaunch tests only the
    // entry before it reads the shape's bounds.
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
