// Player: footsteps where the animation's foot triggers fire (their sounds and dust puffs),
// and the loops of the water sounds.
#include "game/player.h"

#include "audio/audio.h"
#include "dgl/materialPropertyMap.h"
#include "core/log.h"
#include "game/decalManager.h"
#include "game/particleEmitter.h"
#include "game/particleEmitterData.h"
#include "game/playerData.h"
#include "sim/container.h"
#include "sim/objectTypes.h"
#include "sim/rayHitInfo.h"

namespace {

// Turns a foot trigger into a downward ray cast and derives sound, dust and footprint from what it
// hits. castFootRay does the probing for playFootstep, which makes the effects, and for
// footstepSurface, which only reports the sound type. playFootstep passes the surface type and
// water coverage to footstepSounds, where any water outranks the surface. Separately,
// updateWaterSounds starts and stops two loops through stored audio handles, so it has to be
// called repeatedly to follow changes.
constexpr F32 RayStartAbove = 0.01f;
constexpr F32 RayEndBelow = 2.0f;
constexpr S32 WaterSoundType = 2;
constexpr S32 BubblesSoundType = 7;
// Faster than this under water, the moving bubbles sound.
constexpr F32 BubblesSpeed = 1.0f;
constexpr F32 FootprintScale = 0.7f;
constexpr F32 FestiveFootprintScale = 0.5f;

// The index is not range checked and must be a valid position in data.sound. The entry may be
// null, and callers test for that before playing.
AudioProfile* profileOf(const PlayerData& data, U32 index) {
    return data.sound[index];
}

// The sound type of the surface a ray hit: its material's, 2 for water, -1 for none.
S32 surfaceSoundType(const RayHitInfo& hit) {
    const U32 type = hit.object ? hit.object->getTypeMask() : 0;
    if (type & WaterObjectType) {
        return WaterSoundType;
    }
    if (type & (TerrainObjectType | InteriorObjectType)) {
        // A material without a mapping gives -1, which footstepSounds turns into FootSound1
        // through its default case.
        const MaterialPropertyMap::MaterialMapping* entry =
            MaterialPropertyMap::instance()->entryAt(S32(hit.material));
        return entry ? entry->soundType : -1;
    }
    return -1;
}

} // namespace

// Water depth decides first, and soundType counts only at zero coverage. With footstepSplashHeight
// at 0.3, coverage 0.2 gives the shallow sound, 0.3 and 0.6 the wading one, and 1.0 the underwater
// one.
Player::FootstepSounds Player::footstepSounds(const PlayerData& data, U32 foot, S32 soundType,
                                              F32 waterCoverage) {
    FootstepSounds sounds;
    if (waterCoverage > 0.0f) {
        if (waterCoverage < data.footstepSplashHeight) {
            sounds.step = profileOf(data, PlayerData::FootShallowSound);
        } else if (waterCoverage < 1.0f) {
            sounds.step = profileOf(data, PlayerData::FootWadingSound);
        } else if (foot == 0) {
            // Fully submerged, only foot 0 sounds, with step and bubbles together; the other foot
            // returns without setting either.
            sounds.step = profileOf(data, PlayerData::FootUnderwaterSound);
            sounds.bubbles = profileOf(data, PlayerData::FootBubblesSound);
        }
        return sounds;
    }
    switch (soundType) {
    case 0:
        sounds.step = profileOf(data, PlayerData::FootSound0);
        break;
    case 2:
        sounds.step = profileOf(data, PlayerData::FootSound2);
        break;
    case 3:
        sounds.step = profileOf(data, PlayerData::FootSound3);
        break;
    case BubblesSoundType:
        sounds.step = profileOf(data, PlayerData::FootBubblesSound);
        break;
    default:
        sounds.step = profileOf(data, PlayerData::FootSound1);
        break;
    }
    return sounds;
}

// A ray from just above the foot to 2 below it finds the surface stepped on.
bool Player::castFootRay(U32 foot, RayHitInfo& hit) {
    Container* container = getContainer();
    if (!mPlayerData || !container) {
        return false;
    }
    // The feet sit at mirrored offsets along the avatar's own x axis: decalOffset 0.25 puts foot 0
    // at 0.25 and the other at -0.25.
    const F32 offset = foot == 0 ? mPlayerData->decalOffset : -mPlayerData->decalOffset;
    Point3F point;
    getRenderTransform().transformPointTo(Point3F(offset, 0.0f, 0.0f), point);
    hit.clearForCast();
    // The z offsets are added after the transform, which keeps the ray vertical in world space
    // even when the avatar is tilted. Starting 0.01 higher lets a foot exactly level with the
    // ground still hit it.
    const Point3F start(point.x, point.y, point.z + RayStartAbove);
    const Point3F end(point.x, point.y, point.z - RayEndBelow);
    return container->rayCast(start, end, FootstepMask, &hit);
}

S32 Player::footstepSurface(U32 foot) {
    RayHitInfo hit;
    return castFootRay(foot, hit) ? surfaceSoundType(hit) : NoFootstepSurface;
}

