// ShapeBase: construction, registration, datablock binding, the tick and frame updates, the
// camera scope and priority, the control state and the datablock's script callbacks.
#include "game/shapeBase.h"

#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "console/sim.h"
#include "console/simObjectPtr.h"
#include "console/simSet.h"
#include "core/bitStream.h"
#include "core/crc.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "game/gameConnection.h"
#include "game/shapeImage.h"
#include "math/mMathFn.h"
#include "platform/glCapabilities.h"
#include "platform/platformString.h"
#include "sceneGraph/sceneEnvironment.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/netConnection.h"
#include "sim/taggedStringTable.h"
#include "ts/tsAnimThread.h"
#include "ts/tsShapeInstance.h"

#include <algorithm>
#include <cmath>
#include <cstring>

IMPLEMENT_CO_NETOBJECT(ShapeBase);

// Both decreases are amounts per tick, not per second: at 0.007 a full flash of 1 is gone after
// 143 ticks.
F32 ShapeBase::smDamageFlashDecrease = 0.007f;
F32 ShapeBase::smWhiteOutDecrease = 0.007f;
bool ShapeBase::smEnvironmentMaps = true;
S32 ShapeBase::smTooManyMeshesThreshold = 50;

namespace {

// At 2 per second a full change between visible and cloaked takes half a second.
constexpr F32 CloakSpeedPerSecond = 2.0f;
constexpr F32 WetCoverage = 0.4f;

} // namespace

// The type bit is what updatePriority tests before it casts an object to ShapeBase. The cube map
// name starts as an interned empty string, which loadCubeMap treats like no name.
ShapeBase::ShapeBase() {
    addTypeMask(ShapeBaseObjectType);
    mCubeMapName = internString("");
}

ShapeBase::~ShapeBase() {
    mConvexRing.destroyChain(); // its convexes point at the shape instance
    releaseShapeInstance();
    // The string table may already be gone when late objects are destroyed, hence the test.
    if (TaggedStringTable* table = TaggedStringTable::get()) {
        table->release(mShapeNameTag, false);
        table->release(mSkinNameTag, false);
    }
}

void ShapeBase::registerFields() {
    Parent::registerFields();
    beginFieldGroup("Media");
    declareScalarField("cubeMapTexture", TypeFilename, Offset(mCubeMapName, ShapeBase));
    declareScalarField("emap", TypeBool, Offset(mEmap, ShapeBase));
    endFieldGroup("Media");
}

void ShapeBase::registerGlobals() {
    Parent::registerGlobals();
    Con::bindNativeVariable("SB::DFDec", TypeF32, &smDamageFlashDecrease);
    Con::bindNativeVariable("SB::WODec", TypeF32, &smWhiteOutDecrease);
    Con::bindNativeVariable("pref::environmentMaps", TypeBool, &smEnvironmentMaps);
    Con::bindNativeVariable("SB::TooManyMeshesThreshhold", TypeS32, &smTooManyMeshesThreshold);
}

// ---- Registration -------------------------------------------------------------------------

bool ShapeBase::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    updateSounds();
    // Threads may have been given a sequence before registration; those that have an animation
    // thread are brought up to date now.
    for (Thread& thread : mScriptThread) {
        if (thread.thread) {
            updateThread(thread);
        }
    }
    // Textures are loaded on ghosts only, and only a ghost carrying a lit image joins the light
    // set.
    if (isGhost()) {
        loadTextures();
        if (carriesLitImage()) {
            if (SimSet* lights = Sim::lightSet()) {
                lights->addObject(this);
            }
        }
    }
    // The bit is cleared as well as set, so it always follows the present datablock.
    if (mShapeData && mShapeData->advert) {
        addTypeMask(AdvertObjectType);
    } else {
        removeTypeMask(AdvertObjectType);
    }
    return true;
}

// One mounted image with a light type other than NoLight is enough; empty slots are skipped.
bool ShapeBase::carriesLitImage() const {
    for (const MountedImage& image : mMountedImages) {
        if (image.dataBlock && image.dataBlock->lightType != ShapeBaseImageData::NoLight) {
            return true;
        }
    }
    return false;
}

