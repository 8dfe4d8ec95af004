// GuiSpeedometerHud: its fields and drawing.
#include "game/vehicles/guiSpeedometerHud.h"

#include "console/consoleTypes.h"
#include "game/gameConnection.h"
#include "game/vehicles/vehicle.h"
#include "math/mathTypes.h"
#include "platform/glEntryTable.h"

// Draws a dial and its needle from the speed of the vehicle that the server connection reports as
// control object. Each render fetches that vehicle, stores its speed limited to the dial's top,
// and turns the needle by the angle that needleAngle interpolates from the script fields.
IMPLEMENT_CONOBJECT(GuiSpeedometerHud);

void GuiSpeedometerHud::registerFields() {
    typedef GuiSpeedometerHud H;
    Parent::registerFields();
    beginFieldGroup("Needle");
    declareScalarField("maxSpeed", TypeF32, Offset(mMaxSpeed, H));
    declareScalarField("minAngle", TypeF32, Offset(mMinAngle, H));
    declareScalarField("maxAngle", TypeF32, Offset(mMaxAngle, H));
    declareScalarField("color", TypeColorF, Offset(mColor, H));
    declareScalarField("center", TypePoint2F, Offset(mCenter, H));
    declareScalarField("length", TypeF32, Offset(mNeedleLength, H));
    declareScalarField("width", TypeF32, Offset(mNeedleWidth, H));
    declareScalarField("tail", TypeF32, Offset(mTailLength, H));
    endFieldGroup("Needle");
}

F32 GuiSpeedometerHud::needleAngle(F32 speed) const {
    // With the defaults, a speed of 50 gives 200 + (0 - 200) * 0.5 = 100 degrees, and 150 is held
    // at 0 degrees. The range may run downwards, as it does here.
    const F32 shown = speed > mMaxSpeed ? mMaxSpeed : speed;
    // A dial without a top speed keeps the needle at rest.
    const F32 fraction = mMaxSpeed > 0.0f ? shown / mMaxSpeed : 0.0f;
    return mMinAngle + (mMaxAngle - mMinAngle) * fraction;
}

void GuiSpeedometerHud::render(const Point2I& offset, const RectI& updateRect) {
    GameConnection* connection = GameConnection::getConnectionToServer();
    Vehicle* vehicle = connection ? dynamic_cast<Vehicle*>(connection->getControlObject()) : nullptr;
    // Leaving before the parent's render hides the bitmap too; mSpeed keeps its last value.
    if (!vehicle) {
        return;
    }
    Parent::render(offset, updateRect);
    mSpeed = vehicle->getVelocity().length();
    if (mSpeed > mMaxSpeed) {
        mSpeed = mMaxSpeed;
    }

    glPushMatrix();
    Point2F pivot = mCenter;
    // A centre of exactly (0, 0) means the middle of the control, so a 200 by 100 dial pivots at
    // (100, 50).
    if (pivot.x == 0.0f && pivot.y == 0.0f) {
        pivot.set(F32(getExtent().x) / 2.0f, F32(getExtent().y) / 2.0f);
    }
    glTranslatef(F32(getPosition().x) + pivot.x, F32(getPosition().y) + pivot.y, 0.0f);
    // The needle is modelled along +x from the pivot. Turning about -z makes 90 degrees point it
    // to -y.
    glRotatef(needleAngle(mSpeed), 0.0f, 0.0f, -1.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // With texturing left on, the bound texture would tint the needle's plain colour.
    glDisable(GL_TEXTURE_2D);
    glColor4f(mColor.red, mColor.green, mColor.blue, mColor.alpha);
    // An outline, not a filled shape. The width counts to either side of the axis, so 3 draws a
    // needle 6 across.
    glBegin(GL_LINE_LOOP);
    glVertex2f(mNeedleLength, -mNeedleWidth);
    glVertex2f(mNeedleLength, mNeedleWidth);
    glVertex2f(-mTailLength, mNeedleWidth);
    glVertex2f(-mTailLength, -mNeedleWidth);
    glEnd();
    glPopMatrix();
}
