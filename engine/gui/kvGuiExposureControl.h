// kvGuiExposureControl: multiplies everything under it by a colour, optionally through a
// mask picture. The screen is blended as 2 x colour x screen, so an exposure of 0.5 leaves
// it as it is and 1 doubles it; values above 1 draw a second pass and brighten up to four
// times. With filterChildren the children are drawn first and filtered too.
#pragma once

#include "core/stringTable.h"
#include "dgl/textureHandle.h"
#include "gui/guiControl.h"
#include "math/mColor.h"

class kvGuiExposureControl : public GuiControl {
public:
    DECLARE_CONOBJECT(kvGuiExposureControl, GuiControl);
    static void registerFields();

    kvGuiExposureControl();

    bool onWake() override;
    void onSleep() override;
    void render(const Point2I& offset, const RectI& updateRect) override;

    bool filterChildren = false;
    ColorF exposure = ColorF(0.5f, 0.5f, 0.5f, 0.5f);
    StringTableEntry maskTextureName = nullptr;

private:
    // The multiply passes over the area, on the canvas.
    void filterArea(const RectI& area) const;
    void drawQuad(const RectI& rect, const ColorF& colour) const;

    TextureHandle mMask;
};
