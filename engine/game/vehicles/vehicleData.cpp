// VehicleData: fields, the stream to clients and the preload that resolves received
// sounds and emitters.
#include "game/vehicles/vehicleData.h"

#include "audio/audioProfile.h"
#include "console/consoleTypes.h"
#include "console/dataBlockFields.h"
#include "console/sim.h"
#include "core/log.h"
#include "game/particleEmitterData.h"
#include "math/mathTypes.h"

// Describes the vehicle datablock's fields in a single table and uses that table for console
// registration, packing and unpacking. A client receives ids in place of sound and emitter
// pointers; preloadResources later looks up the body sounds and emitters, so their pointers are
// not to be relied on between unpacking and preload. The parent's part goes first in each of these
// steps, and on the stream both ends must keep that order. damageAreaCount turns a float field
// into a bound for array loops.
IMPLEMENT_CONOBJECT(VehicleData);
IMPLEMENT_DATABLOCK_PTR_TYPE(VehicleData);

namespace {

// An emitter still unresolved but named by id is looked up; a wrong id is reported and
// leaves the reference empty.
void resolveEmitter(ParticleEmitterData*& emitter, SimObjectId id, const char* field) {
    // A pointer that is already set is kept, and id 0 means that no emitter was named.
    if (emitter || id == 0) {
        return;
    }
    emitter = asParticleEmitterData(Sim::lookupObjectById(id));
    // The failure is only logged: preload still succeeds, and the vehicle runs without that
    // emitter.
    if (!emitter) {
        Con::logError("VehicleData::preload Invalid packet, bad datablockId(%s): 0x%x", field,
                      U32(id));
    }
}

} // namespace

// Vehicles cast a dynamic shadow from shadow level 0.2 on, a blob below 0.7.
VehicleData::VehicleData() {
    // These members are inherited, so their new defaults are assigned here instead of beside a
    // declaration.
    drag = 0.7f;
    density = 4.0f;
    shadowOffLevel = 0.2f;
    shadowBlobLevel = 0.7f;
}

U32 VehicleData::damageAreaCount() const {
    // The negated test sends NaN to 0 along with zero and negative values; NaN and large negatives
    // must not reach the unsigned cast below.
    if (!(numDmgEmitterAreas > 0.0f)) {
        return 0;
    }
    // The upper bound is checked before the cast, so a huge value cannot overflow it: 1.5 gives 1
    // area, while 2.0 and 50.0 both give 2.
    return numDmgEmitterAreas >= F32(DamageOffsetCount) ? DamageOffsetCount
                                                        : U32(numDmgEmitterAreas);
}

// ---- Fields ---------------------------------------------------------------------------------
//
// Registration follows the list; the stream follows the steps: the body's floats and
// sounds, the steering, drag and collision floats, the jets, the camera, the dust, the
// splash velocities, the water sounds, the emitters, each damage offset and tolerance, and
// the splash and collision damage floats.

