// Player: the sound of a hard landing, picked by the surface under the avatar.
#include "game/player.h"

#include "audio/audio.h"
#include "dgl/materialPropertyMap.h"
#include "game/playerData.h"
#include "sim/container.h"
#include "sim/objectTypes.h"
#include "sim/rayHitInfo.h"

namespace {
// Finds which surface lies under the avatar and plays the matching impact sound. landingSound
// probes with a downward ray and returns an index into the data block's sounds, which
// playLandingSound then plays.
const F32 PlayerLandingRayStartAbove = 0.01f;
const F32 PlayerLandingRayEndBelow = 2.0f;

// Terrain sound types 0..3 pick their own sound; any other surface sounds hard.
U32 landingSoundOf(const RayHitInfo& hit) {
    const U32 type = hit.object ? hit.object->getTypeMask() : 0;
    if (type & VehicleObjectType) {
        return PlayerData::ImpactMetalSound;
    }
    if (!(type & TerrainObjectType)) {
        return PlayerData::ImpactHardSound;
    }
    const MaterialPropertyMap::MaterialMapping* entry =
        MaterialPropertyMap::instance()->entryAt(S32(hit.material));
    const S32 soundType = entry ? entry->soundType : -1;
    // Relies on four consecutive sound indices starting at ImpactSoftSound, so type 2 gives
    // ImpactSoftSound + 2. A material without a mapping counts as -1 and sounds hard.
    return soundType >= 0 && soundType <= 3 ? PlayerData::ImpactSoftSound + U32(soundType)
                                            : PlayerData::ImpactHardSound;
}
} // namespace

S32 Player::landingSound() {
    Container* container = getContainer();
    // Even slight water coverage means no landing sound.
    if (!mPlayerData || !container || mWaterCoverage != 0.0f) {
        return NoLandingSound;
    }
    Point3F probe;
    getTransform().transformPointTo(Point3F(mPlayerData->decalOffset, 0.0f, 0.0f), probe);
    RayHitInfo hit;
    hit.clearForCast();
    if (!container->rayCast(probe + Point3F(0.0f, 0.0f, PlayerLandingRayStartAbove),
                            probe - Point3F(0.0f, 0.0f, PlayerLandingRayEndBelow), LandingMask,
                            &hit)) {
        return NoLandingSound;
    }
    return S32(landingSoundOf(hit));
}

void Player::playLandingSound() {
    const S32 index = landingSound();
    if (index == NoLandingSound) {
        return;
    }
    // A valid index implies that mPlayerData is set, because landingSound returns NoLandingSound
    // without it. An empty slot stays silent.
    if (AudioProfile* sound = mPlayerData->sound[U32(index)]) {
        alxPlay(sound, &getTransform());
    }
}
