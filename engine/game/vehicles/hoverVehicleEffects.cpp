// HoverVehicle: the client frame: jet, engine and float sounds, the back nozzles and jet
// particles, and the dust trail over terrain.
#include "game/vehicles/hoverVehicle.h"

#include "audio/audio.h"
#include "dgl/materialPropertyMap.h"
#include "game/particleEmitter.h"
#include "sim/container.h"
#include "terrain/terrData.h"

// Runs the hover vehicle's client effects once a frame, after the parent's own. Each of the three
// sounds goes through VehicleJets::loopSound on every frame, on or off, because that call also
// stops a sound and keeps its position on the vehicle. The engine's volume follows thrust,
// updateJet drives the back nozzles and the particle pairs, and updateDustTrail raises dust from
// the ground below. Both helpers use mHoverData unchecked, so the null test here must stay ahead
// of them.
void HoverVehicle::advanceFrame(F32 seconds) {
    Parent::advanceFrame(seconds);
    if (!mHoverData) {
        return;
    }
    const HoverVehicleData& data = *mHoverData;
    const Matrix44F& transform = getTransform();
    VehicleJets::loopSound(mSound[HoverVehicleData::JetSound],
                           data.sound[HoverVehicleData::JetSound], mJetting, transform);
    U32& engine = mSound[HoverVehicleData::EngineSound];
    VehicleJets::loopSound(engine, data.sound[HoverVehicleData::EngineSound], true, transform);
    if (engine) {
        // The gain runs from 0.25 at a thrust level of zero to 1.0 at full thrust: with forces 60
        // and 40, a level of 50 gives 50 / 100 * 0.75 + 0.25 = 0.625.
        const F32 top = data.strafeThrustForce + data.mainThrustForce;
        // Without thrust forces the engine idles at its lowest gain.
        const F32 gain =
            top > 0.0f ? (mThrustLevel < top ? mThrustLevel : top) / top * 0.75f + 0.25f : 0.25f;
        alxSourcef(engine, AL_GAIN_LINEAR, gain);
    }
    VehicleJets::loopSound(mSound[HoverVehicleData::FloatSound],
                           data.sound[HoverVehicleData::FloatSound], mFloating, transform);
    updateJet(seconds);
    updateDustTrail(seconds);
}

void HoverVehicle::updateJet(F32 dt) {
    const HoverVehicleData& data = *mHoverData;
    // The nozzles answer forward thrust alone, with or without jetting; the emitters below need
    // mJetting as well.
    mBackNozzles.advance(mShapeInstance, mThrustDirection == Forward, dt);
    const U32 directions[] = {Forward, Backward, None};
    for (U32 i = 0; i < HoverVehicleData::JetCount; ++i) {
        const U32 first = 2 * i;
        // The downward pair answers no direction: move y = 0 is no thrust.
        const bool active = mJetting && i != HoverVehicleData::DownwardJet &&
                            mThrustDirection == directions[i];
        // Called for inactive pairs too, since that is how runEmitters retires their emitters.
        VehicleJets::runEmitters(*this, active, dt, data.jetEmitter[i], &data.jetNode[first],
                                 &mJetEmitter[first], 2, mRigid.linVelocity);
    }
}

void HoverVehicle::updateDustTrail(F32 dt) {
    Container* container = getContainer();
    if (!mDustTrailEmitter || !container) {
        return;
    }
    const HoverVehicleData& data = *mHoverData;
    const Point3F start = getPosition();
    RayHitInfo hit;
    if (!container->rayCast(start, start - Point3F(0.0f, 0.0f, data.triggerTrailHeight),
                            TerrainObjectType, &hit)) {
        return;
    }
    const F32 speed = mRigid.linVelocity.length();
    TerrainBlock* terrain = dynamic_cast<TerrainBlock*>(hit.object);
    const MaterialPropertyMap::MaterialMapping* entry =
        terrain ? MaterialPropertyMap::instance()->entryAt(terrain->materialPropertyIndex(0))
                : nullptr;
    // The negated test refuses a NaN speed too, and it keeps the normalize below away from a zero
    // velocity.
    if (!(speed > 2.0f) || !entry) {
        return;
    }
    const ColorF clear(1.0f, 1.0f, 1.0f, 0.0f);
    const ColorF colors[ParticleEmitter::KeyCount] = {entry->colors[0], entry->colors[1],
                                                      clear, clear};
    mDustTrailEmitter->setColors(colors);
    Point3F axis = mRigid.linVelocity;
    axis.normalize();
    // The emission time grows with speed: at dt 0.03125, speed 30 and a dustTrailFreqMod of 15 it
    // is 0.0625 s, passed on as 62 ms.
    const F32 seconds = dt * (speed / data.dustTrailFreqMod);
    mDustTrailEmitter->emitFromLastPosition(hit.point + data.dustTrailOffset, true, axis,
                                            mRigid.linVelocity,
                                            seconds > 0.0f ? U32(seconds * 1000.0f) : 0);
}
