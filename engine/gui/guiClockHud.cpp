// GuiClockHud: the offset against the simulation clock, and the centred mm:ss text.
#include "gui/guiClockHud.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "dgl/draw2D.h"
#include "dgl/gFont.h"
#include "platform/platformString.h"
#include "platform/platformTime.h"

// Derives the shown time from the accumulated clock plus a stored offset, so nothing has to be
// counted up per frame. setTime fixes the offset, getTime adds it back, clockText cuts the result
// down to minutes and seconds, and render draws that text between an optional fill and an optional
// frame.
IMPLEMENT_CONOBJECT(GuiClockHud);

GuiClockHud::GuiClockHud()
    : mFillColor(0.0f, 0.0f, 0.0f, 0.5f), mFrameColor(0.0f, 1.0f, 0.0f, 1.0f),
      mTextColor(0.0f, 1.0f, 0.0f, 1.0f) {}

void GuiClockHud::registerFields() {
    typedef GuiClockHud C;
    Parent::registerFields();
    beginFieldGroup("Misc");
    declareScalarField("showFill", TypeBool, Offset(mShowFill, C));
    declareScalarField("showFrame", TypeBool, Offset(mShowFrame, C));
    declareScalarField("fillColor", TypeColorF, Offset(mFillColor, C));
    declareScalarField("frameColor", TypeColorF, Offset(mFrameColor, C));
    declareScalarField("textColor", TypeColorF, Offset(mTextColor, C));
    endFieldGroup("Misc");
}

// With the clock at 10000 ms, setTime(0) stores -10000; at 12500 ms getTime adds that back with
// wrapping and gives 2.5 seconds. The step through S64 keeps the conversion of a negative time to
// U32 well defined.
void GuiClockHud::setTime(F32 seconds) {
    // Wrapping arithmetic: the offset and the clock meet again as an unsigned count.
    mTimeOffset = S32(U32(S64(seconds * 1000.0f)) - getAccumulatedTimeMs());
}

F32 GuiClockHud::getTime() const {
    return F32(F64(getAccumulatedTimeMs() + U32(mTimeOffset)) * 0.001);
}

void GuiClockHud::clockText(char (&text)[16]) const {
    // The fraction is cut off, not rounded. 3725 seconds give 125 / 60 = 2 and 3725 % 60 = 5, so
    // the text is "02:05".
    const S32 time = S32(getTime());
    formatBuffer(text, sizeof(text), "%02d:%02d", (time % 3600) / 60, time % 60);
}

void GuiClockHud::render(const Point2I& offset, const RectI& updateRect) {
    (void)offset;
    if (mShowFill) {
        Draw2D::solidRect(updateRect, mFillColor.toColorI());
    }
    char text[16];
    clockText(text);
    GuiControlProfile* profile = getProfile();
    GFont* font = profile ? profile->getFont() : nullptr;
    if (font) {
        const S32 width = S32(font->widthOf(text));
        const S32 height = S32(font->fontHeight);
        // Half the spare room goes to the left and the top: text 40 pixels wide in a width of 100
        // starts 30 pixels in.
        const Point2I at(updateRect.point.x + (updateRect.extent.x - width) / 2,
                         updateRect.point.y + (updateRect.extent.y - height) / 2);
        Draw2D::setTint(mTextColor);
        Draw2D::text(font, at, text);
        Draw2D::clearTint();
    }
    if (mShowFrame) {
        Draw2D::frameRect(updateRect, mFrameColor.toColorI());
    }
}

ConsoleMethod(GuiClockHud, setTime, void, 3, 3, "(seconds)") {
    object->setTime(stringToFloat(argv[2]));
}

ConsoleMethod(GuiClockHud, getTime, F32, 2, 2, "()") {
    return object->getTime();
}
