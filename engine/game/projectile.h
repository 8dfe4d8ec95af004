// ProjectileData and Projectile: something thrown or shot that flies in a straight or
// ballistic line, may carry a shape, particle trails, a light and a looping sound, bounces
// while it is not yet armed, and explodes on its first armed hit or goes at the end of its
// lifetime. The server moves it and tells scripts of collisions, bounces and the explosion;
// clients predict the same flight from the initial state and show the trails, the splash
// where the path crosses water, the explosion and a decal. For its first ticks it ignores
// the object that fired it.
//
// Ghost update, after GameBase's, each section behind a flag:
//   initial (mask 0x2): the position packed at 0.01; a flag (speed > 0.02), then the
//     direction in 10 bits and the speed x 32 (at most 8191) in 13 bits; the tick count in
//     12 bits; a flag (the source is ghosted to the connection), then its ghost index in
//     15 bits and the source slot in 1 bit
//   explosion (mask 0x40, once exploded): the point, the normal and the collide type
//   resend (mask 0x20): the position and velocity as raw floats
//
// projectileData.cpp holds the datablock; projectile.cpp the flight and its effects;
// projectilePacking.cpp the ghost update; projectileRender.cpp the drawing.
#pragma once

#include "core/resManager.h"
#include "game/gameBase.h"
#include "game/particleEmitter.h"
#include "game/projectileFlight.h"
#include "game/projectileLook.h"
#include "math/mColor.h"

class AudioProfile;
class DecalData;
class ExplosionData;
class ParticleEmitterData;
class ShapeBase;
class SplashData;
class TSAnimThread;
class TSShape;
class TSShapeInstance;

class ProjectileData : public GameBaseData {
public:
    DECLARE_CONOBJECT(ProjectileData, GameBaseData);

    static constexpr U32 DecalCount = 6;
    static constexpr U32 TickBits = ProjectileFlight::TickBits;

    ProjectileData();
    ~ProjectileData() override;

    bool onAdd() override;
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;
    bool preloadResources(bool server, char* errorText, U32 errorTextSize) override;

    static void registerFields();

    // The loaded shape; null without one.
    TSShape* shape() const;

    ParticleEmitterData* particleEmitter = nullptr;
    ParticleEmitterData* particleWaterEmitter = nullptr;
    StringTableEntry projectileShapeName = nullptr;
    Point3F scale = Point3F(1.0f, 1.0f, 1.0f);
    AudioProfile* sound = nullptr;
    ExplosionData* explosion = nullptr;
    ExplosionData* waterExplosion = nullptr;
    SplashData* splash = nullptr;
    DecalData* decals[DecalCount] = {};
    bool hasLight = false;
    F32 lightRadius = 1.0f;
    ColorF lightColor = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
    bool hasWaterLight = false;
    ColorF waterLightColor = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
    bool isBallistic = false;
    F32 velInheritFactor = 1.0f;
    F32 muzzleVelocity = 50.0f;
    // In ticks of 32 ms.
    S32 lifetime = 625;
    S32 armingDelay = 0;
    S32 fadeDelay = 625;
    F32 bounceElasticity = 0.999f;
    F32 bounceFriction = 0.3f;
    F32 gravityMod = 1.0f;
    // Turns the drawn shape to face the camera; no script field.
    bool turnToCamera = false;

    // The ids received from the network, until onAdd (decals: preload) resolves them.
    SimObjectId particleEmitterId = 0;
    SimObjectId particleWaterEmitterId = 0;
    SimObjectId explosionId = 0;
    SimObjectId waterExplosionId = 0;
    SimObjectId splashId = 0;
    SimObjectId soundId = 0;
    SimObjectId decalIds[DecalCount] = {};

    ResourceHandle shapeResource;
    S32 activateSequence = -1;
    S32 maintainSequence = -1;
    // On clients after preload: the decals set, first ones first.
    U32 decalCount = 0;

private:
    void resolveIds();
    void resolveDecals(bool server);
    bool loadShape(char* errorText, U32 errorTextSize);
};

DECLARE_DATABLOCK_PTR_TYPE(ProjectileData);

// The object as a ProjectileData, or null when it is none (or null).
ProjectileData* asProjectileData(SimObject* object);

class Projectile : public GameBase {
public:
    DECLARE_CONOBJECT(Projectile, GameBase);

