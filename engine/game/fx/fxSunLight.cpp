// fxSunLight: its fields, adding and removing, the reset of the key tables, the animation
// of its six channels, the placement of the flares and the ghost update.
#include "game/fx/fxSunLight.h"

#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "game/fxLightKeys.h"
#include "game/gameConnection.h"
#include "math/mScalar.h"
#include "math/mathUtils.h"
#include "platform/platformTime.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/netConnection.h"
#include "sim/objectTypes.h"

#include <cmath>

// Holds a sun's settings on the server, carries them to the ghosts and animates them there into a
// flare position, colour, size and rotation. The settings live in the fxSunLightState base; reset
// derives key counts and steps from them and restarts the channel clocks, so it has to run after
// the keys or times change. A change marks StateMask, packUpdate writes the whole block, and
// unpackUpdate reads it into a copy, applies it and calls reset. animateSun then evaluates the
// channels for the elapsed seconds and ends in placeFlare.
IMPLEMENT_CO_NETOBJECT(fxSunLight);

namespace {

// Half the side of the object box, which so spans 200000 units on each axis. The flare is placed
// around the camera, not at the object, so a small box would say nothing about whether the sun can
// be seen.
constexpr F32 BoxExtent = 100000.0f;
// Paired by index with the KeyString enum: registerFields binds name i to keys[i], so a change of
// order in one must be made in the other.
const char* const KeyFieldNames[fxSunLight::KeyStringCount] = {
    "RedKeys",      "GreenKeys", "BlueKeys",    "BrightnessKeys",
    "RotationKeys", "SizeKeys",  "AzimuthKeys", "ElevationKeys"};
// Paired by index with the Channel enum in the same way. There are six names against eight key
// strings, because red, green and blue share one time.
const char* const TimeFieldNames[fxSunLight::ChannelCount] = {
    "ColourTime", "BrightnessTime", "RotationTime", "SizeTime", "AzimuthTime", "ElevationTime"};

} // namespace

fxSunLight::fxSunLight() {
    addTypeMask(StaticObjectType | StaticTSObjectType | StaticRenderedObjectType);
    // ScopeAlways keeps the sun ghosted to clients wherever they are, since its distance from them
    // has no meaning.
    setNetFlags(Ghostable | ScopeAlways);
    // The string fields have no initialisers in fxSunLightState, so they are filled here, before
    // reset reads the keys.
    localFlareBitmap = internString(DefaultFlare, true);
    remoteFlareBitmap = localFlareBitmap;
    for (U32 i = 0; i < KeyStringCount; ++i) {
        keys[i] = internString(i == AzimuthKeys || i == ElevationKeys ? "AZ" : "AZA", true);
    }
    reset();
}

fxSunLight::~fxSunLight() = default;

