// GuiHealthBarHud: the value of the server connection's player, its pulse and the bar.
#include "gui/guiHealthBarHud.h"

#include "console/consoleTypes.h"
#include "dgl/draw2D.h"
#include "game/gameConnection.h"
#include "game/shapeBase.h"
#include "platform/platformTime.h"
#include "sim/objectTypes.h"

#include <cmath>

// Draws the health or energy of the player object the server connection controls, as a bar in the
// update rectangle. Each render reads the value afresh, sets the bar's alpha for the pulse, then
// paints background, bar and frame in that order, so the frame ends up on top. Without a
// controlled player nothing is drawn and getValue keeps returning the last value.
IMPLEMENT_CONOBJECT(GuiHealthBarHud);

GuiHealthBarHud::GuiHealthBarHud()
    : mFillColor(0.0f, 0.0f, 0.0f, 0.5f), mFrameColor(0.0f, 1.0f, 0.0f, 1.0f),
      mDamageFillColor(0.0f, 1.0f, 0.0f, 1.0f) {}

void GuiHealthBarHud::registerFields() {
    typedef GuiHealthBarHud C;
    Parent::registerFields();
    beginFieldGroup("Colors");
    declareScalarField("fillColor", TypeColorF, Offset(mFillColor, C));
    declareScalarField("frameColor", TypeColorF, Offset(mFrameColor, C));
    declareScalarField("damageFillColor", TypeColorF, Offset(mDamageFillColor, C));
    endFieldGroup("Colors");
    beginFieldGroup("Pulse");
    declareScalarField("pulseRate", TypeS32, Offset(mPulseRate, C));
    declareScalarField("pulseThreshold", TypeF32, Offset(mPulseThreshold, C));
    endFieldGroup("Pulse");
    beginFieldGroup("Misc");
    declareScalarField("flipped", TypeBool, Offset(mFlipped, C));
    declareScalarField("showFill", TypeBool, Offset(mShowFill, C));
    declareScalarField("showFrame", TypeBool, Offset(mShowFrame, C));
    declareScalarField("displayEnergy", TypeBool, Offset(mDisplayEnergy, C));
    endFieldGroup("Misc");
}

void GuiHealthBarHud::render(const Point2I& offset, const RectI& updateRect) {
    (void)offset;
    GameConnection* connection = GameConnection::getConnectionToServer();
    ShapeBase* control = connection ? connection->getControlObject() : nullptr;
    if (!control || !(control->getTypeMask() & PlayerObjectType)) {
        return;
    }
    // Damage counts the other way round from health: a damage of 0.25 gives a value of 0.75.
    mValue = mDisplayEnergy ? control->getEnergyPercent() : 1.0f - control->getDamagePercent();
    if (mShowFill) {
        Draw2D::solidRect(updateRect, mFillColor.toColorI());
    }
    // A rate of 0 turns the pulse off and leaves the alpha of damageFillColor as it was set; it
    // also keeps the zero out of the division below.
    if (mPulseRate != 0) {
        if (mValue < mPulseThreshold) {
            // A triangle wave from 0 to 1 and back once per period.
            const F32 phase = F32(std::fmod(F64(getAccumulatedTimeMs()), F64(mPulseRate)) /
                                  (F64(mPulseRate) * 0.5));
            // With a rate of 1000, 250 ms into the period gives phase 0.5 and alpha 0.5; 750 ms
            // gives phase 1.5 and again alpha 0.5.
            mDamageFillColor.alpha = phase <= 1.0f ? phase : 2.0f - phase;
        } else {
            mDamageFillColor.alpha = 1.0f;
        }
    }
    RectI bar = updateRect;
    // The control's own shape picks the direction; a square one counts as vertical. At width 200
    // and value 0.75 the bar is 150 wide, and when flipped it starts 50 pixels in and so keeps to
    // the right edge.
    if (mBounds.extent.x > mBounds.extent.y) {
        bar.extent.x = S32(F32(updateRect.extent.x) * mValue);
        if (mFlipped) {
            bar.point.x = updateRect.point.x + updateRect.extent.x - bar.extent.x;
        }
    } else {
        bar.extent.y = S32(F32(updateRect.extent.y) * mValue);
        // Since y runs downwards, the unflipped bar is moved down to stand on the bottom edge:
        // height 100 and value 0.25 start it 75 pixels down.
        if (!mFlipped) {
            bar.point.y = updateRect.point.y + updateRect.extent.y - bar.extent.y;
        }
    }
    Draw2D::solidRect(bar, mDamageFillColor.toColorI());
    if (mShowFrame) {
        Draw2D::frameRect(updateRect, mFrameColor.toColorI());
    }
}
