// GuiFadeinBitmapCtrl: a splash picture that fades in from a colour, stays, and fades out
// to it, telling script once when it is done; any click or key is reported and consumed.
#pragma once

#include "gui/guiBitmapCtrl.h"

class GuiFadeinBitmapCtrl : public GuiBitmapCtrl {
public:
    DECLARE_CONOBJECT(GuiFadeinBitmapCtrl, GuiBitmapCtrl);
    static void registerFields();

    GuiFadeinBitmapCtrl();

    bool onWake() override;
    void render(const Point2I& offset, const RectI& updateRect) override;
    void onMouseDown(const GuiEvent& event) override;
    bool onKeyDown(const GuiEvent& event) override;

    // The fade starts over from the given tick (milliseconds of the real clock).
    void restartAt(U32 startMs);
    // How far the picture is covered, 0 (shown) to 255, after elapsedMs of the fade.
    U32 fadeLevel(U32 elapsedMs) const;
    bool isDone() const { return mDone; }

private:
    S32 mFadeinTime = 1000;
    S32 mWaitTime = 2000;
    S32 mFadeoutTime = 1000;
    ColorI mFadeoutColor;
    U8 mDone = 0;
    U32 mStartTime = 0;
};
