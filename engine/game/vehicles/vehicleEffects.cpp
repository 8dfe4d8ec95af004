// Vehicle: the client dressing: dust thrown up from terrain below, smoke from the damage
// points, splashes and the wake sound at a water surface, and the chase camera's lag.
#include "game/vehicles/vehicle.h"

#include "audio/audio.h"
#include "core/log.h"
#include "dgl/materialPropertyMap.h"
#include "game/particleEmitter.h"
#include "game/particleEmitterData.h"
#include "sim/container.h"
#include "terrain/terrData.h"

namespace {

// Dresses a client vehicle with particles and a wake sound. createEmitters fills the emitter slots
// from the datablock, leaving null where none is named or registration fails, and deleteEmitters
// empties them again. Between the two, advanceFrame runs each frame after the parent: dust from a
// downward ray to terrain, smoke at the damage offsets, then froth where a ray meets water, and
// last the camera lag. The effects test their own slots and the datablock, so a missing emitter
// drops only its own particles.
const Point3F VehicleEffectsUp(0.0f, 0.0f, 1.0f);

const char* nameOf(const SimObject* object) {
    return object && object->getObjectName() ? object->getObjectName() : "";
}

// An emitter bound to data and registered, or null (with the warning) when it fails.
ParticleEmitter* makeEmitter(ParticleEmitterData* data, const VehicleData* vehicle,
                             const char* kind) {
    if (!data) {
        return nullptr;
    }
    ParticleEmitter* emitter = new ParticleEmitter;
    // Only an emitter that failed here is deleted directly; a registered one is known to the
    // simulation and goes through deleteSelf in deleteEmitter.
    if (!emitter->setDataBlock(data) || !emitter->addToSim()) {
        Con::logWarning("Could not register %s emitter for class: %s", kind, nameOf(vehicle));
        delete emitter;
        return nullptr;
    }
    return emitter;
}

void deleteEmitter(ParticleEmitter*& emitter) {
    if (emitter) {
        emitter->deleteSelf();
        emitter = nullptr;
    }
}

// Truncates to whole milliseconds, 0.0155 s giving 15, and turns negative or NaN time into 0,
// since the unsigned cast is not defined for them.
U32 milliseconds(F32 seconds) {
    return seconds > 0.0f ? U32(seconds * 1000.0f) : 0;
}

} // namespace

void Vehicle::createEmitters() {
    if (!mVehicleData) {
        return;
    }
    mDustEmitter = makeEmitter(mVehicleData->dustEmitter, mVehicleData, "dust");
    for (U32 i = 0; i < DamageEmitterCount; ++i) {
        mDamageEmitter[i] = makeEmitter(mVehicleData->damageEmitter[i], mVehicleData, "damage");
    }
    for (U32 i = 0; i < SplashEmitterCount; ++i) {
        mSplashEmitter[i] = makeEmitter(mVehicleData->splashEmitter[i], mVehicleData, "splash");
    }
}

void Vehicle::deleteEmitters() {
    deleteEmitter(mDustEmitter);
    for (ParticleEmitter*& emitter : mDamageEmitter) {
        deleteEmitter(emitter);
    }
    for (ParticleEmitter*& emitter : mSplashEmitter) {
        deleteEmitter(emitter);
    }
    // The wake sound is held by handle, apart from the emitters, and could outlast the vehicle if
    // it were not stopped here.
    if (mWakeSound) {
        alxStop(mWakeSound);
        mWakeSound = 0;
    }
}

void Vehicle::advanceFrame(F32 seconds) {
    Parent::advanceFrame(seconds);
    updateDustTrail(seconds);
    updateDamageSmoke(seconds);
    updateFroth(seconds);
    updateCameraLag(seconds);
}

