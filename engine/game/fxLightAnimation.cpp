// fxLight's animation: each gathering advances the animated channels by the real time
// since the last and places the light, following its attached object when it has one.
#include "game/fxLight.h"
#include "game/fxLightKeys.h"

namespace {

// Turns elapsed real time into the light's current colour, brightness, radius, rotation and
// position. updateAnimation measures the seconds since its last call, advances the animated
// channels and looks up their values from the keys, while the other channels take fixed values.
// The order counts: colour is rebuilt before brightness is multiplied into it, and the base
// position is found before the offset is added. Counts and steps are those cached by reset, which
// must have run for the present datablock.
constexpr F32 MinChannelTime = 0.1f;

} // namespace

// Uses the animated colour only when all three components have keys; if one has none, the whole
// colour falls back to the datablock's fixed one. With singleColourKeys the red string serves all
// three, each still with its own minimum and maximum, so green and blue may be empty.
void fxLight::animateColour(F32 seconds) {
    const fxLightData& data = *mLightData;
    bool evaluated[3] = {false, false, false};
    if (data.animColour) {
        const AnimKeyPlace at = advanceAnimChannel(mClock[ColourChannel], seconds,
                                                   data.colourTime, mStep[ColourChannel],
                                                   data.lerpColour);
        F32* components[3] = {&mCurrentColour.red, &mCurrentColour.green, &mCurrentColour.blue};
        const F32 minimum[3] = {data.minColour.red, data.minColour.green, data.minColour.blue};
        const F32 maximum[3] = {data.maxColour.red, data.maxColour.green, data.maxColour.blue};
        const StringTableEntry own[3] = {data.redKeys, data.greenKeys, data.blueKeys};
        const U32 ownCount[3] = {mKeyCount[RedKeys], mKeyCount[GreenKeys], mKeyCount[BlueKeys]};
        F32 values[3] = {};
        for (U32 c = 0; c < 3; ++c) {
            const StringTableEntry keys = data.singleColourKeys ? data.redKeys : own[c];
            const U32 count = data.singleColourKeys ? mKeyCount[RedKeys] : ownCount[c];
            if (count != 0) {
                values[c] = animKeyValue(keys, count, at.i, at.j, at.f, minimum[c], maximum[c]);
                evaluated[c] = true;
            }
        }
        if (evaluated[0] && evaluated[1] && evaluated[2]) {
            for (U32 c = 0; c < 3; ++c) {
                *components[c] = values[c];
            }
        }
    }
    if (!(evaluated[0] && evaluated[1] && evaluated[2])) {
        mCurrentColour = data.colour;
    }
}

void fxLight::updateAnimation() {
    const U32 now = clockNow();
    // Unsigned subtraction survives the clock wrapping round: a stamp of 4294967290 and a now of 5
    // give 11 ms, or 0.011 seconds.
    const F32 seconds = F32(U32(now - mAnimationStamp)) * 0.001f;
    mAnimationStamp = now;
    if (!mLightData) {
        return;
    }
    fxLightData& data = *mLightData;
    // The minimum is written into the shared datablock itself, so the other lights using it get
    // the raised times too.
    for (F32* time : {&data.colourTime, &data.brightnessTime, &data.radiusTime,
                      &data.offsetTime, &data.rotationTime}) {
        if (*time < MinChannelTime) {
            *time = MinChannelTime;
        }
    }

    animateColour(seconds);

    F32 brightness = data.brightness;
    if (data.animBrightness) {
        const AnimKeyPlace at =
            advanceAnimChannel(mClock[BrightnessChannel], seconds, data.brightnessTime,
                               mStep[BrightnessChannel], data.lerpBrightness);
        // Without keys the fixed brightness stands, although the channel's clock has still moved
        // on.
        if (mKeyCount[BrightnessKeys] != 0) {
            brightness = animKeyValue(data.brightnessKeys, mKeyCount[BrightnessKeys], at.i,
                                      at.j, at.f, data.minBrightness, data.maxBrightness);
        }
    }
    mCurrentBrightness = brightness * fadeAmount;
    // Scaling in place relies on animateColour having just written unscaled components; otherwise
    // the brightness would compound from one update to the next. Alpha is left unscaled.
    mCurrentColour.red *= mCurrentBrightness;
    mCurrentColour.green *= mCurrentBrightness;
    mCurrentColour.blue *= mCurrentBrightness;

    mCurrentRadius = data.radius;
    if (data.animRadius) {
        const AnimKeyPlace at = advanceAnimChannel(mClock[RadiusChannel], seconds,
                                                   data.radiusTime, mStep[RadiusChannel],
                                                   data.lerpRadius);
        if (mKeyCount[RadiusKeys] != 0) {
            mCurrentRadius = animKeyValue(data.radiusKeys, mKeyCount[RadiusKeys], at.i, at.j,
                                          at.f, data.minRadius, data.maxRadius);
        }
    }

    mCurrentRotation = 0.0f;
    if (data.animRotation) {
        const AnimKeyPlace at = advanceAnimChannel(mClock[RotationChannel], seconds,
                                                   data.rotationTime, mStep[RotationChannel],
                                                   data.lerpRotation);
        // With no keys an animated rotation rests at minRotation, whereas brightness and radius
        // fall back to their fixed values.
        mCurrentRotation = mKeyCount[RotationKeys] == 0
                               ? data.minRotation
                               : animKeyValue(data.rotationKeys, mKeyCount[RotationKeys], at.i,
                                              at.j, at.f, data.minRotation, data.maxRotation);
    }

    if (mAttached) {
        followAttachedObject();
    }

    mCurrentOffset = Point3F(0.0f, 0.0f, 0.0f);
    // An attached light gets its base position from followAttachedObject instead.
    if (!mAttached) {
        mLightPosition = getPosition();
    }
    // The offset clock moves only when there are keys. One place in the key string then drives all
    // three axes, each with its own start and end.
    if (data.animOffsets && mKeyCount[OffsetKeys] != 0) {
        const AnimKeyPlace at = advanceAnimChannel(mClock[OffsetChannel], seconds,
                                                   data.offsetTime, mStep[OffsetChannel],
                                                   data.lerpOffset);
        const U32 count = mKeyCount[OffsetKeys];
        mCurrentOffset.x = animKeyValue(data.offsetKeys, count, at.i, at.j, at.f,
                                        data.startOffset.x, data.endOffset.x);
        mCurrentOffset.y = animKeyValue(data.offsetKeys, count, at.i, at.j, at.f,
                                        data.startOffset.y, data.endOffset.y);
        mCurrentOffset.z = animKeyValue(data.offsetKeys, count, at.i, at.j, at.f,
                                        data.startOffset.z, data.endOffset.z);
        mLightPosition = mLightPosition + mCurrentOffset;
    }

    // Comes last because the box is built around the offset just computed.
    updateLightBox();
}
