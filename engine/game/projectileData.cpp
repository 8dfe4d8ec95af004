// ProjectileData: its fields with their validators, the resolution of received ids, the
// stream to clients and the preload of its shape and decals.
#include "game/projectile.h"

#include "audio/audioProfile.h"
#include "console/consoleTypes.h"
#include "console/dataBlockFields.h"
#include "console/sim.h"
#include "console/validators.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "game/decalData.h"
#include "game/explosion.h"
#include "game/particleEmitterData.h"
#include "game/splashData.h"
#include "math/mScalar.h"
#include "math/mathTypes.h"
#include "platform/platformString.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

// Describes what a kind of projectile is made of and brings that description from server to
// client. One table drives both script registration and the stream, so packing and unpacking
// cannot disagree on the order. References travel as ids: unpackFromStream fills the id members,
// onAdd turns most of them into pointers, and preloadResources resolves the decals and loads the
// shape. Projectile relies on the results, namely the sequence indices, the decals packed at the
// front and the pointers, which stay null when an id could not be resolved.
IMPLEMENT_CO_DATABLOCK(ProjectileData);
IMPLEMENT_DATABLOCK_PTR_TYPE(ProjectileData);

namespace {

constexpr F32 ProjectileDataLightRadiusRange = 20.0f;
constexpr U32 ProjectileDataLightRadiusBits = 8;
constexpr U32 ProjectileDataLightColorBits = 7;

FRangeValidator ProjectileDataLightRadiusValidator(1.0f, 20.0f);
FRangeValidator MuzzleVelocityValidator(0.0f, 10000.0f);
// The upper bound below 1 makes every bounce lose some speed, since Projectile::bounce multiplies
// the whole velocity by this value.
FRangeValidator ElasticityValidator(0.0f, 0.999f);
FRangeValidator UnitValidator(0.0f, 1.0f);
// The factor 32 is the length of a tick in milliseconds. The limit of 4095 is the largest number
// that fits in 12 bits, and that many ticks last about 131 seconds.
IRangeValidatorScaled TicksValidator(32, 0, 4095);

// Brings each channel into 0 to 1, the range that a colour sent as unit values can carry.
ColorF projectileDataClamped(const ColorF& color) {
    return ColorF(Math::clampUnit(color.red), Math::clampUnit(color.green),
                  Math::clampUnit(color.blue), Math::clampUnit(color.alpha));
}

} // namespace

ProjectileData::ProjectileData() = default;
ProjectileData::~ProjectileData() = default;

// The class is checked before the static cast, which would otherwise accept any object. Subclasses
// pass; null, or an object without a class record, gives null.
ProjectileData* asProjectileData(SimObject* object) {
    if (!object || !object->getClassRep() ||
        !object->getClassRep()->isClassOrSubclassOf(ProjectileData::getStaticClassRep())) {
        return nullptr;
    }
    return static_cast<ProjectileData*>(object);
}

// ---- Fields ---------------------------------------------------------------------------------
//
// Registration follows the list; the stream follows the steps: the shape, the scale when it
// is not 1, the references, the light behind hasLight and the water light behind
// hasWaterLight, the ticks in TickBits (clamped to them) and the ballistic floats behind
// isBallistic.

