// kvParticleLighting: the lighting add-on's lighting of one particle emitter's particles.
// While active, the emitter's lights are installed and each particle quad faces away from
// the dominant light; texture unit 0 multiplies the texture by the particle colour (the
// environment colour), unit 1 by the lit primary colour at double brightness, so a kind
// drawn unlit takes the primary grey (0.5, 0.5, 0.5, 1) and shows its plain colour.
//
// The emitter calls begin before its particles, setParticleColor for each, end after them.
#pragma once

#include "math/mColor.h"
#include "sceneGraph/lightManager.h"

class SceneObject;

class kvParticleLighting {
public:
    // Active when the texture combiners and a second unit are usable,
    // "$pref::OpenGL::kvDynamicParticleSystemLighting" is set and a particle allows lighting.
    void begin(SceneObject* emitter, bool anyParticleAllowsLighting);
    // Inactive: the colour is the GL colour. Active: the environment colour, and GL lighting
    // follows the kind's kvAllowLighting whenever it changes from the last particle's.
    void setParticleColor(const ColorF& color, bool allowsLighting);
    void end(SceneObject* emitter);

    bool isActive() const { return mActive; }

private:
    bool mActive = false;
    // The lighting the last particle set; none yet at the first.
    bool mLit = false;
    bool mLitSet = false;
    ShapeShadowState mShadow;
};