void Vehicle::updateDustTrail(F32 dt) {
    Container* container = getContainer();
    if (!mDustEmitter || !container || !mVehicleData) {
        return;
    }
    const Point3F start = getPosition();
    const Point3F end = start - VehicleEffectsUp * mVehicleData->triggerDustHeight;
    RayHitInfo hit;
    if (!container->rayCast(start, end, TerrainObjectType, &hit)) {
        return;
    }
    TerrainBlock* terrain = dynamic_cast<TerrainBlock*>(hit.object);
    const MaterialPropertyMap::MaterialMapping* entry =
        terrain ? MaterialPropertyMap::instance()->entryAt(terrain->materialPropertyIndex(0))
                : nullptr;
    // Without a material entry dust is still emitted, only its colours are not updated.
    if (entry) {
        const ColorF clear(1.0f, 1.0f, 1.0f, 0.0f);
        const ColorF colors[ParticleEmitter::KeyCount] = {entry->colors[0],
                                                          entry->colors[1], clear, clear};
        mDustEmitter->setColors(colors);
    }
    const Point3F at = hit.point + VehicleEffectsUp * mVehicleData->dustHeight;
    mDustEmitter->emitParticles(at, at, hit.normal, mRigid.linVelocity, milliseconds(dt));
}

void Vehicle::updateDamageSmoke(F32 dt) {
    // Guards the division below: a maxDamage that is zero, negative or NaN gives no smoke.
    if (!mVehicleData || !(mVehicleData->maxDamage > 0.0f)) {
        return;
    }
    const F32 fraction = mDamage / mVehicleData->maxDamage;
    S32 level = -1;
    // The higher level is tested first, since a fraction past both tolerances would otherwise stop
    // at level 0. With tolerances 0.5 and 0.8, damage 60 of 100 gives level 0 and 90 gives level
    // 1.
    if (fraction >= mVehicleData->damageLevelTolerance[1]) {
        level = 1;
    } else if (fraction >= mVehicleData->damageLevelTolerance[0]) {
        level = 0;
    }
    if (level < 0) {
        return;
    }
    const U32 areas = mVehicleData->damageAreaCount();
    for (U32 i = 0; i < areas; ++i) {
        Point3F at;
        getTransform().transformPointTo(mVehicleData->damageEmitterOffset[i], at);
        // A damage point under water takes the last emitter, index 2, whatever the level.
        ParticleEmitter* emitter =
            isPointInWater(at) ? mDamageEmitter[DamageEmitterCount - 1] : mDamageEmitter[level];
        if (emitter) {
            emitter->emitParticles(at, at, VehicleEffectsUp, mRigid.linVelocity, milliseconds(dt));
        }
    }
}

bool Vehicle::waterSurfacePoint(Point3F& point) {
    Container* container = getContainer();
    if (!container) {
        return false;
    }
    const Box3F& box = getObjBox();
    const F32 height = box.max.z - box.min.z;
    const Point3F end = getPosition();
    // The ray begins one box height above the position, so a box from z -1 to 2 starts it 3 units
    // up. A surface below the position is not found, and without a hit point is left unchanged.
    const Point3F start = end + VehicleEffectsUp * (height < 0.0f ? -height : height);
    RayHitInfo hit;
    if (!container->rayCast(start, end, WaterObjectType, &hit)) {
        return false;
    }
    point = hit.point;
    return true;
}

void Vehicle::updateFroth(F32 dt) {
    if (!mVehicleData) {
        return;
    }
    Point3F surface;
    if (!waterSurfacePoint(surface)) {
        // Leaving the water ends the sound, and clearing the handle lets the next entry start it
        // anew.
        if (mWakeSound) {
            alxStop(mWakeSound);
            mWakeSound = 0;
        }
        return;
    }
    F32 speed = mRigid.linVelocity.length();
    // Below splashVelEpsilon the speed counts as zero, which makes ms 0 while the wake sound goes
    // on.
    if (speed < mVehicleData->splashVelEpsilon) {
        speed = 0.0f;
    }
    const U32 ms = milliseconds(dt * (mVehicleData->splashFreqMod * speed));
    const Matrix44F& transform = getTransform();
    AudioProfile* wake = mVehicleData->waterSound[VehicleData::WaterWake];
    if (!mWakeSound && wake) {
        mWakeSound = alxPlay(wake, &transform);
    }
    if (mWakeSound) {
        alxSourceTransform(mWakeSound, transform);
    }
    for (ParticleEmitter* emitter : mSplashEmitter) {
        if (emitter) {
            emitter->emitParticles(surface, surface, VehicleEffectsUp, mRigid.linVelocity, ms);
        }
    }
}
