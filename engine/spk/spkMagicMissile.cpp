// spkMagicMissile: creation, registration and removal, the launch from the caster, the flight
// of one tick (lifetime, drop and drag, acceleration, guidance with hover, wiggle, terrain
// following, the collision ray), the blend between ticks, the trail, the sound and the light.
#include "spk/spkMagicMissile.h"

#include "math/mScalar.h"
#include "spk/spkChoreographer.h"
#include "spk/spkEase.h"

#include "console/consoleCall.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/sim.h"
#include "console/simEvent.h"
#include "console/simSet.h"
#include "core/log.h"
#include "game/particleEmitterData.h"
#include "game/shapeBase.h"
#include "math/mQuat.h"
#include "math/mathTypes.h"
#include "math/mathUtils.h"
#include "platform/platformString.h"
#include "sim/rayHitInfo.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Flies a missile from its caster, optionally toward a target, and tells a choreographer where it
// ended. launch sets position and velocity; each tick then reshapes the velocity, derives the next
// position from it, and either tests that step for a hit on the server or lays the trail on a
// client. The tick leaves an end point and a delta from which blendTicks places the frames in
// between. mLaunched and mDone gate all this: flight waits for launch, and finish stops it, with
// deletion following from a queued event.
IMPLEMENT_CO_NETOBJECT(spkMagicMissile);

namespace {

constexpr F32 TinyLength = 0.0001f;

class SpkMagicMissileObjectDeleteEvent : public SimEvent {
public:
    void process(SimObject* target) override { target->deleteSelf(); }
};

using ProjectileFlight::isUnderwater;
using ProjectileFlight::unitOrUp;

// v normalised unless it is at most 0.0001 long.
Point3F normalisedUnlessShort(const Point3F& v) {
    // Keeps normalize away from a zero vector. Callers may therefore get back a vector that is not
    // of unit length.
    if (v.length() <= TinyLength) {
        return v;
    }
    Point3F unit = v;
    unit.normalize();
    return unit;
}

Point3F rotated(const Matrix44F& m, const Point3F& v) {
    Point3F out;
    m.rotateVectorTo(v, out);
    return out;
}

Matrix44F rotationAbout(const Point3F& axis, F32 radians) {
    Matrix44F m;
    AngleAxis4F(axis, radians).toMatrix(m);
    return m;
}

} // namespace

// Networked objects are ghosted and always in scope. The other kinds have both flags cleared, and
// a client-only missile also carries IsGhost, which is why tick checks mCreation as well as
// isGhost.
spkMagicMissile::spkMagicMissile(Creation creation) : mCreation(creation) {
    addTypeMask(ProjectileObjectType);
    setNetFlags(NonCacheable);
    if (creation == Networked) {
        setNetFlags(Ghostable | ScopeAlways);
        return;
    }
    clearNetFlags(Ghostable | ScopeAlways);
    if (creation == ClientOnly) {
        setNetFlags(IsGhost);
    }
}

spkMagicMissile::~spkMagicMissile() = default;

void spkMagicMissile::registerFields() {
    Parent::registerFields();
    declareScalarField("initialPosition", TypePoint3F, Offset(mPosition, spkMagicMissile));
    declareScalarField("initialVelocity", TypePoint3F, Offset(mVelocity, spkMagicMissile));
}

bool spkMagicMissile::onNewDataBlock(GameBaseData* dataBlock) {
    spkMagicMissileData* data = dynamic_cast<spkMagicMissileData*>(dataBlock);
    if (!data || !Parent::onNewDataBlock(dataBlock)) {
        return false;
    }
    mMissileData = data;
    // Setting a datablock overwrites both starting values, so a speed or direction chosen earlier
    // is lost.
    mStartingSpeed = data->muzzleVelocity;
    mStartingDirection = data->startingVelocityVector;
    return true;
}

// ---- Add and removal -------------------------------------------------------------------

bool spkMagicMissile::onAdd() {
    if (!Parent::onAdd() || !mMissileData) {
        return false;
    }
    if (sideIsClient()) {
        startClientParts();
    }
    // Decided once, at add: if either the acceleration or its lifetime is zero, tick skips the
    // boost altogether.
    mAccelerating = mMissileData->acceleration != 0.0f && mMissileData->accelLifetime != 0;
    const TSShape* shape = mMissileData->shape();
    setObjBox(shape ? shape->bounds : Box3F(Point3F(0, 0, 0), Point3F(0, 0, 0)));
    Matrix44F at;
    at.setColumn(3, mPosition);
    setTransform(at);
    // Gives blendTicks a valid end point before the first tick has produced one.
    mInterpolationEnd = mPosition;
    addToWorld();
    return true;
}