void ShapeBase::onRemove() {
    unmount();
    mConvexRing.destroyChain();
    Parent::onRemove();
    // On a client each slot is marked as not playing first and then updated, so that the update
    // sees the slot as stopped.
    if (isGhost()) {
        for (U32 i = 0; i < MaxSoundThreads; ++i) {
            mSoundThread[i].play = false;
            updateSoundSlot(i);
        }
    }
}

// References to the dying object are dropped before the parent handles the notice: the object this
// one ticks after, and the mount.
void ShapeBase::onDeleteNotify(SimObject* object) {
    if (object == tickAfterObject()) {
        clearTickAfter();
    }
    if (mMount.object && object == mMount.object) {
        unmount();
    }
    Parent::onDeleteNotify(object);
}

void ShapeBase::inspectPostApply() {
    Parent::inspectPostApply();
    // An edit of the fields marks the media state dirty, so that it goes out to clients again.
    markDirty(MediaMask);
}

const char* ShapeBase::debugString() {
    const char* base = Parent::debugString();
    const TaggedStringTable* table = TaggedStringTable::get();
    const char* name = table ? table->textOf(mShapeNameTag) : nullptr;
    // At most 127 characters.
    char text[128];
    // The text is put together in a local buffer first, because base may itself lie in the shared
    // debug buffer, and formatting a buffer into itself would overlap.
    formatBuffer(text, sizeof(text), "%s-%s", base, name ? name : "unnamed");
    formatBuffer(debugTextBuffer(), DebugTextSize, "%s", text);
    return debugTextBuffer();
}

// The cube map the object names, else its datablock's; only where cube maps work.
void ShapeBase::loadCubeMap() {
    if (!gGLCapabilities.cubeMapSupported) {
        return;
    }
    const char* name = mCubeMapName && mCubeMapName[0] ? mCubeMapName
                                                        : (mShapeData ? mShapeData->cubeMapTexture
                                                                      : nullptr);
    if (name && name[0]) {
        mCubeMap.set(name, KindCubeMap);
    }
}

// The cube map comes first because an object can name its own without having a datablock;
// everything after it needs one.
void ShapeBase::loadTextures() {
    loadCubeMap();
    if (!mShapeData) {
        return;
    }
    const StringTableEntry cloak[2] = {mShapeData->cloakTexture, mShapeData->cloakTextureMode1};
    for (U32 i = 0; i < 2; ++i) {
        if (cloak[i] && cloak[i][0]) {
            mCloakTextures[i].set(cloak[i], KindMesh);
        }
    }
    const StringTableEntry toon = mShapeData->toonLightMapTexture;
    // The toon light map is loaded as a cube map, so it needs the same hardware support as
    // loadCubeMap.
    if (mShapeData->toonShaded && gGLCapabilities.cubeMapSupported && toon && toon[0]) {
        mToonLightMap.set(toon, KindCubeMap);
    }
}

// ---- Datablock ----------------------------------------------------------------------------