namespace {

typedef VehicleData Veh;
typedef DataBlockField::Wire W;

DataBlockField vehicleFloat(const char* name, U32 offset, U8 step) {
    return dataBlockField(name, TypeF32, offset).sent(W::F32, step);
}

// Two offsets are worked out for one sound: the pointer's slot in body and the matching slot in
// bodyId, where the received id waits for preload. For HardImpactSound, index 1, each lies one
// element past its array's start.
DataBlockField vehicleBodySound(const char* name, U32 index, U8 step) {
    return dataBlockField(name, TypeAudioProfilePtr,
                          U32(Offset(body, Veh) + index * sizeof(AudioProfile*)))
        .referenceSent(step, U32(Offset(bodyId, Veh) + index * sizeof(SimObjectId)))
        .clearingBlockWhenRead();
}

// The last number of a sent entry is its step on the stream. The steps run from 1 to 46, each used
// once, so jetForce registers first but travels at step 17, after massBox at 16. A new sent field
// needs a free step, and changing a step changes the stream for both ends. The two wire-only
// entries at the end carry element 1 of damageEmitterOffset and of damageLevelTolerance, right
// after each element 0 at steps 39 and 41.
const DataBlockField VehicleFields[] = {
    vehicleFloat("jetForce", Offset(jetForce, Veh), 17),
    vehicleFloat("jetEnergyDrain", Offset(jetEnergyDrain, Veh), 18),
    vehicleFloat("minJetEnergy", Offset(minJetEnergy, Veh), 19),
    dataBlockField("massCenter", TypePoint3F, Offset(massCenter, Veh)).sent(W::Point, 15),
    dataBlockField("massBox", TypePoint3F, Offset(massBox, Veh)).sent(W::Point, 16),
    vehicleFloat("bodyRestitution", Offset(bodyRestitution, Veh), 1),
    vehicleFloat("bodyFriction", Offset(bodyFriction, Veh), 2),
    vehicleBodySound("softImpactSound", Veh::SoftImpactSound, 3),
    vehicleBodySound("hardImpactSound", Veh::HardImpactSound, 4),
    vehicleFloat("minImpactSpeed", Offset(minImpactSpeed, Veh), 5),
    vehicleFloat("softImpactSpeed", Offset(softImpactSpeed, Veh), 6),
    vehicleFloat("hardImpactSpeed", Offset(hardImpactSpeed, Veh), 7),
    vehicleFloat("minRollSpeed", Offset(minRollSpeed, Veh), 8),
    vehicleFloat("maxSteeringAngle", Offset(maxSteeringAngle, Veh), 9),
    vehicleFloat("maxDrag", Offset(maxDrag, Veh), 10),
    vehicleFloat("minDrag", Offset(minDrag, Veh), 11),
    dataBlockField("integration", TypeS32, Offset(integration, Veh)).sent(W::S32, 12),
    vehicleFloat("collisionTol", Offset(collisionTol, Veh), 13),
    vehicleFloat("contactTol", Offset(contactTol, Veh), 14),
    dataBlockField("cameraRoll", TypeBool, Offset(cameraRoll, Veh)).sent(W::Bool, 20),
    vehicleFloat("cameraLag", Offset(cameraLag, Veh), 21),
    vehicleFloat("cameraDecay", Offset(cameraDecay, Veh), 22),
    vehicleFloat("cameraOffset", Offset(cameraOffset, Veh), 23),
    dataBlockField("dustEmitter", TypeParticleEmitterDataPtr, Offset(dustEmitter, Veh))
        .referenceSent(36, Offset(dustEmitterId, Veh))
        .clearingBlockWhenRead(),
    vehicleFloat("triggerDustHeight", Offset(triggerDustHeight, Veh), 24),
    vehicleFloat("dustHeight", Offset(dustHeight, Veh), 25),
    dataBlockField("damageEmitter", TypeParticleEmitterDataPtr, Offset(damageEmitter, Veh))
        .referenceSent(37, Offset(damageEmitterId, Veh))
        .clearingBlockWhenRead()
        .elements(Veh::DamageEmitterCount),
    dataBlockField("splashEmitter", TypeParticleEmitterDataPtr, Offset(splashEmitter, Veh))
        .referenceSent(38, Offset(splashEmitterId, Veh))
        .clearingBlockWhenRead()
        .elements(Veh::SplashEmitterCount),
    // Each element of the offsets and tolerances travels at a step of its own.
    dataBlockField("damageEmitterOffset", TypePoint3F, Offset(damageEmitterOffset, Veh))
        .sent(W::Point, 39)
        .elements(Veh::DamageOffsetCount),
    dataBlockField("damageLevelTolerance", TypeF32, Offset(damageLevelTolerance, Veh))
        .sent(W::F32, 41)
        .elements(Veh::DamageLevelCount),
    vehicleFloat("numDmgEmitterAreas", Offset(numDmgEmitterAreas, Veh), 26),
    vehicleFloat("splashFreqMod", Offset(splashFreqMod, Veh), 43),
    vehicleFloat("splashVelEpsilon", Offset(splashVelEpsilon, Veh), 44),
    vehicleFloat("exitSplashSoundVelocity", Offset(exitSplashSoundVelocity, Veh), 27),
    vehicleFloat("softSplashSoundVelocity", Offset(softSplashSoundVelocity, Veh), 28),
    vehicleFloat("mediumSplashSoundVelocity", Offset(mediumSplashSoundVelocity, Veh), 29),
    vehicleFloat("hardSplashSoundVelocity", Offset(hardSplashSoundVelocity, Veh), 30),
    Veh::waterSoundField(Veh::ExitWater, 31),
    Veh::waterSoundField(Veh::ImpactWaterEasy, 32),
    Veh::waterSoundField(Veh::ImpactWaterMedium, 33),
    Veh::waterSoundField(Veh::ImpactWaterHard, 34),
    Veh::waterSoundField(Veh::WaterWake, 35),
    vehicleFloat("collDamageThresholdVel", Offset(collDamageThresholdVel, Veh), 45),
    vehicleFloat("collDamageMultiplier", Offset(collDamageMultiplier, Veh), 46),
    dataBlockWireOnly(U32(Offset(damageEmitterOffset, Veh) + sizeof(Point3F))).sent(W::Point, 40),
    dataBlockWireOnly(U32(Offset(damageLevelTolerance, Veh) + sizeof(F32))).sent(W::F32, 42),
};

// The second elements are listed by hand at steps 40 and 42, so without this check a larger count
// would compile and leave the extra elements without a step.
static_assert(VehicleData::DamageOffsetCount == 2 && VehicleData::DamageLevelCount == 2,
              "each offset and tolerance has its step in the list");
// The water sounds are listed one by one at steps 31 to 35; a sixth would need its own entry and
// step.
static_assert(VehicleData::WaterSoundCount == 5, "each water sound has its place in the list");

// No field travels as a change from the default, so the list needs none.
const DataBlockFieldList VehicleFieldList = {
    VehicleFields, sizeof(VehicleFields) / sizeof(VehicleFields[0]), nullptr};

} // namespace

void VehicleData::registerFields() {
    Parent::registerFields();
    declareFieldList(VehicleFieldList);
}

void VehicleData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(VehicleFieldList, this, stream);
}

void VehicleData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(VehicleFieldList, this, stream);
    takeReceivedWaterSounds();
}

bool VehicleData::preloadResources(bool server, char* errorText, U32 errorTextSize) {
    if (!Parent::preloadResources(server, errorText, errorTextSize)) {
        return false;
    }
    // Body sounds are looked up on clients only, and no error is logged here if that fails. The
    // emitters below are resolved on both sides and report a bad id.
    if (!server) {
        for (U32 i = 0; i < BodySoundCount; ++i) {
            if (!body[i] && bodyId[i] != 0) {
                body[i] = AudioProfile::lookup(bodyId[i]);
            }
        }
    }
    resolveEmitter(dustEmitter, dustEmitterId, "dustEmitter");
    for (U32 i = 0; i < DamageEmitterCount; ++i) {
        resolveEmitter(damageEmitter[i], damageEmitterId[i], "damageEmitter");
    }
    for (U32 i = 0; i < SplashEmitterCount; ++i) {
        resolveEmitter(splashEmitter[i], splashEmitterId[i], "splashEmitter");
    }
    return true;
}
