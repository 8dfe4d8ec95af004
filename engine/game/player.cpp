// Player: construction, entry into and removal from the world, datablock binding, the
// control object and the control state, the move states and the worn catalogue items.
#include "game/player.h"

#include "audio/audio.h"
#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "console/stringStack.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "game/cameraEffects.h"
#include "game/gameConnection.h"
#include "game/particleEmitter.h"
#include "game/particleEmitterData.h"
#include "game/playerData.h"
#include "game/skuItem.h"
#include "game/skuManager.h"
#include "math/mFinite.h"
#include "platform/platformString.h"
#include "sim/netConnection.h"
#include "sim/objectTypes.h"
#include "ts/tsShapeInstance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Sets up and tears down an avatar and keeps its ties to other objects consistent: datablock,
// animation threads, control object, client and worn items. onNewDataBlock binds the threads and
// the box, while onAdd replays the move state and action held before the add. Server and ghost
// part ways in several methods: the server settles the damage state, the ghost owns splash
// emitters and the recoil thread. writeControlState and readControlState must handle the same
// fields in the same order, down through a chain of control objects that setControlObject keeps
// free of loops.
IMPLEMENT_CO_NETOBJECT(Player);

F32 Player::smMinWarpTicks = 0.5f;
S32 Player::smMaxWarpTicks = 3;
S32 Player::smMaxPredictionTicks = 30;
bool Player::smRenderMyPlayer = true;
bool Player::smRenderMyItems = true;
F32 Player::smDetailShadowThreshold = 2.0f;
S32 Player::smHighFidelityCullMask = InteriorObjectType;
S32 Player::smHighFidelityShowPoints = 0;
bool Player::smHighFidelityLatchCameraPos = false;
U32 Player::smNextAnimationId = 1;

namespace {

// Both corners of the invalid box lie this far out, so no box in a real mission fits inside it and
// a working set marked with it cannot pass for current.
constexpr F32 InvalidBoxExtent = -1e9f;
// Standing up plays the landing backwards at a quarter of the speed, so it takes four times the
// landing's ticks. StandUpTimeScale must keep the same size with a negative sign.
constexpr F32 StandUpTicksPerTick = 0.25f;
// Recovery ends early above this speed (1.3 units per second), squared.
constexpr F32 RecoverEndSpeedSquared = 1.69f;
constexpr F32 StandUpTimeScale = -0.25f;
constexpr S32 MaxContactTimer = 15;
// The eighth entry of the action list, which always heads with the move table.
constexpr S32 LandAction = 7;
constexpr U32 MaxSKUsInText = 32;

Box3F invalidBox() {
    const Point3F corner(InvalidBoxExtent, InvalidBoxExtent, InvalidBoxExtent);
    return Box3F(corner, corner);
}

} // namespace

Player::Player() {
    addTypeMask(PlayerObjectType);
    // An avatar that rides nothing always queues a translucent image, for its shadow.
    mForceTranslucent = 1;
    mConvex.setOwner(this);
    mDelta.moveCount = smMaxPredictionTicks;
    mWorkingSetBox = invalidBox();
    for (S32& action : mMoveMap) {
        action = NoAnimation;
    }
    mSavedAction.action = -1;
    initBlendSlots();
    Matrix44F transform;
    transform.setColumn(3, mDelta.position);
    // The qualified call runs SceneObject's own part and bypasses the overrides further down the
    // class.
    SceneObject::setTransform(transform);
}

Player::~Player() {
    for (ParticleEmitter*& emitter : mSplashEmitter) {
        // Emitters are left to finish their live particles and delete themselves, so the pointer
        // is dropped here.
        if (emitter) {
            emitter->deleteWhenEmpty();
            emitter = nullptr;
        }
    }
    if (mShapeInstance) {
        // The threads belong to the shape instance and are given back while it still exists.
        for (BlendSlot& slot : mBlendSlots) {
            if (slot.thread) {
                mShapeInstance->deleteAnimThread(slot.thread);
                slot.thread = nullptr;
            }
        }
    }
    // Clears just this side of the link; onRemove has the full release through setControlObject.
    mControlObject = nullptr;
    mConvexRing.destroyChain();
    setAwayMessageTag(0);
}

