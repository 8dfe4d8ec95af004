// GuiFadeinBitmapCtrl: the fade's phases, the cover drawn over the picture, and its input.
#include "gui/guiFadeinBitmapCtrl.h"

#include "console/consoleCall.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "dgl/draw2D.h"
#include "platform/platformTime.h"

#include <algorithm>

// Fades a picture by clock time. Waking or the script's reset stores a start tick, and render
// turns the time since then into a cover level, tells script when the last phase has passed, then
// draws the picture and the cover over it. Each render marks the control dirty again, which keeps
// the fade going. Clicks and keys are reported to script and leave the fade as it is.
IMPLEMENT_CONOBJECT(GuiFadeinBitmapCtrl);

GuiFadeinBitmapCtrl::GuiFadeinBitmapCtrl() : mFadeoutColor(0, 0, 0, 255) {}

void GuiFadeinBitmapCtrl::registerFields() {
    typedef GuiFadeinBitmapCtrl C;
    Parent::registerFields();
    declareScalarField("fadeinTime", TypeS32, Offset(mFadeinTime, C));
    declareScalarField("waitTime", TypeS32, Offset(mWaitTime, C));
    declareScalarField("fadeoutTime", TypeS32, Offset(mFadeoutTime, C));
    declareScalarField("fadeoutColor", TypeColorI, Offset(mFadeoutColor, C));
    declareScalarField("done", TypeBool, Offset(mDone, C));
}

bool GuiFadeinBitmapCtrl::onWake() {
    if (!Parent::onWake()) {
        return false;
    }
    restartAt(getRealMilliseconds());
    return true;
}

void GuiFadeinBitmapCtrl::restartAt(U32 startMs) {
    mStartTime = startMs;
    mDone = false;
}

// Negative times count as zero, and a phase of zero length fails its test, so its division is not
// reached. With 1000, 2000 and 1000 ms, 250 gives 255 - 63 = 192, 2000 gives 0, 3500 gives 127 and
// 4000 gives 255. The 64-bit type keeps 255 * t from overflowing.
U32 GuiFadeinBitmapCtrl::fadeLevel(U32 elapsedMs) const {
    const U64 t = elapsedMs;
    const U64 fadeIn = U64(std::max(mFadeinTime, 0));
    const U64 wait = U64(std::max(mWaitTime, 0));
    const U64 fadeOut = U64(std::max(mFadeoutTime, 0));
    if (t < fadeIn) {
        return U32(255 - 255 * t / fadeIn);
    }
    if (t < fadeIn + wait) {
        return 0;
    }
    if (t < fadeIn + wait + fadeOut) {
        return U32(255 * (t - fadeIn - wait) / fadeOut);
    }
    // Without a fade-out the picture stays uncovered.
    return fadeOut != 0 ? 255 : 0;
}

void GuiFadeinBitmapCtrl::render(const Point2I& offset, const RectI& updateRect) {
    const U32 elapsed = getRealMilliseconds() - mStartTime;
    const U32 level = fadeLevel(elapsed);
    const U64 end = U64(std::max(mFadeinTime, 0)) + U64(std::max(mWaitTime, 0)) +
                    U64(std::max(mFadeoutTime, 0));
    if (U64(elapsed) >= end && !mDone) {
        // Set before the call, so a reset made by the callback survives and starts a new fade.
        mDone = true;
        // The callback may delete this control, so members are touched again only if the pointer
        // still holds.
        SimObjectPtr<GuiFadeinBitmapCtrl> self(this);
        Con::executeObjectMethod(this, 1, "onFinishedFading");
        if (!self) {
            return;
        }
    }
    mModulationColor.alpha = U8(255 - level);
    Parent::render(offset, updateRect);
    ColorI cover = mFadeoutColor;
    cover.alpha = U8(F32(level) / 255.0f * F32(mFadeoutColor.alpha));
    Draw2D::solidRect(RectI(offset, mBounds.extent), cover);
    // The fade moves every frame.
    markDirty();
}

void GuiFadeinBitmapCtrl::onMouseDown(const GuiEvent&) {
    Con::executeObjectMethod(this, 1, "click");
}

bool GuiFadeinBitmapCtrl::onKeyDown(const GuiEvent&) {
    Con::executeObjectMethod(this, 1, "click");
    return true;
}

ConsoleMethod(GuiFadeinBitmapCtrl, reset, void, 2, 2, "") {
    object->restartAt(getRealMilliseconds());
}
