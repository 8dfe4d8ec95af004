// Sky: the ghost form. Each block is read whole before anything of it is applied.
#include "terrain/sky.h"

#include "console/simEvent.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "sim/netConnection.h"

namespace {

// Carries the sky's state from the server object to its ghosts. packUpdate writes the parent's
// part and then eight optional blocks, each behind a flag bit; unpackUpdate reads them in the same
// order, so any change to one must be mirrored in the other. A block is read into locals, checked
// with cutShort and only then stored, after which the matching set-up method is run. A failed
// block ends the update, but blocks applied before it stay applied.
void skyNetworkWriteByte(BitStream* stream, bool value) {
    stream->write(U8(value ? 1 : 0));
}

bool skyNetworkReadByte(BitStream* stream) {
    U8 value = 0;
    stream->read(&value);
    return value != 0;
}

// Alpha is not sent, so the receiver keeps its own.
void writeRgb(BitStream* stream, const ColorF& color) {
    stream->write(color.red);
    stream->write(color.green);
    stream->write(color.blue);
}

void readRgb(BitStream* stream, ColorF& color) {
    stream->read(&color.red);
    stream->read(&color.green);
    stream->read(&color.blue);
}

bool cutShort(BitStream* stream) {
    // A single test after a block's last read covers all reads of that block.
    if (stream->hasError()) {
        NetConnection::setPacketErrorAt(__FILE__, __LINE__);
        return true;
    }
    return false;
}

} // namespace

U32 Sky::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    const U32 remaining = Parent::packUpdate(connection, mask, stream);
    const bool init = (mask & InitMask) != 0;
    if (stream->writeBool(init)) {
        stream->writeSizedString(mMaterialListName ? mMaterialListName : "");
        writeRgb(stream, mFogColor);
        // The count goes ahead of the records because the reader needs it to know how many follow.
        stream->write(mNumFogVolumes);
        skyNetworkWriteByte(stream, mUseSkyTextures);
        skyNetworkWriteByte(stream, mRenderBottomTexture);
        writeRgb(stream, mSolidFillColor);
        skyNetworkWriteByte(stream, mWindEffectPrecipitation);
        stream->writeBool(mNoRenderBans);
        for (U32 i = 0; i < mNumFogVolumes; ++i) {
            stream->write(mFogVolumes[i].visibleDistance);
            stream->write(mFogVolumes[i].minHeight);
            stream->write(mFogVolumes[i].maxHeight);
            writeRgb(stream, mFogVolumes[i].color);
            skyNetworkWriteByte(stream, mStormFog[i].fogStorm);
        }
        for (U32 i = 0; i < CloudLayerCount; ++i) {
            stream->writeSizedString(mCloudText[i] ? mCloudText[i] : "");
            stream->write(mCloudHeightPer[i]);
            stream->write(mCloudSpeed[i]);
        }
        stream->writePoint3F(mWindVelocity);
        stream->write(mStormFogVolume);
        // The time already elapsed is sent instead of the start time, so the receiver can place
        // the storm on its own clock. A storm of 5 seconds begun 2000 ms ago gives 2.0 < 5 and is
        // sent as running; a duration of 0 never is.
        const U32 elapsed = Sim::currentTime() - mStormFogStartTime;
        if (stream->writeBool(F32(elapsed) * 0.001f < mStormFogDuration)) {
            stream->write(mStormFogStartPercentage);
            stream->write(mStormFogDuration);
            stream->write(mStormFogDirection);
            stream->write(elapsed);
            stream->write(mStormFogTarget);
            // Logged in steps of 32 ms: 2000 ms is 62.5 steps.
            Con::logInfo("WRITE OFFSET: %f", F32(elapsed) / StepMs);
        }
    }
    if (stream->writeBool((mask & CloudsVisibleMask) != 0)) {
        skyNetworkWriteByte(stream, mCloudsVisible);
    }
    if (stream->writeBool((mask & StormFogOnMask) != 0 && !init)) {
        skyNetworkWriteByte(stream, mStormFogOn);
    }
    if (stream->writeBool((mask & VisibilityMask) != 0)) {
        stream->write(mVisibleDistance);
        stream->write(mFogDistance);
    }
    if (stream->writeBool((mask & StormCloudsMask) != 0)) {
        // Only state and duration are sent; the client works out the speeds from its own radius
        // and layer count.
        stream->write(mStormCloudsState);
        stream->write(mStormCloudsDuration);
    }
    // The init block already carries the volume and any running storm, so sending this too would
    // start the storm afresh on the client.
    if (stream->writeBool((mask & StormFogMask) != 0 && !init)) {
        stream->write(mStormFogTarget);
        stream->write(mStormFogDuration);
        stream->write(mStormFogVolume);
        // Stamped as the block is written, so the elapsed time in a later init block is measured
        // from here.
        mStormFogStartTime = Sim::currentTime();
    }
    if (stream->writeBool((mask & RealFogMask) != 0)) {
        stream->write(mRealFog);
        stream->write(mRealFogHigh);
        stream->write(mRealFogLow);
        stream->write(mRealFogSpeed);
    }
    if (stream->writeBool((mask & WindMask) != 0)) {
        stream->writePoint3F(mWindVelocity);
    }
    return remaining;
}

