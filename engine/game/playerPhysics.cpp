// Player position step: the contact search at the feet, the working set around the avatar,
// the dismount test, and the swept move with stepping, sliding, pushing other avatars and
// impacts.
//
// The polygon lists, hull and contact lists are single process-wide instances reused by
// every avatar; the step is re-entered only through the bounded push of another avatar,
// which takes its own lists' results before it pushes.
#include "game/player.h"

#include "collision/clippedPolyList.h"
#include "collision/convexSweepHelpers.h"
#include "collision/earlyOutPolyList.h"
#include "collision/extrudedPolyList.h"
#include "collision/planeHull.h"
#include "game/cameraEffects.h"
#include "game/gameConnection.h"
#include "game/item.h"
#include "game/physicalZone.h"
#include "game/trigger.h"
#include "game/playerData.h"
#include "math/mathFunctionText.h"

#include <cmath>

namespace {
// Each pass of updatePosition that hits something solid uses up one of these retries, whether it
// ends in a step up or a slide. When the fifth pass still has time left to move, the avatar goes
// back to where it started with no velocity.
const U32 MoveRetryCount = 5;
// Half the height of the contact slab, which reaches from 0.03 below the feet to 0.03 above them.
const F32 ContactSlab = 0.03f;
// Clearance kept above the highest vertex when stepping up, so the box does not end level with the
// surface it climbed.
const F32 StepLift = 0.01f;
// A distance, not a time: updatePosition divides it by the speed to learn how far to go back along
// the velocity.
const F32 BackOffDistance = 0.01f;
// Speed left along the contact normal after a hit, so the next sweep starts by leaving the surface
// instead of running flush with it.
const F32 SurfaceBounce = 0.01f;
// A contact whose normal has a smaller vertical part than this is within about 10 degrees of
// upright, and only such a contact leads to a step up.
const F32 SteepNormalZ = 0.173f;
const F32 SweepMargin = 0.1f;
// The sine of the angle, about 0.06 degrees, below which two surfaces count as facing.
const F32 CreaseMinLength = 0.001f;

struct PlayerPhysicsSharedLists {
    ClippedPolyList clipped;
    EarlyOutPolyList earlyOut;
    ExtrudedPolyList solid;
    ExtrudedPolyList zones;
    PlaneHull hull;
};

// The lists are built on the first call and are not deleted, so they do not depend on the order in
// which statics are destroyed at exit.
PlayerPhysicsSharedLists& playerPhysicsSharedLists() {
    static PlayerPhysicsSharedLists* lists = new PlayerPhysicsSharedLists;
    return *lists;
}

} // namespace

// ---- Working set and contact --------------------------------------------------------------

void Player::updateWorkingCollisionSet() {
    // The reach is the distance covered in 0.032 seconds plus 0.32, with a tenth more and 0.1 on
    // top. At rest this is 0.452; at a speed of 10 it is (0.32 + 0.32) * 1.1 + 0.1 = 0.804.
    const F32 reach = ((mVelocity * 0.032f).length() + 0.32f) * 1.1f + 0.1f;
    const Box3F box = grown(mConvex.objectBounds(), reach);
    if (mWorkingSetBox.containsBox(box)) {
        return;
    }
    // The stored box is grown by a further two reaches, so the next small moves stay inside it and
    // return above without another gathering.
    mWorkingSetBox = grown(box, 2.0f * reach);
    suspendCollision();
    mConvex.refreshWorkingSet(mWorkingSetBox, workingSetMask());
    resumeCollision();
}

// Gives the server's avatar only to a ghost whose server object is in this process and is not
// driven by a human client. On null, findContact does its own search.
Player* Player::contactSharingCounterpart() const {
    if (!isGhost()) {
        return nullptr;
    }
    Player* server = dynamic_cast<Player*>(serverObject());
    if (!server) {
        return nullptr;
    }
    GameConnection* client = server->getControllingClient();
    return !client || client->isAIControlled() ? server : nullptr;
}

