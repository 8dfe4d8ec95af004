// ShapeBase: the least forms of its damage, cloak, fade, name, thread, sound, mesh, skin,
// mount and camera operations: the state each keeps and the update bits it marks.
#include "game/shapeBase.h"

#include "audio/audio.h"
#include "audio/audioDescription.h"
#include "audio/audioProfile.h"
#include "console/consoleCall.h"
#include "console/sim.h"
#include "console/simEvent.h"
#include "game/physicalZone.h"
#include "game/player.h"
#include "terrain/waterBlock.h"
#include "core/stringTable.h"
#include "math/mathBackend.h"
#include "platform/platformString.h"
#include "sceneGraph/renderQualityManager.h"
#include "sim/taggedStringTable.h"
#include "ts/tsAnimThread.h"
#include "ts/tsShapeInstance.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The longest fade the signed unit float of the update holds.
constexpr F32 MaxSentFadeSeconds = 1.0f;

// The tag a script text names, one reference taken: none for a text beginning with byte 0
// (or a tagged text whose string is gone), the id of a tagged text, else a new tag.
U32 takeTagOf(TaggedStringTable& table, const char* text) {
    // A null text gives tag 0 too. Whichever way a tag is found, the caller ends up owning one
    // reference and must release it when the tag is replaced.
    if (!text || !text[0]) {
        return 0;
    }
    if (text[0] == TaggedStringTable::TagMarker) {
        const U32 tag = TaggedStringTable::parseTag(text, false);
        // The liveness test comes before addRef, so a reference is added only to a tag whose
        // string still exists.
        if (!table.isLive(tag)) {
            return 0;
        }
        table.addRef(tag);
        return tag;
    }
    return table.intern(text);
}

// Both onImpact forms end here. Ghosts are turned away, so the script hears an impact on the
// server side only, and an object without a datablock has nothing to call.
void callOnImpact(ShapeBase* object, const char* other, const Point3F& vector) {
    if (object->isGhost() || !object->shapeData()) {
        return;
    }
    char id[16];
    char text[64];
    formatBuffer(id, sizeof(id), "%d", S32(object->getId()));
    formatBuffer(text, sizeof(text), "%g %g %g", vector.x, vector.y, vector.z);
    // The count covers the method name and the three texts after it, so it has to change with the
    // argument list.
    Con::executeObjectMethod(object->shapeData(), 4, "onImpact", id, other, text);
}

} // namespace

// ---- Script callbacks ---------------------------------------------------------------------

void ShapeBase::onCollision(ShapeBase* object, const Point3F& relativeVelocity) {
    // The callback runs on this object's datablock, with this object's id first and the other
    // object's second. A null object drops the call.
    if (isGhost() || !mShapeData || !object) {
        return;
    }
    char id[16];
    char other[16];
    char text[64];
    formatBuffer(id, sizeof(id), "%d", S32(getId()));
    formatBuffer(other, sizeof(other), "%d", S32(object->getId()));
    formatBuffer(text, sizeof(text), "%g %g %g", relativeVelocity.x, relativeVelocity.y,
                 relativeVelocity.z);
    // Five counts the method name, both ids, the velocity text and the closing "0".
    Con::executeObjectMethod(mShapeData, 5, "onCollision", id, other, text, "0");
}

// The script method runs on the rider's datablock, not the mount's. It receives the rider's id,
// the mount's id and the node number, in that order.
void ShapeBase::callMountScript(const char* method, ShapeBase* mount, S32 node) {
    if (isGhost() || !mShapeData || !mount) {
        return;
    }
    char id[16];
    char mountId[16];
    char nodeText[16];
    formatBuffer(id, sizeof(id), "%d", S32(getId()));
    formatBuffer(mountId, sizeof(mountId), "%d", S32(mount->getId()));
    formatBuffer(nodeText, sizeof(nodeText), "%d", node);
    Con::executeObjectMethod(mShapeData, 4, method, id, mountId, nodeText);
}

void ShapeBase::onMount(ShapeBase* mount, S32 node) {
    callMountScript("onMount", mount, node);
}

void ShapeBase::onUnmount(ShapeBase* mount, S32 node) {
    callMountScript("onUnmount", mount, node);
}

// Holds one entry per object until fireCollisionCallbacks runs. A further contact with the same
// object overwrites the velocity, so three contacts lead to one onCollision with the last
// velocity.
void ShapeBase::rememberCollision(ShapeBase* object, const Point3F& relativeVelocity) {
    if (!object) {
        return;
    }
    for (RememberedCollision& collision : mCollisions) {
        if (collision.object.getObject() == object) {
            collision.relativeVelocity = relativeVelocity;
            return;
        }
    }
    RememberedCollision collision;
    collision.object = object;
    collision.relativeVelocity = relativeVelocity;
    mCollisions.pushBack(collision);
}

