// Particle-emitter, sound, debris, explosion, static-light and volume-light adapters.
#include "spk/spkEA_Engine.h"

#include "audio/audio.h"
#include "audio/audioDescription.h"
#include "game/fx/volumeLight.h"
#include "game/kvUniversalStaticLight.h"
#include "game/particleEmitter.h"
#include "spk/spkEffectWrapperData.h"

#include "core/log.h"

namespace {

// Registers an engine object an adapter made; on failure logs the message and deletes it.
template <class T> bool registerOrDelete(T*& object, const char* message) {
    // The pointer is taken by reference so that a failure leaves the adapter's own member null;
    // its release and destructor then find nothing to delete a second time.
    if (object->addToSim()) {
        return true;
    }
    Con::logError("%s", message);
    delete object;
    object = nullptr;
    return false;
}

// A box passes when no axis has its max below its min, so one of zero size is valid. A box with
// min.x 1 and max.x -1 is not, which is how a datablock can leave the forced box unused.
bool boxIsValid(const Box3F& box) {
    return box.max.x >= box.min.x && box.max.y >= box.min.y && box.max.z >= box.min.z;
}

// Never sent: a local object of this client.
void makeLocalClientObject(NetObject* object) {
    object->clearNetFlags(NetObject::ScopeAlways | NetObject::Ghostable);
    object->setNetFlags(NetObject::IsGhost);
}

} // namespace

// ---- Particle emitter ----

spkEA_ParticleEmitter::~spkEA_ParticleEmitter() {
    letGo();
}

void spkEA_ParticleEmitter::bindEffectData(SimDataBlock* effect) {
    mEmitterData = dynamic_cast<ParticleEmitterData*>(effect);
}

// The emitter is both made and registered here, whereas debris and explosions are made at start
// but registered by their first update.
bool spkEA_ParticleEmitter::ea_start() {
    if (!mEmitterData) {
        Con::logError("spkEA_ParticleEmitter::ea_start() -- missing or incompatible datablock.");
        return false;
    }
    mEmitter = new ParticleEmitter;
    mEmitter->setDataBlock(mEmitterData);
    if (!registerOrDelete(mEmitter,
                          "spkEA_ParticleEmitter::ea_start() -- effect failed to register.")) {
        return false;
    }
    addDeleteWatch(mEmitter);
    mForceBox = boxIsValid(mData->forcedBBox);
    return true;
}

bool spkEA_ParticleEmitter::ea_update(F32 dt) {
    // A missing emitter is not an error: it may have been deleted from outside, and onDeleteNotify
    // has then cleared the pointer. Out of scope nothing is emitted, and a pending forced box
    // waits for the first update in scope.
    if (!mEmitter || !isInScope()) {
        return true;
    }
    // The forced box is given relative to the effect and shifted to its position: min (-1,-1,-1)
    // and max (1,1,1) at (10,0,0) become (9,-1,-1) and (11,1,1). Unless updateForcedBBox is set,
    // this happens once and the box then stays where it was placed.
    if (mForceBox) {
        const Point3F& position = lastPosition();
        mEmitter->setFixedBox(
            Box3F(mData->forcedBBox.min + position, mData->forcedBBox.max + position));
        mEmitter->setTransform(mEmitter->getTransform());
        if (!mData->updateForcedBBox) {
            mForceBox = false;
        }
    }
    if (fadesEnabled()) {
        mEmitter->setFadeAmount(fadeValue());
    }
    // The emitter takes whole milliseconds while dt is in seconds; the cast cuts off the fraction,
    // so 0.0335 becomes 33.
    mEmitter->emitFromTransform(lastOrientation(), lastPosition(), Point3F(0.0f, 0.0f, 0.0f),
                                U32(dt * 1000.0f));
    return true;
}

void spkEA_ParticleEmitter::releaseEffectObject(bool) {
    // The emitter outlives this release while its particles die out. With a fade-out it must be
    // left at zero, or it would keep the amount set by the last update.
    if (mEmitter && fadeOut() > 0.0f) {
        mEmitter->setFadeAmount(0.0f);
    }
    letGo();
}

