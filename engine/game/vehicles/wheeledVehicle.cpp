// WheeledVehicle: life, binding the wheels to the datablock's hubs, the script methods, the
// polygons of the wheels and the update and control state.
#include "game/vehicles/wheeledVehicle.h"

#include "audio/audio.h"
#include "collision/abstractPolyList.h"
#include "console/consoleFunctions.h"
#include "console/dataBlockWire.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "game/particleEmitter.h"
#include "game/particleEmitterData.h"
#include "game/sceneDetail.h"
#include "platform/platformString.h"
#include "sim/netConnection.h"
#include "ts/tsShapeInstance.h"

#include <cmath>
#include <cstdlib>

IMPLEMENT_CO_NETOBJECT(WheeledVehicle);

namespace {

const char* const BadWheelPacket = "Invalid packet WheeledVehicle::unpackUpdate()";

// An unknown name and an object of another type both give null, since dynamic_cast passes null
// through. The callers need only one test.
template <typename Block> Block* findBlock(const char* name) {
    SimObject* object = Sim::lookupObject(name);
    return dynamic_cast<Block*>(object);
}

} // namespace

// The shadow comes with the translucent render image an unmounted vehicle then queues.
WheeledVehicle::WheeledVehicle() {
    setNetFlags(Ghostable);
    mForceTranslucent = 1;
}

WheeledVehicle::~WheeledVehicle() = default;

bool WheeledVehicle::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    // The script callback comes after this, so script finds the vehicle already in the world;
    // onRemove undoes the steps in the opposite order.
    addToWorld();
    if (!isGhost()) {
        scriptOnAdd();
    }
    return true;
}

void WheeledVehicle::onRemove() {
    for (Wheel& w : mWheels) {
        if (w.emitter) {
            // The emitter is let go rather than destroyed, so particles already in the air can
            // finish. The wheel must forget it, as it then deletes itself in its own time.
            w.emitter->deleteWhenEmpty();
            w.emitter = nullptr;
        }
        w.detail.reset();
        w.shapeInstance.reset();
    }
    stopSounds();
    // Script runs on the server object only, and while the vehicle is still in the world.
    if (!isGhost()) {
        scriptOnRemove();
    }
    removeFromWorld();
    Parent::onRemove();
}

void WheeledVehicle::stopSounds() {
    // Zero means no sound is playing, so calling this again does nothing. Both onRemove and a
    // datablock change rely on it.
    for (U32* handle : {&mJetSound, &mEngineSound, &mSquealSound}) {
        if (*handle) {
            alxStop(*handle);
            *handle = 0;
        }
    }
}

bool WheeledVehicle::onNewDataBlock(GameBaseData* dataBlock) {
    // A datablock was bound before, so the wheels may hold emitters and tire shapes. They have to
    // be released here because resetWheels merely overwrites the emitter pointers.
    if (mWheeledData) {
        for (Wheel& w : mWheels) {
            if (w.emitter) {
                w.emitter->deleteSelf();
                w.emitter = nullptr;
            }
            w.detail.reset();
            w.shapeInstance.reset();
        }
    }
    WheeledVehicleData* data = dynamic_cast<WheeledVehicleData*>(dataBlock);
    // The block must be of the wheeled kind and also be accepted by the parent before any wheel is
    // bound to it.
    if (!data || !Parent::onNewDataBlock(dataBlock)) {
        return false;
    }
    // Has to be set before resetWheels, which reads the hubs, the wheel count and the tire emitter
    // through it.
    mWheeledData = data;
    const Point3F& box = data->massBox;
    // The mass box is used only when all three sides are positive. A box of 2, 4, 0 is ignored as
    // a whole and the size of the object box taken instead.
    if (box.x > 0.0f && box.y > 0.0f && box.z > 0.0f) {
        mRigid.setBoxInertia(box);
    } else {
        mRigid.setBoxInertia(getObjBox().max - getObjBox().min);
    }
    resetWheels();
    // Cleared first so that a shape without these sequences leaves null threads, not those made
    // for the previous datablock.
    mSteeringThread = mTailLightThread = nullptr;
    if (mShapeInstance) {
        if (data->steeringSequence >= 0) {
            mSteeringThread = mShapeInstance->newAnimThread();
            mShapeInstance->assignThreadSequence(mSteeringThread, data->steeringSequence, 0.0f);
        }
        if (data->brakeLightSequence >= 0) {
            mTailLightThread = mShapeInstance->newAnimThread();
            mShapeInstance->assignThreadSequence(mTailLightThread, data->brakeLightSequence,
                                                 0.0f);
        }
    }
    // Any engine loop of the previous datablock must stop before its handle is overwritten below.
    stopSounds();
    if (isGhost()) {
        if (AudioProfile* engine = data->sound[WheeledVehicleData::EngineSound]) {
            mEngineSound = alxPlay(engine, &getTransform());
        }
    } else {
        scriptOnNewDataBlock();
    }
    return true;
}