void Player::registerFields() {
    Parent::registerFields();
    declareScalarField("canHandleMusicRequest", TypeBool,
                       Offset(mSocial.canHandleMusicRequest, Player));
    // Unlike the field above, this one goes through accessors, because a raw store would skip the
    // clamp and the dirty bit.
    declareAccessorField("gravityMod", TypeF32, Offset(mGravityModifier, Player),
                         &Player::setGravityModField, &Player::getGravityModField,
                         "Individualized Gravity Mod");
}

// The script field goes through the range check and clamp and marks the bit for the ghosts.
bool Player::setGravityModField(ConsoleObject* object, const char* data) {
    static_cast<Player*>(object)->setGravityMod2(stringToFloat(data));
    return false;
}

const char* Player::getGravityModField(ConsoleObject* object, const char* data) {
    // "%g" prints six significant digits, at most about a dozen characters, so 32 bytes are
    // enough.
    char* out = Con::allocReturnString(32);
    formatBuffer(out, 32, "%g", static_cast<Player*>(object)->gravityMod());
    return out;
}

void Player::registerGlobals() {
    Parent::registerGlobals();
    // The statics are bound by address, so a script assignment takes effect at the next read
    // without a callback.
    Con::bindNativeVariable("Player::minWarpTicks", TypeF32, &smMinWarpTicks);
    Con::bindNativeVariable("Player::maxWarpTicks", TypeS32, &smMaxWarpTicks);
    Con::bindNativeVariable("Player::maxPredictionTicks", TypeS32, &smMaxPredictionTicks);
    Con::bindNativeVariable("pref::Player::renderMyPlayer", TypeBool, &smRenderMyPlayer);
    Con::bindNativeVariable("pref::Player::renderMyItems", TypeBool, &smRenderMyItems);
    Con::bindNativeVariable("Pref::LOD::LODPlayerDetailShadowThreshold", TypeF32,
                            &smDetailShadowThreshold);
    Con::bindNativeVariable("pref::Player::highFidelityCullMask", TypeS32, &smHighFidelityCullMask);
    Con::bindNativeVariable("pref::Player::smHighFidelityShowPoints", TypeS32,
                            &smHighFidelityShowPoints);
    Con::bindNativeVariable("pref::Player::smHighFidelityLatchCameraPos", TypeBool,
                            &smHighFidelityLatchCameraPos);
    Con::bindNativeVariable("Player::PChat::rangeRadial", TypeF32, &smPChatRangeRadial);
    Con::bindNativeVariable("Player::PChat::rangeAngular", TypeF32, &smPChatRangeAngular);
}

// ---- Registration -------------------------------------------------------------------------

bool Player::onAdd() {
    // Copied before anything else runs: onNewDataBlock resets the action to NoAnimation, and
    // setState can start the landing action over it.
    const ActionAnimation saved = mActionAnimation;
    if (!Parent::onAdd()) {
        return false;
    }
    if (!mPlayerData) {
        // The parent's add has succeeded by now and has to be undone before reporting failure.
        Parent::onRemove();
        return false;
    }
    mWorkingSetBox = invalidBox();
    addToWorld();
    const S32 state = mMoveState;
    // setState ignores a change to the state already held, so the state is cleared first to make
    // the call below take effect.
    mMoveState = NullState;
    setState(state, mRecoverTicks);
    restartActionAfterAdd(saved);
    // The arm is put back on its sequence at position 0; an action outside the new list, or one
    // without a sequence, leaves the thread as it is.
    if (mArmAnimation.action != NoAnimation && mArmAnimation.thread &&
        U32(mArmAnimation.action) < mPlayerData->actionCount) {
        const S32 sequence = mPlayerData->actionList[mArmAnimation.action].sequence;
        if (sequence >= 0) {
            mShapeInstance->assignThreadSequence(mArmAnimation.thread, sequence, 0.0f);
        }
    }
    if (!isGhost()) {
        scriptOnAdd();
        return true;
    }
    createSplashEmitters();
    mLastFramePosition = getPosition();
    mWakePoint = getPosition();
    const Con::NumberText id{U32(getId())};
    Con::executeObjectMethod(this, 2, "onAddClient", id.text);
    CameraEffectList::get().clear();
    Con::executeObjectMethod(this, 1, "onGotAnimation");
    // Slot positions may have been set before the threads could show them, so they are applied
    // once more.
    for (BlendSlot& slot : mBlendSlots) {
        if (slot.thread) {
            mShapeInstance->setThreadPosition(slot.thread, slot.position);
        }
    }
    return true;
}

