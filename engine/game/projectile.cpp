// Projectile: registration and removal, the tick's flight with its hits, bounces and
// explosion, the blend between ticks, the shape's threads, the trails, the sound and the
// light.
#include "game/projectile.h"

#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "console/consoleTypes.h"
#include "console/sim.h"
#include "console/simEvent.h"
#include "console/simSet.h"
#include "core/log.h"
#include "game/decalManager.h"
#include "game/explosion.h"
#include "game/particleEmitterData.h"
#include "game/shapeBase.h"
#include "math/mRandom.h"
#include "math/mathTypes.h"
#include "math/mathUtils.h"
#include "platform/platformString.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

#include <cmath>

// Flies one projectile from registration to removal, on the server and on each client's ghost. A
// tick ages it, adds gravity, casts a ray along the step and then moves on, bounces or explodes;
// blendTicks draws between the last two positions kept in mDelta. The server decides the lifetime,
// calls the scripts and marks updates for clients, while the ghost runs the same flight against
// the client container and adds trail, sound, light, explosion and decal. Position, velocity and
// source must be set before onAdd, which places the object from them. Once mHidden is set by
// explode, movement and effects stop and only ageing continues.
IMPLEMENT_CO_NETOBJECT(Projectile);

namespace {

// Deletes its target when it falls due.
class DeleteEvent : public SimEvent {
public:
    void process(SimObject* target) override { target->deleteSelf(); }
};

using ProjectileFlight::isUnderwater;
using ProjectileFlight::unitOrUp;

void formatPoint(char* text, U32 size, const Point3F& p) {
    formatBuffer(text, size, "%f %f %f", double(p.x), double(p.y), double(p.z));
}

} // namespace

Projectile::Projectile() {
    setNetFlags(Ghostable);
    addTypeMask(ProjectileObjectType);
}

Projectile::~Projectile() = default;

void Projectile::registerFields() {
    Parent::registerFields();
    beginFieldGroup("Physics");
    // Both fields are bound to the live flight state, not to copies: set before registration they
    // give the start, and read later they return the current position and velocity despite their
    // names.
    declareScalarField("initialPosition", TypePoint3F, Offset(mCurrPosition, Projectile));
    declareScalarField("initialVelocity", TypePoint3F, Offset(mCurrVelocity, Projectile));
    endFieldGroup("Physics");
    beginFieldGroup("Source");
    // A plain number rather than an object reference; onAdd turns it into the object.
    declareScalarField("sourceObject", TypeS32, Offset(mSourceObjectId, Projectile));
    declareScalarField("sourceSlot", TypeS32, Offset(mSourceSlot, Projectile));
    endFieldGroup("Source");
}

// Only valid before registration, since onAdd copies the position into the transform and mDelta. A
// later call would leave those two at the old place until the next tick.
void Projectile::setInitialState(const Point3F& position, const Point3F& velocity) {
    mCurrPosition = position;
    mCurrVelocity = velocity;
}

// Keeps just the id, with -1 for no source. The lookup waits for onAdd, so sourceObject() returns
// nothing in between.
void Projectile::setSource(ShapeBase* source, S32 slot) {
    mSourceObjectId = source ? S32(source->getId()) : -1;
    mSourceSlot = slot;
}

// Also null after the grace ticks, when tick() lets the source go even though it may still exist;
// callers must check.
ShapeBase* Projectile::sourceObject() const {
    return mSourceObject.getObject();
}

// Refuses null and datablocks of another class. The pointer is stored only after the parent has
// agreed, so a refused datablock leaves the previous one in use.
bool Projectile::onNewDataBlock(GameBaseData* dataBlock) {
    ProjectileData* data = asProjectileData(dataBlock);
    if (!data) {
        Con::logError("Projectile::onNewDataBlock: %s is no ProjectileData",
                      dataBlock ? dataBlock->debugString() : "null");
        return false;
    }
    if (!Parent::onNewDataBlock(dataBlock)) {
        return false;
    }
    mProjectileData = data;
    scriptOnNewDataBlock();
    return true;
}

