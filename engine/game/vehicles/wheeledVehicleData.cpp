// The tire, spring and wheeled-vehicle datablocks: fields, streams, the tire's shape and
// the hubs found in the vehicle's shape.
#include "game/vehicles/wheeledVehicleData.h"

#include "audio/audioProfile.h"
#include "console/consoleTypes.h"
#include "console/dataBlockFields.h"
#include "console/sim.h"
#include "game/particleEmitterData.h"
#include "game/vehicles/vehicleJets.h"
#include "platform/platformString.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

#include <cmath>
#include <memory>

// The file describes each datablock's fields once, in a list that registerFields, packToStream and
// unpackFromStream share, so console names, memory offsets and stream order stay in one place.
// Once a datablock has its values, preloadResources turns them into something usable. The tire
// loads its shape and measures its radius. The vehicle, on a client, resolves the object ids it
// received into pointers, and on both sides searches its shape for hubs and stores them in the
// wheel array, where mirrorWheel pairs left with right.
IMPLEMENT_CO_DATABLOCK(WheeledVehicleTire);
IMPLEMENT_CO_DATABLOCK(WheeledVehicleSpring);
IMPLEMENT_CO_DATABLOCK(WheeledVehicleData);
IMPLEMENT_DATABLOCK_PTR_TYPE(WheeledVehicleTire);
IMPLEMENT_DATABLOCK_PTR_TYPE(WheeledVehicleSpring);
IMPLEMENT_DATABLOCK_PTR_TYPE(WheeledVehicleData);

// ---- Fields ---------------------------------------------------------------------------------
//
// Registration follows each list; the stream follows its steps.

namespace {

typedef DataBlockField::Wire W;
typedef WheeledVehicleTire Tire;
typedef WheeledVehicleSpring Spring;
typedef WheeledVehicleData Wheeled;

// The step sets the field's place in the stream, apart from its place in the list. The tire's
// radius, for instance, is registered third but has step 6, after restitution at 5. Changing a
// step changes the stream, so both ends must agree on it.
DataBlockField wheelFloat(const char* name, U32 offset, U8 step) {
    return dataBlockField(name, TypeF32, offset).sent(W::F32, step);
}

// The tire's shape, then its floats.
const DataBlockField TireFields[] = {
    dataBlockField("shapeFile", TypeFilename, Offset(shapeFile, Tire)).sent(W::TextAnyCase, 1),
    wheelFloat("mass", Offset(mass, Tire), 2),
    wheelFloat("radius", Offset(radius, Tire), 6),
    wheelFloat("staticFriction", Offset(staticFriction, Tire), 3),
    wheelFloat("kineticFriction", Offset(kineticFriction, Tire), 4),
    wheelFloat("restitution", Offset(restitution, Tire), 5),
    wheelFloat("lateralForce", Offset(lateralForce, Tire), 7),
    wheelFloat("lateralDamping", Offset(lateralDamping, Tire), 8),
    wheelFloat("lateralRelaxation", Offset(lateralRelaxation, Tire), 9),
    wheelFloat("longitudinalForce", Offset(longitudinalForce, Tire), 10),
    wheelFloat("longitudinalDamping", Offset(longitudinalDamping, Tire), 11),
    // The field's name is spelled this way.
    wheelFloat("logitudinalRelaxation", Offset(longitudinalRelaxation, Tire), 12),
};

const DataBlockField SpringFields[] = {
    wheelFloat("length", Offset(length, Spring), 1),
    wheelFloat("force", Offset(force, Spring), 2),
    wheelFloat("damping", Offset(damping, Spring), 3),
    wheelFloat("antiSwayForce", Offset(antiSwayForce, Spring), 4),
};

// Sounds live in two parallel arrays, a pointer and an object id per slot, and the same index must
// address both. SquealSound is 2, so its field lies two pointers past the start of sound and its
// id two ids past the start of soundId.
DataBlockField wheeledSound(const char* name, U32 index, U8 step) {
    return dataBlockField(name, TypeAudioProfilePtr,
                          U32(Offset(sound, Wheeled) + index * sizeof(AudioProfile*)))
        .referenceSent(step, U32(Offset(soundId, Wheeled) + index * sizeof(SimObjectId)))
        .clearingBlockWhenRead();
}

// The tire emitter, the sounds, then the floats.
const DataBlockField WheeledFields[] = {
    wheeledSound("jetSound", Wheeled::JetSound, 2),
    wheeledSound("engineSound", Wheeled::EngineSound, 3),
    wheeledSound("squealSound", Wheeled::SquealSound, 4),
    wheeledSound("WheelImpactSound", Wheeled::WheelImpactSound, 5),
    dataBlockField("tireEmitter", TypeParticleEmitterDataPtr, Offset(tireEmitter, Wheeled))
        .referenceSent(1, Offset(tireEmitterId, Wheeled))
        .clearingBlockWhenRead(),
    wheelFloat("maxWheelSpeed", Offset(maxWheelSpeed, Wheeled), 6),
    wheelFloat("engineTorque", Offset(engineTorque, Wheeled), 7),
    wheelFloat("engineBrake", Offset(engineBrake, Wheeled), 8),
    wheelFloat("brakeTorque", Offset(brakeTorque, Wheeled), 9),
};

// A new sound needs its own entry and a free step in the list above, and this stops the build
// until someone has looked.
static_assert(WheeledVehicleData::SoundCount == 4, "each sound has its place in the list");

// No field travels as a change from the default, so the lists need none.
const DataBlockFieldList TireFieldList = {TireFields, sizeof(TireFields) / sizeof(TireFields[0]),
                                          nullptr};
const DataBlockFieldList SpringFieldList = {
    SpringFields, sizeof(SpringFields) / sizeof(SpringFields[0]), nullptr};
const DataBlockFieldList WheeledFieldList = {
    WheeledFields, sizeof(WheeledFields) / sizeof(WheeledFields[0]), nullptr};

} // namespace

