// The tire, spring and wheeled-vehicle datablocks: fields, streams, the tire's shape and
// the hubs found in the vehicle's shape.
#include "game/vehicles/wheeledVehicleData.h"

#include "audio/audioProfile.h"
#include "console/consoleTypes.h"
#include "console/dataBlockWire.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "game/particleEmitterData.h"
#include "game/vehicles/vehicleJets.h"
#include "platform/platformString.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

#include <cmath>
#include <memory>

IMPLEMENT_CO_DATABLOCK(WheeledVehicleTire);
IMPLEMENT_CO_DATABLOCK(WheeledVehicleSpring);
IMPLEMENT_CO_DATABLOCK(WheeledVehicleData);
IMPLEMENT_DATABLOCK_PTR_TYPE(WheeledVehicleTire);
IMPLEMENT_DATABLOCK_PTR_TYPE(WheeledVehicleSpring);
IMPLEMENT_DATABLOCK_PTR_TYPE(WheeledVehicleData);

using namespace DataBlockWire;

// ---- WheeledVehicleTire ---------------------------------------------------------------------

void WheeledVehicleTire::registerFields() {
    typedef WheeledVehicleTire T;
    Parent::registerFields();
    declareScalarField("shapeFile", TypeFilename, Offset(shapeFile, T));
    declareScalarField("mass", TypeF32, Offset(mass, T));
    declareScalarField("radius", TypeF32, Offset(radius, T));
    declareScalarField("staticFriction", TypeF32, Offset(staticFriction, T));
    declareScalarField("kineticFriction", TypeF32, Offset(kineticFriction, T));
    declareScalarField("restitution", TypeF32, Offset(restitution, T));
    declareScalarField("lateralForce", TypeF32, Offset(lateralForce, T));
    declareScalarField("lateralDamping", TypeF32, Offset(lateralDamping, T));
    declareScalarField("lateralRelaxation", TypeF32, Offset(lateralRelaxation, T));
    declareScalarField("longitudinalForce", TypeF32, Offset(longitudinalForce, T));
    declareScalarField("longitudinalDamping", TypeF32, Offset(longitudinalDamping, T));
    // The field's name is spelled this way.
    declareScalarField("logitudinalRelaxation", TypeF32, Offset(longitudinalRelaxation, T));
}

TSShape* WheeledVehicleTire::shape() const {
    return static_cast<TSShape*>(mShape.getInstance());
}

void WheeledVehicleTire::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    stream->writeSizedString(shapeFile ? shapeFile : "");
    for (F32 value :
         {mass, staticFriction, kineticFriction, restitution, radius, lateralForce, lateralDamping,
          lateralRelaxation, longitudinalForce, longitudinalDamping, longitudinalRelaxation}) {
        stream->write(value);
    }
}

void WheeledVehicleTire::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    char text[BitStream::StringHistorySize];
    stream->readSizedString(text);
    shapeFile = internString(text);
    for (F32* value : {&mass, &staticFriction, &kineticFriction, &restitution, &radius,
                       &lateralForce, &lateralDamping, &lateralRelaxation, &longitudinalForce,
                       &longitudinalDamping, &longitudinalRelaxation}) {
        stream->read(value);
    }
}

bool WheeledVehicleTire::preloadResources(bool server, char* errorText, U32 errorTextSize) {
    if (!Parent::preloadResources(server, errorText, errorTextSize)) {
        return false;
    }
    if (!shapeFile || !shapeFile[0]) {
        return true;
    }
    mShape.assign(ResManager::get() ? ResManager::get()->acquire(shapeFile, false, true) : nullptr);
    TSShape* loaded = shape();
    if (!loaded) {
        formatBuffer(errorText, errorTextSize, "WheeledVehicleTire: Couldn't load shape \"%s\"",
                     shapeFile);
        return false;
    }
    radius = (loaded->bounds.max.z - loaded->bounds.min.z) * 0.5f;
    return true;
}

// ---- WheeledVehicleSpring -------------------------------------------------------------------

void WheeledVehicleSpring::registerFields() {
    typedef WheeledVehicleSpring S;
    Parent::registerFields();
    declareScalarField("length", TypeF32, Offset(length, S));
    declareScalarField("force", TypeF32, Offset(force, S));
    declareScalarField("damping", TypeF32, Offset(damping, S));
    declareScalarField("antiSwayForce", TypeF32, Offset(antiSwayForce, S));
}

void WheeledVehicleSpring::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    for (F32 value : {length, force, damping, antiSwayForce}) {
        stream->write(value);
    }
}

void WheeledVehicleSpring::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    for (F32* value : {&length, &force, &damping, &antiSwayForce}) {
        stream->read(value);
    }
}