bool ShapeBase::onNewDataBlock(GameBaseData* dataBlock) {
    ShapeBaseData* data = asShapeBaseData(dataBlock);
    if (!data) {
        Con::logError("ShapeBase::onNewDataBlock: %s is no ShapeBaseData",
                      dataBlock ? dataBlock->debugString() : "null");
        return false;
    }
    // The parent must accept the datablock before any state of this class changes; a refusal
    // leaves the old shape in use.
    if (!Parent::onNewDataBlock(dataBlock)) {
        return false;
    }
    mShapeData = data;
    mConvexRing.destroyChain(); // convexes of the old shape
    markDirty(DamageMask);
    lightingProperties().clearShadows(); // they were built for the old shape
    // Both threads belonged to the old instance. They are created again below only if the new
    // shape has the sequences.
    mDamageThread = nullptr;
    mDestroyedThread = nullptr;
    if (data->shape()) {
        releaseShapeInstance();
        mShapeInstance = new TSShapeInstance(data->shapeResource(), isGhost());
        if (isGhost()) {
            mShapeInstance->ownMaterialList(); // skins of this object only
        }
        mMeshCategoriesBuilt = false; // the new shape's name indices
        // The world box is worked out from the object box, so the object box has to be set first.
        setObjBox(data->shape()->bounds);
        recomputeWorldBox();
        restartThreads();
        mShadowState = ShapeShadowState();
        const S32 sequences = S32(data->shape()->sequences.size());
        // The index is checked against the shape's own sequence count; a negative or too large one
        // leaves the thread null.
        if (data->damageSequence >= 0 && data->damageSequence < sequences) {
            mDamageThread = mShapeInstance->newAnimThread();
            mShapeInstance->assignThreadSequence(mDamageThread, data->damageSequence, 0.0f);
        }
        if (data->destroyedSequence >= 0 && data->destroyedSequence < sequences) {
            mDestroyedThread = mShapeInstance->newAnimThread();
            mShapeInstance->assignThreadSequence(mDestroyedThread, data->destroyedSequence, 0.0f);
        }
    }
    // A new datablock starts the object afresh, with no energy, undamaged and enabled. The two
    // refresh calls come after these resets so that the damage animations show the new state.
    mEnergy = 0.0f;
    mDamageState = Enabled;
    mDamage = 0.0f;
    mRepairReserve = 0.0f;
    updateMass();
    refreshDamageThread();
    refreshDestroyedThread();
    mDrag = data->drag;
    mCameraFov = data->cameraDefaultFov;
    return true;
}

// An instance with users of its own is held elsewhere and stays.
void ShapeBase::releaseShapeInstance() {
    if (mShapeInstance && mShapeInstance->userCount == 0) {
        delete mShapeInstance;
    }
    // The pointer is dropped in both cases, so an instance with other users is no longer reachable
    // from here.
    mShapeInstance = nullptr;
}

// The old instance took its animation threads with it: each sequence starts again on the
// new one, from the beginning when it had played on the old one. A sequence the new shape
// lacks is cleared rather than played out of range.
void ShapeBase::restartThreads() {
    const S32 sequences = S32(mShapeInstance->getShape()->sequences.size());
    for (U32 slot = 0; slot < MaxScriptThreads; ++slot) {
        Thread& thread = mScriptThread[slot];
        // Whether a thread existed must be noted before the pointer is cleared; it tells
        // setThreadSequence to start from the beginning.
        const bool hadThread = thread.thread != nullptr;
        thread.thread = nullptr;
        if (thread.sequence < 0) {
            continue;
        }
        // Valid sequences run from 0 to sequences - 1: with 4 in the new shape, a slot playing
        // sequence 5 is set to -1 and stopped.
        if (thread.sequence >= sequences) {
            thread.sequence = -1;
            thread.state = Thread::Stop;
            continue;
        }
        setThreadSequence(slot, thread.sequence, hadThread);
    }
}

// ---- Ticks and frames ---------------------------------------------------------------------

void ShapeBase::fireTriggerCallbacks(const MoveCommand* move) {
    SimObjectPtr<ShapeBase> self(this); // a callback may delete the object
    for (U32 i = 0; i < MaxTriggerKeys && !self.isNull(); ++i) {
        const bool down = move->trigger[i] != 0;
        // Scripts hear of changes only: a key held over many ticks gives one call when pressed and
        // one when released.
        if (down == mTrigger[i]) {
            continue;
        }
        // The new state is stored before the script runs, since the object may be gone once the
        // call returns. The loop condition tests that before the next key.
        mTrigger[i] = down;
        const Con::NumberText index{S32(i)};
        const Con::NumberText state{S32(down)};
        callDataBlockScript("onTrigger", index.text, state.text);
    }
}