// ---- WheeledVehicleTire ---------------------------------------------------------------------

void WheeledVehicleTire::registerFields() {
    Parent::registerFields();
    declareFieldList(TireFieldList);
}

// The cast is unchecked, so shapeFile has to name a resource that loads as a TSShape. The result
// is null until preloadResources has acquired one.
TSShape* WheeledVehicleTire::shape() const {
    return static_cast<TSShape*>(mShape.getInstance());
}

// The base class writes first and unpackFromStream reads in the same order; swapping the two calls
// on one side alone would misalign everything after them.
void WheeledVehicleTire::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(TireFieldList, this, stream);
}

void WheeledVehicleTire::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(TireFieldList, this, stream);
}

// Runs on server and client alike, since both need the radius for the wheel rays and tire forces.
bool WheeledVehicleTire::preloadResources(bool server, char* errorText, U32 errorTextSize) {
    if (!Parent::preloadResources(server, errorText, errorTextSize)) {
        return false;
    }
    // A tire without a shape is valid: it keeps the radius it was given and has nothing to draw.
    if (!shapeFile || !shapeFile[0]) {
        return true;
    }
    // Without a resource manager the handle is assigned null, which then fails below just as a
    // missing file does.
    mShape.assign(ResManager::get() ? ResManager::get()->acquire(shapeFile, false, true) : nullptr);
    TSShape* loaded = shape();
    if (!loaded) {
        formatBuffer(errorText, errorTextSize, "WheeledVehicleTire: Couldn't load shape \"%s\"",
                     shapeFile);
        return false;
    }
    // Half the height of the bounds replaces whatever radius script or the stream supplied. Bounds
    // from -0.35 to 0.35 in z give 0.35. The shape must therefore be modelled upright, with its
    // height along z.
    radius = (loaded->bounds.max.z - loaded->bounds.min.z) * 0.5f;
    return true;
}

// ---- WheeledVehicleSpring -------------------------------------------------------------------