void spkMagicMissile::startClientParts() {
    const spkMagicMissileData& data = *mMissileData;
    mLook.start(data.shapeResource.getEntry(), data.particleEmitter, data.particleWaterEmitter,
                data.getObjectName());
    if (data.hasLight) {
        Sim::lightSet()->addObject(this);
    }
}

void spkMagicMissile::onRemove() {
    mLook.stopEmitters(true);
    mLook.stopSound();
    removeFromWorld();
    Parent::onRemove();
}

void spkMagicMissile::watch(SimObject* object) {
    // Accepting null here and in unwatch lets callers pass caster, target and choreographer
    // without checking each one.
    if (object) {
        addDeleteWatch(object);
    }
}

void spkMagicMissile::unwatch(SimObject* object) {
    if (object) {
        removeDeleteWatch(object);
    }
}

// Only the first of caster, target and choreographer that is the object is forgotten.
void spkMagicMissile::onDeleteNotify(SimObject* object) {
    if (object == mCaster) {
        mCaster = nullptr;
    } else if (object == mTarget) {
        mTarget = nullptr;
    } else if (object == mChoreographer) {
        mChoreographer = nullptr;
    }
    Parent::onDeleteNotify(object);
}

void spkMagicMissile::setChoreographer(spkChoreographer* choreographer) {
    unwatch(mChoreographer);
    mChoreographer = choreographer;
    watch(mChoreographer);
}

// ---- Launch ----------------------------------------------------------------------------

void spkMagicMissile::launch(ShapeBase* caster, SceneObject* target) {
    if (!mMissileData) {
        return;
    }
    // Needs the datablock checked above and must precede setTransform below, which uses the
    // position it computes.
    computeLaunch(caster);
    mLaunched = true;
    // The old objects are released before the pointers change; afterwards there would be nothing
    // left to name them by.
    unwatch(mTarget);
    unwatch(mCaster);
    mTarget = target;
    mCaster = caster;
    watch(mTarget);
    watch(mCaster);
    if (mCaster) {
        tickAfter(mCaster);
    }
    mInterpolationEnd = mPosition;
    // A zero delta makes frames before the first tick show the launch point instead of sliding in
    // from an earlier place.
    mInterpolationDelta.set(0.0f, 0.0f, 0.0f);
    Matrix44F at;
    at.setColumn(3, mPosition);
    setTransform(at);
}

void spkMagicMissile::computeLaunch(ShapeBase* caster) {
    // Without a caster, position and velocity keep what they held, for example the initialPosition
    // and initialVelocity fields.
    if (!caster) {
        return;
    }
    const spkMagicMissileData& data = *mMissileData;
    const Matrix44F& c = caster->getRenderTransform();
    const Point3F p = caster->renderPosition();
    const Point3F& sideOffset = sideIsClient() ? data.launchOffsetClient : data.launchOffsetServer;
    // A non-zero offset for this side replaces the whole node calculation, launchOffset included.
    if (!(sideOffset == Point3F(0.0f, 0.0f, 0.0f))) {
        mPosition = p + rotated(c, sideOffset);
    } else {
        const Point3F o = rotated(c, data.launchOffset);
        TSShapeInstance* instance = caster->getShapeInstance();
        const TSShape* shape = instance ? instance->getShape() : nullptr;
        const S32 node = data.launchNode && data.launchNode[0] && shape
                             ? shape->indexOfNode(shape->indexOfName(data.launchNode))
                             : -1;
        if (!data.launchNode || !data.launchNode[0] || (shape && node < 0)) {
            mPosition = p + o; // a node the shape lacks counts as none
        } else if (shape && U32(node) < instance->nodeTransforms.size()) {
            // Builds caster transform × scale × node transform. The order matters: the node's
            // place is scaled before the caster's rotation turns it, so with a z scale of 2 a node
            // 1.5 up ends 3 up along the caster's own z axis.
            Matrix44F n = c;
            Matrix44F scale;
            const Point3F& s = caster->getScale();
            scale.m[0] = s.x;
            scale.m[5] = s.y;
            scale.m[10] = s.z;
            n.postMultiply(scale);
            n.postMultiply(instance->nodeTransforms[U32(node)]);
            Point3F origin;
            n.getColumn(3, origin);
            // launchOffset was turned by the caster alone, whereas launchNodeOffset turns with the
            // node.
            mPosition = origin + o + rotated(n, data.launchNodeOffset);
        }
    }
    if (data.echoLaunchOffset) {
        Matrix44F inverse;
        // The transpose of a rotation is its inverse, so this expresses the launch point in the
        // caster's axes. The logged line can be used as the offset for this side and reproduces
        // the same point.
        c.transposeTo(inverse);
        const Point3F local = rotated(inverse, mPosition - p);
        Con::logInfo(sideIsClient() ? "launchOffsetClient = \"%g %g %g\";"
                                    : "launchOffsetServer = \"%g %g %g\";",
                     double(local.x), double(local.y), double(local.z));
    }
    // A zero starting direction means "aim with the caster": its y axis, column 1, is panned about
    // z and then pitched about x, both angles in degrees. The speed is then the datablock's;
    // mStartingSpeed counts only in the other branch.
    if (mStartingDirection == Point3F(0.0f, 0.0f, 0.0f)) {
        Matrix44F aim = rotationAbout(Point3F(1, 0, 0), data.launchAimPitch * Math::DegreesToRadians);
        aim.postMultiply(rotationAbout(Point3F(0, 0, 1), data.launchAimPan * Math::DegreesToRadians));
        Matrix44F aimed = c;
        aimed.postMultiply(aim);
        Point3F forward;
        aimed.getColumn(1, forward);
        mVelocity = normalisedUnlessShort(forward) * data.muzzleVelocity;
    } else {
        // The direction is not normalised, so its length scales the speed: (0, 2, 0) with a speed
        // of 10 gives 20.
        mVelocity = mStartingDirection * mStartingSpeed;
    }
}