// ---- Add and removal -------------------------------------------------------------------

bool Projectile::onAdd() {
    // mProjectileData is dereferenced without a check from here on, so a datablock must have been
    // set by now.
    if (!Parent::onAdd()) {
        return false;
    }
    if (isGhost()) {
        startClientParts();
    } else {
        // The cast gives null when the id names something that is no ShapeBase. That is logged,
        // but the projectile still flies, only without a source to ignore.
        mSourceObject =
            dynamic_cast<ShapeBase*>(Sim::lookupObjectById(SimObjectId(mSourceObjectId)));
        if (!mSourceObject && mSourceObjectId != -1) {
            Con::logError("Projectile::onAdd: mSourceObjectId is invalid");
        }
        // Reset on the server alone: a ghost takes its tick count from the initial update, and
        // clearing it would restart arming and fading.
        mCurrTick = 0;
    }
    if (ShapeBase* source = mSourceObject.getObject()) {
        // Has the source tick first, so the projectile works with the source's state of the same
        // tick.
        tickAfter(source);
    }
    const TSShape* shape = mProjectileData->shape();
    // Box and transform are set before addToWorld so that the object enters the world with its
    // real extent and place. Without a shape the box is a single point.
    setObjBox(shape ? shape->bounds : Box3F(Point3F(0, 0, 0), Point3F(0, 0, 0)));
    Matrix44F at;
    at.setColumn(3, mCurrPosition);
    setTransform(at);
    // With posVec still zero, a frame drawn before the first tick shows the start position instead
    // of the world origin.
    mDelta.pos = mCurrPosition;
    addToWorld();
    if (!isGhost()) {
        scriptOnAdd();
    }
    return true;
}

// Runs for ghosts only. The animation thread needs both a shape instance and an activate sequence;
// without either, mActivateThread stays null and advanceFrame skips that part.
void Projectile::startClientParts() {
    const ProjectileData& data = *mProjectileData;
    mLook.start(data.shapeResource.getEntry(), data.particleEmitter, data.particleWaterEmitter,
                data.getObjectName());
    TSShapeInstance* shape = mLook.shapeInstance();
    if (shape && data.activateSequence >= 0) {
        mActivateThread = shape->newAnimThread();
        shape->setThreadRate(mActivateThread, 1.0f);
        shape->assignThreadSequence(mActivateThread, data.activateSequence, 0.0f);
    }
    if (data.hasLight) {
        Sim::lightSet()->addObject(this);
    }
}

// Emitters and sound stop first and the script is told while the object is still in the world; the
// parent's removal comes last.
void Projectile::onRemove() {
    mLook.stopEmitters(false);
    mLook.stopSound();
    if (!isGhost()) {
        scriptOnRemove();
    }
    removeFromWorld();
    Parent::onRemove();
}

// Adds 0.2 when the connection's camera object is the source, so shooters get updates of their own
// shots a little sooner than those of others.
F32 Projectile::updatePriority(CameraScopeQuery* query, U32 updateMask, S32 skipCount) {
    const F32 priority = Parent::updatePriority(query, updateMask, skipCount);
    const NetObject* focus = query->camera;
    return focus && focus == mSourceObject.getObject() ? priority + 0.2f : priority;
}

// ---- Flight ----------------------------------------------------------------------------

void Projectile::tick(const MoveCommand* move) {
    Parent::tick(move);
    ++mCurrTick;
    // With 7 grace ticks the source is ignored during ticks 1 to 7 and dropped at the start of
    // tick 8, before that tick's ray, so from then on a projectile can hit its own shooter.
    if (mCurrTick > SourceGraceTicks) {
        mSourceObjectId = 0;
        mSourceObject = nullptr;
    }
    // Only the server ends the lifetime; a ghost waits to be removed. The default of 625 ticks
    // lasts 20 seconds. A negative lifetime counts as 0 instead of wrapping to a huge unsigned
    // number, and so ends on the first tick.
    if (!isGhost() && mCurrTick >= U32(std::max(mProjectileData->lifetime, 0))) {
        deleteSelf();
        return;
    }
    if (mHidden) {
        return;
    }
    moveOneTick();
}

