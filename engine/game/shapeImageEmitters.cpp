// ShapeBase: the particle emissions its image states start on clients, three at a time per
// slot, each from a node of the image for a time, fed every frame where the image is drawn.
#include "game/shapeBase.h"

#include "console/simGroup.h"
#include "game/particleEmitter.h"
#include "game/particleEmitterData.h"

void ShapeBase::MountedImage::releaseEmitters() {
    for (ImageEmitter& record : emitters) {
        if (ParticleEmitter* emitter = record.emitter) {
            emitter->deleteWhenEmpty();
        }
        record.emitter = nullptr;
        record.time = 0.0f;
        record.node = -1;
    }
}

namespace {

// The record a new emission takes: the last free one, else the one closest to finishing
// (the earlier of equals).
ShapeBase::ImageEmitter& recordForNewEmission(ShapeBase::ImageEmitter* records, U32 count) {
    ShapeBase::ImageEmitter* free = nullptr;
    ShapeBase::ImageEmitter* soonest = &records[0];
    for (U32 i = 0; i < count; ++i) {
        if (records[i].emitter.isNull()) {
            free = &records[i];
        } else if (records[i].time < soonest->time) {
            soonest = &records[i];
        }
    }
    return free ? *free : *soonest;
}

} // namespace

// A state entered again while its emission runs makes that emission last the longer of the
// two times rather than starting a second one.
void ShapeBase::startImageEmitter(MountedImage& image, const ShapeBaseImageData::StateData& state) {
    for (ImageEmitter& record : image.emitters) {
        ParticleEmitter* running = record.emitter;
        if (running && running->emitterData() == state.emitter && record.node == state.emitterNode) {
            if (state.emitterTime > record.time) {
                record.time = state.emitterTime;
            }
            return;
        }
    }
    ImageEmitter& record = recordForNewEmission(image.emitters, MaxImageEmitters);
    // A replaced emission is not fed any more; it goes once its particles have died.
    if (ParticleEmitter* replaced = record.emitter) {
        replaced->deleteWhenEmpty();
    }
    record.emitter = nullptr;
    record.time = state.emitterTime;
    record.node = state.emitterNode;
    ParticleEmitter* emitter = new ParticleEmitter;
    emitter->setDataBlock(state.emitter);
    if (!emitter->addToSim()) {
        delete emitter;
        return;
    }
    if (SimGroup* group = getGroup()) {
        group->addObject(emitter);
    }
    record.emitter = emitter;
}

// Each running emission emits along its node's forward axis from where it last emitted to
// where the node is drawn now; one whose time has run out goes once it is empty.
void ShapeBase::emitFromImage(U32 slot, F32 seconds) {
    for (ImageEmitter& record : mMountedImages[slot].emitters) {
        ParticleEmitter* emitter = record.emitter;
        if (!emitter) {
            continue;
        }
        if (record.time <= 0.0f) {
            emitter->deleteWhenEmpty();
            record.emitter = nullptr;
            continue;
        }
        record.time -= seconds;
        Matrix44F node;
        getRenderImageTransform(slot, record.node, &node);
        Point3F point;
        Point3F axis;
        node.getColumn(3, point);
        node.getColumn(1, axis);
        emitter->emitFromLastPosition(point, true, axis, getVelocity(), U32(seconds * 1000.0f));
    }
}