// Judges the ground by the most upward facing polygon in a thin slab at the feet, and on the way
// meets the triggers, items and corpses of the working set. The result is also kept in
// mSharedContact, which a ghost in the same process copies instead of searching. Without contact
// both flags are false and the normal is zero.
void Player::findContact(bool* runSurface, bool* jumpSurface, Point3F* normal) {
    *runSurface = false;
    *jumpSurface = false;
    normal->set(0.0f, 0.0f, 0.0f);
    if (Player* server = contactSharingCounterpart()) {
        *runSurface = server->mSharedContact.run;
        *jumpSurface = server->mSharedContact.jump;
        // Without a valid record the normal keeps the zero set above, so the caller does not read
        // an old direction.
        if (server->mSharedContact.valid) {
            *normal = server->mSharedContact.normal;
        }
        return;
    }

    const Point3F position = getPosition();
    const F32 feet = position.z + mScaledBox.min.z;
    const Box3F box(Point3F(position.x + mScaledBox.min.x, position.y + mScaledBox.min.y,
                            feet - ContactSlab),
                    Point3F(position.x + mScaledBox.max.x, position.y + mScaledBox.max.y,
                            feet + ContactSlab));
    ClippedPolyList& list = playerPhysicsSharedLists().clipped;
    list.reset();
    list.resetTransforms();
    addBoxPlanes(list, box);
    list.setCullNormal(Point3F(0.0f, 0.0f, -1.0f));

    // With a negative gravity modifier the whole walk is skipped: the list stays empty, there is
    // no ground contact, and triggers, items and corpses are not met either.
    if (mGravityModifier >= 0.0f) {
        // Triggers, items and corpses are met, not stood on.
        const U32 met = TriggerObjectType | ItemObjectType | CorpseObjectType;
        const U32 solid = workingSetMask() & ~(met | U32(PhysicalZoneObjectType));
        forEachWorkingConvex(mConvex, [&](Convex* convex) {
            SceneObject* object = convex->owner();
            if (!object) {
                return;
            }
            const U32 type = object->getTypeMask();
            // Items and corpses are tested against the whole body, while solid surfaces further
            // down are tested against the slab at the feet.
            const bool touching = object->getWorldBox().overlapsBox(getWorldBox());
            // A trigger is offered the avatar as soon as it is in the working set; overlap is not
            // tested here.
            if (Trigger* trigger = dynamic_cast<Trigger*>(object)) {
                trigger->offerObject(this);
            } else if (Item* item = dynamic_cast<Item*>(object)) {
                if (touching && item->collisionObject() != this) {
                    rememberCollision(item, mVelocity - item->getVelocity());
                }
            } else if ((type & CorpseObjectType) && (type & ShapeBaseObjectType) && touching) {
                // The cast relies on the ShapeBaseObjectType bit tested in the condition.
                ShapeBase* corpse = static_cast<ShapeBase*>(object);
                rememberCollision(corpse, mVelocity - corpse->getVelocity());
            } else if ((type & solid) && convex->objectBounds().overlapsBox(box)) {
                convex->emitPolygons(&list);
            }
        });
    }

    // The record is reset before the early return below, so a ghost that copies it does not get
    // the contact of an earlier search.
    mSharedContact = ContactRecord();
    if (list.polygons().empty()) {
        mSharedContact.normal.set(0.0f, 0.0f, 0.0f);
        return;
    }
    // Lower than the z of a unit normal can be, so the first polygon is taken whatever way it
    // faces. On equal z the earlier polygon stays.
    F32 bestZ = -2.0f;
    for (const PolyListPolygon& polygon : list.polygons()) {
        if (polygon.plane.z > bestZ) {
            bestZ = polygon.plane.z;
            *normal = polygon.plane.normal();
        }
    }
    *runSurface = bestZ > mPlayerData->runSurfaceCos;
    *jumpSurface = bestZ > mPlayerData->jumpSurfaceCos;
    mSharedContact.valid = true;
    mSharedContact.run = *runSurface;
    mSharedContact.jump = *jumpSurface;
    mSharedContact.normal = *normal;
}

// ---- Dismount test ------------------------------------------------------------------------

bool Player::checkDismountPoint(const char* firstPosition, const char* secondPosition) {
    // The point is clear when the ray from the first position to the second hits nothing and the
    // avatar's box, moved to the second without turning, gathers no polygons. The box is tested
    // only after a clear ray.
    const Point3F first = MathText::readPoint3F(firstPosition);
    const Point3F second = MathText::readPoint3F(secondPosition);
    Container* container = getContainer();
    if (!container) {
        return false;
    }
    // From here both outcomes must reach the matching resume below. The return for a missing
    // container comes earlier, so it has nothing to resume.
    suspendCollisionWithMount();
    RayHitInfo hit;
    hit.clearForCast();
    bool clear = !container->rayCast(first, second, CollisionMask, &hit);
    if (clear) {
        const Box3F box(mObjBox.min + second, mObjBox.max + second);
        EarlyOutPolyList list;
        addBoxPlanes(list, box);
        clear = !container->gatherPolygons(box, CollisionMask, &list, nullptr, nullptr);
    }
    resumeCollisionWithMount();
    return clear;
}