// An action received or set before the add plays again; one that had reached its end is
// put back there.
void Player::restartActionAfterAdd(const ActionAnimation& saved) {
    if (saved.action == NoAnimation) {
        return;
    }
    setActionThread(saved.action, saved.forward, saved.holdAtEnd, saved.waitForEnd,
                    saved.firstPerson, true, saved.transitionTime, saved.prerollMs);
    // The end is position 1 for a forward action and 0 for one played backwards. The transition is
    // cleared first so that the avatar appears in the final pose at once instead of blending
    // towards it.
    if (saved.atEnd && mActionAnimation.thread && mShapeInstance) {
        mShapeInstance->clearTransition(mActionAnimation.thread);
        mShapeInstance->setThreadPosition(mActionAnimation.thread,
                                          mActionAnimation.forward ? 1.0f : 0.0f);
        mActionAnimation.atEnd = true;
        // A finished death gives no root motion again.
        if (isDeathAction()) {
            // Root motion is measured from the last position, so starting at 1 leaves no distance
            // to travel.
            mRootMotion.lastPosition = 1.0f;
        }
    }
    mSittingHoldTicks = isGhost() && isSittingAction() ? SittingHoldTicks : 0;
}

void Player::createSplashEmitters() {
    // Any emitter left from an earlier call is deleted first, so the method can run again without
    // doubling them. A slot without data stays null.
    for (U32 i = 0; i < SplashEmitterCount; ++i) {
        if (mSplashEmitter[i]) {
            mSplashEmitter[i]->deleteSelf();
            mSplashEmitter[i] = nullptr;
        }
        ParticleEmitterData* data = mPlayerData->splashEmitter[i];
        if (!data) {
            continue;
        }
        ParticleEmitter* emitter = new ParticleEmitter;
        emitter->setDataBlock(data);
        if (!emitter->addToSim()) {
            Con::logWarning("Could not register dust emitter for class: %s",
                            mPlayerData->getObjectName() ? mPlayerData->getObjectName() : "");
            // An emitter that failed to register is freed directly, and the slot stays null.
            delete emitter;
            continue;
        }
        mSplashEmitter[i] = emitter;
    }
}

void Player::deleteSplashEmitters() {
    for (ParticleEmitter*& emitter : mSplashEmitter) {
        if (emitter) {
            emitter->deleteWhenEmpty();
            emitter = nullptr;
        }
    }
}

void Player::onRemove() {
    // The controlled object is released first, while this avatar is still registered and in the
    // world.
    setControlObject(nullptr);
    scriptOnRemove();
    removeFromWorld();
    deleteSplashEmitters();
    // Looping sounds would outlive the avatar. Zeroing the handles keeps a second pass from
    // stopping a sound that has since been given the same handle.
    for (U32* handle : {&mMovingBubblesHandle, &mWaterBreathHandle}) {
        if (*handle) {
            alxStop(*handle);
            *handle = 0;
        }
    }
    mWorkingSetBox = invalidBox();
    mConvexRing.destroyChain();
    Parent::onRemove();
}

void Player::onDeleteNotify(SimObject* object) {
    Parent::onDeleteNotify(object);
    if (object == mLookAtObject.getObject()) {
        mLookAtObject = nullptr;
    }
    if (object == mPointAtObject.getObject()) {
        mPointAtObject = nullptr;
    }
}

// ---- Mass and scale -----------------------------------------------------------------------

Point3F Player::linearMomentum() {
    return mVelocity * mMass;
}

void Player::setLinearMomentum(const Point3F& momentum) {
    // The reverse of linearMomentum as long as mOneOverMass is kept equal to 1 / mMass; with a
    // mass of 50, a momentum of 100 gives a speed of 2.
    mVelocity = momentum * mOneOverMass;
}

F32 Player::displacementMass() {
    return mMass;
}

