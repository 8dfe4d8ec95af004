// fxLight: fields, adding and removing, the ghost update, attachment and the light it
// submits each gathering.
#include "game/fxLight.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/sim.h"
#include "console/simSet.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "game/fxLightKeys.h"
#include "lighting/lightingAddOn.h"
#include "platform/platformString.h"
#include "platform/platformTime.h"
#include "sim/netConnection.h"
#include "sim/objectTypes.h"

#include <algorithm>

// Server edits mark StateMask, packUpdate answers it with the transform, switch and icon size, and
// unpackUpdate stores them on the ghost and calls reset to restart the animation. At each
// gathering registerLights has updateAnimation work out the current values, copies them into
// mLight and submits it. Key counts and steps are cached from the datablock, so reset has to run
// after the datablock or its keys change. Both reset and loadFlareTexture write to that shared
// datablock, so a call on one light shows in the others using it.
IMPLEMENT_CO_NETOBJECT(fxLight);

namespace {

fxLight::MillisecondClock gClock = getRealMilliseconds;

// Gives the box some thickness even without an offset: it then spans 0.5 either side of the origin
// on each axis.
constexpr F32 BoxMargin = 0.5f;

} // namespace

void fxLight::setClock(MillisecondClock clock) {
    gClock = clock ? clock : getRealMilliseconds;
}

U32 fxLight::clockNow() {
    return gClock();
}

fxLight::fxLight() {
    addTypeMask(StaticObjectType | StaticTSObjectType | StaticRenderedObjectType);
    setNetFlags(Ghostable | ScopeAlways);
    mLight.type = LightDescription::Point;
    // Without a datablock this just clears the offset and clocks and takes a stamp; onNewDataBlock
    // calls it again once there are keys to count.
    reset();
}

fxLight::~fxLight() = default;

void fxLight::registerFields() {
    Parent::registerFields();
    declareScalarField("Enable", TypeBool, Offset(mEnable, fxLight));
    declareScalarField("IconSize", TypeF32, Offset(mIconSize, fxLight));
}

bool fxLight::onNewDataBlock(GameBaseData* dataBlock) {
    fxLightData* data = dynamic_cast<fxLightData*>(dataBlock);
    // Both tests come before mLightData is replaced, so a refused datablock leaves the current one
    // and its cached steps in place.
    if (!data || !Parent::onNewDataBlock(dataBlock)) {
        return false;
    }
    mLightData = data;
    // Needs the new mLightData already assigned, or the steps would be computed from the previous
    // datablock's keys.
    reset();
    loadFlareTexture(data->flareBitmap);
    scriptOnNewDataBlock();
    return true;
}

bool fxLight::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    updateLightBox();
    applyRenderTransform(getTransform());
    addToWorld();
    // Textures and light set membership belong to the ghost; onRemove undoes both under the same
    // test.
    if (isGhost()) {
        mIconTexture.set(IconTextureName, KindBitmap, true);
        loadFlareTexture(mLightData->flareBitmap);
        if (SimSet* lights = Sim::lightSet()) {
            lights->addObject(this);
        }
    }
    return true;
}

void fxLight::onRemove() {
    detachFromObject();
    removeFromWorld();
    if (isGhost()) {
        mFlareTexture = TextureHandle();
        mIconTexture = TextureHandle();
        if (SimSet* lights = Sim::lightSet()) {
            lights->dropObject(this);
        }
    }
    Parent::onRemove();
}

void fxLight::inspectPostApply() {
    reset();
    Parent::inspectPostApply();
    markDirty(StateMask);
}

void fxLight::onDeleteNotify(SimObject* object) {
    Parent::onDeleteNotify(object);
    if (isServerObject()) {
        detachFromObject();
    } else if (mAttached && object == mAttachedObject.getObject()) {
        // Only the followed object's deletion ends the following.
        removeDeleteWatch(object);
        // From here updateAnimation takes the base position from the light's own transform, which
        // still holds the last followed placement.
        mAttached = false;
    }
}

