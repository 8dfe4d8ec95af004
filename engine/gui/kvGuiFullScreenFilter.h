// kvGuiFullScreenFilter: brightens the view under it automatically when the camera looks into
// darkness. It weighs the client's lights that the control object sees unoccluded, by their
// strength and how near they lie to the view direction, and eases an exposure between 1
// (a bright view) and 1.3 (no light seen); the screen is blended as 2 x kvExposure x
// exposure x screen, so the default kvExposure of 0.5 shows the exposure itself.
#pragma once

#include "core/vector.h"
#include "gui/guiControl.h"
#include "math/mColor.h"

struct LightDescription;

class kvGuiFullScreenFilter : public GuiControl {
public:
    DECLARE_CONOBJECT(kvGuiFullScreenFilter, GuiControl);
    static void registerFields();

    void render(const Point2I& offset, const RectI& updateRect) override;

    // The exposure eased one fifth of the way toward this moment's target; the last value
    // again within 3 ms of the previous sample, or without a control object or client scene.
    F32 computeExposure();
    // The same at a given time of the steady millisecond clock.
    F32 computeExposureAt(U32 nowMs);

    ColorF kvExposure = ColorF(0.5f, 0.5f, 0.5f, 1.0f);
    F32 exposure = 1.0f;
    U32 lastSample = 0;

private:
    // The light's weight in the view from eye along forward; 0 when it is out of reach,
    // occluded or without strength.
    F32 lightWeight(LightDescription& light, const Point3F& eye, const Point3F& forward) const;

    ::Vector<LightDescription*> mLights;
};
