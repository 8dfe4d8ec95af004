// fxLight: a light designers place in a mission. Each client's ghost adds a point light to
// the light manager whenever lights are gathered, with its colour, brightness, radius and
// offset fixed or animated by its fxLightData's letter keys; it may follow another object.
// The server object carries only the on switch, the editor icon size and the transform,
// and reaches every client.
//
// Ghost update, after the GameBase part: a flag (mask 0x1), then the transform, Enable as
// a byte and IconSize as a float.
#pragma once

#include "console/simObjectPtr.h"
#include "dgl/textureHandle.h"
#include "game/fxLightData.h"
#include "game/gameBase.h"
#include "sceneGraph/lightManager.h"

class ShapeBase;

class fxLight : public GameBase {
public:
    DECLARE_CONOBJECT(fxLight, GameBase);

    enum fxLightMask : U32 {
        StateMask = 0x1,
        AttachMask = 0x2,
    };
    static constexpr const char* IconTextureName = "common/lighting/fxlighticon.png";

    // The real-time millisecond clock the animation runs on; null restores the platform's.
    typedef U32 (*MillisecondClock)();
    static void setClock(MillisecondClock clock);

    fxLight();
    ~fxLight() override;
    static void registerFields();

    bool onAdd() override;
    void onRemove() override;
    void inspectPostApply() override;
    void onDeleteNotify(SimObject* object) override;
    void registerLights(LightManager* manager, bool lightingScene) override;
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    bool onNewDataBlock(GameBaseData* dataBlock) override;
    void tick(const MoveCommand* move) override { Parent::tick(move); }
    bool queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32 startZone,
                           bool modifyBaseState) override;
    void renderImage(SceneRenderPass* pass, SceneRenderImage* image) override;

    // ---- Flare (fxLightFlare.cpp) ----
    // The flare, or while editing the icon of a light without one, facing the camera.
    virtual void renderObject(SceneRenderPass* pass);
    // Whether the line from the camera to the point is clear, ignoring the object given.
    bool isFlareVisible(const Point3F& point, SceneObject* ignore);
    // The flare's half-size at this distance from the camera before fading.
    F32 flareHalfSize(F32 distance) const;
    F32 flareVisibility() const { return mFlareVisibility; }
    // Shared with the lens-flare sun: the flare blend function of a blend mode, logging the
    // message given for an invalid one.
    static void applyFlareBlend(S32 blendMode, const char* invalidMessage);
    // Pushes the pass's projection and a modelview at position, turned to face the camera;
    // popFacingMatrices restores both.
    static void pushFacingMatrices(SceneRenderPass* pass, const Matrix44F& transform,
                                   const Point3F& position);
    static void popFacingMatrices();
    // The textured quad of half-size half in the x-z plane, turned by degrees about y.
    static void drawFlareQuad(F32 half, F32 degrees);

    // Recomputes the object box around the current offset.
    virtual void updateLightBox();

    void setEnable(bool enable);
    bool getEnable() const { return mEnable; }
    // Key counts and steps, channel clocks and stamps afresh; repairs the datablock's
    // flare distances and blend mode.
    void reset();
    // Advances every animated channel to now and places the light.
    void updateAnimation();
    // Stores the name as the datablock's flare bitmap; the client loads it.
    void loadFlareTexture(const char* name);
    // The light ticks after the object and follows it once a subclass sends it.
    void attachToObject(const char* name);
    void detachFromObject();

    fxLightData* lightData() const { return mLightData; }
    const ColorF& currentColour() const { return mCurrentColour; }
    F32 currentBrightness() const { return mCurrentBrightness; }
    F32 currentRadius() const { return mCurrentRadius; }
    F32 currentRotation() const { return mCurrentRotation; }
    const Point3F& currentOffset() const { return mCurrentOffset; }
    const Point3F& lightPosition() const { return mLightPosition; }
    const LightDescription& lightDescription() const { return mLight; }
    F32 getIconSize() const { return mIconSize; }
    const TextureHandle& flareTexture() const { return mFlareTexture; }
    const TextureHandle& iconTexture() const { return mIconTexture; }
    bool isAttached() const { return mAttached; }
    GameBase* attachedObject() const { return mAttachedObject.getObject(); }
    bool isAttachPending() const { return mAttachPending; }
    bool isAttachSent() const { return mAttachSent; }

    // Multiplies brightness for whoever drives the light (the effects pack's fades).
    F32 fadeAmount = 1.0f;

protected:
    static U32 clockNow();
    // The light position and transform from the attached object's.
    void followAttachedObject();

    fxLightData* mLightData = nullptr;
    bool mEnable = true;
    F32 mIconSize = 1.0f;
    TextureHandle mFlareTexture;
    TextureHandle mIconTexture;

    ColorF mCurrentColour = ColorF(0.0f, 0.0f, 0.0f, 1.0f);
    F32 mCurrentBrightness = 0.0f;
    F32 mCurrentRadius = 0.0f;
    Point3F mLightPosition = Point3F(0.0f, 0.0f, 0.0f);
    Point3F mCurrentOffset = Point3F(0.0f, 0.0f, 0.0f);
    F32 mCurrentRotation = 0.0f;

    // Colour, brightness, radius, offset and rotation, in that order.
    enum Channel : U32 {
        ColourChannel,
        BrightnessChannel,
        RadiusChannel,
        OffsetChannel,
        RotationChannel,
        ChannelCount
    };
    F32 mClock[ChannelCount] = {};
    F32 mStep[ChannelCount] = {};
    // Red, green, blue, brightness, radius, offset and rotation keys.
    enum KeyString : U32 {
        RedKeys,
        GreenKeys,
        BlueKeys,
        BrightnessKeys,
        RadiusKeys,
        OffsetKeys,
        RotationKeys,
        KeyStringCount
    };
    U32 mKeyCount[KeyStringCount] = {};
    U32 mAnimationStamp = 0;

    bool mAttached = false;
    SimObjectPtr<GameBase> mAttachedObject;
    bool mAttachPending = false;
    bool mAttachSent = false;
    S32 mMountPoint = 0;
    Matrix44F mLocalMountMatrix = Matrix44F(false);

    LightDescription mLight;

    U32 mRenderStampMs = 0;
    F32 mFlareVisibility = 0.0f; // 0 hidden .. 1 fully shown
    U32 mLastRenderKey = 0;

private:
    void computeKeySteps();
    void animateColour(F32 seconds);
};