void WheeledVehicle::resetWheels() {
    // Only the hubs the datablock defines are bound; other entries of mWheels stay untouched, and
    // the loops elsewhere stop at getWheelCount too.
    for (S32 i = 0; i < mWheeledData->wheelCount; ++i) {
        Wheel& w = mWheels[i];
        w.torqueScale = 0.0f;
        w.slip = 0.0f;
        // Points into the datablock, which owns the hub data shared by its vehicles.
        w.data = &mWheeledData->wheel[i];
        // Fully extended: the wheel hangs the whole spring length below its hub, with no ground
        // contact.
        w.extension = 1.0f;
        w.surfaceContact = false;
        w.surfaceObject = nullptr;
        w.avel = 0.0f;
        w.apos = 0.0f;
        // Without tire and spring the wheel is incomplete. It stays so until setWheelTire and
        // setWheelSpring, or an update on a client, supply both.
        w.tire = nullptr;
        w.spring = nullptr;
        w.springThread = nullptr;
        w.emitter = nullptr;
        // Front wheels steer; the others keep what they had.
        if (w.data->pos.y > 0.0f) {
            w.steering = 1.0f;
        }
        if (mShapeInstance && w.data->springSequence >= 0) {
            w.springThread = mShapeInstance->newAnimThread();
            mShapeInstance->assignThreadSequence(w.springThread, w.data->springSequence, 0.0f);
        }
        if (mWheeledData->tireEmitter) {
            ParticleEmitter* emitter = new ParticleEmitter;
            emitter->setDataBlock(mWheeledData->tireEmitter);
            // Ownership passes on only when the emitter is registered. If that fails it is deleted
            // here and the wheel simply has none.
            if (emitter->addToSim()) {
                w.emitter = emitter;
            } else {
                delete emitter;
            }
        }
    }
}

// Only clients draw tires.
void WheeledVehicle::rebuildTireShape(Wheel& w) {
    // The old shape goes first in every case, so a server object, a missing tire or a tire without
    // a shape ends with nothing to draw.
    w.detail.reset();
    w.shapeInstance.reset();
    if (isGhost() && w.tire && w.tire->shapeResource() && w.tire->shape()) {
        w.shapeInstance.reset(new TSShapeInstance(w.tire->shapeResource(), true));
    }
}

// ---- Script methods -------------------------------------------------------------------------

S32 WheeledVehicle::getWheelCount() const {
    // Zero without a datablock, which makes the wheel loops do nothing and validWheel refuse every
    // index.
    return mWheeledData ? mWheeledData->wheelCount : 0;
}

bool WheeledVehicle::validWheel(S32 index, const char* method) const {
    // With four hubs the indices 0 to 3 pass. The limit is the datablock's count, not the size of
    // mWheels.
    if (index >= 0 && index < getWheelCount()) {
        return true;
    }
    Con::logWarning("%s: wheel index out of bounds, vehicle has %d hubs", method,
                    getWheelCount());
    return false;
}

bool WheeledVehicle::setWheelSteering(S32 index, F32 factor) {
    if (!validWheel(index, "setWheelSteering")) {
        return false;
    }
    // The factor is held to -1..1, so 2.5 is stored as 1. Marking WheelMask makes packUpdate send
    // the complete wheels again.
    mWheels[index].steering = factor < -1.0f ? -1.0f : (factor > 1.0f ? 1.0f : factor);
    markDirty(WheelMask);
    return true;
}

bool WheeledVehicle::setWheelPowered(S32 index, bool powered) {
    if (!validWheel(index, "setWheelPowered")) {
        return false;
    }
    // Takes effect on this object at once; a ghost learns of it only when the wheel also has its
    // tire and spring, since incomplete wheels are sent as a bare flag.
    mWheels[index].powered = powered;
    markDirty(WheelMask);
    return true;
}