namespace {

typedef ProjectileData Shot;
typedef DataBlockField::Wire W;

// These steps have names because each is used twice, by the flag itself and by the fields that
// depend on it. A flag needs a lower step than its dependents, as 11 has against 12 and 13, so
// that the reader knows the flag before it decides whether they follow.
constexpr U8 HasLightStep = 11;
constexpr U8 HasWaterLightStep = 14;
constexpr U8 IsBallisticStep = 19;

// Ties a pointer that scripts set to the id member that receives it from the network. Both offsets
// must belong to the same reference, or resolveIds would look up the wrong object.
DataBlockField shotReference(const char* name, const S32& type, U32 offset, U32 idOffset, U8 step) {
    return dataBlockField(name, type, offset).referenceSent(step, idOffset);
}

// The validator applies to values from scripts, while the bit count limits what is sent; a wider
// tick range needs both changed together.
DataBlockField shotTicks(const char* name, U32 offset, U8 step) {
    return dataBlockField(name, TypeS32, offset)
        .sent(W::ClampedBits, step)
        .inBits(Shot::TickBits)
        .validatedBy(&TicksValidator);
}

// A projectile that is not ballistic saves these three floats in the stream. That is harmless
// because moveOneTick reads them only when isBallistic is set.
DataBlockField shotBallistic(const char* name, U32 offset, TypeValidator* validator, U8 step) {
    return dataBlockField(name, TypeF32, offset)
        .sent(W::F32, step)
        .behind(IsBallisticStep)
        .validatedBy(validator);
}

// Position in the list and step number are independent: gravityMod stands last of the ballistic
// fields, yet its step 20 sends it ahead of 21 and 22. Fields without a step, velInheritFactor and
// muzzleVelocity, are not sent at all, and turnToCamera is sent without being open to scripts. A
// new field needs a step no other entry uses, and changing one alters the stream for both ends.
const DataBlockField ProjectileFields[] = {
    shotReference("particleEmitter", TypeParticleEmitterDataPtr, Offset(particleEmitter, Shot),
                  Offset(particleEmitterId, Shot), 4),
    shotReference("particleWaterEmitter", TypeParticleEmitterDataPtr,
                  Offset(particleWaterEmitter, Shot), Offset(particleWaterEmitterId, Shot), 5),
    dataBlockField("projectileShapeName", TypeFilename, Offset(projectileShapeName, Shot))
        .sent(W::TextAnyCase, 1),
    dataBlockField("scale", TypePoint3F, Offset(scale, Shot)).sent(W::Point, 3).whenChanged(),
    shotReference("sound", TypeAudioProfilePtr, Offset(sound, Shot), Offset(soundId, Shot), 9),
    shotReference("explosion", TypeExplosionDataPtr, Offset(explosion, Shot),
                  Offset(explosionId, Shot), 6),
    shotReference("waterExplosion", TypeExplosionDataPtr, Offset(waterExplosion, Shot),
                  Offset(waterExplosionId, Shot), 7),
    shotReference("splash", TypeSplashDataPtr, Offset(splash, Shot), Offset(splashId, Shot), 8),
    shotReference("decals", TypeDecalDataPtr, Offset(decals, Shot), Offset(decalIds, Shot), 10)
        .clearingBlockWhenRead()
        .elements(Shot::DecalCount),
    dataBlockField("hasLight", TypeBool, Offset(hasLight, Shot)).sent(W::Bool, HasLightStep),
    dataBlockField("lightRadius", TypeF32, Offset(lightRadius, Shot))
        .sent(W::UnitOfRange, 12)
        .inBits(ProjectileDataLightRadiusBits)
        .scaledBy(ProjectileDataLightRadiusRange, ProjectileDataLightRadiusRange)
        .behind(HasLightStep)
        .validatedBy(&ProjectileDataLightRadiusValidator),
    dataBlockField("lightColor", TypeColorF, Offset(lightColor, Shot))
        .sent(W::UnitRgb, 13)
        .inBits(ProjectileDataLightColorBits)
        .behind(HasLightStep),
    dataBlockField("hasWaterLight", TypeBool, Offset(hasWaterLight, Shot))
        .sent(W::Bool, HasWaterLightStep),
    dataBlockField("waterLightColor", TypeColorF, Offset(waterLightColor, Shot))
        .sent(W::UnitRgb, 15)
        .inBits(ProjectileDataLightColorBits)
        .behind(HasWaterLightStep),
    dataBlockField("isBallistic", TypeBool, Offset(isBallistic, Shot))
        .sent(W::Bool, IsBallisticStep),
    dataBlockField("velInheritFactor", TypeF32, Offset(velInheritFactor, Shot))
        .validatedBy(&ProjectileDataLightRadiusValidator),
    dataBlockField("muzzleVelocity", TypeF32, Offset(muzzleVelocity, Shot))
        .validatedBy(&MuzzleVelocityValidator),
    shotTicks("lifetime", Offset(lifetime, Shot), 16),
    shotTicks("armingDelay", Offset(armingDelay, Shot), 17),
    shotTicks("fadeDelay", Offset(fadeDelay, Shot), 18),
    shotBallistic("bounceElasticity", Offset(bounceElasticity, Shot), &ElasticityValidator, 21),
    shotBallistic("bounceFriction", Offset(bounceFriction, Shot), &UnitValidator, 22),
    shotBallistic("gravityMod", Offset(gravityMod, Shot), &UnitValidator, 20),
    dataBlockWireOnly(Offset(turnToCamera, Shot)).sent(W::Bool, 2),
};

// Supplies an object holding the initial values from the class, such as a scale of 1 1 1, as the
// list's defaults. Being a static inside a function, it is built on the first call and not while
// the list itself is initialised.
const void* projectileDefaults() {
    // Made once and never destroyed: it is no registered object.
    static const ProjectileData* const standard = new ProjectileData;
    return standard;
}

const DataBlockFieldList ProjectileFieldList = {
    ProjectileFields, sizeof(ProjectileFields) / sizeof(ProjectileFields[0]), projectileDefaults};

} // namespace

void ProjectileData::registerFields() {
    Parent::registerFields();
    declareFieldList(ProjectileFieldList);
}

// The cast is unchecked, so shapeResource must never be given anything but a TSShape.
TSShape* ProjectileData::shape() const {
    return static_cast<TSShape*>(shapeResource.getInstance());
}

// On a server the ids are normally 0 and the pointers set by script, so resolveIds changes nothing
// there. A reference that cannot be found is logged but does not fail the add.
bool ProjectileData::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    resolveIds();
    lightColor = projectileDataClamped(lightColor);
    return true;
}