// The list is taken first: a callback may move this object and remember new collisions.
void ShapeBase::fireCollisionCallbacks() {
    // Clearing after the move leaves the member list empty whatever state the move left it in, so
    // collisions remembered during the callbacks wait for the next firing.
    Vector<RememberedCollision> collisions(std::move(mCollisions));
    mCollisions.clear();
    for (RememberedCollision& collision : collisions) {
        // The object is looked up again for each entry, since an earlier callback may have removed
        // it. An entry that yields null is passed over.
        if (ShapeBase* object = collision.object.getObject()) {
            onCollision(object, collision.relativeVelocity);
        }
    }
}

namespace {
// What the liquids and zones around a shape do to it, gathered in one container visit.
struct Surroundings {
    // The starting values are the result for a shape with no liquid or zone around it. Gravity
    // starts at 1 because zones multiply into it.
    ShapeBase* shape = nullptr;
    Box3F box; // the shape's world box
    F32 gravity = 1.0f;
    Point3F force;
    F32 coverage = 0.0f;
    U32 liquidType = 0;
    F32 liquidHeight = 0.0f;
    F32 density = 0.0f;
    F32 viscosity = 0.0f;
};

// Values are assigned, not summed, so where several blocks overlap the shape, the density,
// viscosity and height of the last one visited remain.
void addLiquid(SceneObject* object, Surroundings& around) {
    WaterBlock* block = dynamic_cast<WaterBlock*>(object);
    if (!block) {
        around.coverage = 0.0f;
        return;
    }
    around.liquidType = 0;
    const Box3F& water = block->getWorldBox();
    // The container visit only gathers candidates. A block whose world box misses the shape's box
    // adds no coverage.
    if (!water.overlapsBox(around.box)) {
        return;
    }
    around.liquidType = U32(block->liquidType());
    const F32 height = around.box.max.z - around.box.min.z;
    // Coverage is the share of the box's height below the water's top. A box from z 0 to 2 in
    // water topping out at 0.5 gives (0.5 - 0) / 2 = 0.25. A box wholly below the top counts as 1,
    // as does a flat one, which also keeps the division away from a zero height.
    around.coverage = around.box.max.z > water.max.z && height > 0.0f
                          ? (water.max.z - around.box.min.z) / height
                          : 1.0f;
    around.density = block->density();
    around.viscosity = block->viscosity();
    around.liquidHeight = block->getSurfaceHeight();
}

// Container visitor for updateWaterCoverage; user must point to a Surroundings whose shape and box
// are already set. Water objects are settled first and never reach the zone code.
void addSurrounding(SceneObject* object, void* user) {
    Surroundings& around = *static_cast<Surroundings*>(user);
    if (object->getTypeMask() & WaterObjectType) {
        addLiquid(object, around);
        return;
    }
    PhysicalZone* zone = dynamic_cast<PhysicalZone*>(object);
    if (!zone || !zone->testObject(around.shape) || !zone->isActive()) {
        return;
    }
    // Zones combine: gravity factors multiply and forces add, so two zones of 0.5 leave a quarter
    // of normal gravity.
    around.gravity *= zone->gravityMod();
    around.force = around.force + zone->appliedForce();
    // An avatar carrying one of the zone's exemption bits feels no radial force.
    const Player* avatar = dynamic_cast<const Player*>(around.shape);
    // Gravity and the applied force are already added by now, so an exemption leaves those in
    // effect.
    if (avatar && (avatar->social().exemptionsMask & zone->exemptionsMask()) != 0) {
        return;
    }
    around.force = around.force + zone->radialForceAt(around.shape->getPosition());
}
} // namespace

// Works out drag, buoyancy, gravity factor, applied force and liquid state afresh on each call.
// Drag and buoyancy are first set to their dry values, so leaving the water needs no separate
// reset.
void ShapeBase::updateWaterCoverage() {
    const F32 drag = mShapeData ? mShapeData->drag : 0.0f;
    mDrag = drag;
    mBuoyancy = 0.0f;
    Surroundings around;
    around.shape = this;
    around.box = getWorldBox();
    // An object in no container keeps the neutral surroundings: gravity factor 1 and no coverage.
    if (Container* container = getContainer()) {
        container->visitObjectsInBox(around.box, WaterObjectType | PhysicalZoneObjectType,
                                     addSurrounding, &around);
    }
    mGravityMod = around.gravity;
    mAppliedForce = around.force;
    mWaterCoverage = std::clamp(around.coverage, 0.0f, 1.0f);
    mLiquidType = around.liquidType;
    mLiquidHeight = around.liquidHeight;
    // Below a tenth of coverage the shape moves as if dry, though the coverage, liquid type and
    // height are still stored.
    if (mWaterCoverage >= 0.1f) {
        // In liquid the viscosity scales the drag: coverage 0.5, drag 0.4 and viscosity 10 give
        // 2.0.
        mDrag = mWaterCoverage * drag * around.viscosity;
        const F32 ownDensity = mShapeData ? mShapeData->density : 0.0f;
        // Buoyancy is the liquid's density relative to the shape's, scaled by coverage: 0.5 * 1 /
        // 2 gives 0.25. A density of 0 gives no buoyancy instead of a division by zero.
        mBuoyancy = ownDensity != 0.0f ? mWaterCoverage * around.density / ownDensity : 0.0f;
    }
}