// ---- Flight ----------------------------------------------------------------------------

// Done: the choreographer hears of it, and the missile goes 500 ms later.
void spkMagicMissile::finish(const Point3F& position, const Point3F& normal, SceneObject* object,
                             bool queueDelete) {
    // This flag ends the flight: tick, blendTicks, the sound and the light all test it.
    mDone = true;
    markDirty(DoneMask);
    if (mChoreographer) {
        mChoreographer->impactNotify(position, normal, object);
    }
    if (queueDelete) {
        Sim::queueEvent(this, new SpkMagicMissileObjectDeleteEvent,
                        Sim::currentTime() + DoneLifeMs);
    }
}

void spkMagicMissile::tick(const MoveCommand* move) {
    Parent::tick(move);
    if (!mLaunched || mDone || !mMissileData) {
        return;
    }
    const spkMagicMissileData& data = *mMissileData;
    ++mCurrentTick;
    // A ghost of a networked missile does not expire by itself but leaves that to the server. The
    // lifetime is in ticks, and the clamp matters because a negative value cast to U32 would be
    // huge; zero or less ends the missile on its first tick.
    if ((!isGhost() || mCreation == ClientOnly) &&
        mCurrentTick >= U32(std::max(data.lifetime, 0))) {
        finish(mPosition, normalisedUnlessShort(mVelocity), nullptr, true);
        return;
    }
    if (data.isBallistic) {
        // A coefficient of 1 gives no drag; 0.5 removes half of TickSeconds as a fraction of the
        // horizontal speed. The vertical part is changed by gravity alone.
        const F32 drag = 1.0f - (1.0f - data.ballisticCoefficient) * TickSeconds;
        mVelocity.x *= drag;
        mVelocity.y *= drag;
        mVelocity.z -= data.gravityMod * Gravity * TickSeconds;
    }
    const S32 tick = S32(mCurrentTick);
    // Lower bound open, upper bound closed: a delay of 10 and a lifetime of 5 boost ticks 11 to
    // 15.
    if (mAccelerating && data.accelDelay < tick && tick <= data.accelDelay + data.accelLifetime) {
        mVelocity =
            mVelocity + normalisedUnlessShort(mVelocity) * (data.acceleration * TickSeconds);
    }
    if (data.isGuided && mTarget && tick > data.trackDelay) {
        steer();
    }
    wiggle();
    // Uses the velocity as already changed in this tick, so the steps above must stay ahead of
    // this line.
    Point3F next = mPosition + mVelocity * TickSeconds;
    if (data.followTerrain && tick >= data.followTerrainAdjustDelay) {
        followGround(next);
    }
    // Hits are decided on the server alone; the client branch just dresses the path and does not
    // stop the missile at an obstacle.
    if (sideIsClient()) {
        emitTrail(mPosition, next);
        updateSound();
    } else {
        if (mCaster) {
            // Keeps the ray from striking the caster the missile starts from. Each suspend needs
            // its resume, so do not add a return between the two.
            mCaster->suspendCollision();
        }
        RayHitInfo hit;
        Container* container = getContainer();
        const bool struck =
            container && container->rayCast(mPosition, next, U32(data.collisionMask), &hit);
        if (mCaster) {
            mCaster->resumeCollision();
        }
        if (struck) {
            // The transform and the zero velocity are in place before finish, so a choreographer
            // notified there finds the missile at rest at the hit point.
            Matrix44F at;
            at.setColumn(3, hit.point);
            setTransform(at);
            mVelocity.set(0.0f, 0.0f, 0.0f);
            next = hit.point; // the missile stays where it struck
            finish(hit.point, hit.normal, hit.object, true);
        }
    }
    mInterpolationEnd = next;
    // Points back from the new place to the old one, so a blend fraction of 1 is the start of the
    // tick and 0 its end. Moving from x = 10 to 12 gives -2, and a fraction of 0.25 draws 11.5.
    mInterpolationDelta = mPosition - next;
    mPosition = next;
    Matrix44F at;
    at.setColumn(3, next);
    setTransform(at);
}