// mScaledBox is a cached product of object box and scale, so it must be refreshed when either
// changes; onNewDataBlock calls this for the box.
void Player::onScaleChanged() {
    const Box3F& box = getObjBox();
    const Point3F& scale = getScale();
    mScaledBox = Box3F(Point3F(box.min.x * scale.x, box.min.y * scale.y, box.min.z * scale.z),
                       Point3F(box.max.x * scale.x, box.max.y * scale.y, box.max.z * scale.z));
}

// ---- Datablock ----------------------------------------------------------------------------

// A block of another class is refused and the avatar keeps the one it has.
bool Player::onNewDataBlock(GameBaseData* dataBlock) {
    PlayerData* data = asPlayerData(dataBlock);
    if (!data) {
        Con::logError("Player::onNewDataBlock: %s is no PlayerData",
                      dataBlock ? dataBlock->debugString() : "null");
        return false;
    }
    // Remembered so that the comparison after the parent's call shows whether the shape instance
    // was replaced.
    const TSShapeInstance* instance = mShapeInstance;
    if (!Parent::onNewDataBlock(dataBlock)) {
        return false;
    }
    if (mShapeInstance != instance) {
        // The bone-blend threads went with the old shape instance.
        for (BlendSlot& slot : mBlendSlots) {
            // Cleared, not deleted: the threads are gone already, and a stale pointer would be
            // used by reassignBlendSlots or the destructor.
            slot.thread = nullptr;
        }
    }
    PlayerData* previous = mPlayerData;
    // Set before the lookups below, which read the action list and sequences from mPlayerData; the
    // old block is kept for bindArmThread to look up names.
    mPlayerData = data;
    mGender = data->possibleGenders && data->possibleGenders[0] ? 1 : 0;
    mGenre = data->possibleGenres && data->possibleGenres[0] ? 1 : 0;
    lookUpAnimationMap();
    bindArmThread(previous);
    bindRecoilThread();
    mActionAnimation.thread = mShapeInstance ? mShapeInstance->newAnimThread() : nullptr;
    mActionAnimation.action = NoAnimation;
    mActionAnimation.transitionTime = DefaultTransitionTime;
    // The move map was built from the old action list and its indices may mean other actions now.
    mMoveMapDirty = true;
    const Point3F& size = data->boundingBox;
    // The origin is at the feet: a size of (1, 1, 2) gives x and y from -0.5 to 0.5 and z from 0
    // to 2, hence a convex centre of (0, 0, 1) and half extents of (0.5, 0.5, 1).
    const Box3F box(Point3F(-size.x * 0.5f, -size.y * 0.5f, 0.0f),
                    Point3F(size.x * 0.5f, size.y * 0.5f, size.z));
    setObjBox(box);
    recomputeWorldBox();
    mConvex.centre = (box.min + box.max) * 0.5f;
    mConvex.halfExtent = (box.max - box.min) * 0.5f;
    onScaleChanged();
    reassignBlendSlots();
    scriptOnNewDataBlock();
    return true;
}

// The arm follows the look action; an arm animation of the old datablock is found again
// by its name in the new one.
void Player::bindArmThread(PlayerData* previous) {
    mArmAnimation.thread = nullptr;
    // A look action of 0 counts as none. Without one the avatar has no arm thread, and the action
    // is NoAnimation to match.
    const U32 look = mPlayerData->lookAction;
    if (!mShapeInstance || look == 0 || look >= mPlayerData->actionCount) {
        mArmAnimation.action = NoAnimation;
        return;
    }
    mArmAnimation.thread = mShapeInstance->newAnimThread();
    // Rate 0 keeps the thread from advancing with time; its position is set explicitly.
    mShapeInstance->setThreadRate(mArmAnimation.thread, 0.0f);
    S32 action = mArmAnimation.action;
    // Indices differ between datablocks, so a custom arm action is carried over by name. If the
    // new block has no action of that name, the look action takes its place.
    if (previous && action != NoAnimation && U32(action) != previous->lookAction &&
        U32(action) < previous->actionCount) {
        const S32 found = searchActionFrom1(previous->actionList[action].name);
        action = found == NoAnimation ? S32(look) : found;
    } else if (action == NoAnimation || U32(action) >= mPlayerData->actionCount) {
        action = S32(look);
    }
    mArmAnimation.action = action;
    const S32 sequence = mPlayerData->actionList[action].sequence;
    if (sequence >= 0) {
        mShapeInstance->assignThreadSequence(mArmAnimation.thread, sequence, 0.0f);
    }
}