bool WheeledVehicle::setWheelTire(S32 index, WheeledVehicleTire* tire) {
    if (!validWheel(index, "setWheelTire")) {
        return false;
    }
    mWheels[index].tire = tire;
    // The drawn shape belongs to the tire, so it must be rebuilt whenever the tire changes. A null
    // tire leaves the wheel incomplete.
    rebuildTireShape(mWheels[index]);
    markDirty(WheelMask);
    return true;
}

bool WheeledVehicle::setWheelSpring(S32 index, WheeledVehicleSpring* spring) {
    if (!validWheel(index, "setWheelSpring")) {
        return false;
    }
    // Nothing drawn depends on the spring block itself, so unlike a new tire this needs no
    // rebuild.
    mWheels[index].spring = spring;
    markDirty(WheelMask);
    return true;
}

// The counts include the method name and the object, so the first script argument is argv[2]. Text
// that is no number reads as 0 through atoi and selects wheel 0.
ConsoleMethod(WheeledVehicle, setWheelSteering, bool, 4, 4, "") {
    return object->setWheelSteering(std::atoi(argv[2]), F32(std::atof(argv[3])));
}

ConsoleMethod(WheeledVehicle, setWheelPowered, bool, 4, 4, "") {
    return object->setWheelPowered(std::atoi(argv[2]), stringToBool(argv[3]));
}

ConsoleMethod(WheeledVehicle, setWheelTire, bool, 4, 4, "") {
    WheeledVehicleTire* tire = findBlock<WheeledVehicleTire>(argv[3]);
    // Refused here with its own warning, so script cannot clear a tire by passing an unknown name.
    if (!tire) {
        Con::logWarning("setWheelTire: %s datablock does not exist (or is not a tire)", argv[3]);
        return false;
    }
    return object->setWheelTire(std::atoi(argv[2]), tire);
}

ConsoleMethod(WheeledVehicle, setWheelSpring, bool, 4, 4, "") {
    WheeledVehicleSpring* spring = findBlock<WheeledVehicleSpring>(argv[3]);
    if (!spring) {
        Con::logWarning("setWheelSpring: %s datablock does not exist (or is not a spring)",
                        argv[3]);
        return false;
    }
    return object->setWheelSpring(std::atoi(argv[2]), spring);
}

ConsoleMethod(WheeledVehicle, getWheelCount, S32, 2, 2, "") {
    return object->getWheelCount();
}

// ---- Collision polygons ---------------------------------------------------------------------

bool WheeledVehicle::emitPolygons(AbstractPolyList* list, const Box3F& box,
                                  const Point3F& sphereCenter, F32 sphereRadius) {
    // The body's polygons come first; the wheels then add one box each to the same list.
    Parent::emitPolygons(list, box, sphereCenter, sphereRadius);
    Matrix44F m;
    mRigid.buildTransform(m);
    Point3F up;
    getTransform().getColumn(2, up);
    for (S32 i = 0; i < getWheelCount(); ++i) {
        const Wheel& w = mWheels[i];
        // The position needs the spring's length and the size needs the tire's radius, so a wheel
        // lacking either has no box.
        if (!w.isComplete()) {
            continue;
        }
        Point3F hub;
        m.transformPointTo(w.data->pos, hub);
        Matrix44F frame = getTransform();
        // The box centre lies below the hub along the vehicle's up axis. A spring of length 1 at
        // extension 0.6 puts it 0.6 down.
        frame.setColumn(3, hub - up * (w.spring->length * w.extension));
        const F32 r = w.tire->radius;
        list->setCurrentObject(this);
        list->applyObjectTransform(frame, Point3F(1.0f, 1.0f, 1.0f));
        // The box is as wide as the radius and as long and high as the diameter: a radius of 0.5
        // gives 0.5 by 1 by 1. Steering and spin do not turn it.
        list->emitBox(Box3F(Point3F(-r / 2.0f, -r, -r), Point3F(r / 2.0f, r, r)));
    }
    // Judged on the whole list, so polygons from the body or from an earlier caller count as well.
    return !list->holdsNoPolygons();
}

// ---- Replication ----------------------------------------------------------------------------