void WheeledVehicleSpring::registerFields() {
    Parent::registerFields();
    declareFieldList(SpringFieldList);
}

void WheeledVehicleSpring::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(SpringFieldList, this, stream);
}

void WheeledVehicleSpring::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(SpringFieldList, this, stream);
}

// ---- WheeledVehicleData ---------------------------------------------------------------------

WheeledVehicleData::WheeledVehicleData() = default;

void WheeledVehicleData::registerFields() {
    Parent::registerFields();
    declareFieldList(WheeledFieldList);
}

void WheeledVehicleData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(WheeledFieldList, this, stream);
}

void WheeledVehicleData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(WheeledFieldList, this, stream);
}

// The wheel must point into this datablock's own array, because the search starts at the first
// slot and ends on reaching it. Hubs at y 1.5 and 1.4 differ by 0.1 and pair up: if the earlier
// one has x 0.8, the later gets x -0.8 and the same y and z, so its own modelled position is
// discarded. The links are array indices, not hub numbers.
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
    // A client receives ids in place of pointers, and the objects they name are looked up here,
    // after unpacking. A pointer that is already set is kept, and an id of 0 means none was given.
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
    // Starting again from zero lets preload run twice without adding the same hubs a second time.
    wheelCount = 0;
    TSShape* body = shape();
    if (body) {
        // A temporary instance is needed because node positions under an animation exist only on
        // an instance, not on the shape. It is dropped when this block ends, so just plain numbers
        // are copied out of it.
        std::unique_ptr<TSShapeInstance> instance(new TSShapeInstance(body, false));
        TSAnimThread* thread = instance->newAnimThread();
        for (U32 i = 0; i < MaxWheels; ++i) {
            char name[16];
            formatBuffer(name, sizeof(name), "hub%d", S32(i));
            const S32 node = VehicleJets::nodeIndex(body, name);
            // Gaps in the hub numbers are closed up: a shape with hub0 and hub2 fills wheel[0] and
            // wheel[1]. Code that takes a wheel index must not assume it equals the number in the
            // hub's name.
            if (node < 0) {
                continue;
            }
            Wheel* w = &wheel[wheelCount];
            *w = Wheel();
            w->springNode = node;
            // The spring's name uses the hub's number, not the wheel's index, so hub2 goes with
            // spring2 even when it is stored in wheel[1].
            formatBuffer(name, sizeof(name), "spring%d", S32(i));
            w->springSequence = VehicleJets::sequenceIndex(body, name);
            if (w->springSequence < 0) {
                // With no spring animation the hub's place in the default pose serves, and
                // springLength stays 0.
                w->pos = body->defaultTrans[U32(node)];
            } else {
                // The start of the sequence is the compressed spring and its end the extended one.
                // The transforms have to be refreshed after each change of position, or the node
                // would still report the previous pose.
                instance->assignThreadSequence(thread, w->springSequence, 0.0f);
                instance->updateDirtyTransforms(true);
                instance->nodeTransforms[U32(node)].getColumn(3, w->pos);
                instance->setThreadPosition(thread, 1.0f);
                instance->updateDirtyTransforms(true);
                Point3F extended;
                instance->nodeTransforms[U32(node)].getColumn(3, extended);
                // The hub drops as the spring extends, so the length is positive: z 0.1 at the
                // start and -0.3 at the end give 0.4.
                w->springLength = w->pos.z - extended.z;
                // A sequence that does not move the hub in z is treated as absent.
                // updateWheelThreads would otherwise have no length to divide by.
                if (w->springLength == 0.0f) {
                    w->springSequence = -1;
                }
            }
            // Pairing comes after the position is measured, since it compares y with the earlier
            // hubs and may then overwrite the position.
            mirrorWheel(w);
            ++wheelCount;
        }
    }
    steeringSequence = VehicleJets::sequenceIndex(body, "steering");
    brakeLightSequence = VehicleJets::sequenceIndex(body, "brakelight");
    return true;
}