void spkEA_ParticleEmitter::letGo() {
    if (!mEmitter) {
        return;
    }
    // The watch goes first, since the emitter deletes itself later, when this wrapper may no
    // longer exist to be notified.
    removeDeleteWatch(mEmitter);
    mEmitter->deleteWhenEmpty();
    mEmitter = nullptr;
}

void spkEA_ParticleEmitter::onDeleteNotify(SimObject* object) {
    if (object == mEmitter) {
        mEmitter = nullptr;
    }
    spkEffectWrapper::onDeleteNotify(object);
}

// ---- Sound ----

void spkEA_Sound::bindEffectData(SimDataBlock* effect) {
    mProfile = dynamic_cast<AudioProfile*>(effect);
}

bool spkEA_Sound::ea_start() {
    if (!mProfile) {
        Con::logError("spkEA_Sound::ea_start() -- missing or incompatible datablock.");
        return false;
    }
    return true;
}

// Playing starts at the first update, not in ea_start, because the placement is needed. A handle
// of zero means nothing is playing, so alxPlay is tried again on the next update. Gain is set from
// the second update on: a fade of 0.5 with scale.x 0.8 gives 0.4.
bool spkEA_Sound::ea_update(F32) {
    if (!mHandle) {
        mHandle = alxPlay(mProfile, &lastOrientation());
        return true;
    }
    alxSourceTransform(mHandle, lastOrientation());
    alxSourcef(mHandle, AL_GAIN_LINEAR, fadeValue() * lastScale().x);
    return true;
}

void spkEA_Sound::releaseEffectObject(bool) {
    if (mHandle) {
        alxStop(mHandle);
    }
    mHandle = 0;
}

namespace {

// A missing profile or description counts as not looping, so both callers may pass the result of a
// failed cast.
bool profileLoops(const AudioProfile* profile) {
    return profile && profile->mDescription && profile->mDescription->getSettings().isLooping;
}

} // namespace

// Only a looping sound with a negative lifetime, meaning no set end, has to be stopped by someone.
bool spkEA_SoundDesc::needsExplicitStop(const spkEffectWrapperData* data) const {
    return profileLoops(dynamic_cast<const AudioProfile*>(data->effect)) && data->lifetime < 0.0f;
}

void spkEA_SoundDesc::prepEffect(spkEffectWrapperData* data) const {
    const AudioProfile* profile = dynamic_cast<const AudioProfile*>(data->effect);
    // Nothing is changed in the data; this only logs a notice for a non-looping sound with no set
    // lifetime. A lifetime of zero or more, or a looping profile, passes silently.
    if (data->lifetime >= 0.0f || profileLoops(profile)) {
        return;
    }
    const char* file = profile && profile->mFilename ? profile->mFilename : "";
    Con::logInfo("spkEA_SoundDesc::prepEffect() -- cannot get audio length from file, (%s).", file);
    Con::logInfo("    Non-looping audio effects should set their length explicitly in their "
                 "spkEffectWrapperData block.");
}

// ---- Debris ----

spkEA_Debris::~spkEA_Debris() {
    dropDebris();
}

void spkEA_Debris::bindEffectData(SimDataBlock* effect) {
    mDebrisData = dynamic_cast<DebrisData*>(effect);
}

// Debris that other effects are constrained to keeps the effect going until the debris itself is
// deleted. Otherwise the effect is done as soon as its first update has run, even if being out of
// scope meant nothing was launched.
bool spkEA_Debris::isDone() {
    if (mData->isConstraintSrc) {
        return mDebrisGone;
    }
    return mLaunched;
}

bool spkEA_Debris::ea_start() {
    if (!mDebrisData) {
        Con::logError("spkEA_Debris::ea_start() -- missing or incompatible datablock.");
        return false;
    }
    mDebris = new Debris;
    mDebris->setDataBlock(mDebrisData);
    return true;
}