// ---- Switches, reset and attachment --------------------------------------------------------

void fxLight::setEnable(bool enable) {
    mEnable = enable;
    if (isServerObject()) {
        markDirty(StateMask);
    }
}

// Caches the key counts and turns each channel's time into a step in keys per second. There is one
// interval fewer than there are keys, so three keys over 5 seconds give (3 - 1) / 5 = 0.4.
void fxLight::computeKeySteps() {
    if (!mLightData) {
        return;
    }
    const fxLightData& data = *mLightData;
    const StringTableEntry keys[KeyStringCount] = {data.redKeys,        data.greenKeys,
                                                   data.blueKeys,       data.brightnessKeys,
                                                   data.radiusKeys,     data.offsetKeys,
                                                   data.rotationKeys};
    for (U32 i = 0; i < KeyStringCount; ++i) {
        mKeyCount[i] = animKeyCount(keys[i]);
    }
    // Red, green and blue share one clock, and the red key count alone sets its step.
    const U32 counts[ChannelCount] = {mKeyCount[RedKeys], mKeyCount[BrightnessKeys],
                                      mKeyCount[RadiusKeys], mKeyCount[OffsetKeys],
                                      mKeyCount[RotationKeys]};
    const F32 times[ChannelCount] = {data.colourTime, data.brightnessTime, data.radiusTime,
                                     data.offsetTime, data.rotationTime};
    for (U32 i = 0; i < ChannelCount; ++i) {
        // A zero time skips the division and leaves the channel's earlier step as it was.
        if (times[i] != 0.0f) {
            mStep[i] = F32(U32(counts[i] - 1)) / times[i];
        }
    }
}

void fxLight::reset() {
    mCurrentOffset = Point3F(0.0f, 0.0f, 0.0f);
    computeKeySteps();
    for (F32& clock : mClock) {
        clock = 0.0f;
    }
    mAnimationStamp = clockNow();
    if (!mLightData) {
        return;
    }
    fxLightData& data = *mLightData;
    // The far distance is settled first because the near one may be derived from it: far -5 and
    // near 10 become 0.001 and 0.
    if (data.farDistance < 0.0f) {
        data.farDistance = 0.001f;
    }
    if (data.farDistance <= data.nearDistance) {
        data.nearDistance = data.farDistance - 0.001f;
    }
    // The unsigned cast lets one comparison catch both ends: -1 turns into 4294967295, which is
    // above BlendPureAdditive, and falls back to additive just as 3 does.
    if (U32(data.blendMode) > U32(fxLightData::BlendPureAdditive)) {
        data.blendMode = fxLightData::BlendAdditive;
    }
}

void fxLight::loadFlareTexture(const char* name) {
    const StringTableEntry interned = internString(name ? name : "");
    if (mLightData) {
        mLightData->flareBitmap = interned;
    }
    if (isGhost()) {
        mFlareTexture = TextureHandle();
        if (interned[0]) {
            mFlareTexture.set(interned, KindBitmap, true);
        }
    } else {
        markDirty(StateMask);
    }
}

void fxLight::attachToObject(const char* name) {
    GameBase* object = dynamic_cast<GameBase*>(Sim::lookupObject(name));
    if (!object) {
        Con::logWarning("Couldn't find %s object to attach to!", name);
        return;
    }
    tickAfter(object);
    addDeleteWatch(object);
    if (isServerObject()) {
        // Left for a subclass to act on; packUpdate in this class writes nothing about the
        // attachment.
        mAttachPending = true;
    }
}

void fxLight::detachFromObject() {
    // The tick-after link is the record of the attached object, so it is read before
    // clearTickAfter; otherwise the delete watch could not be removed.
    GameBase* object = tickAfterObject();
    if (!object) {
        return;
    }
    removeDeleteWatch(object);
    clearTickAfter();
    if (isServerObject()) {
        mAttachSent = false;
        markDirty(AttachMask);
    }
}

