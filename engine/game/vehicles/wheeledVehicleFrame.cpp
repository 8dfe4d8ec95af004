// WheeledVehicle: the client frame: wheel spin for drawing, squeal, engine and jet sounds,
// spring, steering and brake-light animations, and tire dust on terrain.
#include "game/vehicles/wheeledVehicle.h"

#include "audio/audio.h"
#include "dgl/materialPropertyMap.h"
#include "game/particleEmitter.h"
#include "game/vehicles/vehicleJets.h"
#include "math/mScalar.h"
#include "terrain/terrData.h"
#include "ts/tsShapeInstance.h"

#include <cmath>

namespace {
// Once per frame, advanceFrame casts the wheel rays again, so that the visible springs and dust
// follow the present position, and then turns wheel state into sound and animation. Spin, slip and
// torqueScale are left in mWheels by the physics step; their averages set the squeal and engine
// levels. The remaining helpers read extension and contact from the same wheels, which is why
// extendWheels has to run before them.
const F32 SquealThreshold = 0.05f;
// The engine level is 0.2 when the average torqueScale is 1 and climbs to 1.0 as it falls to 0. An
// average of 0.5 gives 0.2 + 0.5 * 0.8 = 0.6.
const F32 EngineIdle = 0.2f;
} // namespace

void WheeledVehicle::advanceFrame(F32 seconds) {
    Parent::advanceFrame(seconds);
    if (!mWheeledData) {
        return;
    }
    extendWheels();
    F32 slip = 0.0f;
    F32 drive = 0.0f;
    // Incomplete wheels add nothing to the sums but still count in the divisor below, which lowers
    // both averages.
    for (S32 i = 0; i < getWheelCount(); ++i) {
        Wheel& w = mWheels[i];
        if (!w.isComplete()) {
            continue;
        }
        // The angle is kept in turns, not radians, and floor holds it in one turn in either
        // direction: 1.2 becomes 0.2 and -0.1 becomes 0.9.
        const F32 turned = w.apos + seconds * w.avel / Math::TwoPi;
        w.apos = turned - std::floor(turned);
        slip += w.slip;
        drive += w.torqueScale;
    }
    // Without wheels nothing squeals and the engine idles.
    const F32 count = F32(getWheelCount());
    updateSquealSound(count > 0.0f ? slip / count : 0.0f);
    updateEngineSound(EngineIdle + (1.0f - (count > 0.0f ? drive / count : 0.0f)) *
                                       (1.0f - EngineIdle));
    updateJetSound();
    updateWheelThreads();
    updateWheelParticles(seconds);
    if (mSteeringThread && mShapeInstance) {
        const F32 limit = mWheeledData->maxSteeringAngle;
        // The signed square softens small steering inputs. Straight ahead rests at 0.5, the middle
        // of the sequence, and positive steering moves towards its start. A limit of zero would
        // divide by zero, so it counts as straight.
        const F32 turn = limit != 0.0f ? mSteering.x * std::fabs(mSteering.x) / limit : 0.0f;
        mShapeInstance->setThreadPosition(mSteeringThread, 0.5f - turn * 0.5f);
    }
    if (mTailLightThread && mShapeInstance) {
        // The direction comes from applyMove, which sets the thread's rate to 1 while braking and
        // -1 otherwise; time is merely passed on here.
        mShapeInstance->advanceThreadTime(seconds, mTailLightThread);
    }
}

void WheeledVehicle::updateSquealSound(F32 level) {
    if (level < SquealThreshold) {
        VehicleJets::stopSound(mSquealSound);
        return;
    }
    VehicleJets::loopSound(mSquealSound, mWheeledData->sound[WheeledVehicleData::SquealSound],
                           true, getTransform());
    // A handle of zero means there is no source to adjust.
    if (mSquealSound) {
        alxSourcef(mSquealSound, AL_GAIN_LINEAR, level);
    }
}

// This does not start the sound, it only moves and adjusts one that is already playing. Pitch
// grows with the level above idle: a level of 1.0 gives 0.8 * 1.3 = 1.04.
void WheeledVehicle::updateEngineSound(F32 level) {
    if (!mEngineSound) {
        return;
    }
    alxSourceTransform(mEngineSound, getTransform());
    alxSourcef(mEngineSound, AL_GAIN_LINEAR, level);
    alxSourcef(mEngineSound, AL_PITCH, (level - EngineIdle) * 1.3f);
}

void WheeledVehicle::updateJetSound() {
    VehicleJets::loopSound(mJetSound, mWheeledData->sound[WheeledVehicleData::JetSound],
                           mJetting, getTransform());
}

void WheeledVehicle::updateWheelThreads() {
    if (!mShapeInstance) {
        return;
    }
    for (S32 i = 0; i < getWheelCount(); ++i) {
        Wheel& w = mWheels[i];
        if (!w.isComplete() || !w.springThread) {
            continue;
        }
        const F32 travel = w.spring->length * w.extension;
        const F32 hubLength = w.data->springLength;
        // With a hub length of 0.4 and a spring length of 1.0, an extension of 0.3 gives position
        // 0.75, and 0.6 is held at 1. The zero test avoids a division by zero.
        const F32 position = travel > hubLength || hubLength == 0.0f ? 1.0f : travel / hubLength;
        mShapeInstance->setThreadPosition(w.springThread, position);
    }
}

void WheeledVehicle::updateWheelParticles(F32 dt) {
    const F32 speed = mRigid.linVelocity.length();
    // Slow vehicles raise no dust, and the test also protects the division below. In this form it
    // rejects a speed that is not a number too.
    if (!(speed > 1.0f)) {
        return;
    }
    const Point3F axis = mRigid.linVelocity * (1.0f / speed);
    for (S32 i = 0; i < getWheelCount(); ++i) {
        Wheel& w = mWheels[i];
        if (!w.isComplete() || !w.emitter || !w.surfaceContact) {
            continue;
        }
        // The contact test above must come first, because surfaceObject keeps its old value after
        // a missed ray.
        TerrainBlock* terrain = dynamic_cast<TerrainBlock*>(w.surfaceObject);
        if (!terrain) {
            continue;
        }
        const MaterialPropertyMap::MaterialMapping* entry =
            MaterialPropertyMap::instance()->entryAt(terrain->materialPropertyIndex(0));
        if (entry) {
            const ColorF clear(1.0f, 1.0f, 1.0f, 0.0f);
            const ColorF colors[ParticleEmitter::KeyCount] = {entry->colors[0],
                                                              entry->colors[1], clear, clear};
            w.emitter->setColors(colors);
        }
        const F32 top = mWheeledData->maxWheelSpeed;
        // Dust is thinned by shortening the time the emitter is told has passed. At speed 20 of 40
        // with slip 0.5, a dt of 0.0625 shrinks to 0.015625, or 15 whole milliseconds. A wheel
        // that does not slip emits for 0.
        const F32 seconds = top > 0.0f ? dt * (speed / top * w.slip) : 0.0f;
        w.emitter->emitFromLastPosition(w.surfacePoint, true, axis, mRigid.linVelocity,
                                        seconds > 0.0f ? U32(seconds * 1000.0f) : 0);
    }
}
