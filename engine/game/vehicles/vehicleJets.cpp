// The jets' shared client steps: lookups, emitters at nodes, nozzle animations and loops.
#include "game/vehicles/vehicleJets.h"

#include "audio/audio.h"
#include "core/stringTable.h"
#include "game/particleEmitter.h"
#include "game/particleEmitterData.h"
#include "game/shapeBase.h"
#include "math/mathBackend.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace VehicleJets {

// Provides the steps that vehicle jets share, working on state the caller holds: emitter slots,
// animation threads and sound handles. The per-frame calls take the current on or off state and
// must be repeated after switching off, since they also do the stopping. Name lookups give -1 for
// a missing shape, and the later steps skip negative indices, so a shape without a node or
// sequence just lacks that effect.
S32 nodeIndex(const TSShape* shape, const char* name) {
    return shape ? shape->indexOfNode(shape->indexOfName(internString(name))) : -1;
}

S32 sequenceIndex(const TSShape* shape, const char* name) {
    return shape ? shape->sequenceIndexByName(internString(name)) : -1;
}

void runEmitters(ShapeBase& vehicle, bool active, F32 seconds, ParticleEmitterData* data,
                 const S32* nodes, ParticleEmitter** emitters, U32 count,
                 const Point3F& velocity) {
    if (!data) {
        return;
    }
    if (!active) {
        for (U32 i = 0; i < count; ++i) {
            if (emitters[i]) {
                // The emitter is left to remove itself, and the cleared slot makes the next
                // activation create a new one.
                emitters[i]->deleteWhenEmpty();
                emitters[i] = nullptr;
            }
        }
        return;
    }
    TSShapeInstance* instance = vehicle.getShapeInstance();
    for (U32 i = 0; i < count; ++i) {
        // The sign is tested before the cast, where -1 would become a huge index.
        if (nodes[i] < 0 || !instance || U32(nodes[i]) >= instance->nodeTransforms.size()) {
            continue;
        }
        if (!emitters[i]) {
            ParticleEmitter* emitter = new ParticleEmitter;
            emitter->setDataBlock(data);
            if (!emitter->addToSim()) {
                delete emitter;
                continue;
            }
            emitters[i] = emitter;
        }
        Matrix44F frame;
        MathBackend::matrixMultiply(vehicle.getRenderTransform(),
                                    instance->nodeTransforms[U32(nodes[i])], frame);
        Point3F position;
        Point3F axis;
        // Column 3 of the node's world matrix is its position and column 1 its y axis, used as the
        // direction of emission.
        frame.getColumn(3, position);
        frame.getColumn(1, axis);
        emitters[i]->emitFromLastPosition(position, true, axis, velocity,
                                          seconds > 0.0f ? U32(seconds * 1000.0f) : 0);
    }
}

void NozzleAnimation::bind(TSShapeInstance* instance, const char* activateName,
                           const char* maintainName) {
    const TSShape* shape = instance ? instance->getShape() : nullptr;
    activateSequence = sequenceIndex(shape, activateName);
    maintainSequence = sequenceIndex(shape, maintainName);
    activate = maintain = nullptr;
    maintainPlaying = false;
    if (activateSequence >= 0) {
        activate = instance->newAnimThread();
        instance->assignThreadSequence(activate, activateSequence, 0.0f);
        // Held still at the start until advance gives it a direction.
        instance->setThreadRate(activate, 0.0f);
    }
}

void NozzleAnimation::advance(TSShapeInstance* instance, bool active, F32 seconds) {
    if (!instance || !activate) {
        return;
    }
    if (!(maintainPlaying && active)) {
        // When maintain ends, activate is set to its end so that the rate of -1 below plays it
        // backwards from there.
        if (maintainPlaying) {
            instance->setThreadPosition(activate, 1.0f);
            instance->deleteAnimThread(maintain);
            maintain = nullptr;
            maintainPlaying = false;
        }
        instance->setThreadRate(activate, active ? 1.0f : -1.0f);
        instance->advanceThreadTime(seconds, activate);
    }
    // Once activate has run to its end, maintain takes over in the same frame; without a maintain
    // sequence, activate alone shows the nozzle's state.
    if (maintainSequence >= 0 && !maintainPlaying &&
        instance->threadPosition(activate) >= 1.0f) {
        instance->setThreadPosition(activate, 0.0f);
        instance->setThreadRate(activate, 0.0f);
        maintain = instance->newAnimThread();
        instance->assignThreadSequence(maintain, maintainSequence, 0.0f);
        instance->setThreadRate(maintain, 1.0f);
        maintainPlaying = true;
    }
    if (maintainPlaying) {
        instance->advanceThreadTime(seconds, maintain);
    }
}

void loopSound(U32& handle, AudioProfile* profile, bool on, const Matrix44F& transform) {
    if (!on || !profile) {
        stopSound(handle);
        return;
    }
    // A sound that has ended or failed to start is played again, so calling this each frame keeps
    // it going.
    if (!handle || !alxIsPlaying(handle)) {
        handle = alxPlay(profile, &transform);
    }
    if (handle) {
        alxSourceTransform(handle, transform);
    }
}

void stopSound(U32& handle) {
    if (handle) {
        alxStop(handle);
        handle = 0;
    }
}

} // namespace VehicleJets
