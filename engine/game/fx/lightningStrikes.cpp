// Lightning on a client: building a strike of three bolts from the top of the box to the
// strike point, thunder and the strike sound, and the strikes' ageing frame by frame.
#include "game/fx/lightning.h"

#include "audio/audio.h"
#include "game/gameConnection.h"
#include "math/mRandom.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/container.h"
#include "sim/objectTypes.h"
#include "sim/rayHitInfo.h"
#include "terrain/terrData.h"

namespace {

// Creates strikes on the client and ages them. createStrike finds the strike point, puts a new
// strike at the front of mStrikes, shapes its bolts towards that point and plays the sounds.
// advanceFrame then moves every bolt forward and erases strikes whose time is up.
constexpr U32 LightningStrikesGroundMask =
    StaticObjectType | TerrainObjectType | InteriorObjectType | WaterObjectType;

F32 lightningStrikesUnitRandom() {
    return ProcessRandom.nextUnitFloat();
}

} // namespace

// Gives 0 when there is no client scene graph, when its terrain is not a TerrainBlock, or when
// heightAt fails.
F32 Lightning::terrainHeightAt(const Point3F& point) {
    const TerrainBlock* terrain =
        gClientSceneGraph ? dynamic_cast<const TerrainBlock*>(gClientSceneGraph->getTerrain())
                          : nullptr;
    if (!terrain) {
        return 0.0f;
    }
    Point3F local = point;
    terrain->getWorldTransform().transformPointInPlace(local);
    F32 height = 0.0f;
    return terrain->heightAt(Point2F(local.x, local.y), &height) ? height : 0.0f;
}

void Lightning::createStrike(F32 x, F32 y, SceneObject* target) {
    const Point3F position = getPosition();
    const Point3F& scale = getScale();
    const F32 top = position.z + scale.z / 2.0f;
    Point3F strikePoint;
    if (target) {
        strikePoint = scaledCentre(target);
    } else {
        // The box is centred on the position: x 0.25 with width 400 and centre 100 gives 100 + 100
        // - 200 = 0.
        strikePoint.x = x * scale.x + position.x - scale.x / 2.0f;
        strikePoint.y = y * scale.y + position.y - scale.y / 2.0f;
        RayHitInfo hit;
        hit.clearForCast();
        // The ray runs from the top of the box to its bottom; when it meets nothing, the terrain
        // height serves instead.
        strikePoint.z = Container::clientContainer().rayCast(
                            Point3F(strikePoint.x, strikePoint.y, top),
                            Point3F(strikePoint.x, strikePoint.y, position.z - scale.z / 2.0f),
                            LightningStrikesGroundMask, &hit)
                            ? hit.point.z
                            : terrainHeightAt(strikePoint);
    }

    mStrikes.emplace_front();
    LightningStrike& strike = mStrikes.front();
    strike.x = strikePoint.x;
    strike.y = strikePoint.y;
    for (LightningBolt& bolt : strike.bolts) {
        // Maps 0..1 to plus or minus the radius: 0.75 with radius 20 gives 10. The two axes are
        // drawn separately, so starts fill a square.
        const F32 dy = lightningStrikesUnitRandom() * 2.0f * boltStartRadius - boltStartRadius;
        const F32 dx = lightningStrikesUnitRandom() * 2.0f * boltStartRadius - boltStartRadius;
        bolt.startPoint = Point3F(strikePoint.x + dx, strikePoint.y + dy, top);
        bolt.endPoint = strikePoint;
        bolt.width = strikeWidth;
        bolt.numMajorNodes = 10;
        bolt.maxMajorAngle = 30.0f;
        bolt.numMinorNodes = 4;
        bolt.maxMinorAngle = 15.0f;
        // generate takes no arguments, so the end points, node counts and angles have to be stored
        // in the bolt first.
        bolt.generate();
        bolt.startSplits(strikeWidth);
        bolt.lifetime = 1.0f;
        bolt.fadeStart = 0.2f;
        // Each bolt gets its own delay of up to a quarter second, so they don't all appear
        // together.
        bolt.renderStartTime = lightningStrikesUnitRandom() * 0.25f;
    }
    playThunder();
    if (mLightningData && mLightningData->strikeSound) {
        Matrix44F at(true);
        at.setColumn(3, strikePoint);
        alxPlay(mLightningData->strikeSound, &at);
    }
}

void Lightning::playThunder() {
    // The zero test also protects the modulo below. The preload gathers the set sounds at the
    // front, so any index under thunderCount holds a profile.
    if (!mLightningData || mLightningData->thunderCount == 0) {
        return;
    }
    GameConnection* connection = GameConnection::getConnectionToServer();
    Matrix44F camera;
    if (!connection || !connection->getControlCameraTransform(0.0f, &camera)) {
        return;
    }
    const U32 choice = random().nextRaw() % mLightningData->thunderCount;
    alxPlay(mLightningData->thunderSounds[choice]);
}

void Lightning::advanceFrame(F32 seconds) {
    for (auto strike = mStrikes.begin(); strike != mStrikes.end();) {
        for (LightningBolt& bolt : strike->bolts) {
            bolt.update(seconds);
        }
        strike->elapsed += seconds;
        // erase returns the following strike, so the loop steps on only when nothing was removed.
        strike = strike->elapsed > LightningStrike::Lifetime ? mStrikes.erase(strike)
                                                             : std::next(strike);
    }
}