// Terrain near the foot puffs dust when the avatar is out of water, and terrain takes a
// footprint. With festive footprints only interiors sound, as type 7, and take the festive
// dust and footprints.
void Player::playFootstep(U32 foot) {
    RayHitInfo hit;
    if (!castFootRay(foot, hit)) {
        return;
    }
    S32 soundType = surfaceSoundType(hit);
    const U32 type = hit.object->getTypeMask();
    if ((type & TerrainObjectType) && hit.t <= 0.5f && mWaterCoverage == 0.0f) {
        emitFootPuff(mPlayerData->footPuffEmitter, hit);
    }
    if (type & TerrainObjectType) {
        placeFootprint(mPlayerData->decalData, hit, FootprintScale);
    }
    // By this point terrain has had its ordinary dust and print, so the return below only silences
    // it and skips the festive effects.
    if (mSocial.halloweenFootprint) {
        if (!(type & InteriorObjectType)) {
            return;
        }
        emitFootPuff(mPlayerData->halloweenFootPuffEmitter, hit);
        placeFootprint(foot == 0 ? mPlayerData->halloweenDecalDataL
                                 : mPlayerData->halloweenDecalDataR,
                       hit, FestiveFootprintScale);
        // This type selects FootBubblesSound only on dry ground: with water coverage above zero,
        // footstepSounds does not look at it.
        soundType = BubblesSoundType;
    }
    const FootstepSounds sounds = footstepSounds(*mPlayerData, foot, soundType, mWaterCoverage);
    const Matrix44F& transform = getTransform();
    if (sounds.step) {
        alxPlay(sounds.step, &transform);
    }
    if (sounds.bubbles) {
        alxPlay(sounds.bubbles, &transform);
    }
}

void Player::emitFootPuff(ParticleEmitterData* data, const RayHitInfo& hit) {
    if (!data) {
        return;
    }
    ParticleEmitter* emitter = new ParticleEmitter;
    // The test stops at the first failure, so an emitter whose data block was refused is not
    // registered. In both cases it still belongs to this method and has to be deleted here.
    if (!emitter->setDataBlock(data) || !emitter->addToSim()) {
        Con::logWarning("Could not register emitter for particle of class: %s",
                        mPlayerData->getObjectName() ? mPlayerData->getObjectName() : "");
        delete emitter;
        return;
    }
    const MaterialPropertyMap::MaterialMapping* entry =
        MaterialPropertyMap::instance()->entryAt(S32(hit.material));
    const ColorF first = entry ? entry->colors[0] : ColorF(0.0f, 0.0f, 0.0f, 1.0f);
    const ColorF second = entry ? entry->colors[1] : ColorF(0.0f, 0.0f, 0.0f, 1.0f);
    // The first key takes the material's first colour and the next three its second. Without a
    // mapping they are opaque black.
    const ColorF colors[ParticleEmitter::KeyCount] = {first, second, second, second};
    emitter->setColors(colors);
    emitter->emitAtPoint(hit.point, Point3F(0.0f, 0.0f, 1.0f), mPlayerData->footPuffRadius,
                         Point3F(0.0f, 0.0f, 0.0f), mPlayerData->footPuffNumParts);
    emitter->deleteWhenEmpty();
}

// The print faces the way the avatar faces.
void Player::placeFootprint(DecalData* data, const RayHitInfo& hit, F32 scale) {
    DecalManager* manager = DecalManager::instance();
    if (!data || !manager) {
        return;
    }
    Point3F forward;
    getTransform().getColumn(1, forward);
    manager->placeDecal(hit.point, forward, hit.normal, Point3F(scale, scale, scale), data);
}

void Player::updateWaterSounds() {
    if (!mPlayerData) {
        return;
    }
    // Requiring Enabled makes both loops stop once the avatar leaves that damage state, even if it
    // stays submerged.
    const bool under = mWaterCoverage >= 1.0f && mDamageState == Enabled;
    const bool moving = under && mVelocity.length() > BubblesSpeed;
    AudioProfile* bubbles = profileOf(*mPlayerData, PlayerData::MovingBubblesSound);
    AudioProfile* breath = profileOf(*mPlayerData, PlayerData::WaterBreathSound);
    // A zero handle means the loop is not playing, so it is started once rather than on each call.
    // Clearing the handle after the stop is what allows the next start.
    if (moving && bubbles && !mMovingBubblesHandle) {
        mMovingBubblesHandle = alxPlay(bubbles, &getTransform());
    } else if (!moving && mMovingBubblesHandle) {
        alxStop(mMovingBubblesHandle);
        mMovingBubblesHandle = 0;
    }
    if (under && breath && !mWaterBreathHandle) {
        mWaterBreathHandle = alxPlay(breath, &getTransform());
    } else if (!under && mWaterBreathHandle) {
        alxStop(mWaterBreathHandle);
        mWaterBreathHandle = 0;
    }
}
