// GuiOrthoMapCtrl: a 2-D map whose children are markers tied to world objects through their
// "worldObject" field; each frame they move to where their object lies on the map, and bitmap
// markers turn with the object's heading and fade with its height against a reference object.
#pragma once

#include "gui/guiControl.h"
#include "math/mColor.h"
#include "math/mPoint.h"

class GuiBitmapCtrl;
class SceneObject;

class GuiOrthoMapCtrl : public GuiControl {
public:
    DECLARE_CONOBJECT(GuiOrthoMapCtrl, GuiControl);
    static void registerFields();

    GuiOrthoMapCtrl();

    void render(const Point2I& offset, const RectI& updateRect) override;

    void setReferenceObject(S32 id) { mReferenceId = id; }
    // The reference's id, 0 when it names no scene object.
    S32 getReferenceObject() const;

private:
    void placeChild(GuiControl* child, SceneObject* object, SceneObject* reference);
    void modulate(GuiBitmapCtrl* bitmap, F32 height) const;

    Point3F mUpperLeft;
    Point3F mUpperRight;
    Point3F mLowerLeft;
    Point3F mUnitAltitudeOffset;
    ColorF mFarAboveColor;
    F32 mFarAboveDistance = 6.0f;
    ColorF mFarBelowColor;
    F32 mFarBelowDistance = -6.0f;
    F32 mNearDistance = 1.0f;
    S32 mReferenceId = 0;
};