// The datablock's callbacks may delete the object; the tick ends there.
void ShapeBase::tick(const MoveCommand* move) {
    Parent::tick(move);
    // The guarded pointer becomes null if a callback deletes the object. It must be tested after
    // each step that can run script, before a member is touched again.
    SimObjectPtr<ShapeBase> self(this);
    rechargeAndRepair();
    if (self.isNull()) {
        return;
    }
    if (!isGhost()) {
        // On the server a false result ends the tick at once. Ghosts skip this whole block, as
        // advanceFrame moves their threads and fades.
        if (!advanceThreads(TickSeconds)) {
            return;
        }
        timeOutSounds();
        // Only image slot 0 is told about water, and it counts as wet above a coverage of 0.4.
        setImageWetState(0, mWaterCoverage > WetCoverage);
        advanceFade(TickSeconds);
    }
    // Image states advance on server and client alike, and the guard is tested before each slot
    // because a state change may run script.
    for (U32 i = 0; i < MaxMountedImages && !self.isNull(); ++i) {
        updateImageState(i, TickSeconds);
    }
    if (self.isNull()) {
        return;
    }
    if (move && mShapeData && !isGhost()) {
        fireTriggerCallbacks(move);
        if (self.isNull()) {
            return;
        }
    }
    // Both screen effects fall by a fixed step per tick and stop at 0: 0.003 less 0.007 gives 0,
    // not a negative value.
    mDamageFlash = std::max(0.0f, mDamageFlash - smDamageFlashDecrease);
    mWhiteOut = std::max(0.0f, mWhiteOut - smWhiteOutDecrease);
}

void ShapeBase::advanceFrame(F32 seconds) {
    advanceThreads(seconds);
    updateSoundPositions();
    for (U32 i = 0; i < MaxMountedImages; ++i) {
        updateImageAnimation(i, seconds);
    }
    const F32 target = mCloaked ? 1.0f : 0.0f;
    const F32 step = CloakSpeedPerSecond * seconds;
    // The level moves towards its target without passing it: at 0.9 with a frame of 0.1 seconds,
    // 0.9 + 0.2 is held at 1.
    mCloakLevel = mCloakLevel < target ? std::min(target, mCloakLevel + step)
                                       : std::max(target, mCloakLevel - step);
    if (mInvincible.on) {
        updateInvincibleEffect(seconds);
    }
    advanceFade(seconds);
}

// The server starts clients' fades when the delay has run; a client fades at once.
void ShapeBase::advanceFade(F32 seconds) {
    if (!mFading) {
        return;
    }
    const F32 before = mFadeElapsedTime;
    mFadeElapsedTime += seconds;
    // The test catches the one step in which the elapsed time crosses the delay, so the update is
    // marked once. With a delay of 1 second and steps of 0.03, going from 0.99 to 1.02 marks it,
    // and the next step no longer does.
    if (!isGhost() && mFadeDelay > 0.0f && before < mFadeDelay &&
        mFadeDelay <= mFadeElapsedTime) {
        markDirty(CloakMask);
    }
    // The server counts the delay and the fade, a client the fade alone: a delay of 1 and a fade
    // of 2 seconds end after 3 seconds on the server and after 2 on the client.
    const F32 length = isGhost() ? mFadeTime : mFadeTime + mFadeDelay;
    if (mFadeElapsedTime > length) {
        mFading = false;
        // The end value is set outright, as the last step rarely lands exactly on the full length.
        mFadeValue = mFadeOut ? 0.0f : 1.0f;
    } else if (isGhost() && mFadeTime > 0.0f) {
        // Half a second into a fade-out of 2 seconds, part is 0.25 and the value 0.75. The server
        // skips this branch and changes the value only at the end.
        const F32 part = mFadeElapsedTime / mFadeTime;
        mFadeValue = mFadeOut ? 1.0f - part : part;
    }
}

// ---- Scope and priority -------------------------------------------------------------------

F32 ShapeBase::updatePriority(CameraScopeQuery* query, U32 updateMask, S32 skipCount) {
    NetObject* camera = query->camera;
    if (camera == this) {
        return ViewerPriority;
    }
    SimObject* viewer = camera;
    // The type bit is set by the ShapeBase constructor, which is what makes the static cast valid.
    // The object the viewer rides gets the same top priority as the viewer itself.
    if (viewer && (viewer->getTypeMask() & ShapeBaseObjectType) &&
        static_cast<ShapeBase*>(viewer)->getObjectMount() == this) {
        return ViewerPriority;
    }
    return Parent::updatePriority(query, updateMask, skipCount);
}