void Player::bindRecoilThread() {
    mRecoilThread = nullptr;
    // Recoil is purely visual, so the server goes without it.
    if (!isGhost() || !mShapeInstance) {
        return;
    }
    for (S32 sequence : mPlayerData->recoilSequence) {
        if (sequence < 0) {
            continue;
        }
        // Made at the first usable sequence, so a null mRecoilThread means the datablock has no
        // recoil; onImageRecoil relies on this.
        if (!mRecoilThread) {
            mRecoilThread = mShapeInstance->newAnimThread();
        }
        mShapeInstance->assignThreadSequence(mRecoilThread, sequence, 0.0f);
        mShapeInstance->setThreadRate(mRecoilThread, 0.0f);
    }
}

// ---- Damage -------------------------------------------------------------------------------

void Player::onImageRecoil(U32 slot, U32 recoil) {
    if (mRecoilThread && mShapeInstance) {
        // Rewinding first lets a new shot restart a recoil that is still playing.
        mShapeInstance->setThreadPosition(mRecoilThread, 0.0f);
        mShapeInstance->setThreadRate(mRecoilThread, 1.0f);
    }
}

void Player::refreshDamageThread() {
    if (!mShapeData) {
        return;
    }
    if (!isGhost()) {
        // The weak pointer turns null if the avatar is deleted inside the call, after which no
        // member may be touched.
        SimObjectPtr<Player> self(this);
        setDamageState(mDamage >= mShapeData->maxDamage ? Disabled : Enabled);
        if (self.isNull()) {
            return; // the state's callback deleted the avatar
        }
    }
    if (mDamageThread && mShapeInstance && mShapeData->destroyedLevel > 0.0f) {
        // Damage maps linearly onto the thread: 50 with a destroyedLevel of 200 gives 0.25. The
        // test above keeps a zero level out of the division.
        mShapeInstance->setThreadPosition(mDamageThread, mDamage / mShapeData->destroyedLevel);
    }
}

void Player::refreshDestroyedThread() {
    // The two type bits exclude each other, so searches by type find the avatar either as a player
    // or as a corpse.
    if (mDamageState == Enabled) {
        addTypeMask(PlayerObjectType);
        removeTypeMask(CorpseObjectType);
    } else {
        addTypeMask(CorpseObjectType);
        removeTypeMask(PlayerObjectType);
    }
    Parent::refreshDestroyedThread();
}

// ---- Control object -----------------------------------------------------------------------

void Player::setControllingClient(GameConnection* connection) {
    Parent::setControllingClient(connection);
    // The client is passed down the chain of controlled objects, so each link answers to the same
    // connection.
    if (ShapeBase* object = getControlObject()) {
        object->setControllingClient(connection);
    }
}

// A chain of control objects that leads back here would make ticks, blends and control
// states recurse without end.
bool Player::controlChainReaches(ShapeBase* object) {
    // The step limit ends the walk even if a loop exists further along that does not include this
    // avatar. A chain still going after 64 steps is reported as reaching, and so is refused.
    for (U32 steps = 0; object && steps < 64; ++steps) {
        if (object == this) {
            return true;
        }
        object = object->getControlObject();
    }
    return object != nullptr;
}

void Player::setControlObject(ShapeBase* object) {
    // Passing this avatar itself is no loop but a request to clear, handled further down.
    if (object && object != this && controlChainReaches(object)) {
        Con::logError("Player::setControlObject: %s would control itself through %s", debugString(),
                      object->debugString());
        return;
    }
    // The old object is released before the new one is examined, so passing the same object again
    // simply relinks it.
    if (ShapeBase* old = getControlObject()) {
        old->setControllingObject(nullptr);
        old->setControllingClient(nullptr);
    }
    if (!object || object == this) {
        mControlObject = nullptr;
        return;
    }
    // The previous controller and client let go before the new link is made. Afterwards their
    // release would wipe the back pointers set below.
    if (ShapeBase* controller = object->getControllingObject()) {
        controller->setControlObject(nullptr);
    }
    if (GameConnection* connection = object->getControllingClient()) {
        connection->setControlObject(nullptr);
    }
    mControlObject = object;
    object->setControllingObject(this);
    object->setControllingClient(getControllingClient());
}