bool spkEA_Debris::ea_update(F32) {
    if (!mLaunched) {
        mLaunched = true;
        if (!mDebris || !isInScope()) {
            return true;
        }
        // The launch direction is the wrapper's y axis turned into the world. Position and
        // velocity are set before registration, so the debris enters the simulation already
        // placed.
        Point3F forward;
        lastOrientation().rotateVectorTo(Point3F(0.0f, 1.0f, 0.0f), forward);
        mDebris->setPositionVelocity(lastPosition(), forward);
        if (!registerOrDelete(mDebris, "spkEA_Debris::ea_update() -- effect failed to register.")) {
            mDebrisGone = true;
            return false;
        }
        mRegistered = true;
        addDeleteWatch(mDebris);
        return true;
    }
    // From the update after the launch the roles turn round: the debris moves by itself and the
    // wrapper takes its placement from it, so that whatever follows this effect follows the
    // debris.
    if (mDebris && mRegistered && isInScope()) {
        overridePlacement(mDebris->getRenderTransform());
    }
    return true;
}

void spkEA_Debris::releaseEffectObject(bool) {
    dropDebris();
    mLaunched = false;
}

void spkEA_Debris::dropDebris() {
    if (!mDebris) {
        return;
    }
    if (mRegistered) {
        removeDeleteWatch(mDebris);
    } else {
        // Never launched: nothing else will ever delete it.
        delete mDebris;
    }
    mDebris = nullptr;
    mRegistered = false;
}

void spkEA_Debris::onDeleteNotify(SimObject* object) {
    if (object == mDebris) {
        mDebris = nullptr;
        mRegistered = false;
        mDebrisGone = true;
    }
    spkEffectWrapper::onDeleteNotify(object);
}

// Matches isDone: a constraint source without a set lifetime has no end of its own choosing, while
// other debris is done at launch.
bool spkEA_DebrisDesc::needsExplicitStop(const spkEffectWrapperData* data) const {
    return data->isConstraintSrc && data->lifetime < 0.0f;
}

// ---- Explosion ----

spkEA_Explosion::~spkEA_Explosion() {
    dropExplosion();
}

void spkEA_Explosion::bindEffectData(SimDataBlock* effect) {
    mExplosionData = dynamic_cast<ExplosionData*>(effect);
}

bool spkEA_Explosion::ea_start() {
    if (!mExplosionData) {
        Con::logError("spkEA_Explosion::ea_start() -- missing or incompatible datablock.");
        return false;
    }
    mExplosion = new Explosion;
    mExplosion->setDataBlock(mExplosionData);
    return true;
}

bool spkEA_Explosion::ea_update(F32) {
    if (mDone) {
        return true;
    }
    // Set before the checks, so there is a single attempt. If the wrapper is out of scope now, the
    // explosion is not shown later; it stays unregistered until dropExplosion deletes it.
    mDone = true;
    if (!mExplosion || !isInScope()) {
        return true;
    }
    // The normal is always straight up, whatever the wrapper's orientation.
    mExplosion->placeAt(lastPosition(), Point3F(0.0f, 0.0f, 1.0f), 1.0f);
    if (!registerOrDelete(mExplosion,
                          "spkEA_Explosion::ea_update() -- effect failed to register.")) {
        return false;
    }
    // A registered explosion removes itself; the adapter only forgets it.
    mRegistered = true;
    return true;
}

void spkEA_Explosion::releaseEffectObject(bool) {
    dropExplosion();
    mDone = false;
}

void spkEA_Explosion::dropExplosion() {
    // Ownership turns on mRegistered: before registration the adapter must delete the explosion,
    // afterwards deleting it here would free an object the simulation still holds.
    if (mExplosion && !mRegistered) {
        delete mExplosion;
    }
    mExplosion = nullptr;
    mRegistered = false;
}

// ---- Static light and volume light ----

spkEA_QVLLight::~spkEA_QVLLight() {
    deleteLight();
}

