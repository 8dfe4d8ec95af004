// GuiCrossHairHud: the crosshair bitmap in first person, with a small damage bar of the
// named shape under it.
#pragma once

#include "gui/guiBitmapCtrl.h"
#include "math/mColor.h"

class GuiCrossHairHud : public GuiBitmapCtrl {
public:
    DECLARE_CONOBJECT(GuiCrossHairHud, GuiBitmapCtrl);
    GuiCrossHairHud();
    static void registerFields();

    void render(const Point2I& offset, const RectI& updateRect) override;

private:
    // The bar at point for damage fraction damage, drawn at opacity.
    void drawDamage(const Point2I& point, F32 damage, F32 opacity);

    ColorF mDamageFillColor;
    ColorF mDamageFrameColor;
    Point2I mDamageRect;
    Point2I mDamageOffset;
};
