// FlyingVehicle: the client frame: the engine sound, the nozzle animations, jet and contrail
// particles at their nodes and the jet sound.
#include "game/vehicles/flyingVehicle.h"

#include "audio/audio.h"

#include <cmath>

// Keeps the engine sound at the vehicle after the parent has moved the frame on, then drives
// nozzles, particles and jet sound from the thrust direction, the jetting flag and the velocity.
// The engine sound is followed only while its handle is nonzero; it is not started here.
void FlyingVehicle::advanceFrame(F32 seconds) {
    Parent::advanceFrame(seconds);
    U32& engine = mSound[FlyingVehicleData::EngineSound];
    if (engine) {
        alxSourceTransform(engine, getTransform());
        alxSourcef(engine, AL_GAIN_LINEAR, 1.0f);
    }
    updateJet(seconds);
}

void FlyingVehicle::updateJet(F32 dt) {
    if (!mFlyingData) {
        return;
    }
    const FlyingVehicleData& data = *mFlyingData;
    // The back nozzles follow forward thrust even without jetting, whereas the bottom ones need
    // both upward thrust and jetting.
    mBackNozzles.advance(mShapeInstance, mThrustDirection == Forward, dt);
    mBottomNozzles.advance(mShapeInstance, mThrustDirection == Upward && mJetting, dt);

    // This order must match the emitter indices and the node pairs: entry 2, Upward, uses
    // jetEmitter[2] with nodes 4 and 5.
    const U32 directions[] = {Forward, Backward, Upward};
    for (U32 i = 0; i < 3; ++i) {
        const U32 first = 2 * i;
        VehicleJets::runEmitters(*this, mJetting && mThrustDirection == directions[i], dt,
                                 data.jetEmitter[i], &data.jetNode[first], &mJetEmitter[first],
                                 2, mRigid.linVelocity);
    }

    Point3F forward;
    getTransform().getColumn(1, forward);
    const F32 along = std::fabs(mDot(forward, mRigid.linVelocity));
    F32 trail = 0.0f;
    if (along > data.minTrailSpeed) {
        trail = dt;
        if (along < data.maxSpeed) {
            // Contrails thin out at low speed by shortening their time step: with minTrailSpeed 20
            // and maxSpeed 100, a speed of 60 gives 0.4 of dt.
            trail *= (along - data.minTrailSpeed) / data.maxSpeed;
        }
    }
    const U32 first = FlyingVehicleData::FirstTrailNode;
    VehicleJets::runEmitters(*this, trail != 0.0f, trail,
                             data.jetEmitter[FlyingVehicleData::TrailJet], &data.jetNode[first],
                             &mJetEmitter[first], FlyingVehicleData::TrailNodeCount,
                             mRigid.linVelocity);

    if (data.sound[FlyingVehicleData::JetSound]) {
        VehicleJets::loopSound(mSound[FlyingVehicleData::JetSound],
                               data.sound[FlyingVehicleData::JetSound], mJetting, getTransform());
    }
}