void Projectile::moveOneTick() {
    const ProjectileData& data = *mProjectileData;
    if (data.isBallistic) {
        // Gravity changes the velocity before the step is taken, by 0.314 per tick at gravityMod
        // 1. Server and ghost must keep this same order, or their paths drift apart.
        mCurrVelocity.z -= data.gravityMod * GravityPerTick;
    }
    Point3F newPosition = mCurrPosition + mCurrVelocity * TickSeconds;
    RayHitInfo hit;
    if (hitSomething(newPosition, hit)) {
        // Hitting an object whose type is outside StillTypes marks the position for resending,
        // because the client may have that object elsewhere and so predict a different hit.
        if (!isGhost() && !(hit.object->getTypeMask() & StillTypes)) {
            markDirty(BounceMask);
        }
        // mCurrTick is at least 1 here, so an armingDelay of 0 means armed from the first tick. An
        // unarmed projectile that is not ballistic takes neither branch and flies on through what
        // it hit.
        if (mCurrTick > U32(std::max(data.armingDelay, 0))) {
            setPosition(hit.point);
            // Start and end of the step both become the hit point, which makes posVec zero below
            // and leaves nothing to blend. This comes before onCollision, so scripts find the
            // object where it struck.
            mCurrPosition = hit.point;
            mCurrVelocity.set(0.0f, 0.0f, 0.0f);
            newPosition = hit.point;
            onCollision(hit.point, hit.normal, hit.object);
            explode(hit.point, hit.normal, hit.object->getTypeMask());
        } else if (data.isBallistic) {
            onBounce(hit.point, hit.normal, hit.object);
            bounce(hit, newPosition);
        }
    }
    if (isGhost()) {
        // After an explosion in this same tick mHidden is already set, so emitTrail returns at
        // once and updateSound stops the sound.
        emitTrail(mCurrPosition, newPosition, mCurrVelocity, 32);
        updateSound();
    }
    mDelta.pos = newPosition;
    // Points backwards, from the new position to the old one, so it must be taken before
    // mCurrPosition is overwritten.
    mDelta.posVec = mCurrPosition - newPosition;
    mCurrPosition = newPosition;
    Matrix44F at;
    at.setColumn(3, newPosition);
    setTransform(at);
}

bool Projectile::hitSomething(const Point3F& newPosition, RayHitInfo& hit) {
    ShapeBase* source = mSourceObject.getObject();
    if (source) {
        // The ray starts at or near the shooter and would hit it first. Suspend and resume must
        // stay paired, so no return may come between them.
        source->suspendCollision();
    }
    Container& container = isGhost() ? Container::clientContainer() : Container::serverContainer();
    const bool hitOne = container.rayCast(mCurrPosition, newPosition, CollisionMask, &hit);
    if (source) {
        source->resumeCollision();
    }
    // Demands an object as well as a hit, since moveOneTick dereferences hit.object unchecked.
    return hitOne && hit.object;
}

// Reflected, its sliding part slowed, then scaled; the rest of the tick goes on from just
// off the surface (a whole remaining tick only for a hit at its very start).
void Projectile::bounce(const RayHitInfo& hit, Point3F& newPosition) {
    const ProjectileData& data = *mProjectileData;
    const Point3F& n = hit.normal;
    Point3F v = mCurrVelocity - n * (2.0f * mDot(mCurrVelocity, n));
    // With velocity (10, 0, -10), normal (0, 0, 1) and friction 0.3, the reflection is (10, 0, 10)
    // and its sliding part (10, 0, 0), leaving (7, 0, 10). An elasticity of 0.999 then gives
    // (6.993, 0, 9.99).
    v = v - (v - n * mDot(v, n)) * data.bounceFriction;
    mCurrVelocity = v * data.bounceElasticity;
    const F32 remaining = F32(S32(1.0f - hit.t));
    newPosition = hit.point + n * BounceLift + mCurrVelocity * (remaining * TickSeconds);
}