// ---- WheeledVehicleData ---------------------------------------------------------------------

namespace {

typedef WheeledVehicleData W;

const char* const WheeledVehicleDataSoundFields[W::SoundCount] = {
    "jetSound", "engineSound", "squealSound", "WheelImpactSound"};

} // namespace

WheeledVehicleData::WheeledVehicleData() = default;

void WheeledVehicleData::registerFields() {
    Parent::registerFields();
    for (U32 i = 0; i < SoundCount; ++i) {
        declareScalarField(WheeledVehicleDataSoundFields[i], TypeAudioProfilePtr,
                           Offset(sound, W) + i * sizeof(AudioProfile*));
    }
    declareScalarField("tireEmitter", TypeParticleEmitterDataPtr, Offset(tireEmitter, W));
    declareScalarField("maxWheelSpeed", TypeF32, Offset(maxWheelSpeed, W));
    declareScalarField("engineTorque", TypeF32, Offset(engineTorque, W));
    declareScalarField("engineBrake", TypeF32, Offset(engineBrake, W));
    declareScalarField("brakeTorque", TypeF32, Offset(brakeTorque, W));
}

void WheeledVehicleData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    writeReference(stream, tireEmitter, tireEmitterId);
    for (U32 i = 0; i < SoundCount; ++i) {
        writeReference(stream, sound[i], soundId[i]);
    }
    for (F32 value : {maxWheelSpeed, engineTorque, engineBrake, brakeTorque}) {
        stream->write(value);
    }
}

void WheeledVehicleData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    tireEmitter = nullptr;
    tireEmitterId = readReference(stream);
    for (U32 i = 0; i < SoundCount; ++i) {
        sound[i] = nullptr;
        soundId[i] = readReference(stream);
    }
    for (F32* value : {&maxWheelSpeed, &engineTorque, &engineBrake, &brakeTorque}) {
        stream->read(value);
    }
}

bool WheeledVehicleData::mirrorWheel(Wheel* w) {
    w->opposite = -1;
    for (Wheel* other = wheel; other != w; ++other) {
        if (std::fabs(other->pos.y - w->pos.y) < 0.5f) {
            w->opposite = S32(other - wheel);
            other->opposite = S32(w - wheel);
            w->pos.set(-other->pos.x, other->pos.y, other->pos.z);
            return true;
        }
    }
    return false;
}

bool WheeledVehicleData::preloadResources(bool server, char* errorText, U32 errorTextSize) {
    if (!Parent::preloadResources(server, errorText, errorTextSize)) {
        return false;
    }
    if (!server) {
        for (U32 i = 0; i < SoundCount; ++i) {
            if (!sound[i] && soundId[i] != 0) {
                sound[i] = AudioProfile::lookup(soundId[i]);
            }
        }
        if (!tireEmitter && tireEmitterId != 0) {
            tireEmitter = asParticleEmitterData(Sim::lookupObjectById(tireEmitterId));
        }
    }
    wheelCount = 0;
    TSShape* body = shape();
    if (body) {
        std::unique_ptr<TSShapeInstance> instance(new TSShapeInstance(body, false));
        TSAnimThread* thread = instance->newAnimThread();
        for (U32 i = 0; i < MaxWheels; ++i) {
            char name[16];
            formatBuffer(name, sizeof(name), "hub%d", S32(i));
            const S32 node = VehicleJets::nodeIndex(body, name);
            if (node < 0) {
                continue;
            }
            Wheel* w = &wheel[wheelCount];
            *w = Wheel();
            w->springNode = node;
            formatBuffer(name, sizeof(name), "spring%d", S32(i));
            w->springSequence = VehicleJets::sequenceIndex(body, name);
            if (w->springSequence < 0) {
                w->pos = body->defaultTrans[U32(node)];
            } else {
                instance->assignThreadSequence(thread, w->springSequence, 0.0f);
                instance->updateDirtyTransforms(true);
                instance->nodeTransforms[U32(node)].getColumn(3, w->pos);
                instance->setThreadPosition(thread, 1.0f);
                instance->updateDirtyTransforms(true);
                Point3F extended;
                instance->nodeTransforms[U32(node)].getColumn(3, extended);
                w->springLength = w->pos.z - extended.z;
                if (w->springLength == 0.0f) {
                    w->springSequence = -1;
                }
            }
            mirrorWheel(w);
            ++wheelCount;
        }
    }
    steeringSequence = VehicleJets::sequenceIndex(body, "steering");
    brakeLightSequence = VehicleJets::sequenceIndex(body, "brakelight");
    return true;
}
