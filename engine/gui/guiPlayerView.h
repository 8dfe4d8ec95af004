// GuiPlayerView: the avatar preview of a dialog. It draws one avatar shape, retextured with
// a skin and holding the weapon its body type carries, in front of its own orbit camera;
// a left drag turns the model, a right drag moves the camera nearer or farther.
#pragma once

#include "gui/guiTSControl.h"

#include <memory>

class TSShapeInstance;

class GuiPlayerView : public GuiTSCtrl {
public:
    DECLARE_CONOBJECT(GuiPlayerView, GuiTSCtrl);

    enum DragMode : S32 { DragNone = 0, DragRotate = 1, DragZoom = 2 };

    static constexpr F32 NearPlane = 0.1f;
    static constexpr F32 FarPlane = 2100.0f;
    static constexpr F32 FieldOfView = 0.8975979f;
    static constexpr F32 MaxOrbitDistance = 5.0f;
    static constexpr U32 MaxMaterialName = 199;

    GuiPlayerView();
    ~GuiPlayerView() override;

    bool onWake() override;
    void onMouseDown(const GuiEvent& event) override;
    void onMouseUp(const GuiEvent& event) override;
    void onMouseDragged(const GuiEvent& event) override;
    void onRightMouseDown(const GuiEvent& event) override;
    void onRightMouseUp(const GuiEvent& event) override;
    void onRightMouseDragged(const GuiEvent& event) override;
    bool queryCamera(CameraQuery* query) override;
    void drawWorld(const RectI& updateRect) override;

    // Loads the avatar shape with the skin and its weapon; an unknown shape empties the view.
    void setPlayerModel(const char* shape, const char* skin);
    // Kept when 0 <= index <= 6; the preview plays no animation.
    void setSequence(S32 index);

    // The weapon shape carried by the avatar shape of that name.
    static const char* weaponShapeFor(const char* shape);
    // The material name with "base." replaced by skin and a dot; false when the name is 5
    // characters or less, holds no "base." or the result would exceed MaxMaterialName.
    static bool skinnedMaterialName(const char* material, const char* skin, char* out,
                                    U32 outSize);

    DragMode dragMode() const { return mDragMode; }
    const Point3F& rotation() const { return mRotation; }
    F32 orbitDistance() const { return mOrbitDistance; }
    F32 modelRadius() const { return mModelRadius; }
    const Point3F& orbitCentre() const { return mOrbitCentre; }
    const Point3F& cameraPos() const { return mCameraPos; }
    S32 sequenceIndex() const { return mSequenceIndex; }
    S32 modelMountNode() const { return mModelMountNode; }
    S32 weaponMountNode() const { return mWeaponMountNode; }
    TSShapeInstance* modelInstance() const { return mModelInstance.get(); }
    TSShapeInstance* weaponInstance() const { return mWeaponInstance.get(); }

    // Where the weapon's mount point meets the avatar's mount node; false without either.
    bool weaponTransform(Matrix44F& out) const;

private:
    // Gives each "base." material the skin's texture from the folder, or its own.
    void applySkin(const char* skin, const char* folder);

    DragMode mDragMode = DragNone;
    std::unique_ptr<TSShapeInstance> mModelInstance;
    std::unique_ptr<TSShapeInstance> mWeaponInstance;
    Point3F mCameraPos;
    Matrix44F mCameraMatrix{false};
    Point3F mRotation;
    Point3F mOrbitCentre;
    F32 mModelRadius = 0.0f;
    F32 mOrbitDistance = 0.0f;
    S32 mWeaponMountNode = -1;
    S32 mModelMountNode = -1;
    S32 mSequenceIndex = 0;
    Point2I mLastMouse;
};