    enum ProjectileMask : U32 {
        BounceMask = 0x20,
        ExplosionMask = 0x40,
    };
    static constexpr F32 TickSeconds = 0.032f;
    static constexpr F32 GravityPerTick = 9.81f * 0.032f;
    static constexpr U32 CollisionMask = 0x801600d;
    // Hits on other objects move: the clients get the position again.
    static constexpr U32 StillTypes = 0x200d;
    // The source is not hit while the tick count is at most this.
    static constexpr U32 SourceGraceTicks = 7;
    static constexpr U32 ExplodedLifeMs = 500;
    static constexpr F32 BounceLift = 0.05f;
    static constexpr U32 DirectionBits = ProjectileFlight::DirectionBits;
    static constexpr U32 SpeedBits = ProjectileFlight::SpeedBits;
    static constexpr U32 MaxSentSpeed = ProjectileFlight::MaxSentSpeed;

    Projectile();
    ~Projectile() override;

    bool onAdd() override;
    void onRemove() override;
    bool onNewDataBlock(GameBaseData* dataBlock) override;
    U32 getKindCode() const override { return 0x80; }
    U32 nextFreeMask() const override { return ExplosionMask << 1; }
    F32 updatePriority(CameraScopeQuery* query, U32 updateMask, S32 skipCount) override;
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    void tick(const MoveCommand* move) override;
    void blendTicks(F32 fraction) override;
    void advanceFrame(F32 seconds) override;
    Point3F getVelocity() const override { return mCurrVelocity; }
    void registerLights(LightManager* manager, bool lightingScene) override;
    bool queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32 startZone,
                           bool modifyBaseState) override;
    void renderImage(SceneRenderPass* pass, SceneRenderImage* image) override;

    // ---- Virtual operations introduced here, in their fixed order ----
    virtual void onCollision(const Point3F& point, const Point3F& normal, SceneObject* hit);
    virtual void explode(const Point3F& point, const Point3F& normal, U32 collideType);
    virtual bool calculateImpact(F32 simTime, Point3F& impactPoint, F32& impactTime);

    void onBounce(const Point3F& point, const Point3F& normal, SceneObject* hit);

    // Before registration.
    void setInitialState(const Point3F& position, const Point3F& velocity);
    void setSource(ShapeBase* source, S32 slot);

    ProjectileData* projectileData() const { return mProjectileData; }
    const Point3F& currentPosition() const { return mCurrPosition; }
    U32 currentTick() const { return mCurrTick; }
    bool isHidden() const { return mHidden; }
    F32 fadeValue() const { return mFadeValue; }
    ShapeBase* sourceObject() const;
    S32 sourceObjectId() const { return mSourceObjectId; }
    S32 sourceSlot() const { return mSourceSlot; }
    const Point3F& explosionPosition() const { return mExplosionPosition; }
    const Point3F& explosionNormal() const { return mExplosionNormal; }
    U32 collideType() const { return mCollideType; }
    ParticleEmitter* airEmitter() const { return mLook.airEmitter(); }
    ParticleEmitter* waterEmitter() const { return mLook.waterEmitter(); }
    const LightDescription& light() const { return mLook.light(); }
    TSShapeInstance* shapeInstance() const { return mLook.shapeInstance(); }

    static void registerFields();

private:
    void startClientParts();
    // Gravity, the ray of one tick and what a hit does.
    void moveOneTick();
    bool hitSomething(const Point3F& newPosition, RayHitInfo& hit);
    void bounce(const RayHitInfo& hit, Point3F& newPosition);
    void emitTrail(const Point3F& from, const Point3F& to, const Point3F& velocity, U32 ms);
    void updateSound();
    void explodeOnClient(const Point3F& point, const Point3F& normal, U32 collideType);
    void placeDecal(const Point3F& point, const Point3F& normal, U32 collideType);
    // False when the source has no ghost on the connection yet.
    bool packInitial(NetConnection* connection, BitStream* stream);
    void unpackInitial(NetConnection* connection, BitStream* stream);
    void callScript(const char* method, const Point3F& point, const Point3F& normal,
                    SceneObject* hit);

    ProjectileData* mProjectileData = nullptr;
    Point3F mCurrPosition = Point3F(0.0f, 0.0f, 0.0f);
    Point3F mCurrVelocity = Point3F(0.0f, 0.0f, 0.0f);
    S32 mSourceObjectId = -1;
    S32 mSourceSlot = -1;
    SimObjectPtr<ShapeBase> mSourceObject;
    U32 mCurrTick = 0;
    ProjectileLook mLook;
    TSAnimThread* mActivateThread = nullptr;
    TSAnimThread* mMaintainThread = nullptr;
    bool mHidden = false;
    F32 mFadeValue = 1.0f;
    struct Delta {
        Point3F pos = Point3F(0.0f, 0.0f, 0.0f);
        Point3F posVec = Point3F(0.0f, 0.0f, 0.0f);
    } mDelta;
    Point3F mExplosionPosition = Point3F(0.0f, 0.0f, 0.0f);
    Point3F mExplosionNormal = Point3F(0.0f, 0.0f, 1.0f);
    U32 mCollideType = 0;
};