namespace {
struct WaterProbe {
    Point3F point;
    bool inWater = false;
};

// The flag is only ever raised, so the order in which blocks are visited does not matter and one
// match is enough.
void probeWater(SceneObject* object, void* user) {
    WaterProbe& probe = *static_cast<WaterProbe*>(user);
    const WaterBlock* block = dynamic_cast<WaterBlock*>(object);
    // A block must hold a liquid that counts as water as well as contain the point, so a point in
    // another kind of liquid is reported as not in water.
    if (block && WaterBlock::isWaterLiquid(block->liquidType()) &&
        block->isPointUnderwater(probe.point)) {
        probe.inWater = true;
    }
}
} // namespace

bool ShapeBase::isPointInWater(const Point3F& point) const {
    // The container is picked by side, not taken from getContainer(), so the query also works for
    // an object that is in no container.
    Container& container = isGhost() ? Container::clientContainer() : Container::serverContainer();
    WaterProbe probe;
    probe.point = point;
    // The box has no size, its two corners being the same point. It only finds candidate blocks;
    // probeWater makes the exact test.
    container.visitObjectsInBox(Box3F(point, point), WaterObjectType, probeWater, &probe);
    return probe.inWater;
}

void ShapeBase::onImpact(const Point3F& vector) {
    // The id "0" tells the script that no object was hit. The overload below sends the same for a
    // null object.
    callOnImpact(this, "0", vector);
}

void ShapeBase::onImpact(SceneObject* object, const Point3F& vector) {
    char other[16];
    formatBuffer(other, sizeof(other), "%d", object ? S32(object->getId()) : 0);
    callOnImpact(this, other, vector);
}

// ---- Damage, flashes and cloak ------------------------------------------------------------

void ShapeBase::setDamageLevel(F32 damage) {
    // An invincible shape ignores every change made through here, including one that would lower
    // its damage.
    if (mShapeData && mShapeData->isInvincible) {
        return;
    }
    const F32 ceiling = mShapeData ? mShapeData->maxDamage : 1.0f;
    // Damage is held between 0 and the datablock's maxDamage, or 1 without a datablock.
    const F32 held = std::min(std::max(damage, 0.0f), ceiling);
    // The comparison uses the clamped value. With maxDamage 100 and damage already at 100, a
    // further 30 still comes to 100, so no update is marked and the damage thread is left alone.
    if (held == mDamage) {
        return;
    }
    mDamage = held;
    markDirty(DamageMask);
    refreshDamageThread();
}

void ShapeBase::applyDamage(F32 amount) {
    // Only positive amounts pass, so a negative amount cannot serve as a repair.
    if (amount > 0.0f) {
        setDamageLevel(mDamage + amount);
    }
}

void ShapeBase::applyRepair(F32 amount) {
    if (amount > 0.0f) {
        // Repair is put in reserve and does not change the damage here. The reserve is capped at
        // the present damage: with damage 30 and reserve 20, adding 25 gives 30, not 45.
        mRepairReserve = std::min(mRepairReserve + amount, mDamage);
    }
}

void ShapeBase::setDamageState(DamageState state) {
    // An unchanged state returns early, so the update bit and the destroyed thread react only to
    // real changes.
    if (state >= DamageStateCount || state == mDamageState) {
        return;
    }
    mDamageState = state;
    markDirty(DamageMask);
    refreshDestroyedThread();
}

void ShapeBase::setDamageDirection(const Point3F& direction) {
    const F32 length = std::sqrt(mDot(direction, direction));
    // The direction is stored at unit length. A zero vector has none, so the previous direction
    // stays.
    if (length > 0.0f) {
        mDamageDir = direction * (1.0f / length);
    }
}

void ShapeBase::setDamageFlash(F32 amount) {
    mDamageFlash = std::min(std::max(amount, 0.0f), 1.0f);
}

void ShapeBase::setWhiteOut(F32 amount) {
    // White-out may go up to 1.5, past the limit of 1 that the damage flash has.
    mWhiteOut = std::min(std::max(amount, 0.0f), 1.5f);
}

void ShapeBase::setInvincibleMode(F32 time, F32 speed) {
    mInvincible.time = time;
    mInvincible.totalTime = time;
    mInvincible.speed = speed;
    // A time of 0 or less switches the mode off, so the same call serves to start and to end it.
    mInvincible.on = time > 0.0f;
    if (!isGhost()) {
        markDirty(MediaMask);
    }
}