void Projectile::blendTicks(F32 fraction) {
    if (mHidden) {
        return;
    }
    // The fraction runs backwards: 0 draws the newest position, 1 that of the tick before.
    const Point3F position = mDelta.pos + mDelta.posVec * fraction;
    Matrix44F rendered;
    mOrientationFromDirection(rendered, unitOrUp(mCurrVelocity));
    rendered.setColumn(3, position);
    applyRenderTransform(rendered);
    const ProjectileData& data = *mProjectileData;
    const S32 t = S32(F32(mCurrTick) - fraction);
    // The drop is measured against the whole lifetime, not the time left after fadeDelay. With
    // fadeDelay 100 and lifetime 200, tick 150 gives 1 - 50/200 = 0.75.
    mFadeValue = t > data.fadeDelay && data.lifetime > 0
                     ? 1.0f - F32(t - data.fadeDelay) / F32(data.lifetime)
                     : 1.0f;
    updateSound();
}

void Projectile::advanceFrame(F32 seconds) {
    TSShapeInstance* shape = mLook.shapeInstance();
    if (mHidden || seconds == 0.0f || !shape) {
        return;
    }
    if (mActivateThread) {
        const F32 duration = shape->threadDuration(mActivateThread);
        const F32 time = shape->threadPosition(mActivateThread) * duration;
        // The activate sequence plays once. With 1.0 s in length, 0.95 s played and a frame of 0.1
        // s, it is left where it stands and the maintain sequence starts, advancing by the full
        // 0.1 s below.
        if (duration > time + seconds) {
            shape->advanceThreadTime(seconds, mActivateThread);
            return;
        }
        if (!mMaintainThread && mProjectileData->maintainSequence >= 0) {
            mMaintainThread = shape->newAnimThread();
            shape->setThreadRate(mMaintainThread, 1.0f);
            shape->assignThreadSequence(mMaintainThread, mProjectileData->maintainSequence, 0.0f);
        }
    }
    if (mMaintainThread) {
        shape->advanceThreadTime(seconds, mMaintainThread);
    }
}

// ---- Hits and the explosion ----------------------------------------------------------------

void Projectile::callScript(const char* method, const Point3F& point, const Point3F& normal,
                            SceneObject* hit) {
    if (isGhost() || !hit) {
        return;
    }
    char fade[32];
    char pointText[96];
    char normalText[96];
    const Con::IdText id(this);
    const Con::IdText hitId(hit);
    formatBuffer(fade, sizeof(fade), "%g", double(mFadeValue));
    formatPoint(pointText, sizeof(pointText), point);
    formatPoint(normalText, sizeof(normalText), normal);
    Con::executeObjectMethod(mProjectileData, 6, method, id.text, hitId.text, fade, pointText,
                             normalText);
}

void Projectile::onCollision(const Point3F& point, const Point3F& normal, SceneObject* hit) {
    callScript("onCollision", point, normal, hit);
}

void Projectile::onBounce(const Point3F& point, const Point3F& normal, SceneObject* hit) {
    callScript("onBounce", point, normal, hit);
}

bool Projectile::calculateImpact(F32, Point3F& impactPoint, F32& impactTime) {
    Con::logWarning("Projectile::calculateImpact: Should never be called");
    impactPoint.set(0.0f, 0.0f, 0.0f);
    impactTime = 0.0f;
    return false;
}

void Projectile::explode(const Point3F& point, const Point3F& normal, U32 collideType) {
    if (mHidden) {
        return;
    }
    // Set before anything else, so that a script which makes the projectile explode again from
    // onExplode is turned away by the test above.
    mHidden = true;
    if (isGhost()) {
        explodeOnClient(point, normal, collideType);
        return;
    }
    // Lifted slightly off the surface, so that the point sent to clients does not lie within what
    // was hit.
    mExplosionPosition = point + normal * 0.01f;
    mExplosionNormal = normal;
    mCollideType = collideType;
    char position[96];
    const Con::IdText id(this);
    formatPoint(position, sizeof(position), mExplosionPosition);
    const Con::NumberText fade{double(mFadeValue)};
    Con::executeObjectMethod(mProjectileData, 4, "onExplode", id.text, position, fade.text);
    markDirty(ExplosionMask);
    // The object outlives its explosion by half a second. Deleted at once, it would be gone before
    // the update marked above could be packed for clients.
    Sim::queueEvent(this, new DeleteEvent, Sim::currentTime() + ExplodedLifeMs);
}