// ---- Ghost update ---------------------------------------------------------------------------

U32 fxLight::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    const U32 retry = Parent::packUpdate(connection, mask, stream);
    if (stream->writeBool((mask & StateMask) != 0)) {
        stream->writeTransformQuat(getTransform());
        stream->write(U8(mEnable ? 1 : 0));
        stream->write(mIconSize);
    }
    return retry;
}

void fxLight::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    // The flag is read only if the parent's part went well, since after an error the bits no
    // longer line up with what packUpdate wrote.
    if (stream->hasError() || NetConnection::getPacketError()[0] || !stream->readBool()) {
        return;
    }
    Matrix44F transform;
    stream->readTransformQuat(transform);
    U8 enable = 0;
    F32 iconSize = 0.0f;
    stream->read(&enable);
    stream->read(&iconSize);
    // The values sit in locals until the whole block has been read, so a truncated packet changes
    // none of these three.
    if (stream->hasError()) {
        NetConnection::setPacketErrorAt(__FILE__, __LINE__);
        return;
    }
    mEnable = enable != 0;
    mIconSize = iconSize;
    setTransform(transform);
    // Any state update restarts the ghost's animation from zero, even one that changed just the
    // icon size.
    reset();
}

// ---- Lights ---------------------------------------------------------------------------------

void fxLight::registerLights(LightManager* manager, bool lightingScene) {
    if (!mEnable) {
        return;
    }
    // Runs before the tests below so that the channel clocks keep time while lightOn is off or the
    // scene is being lit.
    updateAnimation();
    if (lightingScene || !mLightData || !mLightData->lightOn) {
        return;
    }
    // Brightness is not copied, because updateAnimation has already multiplied it into the colour.
    mLight.position = mLightPosition;
    mLight.color = mCurrentColour;
    mLight.radius = mCurrentRadius;
    manager->submitLight(&mLight);
}

// The box covers both the origin and the offset light, plus the margin. An offset of (-5, 0, 0)
// gives corners (-5.5, -0.5, -0.5) and (0.5, 0.5, 0.5).
void fxLight::updateLightBox() {
    const Point3F& o = mCurrentOffset;
    const Point3F low(std::min(o.x, 0.0f) - BoxMargin, std::min(o.y, 0.0f) - BoxMargin,
                      std::min(o.z, 0.0f) - BoxMargin);
    const Point3F high(std::max(o.x, 0.0f) + BoxMargin, std::max(o.y, 0.0f) + BoxMargin,
                       std::max(o.z, 0.0f) + BoxMargin);
    setObjBox(Box3F(low, high));
    recomputeWorldBox();
}

void fxLight::followAttachedObject() {
    GameBase* object = mAttachedObject.getObject();
    if (!object) {
        return;
    }
    Matrix44F transform;
    if (mountTransformOf(object, U32(mMountPoint), transform)) {
        transform.postMultiply(mLocalMountMatrix);
        transform.getColumn(3, mLightPosition);
        setTransform(transform);
    } else {
        // With no mount transform to use, the local mount matrix is ignored and the light sits at
        // the object's own position.
        mLightPosition = object->getPosition();
        setPosition(mLightPosition);
    }
}

// ---- Script methods -------------------------------------------------------------------------

ConsoleMethod(fxLight, setEnable, void, 3, 3, "") {
    object->setEnable(stringToBool(argv[2]));
}

ConsoleMethod(fxLight, getEnable, bool, 2, 2, "") {
    return object->getEnable();
}

ConsoleMethod(fxLight, reset, void, 2, 2, "") {
    object->reset();
    // The ghosts run their own clocks, which restart when this state update reaches them.
    if (object->isServerObject()) {
        object->markDirty(fxLight::StateMask);
    }
}

ConsoleMethod(fxLight, attachToObject, void, 3, 3, "") {
    object->attachToObject(argv[2]);
}

ConsoleMethod(fxLight, detachFromObject, void, 2, 2, "") {
    object->detachFromObject();
}