// ---- Control state ------------------------------------------------------------------------

void Player::writeControlState(GameConnection* connection, BitStream* stream) {
    Parent::writeControlState(connection, stream);
    stream->writeUnsigned(U32(mMoveState), MoveStateBits);
    // Recovery ticks and jump delay are sent when they matter; the reader takes a false flag as 0.
    if (stream->writeBool(mMoveState == RecoverState)) {
        stream->writeUnsigned(U32(mRecoverTicks), RecoverTicksBits);
    }
    if (stream->writeBool(mJumpDelay > 0)) {
        stream->writeUnsigned(U32(mJumpDelay), JumpDelayBits);
    }
    // A mounted avatar takes its place from the mount, so position, velocity and contact timer are
    // left out.
    if (stream->writeBool(!getObjectMount())) {
        const Point3F position = getPosition();
        // Both ends set the origin to the same position, and the controlled object's state that
        // follows shares this stream.
        stream->setPackOrigin(position);
        stream->writePoint3F(position);
        stream->writePoint3F(mVelocity);
        // Capped to what the field is meant to carry: a timer of 40 goes out as 15.
        stream->writeUnsigned(U32(std::min(mContactTimer, MaxContactTimer)), ContactTimerBits);
    }
    stream->write(mHeadRotation.x);
    stream->write(mHeadRotation.z);
    stream->write(mRotation.z);
    ShapeBase* object = getControlObject();
    // An object the client has no ghost for gets -1, which sends a false flag and makes the client
    // clear its control object.
    const S32 index = object && connection ? connection->getGhostIndex(object) : -1;
    if (stream->writeBool(index >= 0)) {
        stream->writeUnsigned(U32(index), ControlGhostBits);
        object->writeControlState(connection, stream);
    }
}

// Mirrors writeControlState field by field. Vectors are checked for finite values before they are
// applied, and a bad one raises a packet error and ends the reading.
void Player::readControlState(GameConnection* connection, BitStream* stream) {
    Parent::readControlState(connection, stream);
    mMoveState = S32(stream->readUnsigned(MoveStateBits));
    mRecoverTicks = stream->readBool() ? S32(stream->readUnsigned(RecoverTicksBits)) : 0;
    mJumpDelay = stream->readBool() ? S32(stream->readUnsigned(JumpDelayBits)) : 0;
    // Starts from the current position, which is kept when the update comes from a mounted avatar.
    Point3F position = getPosition();
    const bool unmounted = stream->readBool();
    if (unmounted) {
        stream->readPoint3F(&position);
        stream->setPackOrigin(position);
        Point3F velocity;
        stream->readPoint3F(&velocity);
        if (!isFinite(position) || !isFinite(velocity)) {
            NetConnection::setPacketError("Player::readControlState: bad position or velocity");
            return;
        }
        mVelocity = velocity;
        mContactTimer = S32(stream->readUnsigned(ContactTimerBits));
    }
    Point3F head;
    F32 yaw = 0.0f;
    stream->read(&head.x);
    stream->read(&head.z);
    stream->read(&yaw);
    if (!isFinite(head) || !std::isfinite(yaw)) {
        NetConnection::setPacketError("Player::readControlState: bad head or yaw");
        return;
    }
    setPosition(position, Point3F(0.0f, 0.0f, yaw));
    mHeadRotation = head;
    // The delta takes the same head, position and yaw, so interpolation does not continue from the
    // place held before the correction.
    mDelta.head = head;
    mDelta.position = position;
    mDelta.rotation = Point3F(0.0f, 0.0f, yaw);
    readControlObject(connection, stream);
}