void ShapeBase::cameraScopeQuery(NetConnection* connection, CameraScopeQuery* query) {
    query->camera = this;
    F32 fov = 0.0f;
    GameConnection* game = dynamic_cast<GameConnection*>(connection);
    // If the connection is no game connection or gives no field of view, the query keeps the
    // values it came with.
    if (game && game->getControlCameraFov(&fov)) {
        // The query holds half the angle in radians, and sinFov receives the cosine of that half:
        // 60 degrees gives about 0.524 and 0.866.
        query->fov = F32(degreesToRadians(fov) * 0.5);
        query->sinFov = std::cos(query->fov);
    }
    Matrix44F eye;
    getEyeTransform(&eye);
    // Column 3 of the eye matrix is its position and column 1 its y axis, used as the view
    // direction.
    eye.getColumn(3, query->position);
    eye.getColumn(1, query->orientation);
    SceneSky* sky = gClientSceneGraph ? gClientSceneGraph->getSky() : nullptr;
    const F32 distance = sky ? sky->skyVisibleDistance() : DefaultVisibleDistance;
    query->visibleDistance = distance;
    query->visibleDistanceSquared = distance * distance;
    query->inverseVisibleDistanceSquared = 1.0f / query->visibleDistanceSquared;
    // The viewer and its mount are put in scope directly, so they do not depend on what the scene
    // search below finds.
    connection->scopeObject(this);
    if (mMount.object) {
        connection->scopeObject(mMount.object);
    }
    SceneGraph* graph = getSceneGraph();
    // The search through the scene graph needs an object that lies in at least one zone; otherwise
    // the parent decides the scope.
    if (graph && zoneRefCount() > 0) {
        graph->scopeForConnection(query->position, query->visibleDistance, connection);
    } else {
        Parent::cameraScopeQuery(connection, query);
    }
}

// ---- Control state ------------------------------------------------------------------------

const char* ShapeBase::getShapeName() const {
    const TaggedStringTable* table = TaggedStringTable::get();
    return table && mShapeNameTag ? table->textOf(mShapeNameTag) : nullptr;
}

// Energy first, then the recharge rate; readControlState must read the same fields in the same
// order.
void ShapeBase::writeControlState(GameConnection* connection, BitStream* stream) {
    stream->write(getEnergyLevel());
    stream->write(mRechargeRate);
}

void ShapeBase::readControlState(GameConnection* connection, BitStream* stream) {
    F32 energy = 0.0f;
    stream->read(&energy);
    // The energy goes through its setter, while the recharge rate is read straight into the
    // member.
    setEnergyLevel(energy);
    stream->read(&mRechargeRate);
}

// The checksum covers exactly the bytes writeControlState produces, so a field added there is
// included by itself, but the whole state must still fit in the scratch buffer. The buffer is
// zeroed so that unused bits of the last byte are the same each time.
U32 ShapeBase::getControlStateChecksum(GameConnection* connection) {
    U8 scratch[ControlStateScratchBytes] = {};
    BitStream stream(scratch, sizeof(scratch));
    writeControlState(connection, &stream);
    return crc32Update(scratch, S32(stream.tell()), InitialCrc);
}

void ShapeBase::callDataBlockScript(const char* method, const char* a, const char* b,
                                    const char* c) {
    // Ghosts make no datablock callbacks, so these scripts run on the server side only.
    if (isGhost() || !mShapeData) {
        return;
    }
    const Con::IdText id(this);
    // The count includes the method name and the object id. The onTrigger call passes a and b,
    // which gives 4. A missing b ends the list, so a c passed without it is not counted.
    const S32 count = !b ? 3 : (!c ? 4 : 5);
    Con::executeObjectMethod(mShapeData, count, method, id.text, a, b, c);
}
