// GuiVariableWidthButtonCtrl: a push button drawn from a three-slice skin of the profile's
// bitmap array (left cap, middle stretched to the width, right cap), one slice set per state
// (normal, under the pointer, pressed or on, inactive), tinted by a modulation colour.
#pragma once

#include "core/vector.h"
#include "dgl/textureHandle.h"
#include "gui/guiButtonCtrl.h"

class GuiVariableWidthButtonCtrl : public GuiButtonCtrl {
public:
    DECLARE_CONOBJECT(GuiVariableWidthButtonCtrl, GuiButtonCtrl);
    static void registerFields();

    // Four groups of three slices.
    static constexpr U32 SliceCount = 12;

    GuiVariableWidthButtonCtrl();

    void render(const Point2I& offset, const RectI& updateRect) override;
    // Fails when the profile names a bitmap of fewer than twelve slices.
    bool onWake() override;
    void onSleep() override;

    // The slice group the state draws: 0 normal, 1 under the pointer, 2 pressed or on,
    // 3 inactive.
    U32 stateGroup() const;

private:
    ColorI mModulationColor;
    TextureHandle mSkin;
    Vector<RectI> mSlices;
};
