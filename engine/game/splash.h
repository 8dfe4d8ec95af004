// Splash: the client-side effect where something hits a liquid surface: rings of points
// thrown up and outward from the impact, drawn as textured translucent bands between
// successive rings, with the datablock's particle emitters and explosion. The creator gives
// it a SplashData, sets its transform to the impact point, places it and registers it; it
// then emits rings for its lifetime, lets the last ones fall and deletes itself.
//
// splash.cpp holds its life and its rings; splashRender.cpp its drawing.
#pragma once

#include "console/simObjectPtr.h"
#include "core/vector.h"
#include "game/gameBase.h"
#include "game/particleEmitter.h"
#include "game/splashData.h"
#include "math/mColor.h"
#include "math/mRandom.h"

#include <list>

class Splash : public GameBase {
public:
    DECLARE_CONOBJECT(Splash, GameBase);

    static constexpr U32 TickMs = 32;
    // Rings emitted in one frame at most, however high the ejection frequency.
    static constexpr U32 MaxRingsPerFrame = 64;
    // Points of one ring at most, however many segments the datablock asks for.
    static constexpr U32 MaxRingPoints = 1025;

    struct RingPoint {
        Point3F position;
        Point3F velocity;
    };
    struct Ring {
        Vector<RingPoint> points;
        ColorF color;
        F32 lifetime = 0.0f;
        F32 elapsed = 0.0f;
        F32 v = 0.0f;
    };

    Splash();
    ~Splash() override;

    bool onAdd() override;
    void onRemove() override;
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    bool queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32 startZone,
                           bool modifyBaseState) override;
    void renderImage(SceneRenderPass* pass, SceneRenderImage* image) override;
    bool onNewDataBlock(GameBaseData* dataBlock) override;
    void tick(const MoveCommand* move) override;
    void advanceFrame(F32 seconds) override;

    // Before registration: the impact point, the surface normal and the strength.
    void placeAt(const Point3F& position, const Point3F& normal, F32 value);

    void updateColor();
    void updateEmitters(F32 dt);
    void updateRings(F32 dt);
    void updateRing(Ring& ring, F32 dt);
    void emitRings(F32 dt);
    Ring createRing();
    void renderObject(SceneRenderPass* pass);
    // The bands between successive rings; with one ring nothing.
    void renderRings();
    void renderSegment(Ring& a, Ring& b);

    SplashData* splashData() const { return mSplashData; }
    const std::list<Ring>& rings() const { return mRings; }
    U32 currentTimeMs() const { return mCurrentTimeMs; }
    U32 endingTimeMs() const { return mEndingTimeMs; }
    bool isDead() const { return mDead; }
    F32 elapsedTime() const { return mElapsedTime; }
    const Point3F& initialPosition() const { return mInitialPosition; }
    ParticleEmitter* emitter(U32 index) const { return mEmitters[index]; }

    // The generator of every splash's own draws, seeded DEADBEEF (hexadecimal).
    static MRandomLCG& random();

private:
    void createEmitters();
    void spawnExplosion();

    SplashData* mSplashData = nullptr;
    SimObjectPtr<ParticleEmitter> mEmitters[SplashData::EmitterCount];
    std::list<Ring> mRings;
    U32 mCurrentTimeMs = 0;
    U32 mEndingTimeMs = 1000;
    F32 mTimeSinceLastRing = 0.0f;
    bool mDead = false;
    F32 mElapsedTime = 0.0f;
    Point3F mInitialPosition = Point3F(0.0f, 0.0f, 0.0f);
    Point3F mInitialNormal = Point3F(0.0f, 0.0f, 1.0f);
    F32 mPlacementValue = 0.0f;
    U32 mLastRenderKey = 0;
};