void spkMagicMissile::steer() {
    const spkMagicMissileData& data = *mMissileData;
    const Box3F& box = mTarget->getObjBox();
    Point3F target = mTarget->renderPosition();
    // Raises the aim from the target's position by half its box height: a box from z 0 to 2 adds
    // 1.
    target.z += (box.max.z - box.min.z) * 0.5f;
    Point3F toward = target - mPosition;
    // Measured to the target itself, before hovering swaps in a higher aim point. Each tick spent
    // this close adds to the boost, and steer does not take it back, so turning gets sharper.
    if (toward.lengthSquared() < ProximitySquared) {
        mProximityBoost += 1.0f;
    }
    if (data.hoverAltitude > 0.0f) {
        const F32 horizontal = std::sqrt(toward.x * toward.x + toward.y * toward.y);
        const Point3F aim(target.x, target.y, hoverAimHeight(horizontal, target.z));
        toward = aim - mPosition;
    }
    const F32 speed = mVelocity.length();
    const Point3F w = normalisedUnlessShort(toward);
    const Point3F v = normalisedUnlessShort(mVelocity);
    const S32 tick = S32(mCurrentTick);
    F32 n = data.precision;
    // Guidance fades in: halfway through the ramp a precision of 80 counts as 40.
    if (tick < data.trackDelay + S32(GuidanceRampTicks)) {
        n = data.precision * F32(tick - data.trackDelay) * (1.0f / F32(GuidanceRampTicks));
    }
    // The cap keeps the weight of the old direction, 100 - n, from going negative.
    n = std::min(n + mProximityBoost, 100.0f);
    // Mixes the two unit directions by percentage, then restores the old speed, so guidance turns
    // the missile without accelerating it. At n = 100 it heads straight for the aim point.
    mVelocity = normalisedUnlessShort(w * n + v * (100.0f - n)) * speed;
}

// The height the hovering approach aims at, over a target at horizontal distance.
F32 spkMagicMissile::hoverAimHeight(F32 horizontal, F32 targetZ) {
    const spkMagicMissileData& data = *mMissileData;
    if (horizontal > data.hoverAttackDistance) {
        mHovering = false;
        // With an attack distance of 10 and a gradient of 5, the full hover height applies beyond
        // 15 and eases off between 15 and 10. A gradient of zero always returns here, so the
        // division below cannot be by zero.
        if (horizontal > data.hoverAttackDistance + data.hoverAttackGradient) {
            return targetZ + data.hoverAltitude;
        }
        const F32 t = (horizontal - data.hoverAttackDistance) / data.hoverAttackGradient;
        return targetZ + spkEase::eval(t, 0.0f, data.hoverAltitude, 0.25f, 0.75f);
    }
    // The count restarts on entering the attack distance; the branch above clears the flag, so
    // coming back in hovers anew.
    if (!mHovering) {
        mHovering = true;
        mHoverTicks = 0;
    }
    ++mHoverTicks;
    // A hoverTime of 3 holds the height for two ticks and dives on the third; zero or less dives
    // at once.
    return mHoverTicks < U32(std::max(data.hoverTime, 0)) ? targetZ + data.hoverAltitude : targetZ;
}