void spkEA_QVLLight::bindEffectData(SimDataBlock* effect) {
    mLightData = dynamic_cast<kvUniversalStaticLightData*>(effect);
}

const char* spkEA_QVLLight::startMessage() const {
    return "spkEA_QVLLight::ea_start() -- missing or incompatible datablock.";
}

const char* spkEA_QVLLight::registrationMessage() const {
    return "spkEA_QVLLight::ea_update() -- effect failed to register.";
}

kvUniversalStaticLight* spkEA_QVLLight::createLight() {
    kvUniversalStaticLight* light = new kvUniversalStaticLight;
    // The flags are set before ea_update registers the light, so it joins the simulation already
    // marked as a client-side object.
    makeLocalClientObject(light);
    light->onNewDataBlock(mLightData);
    return light;
}

bool spkEA_QVLLight::ea_start() {
    if (!mLightData) {
        Con::logError("%s", startMessage());
        return false;
    }
    return true;
}

bool spkEA_QVLLight::ea_update(F32) {
    if (!mCreated) {
        // Set before the attempt, so a light that fails to register, or is deleted from outside,
        // is not made again by every following update.
        mCreated = true;
        mLight = createLight();
        if (!registerOrDelete(mLight, registrationMessage())) {
            return false;
        }
        addDeleteWatch(mLight);
        // Without fades this is the only time the amount is set, so later changes of scale do not
        // reach the light. With fades it is recomputed each update: fade 0.5 and scale.x 2 give 1.
        mLight->fadeAmount = lastScale().x;
    }
    if (!mLight) {
        return true;
    }
    if (fadesEnabled()) {
        mLight->fadeAmount = fadeValue() * lastScale().x;
    }
    mLight->setTransform(lastOrientation());
    return true;
}

void spkEA_QVLLight::releaseEffectObject(bool) {
    deleteLight();
}

void spkEA_QVLLight::setObjectScope(bool inScope) {
    if (mLight) {
        mLight->setEnable(inScope);
    }
}

void spkEA_QVLLight::deleteLight() {
    if (!mLight) {
        return;
    }
    removeDeleteWatch(mLight);
    mLight->deleteSelf();
    mLight = nullptr;
}

void spkEA_QVLLight::onDeleteNotify(SimObject* object) {
    if (object == mLight) {
        mLight = nullptr;
    }
    spkEffectWrapper::onDeleteNotify(object);
}

// The narrower cast turns a plain static-light datablock into null, which the inherited ea_start
// then reports through startMessage. It also guarantees the type that createLight relies on.
void spkEA_VolumeLight::bindEffectData(SimDataBlock* effect) {
    mLightData = dynamic_cast<spkVolumeLightData*>(effect);
}

const char* spkEA_VolumeLight::startMessage() const {
    return "spkEA_VolumeLight::ea_start() -- missing or incompatible datablock.";
}

const char* spkEA_VolumeLight::registrationMessage() const {
    return "spkEA_VolumeLight::ea_update() -- effect failed to register.";
}

kvUniversalStaticLight* spkEA_VolumeLight::createLight() {
    // The static cast holds because bindEffectData above stores nothing but a spkVolumeLightData
    // or null, and ea_start refuses null.
    const spkVolumeLightData* data = static_cast<const spkVolumeLightData*>(mLightData);
    volumeLight* light = new volumeLight;
    makeLocalClientObject(light);
    light->onNewDataBlock(mLightData);
    // The shaft's fields follow onNewDataBlock, so the values set here are the last ones applied
    // before registration.
    light->setLTexture(data->texture);
    light->setlpDistance(data->lpDistance);
    light->setShootDistance(data->shootDistance);
    light->setXextent(data->xExtent);
    light->setYextent(data->yExtent);
    light->setSubdivideU(data->subdivideU);
    light->setSubdivideV(data->subdivideV);
    light->setfootColour(data->footColour);
    light->settailColour(data->tailColour);
    return light;
}