// Reads the fields in exactly the order packUpdate writes them, holding them in locals until the
// whole block has proved readable.
bool Sky::readInitBlock(BitStream* stream) {
    StringTableEntry materialList = stream->readInternedString(false);
    ColorF fogColor = mFogColor;
    readRgb(stream, fogColor);
    U32 count = 0;
    stream->read(&count);
    // Three records follow at most; a larger count is a forged or broken packet.
    if (count > MaxFogVolumes) {
        NetConnection::setPacketErrorAt(__FILE__, __LINE__);
        return false;
    }
    const bool useTextures = skyNetworkReadByte(stream);
    const bool renderBottom = skyNetworkReadByte(stream);
    ColorF solid = mSolidFillColor;
    readRgb(stream, solid);
    const bool windPrecipitation = skyNetworkReadByte(stream);
    const bool noBans = stream->readBool();
    FogVolume volumes[MaxFogVolumes];
    bool fogStorm[MaxFogVolumes] = {};
    for (U32 i = 0; i < MaxFogVolumes; ++i) {
        // Starting from the current records keeps what is not sent, such as the colour's alpha,
        // when whole records are copied back below.
        volumes[i] = mFogVolumes[i];
    }
    for (U32 i = 0; i < count; ++i) {
        stream->read(&volumes[i].visibleDistance);
        stream->read(&volumes[i].minHeight);
        stream->read(&volumes[i].maxHeight);
        readRgb(stream, volumes[i].color);
        fogStorm[i] = skyNetworkReadByte(stream);
    }
    StringTableEntry cloudText[CloudLayerCount];
    F32 heights[CloudLayerCount];
    F32 speeds[CloudLayerCount];
    for (U32 i = 0; i < CloudLayerCount; ++i) {
        cloudText[i] = stream->readInternedString(false);
        stream->read(&heights[i]);
        stream->read(&speeds[i]);
    }
    Point3F wind;
    stream->readPoint3F(&wind);
    S32 volumeIndex = -1;
    stream->read(&volumeIndex);
    const bool running = stream->readBool();
    F32 start = 0.0f;
    F32 duration = 0.0f;
    S32 direction = 1;
    U32 elapsed = 0;
    F32 target = 0.0f;
    if (running) {
        stream->read(&start);
        stream->read(&duration);
        stream->read(&direction);
        stream->read(&elapsed);
        stream->read(&target);
    }
    if (cutShort(stream)) {
        return false;
    }

    mMaterialListName = materialList;
    // The result is not tested: a list that cannot be loaded leaves the ghost without cloud
    // layers, but the rest of the block still applies.
    loadMaterialList();
    mFogColor.red = fogColor.red;
    mFogColor.green = fogColor.green;
    mFogColor.blue = fogColor.blue;
    mNumFogVolumes = count;
    mUseSkyTextures = useTextures;
    mRenderBottomTexture = renderBottom;
    mSolidFillColor.red = solid.red;
    mSolidFillColor.green = solid.green;
    mSolidFillColor.blue = solid.blue;
    mWindEffectPrecipitation = windPrecipitation;
    mNoRenderBans = noBans;
    for (U32 i = 0; i < count; ++i) {
        mFogVolumes[i] = volumes[i];
        mStormFog[i].fogStorm = fogStorm[i];
    }
    for (U32 i = 0; i < CloudLayerCount; ++i) {
        mCloudText[i] = cloudText[i];
        mCloudHeightPer[i] = heights[i];
        mCloudSpeed[i] = speeds[i];
    }
    // Has to follow the colours, volumes and cloud fields, since it passes the cloud values to the
    // layers and hands the fog to the scene graph.
    setupClouds();
    setWindVelocity(wind);
    mStormFogVolume = volumeIndex;
    if (running) {
        mStormFogStartPercentage = start;
        mStormFogDuration = duration;
        mStormFogDirection = direction;
        mStormFogTarget = target;
        // The storm's values are stored first, as this call is given only the current time and the
        // time elapsed.
        catchUpStormFog(Sim::currentTime(), elapsed);
    }
    return true;
}