// ---- Step ---------------------------------------------------------------------------------

bool Player::step(Point3F* position, F32* allowance, F32 seconds) {
    // Looks for the highest static vertex in the box where the velocity would take the avatar, and
    // lifts the position just above it if the allowance permits. Position and allowance change
    // only on success.
    Box3F box = boxAt(mObjBox, *position + mVelocity * seconds);
    box.max.z += mPlayerData->maxStepHeight * getScale().z + StepLift;

    ClippedPolyList& list = playerPhysicsSharedLists().clipped;
    list.reset();
    list.resetTransforms();
    addBoxPlanes(list, box);
    list.setCullNormal(Point3F(0.0f, 0.0f, 0.0f));
    forEachWorkingConvex(mConvex, [&](Convex* convex) {
        // Only static objects are climbed; the polygons of movable objects do not enter the list.
        SceneObject* object = convex->owner();
        if (object && (object->getTypeMask() & StaticObjectType) &&
            convex->objectBounds().overlapsBox(box)) {
            convex->emitPolygons(&list);
        }
    });

    // Starting below the feet makes an empty list fail the test further down, since top is then
    // not above the position.
    F32 top = position->z - StepLift;
    for (const PolyListPolygon& polygon : list.polygons()) {
        for (U32 i = 0; i < polygon.vertexCount; ++i) {
            const F32 z = list.vertices()[list.indices()[polygon.vertexStart + i]].point.z;
            top = z + StepLift > top ? z + StepLift : top;
        }
    }
    // With the feet at 10, a ledge at 10.3 and an allowance of 0.5, top is 10.31 and the rise
    // 0.31. The avatar is lifted to 10.31 and 0.19 remains, so a second ledge of the same height
    // in this move is refused.
    const F32 rise = top - position->z;
    if (top > position->z && rise < *allowance) {
        position->z = top;
        *allowance -= rise;
        return true;
    }
    return false;
}

// ---- Position step ------------------------------------------------------------------------

