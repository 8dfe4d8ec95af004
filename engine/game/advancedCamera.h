// AdvancedCamera: the scripted camera placed each frame relative to a player object and an
// optional target in one of six modes, gliding to its wanted place; and its datablock.
#pragma once

#include "console/simObjectPtr.h"
#include "game/shapeBase.h"
#include "game/shapeBaseData.h"
#include "math/mPoint.h"

// Declares the camera's shared tuning values and the camera object that works from them. The
// datablock supplies starting offsets, zoom and declination limits and damping; the camera keeps
// its own copies, which its setters change without touching the datablock. Script picks a mode and
// the objects to follow, and advanceFrame does the placing from the private state. Angles are held
// in radians, while declination limits and steering velocities are in degrees.
class AdvancedCameraData : public ShapeBaseData {
public:
    DECLARE_CONOBJECT(AdvancedCameraData, ShapeBaseData);

    static void registerFields();
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;

    Point3F lookAtOffset{0.0f, 0.0f, 2.0f};
    Point3F thirdPersonOffset{0.0f, -2.0f, 2.0f};
    // Added along world axes, so it does not turn with the player, unlike the third-person and
    // orbit offsets.
    Point3F godViewOffset{0.0f, -10.0f, 10.0f};
    F32 maxTerrainDiff = 2.0f;
    Point3F orbitOffset{0.0f, 0.0f, 5.0f};
    // x is the minimum and y the maximum, here and in the declination pair.
    Point2F orbitMinMaxZoom{1.0f, 1000.0f};
    Point2F orbitMinMaxDeclination{10.0f, 100.0f}; // degrees from straight up
    F32 damping = 0.25f;
};

class AdvancedCamera : public ShapeBase {
public:
    DECLARE_CONOBJECT(AdvancedCamera, ShapeBase);

    // Modes as script and the control state number them.
    enum Mode : S32 {
        // Stands at the static position and keeps turning to the player.
        TrackMode = 0,
        GodViewMode = 1,
        ThirdPersonMode = 2,
        ThirdPersonTargetMode = 3,
        OrbitMode = 4,
        // Glides to the static position and keeps the last rotation; it needs no player.
        StaticMode = 5,
    };
    enum AdvancedCameraMask : U32 {
        // Starts at the parent's first free bit so that the two sets of flags cannot collide; a
        // derived class continues from NextFreeMask.
        PositionMask = ShapeBase::NextFreeMask,
        NextFreeMask = PositionMask << 1,
    };
    // Three bits hold 0 to 7, enough for the six modes; a mode above 7 would need more.
    static constexpr U32 ModeBits = 3;
    static constexpr U32 TerrainMask = 4 | 8;

    AdvancedCamera();

    U32 nextFreeMask() const override { return NextFreeMask; }
    bool onAdd() override;
    void onRemove() override;
    bool onNewDataBlock(GameBaseData* dataBlock) override;
    void onDeleteNotify(SimObject* object) override;
    void onEditorEnable() override;
    void onEditorDisable() override;
    void cameraScopeQuery(NetConnection* connection, CameraScopeQuery* query) override;
    // Empty because advanceFrame does the whole placement each frame, leaving nothing to blend
    // between ticks.
    void blendTicks(F32 fraction) override {}
    void advanceFrame(F32 seconds) override;
    void getCameraTransform(F32* zoomPosition, Matrix44F* transform) override;
    F32 getDamageFlash() const override;
    F32 getWhiteOut() const override;
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    void writeControlState(GameConnection* connection, BitStream* stream) override;
    void readControlState(GameConnection* connection, BitStream* stream) override;