void spkMagicMissile::wiggle() {
    const spkMagicMissileData& data = *mMissileData;
    // The shortest of the three lists sets the count, so unequal lists are not read past their
    // ends: 3 axes with 2 magnitudes use 2.
    const U32 count = std::min(std::min(data.wiggleAxisCount(), U32(data.wiggleMagnitudes.size())),
                               U32(data.wiggleSpeeds.size()));
    for (U32 i = 0; i < count; ++i) {
        // The angle is in radians and is applied to the velocity as earlier ticks left it, so the
        // turns accumulate while the speed stays the same.
        const F32 angle = data.wiggleMagnitudes[i] *
                          std::sin(data.wiggleSpeeds[i] * F32(mCurrentTick) * TickSeconds);
        mVelocity = rotated(rotationAbout(data.wiggleAxes[i], angle), mVelocity);
    }
}

void spkMagicMissile::followGround(Point3F& next) const {
    Container* container = getContainer();
    RayHitInfo hit;
    // Looks for ground within TerrainProbe above and below the next position; with none there, the
    // height is left alone.
    if (!container || !container->rayCast(Point3F(next.x, next.y, next.z + TerrainProbe),
                                          Point3F(next.x, next.y, next.z - TerrainProbe),
                                          TerrainObjectType, &hit)) {
        return;
    }
    const spkMagicMissileData& data = *mMissileData;
    const F32 ground = hit.point.z;
    const F32 desired = ground + std::max(data.followTerrainHeight, MinTerrainHeight);
    const F32 step = data.followTerrainAdjustRate * TickSeconds;
    if (next.z < desired) {
        // The clamp stops the step at the wanted height: with 5 wanted and a step of 0.5, 4.8
        // becomes 5, not 5.3. The branch below mirrors this for descent.
        next.z = std::min(next.z + step, desired);
    } else if (next.z > desired) {
        next.z = std::max(next.z - step, desired);
    }
    // A hard floor that ignores the adjust rate, so steeply rising ground cannot get ahead of the
    // gradual climb.
    next.z = std::max(next.z, ground + MinTerrainHeight);
}

void spkMagicMissile::blendTicks(F32 fraction) {
    if (!mLaunched || mDone) {
        return;
    }
    Matrix44F rendered;
    mOrientationFromDirection(rendered, unitOrUp(mVelocity));
    rendered.setColumn(3, mInterpolationEnd + mInterpolationDelta * fraction);
    applyRenderTransform(rendered);
    updateSound();
}

// ---- Trail, sound and light ------------------------------------------------------------

void spkMagicMissile::emitTrail(const Point3F& from, const Point3F& to) {
    const U32 ms = 32;
    const bool fromWet = isUnderwater(from);
    const bool toWet = isUnderwater(to);
    if (mLook.emitOnOneSide(from, to, mVelocity, ms, fromWet, toWet)) {
        return;
    }
    // The ray runs from the dry end to the wet end whichever way the missile flies, so it meets
    // the water surface from outside.
    const Point3F& dry = fromWet ? to : from;
    const Point3F& wet = fromWet ? from : to;
    RayHitInfo hit;
    if (!Container::clientContainer().rayCast(dry, wet, WaterObjectType, &hit)) {
        return;
    }
    const Point3F crossing = hit.point;
    ProjectileLook::splashAt(mMissileData->splash, getTransform(), crossing);
    mLook.emitAcross(from, crossing, to, mVelocity, ms, ms, fromWet, toWet);
}

void spkMagicMissile::updateSound() {
    if (!mMissileData || !mMissileData->sound || mDone) {
        return;
    }
    mLook.playSound(mMissileData->sound, getRenderTransform());
}

void spkMagicMissile::registerLights(LightManager* manager, bool lightingScene) {
    if (lightingScene || !mMissileData || !mMissileData->hasLight || !mLaunched || mDone) {
        return;
    }
    const spkMagicMissileData& data = *mMissileData;
    const ProjectileLook::LightColors colors = {data.lightRadius, data.lightColor,
                                                data.hasWaterLight, data.waterLightColor};
    mLook.submitLight(manager, renderPosition(), colors);
}

// ---- Script ----------------------------------------------------------------------------

ConsoleMethod(spkMagicMissile, setStartingVelocityVector, void, 3, 3, "(\"x y z\")") {
    Point3F direction(0.0f, 0.0f, 0.0f);
    // Components that do not parse stay zero: "1 2" gives (1, 2, 0). An all-zero result makes the
    // launch follow the caster's aim.
    std::sscanf(argv[2], "%g %g %g", &direction.x, &direction.y, &direction.z);
    object->setStartingDirection(direction);
}

ConsoleMethod(spkMagicMissile, setStartingVelocity, void, 3, 3, "(speed)") {
    object->setStartingSpeed(stringToFloat(argv[2]));
}