void fxSunLight::registerFields() {
    Parent::registerFields();
    // Offsets are taken from fxSunLight and not from fxSunLightState, because the state block is a
    // second base and lies behind the SceneObject part of the object.
    typedef fxSunLight S;
    beginFieldGroup("Debugging");
    declareScalarField("Enable", TypeBool, Offset(enable, S));
    endFieldGroup("Debugging");
    beginFieldGroup("Media");
    declareScalarField("LocalFlareBitmap", TypeFilename, Offset(localFlareBitmap, S));
    declareScalarField("RemoteFlareBitmap", TypeFilename, Offset(remoteFlareBitmap, S));
    endFieldGroup("Media");
    beginFieldGroup("Sun Orbit");
    declareScalarField("SunAzimuth", TypeF32, Offset(sunAzimuth, S));
    declareScalarField("SunElevation", TypeF32, Offset(sunElevation, S));
    declareScalarField("LockToRealSun", TypeBool, Offset(lockToRealSun, S));
    endFieldGroup("Sun Orbit");
    beginFieldGroup("Lens Flare");
    declareScalarField("FlareTP", TypeBool, Offset(flareTP, S));
    declareScalarField("Colour", TypeColorF, Offset(colour, S));
    declareScalarField("Brightness", TypeF32, Offset(brightness, S));
    declareScalarField("FlareSize", TypeF32, Offset(flareSize, S));
    declareScalarField("FadeTime", TypeF32, Offset(fadeTime, S));
    declareScalarField("BlendMode", TypeS32, Offset(blendMode, S));
    endFieldGroup("Lens Flare");
    beginFieldGroup("Animation Options");
    declareScalarField("AnimColour", TypeBool, Offset(animColour, S));
    declareScalarField("AnimBrightness", TypeBool, Offset(animBrightness, S));
    declareScalarField("AnimRotation", TypeBool, Offset(animRotation, S));
    declareScalarField("AnimSize", TypeBool, Offset(animSize, S));
    declareScalarField("AnimAzimuth", TypeBool, Offset(animAzimuth, S));
    declareScalarField("AnimElevation", TypeBool, Offset(animElevation, S));
    declareScalarField("LerpColour", TypeBool, Offset(lerpColour, S));
    declareScalarField("LerpBrightness", TypeBool, Offset(lerpBrightness, S));
    declareScalarField("LerpRotation", TypeBool, Offset(lerpRotation, S));
    declareScalarField("LerpSize", TypeBool, Offset(lerpSize, S));
    declareScalarField("LerpAzimuth", TypeBool, Offset(lerpAzimuth, S));
    declareScalarField("LerpElevation", TypeBool, Offset(lerpElevation, S));
    declareScalarField("LinkFlareSize", TypeBool, Offset(linkFlareSize, S));
    declareScalarField("SingleColourKeys", TypeBool, Offset(singleColourKeys, S));
    endFieldGroup("Animation Options");
    beginFieldGroup("Animation Extents");
    declareScalarField("MinColour", TypeColorF, Offset(minColour, S));
    declareScalarField("MaxColour", TypeColorF, Offset(maxColour, S));
    declareScalarField("MinBrightness", TypeF32, Offset(minBrightness, S));
    declareScalarField("MaxBrightness", TypeF32, Offset(maxBrightness, S));
    declareScalarField("MinRotation", TypeF32, Offset(minRotation, S));
    declareScalarField("MaxRotation", TypeF32, Offset(maxRotation, S));
    declareScalarField("MinSize", TypeF32, Offset(minSize, S));
    declareScalarField("MaxSize", TypeF32, Offset(maxSize, S));
    declareScalarField("MinAzimuth", TypeF32, Offset(minAzimuth, S));
    declareScalarField("MaxAzimuth", TypeF32, Offset(maxAzimuth, S));
    declareScalarField("MinElevation", TypeF32, Offset(minElevation, S));
    declareScalarField("MaxElevation", TypeF32, Offset(maxElevation, S));
    endFieldGroup("Animation Extents");
    beginFieldGroup("Animation Keys");
    // The array elements are registered as separate fields, each offset by its index: AzimuthKeys
    // is 6, so it lies six string pointers past the start of keys.
    for (U32 i = 0; i < KeyStringCount; ++i) {
        declareScalarField(KeyFieldNames[i], TypeString,
                           Offset(keys, S) + i * sizeof(StringTableEntry));
    }
    endFieldGroup("Animation Keys");
    beginFieldGroup("Animation Times");
    for (U32 i = 0; i < ChannelCount; ++i) {
        declareScalarField(TimeFieldNames[i], TypeF32, Offset(times, S) + i * sizeof(F32));
    }
    endFieldGroup("Animation Times");
}

// ---- Life -------------------------------------------------------------------------------

bool fxSunLight::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    // The world box is computed from the object box, so the box has to be set first, and both must
    // be ready before the object enters the world.
    setObjBox(Box3F(Point3F(-BoxExtent, -BoxExtent, -BoxExtent),
                    Point3F(BoxExtent, BoxExtent, BoxExtent)));
    recomputeWorldBox();
    applyRenderTransform(getTransform());
    addToWorld();
    // Textures are loaded on ghosts only; a server object keeps just the names.
    if (isGhost()) {
        setFlareBitmaps(localFlareBitmap, remoteFlareBitmap);
    }
    return true;
}

void fxSunLight::onRemove() {
    removeFromWorld();
    // Assigning empty handles gives up the textures at removal instead of holding them until the
    // object is destroyed.
    if (isGhost()) {
        mLocalFlareTexture = TextureHandle();
        mRemoteFlareTexture = TextureHandle();
    }
    Parent::onRemove();
}

void fxSunLight::inspectPostApply() {
    // Reset runs before the update is marked, so an out-of-range blend mode is already corrected
    // in the fields when they are sent.
    reset();
    Parent::inspectPostApply();
    markDirty(StateMask);
}

void fxSunLight::markStateChanged() {
    if (isServerObject()) {
        markDirty(StateMask);
    }
}