// The controlled object's ghost and its own control state; an index naming no shape, or
// this avatar, is a packet error.
void Player::readControlObject(GameConnection* connection, BitStream* stream) {
    if (!stream->readBool()) {
        setControlObject(nullptr);
        return;
    }
    const S32 index = S32(stream->readUnsigned(ControlGhostBits));
    NetObject* ghost = connection ? connection->clientGhostAt(index) : nullptr;
    // A ghost index may name any kind of net object, so the type bit is checked before the static
    // cast.
    ShapeBase* object = ghost && (ghost->getTypeMask() & ShapeBaseObjectType)
                            ? static_cast<ShapeBase*>(ghost)
                            : nullptr;
    if (!object || object == this) {
        NetConnection::setPacketError("Player::readControlState: bad control ghost %d", index);
        return;
    }
    // Linked before reading, so the object is already under control when its own state arrives,
    // which may in turn hold another control object.
    setControlObject(object);
    object->readControlState(connection, stream);
}

// ---- Move states --------------------------------------------------------------------------

void Player::setState(S32 state, S32 ticks) {
    if (state == mMoveState) {
        return;
    }
    // Before the avatar is added, the state is stored without an animation; onAdd passes it
    // through here again.
    if (state == RecoverState && isProperlyAdded()) {
        mRecoverTicks = ticks;
        // Two ticks of landing give 8 ticks of standing up. A nonzero value also marks that the
        // reverse part is still to come.
        mReversePending = S32(F32(ticks) / StandUpTicksPerTick);
        setActionThread(LandAction, true, true, true, true, false, -1.0f, -1.0f);
    }
    mMoveState = state;
}

// Recovery has two stages, landing held forward and then the same action in reverse.
// mReversePending tells them apart, being nonzero in the first and 0 in the second.
void Player::updateState() {
    if (mMoveState != RecoverState) {
        return;
    }
    if (mRecoverTicks-- > 0) {
        // Only the standing-up stage may be cut short by movement; the holds are released so that
        // the move animation can take over.
        if (mReversePending == 0 && mVelocity.lengthSquared() > RecoverEndSpeedSquared) {
            mActionAnimation.holdAtEnd = false;
            mActionAnimation.waitForEnd = false;
            setState(MoveState);
        }
        return;
    }
    mRecoverTicks = 0;
    // Both stages have run out, so normal movement resumes.
    if (mReversePending == 0) {
        setState(MoveState);
        return;
    }
    // Landing is over: with 8 pending, the next 8 calls count the stand-up down and the one after
    // returns to MoveState.
    mRecoverTicks = mReversePending;
    mActionAnimation.forward = false;
    if (mActionAnimation.thread && mShapeInstance) {
        TSAnimThread* thread = mActionAnimation.thread;
        // The thread blends to its own sequence at its current position, so the reversal starts
        // from the pose shown, and the negative rate then runs it backwards.
        mShapeInstance->blendThreadToSequence(thread, mShapeInstance->threadSequenceIndex(thread),
                                              mShapeInstance->threadPosition(thread),
                                              DefaultTransitionTime, false);
        mShapeInstance->setThreadRate(thread, StandUpTimeScale);
    }
    mReversePending = 0;
}

// The area is the "x y width height" of the object named "MissionArea", edges inside.
void Player::checkMissionArea() {
    SimObject* area = Sim::lookupObject("MissionArea");
    if (isGhost() || !area || !mPlayerData) {
        return;
    }
    const char* text = area->getFieldByName(internString("area"), nullptr);
    S32 x = 0;
    S32 y = 0;
    S32 width = 0;
    S32 height = 0;
    // Anything short of four integers counts as no area, and the inside flag keeps its value.
    if (!text || std::sscanf(text, "%d %d %d %d", &x, &y, &width, &height) != 4) {
        return;
    }
    const Point3F position = getPosition();
    // With "0 0 100 50", a position of (100, 25) is inside and (101, 25) is outside. Height above
    // the ground plays no part.
    const bool inside = F32(x) <= position.x && position.x <= F32(x) + F32(width) &&
                        F32(y) <= position.y && position.y <= F32(y) + F32(height);
    // The callbacks fire on a crossing, not on each check. The flag is stored before the script
    // runs, so a nested check sees the new value.
    if (inside == mInMissionArea) {
        return;
    }
    mInMissionArea = inside;
    const Con::NumberText id{U32(getId())};
    Con::executeObjectMethod(mPlayerData, 2, inside ? "onEnterMissionArea" : "onLeaveMissionArea",
                             id.text);
}

