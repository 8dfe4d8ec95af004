// Gui3DProjectionCtrl: pins itself to a point of the world, usually on an attached object,
// projected through the nearest 3-D view among its ancestors; hidden when the point is
// behind the camera, out of range or when it has nothing to show.
#pragma once

#include "console/simObjectPtr.h"
#include "gui/guiControl.h"
#include "math/mPoint.h"

class GuiTSCtrl;
class Player;
class SceneObject;

class Gui3DProjectionCtrl : public GuiControl {
public:
    DECLARE_CONOBJECT(Gui3DProjectionCtrl, GuiControl);
    Gui3DProjectionCtrl();
    ~Gui3DProjectionCtrl() override;
    static void registerFields();

    void render(const Point2I& offset, const RectI& updateRect) override;
    void beforeChildRender() override;
    bool onWake() override;
    void onSleep() override;
    void onDeleteNotify(SimObject* object) override;
    // Places the control at once, even where the range test would hide it.
    virtual void updatePosition();

    void setAttachedTo(SceneObject* object);
    SceneObject* getAttachedTo() const { return mAttachedObject.getObject(); }
    bool isInView() const { return mInView; }

private:
    void updateWorldPoint();
    void updateVisibility();
    void projectPoint();
    void placeAtPoint();

    Point3F mPointWorld;
    Point3F mOffsetObject;
    Point3F mOffsetWorld;
    Point2I mOffsetScreen;
    S32 mHAlign = 1;
    S32 mVAlign = 1;
    Point2I mUseEyePoint;
    bool mAutoDelete = true;
    F32 mWorldSluggishness = -1.0f;
    F32 mVisibleDist = 20.0f;

    GuiTSCtrl* mTSCtrl = nullptr;
    SimObjectPtr<SceneObject> mAttachedObject;
    SimObjectPtr<Player> mAttachedPlayer;
    Point2I mProjectedPoint;
    bool mInView = false;
};