U32 WheeledVehicle::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    const U32 retry = Parent::packUpdate(connection, mask, stream);
    // Each condition is written as a flag that unpackUpdate reads back, so the two methods must
    // keep the same order and the same wheel count.
    if (stream->writeBool(mask & WheelMask)) {
        for (S32 i = 0; i < getWheelCount(); ++i) {
            const Wheel& w = mWheels[i];
            // An incomplete wheel costs one bit, and the client then leaves its wheel as it was.
            if (stream->writeBool(w.isComplete())) {
                DataBlockWire::writeId(stream, w.tire->getId());
                DataBlockWire::writeId(stream, w.spring->getId());
                stream->writeBool(w.powered);
                stream->write(w.steering);
            }
        }
    }
    // The controlling client gets the braking flag and wheel motion from writeControlState
    // instead. The wheel setup above is sent to it as well, since the control state does not hold
    // it.
    if (stream->writeBool(receiverControls(connection, mask))) {
        return retry;
    }
    stream->writeBool(mBraking);
    if (stream->writeBool(mask & PositionMask)) {
        for (S32 i = 0; i < getWheelCount(); ++i) {
            stream->write(mWheels[i].avel);
            stream->write(mWheels[i].Dy);
            stream->write(mWheels[i].Dx);
        }
    }
    return retry;
}

void WheeledVehicle::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    // The parent may have refused the packet, and wheel data read after that would not line up.
    if (stream->hasError() || NetConnection::getPacketError()[0]) {
        return;
    }
    if (stream->readBool()) {
        for (S32 i = 0; i < getWheelCount(); ++i) {
            Wheel& w = mWheels[i];
            if (!stream->readBool()) {
                continue;
            }
            const SimObjectId tireId = DataBlockWire::readId(stream);
            const SimObjectId springId = DataBlockWire::readId(stream);
            const bool powered = stream->readBool();
            F32 steering = 0.0f;
            stream->read(&steering);
            WheeledVehicleTire* tire =
                dynamic_cast<WheeledVehicleTire*>(Sim::lookupObjectById(tireId));
            WheeledVehicleSpring* spring =
                dynamic_cast<WheeledVehicleSpring*>(Sim::lookupObjectById(springId));
            // Each wheel is checked before it is stored. An id that is unknown or names another
            // type of block stops the update, because the wheel would otherwise be left without a
            // tire or spring.
            if (stream->hasError() || !tire || !spring || !std::isfinite(steering)) {
                NetConnection::setPacketError(BadWheelPacket);
                return;
            }
            w.tire = tire;
            w.spring = spring;
            w.powered = powered;
            w.steering = steering;
            // Needed after every accepted wheel, even one with the same tire, as the update does
            // not say which part changed.
            rebuildTireShape(w);
        }
    }
    if (stream->readBool()) {
        return;
    }
    mBraking = stream->readBool();
    if (stream->readBool()) {
        for (S32 i = 0; i < getWheelCount(); ++i) {
            stream->read(&mWheels[i].avel);
            stream->read(&mWheels[i].Dy);
            stream->read(&mWheels[i].Dx);
        }
    }
}

void WheeledVehicle::writeControlState(GameConnection* connection, BitStream* stream) {
    Parent::writeControlState(connection, stream);
    // Order and types must match readControlState, which continues right after the parent's part
    // of the stream.
    stream->writeBool(mBraking);
    for (S32 i = 0; i < getWheelCount(); ++i) {
        const Wheel& w = mWheels[i];
        stream->write(w.avel);
        stream->write(w.Dy);
        stream->write(w.Dx);
        // The slipping flag travels only in the control state; the ghost update leaves it out.
        stream->writeBool(w.slipping);
    }
}

void WheeledVehicle::readControlState(GameConnection* connection, BitStream* stream) {
    Parent::readControlState(connection, stream);
    if (stream->hasError() || NetConnection::getPacketError()[0]) {
        return;
    }
    mBraking = stream->readBool();
    for (S32 i = 0; i < getWheelCount(); ++i) {
        Wheel& w = mWheels[i];
        stream->read(&w.avel);
        stream->read(&w.Dy);
        stream->read(&w.Dx);
        w.slipping = stream->readBool();
    }
    // The parent has already put the received body into mRigid. The object's own transform must
    // follow it, or it would stay at the old place until the next tick.
    setPositionRotation(mRigid.linPosition, mRigid.angPosition);
    // Position and end rotation of the frame delta are moved too, so that they agree with the
    // corrected body and not with the last tick.
    mDelta.pos = mRigid.linPosition;
    mDelta.rot[1] = mRigid.angPosition;
}
