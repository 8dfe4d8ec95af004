// ProjectileLook: the shape, trails, splash, light and sound of a flying object on clients.
#include "game/projectileLook.h"

#include "audio/audio.h"
#include "dgl/viewGL.h"
#include "game/particleEmitter.h"
#include "game/projectileFlight.h"
#include "game/splash.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/sceneRenderImage.h"
#include "sceneGraph/sceneRenderPass.h"
#include "ts/tsShapeInstance.h"

// Holds the client-side state of one flying object: its shape, two trail emitters, a sound handle,
// a light and the last render asked for. The owner calls start once its datablock is known, then
// for each step tries emitOnOneSide and turns to emitAcross only when that returns false. For
// drawing, isNewRender filters repeated requests, queueImage enters the owner in the pass, and
// drawShape draws it later.
ProjectileLook::ProjectileLook() = default;

// Defined here, where TSShapeInstance is a complete type, because the unique_ptr must be able to
// delete it; the header only declares the class.
ProjectileLook::~ProjectileLook() = default;

void ProjectileLook::start(ResourceObject* shapeEntry, ParticleEmitterData* air,
                           ParticleEmitterData* water, const char* ownerName) {
    // Without an entry mShapeInstance stays as it is, so shapeInstance() can be null and owners
    // have to check it before drawShape.
    if (shapeEntry) {
        mShapeInstance.reset(new TSShapeInstance(shapeEntry, true));
    }
    ProjectileFlight::startTrailEmitters(mEmitters, air, water, ownerName);
}

void ProjectileLook::stopEmitters(bool whenEmpty) {
    for (SimObjectPtr<ParticleEmitter>& emitter : mEmitters) {
        if (emitter && whenEmpty) {
            emitter->deleteWhenEmpty();
        } else if (emitter) {
            emitter->deleteSelf();
        }
        // The slot is cleared in both cases, so an emitter that is still waiting for its last
        // particles gets no new ones from later steps.
        emitter = nullptr;
    }
}

// ---- Trails -------------------------------------------------------------------------------

bool ProjectileLook::emitOnOneSide(const Point3F& from, const Point3F& to, const Point3F& velocity,
                                   U32 ms, bool fromWet, bool toWet) {
    ParticleEmitter* air = mEmitters[0];
    ParticleEmitter* water = mEmitters[1];
    // Both ends on one side: true is returned even if that side has no emitter, as there is
    // nothing more for the owner to do.
    if (fromWet == toWet) {
        if (ParticleEmitter* emitter = fromWet ? water : air) {
            // Particles leave against the flight, or straight up when the velocity is nearly zero.
            emitter->emitParticles(from, to, ProjectileFlight::unitOrUp(-velocity), velocity, ms);
        }
        return true;
    }
    // With one emitter missing the step counts as done, which spares the owner the search for the
    // crossing; this step then leaves no trail.
    return !air || !water;
}

// Uses both emitters without a null check, so call it only after emitOnOneSide returned false for
// the same step. Going from dry to wet, the air emitter covers from to crossing in firstMs and the
// water emitter crossing to to in secondMs.
void ProjectileLook::emitAcross(const Point3F& from, const Point3F& crossing, const Point3F& to,
                                const Point3F& velocity, U32 firstMs, U32 secondMs, bool fromWet,
                                bool toWet) {
    const Point3F axis = ProjectileFlight::unitOrUp(-velocity);
    ParticleEmitter* air = mEmitters[0];
    ParticleEmitter* water = mEmitters[1];
    (fromWet ? water : air)->emitParticles(from, crossing, axis, velocity, firstMs);
    (toWet ? water : air)->emitParticles(crossing, to, axis, velocity, secondMs);
}

void ProjectileLook::splashAt(SplashData* data, Matrix44F place, const Point3F& crossing) {
    if (!data) {
        return;
    }
    Splash* splash = new Splash;
    splash->setDataBlock(data);
    // place is a copy, so the caller's matrix keeps its own translation.
    place.setColumn(3, crossing);
    splash->setTransform(place);
    splash->placeAt(crossing, Point3F(0.0f, 0.0f, 1.0f), 1.0f);
    if (!splash->addToSim()) {
        delete splash;
    }
}

// ---- Sound and light ----------------------------------------------------------------------

void ProjectileLook::playSound(AudioProfile* sound, const Matrix44F& transform) {
    // A handle of 0 means nothing is playing; if alxPlay gives 0, the next call tries again.
    if (!mSoundHandle) {
        mSoundHandle = alxPlay(sound, &transform);
    } else {
        alxSourceTransform(mSoundHandle, transform);
    }
}

void ProjectileLook::stopSound() {
    if (mSoundHandle) {
        alxStop(mSoundHandle);
        mSoundHandle = 0;
    }
}

void ProjectileLook::submitLight(LightManager* manager, const Point3F& position,
                                 const LightColors& colors) {
    mLight.type = LightDescription::Point;
    mLight.position = position;
    mLight.radius = colors.radius;
    // The water test runs only for a light with a water colour.
    mLight.color = colors.hasWaterLight && ProjectileFlight::isUnderwater(position)
                       ? colors.waterColor
                       : colors.color;
    manager->submitLight(&mLight);
}

// ---- Drawing ------------------------------------------------------------------------------

bool ProjectileLook::isNewRender(SceneRenderPass* pass, U32 stateKey) {
    // Remembers just the latest pair, so the same pass asked with another key in between counts as
    // new again.
    if (mLastRenderPass == pass && mLastRenderKey == stateKey) {
        return false;
    }
    mLastRenderPass = pass;
    mLastRenderKey = stateKey;
    return true;
}

void ProjectileLook::queueImage(SceneObject* owner, SceneRenderPass* pass, U32 textureKey) {
    SceneRenderImage* image = new SceneRenderImage;
    image->obj = owner;
    image->isTranslucent = true;
    image->sortType = SceneRenderImage::Point;
    image->textureKey = textureKey;
    pass->setImageSortPoint(owner, image);
    pass->queueImage(image);
}

// Needs a shape instance. Both matrix stacks are pushed first and popped at the end, so the
// caller's matrices survive.
void ProjectileLook::drawShape(SceneRenderPass* pass, const Matrix44F& placed,
                               const Point3F& position, const Point3F& scale, F32 fade) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    pass->applyProjection();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    ViewGL::multiplyCurrentMatrix(placed);
    glScalef(scale.x, scale.y, scale.z);
    const F32 distance = (position - pass->camera()).length();
    mShapeInstance->selectDetail(mShapeInstance->chooseDetailForDistance(distance), 0.0f);
    const F32 fog = pass->fogAmount(distance, position.z - pass->camera().z);
    // A fading shape takes its fog through alpha and none through the fog texture: fog 0.25 and
    // fade 0.5 give an alpha of 0.375. At full fade the texture carries the fog and alpha stays 1.
    if (fade < 1.0f) {
        TSShapeInstance::prepareFogTexture(0.0f, pass->fogColor());
        mShapeInstance->setFadeAlpha((1.0f - fog) * fade);
    } else {
        TSShapeInstance::prepareFogTexture(fog, pass->fogColor());
        mShapeInstance->setFadeAlpha(1.0f);
    }
    mShapeInstance->renderCurrent(&scale);
    // The mode is chosen anew before each pop, so that each stack loses exactly the matrix pushed
    // on it.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}
