// spkMagicMissileData and spkMagicMissile: the projectile of a spell. It flies in 32 ms ticks
// under a small flight model (ballistic drop and drag, timed acceleration, guidance toward the
// target with an optional hover before the dive, wiggle of its velocity, terrain following);
// the server copy collides with the types of its mask and tells its choreographer of the
// impact or of the end of its lifetime. Clients draw its shape, emit its trail (another
// emitter under water, a splash where the trail crosses the surface), light the scene and
// play a looping sound. A spell makes one server-only and, on each client, one client-only
// missile; one made otherwise is an ordinary ghosted, scope-always object.
//
// Ghost update of an ordinary missile, after GameBase's, each section behind a flag:
//   initial (mask 2): the position packed at 0.01; a flag (speed > 0.02), then the direction
//     in 10 bits and the speed x 32 (at most 8191) in 13 bits; the tick in 12 bits; a flag
//     (the choreographer is ghosted to the connection), then its ghost index in 15 bits
//   done (mask 128): position and velocity as raw floats and the done flag
//   resync (mask 32): position and velocity as raw floats
//
// spkMagicMissileData.cpp holds the datablock; spkMagicMissile.cpp the flight and its effects;
// spkMagicMissilePacking.cpp the ghost update; spkMagicMissileRender.cpp the drawing.
#pragma once

#include "core/resManager.h"
#include "core/vector.h"
#include "game/gameBase.h"
#include "game/particleEmitter.h"
#include "game/projectileFlight.h"
#include "game/projectileLook.h"
#include "math/mColor.h"

class AudioProfile;
class ParticleEmitterData;
class ShapeBase;
class SplashData;
class TSShape;
class TSShapeInstance;
class spkChoreographer;

class spkMagicMissileData : public GameBaseData {
public:
    DECLARE_CONOBJECT(spkMagicMissileData, GameBaseData);

    static constexpr U32 TickBits = ProjectileFlight::TickBits;

    spkMagicMissileData();
    ~spkMagicMissileData() override;

    bool onAdd() override;
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;
    bool preloadResources(bool server, char* errorText, U32 errorTextSize) override;

    static void registerFields();

    // The loaded shape; null without one.
    TSShape* shape() const;
    U32 wiggleAxisCount() const { return U32(wiggleAxes.size()); }

    StringTableEntry missileShapeName = nullptr;
    Point3F missileShapeScale = Point3F(1.0f, 1.0f, 1.0f);
    S32 collisionMask = 0;
    bool hasLight = false;
    F32 lightRadius = 1.0f;
    ColorF lightColor = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
    bool hasWaterLight = false;
    ColorF waterLightColor = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
    F32 muzzleVelocity = 50.0f;
    Point3F startingVelocityVector = Point3F(0.0f, 0.0f, 0.0f);
    bool isBallistic = false;
    bool isGuided = false;
    F32 precision = 0.0f;
    S32 trackDelay = 0;
    F32 ballisticCoefficient = 1.0f;
    F32 gravityMod = 1.0f;
    bool followTerrain = false;
    F32 followTerrainHeight = 0.1f;
    F32 followTerrainAdjustRate = 20.0f;
    S32 followTerrainAdjustDelay = 0; // ticks
    S32 lifetime = 4095;              // ticks
    SplashData* splash = nullptr;
    AudioProfile* sound = nullptr;
    ParticleEmitterData* particleEmitter = nullptr;
    ParticleEmitterData* particleWaterEmitter = nullptr;
    F32 acceleration = 0.0f;
    S32 accelDelay = 0;    // ticks
    S32 accelLifetime = 0; // ticks
    StringTableEntry launchNode = nullptr;
    Point3F launchOffset = Point3F(0.0f, 0.0f, 0.0f);
    Point3F launchOffsetServer = Point3F(0.0f, 0.0f, 0.0f);
    Point3F launchOffsetClient = Point3F(0.0f, 0.0f, 0.0f);
    Point3F launchNodeOffset = Point3F(0.0f, 0.0f, 0.0f);
    F32 launchAimPitch = 0.0f; // degrees
    F32 launchAimPan = 0.0f;   // degrees
    bool echoLaunchOffset = false;
    Vector<F32> wiggleMagnitudes;
    Vector<F32> wiggleSpeeds;
    StringTableEntry wiggleAxisText = nullptr;
    F32 hoverAltitude = 0.0f;
    F32 hoverAttackDistance = 0.0f;
    F32 hoverAttackGradient = 0.0f;
    S32 hoverTime = 0; // ticks

    // Unit axes, parsed from wiggleAxisText at onAdd or read from the stream.
    Vector<Point3F> wiggleAxes;
    ResourceHandle shapeResource;

    // Ids received from the network, until onAdd resolves them.
    SimObjectId mParticleEmitterId = 0;
    SimObjectId mParticleWaterEmitterId = 0;
    SimObjectId mSplashId = 0;
    SimObjectId mSoundId = 0;

private:
    void resolveIds();
    bool parseWiggleAxes();
    bool loadShape(char* errorText, U32 errorTextSize);

