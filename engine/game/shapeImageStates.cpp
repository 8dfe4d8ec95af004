// ShapeBase: the machine of its image slots. Entering a state may lead straight on to
// another (a condition that holds, a time-out of 0); such chains run as a loop bounded per
// call, so a cycle of states that takes no time stops with a logged error. A script
// callback may delete this object; nothing here touches it afterwards.
#include "game/shapeBase.h"

#include "audio/audio.h"
#include "audio/audioDescription.h"
#include "audio/audioProfile.h"
#include "console/simObjectPtr.h"
#include "core/log.h"
#include "math/mRandom.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

#include <algorithm>

namespace {

using StateData = ShapeBaseImageData::StateData;

// States entered without time passing in one call before the machine stops.
constexpr U32 MaxStateChain = 2 * ShapeBaseImageData::MaxStates;

bool isCyclic(TSShapeInstance* instance, TSAnimThread* thread) {
    const S32 sequence = instance->threadSequenceIndex(thread);
    const TSShape* shape = instance->getShape();
    return sequence >= 0 && sequence < S32(shape->sequences.size()) &&
           (shape->sequences[U32(sequence)].flags & TSShape::SeqCyclic) != 0;
}

// Rate that plays the thread's sequence once over the state's time-out (scaled states).
F32 animationRate(TSShapeInstance* instance, TSAnimThread* thread, const StateData& s) {
    if (!s.scaleAnimation || s.timeoutValue == 0.0f) {
        return 1.0f;
    }
    return instance->threadDuration(thread) / s.timeoutValue;
}

} // namespace

// The first condition transition of the current state that the slot's flags select.
S32 ShapeBase::conditionTransition(const MountedImage& image) const {
    const StateData::Transitions& t = image.state->transition;
    const S32 candidates[] = {t.loaded[image.loaded], t.ammo[image.ammo], t.target[image.target],
                              t.wet[image.wet], t.trigger[image.triggerDown]};
    for (S32 next : candidates) {
        if (next != -1) {
            return next;
        }
    }
    return -1;
}

void ShapeBase::setImageState(U32 slot, U32 newState, bool force) {
    runImageState(slot, newState, force);
}

// False when a script callback deleted this object.
bool ShapeBase::runImageState(U32 slot, U32 newState, bool force) {
    S32 next = S32(newState);
    for (U32 step = 0; next >= 0; ++step) {
        if (step == MaxStateChain) {
            const MountedImage& image = mMountedImages[slot];
            Con::logError("ShapeBase::setImageState: image \"%s\" went through %u states "
                          "without time passing; it rests in \"%s\"",
                          image.dataBlock ? image.dataBlock->getObjectName() : "",
                          MaxStateChain, image.state && image.state->name ? image.state->name
                                                                          : "");
            return true;
        }
        bool gone = false;
        next = enterImageState(slot, U32(next), force, gone);
        if (gone) {
            return false;
        }
        force = false;
    }
    return true;
}

S32 ShapeBase::enterImageState(U32 slot, U32 newState, bool force, bool& gone) {
    MountedImage& image = mMountedImages[slot];
    ShapeBaseImageData* data = image.dataBlock;
    if (!data || newState >= ShapeBaseImageData::MaxStates) {
        return -1;
    }
    const StateData& s = data->state[newState];
    const bool isFireState = S32(newState) == data->fireState;
    // Clients fire only when the server's fire counter says so.
    if (isGhost() && !force && isFireState && image.state != &s) {
        return -1;
    }
    if (isGhost() && s.ejectShell) {
        ejectShellCasing(slot);
    }
    if (!isGhost() && isFireState && mShapeInstance) {
        mShapeInstance->reapplyCurrentDetail();
    }
    if (!force && image.state == &s) {
        reenterImageState(slot, s, gone);
        return -1;
    }
    const StateData* oldState = image.state;
    const F32 oldDelay = image.delayTime;
    image.state = &s;
    if (image.soundLooping && image.soundHandle) {
        alxStop(image.soundHandle);
        image.soundHandle = 0;
        image.soundLooping = false;
    }
    if (image.hasNextImage && s.allowImageChange) {
        SimObjectPtr<ShapeBase> self(this);
        setImage(slot, image.nextImage, image.nextSkinTag, image.nextLoaded, false, false,
                 false);
        gone = self.isNull();
        return -1;
    }
    rewindCyclicImageAnimation(image);
    const S32 condition = conditionTransition(image);
    if (condition != -1) {
        return condition;
    }
    runImageStateEntry(slot, s, isFireState);
    applyImageSpin(image, s, oldState, oldDelay);
    if (!isGhost() && s.script && s.script[0]) {
        if (!scriptImageCallback(slot, s.script)) {
            gone = true;
            return -1;
        }
        // The script may have changed the slot; the machine goes on only where it was.
        if (image.dataBlock != data || image.state != &s) {
            return -1;
        }
    }
    if (image.delayTime != 0.0f || s.transition.timeout == -1) {
        return -1;
    }
    return s.transition.timeout;
}

// The current state entered again: its time-out restarts and its script runs; no sound or
// sequence starts over.
void ShapeBase::reenterImageState(U32 slot, const StateData& s, bool& gone) {
    MountedImage& image = mMountedImages[slot];
    image.delayTime = s.timeoutValue;
    if (!isGhost() && s.script && s.script[0] && !scriptImageCallback(slot, s.script)) {
        gone = true;
        return;
    }
    if (image.animThread && s.sequence != -1 && s.flashSequence) {
        image.shapeInstance->setThreadPosition(image.animThread, ProcessRandom.nextUnitFloat());
        image.shapeInstance->setThreadRate(image.animThread, 0.0f);
        if (image.flashThread) {
            image.shapeInstance->setThreadPosition(image.flashThread, 0.0f);
        }
    }
}