void Sky::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    // After a failed init block the stream's position means nothing, so the later flags are not
    // read.
    if (stream->readBool() && !readInitBlock(stream)) {
        return;
    }
    if (stream->readBool()) {
        const bool visible = skyNetworkReadByte(stream);
        if (cutShort(stream)) {
            return;
        }
        mCloudsVisible = visible;
    }
    if (stream->readBool()) {
        const bool on = skyNetworkReadByte(stream);
        if (cutShort(stream)) {
            return;
        }
        applyStormFogOn(on);
    }
    if (stream->readBool()) {
        F32 visible = 0.0f;
        F32 fog = 0.0f;
        stream->read(&visible);
        stream->read(&fog);
        if (cutShort(stream)) {
            return;
        }
        mVisibleDistance = visible;
        mFogDistance = fog;
        // Computes the sky box again and hands the new distances to the scene graph.
        setupClouds();
    }
    if (stream->readBool()) {
        S32 state = 0;
        F32 duration = 0.0f;
        stream->read(&state);
        stream->read(&duration);
        if (cutShort(stream)) {
            return;
        }
        mStormCloudsState = state;
        mStormCloudsDuration = duration;
        // A duration of 0 stores the state but starts no storm, and it would otherwise be a
        // divisor below.
        if (duration > 0.0f) {
            const F32 n = F32(mNumCloudLayers);
            // With 3 layers, a radius of 100 and a duration of 10, the storm speed is 4 * 2 * 100
            // / (10 * 32) = 2.5 and the fade speed 3 * 4 / 320 = 0.0375. Longer storms therefore
            // move and fade more slowly.
            mStormSpeed = (n + 1.0f) * 2.0f * mRadius / (duration * StepMs);
            if (mNumCloudLayers > 0) {
                mFadeSpeed = n * (n + 1.0f) / (duration * StepMs);
            }
            startStormClouds();
        }
    }
    if (stream->readBool()) {
        F32 target = 0.0f;
        F32 duration = 0.0f;
        S32 volume = -1;
        stream->read(&target);
        stream->read(&duration);
        stream->read(&volume);
        if (cutShort(stream)) {
            return;
        }
        // On a client the start slot holds the running storm's target.
        mStormFogStartPercentage = target;
        mStormFogDuration = duration;
        mStormFogVolume = volume;
        // A duration of 0 only stores the values. Otherwise the clock is set to the present before
        // the start, so the storm advances from now and not from an older step.
        if (duration != 0.0f) {
            mStormFogClock = Sim::currentTime();
            mStormFogClockSet = true;
            startStormFog();
        }
    }
    if (stream->readBool()) {
        S32 enable = 0;
        F32 high = 0.0f;
        F32 low = 0.0f;
        F32 speed = 0.0f;
        stream->read(&enable);
        stream->read(&high);
        stream->read(&low);
        stream->read(&speed);
        if (cutShort(stream)) {
            return;
        }
        applyRealFog(enable, high, low, speed);
    }
    if (stream->readBool()) {
        Point3F wind;
        stream->readPoint3F(&wind);
        if (cutShort(stream)) {
            return;
        }
        // On a ghost this also replaces the process-wide wind, without marking anything for
        // sending.
        setWindVelocity(wind);
    }
}
