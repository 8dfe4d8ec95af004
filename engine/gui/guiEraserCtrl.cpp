// GuiEraserCtrl: the unblended fill of the update rectangle.
#include "gui/guiEraserCtrl.h"

#include "console/consoleTypes.h"
#include "platform/glEntryTable.h"

IMPLEMENT_CONOBJECT(GuiEraserCtrl);

void GuiEraserCtrl::registerFields() {
    typedef GuiEraserCtrl C;
    Parent::registerFields();
    beginFieldGroup("Misc");
    declareScalarField("eraserColor", TypeColorI, Offset(mEraserColor, C));
    endFieldGroup("Misc");
}

void GuiEraserCtrl::render(const Point2I& offset, const RectI& updateRect) {
    // Without blending the colour, alpha too, replaces what is there; blending stays off.
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glColor4ub(mEraserColor.red, mEraserColor.green, mEraserColor.blue, mEraserColor.alpha);
    glRecti(updateRect.point.x, updateRect.point.y, updateRect.point.x + updateRect.extent.x,
            updateRect.point.y + updateRect.extent.y);
    Parent::render(offset, updateRect);
}
