// ProjectileLook: what the projectile and the spell's missile show and play on clients, a
// part each of them holds: the shape, drawn translucent and fogged along the flight; the
// trail emitters above and under water and the splash where a trail crosses the surface;
// the point light, in its water colour under water; the looping sound.
#pragma once

#include "console/simObjectPtr.h"
#include "math/mColor.h"
#include "math/mMatrix.h"
#include "math/mPoint.h"
#include "sceneGraph/lightManager.h"

#include <memory>

class AudioProfile;
class ParticleEmitter;
class ParticleEmitterData;
class ResourceObject;
class SceneObject;
class SceneRenderPass;
class SplashData;
class TSShapeInstance;

class ProjectileLook {
public:
    // The light a datablock describes.
    struct LightColors {
        F32 radius;
        ColorF color;
        bool hasWaterLight;
        ColorF waterColor;
    };

    ProjectileLook();
    ~ProjectileLook();

    // The shape of the entry (none without one) and an emitter for each datablock given.
    void start(ResourceObject* shapeEntry, ParticleEmitterData* air, ParticleEmitterData* water,
               const char* ownerName);
    // The emitters go at once, or once their particles are gone.
    void stopEmitters(bool whenEmpty);

    // The trail of a step from `from` to `to`: the emitter of the side of the water's surface
    // it runs on. False when the step crosses the surface with both emitters there; the
    // owner finds the crossing then (emitAcross).
    bool emitOnOneSide(const Point3F& from, const Point3F& to, const Point3F& velocity, U32 ms,
                       bool fromWet, bool toWet);
    // Each side's emitter its part of a step that crosses the surface at crossing.
    void emitAcross(const Point3F& from, const Point3F& crossing, const Point3F& to,
                    const Point3F& velocity, U32 firstMs, U32 secondMs, bool fromWet, bool toWet);
    // A splash at the crossing, its transform place with the crossing as translation.
    static void splashAt(SplashData* splash, Matrix44F place, const Point3F& crossing);

    // Starts the sound at the transform, or moves it there.
    void playSound(AudioProfile* sound, const Matrix44F& transform);
    void stopSound();

    void submitLight(LightManager* manager, const Point3F& position, const LightColors& colors);

    // False when the pass and key are the last ones asked; else they are kept.
    bool isNewRender(SceneRenderPass* pass, U32 stateKey);
    // The owner's translucent image, sorted by its point.
    static void queueImage(SceneObject* owner, SceneRenderPass* pass, U32 textureKey);
    // The shape placed, scaled and fogged for its distance, faded below 1.
    void drawShape(SceneRenderPass* pass, const Matrix44F& placed, const Point3F& position,
                   const Point3F& scale, F32 fade);

    TSShapeInstance* shapeInstance() const { return mShapeInstance.get(); }
    ParticleEmitter* airEmitter() const { return mEmitters[0]; }
    ParticleEmitter* waterEmitter() const { return mEmitters[1]; }
    const LightDescription& light() const { return mLight; }

private:
    std::unique_ptr<TSShapeInstance> mShapeInstance;
    // Air, then water.
    SimObjectPtr<ParticleEmitter> mEmitters[2];
    U32 mSoundHandle = 0;
    LightDescription mLight;
    SceneRenderPass* mLastRenderPass = nullptr;
    U32 mLastRenderKey = 0;
};
