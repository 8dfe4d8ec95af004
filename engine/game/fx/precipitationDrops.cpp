// Precipitation: the client's drops: filling the list to the target count, spawning,
// moving them each tick through the camera's box, cutting each off where its path meets
// the world, the splash list, and the blend between ticks.
#include "game/fx/precipitation.h"

#include "console/consoleVariables.h"
#include "game/gameConnection.h"
#include "game/shapeBase.h"
#include "math/mRandom.h"
#include "math/mScalar.h"
#include "platform/platformTime.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/container.h"
#include "sim/rayHitInfo.h"
#include "terrain/sky.h"

#include <cmath>

namespace {

// Marks a path that meets nothing. The validity tests compare only z, so such a drop counts as
// above its end until it sinks below a height of -1000.
const Point3F NoCutoff(0.0f, 0.0f, -1000.0f);

F32 precipitationDropsUnitRandom() {
    return ProcessRandom.nextUnitFloat();
}

// value moved by whole steps of size until it is not below low, as repeated adding does;
// a step that is not positive leaves it where it is.
F32 raiseInto(F32 value, F32 low, F32 step) {
    // Both tests are negated so that a NaN takes the early return too instead of reaching the
    // division.
    if (!(step > 0.0f) || !(value < low)) {
        return value;
    }
    // With value -27, low -5 and step 10 the gap is 2.2 steps, rounded up to 3, which gives 3.
    value += std::ceil((low - value) / step) * step;
    // Rounding in the division can leave the sum a hair below low; one more step then brings it
    // inside.
    return value < low ? value + step : value;
}

// value moved by whole steps until it is not above high.
F32 lowerInto(F32 value, F32 high, F32 step) {
    if (!(step > 0.0f) || !(value > high)) {
        return value;
    }
    value -= std::ceil((value - high) / step) * step;
    return value > high ? value - step : value;
}

// The view object of the connection to the server, or null.
ShapeBase* serverViewObject() {
    GameConnection* connection = GameConnection::getConnectionToServer();
    return connection ? connection->viewObject() : nullptr;
}

} // namespace

// ---- The drop list ----------------------------------------------------------------------

U32 Precipitation::dropCount() const {
    U32 count = 0;
    for (const PrecipitationDrop* drop = mDropHead; drop; drop = drop->next) {
        ++count;
    }
    return count;
}

// Trims a surplus first and then appends the shortfall, so drops that survive a change of density
// keep their place and speed.
void Precipitation::fillDropList() {
    const F32 density = Con::getVariableFloat("$pref::precipitationDensity", 1.0f);
    // A density of 0.5 with numDrops 1024 and mPercentage 0.25 gives a target of 128.
    S32 target = truncateCount(density * F32(numDrops) * mPercentage);
    // The clamp has to come before the casts to U32, where a negative target would turn into a
    // huge count.
    target = target < 0 ? 0 : target > MaxDrops ? MaxDrops : target;
    truncateDrops(U32(target));
    // tail is the address of the link to fill, so an empty list needs no case of its own: the
    // first drop goes straight into mDropHead.
    PrecipitationDrop** tail = &mDropHead;
    U32 count = 0;
    while (*tail) {
        tail = &(*tail)->next;
        ++count;
    }
    for (; count < U32(target); ++count) {
        auto* drop = new PrecipitationDrop;
        spawnDrop(drop);
        *tail = drop;
        tail = &drop->next;
    }
}

// link ends on the pointer that follows the last kept drop, or on mDropHead when keep is 0. With
// keep 3 and five drops, the third drop's next is cleared and the last two are freed; a shorter
// list is left whole.
void Precipitation::truncateDrops(U32 keep) {
    PrecipitationDrop** link = &mDropHead;
    for (U32 i = 0; i < keep && *link; ++i) {
        link = &(*link)->next;
    }
    PrecipitationDrop* drop = *link;
    *link = nullptr;
    while (drop) {
        PrecipitationDrop* next = drop->next;
        // The drop has to leave the splash list before it is freed, or its neighbours there would
        // still point at it.
        stopSplash(drop);
        delete drop;
        drop = next;
    }
}

void Precipitation::clearDrops() {
    truncateDrops(0);
    mSplashHead = nullptr;
    mBatch.release();
}

// Leaves z untouched on purpose: spawnDrop picks a random height, while wrapDrop carries on from
// the height the drop had fallen to.
void Precipitation::spawnNewDrop(PrecipitationDrop* drop) {
    drop->speed = minSpeed + precipitationDropsUnitRandom() * (maxSpeed - minSpeed);
    drop->position.x = precipitationDropsUnitRandom() * boxWidth - boxWidth / 2.0f;
    drop->position.y = precipitationDropsUnitRandom() * boxWidth - boxWidth / 2.0f;
    drop->valid = true;
    // 15.5, not 16: the last image comes half as often as the others.
    drop->frame = U32(precipitationDropsUnitRandom() * 15.5f);
    drop->turbulenceAngle = precipitationDropsUnitRandom() * Math::TwoPi;
    drop->mass = minMass + precipitationDropsUnitRandom() * (maxMass - minMass);
}