void ShapeBase::setCloakState(bool cloaked, U32 mode) {
    if (cloaked == mCloaked && mode == mCloakMode) {
        return;
    }
    if (!isGhost()) {
        markDirty(CloakMask);
    }
    mCloaked = cloaked;
    mCloakMode = mode;
    // Before the object is added, the cloak level jumps straight to its end value, so an object
    // created cloaked does not start out visible. Afterwards the level is not set here.
    if (!isProperlyAdded()) {
        mCloakLevel = cloaked ? 1.0f : 0.0f;
    }
    onCloakChanged();
}

// Restarts the fade from its beginning even if one is running. Negative times count as 0.
void ShapeBase::startFade(F32 seconds, F32 delaySeconds, bool fadeOut) {
    markDirty(CloakMask);
    mFadeElapsedTime = 0.0f;
    mFading = true;
    mFadeOut = fadeOut;
    mFadeTime = std::max(seconds, 0.0f);
    mFadeDelay = std::max(delaySeconds, 0.0f);
    // The value starts at the end the fade moves away from: 1 when fading out, 0 when fading in.
    mFadeValue = fadeOut ? 1.0f : 0.0f;
}

// ---- Name, meshes and skins ---------------------------------------------------------------

void ShapeBase::setShapeName(const char* name) {
    TaggedStringTable* table = TaggedStringTable::get();
    // Without a string table the present name and its tag stay as they are.
    if (!table) {
        return;
    }
    // The new reference is taken before the old one is released. Setting the same name again
    // therefore never leaves its string without a reference in between.
    const U32 tag = takeTagOf(*table, name);
    table->release(mShapeNameTag, false);
    mShapeNameTag = tag;
    markDirty(NameMask);
}

void ShapeBase::setVisibleMeshes(const Vector<S32>& meshes) {
    // Must come before the assignment: with a shape loaded, mMeshInitCount is then taken from the
    // shape's own names and not from the caller's list.
    initVisibleMeshes();
    mVisibleMeshes = meshes;
    if (isGhost()) {
        applyMeshVisibility();
    } else {
        markDirty(MeshMask);
    }
}

// On first use the list names every named object of the shape; its length then is kept.
void ShapeBase::initVisibleMeshes() {
    // A negative count means the list has not been built yet. Without a shape it stays negative,
    // so a later call can still build it.
    if (mMeshInitCount >= 0 || !mShapeInstance) {
        return;
    }
    for (const TSShapeInstance::MeshObjectInstance& object : mShapeInstance->meshObjects) {
        // Objects with no name are left out, as the list can only refer to objects by name index.
        if (object.record && object.record->nameIndex >= 0) {
            mVisibleMeshes.pushBack(object.record->nameIndex);
        }
    }
    mMeshInitCount = S32(mVisibleMeshes.size());
}

// Objects off the list are hidden; an empty list shows every object.
void ShapeBase::applyMeshVisibility() {
    if (!mShapeInstance) {
        return;
    }
    for (TSShapeInstance::MeshObjectInstance& object : mShapeInstance->meshObjects) {
        // Once the list has entries, an object without a record is hidden, since nothing in the
        // list can match it.
        const bool visible = mVisibleMeshes.empty() ||
                             (object.record && mVisibleMeshes.contains(object.record->nameIndex));
        object.visibility = visible ? 1.0f : 0.0f;
        object.forceHidden = !visible;
    }
}

// A client shows the skin at once; the server records its tagged text and sends the list.
void ShapeBase::setSkinName(const char* name) {
    if (!name) {
        return;
    }
    // A ghost whose shape is not loaded falls through and keeps the name as a tag instead.
    if (isGhost() && mShapeInstance) {
        mShapeInstance->reSkin(name);
        recomputeSkinHash();
        return;
    }
    TaggedStringTable* table = TaggedStringTable::get();
    if (!table) {
        return;
    }
    // As in setShapeName, the new reference is taken before the old one is given up.
    const U32 tag = takeTagOf(*table, name);
    table->release(mSkinNameTag, false);
    mSkinNameTag = tag;
    const char* skin = table->textOf(tag);
    // When the tag has no text, the shape keeps the skin it already shows, though the new tag is
    // stored and sent.
    if (mShapeInstance && skin) {
        mShapeInstance->reSkin(skin);
    }
    // Has to follow reSkin, because the hash is built from the shape's present skin names.
    recomputeSkinHash();
    if (!isGhost()) {
        markDirty(SkinMask);
    }
}

void ShapeBase::recomputeSkinHash() {
    mSkinHash = 0;
    if (!mShapeInstance) {
        return;
    }
    for (StringTableEntry name : mShapeInstance->skinNameList()) {
        // Combining with exclusive or makes the result independent of the order of the names.
        mSkinHash ^= stringTableHash(name);
    }
}

// ---- Script threads -----------------------------------------------------------------------

