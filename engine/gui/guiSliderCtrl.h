// GuiSliderCtrl: picks a value in a range by dragging a thumb along a horizontal or vertical
// track with tick marks, snapping to ticks (Shift) or to preferred values, optionally showing
// the value and drawn from a 39-piece profile bitmap when there is one. A slider is vertical
// when it is narrower than it is tall.
#pragma once

#include "core/vector.h"
#include "dgl/textureHandle.h"
#include "gui/guiControl.h"
#include "math/mPoint.h"

class GuiSliderCtrl : public GuiControl {
public:
    DECLARE_CONOBJECT(GuiSliderCtrl, GuiControl);
    static void registerFields();

    // Pieces of the skin: horizontal thumb halves, track, and the vertical ones; each
    // thumb piece's pressed form is the next rectangle.
    static constexpr U32 SkinPieceCount = 39;

    GuiSliderCtrl();

    void render(const Point2I& offset, const RectI& updateRect) override;
    bool onWake() override;
    void setValue(const char* value) override;
    void onMouseUp(const GuiEvent& event) override;
    void onMouseDown(const GuiEvent& event) override;
    void onMouseDragged(const GuiEvent& event) override;

    // Clamps, places the thumb, writes the bound variable; a change not from script runs
    // "altCommand".
    void applyValue(F32 value, bool fromScript);
    void setRange(F32 minimum, F32 maximum);
    void setDisplayValue(bool on) { mDisplayValue = on; markDirty(); }
    F32 getSliderValue() const { return mValue; }
    bool isVertical() const { return mBounds.extent.x < mBounds.extent.y; }
    bool isSkinned() const { return mSkinned; }
    const RectI& getThumb() const { return mThumb; }
    // The value under a point in the control's coordinates, not clamped.
    F32 valueAtPoint(const Point2I& local) const;
    // The value snapped as a drag with those modifier bits would snap it.
    F32 snapValue(F32 value, U8 modifier) const;

private:
    void placeThumb();
    void renderPlain(const Point2I& offset);
    void renderSkin(const Point2I& offset);
    void renderValueText(const Point2I& offset);
    F32 minimum() const { return std::min(mRange.x, mRange.y); }
    F32 maximum() const { return std::max(mRange.x, mRange.y); }

    Point2F mRange;
    S32 mTicks = 10;
    F32 mValue = 0.5f;
    U8 mDisplayValue = 0;
    StringTableEntry mDefaultValues;
    F32 mSnapToDefaultRangeRatio = 0.0f;

    RectI mThumb;
    S32 mStartMargin = 4;
    S32 mTotalMargin = 8;
    bool mSkinned = false;
    TextureHandle mSkin;
    Vector<RectI> mPieces;
};