void Precipitation::spawnDrop(PrecipitationDrop* drop) {
    spawnNewDrop(drop);
    drop->position.z = precipitationDropsUnitRandom() * boxHeight - boxHeight / 2.0f;
}

// ---- Wrapping and cut-offs --------------------------------------------------------------

void Precipitation::wrapDrop(PrecipitationDrop* drop, const Box3F& box) {
    Point3F& p = drop->position;
    if (p.x < box.min.x) {
        p.x = raiseInto(p.x, box.min.x, boxWidth);
        findDropCutoff(drop);
    } else if (p.x > box.max.x) {
        p.x = lowerInto(p.x, box.max.x, boxWidth);
        findDropCutoff(drop);
    }
    if (p.y < box.min.y) {
        p.y = raiseInto(p.y, box.min.y, boxWidth);
        findDropCutoff(drop);
    } else if (p.y > box.max.y) {
        p.y = lowerInto(p.y, box.max.y, boxWidth);
        findDropCutoff(drop);
    }
    if (p.z < box.min.z) {
        // Leaving through the bottom starts a new drop with its own speed, mass and image; the
        // other sides only shift the existing one.
        spawnNewDrop(drop);
        p.x += box.min.x;
        p.y += box.min.y;
        // With the bottom at 0, a boxHeight of 100 and a drop at -3, the new one starts at 97, so
        // the overshoot carries over and drops do not bunch up at the top.
        p.z = raiseInto(p.z, box.min.z, boxHeight);
        findDropCutoff(drop);
    } else if (p.z > box.max.z) {
        p.z = lowerInto(p.z, box.max.z, boxHeight);
        findDropCutoff(drop);
    }
}

// Depends on position, speed and mass, so it has to run after any of them has been changed.
void Precipitation::findDropCutoff(PrecipitationDrop* drop) {
    if (!doCollision) {
        drop->valid = true;
        drop->cutoff = NoCutoff;
        return;
    }
    Point3F direction = getWindVelocity() * (1.0f / drop->mass) - Point3F(0.0f, 0.0f, drop->speed);
    direction.normalize();
    // The ray starts far back along the path so that it also meets a roof above the drop.
    const Point3F start = drop->position - direction * 500.0f;
    const Point3F end = drop->position + direction * 100.0f;
    RayHitInfo hit;
    hit.clearForCast();
    drop->cutoff = Container::clientContainer().rayCast(start, end, CollisionMask, &hit) ? hit.point
                                                                                         : NoCutoff;
    // For a drop at z 10, a hit at 25 means it is under cover and is not shown; a hit at 2 lets it
    // fall until it passes 2.
    drop->valid = drop->cutoff.z < drop->position.z;
}

Point3F Precipitation::getWindVelocity() const {
    // The cast gives null for a missing sky or one of another class, and both then count as no
    // wind.
    const Sky* sky =
        gClientSceneGraph ? dynamic_cast<const Sky*>(gClientSceneGraph->getSky()) : nullptr;
    if (!sky || !sky->windEffectPrecipitation()) {
        return Point3F(0.0f, 0.0f, 0.0f);
    }
    return -sky->getWindVelocity();
}

// ---- Ticks ------------------------------------------------------------------------------

void Precipitation::tick(const MoveCommand* move) {
    Parent::tick(move);
    if (!isGhost()) {
        return;
    }
    ShapeBase* view = serverViewObject();
    // Without a view object there is no camera box to move the drops through, so they stay as they
    // are.
    if (!view) {
        return;
    }
    Matrix44F eye;
    view->getEyeTransform(&eye);
    advanceDrops(eye, view->getCameraFov(), getAccumulatedTimeMs());
}

