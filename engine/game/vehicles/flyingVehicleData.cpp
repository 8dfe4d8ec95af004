// FlyingVehicleData: fields, the stream after the vehicle datablock's, and the preload that
// resolves sounds and emitters and finds the jet nodes.
#include "game/vehicles/flyingVehicle.h"

#include "audio/audioProfile.h"
#include "console/consoleTypes.h"
#include "console/dataBlockWire.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "game/particleEmitterData.h"

IMPLEMENT_CO_DATABLOCK(FlyingVehicleData);
IMPLEMENT_DATABLOCK_PTR_TYPE(FlyingVehicleData);

using namespace DataBlockWire;

namespace {

typedef FlyingVehicleData D;

const char* const SoundFields[D::SoundCount] = {"jetSound", "engineSound"};
const char* const JetFields[D::JetCount] = {"forwardJetEmitter", "backwardJetEmitter",
                                            "downJetEmitter", "trailEmitter"};
// Both backward jets use the one node name.
const char* const JetNodeNames[D::JetNodeCount] = {
    "JetNozzle0", "JetNozzle1", "JetNozzleX", "JetNozzleX", "JetNozzle2",
    "JetNozzle3", "contrail0",  "contrail1",  "contrail2",  "contrail3",
};

} // namespace

FlyingVehicleData::FlyingVehicleData() {
    maxSteeringAngle = 3.1415927f;
    for (S32& node : jetNode) {
        node = -1;
    }
}

void FlyingVehicleData::registerFields() {
    Parent::registerFields();
    for (U32 i = 0; i < SoundCount; ++i) {
        declareScalarField(SoundFields[i], TypeAudioProfilePtr,
                           Offset(sound, D) + i * sizeof(AudioProfile*));
    }
    declareScalarField("maneuveringForce", TypeF32, Offset(maneuveringForce, D));
    declareScalarField("horizontalSurfaceForce", TypeF32, Offset(horizontalSurfaceForce, D));
    declareScalarField("verticalSurfaceForce", TypeF32, Offset(verticalSurfaceForce, D));
    declareScalarField("autoInputDamping", TypeF32, Offset(autoInputDamping, D));
    declareScalarField("steeringForce", TypeF32, Offset(steeringForce, D));
    declareScalarField("steeringRollForce", TypeF32, Offset(steeringRollForce, D));
    declareScalarField("rollForce", TypeF32, Offset(rollForce, D));
    declareScalarField("autoAngularForce", TypeF32, Offset(autoAngularForce, D));
    declareScalarField("rotationalDrag", TypeF32, Offset(rotationalDrag, D));
    declareScalarField("autoLinearForce", TypeF32, Offset(autoLinearForce, D));
    declareScalarField("maxAutoSpeed", TypeF32, Offset(maxAutoSpeed, D));
    declareScalarField("hoverHeight", TypeF32, Offset(hoverHeight, D));
    declareScalarField("createHoverHeight", TypeF32, Offset(createHoverHeight, D));
    for (U32 i = 0; i < JetCount; ++i) {
        declareScalarField(JetFields[i], TypeParticleEmitterDataPtr,
                           Offset(jetEmitter, D) + i * sizeof(ParticleEmitterData*));
    }
    declareScalarField("minTrailSpeed", TypeF32, Offset(minTrailSpeed, D));
    declareScalarField("vertThrustMultiple", TypeF32, Offset(vertThrustMultiple, D));
}

void FlyingVehicleData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    for (U32 i = 0; i < SoundCount; ++i) {
        writeReference(stream, sound[i], soundId[i]);
    }
    for (U32 i = 0; i < JetCount; ++i) {
        writeReference(stream, jetEmitter[i], jetEmitterId[i]);
    }
    for (F32 value : {maneuveringForce, horizontalSurfaceForce, verticalSurfaceForce,
                      autoInputDamping, steeringForce, steeringRollForce, rollForce,
                      autoAngularForce, rotationalDrag, autoLinearForce, maxAutoSpeed, hoverHeight,
                      createHoverHeight, minTrailSpeed, vertThrustMultiple}) {
        stream->write(value);
    }
}

void FlyingVehicleData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    for (U32 i = 0; i < SoundCount; ++i) {
        sound[i] = nullptr;
        soundId[i] = readReference(stream);
    }
    for (U32 i = 0; i < JetCount; ++i) {
        jetEmitter[i] = nullptr;
        jetEmitterId[i] = readReference(stream);
    }
    for (F32* value : {&maneuveringForce, &horizontalSurfaceForce, &verticalSurfaceForce,
                       &autoInputDamping, &steeringForce, &steeringRollForce, &rollForce,
                       &autoAngularForce, &rotationalDrag, &autoLinearForce, &maxAutoSpeed,
                       &hoverHeight, &createHoverHeight, &minTrailSpeed, &vertThrustMultiple}) {
        stream->read(value);
    }
}

bool FlyingVehicleData::preloadResources(bool server, char* errorText, U32 errorTextSize) {
    if (!Parent::preloadResources(server, errorText, errorTextSize)) {
        return false;
    }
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
    for (U32 i = 0; i < JetNodeCount; ++i) {
        jetNode[i] = VehicleJets::nodeIndex(shape(), JetNodeNames[i]);
    }
    maxSpeed = minDrag > 0.0f ? maneuveringForce / minDrag : 0.0f;
    return true;
}
