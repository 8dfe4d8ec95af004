// Lightning: a weather box (its scale, 512 x 512 x 300 by default) in which bolts strike.
// The server decides when and where: on a random timer or when a script asks, at a random
// point or at a damageable object under open sky near it, and tells every client with a
// LightningStrikeEvent. Each client builds the strike itself: three jagged bolts from the
// top of the box to the strike point, flickering, then fading, with thunder.
//
// lightning.cpp holds its life, the server's strikes, the ghost update and the script
// methods; lightningStrikes.cpp the client's strikes; lightningRender.cpp the drawing.
//
// Ghost update, after the GameBase part: one flagged block of settings (mask 0x20).
#pragma once

#include "game/fx/lightningBolt.h"
#include "game/fx/lightningData.h"
#include "game/gameBase.h"
#include "math/mColor.h"
#include "math/mRandom.h"

#include <list>

class LightningStrikeEvent;
class ShapeBase;

class Lightning : public GameBase {
public:
    DECLARE_CONOBJECT(Lightning, GameBase);

    enum LightningMask : U32 {
        SettingsMask = 0x20,
    };

    Lightning();
    ~Lightning() override;
    static void registerFields();

    bool onAdd() override;
    void inspectPostApply() override;
    U32 nextFreeMask() const override { return SettingsMask << 1; }
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    bool queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32 startZone,
                           bool modifyBaseState) override;
    void renderImage(SceneRenderPass* pass, SceneRenderImage* image) override;
    bool onNewDataBlock(GameBaseData* dataBlock) override;
    void tick(const MoveCommand* move) override;
    void advanceFrame(F32 seconds) override;

    // ---- Server ----
    void strikeRandomPoint();
    void strikeObject(ShapeBase* target);
    void warningFlashes();
    // Sends every client in the "ClientGroup" a strike event.
    void sendStrike(F32 x, F32 y, SceneObject* target);
    void applyDamage(SceneObject* target, const Point3F& position, const Point3F& normal);

    // ---- Client (lightningStrikes.cpp) ----
    void createStrike(F32 x, F32 y, SceneObject* target);
    void playThunder();
    // The terrain's height under the world point, 0 without terrain or over a hole.
    static F32 terrainHeightAt(const Point3F& point);

    // ---- Drawing (lightningRender.cpp) ----
    void renderObject(SceneRenderPass* pass);
    static void renderBolt(LightningBolt& bolt, const Point3F& camera);
    static void renderSegment(const LightningNodeList& list, const Point3F& camera, F32 width,
                              bool last);

    LightningData* lightningData() const { return mLightningData; }
    const std::list<LightningStrike>& strikes() const { return mStrikes; }
    U32 strikePeriodMs() const { return mStrikePeriodMs; }
    U32 accumulatedMs() const { return mAccumulatedMs; }
    // The generator of the strike period and the thunder choice, default-seeded once.
    static MRandomLCG& random();

    S32 strikePeriodMin = 5;
    S32 strikePeriodMax = 9;
    F32 strikeWidth = 2.5f;
    F32 strikeRadius = 20.0f;
    ColorF color = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
    ColorF fadeColor = ColorF(0.1f, 0.1f, 1.0f, 1.0f);
    F32 chanceToHitTarget = 0.5f;
    F32 boltStartRadius = 20.0f;
    bool useFog = true;

private:
    void drawPeriod();
    // The centre of the object's box times its scale, in world space.
    static Point3F scaledCentre(SceneObject* object);
    SceneObject* findTarget(const Point3F& point, Point3F& centre);

    LightningData* mLightningData = nullptr;
    U32 mAccumulatedMs = 0;
    U32 mStrikePeriodMs = 0;
    std::list<LightningStrike> mStrikes;
    U32 mLastRenderKey = 0;
};