namespace {
// What one sweep found: the solid contacts, and the avatars to push.
struct SweepResult {
    ContactList solid;
    // Kept apart from the solid contacts because a zone changes the velocity but does not stop the
    // move.
    ContactList zones;
    Vector<Player*> avatars;
};

Point3F playerPhysicsHorizontal(const Point3F& v) {
    return Point3F(v.x, v.y, 0.0f);
}

// Small moves that end clear of everything skip the sweep.
bool endsClear(Convex& querier, const Box3F& box) {
    EarlyOutPolyList& list = playerPhysicsSharedLists().earlyOut;
    list.reset();
    list.resetTransforms();
    addBoxPlanes(list, box);
    forEachWorkingConvex(querier, [&](Convex* convex) {
        SceneObject* object = convex->owner();
        // After the first polygon the remaining convexes are still walked but emit nothing more,
        // as one hit already settles the answer.
        if (list.holdsNoPolygons() && object && (object->getTypeMask() & Player::CollisionMask) &&
            convex->objectBounds().overlapsBox(box)) {
            convex->emitPolygons(&list);
        }
    });
    return list.holdsNoPolygons();
}

// The box swept along the displacement; the velocity faces the polygons met.
void sweep(Convex& querier, const Box3F& scaledBox, const Point3F& position,
           const Point3F& displacement, const Point3F& velocity, SweepResult* result) {
    PlayerPhysicsSharedLists& lists = playerPhysicsSharedLists();
    // Only the position is set, so the swept box stays aligned with the world axes whatever the
    // avatar's yaw.
    Matrix44F placement;
    placement.setColumn(3, position);
    lists.hull.buildFromTransformedBox(placement, scaledBox);
    Box3F swept = boxAt(scaledBox, position);
    // Adding both moved corners makes the box cover the start and the end for either sign. A span
    // of 0 to 1 moved by 3 becomes 0 to 4; moved by -3 it becomes -3 to 1.
    swept.growToIncludePoint(swept.min + displacement);
    swept.growToIncludePoint(swept.max + displacement);
    swept = grown(swept, SweepMargin);

    for (ExtrudedPolyList* list : {&lists.solid, &lists.zones}) {
        list->resetTransforms();
        list->sweepPolyhedron(lists.hull, displacement);
        list->setSweepVelocity(velocity);
    }
    // The contacts go to the caller's own result, so a pushed avatar that sweeps with the same
    // shared lists does not overwrite them.
    lists.solid.attachContactList(&result->solid);
    lists.zones.attachContactList(&result->zones);
    forEachWorkingConvex(querier, [&](Convex* convex) {
        SceneObject* object = convex->owner();
        if (!object || !(object->getTypeMask() & Player::CollisionMask) ||
            !convex->objectBounds().overlapsBox(swept)) {
            return;
        }
        if (object->getTypeMask() & PlayerObjectType) {
            Player* avatar = static_cast<Player*>(object);
            // An object can have several convexes in the working set; without this test it would
            // be pushed once for each.
            if (!result->avatars.contains(avatar)) {
                result->avatars.pushBack(avatar);
            }
        } else if (object->getTypeMask() & PhysicalZoneObjectType) {
            convex->emitPolygons(&lists.zones);
        } else {
            convex->emitPolygons(&lists.solid);
        }
    });
}

// The velocity turned along the crease where two surfaces meet, at its speed. Surfaces that
// face each other head on, as a floor and the underside of a lintel the avatar's head reaches,
// meet in no crease line: the velocity is used up there, where a unit crease taken from the
// zero cross product would point straight up and lift the avatar at its full speed.
Point3F alongCrease(const Point3F& first, const Point3F& second, const Point3F& velocity) {
    Point3F crease;
    mCrossProduct(first, second, crease);
    const F32 length = crease.length();
    if (length < CreaseMinLength) {
        return Point3F(0.0f, 0.0f, 0.0f);
    }
    // The cross product has no preferred sign, so it is turned to the side the velocity already
    // points to.
    if (mDot(crease, velocity) < 0.0f) {
        crease = -crease;
    }
    // For unit normals (1, 0, 0) and (-0.6, 0.8, 0) the crease is (0, 0, 0.8). At a speed of 5 it
    // is multiplied by 5 / 0.8, which gives (0, 0, 5) or its opposite: the full speed is kept, not
    // just the part along the crease.
    return crease * (velocity.length() / length);
}

} // namespace

// Avatars closer than two radii part: this one gives way by (1 - mushing) of the overlap;
// a client also pushes the other, and a sitting one pushes back instead.
void Player::pushAvatars(const Vector<Player*>& avatars, F32 seconds, U32 tickNumber,
                         Point3F* end, Point3F* position) {
    const PlayerData& data = *mPlayerData;
    for (Player* other : avatars) {
        // Height is left out, so the vector points level from the other avatar to this one. With a
        // radius of 0.5 and a distance of 0.6 the overlap is 0.4, and a mushing of 0.75 makes this
        // avatar give way by 0.1.
        const Point3F apart = playerPhysicsHorizontal(*end - other->getPosition());
        const F32 distance = apart.length();
        const F32 overlap = 2.0f * data.obPlayerRadius - distance;
        if (overlap < 0.0f) {
            continue;
        }
        // Two avatars on the same spot have no direction between them, so the push goes along
        // negative x and the division by zero is avoided.
        const Point3F push =
            distance > 0.0f ? apart * (overlap / distance) : Point3F(-overlap, 0.0f, 0.0f);
        if (other->mSitting) {
            const Point3F back = push * (data.obPlayerPushing / seconds);
            *end = *end + back;
            *position = *position + back;
        } else if (isGhost()) {
            const Point3F saved = other->mVelocity;
            // The push is lent to the other avatar as velocity for one move and taken back
            // afterwards, so it changes the place but not the later speed. It is subtracted
            // because push points towards this avatar.
            other->mVelocity = saved - push * (data.obPlayerPushing / seconds);
            // While this count is raised, updatePosition on this avatar returns at once, so a
            // chain of pushes cannot come back to it.
            ++mPushNesting;
            other->updatePosition(seconds, tickNumber);
            --mPushNesting;
            other->mVelocity = saved;
        }
        // End and position shift by the same amount, so the displacement already swept, and the
        // contact times measured along it, still apply in updatePosition.
        const Point3F giveWay = push * (1.0f - data.obPlayerMushing);
        *end = *end + giveWay;
        *position = *position + giveWay;
    }
}