void Projectile::explodeOnClient(const Point3F& point, const Point3F& normal, U32 collideType) {
    const ProjectileData& data = *mProjectileData;
    // Without a waterExplosion the ordinary one is used under water too; with neither, there are
    // still the decal and the end of the sound.
    ExplosionData* explosionData =
        data.waterExplosion && isUnderwater(point) ? data.waterExplosion : data.explosion;
    if (explosionData) {
        Explosion* explosion = new Explosion;
        explosion->setDataBlock(explosionData);
        Matrix44F at;
        at.setColumn(3, point);
        explosion->setTransform(at);
        explosion->placeAt(point, normal, 1.0f);
        if (!explosion->addToSim()) {
            Con::logError("Projectile(%s)::explode: couldn't register explosion",
                          data.getObjectName() ? data.getObjectName() : "");
            // Registration failed, so nothing else holds the explosion and it must be freed here.
            delete explosion;
        }
    }
    placeDecal(point, normal, collideType);
    updateSound();
}

void Projectile::placeDecal(const Point3F& point, const Point3F& normal, U32 collideType) {
    const ProjectileData& data = *mProjectileData;
    DecalManager* manager = DecalManager::instance();
    if (data.decalCount == 0 || !(collideType & (TerrainObjectType | InteriorObjectType)) ||
        !manager) {
        return;
    }
    // ceil(r n) - 1 for r in [0, 1); a draw of exactly 0 takes the first decal.
    S32 index = S32(std::ceil(ProcessRandom.nextUnitFloat() * F32(data.decalCount))) - 1;
    index = index < 0 ? 0 : index;
    manager->addDecal(point, normal, data.decals[index]);
}

// ---- Trails, sound and light -----------------------------------------------------------

void Projectile::emitTrail(const Point3F& from, const Point3F& to, const Point3F& velocity,
                           U32 ms) {
    if (mHidden) {
        return;
    }
    const bool fromWet = isUnderwater(from);
    const bool toWet = isUnderwater(to);
    // True means the path needed no splitting and the work is done. Otherwise the step crosses the
    // surface and is emitted in two parts.
    if (mLook.emitOnOneSide(from, to, velocity, ms, fromWet, toWet)) {
        return;
    }
    RayHitInfo hit;
    if (!Container::clientContainer().rayCast(from, to, WaterObjectType, &hit)) {
        return;
    }
    const Point3F crossing = hit.point;
    ProjectileLook::splashAt(mProjectileData ? mProjectileData->splash : nullptr, Matrix44F(),
                             crossing);
    // The time is split where the path meets the water: a hit at 0.25 of a 32 ms step gives 8 ms
    // before it and 24 ms after. The second part is a subtraction, so rounding loses no time.
    const U32 firstMs = U32(F32(ms) * hit.t);
    mLook.emitAcross(from, crossing, to, velocity, firstMs, ms - firstMs, fromWet, toWet);
}

// Called every tick on ghosts and every blended frame, so that a playing sound follows the drawn
// position.
void Projectile::updateSound() {
    if (!mProjectileData || !mProjectileData->sound) {
        return;
    }
    if (mHidden) {
        mLook.stopSound();
        return;
    }
    mLook.playSound(mProjectileData->sound, getRenderTransform());
}

void Projectile::registerLights(LightManager* manager, bool lightingScene) {
    // No light during the scene lighting pass, nor once the projectile has exploded.
    if (lightingScene || !mProjectileData || !mProjectileData->hasLight || mHidden) {
        return;
    }
    const ProjectileData& data = *mProjectileData;
    const ProjectileLook::LightColors colors = {data.lightRadius, data.lightColor,
                                                data.hasWaterLight, data.waterLightColor};
    mLook.submitLight(manager, renderPosition(), colors);
}