// Moves each drop, wraps it into the box, which may renew its cutoff, and only then tests that
// cutoff. Testing before wrapping would compare the new height with the end of an old path.
void Precipitation::advanceDrops(const Matrix44F& eye, F32 fovDegrees, U32 nowMs) {
    updateFade(nowMs);
    Point3F camera;
    Point3F direction;
    eye.getColumn(3, camera);
    eye.getColumn(1, direction);
    direction.normalize();
    const F32 threshold = fovDegrees / 180.0f;

    // The box is pushed a quarter of its size ahead of the camera.
    const Point3F ahead(boxWidth * direction.x / 4.0f, boxWidth * direction.y / 4.0f,
                        boxHeight * direction.z / 4.0f);
    const Point3F half(boxWidth / 2.0f, boxWidth / 2.0f, boxHeight / 2.0f);
    // With a boxWidth of 200 and a view along +x, the box reaches from 50 behind the camera to 150
    // ahead.
    const Box3F box(camera - half + ahead, camera + half + ahead);

    const Point3F wind = getWindVelocity();
    const bool canSplash = mSplashHandle.glName() != 0;
    for (PrecipitationDrop* drop = mDropHead; drop; drop = drop->next) {
        if (useTurbulence) {
            drop->turbulenceAngle += turbulenceSpeed;
        }
        // The wind is a step per tick divided by the mass: a wind of 2 moves a drop of mass 4 by
        // 0.5.
        drop->position.addInPlace(wind * (1.0f / drop->mass));
        drop->position.z -= drop->speed;
        wrapDrop(drop, box);
        // Clearing valid lets a drop land once; it falls on unseen until a wrap finds it a new
        // cutoff.
        if (drop->valid && drop->cutoff.z > drop->position.z) {
            drop->valid = false;
            // About one landing in four makes a splash, and none does without a splash texture.
            if (canSplash && precipitationDropsUnitRandom() > 0.74f) {
                startSplash(drop);
            }
        }
        // The offset is not normalised, so the dot product is a depth along the view: at 90
        // degrees a drop must be more than 0.5 units ahead.
        drop->drawn = drop->valid && mDot(drop->position - camera, direction) > threshold;
    }
    updateSplashes(nowMs);
}

// ---- Splashes ---------------------------------------------------------------------------

void Precipitation::startSplash(PrecipitationDrop* drop) {
    // A lone splash has null links on both sides, so the head must be compared as well. Linking a
    // drop twice would tie the list into a loop; a linked one only has its start time renewed.
    const bool linked = drop == mSplashHead || drop->nextSplash || drop->previousSplash;
    if (!linked) {
        drop->nextSplash = mSplashHead;
        if (mSplashHead) {
            mSplashHead->previousSplash = drop;
        }
        mSplashHead = drop;
    }
    drop->splashStartMs = getAccumulatedTimeMs();
}

// Changes nothing for a drop that is not in the list, which lets truncateDrops call it for each
// drop it frees.
void Precipitation::stopSplash(PrecipitationDrop* drop) {
    if (drop->previousSplash) {
        drop->previousSplash->nextSplash = drop->nextSplash;
    } else if (mSplashHead == drop) {
        mSplashHead = drop->nextSplash;
    }
    if (drop->nextSplash) {
        drop->nextSplash->previousSplash = drop->previousSplash;
    }
    // startSplash reads these links as the sign of membership, so they must be null once the drop
    // is out.
    drop->nextSplash = nullptr;
    drop->previousSplash = nullptr;
}

void Precipitation::updateSplashes(U32 nowMs) {
    const F32 duration = mPrecipitationData ? F32(mPrecipitationData->splashMS) : 0.0f;
    PrecipitationDrop* drop = mSplashHead;
    while (drop) {
        // Taken first because stopSplash clears the link.
        PrecipitationDrop* next = drop->nextSplash;
        // Without data, or with a duration of zero or less, each splash ends at once. With 250 ms,
        // a splash 100 ms old has t 0.4 and shows frame 1.
        const F32 t = duration > 0.0f ? F32(nowMs - drop->splashStartMs) / duration : 1.0f;
        if (t >= 1.0f) {
            stopSplash(drop);
        } else {
            drop->splashFrame = U32(t * 4.0f);
        }
        drop = next;
    }
}

// ---- Blending ---------------------------------------------------------------------------

void Precipitation::blendTicks(F32 fraction) {
    // k is the share of a tick's motion added to the tick position: at fraction 0.25 a drop of
    // speed 2 is drawn 1.5 lower, at 1 exactly where the tick left it.
    const F32 k = 1.0f - fraction;
    const Point3F wind = getWindVelocity();
    for (PrecipitationDrop* drop = mDropHead; drop; drop = drop->next) {
        if (!drop->drawn) {
            continue;
        }
        Point3F offset = wind * k;
        if (useTurbulence) {
            // The sway goes only into renderPosition, so it does not build up in position or
            // disturb the cutoff test.
            const F32 a = turbulenceSpeed * k + drop->turbulenceAngle;
            offset.addInPlace(
                Point3F(std::sin(a) * maxTurbulence, std::cos(a) * maxTurbulence, 0.0f));
        }
        drop->renderPosition = drop->position + offset * (1.0f / drop->mass);
        drop->renderPosition.z -= drop->speed * k;
    }
}