void ShapeBase::rewindCyclicImageAnimation(MountedImage& image) {
    if (!image.animThread || !isCyclic(image.shapeInstance, image.animThread)) {
        return;
    }
    image.shapeInstance->setThreadPosition(image.animThread, 0.0f);
    image.shapeInstance->setThreadRate(image.animThread, 0.0f);
    if (image.flashThread) {
        image.shapeInstance->setThreadPosition(image.flashThread, 0.0f);
        image.shapeInstance->setThreadRate(image.flashThread, 0.0f);
    }
}

// What entering a state does when no condition leads on at once.
void ShapeBase::runImageStateEntry(U32 slot, const StateData& s, bool isFireState) {
    MountedImage& image = mMountedImages[slot];
    image.delayTime = s.timeoutValue;
    if (s.loaded != ShapeBaseImageData::IgnoreLoaded) {
        image.loaded = s.loaded == ShapeBaseImageData::Loaded;
    }
    if (!isGhost() && isFireState) {
        markDirty(ImageMask0 << slot);
        image.fireCount = (image.fireCount + 1) & 7;
    }
    if (s.recoil != ShapeBaseImageData::NoRecoil) {
        onImageRecoil(slot, U32(s.recoil));
    }
    if (isGhost() && s.sound) {
        image.soundHandle = alxPlay(s.sound, &getRenderTransform());
        const Point3F velocity = getVelocity(); // the sound moves with its object
        alxSource3f(image.soundHandle, AL_VELOCITY, velocity.x, velocity.y, velocity.z);
        const AudioDescription* description = s.sound->mDescription;
        image.soundLooping = description && description->getSettings().isLooping;
    }
    startImageAnimation(image, s);
    if (isGhost() && s.emitter) {
        startImageEmitter(image, s);
    }
}

// The spin rate itself follows the time-out in updateImageState; a spin that turns back
// part way starts from where the other one stopped.
void ShapeBase::applyImageSpin(MountedImage& image, const StateData& s,
                               const StateData* oldState, F32 oldDelay) {
    if (!image.spinThread) {
        return;
    }
    TSShapeInstance* instance = image.shapeInstance;
    const S32 oldSpin = oldState ? oldState->spin : ShapeBaseImageData::IgnoreSpin;
    switch (s.spin) {
    case ShapeBaseImageData::StopSpin:
        instance->setThreadRate(image.spinThread, 0.0f);
        break;
    case ShapeBaseImageData::FullSpeed:
        instance->setThreadRate(image.spinThread, 1.0f);
        break;
    case ShapeBaseImageData::SpinUp:
    case ShapeBaseImageData::SpinDown: {
        const S32 reverse = s.spin == ShapeBaseImageData::SpinUp ? ShapeBaseImageData::SpinDown
                                                                 : ShapeBaseImageData::SpinUp;
        if (oldSpin == reverse && s.timeoutValue != 0.0f) {
            image.delayTime *= 1.0f - oldDelay / s.timeoutValue;
        }
        break;
    }
    default:
        break;
    }
}

// The state's sequence on the anim thread, and its flash on the flash thread.
void ShapeBase::startImageAnimation(MountedImage& image, const StateData& s) {
    TSShapeInstance* instance = image.shapeInstance;
    if (!image.animThread || s.sequence == -1) {
        return;
    }
    instance->assignThreadSequence(image.animThread, s.sequence, s.direction ? 0.0f : 1.0f);
    const F32 rate = animationRate(instance, image.animThread, s);
    if (!s.flashSequence || !image.flashThread) {
        instance->setThreadRate(image.animThread, s.direction ? rate : -rate);
        return;
    }
    instance->setThreadPosition(image.animThread, ProcessRandom.nextUnitFloat());
    instance->setThreadRate(image.animThread, 0.0f);
    instance->assignThreadSequence(image.flashThread, s.sequenceVis, 0.0f);
    instance->setThreadPosition(image.flashThread, 0.0f);
    instance->setThreadRate(image.flashThread, rate);
}

void ShapeBase::updateImageState(U32 slot, F32 seconds) {
    MountedImage& image = mMountedImages[slot];
    if (!image.dataBlock || !image.state) {
        return;
    }
    const ShapeBaseImageData* data = image.dataBlock;
    const StateData& s = *image.state;
    image.delayTime -= seconds;
    if (data->usesEnergy) {
        const F32 energy = std::max(getEnergyLevel() - seconds * s.energyDrain, 0.0f);
        setEnergyLevel(energy);
        const bool ammo = energy > data->minEnergy;
        if (!isGhost() && ammo != image.ammo) {
            image.ammo = ammo;
            markDirty(ImageMask0 << slot);
        }
    }
    if (image.delayTime <= 0.0f || !s.waitForTimeout) {
        S32 next = conditionTransition(image);
        if (next == -1 && image.delayTime <= 0.0f) {
            next = s.transition.timeout;
        }
        if (next != -1) {
            setImageState(slot, U32(next), false);
            return;
        }
    }
    if (!image.spinThread || s.timeoutValue == 0.0f) {
        return;
    }
    if (s.spin == ShapeBaseImageData::SpinUp) {
        image.shapeInstance->setThreadRate(image.spinThread, 1.0f - image.delayTime / s.timeoutValue);
    } else if (s.spin == ShapeBaseImageData::SpinDown) {
        image.shapeInstance->setThreadRate(image.spinThread, image.delayTime / s.timeoutValue);
    }
}
