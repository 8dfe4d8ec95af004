// FlyingVehicleData: fields, the stream after the vehicle datablock's, and the preload that
// resolves sounds and emitters and finds the jet nodes.
#include "game/vehicles/flyingVehicle.h"

#include "audio/audioProfile.h"
#include "console/consoleTypes.h"
#include "console/dataBlockFields.h"
#include "console/sim.h"
#include "game/particleEmitterData.h"

// Describes the flying vehicle's datablock to the console and the network through one table, then
// completes it at load. Each entry pairs a script name and member offset with a stream step, so
// registering, packing and unpacking share the same list. Sounds and emitters cross the stream as
// object ids, which the client's preload turns into pointers. The preload also fills the node
// indices and top speed that the frame code reads.
IMPLEMENT_CO_DATABLOCK(FlyingVehicleData);
IMPLEMENT_DATABLOCK_PTR_TYPE(FlyingVehicleData);

namespace {

typedef FlyingVehicleData Flying;

// Both backward jets use the one node name.
const char* const JetNodeNames[Flying::JetNodeCount] = {
    "JetNozzle0", "JetNozzle1", "JetNozzleX", "JetNozzleX", "JetNozzle2",
    "JetNozzle3", "contrail0",  "contrail1",  "contrail2",  "contrail3",
};

} // namespace

FlyingVehicleData::FlyingVehicleData() {
    maxSteeringAngle = 3.1415927f;
    // -1 stands for no node until the preload has searched the shape.
    for (S32& node : jetNode) {
        node = -1;
    }
}

// ---- Fields ---------------------------------------------------------------------------------
//
// Registration follows the list; the stream follows the steps: the sounds, the jet
// emitters, then the floats.

namespace {

typedef DataBlockField::Wire W;

// The step sets the field's place in the stream, independent of its place in the list:
// maneuveringForce is listed third but travels seventh.
DataBlockField flyingFloat(const char* name, U32 offset, U8 step) {
    return dataBlockField(name, TypeF32, offset).sent(W::F32, step);
}

// Scripts set the pointer, while the id is what travels. The index moves each offset by its own
// element size, so engineSound, with index 1, lands one pointer into sound and one SimObjectId
// into soundId.
DataBlockField flyingSound(const char* name, U32 index, U8 step) {
    return dataBlockField(name, TypeAudioProfilePtr,
                          U32(Offset(sound, Flying) + index * sizeof(AudioProfile*)))
        .referenceSent(step, U32(Offset(soundId, Flying) + index * sizeof(SimObjectId)))
        .clearingBlockWhenRead();
}

DataBlockField flyingJet(const char* name, U32 index, U8 step) {
    return dataBlockField(name, TypeParticleEmitterDataPtr,
                          U32(Offset(jetEmitter, Flying) + index * sizeof(ParticleEmitterData*)))
        .referenceSent(step, U32(Offset(jetEmitterId, Flying) + index * sizeof(SimObjectId)))
        .clearingBlockWhenRead();
}

// Steps 1 to 21 are each used once. Renumbering one changes the stream layout, so both ends must
// have the same table.
const DataBlockField FlyingFields[] = {
    flyingSound("jetSound", 0, 1),
    flyingSound("engineSound", 1, 2),
    flyingFloat("maneuveringForce", Offset(maneuveringForce, Flying), 7),
    flyingFloat("horizontalSurfaceForce", Offset(horizontalSurfaceForce, Flying), 8),
    flyingFloat("verticalSurfaceForce", Offset(verticalSurfaceForce, Flying), 9),
    flyingFloat("autoInputDamping", Offset(autoInputDamping, Flying), 10),
    flyingFloat("steeringForce", Offset(steeringForce, Flying), 11),
    flyingFloat("steeringRollForce", Offset(steeringRollForce, Flying), 12),
    flyingFloat("rollForce", Offset(rollForce, Flying), 13),
    flyingFloat("autoAngularForce", Offset(autoAngularForce, Flying), 14),
    flyingFloat("rotationalDrag", Offset(rotationalDrag, Flying), 15),
    flyingFloat("autoLinearForce", Offset(autoLinearForce, Flying), 16),
    flyingFloat("maxAutoSpeed", Offset(maxAutoSpeed, Flying), 17),
    flyingFloat("hoverHeight", Offset(hoverHeight, Flying), 18),
    flyingFloat("createHoverHeight", Offset(createHoverHeight, Flying), 19),
    flyingJet("forwardJetEmitter", 0, 3),
    flyingJet("backwardJetEmitter", 1, 4),
    flyingJet("downJetEmitter", 2, 5),
    flyingJet("trailEmitter", 3, 6),
    flyingFloat("minTrailSpeed", Offset(minTrailSpeed, Flying), 20),
    flyingFloat("vertThrustMultiple", Offset(vertThrustMultiple, Flying), 21),
};

// The entries above use literal indices, so a new sound or jet would get no field unnoticed; this
// stops the build instead.
static_assert(Flying::SoundCount == 2 && Flying::JetCount == 4,
              "each sound and jet has its place in the list");

// No field travels as a change from the default, so the list needs none.
const DataBlockFieldList FlyingFieldList = {
    FlyingFields, sizeof(FlyingFields) / sizeof(FlyingFields[0]), nullptr};

} // namespace

void FlyingVehicleData::registerFields() {
    Parent::registerFields();
    declareFieldList(FlyingFieldList);
}

void FlyingVehicleData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(FlyingFieldList, this, stream);
}

void FlyingVehicleData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(FlyingFieldList, this, stream);
}

bool FlyingVehicleData::preloadResources(bool server, char* errorText, U32 errorTextSize) {
    if (!Parent::preloadResources(server, errorText, errorTextSize)) {
        return false;
    }
    // A pointer that is already set is kept. An id that finds nothing leaves the pointer null
    // without failing the preload.
    if (!server) {
        for (U32 i = 0; i < SoundCount; ++i) {
            if (!sound[i] && soundId[i] != 0) {
                sound[i] = AudioProfile::lookup(soundId[i]);
            }
        }
        for (U32 i = 0; i < JetCount; ++i) {
            if (!jetEmitter[i] && jetEmitterId[i] != 0) {
                jetEmitter[i] = asParticleEmitterData(Sim::lookupObjectById(jetEmitterId[i]));
            }
        }
    }
    // Node indices are looked up on the server as well as the client.
    for (U32 i = 0; i < JetNodeCount; ++i) {
        jetNode[i] = VehicleJets::nodeIndex(shape(), JetNodeNames[i]);
    }
    // The speed at which linear drag balances the full force: 3000 with a minDrag of 40 gives 75.
    // Without drag it is 0, and updateJet then runs the contrails at full rate once minTrailSpeed
    // is passed.
    maxSpeed = minDrag > 0.0f ? maneuveringForce / minDrag : 0.0f;
    return true;
}