bool ShapeBase::setThreadSequence(U32 slot, S32 sequence, bool reset) {
    // A negative sequence marks a slot as unused, and the play, stop, pause and direction calls
    // refuse such a slot, so none may be stored here.
    if (slot >= MaxScriptThreads || sequence < 0 || sequence > MaxSequenceIndex) {
        return false;
    }
    // The count of sequences is known only once the shape is loaded. Until then just the fixed
    // upper limit is checked.
    if (mShapeInstance && sequence >= S32(mShapeInstance->getShape()->sequences.size())) {
        return false;
    }
    Thread& thread = mScriptThread[slot];
    // Each slot has its own update bit: slot 2 marks ThreadMask0 << 2.
    markDirty(ThreadMask0 << slot);
    thread.sequence = sequence;
    // Without reset the slot keeps its state and direction, so a stopped slot stays stopped on the
    // new sequence.
    if (reset) {
        thread.state = Thread::Play;
        thread.position = 0.0f;
        thread.atEnd = false;
        thread.forward = true;
    }
    // Success is reported without a shape too, since the slot's state has been recorded and marked
    // for sending.
    if (!mShapeInstance) {
        return true;
    }
    // The animation thread is made on first use and then reused for later sequences in this slot.
    if (!thread.thread) {
        thread.thread = mShapeInstance->newAnimThread();
    }
    if (thread.thread) {
        // Assigning starts the sequence at 0. updateThread must follow to bring back the slot's
        // rate and any pause position.
        mShapeInstance->assignThreadSequence(thread.thread, sequence, 0.0f);
        updateThread(thread);
    }
    return true;
}

// Neither position nor atEnd is reset, so playing after a pause goes on from where the animation
// was held.
bool ShapeBase::playThread(U32 slot) {
    if (slot >= MaxScriptThreads || mScriptThread[slot].sequence < 0) {
        return false;
    }
    mScriptThread[slot].state = Thread::Play;
    markDirty(ThreadMask0 << slot);
    updateThread(mScriptThread[slot]);
    return true;
}

bool ShapeBase::stopThread(U32 slot) {
    if (slot >= MaxScriptThreads || mScriptThread[slot].sequence < 0) {
        return false;
    }
    mScriptThread[slot].state = Thread::Stop;
    markDirty(ThreadMask0 << slot);
    updateThread(mScriptThread[slot]);
    return true;
}

bool ShapeBase::pauseThread(U32 slot, F32 position) {
    if (slot >= MaxScriptThreads || mScriptThread[slot].sequence < 0) {
        return false;
    }
    Thread& thread = mScriptThread[slot];
    // Position 0 means "hold where it is", so it asks nothing new of a slot already paused. The
    // call then returns false and sends no update.
    if (thread.state == Thread::Pause && position == 0.0f) {
        return false;
    }
    thread.position = position;
    thread.state = Thread::Pause;
    markDirty(ThreadMask0 << slot);
    updateThread(thread);
    return true;
}

// Only flags the slot and marks its bit. Unlike the calls around it, it neither needs a sequence
// nor touches the animation thread.
void ShapeBase::forceThreadReplay(U32 slot) {
    if (slot < MaxScriptThreads) {
        mScriptThread[slot].forceReplay = true;
        markDirty(ThreadMask0 << slot);
    }
}

bool ShapeBase::setThreadDir(U32 slot, bool forward) {
    if (slot >= MaxScriptThreads || mScriptThread[slot].sequence < 0) {
        return false;
    }
    Thread& thread = mScriptThread[slot];
    if (thread.forward != forward) {
        thread.forward = forward;
        // A thread that finished one way has the whole sequence ahead of it the other way, so it
        // must no longer count as ended.
        thread.atEnd = false;
        markDirty(ThreadMask0 << slot);
        updateThread(thread);
    }
    return true;
}

// The thread's state applied to its animation thread.
void ShapeBase::updateThread(Thread& thread) {
    if (!thread.thread || !mShapeInstance) {
        return;
    }
    switch (thread.state) {
    case Thread::Stop:
        mShapeInstance->setThreadRate(thread.thread, 1.0f);
        mShapeInstance->setThreadPosition(thread.thread, 0.0f);
        mShapeInstance->setThreadRate(thread.thread, 0.0f);
        break;
    case Thread::Pause:
        // A stored 0 leaves the animation at its present position; any other value moves it there
        // before the rate drops to 0.
        if (thread.position != 0.0f) {
            mShapeInstance->setThreadPosition(thread.thread, thread.position);
        }
        mShapeInstance->setThreadRate(thread.thread, 0.0f);
        break;
    case Thread::Play:
        // A finished thread is held on its last pose: position 1 if it ran forward, 0 if backward.
        if (thread.atEnd && thread.position == 0.0f) {
            mShapeInstance->setThreadPosition(thread.thread, thread.forward ? 1.0f : 0.0f);
            mShapeInstance->setThreadRate(thread.thread, 0.0f);
        } else {
            mShapeInstance->setThreadRate(thread.thread, thread.forward ? 1.0f : -1.0f);
        }
        break;
    }
}