// The speed is the part of the velocity going into the surface. Camera shake, recovery and landing
// sound each have their own threshold, so a soft landing may give only the sound.
void Player::applyImpact(const Collision& contact, F32 speed) {
    const PlayerData& data = *mPlayerData;
    if (speed > data.groundImpactMinSpeed && isControlledHere()) {
        CameraShake* shake = new CameraShake;
        shake->setDuration(data.groundImpactShakeDuration);
        shake->setFrequency(data.groundImpactShakeFreq);
        // The amplitude grows linearly from zero at the ground threshold, and reaches the full
        // datablock value when the speed exceeds that threshold by minImpactSpeed.
        shake->setAmplitude(data.groundImpactShakeAmp *
                            ((speed - data.groundImpactMinSpeed) / data.minImpactSpeed));
        shake->setFalloff(data.groundImpactShakeFalloff);
        shake->randomizePhases();
        CameraEffectList::get().add(shake);
    }
    if (speed > data.minImpactSpeed && mSittingHoldTicks == 0) {
        if (!isGhost()) {
            onImpact(contact.object, contact.normal * speed);
        }
        if (!isDead() && mMoveState != RecoverState) {
            const F32 over = speed - data.minImpactSpeed;
            S32 ticks = data.recoverDelay;
            // Recovery grows with the excess speed and reaches the full delay at 0.9 of the
            // minimum. With a minimum of 10 and a delay of 9, a speed of 14.5 gives floor(4.5 * 9
            // / 9) + 1 = 5 ticks; from 19 on it is 9. The added 1 keeps the lightest hit from
            // giving zero ticks.
            if (0.9f * data.minImpactSpeed > over) {
                ticks = S32(std::floor(over * F32(data.recoverDelay) /
                                       (0.9f * data.minImpactSpeed))) +
                        1;
            }
            setState(RecoverState, ticks);
        }
    }
    if (!isGhost() && speed > data.minImpactSpeed / 3.0f) {
        mLandingSound = true;
        markDirty(ImpactMask);
    }
}

// Server: a shape met is told later, with the velocity relative to it.
void Player::rememberShapeContact(SceneObject* object) {
    if (isGhost() || !object || !(object->getTypeMask() & ShapeBaseObjectType)) {
        return;
    }
    ShapeBase* shape = static_cast<ShapeBase*>(object);
    rememberCollision(shape, mVelocity - shape->getVelocity());
}