    // False, with its error logged, when the mode lacks the objects it needs.
    bool setMode(S32 mode);
    // Null empties the slot. The mode is not checked again when an object changes.
    void setPlayerObject(GameBase* object);
    void setTargetObject(GameBase* object);
    // This and the other tuning setters last only if called after onAdd, which loads the
    // datablock's values over them.
    void setLookAtOffset(const Point3F& offset) { mLookAtOffset = offset; }
    void setThirdPersonOffset(const Point3F& offset) { mThirdPersonOffset = offset; }
    void setGodViewOffset(const Point3F& offset) { mGodViewOffset = offset; }
    void setOrbitOffset(const Point3F& offset) { mOrbitOffset = offset; }
    void setOrbitMinMaxZoom(F32 minimum, F32 maximum);
    void setOrbitMinMaxDeclination(F32 minimum, F32 maximum);
    void setStaticPosition(const Point3F& position) { mStaticPosition = position; }
    void setFollowTerrain(bool on) { mFollowTerrain = on ? 1 : 0; }
    void setVerticalFreedom(bool on) { mVerticalFreedom = on ? 1 : 0; }
    void setDamping(F32 damping) { mDamping = damping; }

    // Glides from the current position towards wanted and turns to the look-at point.
    void moveTowards(const Point3F& wanted);
    // Takes the orbit steering from the "$advCamera::" globals and resets them.
    void updateOrbitInput(F32 seconds);
    // Keeps the wanted point near the third-person height above the ground below it.
    Point3F followTerrain(const Point3F& position);

    S32 mode() const { return mMode; }
    Point3F getPosition() const { return SceneObject::getPosition(); }
    const Point3F& getRotation() const { return mRotation; }
    GameBase* playerObject() const { return mPlayer.getObject(); }
    GameBase* targetObject() const { return mTarget.getObject(); }
    const Point3F& lookAtOffset() const { return mLookAtOffset; }
    const Point3F& thirdPersonOffset() const { return mThirdPersonOffset; }
    const Point3F& godViewOffset() const { return mGodViewOffset; }
    const Point3F& orbitOffset() const { return mOrbitOffset; }
    const Point3F& staticPosition() const { return mStaticPosition; }
    F32 azimuth() const { return mAzimuth; }
    F32 declination() const { return mDeclination; }
    F32 zoom() const { return mZoom; }
    bool followsTerrain() const { return mFollowTerrain == 1; }
    bool hasVerticalFreedom() const { return mVerticalFreedom != 0; }

private:
    // Both object slots must be changed through this, or the tick order and delete watch no longer
    // match them.
    void relink(SimObjectPtr<GameBase>& slot, GameBase* object);
    Point3F wantedPosition();
    bool lookAtPoint(Point3F& out);
    void readControlObjects(GameConnection* connection, BitStream* stream);

    // Null until a datablock of the right type arrives; onAdd refuses to run without it.
    AdvancedCameraData* mCameraData = nullptr;
    Point3F mStaticPosition;
    // Radians, with the negated pitch in x and the yaw in z.
    Point3F mRotation;
    F32 mZoom = 10.0f;
    // 45 degrees from straight up; the azimuth below starts at 90 degrees.
    F32 mDeclination = 0.78539816f;
    F32 mAzimuth = 1.57079633f;
    // Replaced by the datablock's damping in onAdd.
    F32 mDamping = 0.6f;
    SimObjectPtr<GameBase> mPlayer;
    SimObjectPtr<GameBase> mTarget;
    S32 mMode = ThirdPersonMode;
    U8 mFollowTerrain = 0;
    U8 mVerticalFreedom = 0;
    Point3F mGodViewOffset;
    Point3F mThirdPersonOffset;
    Point3F mLookAtOffset;
    Point3F mOrbitOffset;
    // The limits are all zero until onAdd copies the real ones.
    F32 mOrbitMinZoom = 0.0f;
    F32 mOrbitMaxZoom = 0.0f;
    F32 mOrbitMinDeclination = 0.0f; // degrees
    F32 mOrbitMaxDeclination = 0.0f; // degrees
    // The velocities hold the change made per frame, in degrees for yaw and pitch and in distance
    // for zoom, and shrink by the damping.
    F32 mYawVelocity = 0.0f;
    F32 mPitchVelocity = 0.0f;
    F32 mZoomVelocity = 0.0f;
};
