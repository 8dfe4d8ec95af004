// GuiTextEditSliderCtrl: a numeric text edit with a 14-pixel strip of up and down arrows at
// its right edge. An arrow click steps the value by increment, holding it repeats faster and
// faster, and dragging above or below the field changes the value continuously.
#pragma once

#include "gui/guiTextEditCtrl.h"
#include "math/mPoint.h"

class GuiTextEditSliderCtrl : public GuiTextEditCtrl {
public:
    DECLARE_CONOBJECT(GuiTextEditSliderCtrl, GuiTextEditCtrl);
    static void registerFields();

    enum ArrowState : S32 {
        Idle = 0,
        DraggingOutside = 1,
        UpArrowHeld = 2,
        DownArrowHeld = 3,
    };
    static constexpr S32 ArrowStripWidth = 14;
    static constexpr U32 RepeatStepMs = 750;

    GuiTextEditSliderCtrl();

    void render(const Point2I& offset, const RectI& updateRect) override;
    void onMouseUp(const GuiEvent& event) override;
    void onMouseDown(const GuiEvent& event) override;
    void onMouseDragged(const GuiEvent& event) override;
    void setText(const char* text) override;

    F32 getNumber() const { return mValue; }
    F32 getRate() const { return mRate; }
    S32 getArrowState() const { return mArrowState; }
    // The repeat of a held arrow or an outside drag: at most one step per call.
    void stepRepeat();

protected:
    void clampValue();
    // The value, clamped, formatted and shown.
    void showValue();

    StringTableEntry mFormat;
    Point2F mRange;
    F32 mIncrement = 1.0f;

    F32 mValue = 0.0f;
    F32 mAccumulator = 0.0f;
    F32 mRate = 0.0f;
    U32 mMouseDownTimeMs = 0;
    S32 mArrowState = Idle;
};