void fxSunLight::setFlareBitmaps(const char* local, const char* remote) {
    // Interning gives strings that outlive the caller's memory, which matters because unpackUpdate
    // passes buffers from its stack. Null is stored as an empty name.
    localFlareBitmap = internString(local ? local : "", true);
    remoteFlareBitmap = internString(remote ? remote : "", true);
    if (isGhost()) {
        // Both handles are emptied first, so that an empty name leaves no texture rather than the
        // former one.
        mLocalFlareTexture = TextureHandle();
        mRemoteFlareTexture = TextureHandle();
        if (localFlareBitmap[0]) {
            mLocalFlareTexture = TextureHandle(localFlareBitmap, KindBitmap, true);
        }
        if (remoteFlareBitmap[0]) {
            mRemoteFlareTexture = TextureHandle(remoteFlareBitmap, KindBitmap, true);
        }
    }
    markStateChanged();
}

void fxSunLight::reset() {
    for (U32 i = 0; i < KeyStringCount; ++i) {
        mKeyCount[i] = animKeyCount(keys[i]);
    }
    // Names the string whose key count sets each channel's step. The colour channel goes by the
    // red keys, and green and blue follow its clock.
    const KeyString channelKeys[ChannelCount] = {RedKeys,  BrightnessKeys, RotationKeys,
                                                 SizeKeys, AzimuthKeys,    ElevationKeys};
    for (U32 c = 0; c < ChannelCount; ++c) {
        if (times[c] != 0.0f) {
            // The step is in key intervals per second: 3 keys over 5 seconds make 2 intervals, a
            // step of 0.4. A time of 0 is passed over to avoid dividing by it, and the step then
            // stays as it was.
            mStep[c] = F32(mKeyCount[channelKeys[c]] - 1u) / times[c];
        }
        // Restarting the clocks here means that an applied state update or an inspector edit
        // starts the animation again from its beginning.
        mClock[c] = 0.0f;
    }
    mTimeStampMs = getAccumulatedTimeMs();
    // The cast lets one comparison catch both ends: -1 becomes 4294967295, which is above 2, and
    // falls back to additive just as 3 does.
    if (U32(blendMode) > U32(BlendPureAdditive)) {
        blendMode = BlendAdditive;
    }
}

// ---- Animation --------------------------------------------------------------------------

F32 fxSunLight::animateChannel(Channel channel, KeyString keyString, F32 seconds, bool lerp,
                               F32 minimum, F32 maximum, F32 fallback) {
    const AnimKeyPlace at =
        advanceAnimChannel(mClock[channel], seconds, times[channel], mStep[channel], lerp);
    const U32 count = mKeyCount[keyString];
    // With no keys the string is not read at all and the caller's fallback is the result.
    return count == 0 ? fallback
                      : animKeyValue(keys[keyString], count, at.i, at.j, at.f, minimum, maximum);
}

void fxSunLight::animateColour(F32 seconds) {
    // Stays false when the colour is not animated or a needed key string is empty; both cases end
    // in the fixed colour below.
    bool evaluated = false;
    if (animColour) {
        const AnimKeyPlace at = advanceAnimChannel(
            mClock[ColourChannel], seconds, times[ColourChannel], mStep[ColourChannel], lerpColour);
        const F32 minimum[3] = {minColour.red, minColour.green, minColour.blue};
        const F32 maximum[3] = {maxColour.red, maxColour.green, maxColour.blue};
        F32 values[3] = {};
        evaluated = true;
        for (U32 c = 0; c < 3; ++c) {
            // With single keys the red string drives all three components, each still between its
            // own minimum and maximum. Otherwise the enum order is relied on: RedKeys + 1 is
            // GreenKeys and RedKeys + 2 is BlueKeys.
            const KeyString own = singleColourKeys ? RedKeys : KeyString(RedKeys + c);
            if (mKeyCount[own] == 0) {
                evaluated = false;
                break;
            }
            values[c] =
                animKeyValue(keys[own], mKeyCount[own], at.i, at.j, at.f, minimum[c], maximum[c]);
        }
        // The components are taken over together or not at all, so an empty blue string cannot
        // leave new red and green beside an old blue. Alpha is not animated and is left untouched
        // here.
        if (evaluated) {
            mCurrentColour.red = values[0];
            mCurrentColour.green = values[1];
            mCurrentColour.blue = values[2];
        }
    }
    if (!evaluated) {
        mCurrentColour = colour;
    }
}

