// ParticleEmitter: its one translucent render image and the drawing of its particles as
// camera-facing or oriented textured quads, newest first, unsorted.
#include "game/particleEmitter.h"

#include "dgl/viewGL.h"
#include "game/particleData.h"
#include "game/particleEmitterData.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/sceneRenderImage.h"
#include "sceneGraph/sceneRenderPass.h"

#include <cmath>

namespace {

// Degrees per second times milliseconds to radians.
constexpr F32 SpinToRadians = 0.000017453292f;

// A corner of the unit quad in camera x and z, with its texture coordinates. Camera y is left out
// because a facing quad has no depth.
struct Corner {
    F32 x, z;
    F32 u, v;
};
// Listed around the edge, as GL_QUADS needs. The v coordinate runs against z, so the lower corners
// at z -1 take v 1.
constexpr Corner FacingCorners[4] = {
    {-1.0f, -1.0f, 0.0f, 1.0f},
    {1.0f, -1.0f, 1.0f, 1.0f},
    {1.0f, 1.0f, 1.0f, 0.0f},
    {-1.0f, 1.0f, 0.0f, 0.0f},
};

// Both modes weight the particle by its alpha. Inverse alpha also dims what lies behind, while the
// other mode adds to it and so brightens.
void blendFor(bool invAlpha) {
    glBlendFunc(GL_SRC_ALPHA, invAlpha ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE);
}

// Frame 0 when the kind is not animated or has no frames.
U32 frameOf(const ParticleData& kind, U32 ageMs) {
    // The test for zero frames also keeps the modulo below from dividing by zero.
    if (!kind.animateTexture || kind.numFrames == 0) {
        return 0;
    }
    // At 10 frames per second an age of 250 ms gives 2.5, so frame 2. With 4 frames, an age of
    // 1250 ms gives 12, which wraps to frame 0.
    const U32 frame = U32(F32(kind.framesPerSec) * F32(ageMs) * 0.001f);
    return frame % kind.numFrames;
}

// The texture coordinate goes first because glVertex3f emits the vertex with the coordinate
// current at that moment.
void vertex(const Point3F& p, F32 u, F32 v) {
    glTexCoord2f(u, v);
    glVertex3f(p.x, p.y, p.z);
}

} // namespace

bool ParticleEmitter::queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32, bool) {
    if (mLastRenderPass == pass && mLastRenderKey == stateKey) {
        return false;
    }
    // Recorded before the visibility test, so a hidden emitter is not tested again for the same
    // pass and key.
    mLastRenderPass = pass;
    mLastRenderKey = stateKey;
    if (pass->isObjectVisible(this)) {
        SceneRenderImage* image = new SceneRenderImage;
        image->obj = this;
        image->isTranslucent = true;
        image->sortType = SceneRenderImage::Point;
        pass->setImageSortPoint(this, image);
        pass->queueImage(image);
    }
    return false;
}

void ParticleEmitter::renderImage(SceneRenderPass* pass, SceneRenderImage*) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    pass->applyProjection();
    renderParticles(pass->camera());
    // renderParticles leaves the model-view mode current, so the projection mode must be chosen
    // again or the pop would hit the wrong stack.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

void ParticleEmitter::renderParticles(const Point3F& cameraPosition) {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    ViewGL::multiplyCurrentMatrix(getRenderTransform());
    // The model-view rotation transposed carries camera-space offsets into this frame.
    Matrix44F modelView;
    ViewGL::readModelview(modelView);
    // Without its translation the matrix is a rotation, whose transpose is its inverse.
    modelView.setColumn(3, Point3F(0.0f, 0.0f, 0.0f));
    Matrix44F cameraToEmitter;
    modelView.transposeTo(cameraToEmitter);

    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // Matches the false that invAlpha starts with below, so the loop changes the blend function
    // only where neighbouring particles differ.
    blendFor(false);
    // Depth writes are off so that a translucent quad does not hide those drawn after it.
    glDepthMask(GL_FALSE);
    bool anyLit = false;
    // Lighting is begun once for the whole list, so one lit particle is enough and the search
    // stops there.
    for (const Particle* particle = mParticles; particle && !anyLit; particle = particle->next) {
        anyLit = particle->dataBlock->kvAllowLighting;
    }
    mLighting.begin(this, anyLit);
    bool invAlpha = false;
    for (const Particle* particle = mParticles; particle; particle = particle->next) {
        if (particle->dataBlock->useInvAlpha != invAlpha) {
            invAlpha = particle->dataBlock->useInvAlpha;
            blendFor(invAlpha);
        }
        drawParticle(*particle, cameraToEmitter, cameraPosition);
    }
    mLighting.end(this);
    // Fixed values are set here, not the ones found on entry, so a caller that had blending or
    // texturing on must enable it again.
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glDepthMask(GL_TRUE);
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void ParticleEmitter::drawParticle(const Particle& particle, const Matrix44F& cameraToEmitter,
                                   const Point3F& cameraPosition) {
    const ParticleData& kind = *particle.dataBlock;
    const TextureHandle& texture = kind.textures[frameOf(kind, particle.age)];
    glBindTexture(GL_TEXTURE_2D, texture.isNull() ? 0 : texture.glName());
    mLighting.setParticleColor(particle.color, kind.kvAllowLighting);
    // The corners run from -1 to 1, so half the size gives the full width: size 2 makes a quad 2
    // units wide.
    const F32 half = particle.size * 0.5f;
    if (!mEmitterData->orientParticles) {
        // A spin of 90 over an age of 1000 ms gives about 1.571 radians, a quarter turn.
        const F32 angle = F32(particle.age) * particle.spin * SpinToRadians;
        const F32 sine = std::sin(angle);
        const F32 cosine = std::cos(angle);
        glBegin(GL_QUADS);
        for (const Corner& corner : FacingCorners) {
            const Point3F turned(cosine * corner.x - sine * corner.z, 0.0f,
                                 sine * corner.x + cosine * corner.z);
            Point3F offset;
            cameraToEmitter.rotateVectorTo(turned, offset);
            vertex(particle.position + offset * half, corner.u, corner.v);
        }
        glEnd();
        return;
    }
    Point3F direction = mEmitterData->orientOnVelocity ? particle.velocity
                                                       : particle.ejectionDirection;
    // A particle at rest has no direction to stretch along and is not drawn.
    if (mEmitterData->orientOnVelocity && direction.lengthOrZero() == 0.0f) {
        return;
    }
    Point3F side;
    // The side is perpendicular to both the line of sight and the direction, so the quad turns
    // about its direction to show the camera its broad face.
    mCrossProduct(particle.position - cameraPosition, direction, side);
    side.normalize();
    // The direction keeps its length here, so a quad oriented on velocity grows with speed: size 2
    // and speed 3 reach 3 units each way from the particle.
    direction = direction * half;
    side = side * half;
    const Point3F start = particle.position - direction;
    const Point3F end = particle.position + direction;
    glBegin(GL_QUADS);
    vertex(start + side, 0.0f, 0.0f);
    vertex(start - side, 0.0f, 1.0f);
    vertex(end - side, 1.0f, 1.0f);
    vertex(end + side, 1.0f, 0.0f);
    glEnd();
}
