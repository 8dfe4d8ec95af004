// GuiSpeedometerHud: a heads-up dial that shows the speed of the vehicle the player drives:
// its bitmap, and over it a needle turning from minAngle to maxAngle as the speed goes from
// 0 to maxSpeed. While the player's control object is no vehicle nothing is drawn at all.
#pragma once

#include "gui/guiBitmapCtrl.h"
#include "math/mColor.h"
#include "math/mPoint.h"

class GuiSpeedometerHud : public GuiBitmapCtrl {
public:
    DECLARE_CONOBJECT(GuiSpeedometerHud, GuiBitmapCtrl);

    static void registerFields();
    void render(const Point2I& offset, const RectI& updateRect) override;

    // The needle's angle in degrees for a speed.
    F32 needleAngle(F32 speed) const;
    F32 lastSpeed() const { return mSpeed; }

private:
    F32 mSpeed = 0.0f;
    F32 mMaxSpeed = 100.0f;
    F32 mMinAngle = 200.0f;
    F32 mMaxAngle = 0.0f;
    ColorF mColor = ColorF(1.0f, 0.0f, 0.0f, 1.0f);
    Point2F mCenter = Point2F(0.0f, 0.0f);
    F32 mNeedleLength = 10.0f;
    F32 mNeedleWidth = 3.0f;
    F32 mTailLength = 5.0f;
};