void fxSunLight::animateSun(F32 seconds) {
    // Must come before the brightness is multiplied in. It writes red, green and blue afresh on
    // each call, so the product does not build up from frame to frame: 0.8 at brightness 0.5 gives
    // 0.4 every time.
    animateColour(seconds);
    mCurrentBrightness = brightness;
    if (animBrightness) {
        mCurrentBrightness =
            animateChannel(BrightnessChannel, BrightnessKeys, seconds, lerpBrightness,
                           minBrightness, maxBrightness, brightness);
    }
    mCurrentColour.red *= mCurrentBrightness;
    mCurrentColour.green *= mCurrentBrightness;
    mCurrentColour.blue *= mCurrentBrightness;
    // An animated rotation, size, azimuth or elevation without keys falls back to its minimum,
    // unlike brightness, which falls back to its fixed field.
    mCurrentRotation = animRotation
                           ? animateChannel(RotationChannel, RotationKeys, seconds, lerpRotation,
                                            minRotation, maxRotation, minRotation)
                           : 0.0f;
    mCurrentSize = animSize ? animateChannel(SizeChannel, SizeKeys, seconds, lerpSize, minSize,
                                             maxSize, minSize)
                            : flareSize;
    // The 0 for an azimuth that is not animated is only the reported current value; the flare is
    // placed by sunAzimuth below. Elevation works the same way.
    mCurrentAzimuth = animAzimuth ? animateChannel(AzimuthChannel, AzimuthKeys, seconds,
                                                   lerpAzimuth, minAzimuth, maxAzimuth, minAzimuth)
                                  : 0.0f;
    mCurrentElevation =
        animElevation ? animateChannel(ElevationChannel, ElevationKeys, seconds, lerpElevation,
                                       minElevation, maxElevation, minElevation)
                      : 0.0f;

    // Stays at the origin when there is no server connection or it gives no camera transform.
    // Column 3 of the view matrix holds the camera's position.
    Point3F camera(0.0f, 0.0f, 0.0f);
    GameConnection* connection = GameConnection::getConnectionToServer();
    Matrix44F view;
    if (connection && connection->getControlCameraTransform(0.0f, &view)) {
        view.getColumn(3, camera);
    }
    placeFlare(animAzimuth ? mCurrentAzimuth : sunAzimuth,
               animElevation ? mCurrentElevation : sunElevation, camera);
}

// Folds the elevation back into the range of a sky direction, limits both angles, and puts the
// flare along that direction from the camera.
void fxSunLight::placeFlare(F32 az, F32 el, const Point3F& camera) {
    // Past the zenith (or the nadir) the sun goes on down the other side.
    if (el > 90.0f) {
        // An elevation of 100 at azimuth 30 becomes 80 at azimuth 210, the same point in the sky.
        // This lets an elevation animated from -30 to 210 carry the sun over the zenith: 210
        // becomes -30 on the far side.
        el = 180.0f - el;
        az = az < 180.0f ? az + 180.0f : az - 180.0f;
    } else if (el < -90.0f) {
        // The mirror case below the horizon: -100 becomes -80, with the azimuth turned by 180
        // degrees.
        el = -180.0f - el;
        az = az < 180.0f ? az + 180.0f : az - 180.0f;
    }
    // Written as a negated comparison so that a NaN azimuth, for which every comparison is false,
    // also ends as 0.
    az = az > 359.0f ? 359.0f : !(az > 0.0f) ? 0.0f : az;
    // The fold is done once, so only extreme input reaches these limits: 600 folds to -420 and is
    // held at -360.
    el = el < -360.0f ? -360.0f : el > 360.0f ? 360.0f : el;
    Point3F direction;
    mDirectionFromYawPitch(direction, az * Math::DegreesToRadians, el * Math::DegreesToRadians);
    const F32 distance = gClientSceneGraph ? gClientSceneGraph->getVisibleDistance() : 0.0f;
    // Just short of the visible distance, so that the far limit does not cut the flare off: 1000
    // gives 999. Without a client scene graph the distance is 0 and the flare sits at the camera.
    mFlarePosition = camera + direction * (distance * 0.999f);
}

// ---- Network ----------------------------------------------------------------------------