// A pointer already set wins over its id, and id 0 means that no reference was given. After a
// failed lookup the pointer stays null, which is why the projectile tests its explosion and sound
// before using them.
void ProjectileData::resolveIds() {
    auto emitter = [](ParticleEmitterData*& out, SimObjectId id, const char* what) {
        if (!out && id != 0 && !ParticleEmitterData::lookup(id, out)) {
            Con::logError("ProjectileData::onAdd: Invalid packet, bad datablockId(%s): %d", what,
                          S32(id));
        }
    };
    emitter(particleEmitter, particleEmitterId, "particleEmitter");
    emitter(particleWaterEmitter, particleWaterEmitterId, "particleWaterEmitter");
    auto boom = [](ExplosionData*& out, SimObjectId id, const char* what) {
        // The lookup result is assigned inside the condition, so the message appears only when an
        // id was given and led to no ExplosionData.
        if (!out && id != 0 && !(out = asExplosionData(Sim::lookupObjectById(id)))) {
            Con::logError("ProjectileData::onAdd: Invalid packet, bad datablockId(%s): %d", what,
                          S32(id));
        }
    };
    boom(explosion, explosionId, "explosion");
    boom(waterExplosion, waterExplosionId, "waterExplosion");
    if (!splash && splashId != 0 && !(splash = asSplashData(Sim::lookupObjectById(splashId)))) {
        Con::logError("ProjectileData::onAdd: Invalid packet, bad datablockId(splash): %d",
                      S32(splashId));
    }
    if (!sound && soundId != 0 && !(sound = AudioProfile::lookup(soundId))) {
        Con::logError("ProjectileData::onAdd: Invalid packet, bad datablockid(sound): %d",
                      S32(soundId));
    }
}

// The parent's part goes first here and in unpackFromStream. The stream carries no names to
// resynchronise on, so both must keep that order.
void ProjectileData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(ProjectileFieldList, this, stream);
}

// References arrive as bare ids; the pointers are not usable until onAdd and preload have run.
void ProjectileData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(ProjectileFieldList, this, stream);
}

// A bad decal id is only logged, while a shape that cannot be loaded fails the preload and leaves
// its reason in errorText.
bool ProjectileData::preloadResources(bool server, char* errorText, U32 errorTextSize) {
    if (!Parent::preloadResources(server, errorText, errorTextSize)) {
        return false;
    }
    resolveDecals(server);
    return loadShape(errorText, errorTextSize);
}

// Received decal ids are looked up; clients keep the set ones, in order, at the front.
void ProjectileData::resolveDecals(bool server) {
    for (U32 i = 0; i < DecalCount; ++i) {
        if (decals[i] || decalIds[i] == 0) {
            continue;
        }
        decals[i] = asDecalData(Sim::lookupObjectById(decalIds[i]));
        if (!decals[i]) {
            Con::logError("ProjectileData::preload Invalid packet, bad datablockId(decals): 0x%x",
                          decalIds[i]);
        }
    }
    // The server keeps its decals in the slots the script chose and leaves decalCount alone, since
    // decals are placed only on clients.
    if (server) {
        return;
    }
    // Counting restarts at 0, so a repeated preload gives the same result. Slots holding A, none,
    // B, none, none, C become A, B, C with a count of 3.
    decalCount = 0;
    for (U32 i = 0; i < DecalCount; ++i) {
        if (decals[i]) {
            DecalData* kept = decals[i];
            const SimObjectId keptId = decalIds[i];
            // The slot is emptied before the decal is written to its new place. For a decal
            // already in the right slot both are the same, and the other order would erase it. The
            // id moves along, so that each pair stays matched.
            decals[i] = nullptr;
            decalIds[i] = 0;
            decals[decalCount] = kept;
            decalIds[decalCount] = keptId;
            ++decalCount;
        }
    }
}

bool ProjectileData::loadShape(char* errorText, U32 errorTextSize) {
    // Reset first, so that no early return leaves indices belonging to another shape.
    activateSequence = -1;
    maintainSequence = -1;
    // Having no shape is allowed: such a projectile may still show trails, light and sound, and
    // the preload succeeds.
    if (!projectileShapeName || !projectileShapeName[0]) {
        return true;
    }
    // A shape that is already held is not acquired again, but its sequences are still looked up
    // below because the indices were just reset.
    if (!shapeResource.getEntry()) {
        ResManager* resources = ResManager::get();
        ResourceObject* entry =
            resources ? resources->acquire(projectileShapeName, false, false) : nullptr;
        // An entry without an instance was found but could not be read as a shape; it counts as a
        // failure, since the code below dereferences the shape.
        if (!entry || !entry->instance) {
            formatBuffer(errorText, errorTextSize,
                         "ProjectileData::load: Couldn't load shape \"%s\"", projectileShapeName);
            return false;
        }
        shapeResource.assign(entry);
        // An instance loads the shape's materials.
        TSShapeInstance materials(entry, true);
    }
    const TSShape* loaded = shape();
    // Neither sequence is required. Projectile starts a thread only for an index of 0 or more, so
    // -1 simply means that part of the animation is left out.
    activateSequence = loaded->indexOfSequence(loaded->indexOfName(internString("activate")));
    maintainSequence = loaded->indexOfSequence(loaded->indexOfName(internString("maintain")));
    return true;
}
