// fxSunLight: a sun drawn as two camera-facing flares far out along an azimuth and an
// elevation around the camera, both of constant size on screen: the remote flare always,
// depth-tested, the local flare over everything while the line from the camera is clear.
// Colour, brightness, rotation, size, azimuth and elevation may be animated by letter-key
// strings; the sun may follow the scene's sun light. No datablock: every field is sent.
//
// fxSunLight.cpp holds its fields, life, reset, animation and ghost update;
// fxSunLightMethods.cpp its setters; fxSunLightRender.cpp the drawing.
//
// Ghost update, after the SceneObject part: a flag (mask 0x2), then every field but
// LockToRealSun.
#pragma once

#include "dgl/textureHandle.h"
#include "core/stringTable.h"
#include "math/mColor.h"
#include "sim/sceneObject.h"

// The fields of a sun, every one sent in its ghost update: a block of its own, so that an
// update is read whole into a copy and applied only when it reads cleanly.
struct fxSunLightState {
    // Colour, brightness, rotation, size, azimuth and elevation.
    enum Channel : U32 { ColourChannel, BrightnessChannel, RotationChannel, SizeChannel,
                         AzimuthChannel, ElevationChannel, ChannelCount };
    // Red, green, blue, brightness, rotation, size, azimuth and elevation keys.
    enum KeyString : U32 { RedKeys, GreenKeys, BlueKeys, BrightnessKeys, RotationKeys,
                           SizeKeys, AzimuthKeys, ElevationKeys, KeyStringCount };
    enum BlendModes : S32 {
        BlendAdditive = 0,
        BlendAlpha = 1,
        BlendPureAdditive = 2,
    };

    bool enable = true;
    StringTableEntry localFlareBitmap;
    StringTableEntry remoteFlareBitmap;
    F32 sunAzimuth = 0.0f;
    F32 sunElevation = 30.0f;
    bool lockToRealSun = true;
    bool flareTP = true;
    ColorF colour = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
    F32 brightness = 1.0f;
    F32 flareSize = 1.0f;
    F32 fadeTime = 0.1f;
    S32 blendMode = BlendAdditive;
    bool animColour = false;
    bool animBrightness = false;
    bool animRotation = false;
    bool animSize = false;
    bool animAzimuth = false;
    bool animElevation = false;
    bool lerpColour = true;
    bool lerpBrightness = true;
    bool lerpRotation = true;
    bool lerpSize = true;
    bool lerpAzimuth = true;
    bool lerpElevation = true;
    bool linkFlareSize = false;
    bool singleColourKeys = true;
    ColorF minColour = ColorF(0.0f, 0.0f, 0.0f, 1.0f);
    ColorF maxColour = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
    F32 minBrightness = 0.0f;
    F32 maxBrightness = 1.0f;
    F32 minRotation = 0.0f;
    F32 maxRotation = 359.0f;
    F32 minSize = 0.5f;
    F32 maxSize = 1.0f;
    F32 minAzimuth = 0.0f;
    F32 maxAzimuth = 359.0f;
    F32 minElevation = -30.0f;
    F32 maxElevation = 210.0f;
    StringTableEntry keys[KeyStringCount];
    F32 times[ChannelCount] = {5.0f, 5.0f, 5.0f, 5.0f, 5.0f, 5.0f};
};

class fxSunLight : public SceneObject, public fxSunLightState {
public:
    DECLARE_CONOBJECT(fxSunLight, SceneObject);

    enum fxSunLightMask : U32 {
        StateMask = 0x2,
    };
    static constexpr const char* DefaultFlare = "common/lighting/corona";

    fxSunLight();
    ~fxSunLight() override;
    static void registerFields();

    bool onAdd() override;
    void onRemove() override;
    void inspectPostApply() override;
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    bool queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32 startZone,
                           bool modifyBaseState) override;
    void renderImage(SceneRenderPass* pass, SceneRenderImage* image) override;

    void setFlareBitmaps(const char* local, const char* remote);
    void reset();
    void animateSun(F32 seconds);
    // The flare position from the azimuth and elevation around the camera position.
    void placeFlare(F32 azimuthDegrees, F32 elevationDegrees, const Point3F& camera);
    bool isFlareVisible(const Point3F& point);
    // A setter's change: sent from the server, only stored on a ghost.
    void markStateChanged();

    // ---- Drawing (fxSunLightRender.cpp) ----
    void renderFlare(SceneRenderPass* pass, bool local);
    void followRealSun();

    const Point3F& flarePosition() const { return mFlarePosition; }
    const ColorF& currentColour() const { return mCurrentColour; }
    F32 currentRotation() const { return mCurrentRotation; }
    F32 currentSize() const { return mCurrentSize; }
    F32 currentAzimuth() const { return mCurrentAzimuth; }
    F32 currentElevation() const { return mCurrentElevation; }
    F32 flareVisibility() const { return mFlareVisibility; }
    U32 keyCount(KeyString keys) const { return mKeyCount[keys]; }
    F32 keyStep(Channel channel) const { return mStep[channel]; }
    const TextureHandle& localFlareTexture() const { return mLocalFlareTexture; }
    const TextureHandle& remoteFlareTexture() const { return mRemoteFlareTexture; }


private:
    void animateColour(F32 seconds);
    // One channel's value between its extents, or fallback when it has no keys.
    F32 animateChannel(Channel channel, KeyString keyString, F32 seconds, bool lerp,
                       F32 minimum, F32 maximum, F32 fallback);

    TextureHandle mLocalFlareTexture;
    TextureHandle mRemoteFlareTexture;
    F32 mFrameSeconds = 0.0f;
    U32 mTimeStampMs = 0;
    F32 mFlareVisibility = 0.0f;
    Point3F mFlarePosition = Point3F(0.0f, 0.0f, 0.0f);
    ColorF mCurrentColour = ColorF(0.0f, 0.0f, 0.0f, 1.0f);
    F32 mCurrentBrightness = 0.0f;
    F32 mCurrentRotation = 0.0f;
    F32 mCurrentSize = 0.0f;
    F32 mCurrentAzimuth = 0.0f;
    F32 mCurrentElevation = 0.0f;
    F32 mClock[ChannelCount] = {};
    F32 mStep[ChannelCount] = {};
    U32 mKeyCount[KeyStringCount] = {};
    U32 mLastRenderKey = 0;
};
