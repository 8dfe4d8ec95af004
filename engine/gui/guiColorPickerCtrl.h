// GuiColorPickerCtrl: shows a colour pattern (swatch, hue strips, brightness and alpha ramps,
// a blend square, or nothing as a dropper), lets the user place a selector on it and reads the
// colour under the selector back from the frame buffer during the next frame.
#pragma once

#include "gui/guiControl.h"
#include "math/mColor.h"
#include "math/mPoint.h"

class GuiColorPickerCtrl : public GuiControl {
public:
    DECLARE_CONOBJECT(GuiColorPickerCtrl, GuiControl);
    static void registerFields();

    enum DisplayMode {
        Pallet = 0,
        HorizColor,
        VertColor,
        HorizBrightnessColor,
        VertBrightnessColor,
        BlendColor,
        HorizAlpha,
        VertAlpha,
        Dropper,
    };

    GuiColorPickerCtrl();

    void render(const Point2I& offset, const RectI& updateRect) override;
    const char* getValue() override;
    void setValue(const char* value) override;
    void onMouseDown(const GuiEvent& event) override;
    void onMouseUp(const GuiEvent& event) override;
    void onMouseMove(const GuiEvent& event) override;
    void onMouseDragged(const GuiEvent& event) override;

    // Clamps the local point into the selectable range and asks for a read-back.
    void setSelectorPos(const Point2I& local);
    const Point2I& getSelectorPos() const { return mSelectorPos; }
    void updateColor() { mPickPending = true; }
    const ColorF& getPickColor() const { return mPickColor; }

private:
    void renderPattern(const RectI& area);
    void renderSelector(const RectI& area, const Point2I& selector);
    void readBack(const RectI& bounds);
    bool hasVerticalLine() const;
    bool hasHorizontalLine() const;

    ColorF mBaseColor;
    ColorF mPickColor;
    S32 mSelectorGap = 1;
    S32 mDisplayMode = Pallet;
    bool mActionOnMove = false;

    Point2I mSelectorPos;
    bool mPickPending = false;
    bool mMouseDown = false;
};