// Each pass tries the remaining move, stops at the first solid contact, then steps up or turns the
// velocity along the surface and goes on with the time left. The result tells whether the avatar
// moved noticeably for its starting speed.
bool Player::updatePosition(F32 seconds, U32 tickNumber) {
    // One step per tick number, so an avatar already moved in this tick is not moved again by a
    // push. Tick 0 is exempt, which displaceBy relies on.
    if (mPushNesting != 0 || (tickNumber != 0 && S32(tickNumber) == mLastPhysicsTick)) {
        return false;
    }
    mLastPhysicsTick = S32(tickNumber);
    const Point3F start = getPosition();
    // A mounted avatar does not sweep: it takes over the mount's velocity and keeps its own
    // position.
    if (ShapeBase* mount = getObjectMount()) {
        mVelocity = mount->getVelocity();
        setPosition(start, mRotation);
        markDirty(MoveMask);
        return true;
    }

    const F32 startSpeed = mVelocity.length();
    const Point3F extent = mObjBox.extents();
    Point3F position = start;
    F32 timeLeft = seconds;
    F32 allowance = mPlayerData->maxStepHeight;
    Point3F firstNormal;
    bool finished = false;
    for (U32 iteration = 0; iteration < MoveRetryCount && !finished; ++iteration) {
        const Point3F& rootMotion = mRootMotion.displacement;
        if (mVelocity == Point3F(0.0f, 0.0f, 0.0f) && rootMotion == Point3F(0.0f, 0.0f, 0.0f)) {
            finished = true;
            break;
        }
        Point3F end = position + mVelocity * timeLeft;
        if (rootMotion != Point3F(0.0f, 0.0f, 0.0f)) {
            Point3F world;
            getTransform().rotateVectorTo(rootMotion, world);
            end = end + world;
            // rootMotion refers to this member, so clearing it here makes later passes see zero
            // and the root motion is applied once, not once per retry.
            mRootMotion.displacement.set(0.0f, 0.0f, 0.0f);
        }
        const Point3F move = end - position;
        // The shortcut needs a move shorter than the box on each axis, so that the start and end
        // boxes overlap. With a box 1 wide and a move of 3, a wall between the two places would go
        // unnoticed.
        if (std::fabs(move.x) < extent.x && std::fabs(move.y) < extent.y &&
            std::fabs(move.z) < extent.z && endsClear(mConvex, boxAt(mScaledBox, end))) {
            position = end;
            finished = true;
            break;
        }

        SweepResult found;
        sweep(mConvex, mScaledBox, position, move, mVelocity, &found);
        for (S32 i = 0; i < found.zones.count; ++i) {
            PhysicalZone* zone = dynamic_cast<PhysicalZone*>(found.zones.records[i].object);
            if (zone && zone->isActive()) {
                // The move of this pass is already fixed, so the changed velocity counts from the
                // contact response and the next pass on.
                mVelocity = mVelocity * zone->velocityMod();
            }
        }
        pushAvatars(found.avatars, seconds, tickNumber, &end, &position);

        ContactList& contacts = found.solid;
        // The contact time is a fraction of the move, so 1 or more means the end is reached before
        // anything is hit.
        if (contacts.count == 0 || contacts.time >= 1.0f) {
            position = end;
            finished = true;
            break;
        }
        mFalling = false;
        // The fraction becomes seconds: a hit at 0.25 of 0.032 seconds uses 0.008 and leaves 0.024
        // for the next passes.
        const F32 moved = contacts.time * timeLeft;
        position = position + move * contacts.time;
        timeLeft -= moved;
        const F32 speed = mVelocity.length();
        F32 back = speed > 0.0f ? BackOffDistance / speed : 0.0f;
        // The way back is capped at the time just moved, so it does not lead behind the start of
        // this pass. At a speed of 5 it takes 0.002 seconds.
        back = back < moved ? back : moved;
        position = position - mVelocity * back;

        // A step is tried only if the highest contact is within step height and one of the
        // surfaces is nearly upright. After a step the pass ends without impact or slide, so the
        // velocity survives the ledge.
        if (position.z + mPlayerData->maxStepHeight * getScale().z > contacts.highestContact) {
            S32 steep = -1;
            for (S32 i = 0; i < contacts.count && steep < 0; ++i) {
                steep = std::fabs(contacts.records[i].normal.z) < SteepNormalZ ? i : -1;
            }
            if (steep >= 0 && step(&position, &allowance, timeLeft)) {
                continue;
            }
        }

        S32 best = 0;
        for (S32 i = 1; i < contacts.count; ++i) {
            best = contacts.records[i].faceDot > contacts.records[best].faceDot ? i : best;
        }
        const Collision& contact = contacts.records[best];
        const F32 impact = -mDot(mVelocity, contact.normal);
        applyImpact(contact, impact);

        // This removes the part going into the surface and leaves 0.01 away from it. Velocity (3,
        // 0, -4) on a floor with normal (0, 0, 1) has an impact of 4 and becomes (3, 0, 0.01).
        mVelocity = mVelocity + contact.normal * (impact + SurfaceBounce);
        if (iteration == 0) {
            firstNormal = contact.normal;
        } else if (iteration == 1 && mDot(firstNormal, contact.normal) < 0.0f) {
            // When the first two surfaces lean towards each other, sliding off the second would
            // lead back into the first, so the velocity follows their common line instead.
            mVelocity = alongCrease(firstNormal, contact.normal, mVelocity);
        }
        rememberShapeContact(contact.object);
    }
    if (!finished) {
        mVelocity.set(0.0f, 0.0f, 0.0f);
        position = start;
    }

    if (isGhost()) {
        mDelta.position = position;
        // The vector points from the end back to the start, so a blend of 1 shows the start of the
        // move and 0 its end.
        mDelta.positionVector = start - position;
        mLastBlend = 1.0f;
    }
    // The position must be set before trackMoveChanges, which reads it back to compare it with the
    // last call.
    setPosition(position, mRotation);
    trackMoveChanges();
    updateWaterCoverage();
    if (!isGhost()) {
        // The guard must exist before the callbacks run, and after them no member may be touched
        // until it has been tested.
        SimObjectPtr<Player> self(this);
        fireCollisionCallbacks();
        if (self.isNull()) {
            return false; // a collision callback deleted the avatar
        }
        checkMissionArea();
    }
    return (position - start).length() >= 0.001f * startSpeed;
}