    bool mWiggleParsed = false;
};

DECLARE_DATABLOCK_PTR_TYPE(spkMagicMissileData);

class spkMagicMissile : public GameBase {
public:
    DECLARE_CONOBJECT(spkMagicMissile, GameBase);

    enum MissileMask : U32 { ResyncMask = 32, DoneMask = 128 };
    enum Creation : U32 { Networked = 0, ServerOnly = 1, ClientOnly = 2 };
    static constexpr F32 TickSeconds = 0.032f;
    static constexpr F32 Gravity = 9.81f;
    static constexpr U32 DoneLifeMs = 500;
    static constexpr U32 GuidanceRampTicks = 16;
    static constexpr F32 ProximitySquared = 4.0f;
    static constexpr F32 TerrainProbe = 10000.0f;
    static constexpr F32 MinTerrainHeight = 0.05f;
    static constexpr U32 DirectionBits = ProjectileFlight::DirectionBits;
    static constexpr U32 SpeedBits = ProjectileFlight::SpeedBits;
    static constexpr U32 MaxSentSpeed = ProjectileFlight::MaxSentSpeed;

    explicit spkMagicMissile(Creation creation = Networked);
    ~spkMagicMissile() override;

    static void registerFields();

    bool onAdd() override;
    void onRemove() override;
    void onDeleteNotify(SimObject* object) override;
    bool onNewDataBlock(GameBaseData* dataBlock) override;
    U32 getKindCode() const override { return 256; }
    U32 nextFreeMask() const override { return DoneMask << 1; }
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    void tick(const MoveCommand* move) override;
    void blendTicks(F32 fraction) override;
    Point3F getVelocity() const override { return mVelocity; }
    void registerLights(LightManager* manager, bool lightingScene) override;
    bool queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32 startZone,
                           bool modifyBaseState) override;
    void renderImage(SceneRenderPass* pass, SceneRenderImage* image) override;

    void setChoreographer(spkChoreographer* choreographer);
    // Places and aims the missile from the caster (nothing of that without one), takes the
    // caster and target and starts the flight.
    void launch(ShapeBase* caster, SceneObject* target);
    F32 startingSpeed() const { return mStartingSpeed; }
    const Point3F& startingDirection() const { return mStartingDirection; }
    void setStartingSpeed(F32 speed) { mStartingSpeed = speed; }
    void setStartingDirection(const Point3F& direction) { mStartingDirection = direction; }

    spkMagicMissileData* missileData() const { return mMissileData; }
    spkChoreographer* choreographer() const { return mChoreographer; }
    const Point3F& position() const { return mPosition; }
    U32 currentTick() const { return mCurrentTick; }
    bool isLaunched() const { return mLaunched; }
    bool isDone() const { return mDone; }
    bool isHovering() const { return mHovering; }
    F32 proximityBoost() const { return mProximityBoost; }
    ParticleEmitter* airEmitter() const { return mLook.airEmitter(); }
    ParticleEmitter* waterEmitter() const { return mLook.waterEmitter(); }
    TSShapeInstance* shapeInstance() const { return mLook.shapeInstance(); }

private:
    bool sideIsClient() const { return isGhost(); }
    void startClientParts();
    void computeLaunch(ShapeBase* caster);
    void finish(const Point3F& position, const Point3F& normal, SceneObject* object,
                bool queueDelete);
    void steer();
    F32 hoverAimHeight(F32 horizontal, F32 targetZ);
    void wiggle();
    void followGround(Point3F& next) const;
    void emitTrail(const Point3F& from, const Point3F& to);
    void updateSound();
    void watch(SimObject* object);
    void unwatch(SimObject* object);
    void packInitial(NetConnection* connection, BitStream* stream, U32& retry);
    void unpackInitial(NetConnection* connection, BitStream* stream);

    spkMagicMissileData* mMissileData = nullptr;
    Creation mCreation;
    spkChoreographer* mChoreographer = nullptr;
    SceneObject* mTarget = nullptr;
    ShapeBase* mCaster = nullptr;
    U32 mCurrentTick = 0;
    bool mAccelerating = false;
    ProjectileLook mLook;
    Point3F mPosition = Point3F(0.0f, 0.0f, 0.0f);
    Point3F mVelocity = Point3F(0.0f, 0.0f, 0.0f);
    Point3F mInterpolationEnd = Point3F(0.0f, 0.0f, 0.0f);
    Point3F mInterpolationDelta = Point3F(0.0f, 0.0f, 0.0f);
    F32 mProximityBoost = 0.0f;
    bool mLaunched = false;
    bool mDone = false;
    bool mHovering = false;
    U32 mHoverTicks = 0;
    F32 mStartingSpeed = 0.0f;
    Point3F mStartingDirection = Point3F(0.0f, 0.0f, 0.0f);
};