U32 fxSunLight::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    const U32 remaining = Parent::packUpdate(connection, mask, stream);
    // The flag is written in either case, since the reader needs it to know whether the block
    // follows. The fields after it carry no tags, so their order and widths must match
    // unpackUpdate exactly.
    if (!stream->writeBool((mask & StateMask) != 0)) {
        return remaining;
    }
    stream->writeTransformQuat(getTransform());
    stream->write(U8(enable ? 1 : 0));
    stream->writeSizedString(localFlareBitmap ? localFlareBitmap : "");
    stream->writeSizedString(remoteFlareBitmap ? remoteFlareBitmap : "");
    stream->write(sunAzimuth);
    stream->write(sunElevation);
    stream->write(U8(flareTP ? 1 : 0));
    stream->writeColorF(colour);
    stream->write(brightness);
    stream->write(flareSize);
    stream->write(fadeTime);
    stream->write(blendMode);
    // These flags take one bit each, while enable and flareTP go out as whole bytes; the reader
    // has to keep the same difference.
    for (bool flag : {animColour, animBrightness, animRotation, animSize, animAzimuth,
                      animElevation, lerpColour, lerpBrightness, lerpRotation, lerpSize,
                      lerpAzimuth, lerpElevation, linkFlareSize, singleColourKeys}) {
        stream->writeBool(flag);
    }
    stream->writeColorF(minColour);
    stream->writeColorF(maxColour);
    for (F32 value : {minBrightness, maxBrightness, minRotation, maxRotation, minSize, maxSize,
                      minAzimuth, maxAzimuth, minElevation, maxElevation}) {
        stream->write(value);
    }
    for (StringTableEntry text : keys) {
        stream->writeSizedString(text ? text : "");
    }
    for (F32 time : times) {
        stream->write(time);
    }
    return remaining;
}

void fxSunLight::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    if (!stream->readBool()) {
        return;
    }
    // Copies the state part alone. Starting from the present values keeps this ghost's
    // lockToRealSun, which is not in the stream.
    fxSunLightState incoming = *this;
    Matrix44F transform;
    stream->readTransformQuat(transform);
    U8 byte = 0;
    stream->read(&byte);
    incoming.enable = byte != 0;
    // The two names are held outside the copy, because setFlareBitmaps must both intern them and
    // load their textures.
    char local[Stream::SizedStringBufferSize];
    char remote[Stream::SizedStringBufferSize];
    stream->readSizedString(local);
    stream->readSizedString(remote);
    stream->read(&incoming.sunAzimuth);
    stream->read(&incoming.sunElevation);
    stream->read(&byte);
    incoming.flareTP = byte != 0;
    stream->readColorF(&incoming.colour);
    stream->read(&incoming.brightness);
    stream->read(&incoming.flareSize);
    stream->read(&incoming.fadeTime);
    stream->read(&incoming.blendMode);
    for (bool* flag : {&incoming.animColour, &incoming.animBrightness, &incoming.animRotation,
                       &incoming.animSize, &incoming.animAzimuth, &incoming.animElevation,
                       &incoming.lerpColour, &incoming.lerpBrightness, &incoming.lerpRotation,
                       &incoming.lerpSize, &incoming.lerpAzimuth, &incoming.lerpElevation,
                       &incoming.linkFlareSize, &incoming.singleColourKeys}) {
        *flag = stream->readBool();
    }
    stream->readColorF(&incoming.minColour);
    stream->readColorF(&incoming.maxColour);
    for (F32* value :
         {&incoming.minBrightness, &incoming.maxBrightness, &incoming.minRotation,
          &incoming.maxRotation, &incoming.minSize, &incoming.maxSize, &incoming.minAzimuth,
          &incoming.maxAzimuth, &incoming.minElevation, &incoming.maxElevation}) {
        stream->read(value);
    }
    for (StringTableEntry& text : incoming.keys) {
        char buffer[Stream::SizedStringBufferSize];
        stream->readSizedString(buffer);
        // The buffer is gone after each pass of the loop, so the key string has to be interned
        // before it is stored.
        text = internString(buffer, true);
    }
    for (F32& time : incoming.times) {
        stream->read(&time);
    }
    // Checked once after the last read. On an error the sun's own fields, textures and clocks stay
    // as they were, though the parent's part has already been read.
    if (stream->hasError()) {
        NetConnection::setPacketErrorAt(__FILE__, __LINE__);
        return;
    }
    static_cast<fxSunLightState&>(*this) = incoming;
    // Has to follow the assignment, which puts back the former bitmap names held in the copy.
    // Marking a change inside it does nothing on a ghost.
    setFlareBitmaps(local, remote);
    setTransform(transform);
    // Comes last because it counts the new keys and divides by the new times; it also corrects a
    // received blend mode outside 0 to 2.
    reset();
}