// The order sets the priority: a disabled avatar reads "Dead" even while mounted, and a mounted
// one does not report recovery.
const char* Player::getStateName() {
    if (mDamageState != Enabled) {
        return "Dead";
    }
    if (getObjectMount()) {
        return "Mounted";
    }
    return mMoveState == RecoverState ? "Recover" : "Move";
}

// ---- Catalogue items worn -----------------------------------------------------------------

bool Player::hasActiveSKU(S32 sku) const {
    return mActiveSKUs.contains(sku);
}

// Duplicates in skus count each time they occur: with 5 worn, the list 5, 5, 7 gives 2.
S32 Player::countActiveSKUs(const Vector<S32>& skus) const {
    S32 count = 0;
    for (S32 sku : skus) {
        count += hasActiveSKU(sku) ? 1 : 0;
    }
    return count;
}

// Numbers without a catalogue item do not count.
S32 Player::hasActiveSKUs(const char* list) const {
    // strtol skips blanks and stops at other text, so "12 13" yields both numbers but "12,13" just
    // the first. At most 32 numbers are read, including those without an item.
    const SkuManager* manager = SkuManager::instance();
    Vector<S32> skus;
    const char* cursor = list ? list : "";
    for (U32 read = 0; read < MaxSKUsInText; ++read) {
        char* end = nullptr;
        const long value = std::strtol(cursor, &end, 10);
        if (end == cursor) {
            break;
        }
        if (manager->findBySkuNumber(S32(value))) {
            skus.pushBack(S32(value));
        }
        cursor = end;
    }
    return countActiveSKUs(skus);
}

// Takes out one entry, searching from the end. The refresh below runs even when nothing was found:
// a ghost reapplies its list, a server avatar marks it for sending.
bool Player::removeActiveSKU(S32 sku) {
    bool found = false;
    for (S32 i = S32(mActiveSKUs.size()) - 1; i >= 0; --i) {
        if (mActiveSKUs[U32(i)] == sku) {
            mActiveSKUs.eraseFast(U32(i));
            found = true;
            break;
        }
    }
    if (isGhost()) {
        applySkuList(mActiveSKUs, true);
    } else {
        markDirty(ActiveSkusMask);
    }
    return found;
}

// Grows with the list: an entry may take eleven characters ("-2147483648").
const char* Player::getActiveSKUsString() const {
    std::string text;
    for (U32 i = 0; i < mActiveSKUs.size(); ++i) {
        // Sixteen bytes hold a blank, eleven characters and the terminator.
        char entry[16];
        formatBuffer(entry, sizeof(entry), "%s%d", i ? " " : "", mActiveSKUs[i]);
        text += entry;
    }
    char* out = Con::allocReturnString(U32(text.size()) + 1);
    // The extra byte copies the terminator along with the text.
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

// Gathers the worn items whose drawer name matches without regard to case, then looks up the first
// one's number in skus. Unknown numbers, items without a drawer name and a null drawer match
// nothing.
bool Player::amPlayerWearingDrawerSkuInSkus(const Vector<S32>& skus, StringTableEntry drawer) {
    SkuManager* manager = SkuManager::instance();
    Vector<SkuItem*> inDrawer;
    for (S32 sku : mActiveSKUs) {
        SkuItem* item = manager->findBySkuNumber(sku);
        if (item && item->mDrwrName && drawer &&
            stringCompareNoCase(item->mDrwrName, drawer) == 0) {
            inDrawer.pushBack(item);
        }
    }
    if (inDrawer.empty()) {
        return false;
    }
    // More than one item in a drawer is logged and not refused; the answer then rests on the one
    // earliest in mActiveSKUs.
    if (inDrawer.size() > 1) {
        Con::logInfoIn(Con::LogSystem::Wardrobe,
                       "Player::amPlayerWearingDrawerSkuInSkus -- Player has more than one "
                       "active SKUs in drawer %s.",
                       drawer ? drawer : "");
    }
    return skus.contains(inDrawer[0]->mSkuNumber);
}

// Returns whether the flag changed, and marks it for sending just in that case, so repeated calls
// with the same value cost no traffic.
bool Player::setLagging(bool lagging) {
    if (mLagging == lagging) {
        return false;
    }
    mLagging = lagging;
    markDirty(LaggingMask);
    return true;
}