void ShapeBase::advanceThreads(F32 seconds) {
    if (!mShapeInstance) {
        return;
    }
    for (Thread& thread : mScriptThread) {
        // Stopped and paused threads are advanced as well, but updateThread gave them rate 0, so
        // they hold their pose.
        if (thread.thread) {
            mShapeInstance->advanceThreadTime(seconds, thread.thread);
        }
    }
}

// ---- Sound slots --------------------------------------------------------------------------

bool ShapeBase::playAudio(U32 slot, AudioProfile* profile) {
    if (slot >= MaxSoundThreads || !profile) {
        return false;
    }
    Sound& sound = mSoundThread[slot];
    // Asking for the sound already playing succeeds without restarting it or marking an update. A
    // different profile replaces the one in the slot.
    if (sound.play && sound.profile == profile) {
        return true;
    }
    markDirty(SoundMask0 << slot);
    sound.play = true;
    sound.profile = profile;
    updateSound(slot);
    return true;
}

bool ShapeBase::stopAudio(U32 slot) {
    if (slot >= MaxSoundThreads || !mSoundThread[slot].play) {
        return false;
    }
    mSoundThread[slot].play = false;
    markDirty(SoundMask0 << slot);
    updateSound(slot);
    return true;
}

// A client plays the slot's sound where the object is; the server only times out sounds
// that do not loop, so that clients stop them too.
void ShapeBase::updateSound(U32 slot) {
    Sound& sound = mSoundThread[slot];
    // The old sound is stopped before anything else, so a slot never holds more than one playing
    // handle.
    if (sound.handle) {
        alxStop(sound.handle);
        sound.handle = 0;
    }
    if (!sound.play || !sound.profile) {
        sound.play = false;
        return;
    }
    if (isGhost()) {
        sound.handle = alxPlay(sound.profile, &getTransform());
        return;
    }
    const AudioDescription* description = sound.profile->mDescription;
    const bool loops = description && description->getSettings().isLooping;
    // A timeout of 0 stands for a looping sound, which runs until it is stopped. A profile without
    // a description is treated as not looping and gets a timeout.
    sound.timeoutMs = loops ? 0 : Sim::currentTime() + SoundTimeoutMs;
}

// Reapplies every slot, which on a client stops and restarts each playing sound, and on the server
// gives those that do not loop a fresh timeout.
void ShapeBase::updateSounds() {
    for (U32 i = 0; i < MaxSoundThreads; ++i) {
        updateSound(i);
    }
}

// ---- Mounting -----------------------------------------------------------------------------

bool ShapeBase::carries(const ShapeBase* object) const {
    // Climbs from object through its mounts and starts with object itself, so a shape carries
    // itself. The climb ends because mountObject refuses any mount that would close a loop.
    for (const ShapeBase* link = object; link; link = link->mMount.object) {
        if (link == this) {
            return true;
        }
    }
    return false;
}

void ShapeBase::mountObject(ShapeBase* object, U32 node) {
    // The last test keeps the mounts free of loops: if A rides B, mounting B on A finds B among
    // A's mounts and is refused, as is mounting a shape on itself.
    if (!object || node >= ShapeBaseData::MountPointCount || object->carries(this)) {
        return;
    }
    if (object->mMount.object == this && object->mMount.node == S32(node)) {
        return;
    }
    // Leaves the old mount completely first, callback included. A rider moved from node 0 to node
    // 2 gets onUnmount with 0 and then onMount with 2.
    object->unmount();
    object->mConvexRing.destroyChain(); // a rider's convexes start over on its mount
    object->mMount.object = this;
    object->mMount.node = S32(node);
    // The rider joins at the head of the list, so the newest rider has index 0.
    object->mMount.link = mMount.list;
    mMount.list = object;
    // Paired with removeDeleteWatch in unmount, so each mounting adds one watch and each
    // unmounting takes it away.
    object->addDeleteWatch(this);
    object->markDirty(MountedMask);
    // Comes last so that the script sees the finished mount and may itself unmount or move the
    // rider.
    object->onMount(this, S32(node));
}

void ShapeBase::unmount() {
    // Kept in a local because the member is cleared before the callback needs it.
    ShapeBase* mount = mMount.object;
    if (!mount) {
        return;
    }
    // The walk holds the address of the link, not the rider, so the head needs no special case.
    // Taking B out of C, B, A makes C's link point to A.
    for (ShapeBase** link = &mount->mMount.list; *link; link = &(*link)->mMount.link) {
        if (*link == this) {
            *link = mMount.link;
            break;
        }
    }
    // Read before the reset to -1, so the callback hears the node the rider has left.
    const S32 node = mMount.node;
    mConvexRing.destroyChain();
    removeDeleteWatch(mount);
    mMount.object = nullptr;
    mMount.link = nullptr;
    mMount.node = -1;
    markDirty(MountedMask);
    onUnmount(mount, node);
}

S32 ShapeBase::getMountedObjectCount() const {
    S32 count = 0;
    for (const ShapeBase* rider = mMount.list; rider; rider = rider->mMount.link) {
        ++count;
    }
    return count;
}

