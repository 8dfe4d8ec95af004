// DebrisData and Debris: the short-lived client-only pieces thrown by a destruction, an
// explosion or an image's shell ejection. A piece flies under gravity, spins, bounces off
// terrain and interiors (and water unless told not to), trails up to two particle emitters,
// may explode, stop or snap upright once its bounces are spent, fades in its last second
// and deletes itself when its lifetime runs out. It is never ghosted: each client makes its
// own, which lives in the client container, scene graph and tick list.
//
// debrisData.cpp holds the datablock; debris.cpp the piece's life and flight;
// debrisRender.cpp its drawing.
#pragma once

#include "core/resManager.h"
#include "dgl/textureHandle.h"
#include "game/gameBase.h"
#include "game/particleEmitter.h"
#include "game/sceneDetail.h"
#include "math/mMatrix.h"

#include <memory>

class ExplosionData;
class ParticleEmitterData;
class ShapePart;
class TSShape;
class TSShapeInstance;

class DebrisData : public GameBaseData {
public:
    DECLARE_CONOBJECT(DebrisData, GameBaseData);

    static constexpr U32 EmitterCount = 2;

    bool onAdd() override;
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;
    bool preloadResources(bool server, char* errorText, U32 errorTextSize) override;

    static void registerFields();

    // The loaded shape; null without one.
    TSShape* shape() const;

    StringTableEntry texture = nullptr;
    StringTableEntry shapeFile = nullptr;
    bool render2D = false;
    ParticleEmitterData* emitters[EmitterCount] = {nullptr, nullptr};
    ExplosionData* explosion = nullptr;
    F32 elasticity = 0.3f;
    F32 friction = 0.2f;
    S32 numBounces = 0;
    S32 bounceVariance = 0;
    F32 minSpinSpeed = 0.0f;
    F32 maxSpinSpeed = 0.0f;
    F32 gravModifier = 1.0f;
    F32 terminalVelocity = 0.0f;
    F32 velocity = 0.0f;
    F32 velocityVariance = 0.0f;
    F32 lifetime = 3.0f;
    F32 lifetimeVariance = 0.0f;
    bool useRadiusMass = false;
    F32 baseRadius = 1.0f;
    bool explodeOnMaxBounce = false;
    bool staticOnMaxBounce = false;
    bool snapOnMaxBounce = false;
    bool fade = true;
    bool ignoreWater = true;

    // The ids received from the network, until onAdd resolves them.
    SimObjectId emitterIds[EmitterCount] = {0, 0};
    SimObjectId explosionId = 0;

    ResourceHandle shapeResource;
    TextureHandle textureHandle;

private:
    void resolveIds();
    void repairValues();
};

DECLARE_DATABLOCK_PTR_TYPE(DebrisData);

// The object as a DebrisData, or null when it is none (or null).
DebrisData* asDebrisData(SimObject* object);

class Debris : public GameBase {
public:
    DECLARE_CONOBJECT(Debris, GameBase);

    static constexpr F32 Gravity = -9.81f;

    Debris();
    ~Debris() override;

    bool onAdd() override;
    void onRemove() override;
    bool onNewDataBlock(GameBaseData* dataBlock) override;
    void tick(const MoveCommand* move) override;
    void advanceFrame(F32 seconds) override;
    Point3F getVelocity() const override { return mVelocity; }
    bool queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32 startZone,
                           bool modifyBaseState) override;
    void renderImage(SceneRenderPass* pass, SceneRenderImage* image) override;

    // Makes the piece carry a part of a broken shape, before it is added. Every piece of one
    // break shares the source instance, which goes with the last of them.
    void setPart(const std::shared_ptr<TSShapeInstance>& source, std::unique_ptr<ShapePart> part);

    // Keeps the rotation.
    void setPositionVelocity(const Point3F& position, const Point3F& velocity);

    // The alpha the piece draws with now.
    F32 drawAlpha() const;

    S32 bouncesLeft() const { return mNumBounces; }
    F32 lifetime() const { return mLifetime; }
    F32 elapsedTime() const { return mElapsedTime; }
    F32 radius() const { return mRadius; }
    F32 elasticity() const { return mElasticity; }
    F32 friction() const { return mFriction; }
    Point3F spinSpeeds() const { return Point3F(mXRotSpeed, mYRotSpeed, mZRotSpeed); }
    bool isStatic() const { return mInStaticMode; }
    ParticleEmitter* emitter(U32 index) const { return mEmitters[index]; }
    TSShapeInstance* shapeInstance() const { return mShapeInstance.get(); }
    ShapePart* part() const { return mPart.get(); }
    DebrisData* debrisData() const { return mDebrisData; }

    static void registerFields();

private:
    void createEmitters();
    void rollLaunch();
    void step(F32 dt);
    // Moves from position toward newPos, or reflects off what lies between; true on a bounce.
    bool bounce(const Point3F& newPos, F32 dt);
    void onBouncesSpent();
    void explode();
    void emit(F32 dt);
    // The shape instance, or else the part, under the piece's transform.
    void drawShape(SceneRenderPass* pass, F32 alpha, bool part);
    void releasePart();
    void drawBillboard(SceneRenderPass* pass);

    S32 mNumBounces = 0;
    F32 mSize = 2.0f;
    Point3F mLastPos;
    Point3F mVelocity;
    F32 mLifetime = 0.0f;
    DebrisData* mDebrisData = nullptr;
    F32 mElapsedTime = 0.0f;
    std::unique_ptr<TSShapeInstance> mShapeInstance;
    std::unique_ptr<ShapeInstanceDetail> mShapeDetail;
    std::shared_ptr<TSShapeInstance> mPartSource;
    std::unique_ptr<ShapePart> mPart;
    std::unique_ptr<ShapePartDetail> mPartDetail;
    Matrix44F mInitialTransform;
    F32 mXRotSpeed = 0.0f;
    F32 mYRotSpeed = 0.0f;
    F32 mZRotSpeed = 0.0f;
    F32 mRadius = 0.2f;
    bool mInStaticMode = false;
    F32 mElasticity = 0.0f;
    F32 mFriction = 0.0f;
    SimObjectPtr<ParticleEmitter> mEmitters[DebrisData::EmitterCount];
    SceneRenderPass* mLastRenderPass = nullptr;
    U32 mLastRenderKey = 0;
};