ShapeBase* ShapeBase::getMountedObject(S32 index) const {
    // A negative index, or one past the last rider, gives null. After mounting A, B and C, index 0
    // is C and 2 is A, so indices shift whenever a rider comes or goes.
    ShapeBase* rider = index >= 0 ? mMount.list : nullptr;
    for (; rider && index > 0; --index) {
        rider = rider->mMount.link;
    }
    return rider;
}

S32 ShapeBase::getMountedObjectNode(S32 index) const {
    const ShapeBase* rider = getMountedObject(index);
    return rider ? rider->mMount.node : -1;
}

// mountObject does not check whether a node is taken, so several riders may share one; the one
// mounted last is returned.
ShapeBase* ShapeBase::getMountNodeObject(S32 node) const {
    for (ShapeBase* rider = mMount.list; rider; rider = rider->mMount.link) {
        if (rider->mMount.node == node) {
            return rider;
        }
    }
    return nullptr;
}

// ---- Controlling client and camera --------------------------------------------------------

void ShapeBase::setControllingClient(GameConnection* connection) {
    mControllingClient = connection;
    markDirty(CloakMask);
}

void ShapeBase::cameraDistanceLimits(F32* minDistance, F32* maxDistance, Point3F* offset,
                                     Matrix44F* rotation) {
    *minDistance = mShapeData ? mShapeData->cameraMinDist : 0.0f;
    *maxDistance = mShapeData ? mShapeData->cameraMaxDist : 0.0f;
    *offset = Point3F(0.0f, 0.0f, 0.0f);
    rotation->initIdentityOrZero(true);
}

F32 ShapeBase::getDefaultCameraFov() {
    return mShapeData ? mShapeData->cameraDefaultFov : 90.0f;
}

bool ShapeBase::isValidCameraFov(F32 degrees) {
    // Without a datablock there are no limits and every angle is valid.
    return !mShapeData ||
           (degrees >= mShapeData->cameraMinFov && degrees <= mShapeData->cameraMaxFov);
}

void ShapeBase::setCameraFov(F32 degrees) {
    // Out-of-range angles are brought to the nearest limit, not refused: with limits 5 and 120,
    // asking for 150 gives 120.
    mCameraFov =
        mShapeData ? std::min(std::max(degrees, mShapeData->cameraMinFov), mShapeData->cameraMaxFov)
                   : degrees;
}

// ---- Transforms: the object's own until the shape's nodes are used ------------------------

// The view from this object, pulled back by zoomPosition (0 first person .. 1): here the
// render transform.
void ShapeBase::getCameraTransform(F32* zoomPosition, Matrix44F* transform) {
    *transform = getRenderTransform();
}
void ShapeBase::getEyeTransform(Matrix44F* transform) {
    *transform = getTransform();
}
void ShapeBase::getRenderEyeTransform(Matrix44F* transform) {
    *transform = getRenderTransform();
}
// The mount node's current transform with its translation scaled by the object's scale,
// and (render twin) its three axes too; false when the shape has no such mount node.
bool ShapeBase::scaledMountNodeTransform(U32 mountPoint, bool scaleAxes, Matrix44F& out) const {
    if (mountPoint >= ShapeBaseData::MountPointCount || !mShapeData || !mShapeInstance) {
        return false;
    }
    const S32 node = mShapeData->mountPointNode[mountPoint];
    // A negative index means the shape has no node for this mount point. The size test covers an
    // index beyond the nodes the instance holds.
    if (node < 0 || U32(node) >= mShapeInstance->nodeTransforms.size()) {
        return false;
    }
    out = mShapeInstance->nodeTransforms[U32(node)];
    const Point3F& scale = getScale();
    const F32 factors[3] = {scale.x, scale.y, scale.z};
    for (U32 row = 0; row < 3; ++row) {
        // With scale (2, 1, 1), a node at (1, 0, 3) moves to (2, 0, 3), which keeps it on the
        // surface of the scaled shape.
        out(row, 3) *= factors[row];
        for (U32 column = 0; scaleAxes && column < 3; ++column) {
            // Each column is one axis of the node, so this stretches the axes by their own
            // factors.
            out(row, column) *= factors[column];
        }
    }
    return true;
}

void ShapeBase::getMountTransform(U32 mountPoint, Matrix44F* out) {
    Matrix44F node;
    if (!scaledMountNodeTransform(mountPoint, false, node)) {
        *out = getTransform();
        return;
    }
    // The node's transform is relative to the shape, so the object's transform must be the left
    // factor.
    MathBackend::matrixMultiply(getTransform(), node, *out);
}

void ShapeBase::getRenderMountTransform(U32 mountPoint, Matrix44F* transform) {
    Matrix44F node;
    if (!scaledMountNodeTransform(mountPoint, true, node)) {
        *transform = getRenderTransform();
        return;
    }
    MathBackend::matrixMultiply(getRenderTransform(), node, *transform);
}

Point3F ShapeBase::getAIRepairPoint() {
    Point3F point(0.0f, 0.0f, 0.0f);
    // Without this node the result stays (0, 0, 0), which a caller cannot tell from a point at the
    // world origin. With the node but no loaded shape, getMountTransform falls back to the
    // object's own position.
    if (mShapeData && mShapeData->mountPointNode[AIRepairMountNode] >= 0) {
        Matrix44F mount;
        getMountTransform(AIRepairMountNode, &mount);
        mount.getColumn(3, point);
    }
    return point;
}

U32 ShapeBase::currentRenderFrame() {
    const RenderQualityManager* quality = RenderQualityManager::instance();
    return quality ? quality->frameNumber() : 0;
}

bool ShapeBase::didRenderLastRender() const {
    if (!isGhost()) {
        const TaggedStringTable* table = TaggedStringTable::get();
        // The name only makes the log line readable. A missing one becomes empty text, as %s must
        // not be given null.
        const char* name = table && mShapeNameTag ? table->textOf(mShapeNameTag) : nullptr;
        Con::logError("ShapeBase::didRenderLastRender() - this is meaningless on server-side "
                      "objects. %d %s",
                      S32(getId()), name ? name : "");
        return false;
    }
    // True only while the frame number still equals the one stored for this object, so the answer
    // lapses as soon as a new frame begins.
    return mLastRenderFrame == currentRenderFrame();
}
// The image slot is passed on as a mount point number, so a slot without such a node yields the
// object's own transform.
void ShapeBase::getRetractionTransform(U32 slot, Matrix44F* transform) {
    getMountTransform(slot, transform);
}
void ShapeBase::getMuzzleTransform(U32 slot, Matrix44F* transform) {
    getMountTransform(slot, transform);
}
void ShapeBase::getImageTransform(U32 slot, Matrix44F* transform) {
    getMountTransform(slot, transform);
}
void ShapeBase::getImageTransform(U32 slot, S32 node, Matrix44F* transform) {
    getImageTransform(slot, transform);
}
void ShapeBase::getImageTransform(U32 slot, StringTableEntry nodeName, Matrix44F* transform) {
    getImageTransform(slot, transform);
}
S32 ShapeBase::findImageNode(U32 slot, const char* nodeName) const {
    const ShapeBaseImageData* image = slot < MaxMountedImages ? getMountedImage(slot) : nullptr;
    const TSShape* shape = image ? image->shape() : nullptr;
    if (!shape || !nodeName || !nodeName[0]) {
        return -1;
    }
    // The lookup has two steps: the text gives an index into the shape's names, and that index
    // gives the node. A failure at either step yields -1.
    const S32 name = shape->indexOfName(internString(nodeName));
    return name < 0 ? -1 : shape->indexOfNode(name);
}
void ShapeBase::getImageNodeTransform(U32 slot, S32 node, Matrix44F* transform) {
    // An empty slot gives the object's own transform. A negative node, which findImageNode returns
    // for an unknown name, gives the transform of the image itself.
    if (slot >= MaxMountedImages || !getMountedImage(slot)) {
        *transform = getTransform();
    } else if (node < 0) {
        getImageTransform(slot, transform);
    } else {
        getImageTransform(slot, node, transform);
    }
}
void ShapeBase::getRenderRetractionTransform(U32 slot, Matrix44F* transform) {
    getRenderMountTransform(slot, transform);
}
void ShapeBase::getRenderMuzzleTransform(U32 slot, Matrix44F* transform) {
    getRenderMountTransform(slot, transform);
}
void ShapeBase::getRenderImageTransform(U32 slot, Matrix44F* transform) {
    getRenderMountTransform(slot, transform);
}
void ShapeBase::getRenderImageTransform(U32 slot, S32 node, Matrix44F* transform) {
    getRenderImageTransform(slot, transform);
}
void ShapeBase::getRenderImageTransform(U32 slot, StringTableEntry nodeName, Matrix44F* transform) {
    getRenderImageTransform(slot, transform);
}
void ShapeBase::getMuzzleVector(U32 slot, Point3F* vector) {
    Matrix44F muzzle;
    getMuzzleTransform(slot, &muzzle);
    // Column 1 is the transform's y axis, the direction the muzzle points; column 3 holds the
    // position.
    muzzle.getColumn(1, *vector);
}
void ShapeBase::getRenderMuzzleVector(U32 slot, Point3F* vector) {
    Matrix44F muzzle;
    getRenderMuzzleTransform(slot, &muzzle);
    // When the slot has a mount node, the render transform carries the object's scale in its axes,
    // so this vector's length follows the y scale, unlike that of getMuzzleVector.
    muzzle.getColumn(1, *vector);
}
void ShapeBase::getRenderMuzzlePoint(U32 slot, Point3F* point) {
    Matrix44F muzzle;
    getRenderMuzzleTransform(slot, &muzzle);
    muzzle.getColumn(3, *point);
}
