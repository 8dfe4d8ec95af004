// GuiCursor's fields and its operating-system cursor.
#include "gui/guiCursor.h"

#include "console/consoleTypes.h"
#include "console/sim.h"
#include "console/simGroup.h"
#include "core/stringTable.h"
#include "dgl/textureManager.h"
#include "math/mathTypes.h"
#include "platform/platformWindow.h"

// Ties a platform cursor to the life of a script object: onAdd loads it from the bitmap name,
// apply makes it current, and onRemove or else the destructor destroys it. The texture of the same
// name is separate and is loaded only when getExtent needs its size. GuiSizingCursors::find looks
// up six such objects by name.
IMPLEMENT_CONOBJECT(GuiCursor);

GuiCursor::GuiCursor() : mBitmapName(gInternedEmpty) {}

GuiCursor::~GuiCursor() {
    // Covers an object destroyed while it still holds its cursor; onRemove nulls the pointer, so
    // the cursor is not destroyed twice.
    if (mPlatformCursor) {
        destroyCursor(mPlatformCursor);
    }
}

void GuiCursor::registerFields() {
    Parent::registerFields();
    declareScalarField("hotSpot", TypePoint2I, Offset(mHotSpot, GuiCursor));
    declareScalarField("bitmapName", TypeFilename, Offset(mBitmapName, GuiCursor));
}

bool GuiCursor::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    if (SimGroup* group = Sim::guiDataGroup()) {
        group->addObject(this);
    }
    // The name is read only here, so a later change of bitmapName leaves the platform cursor as it
    // is. The result is not checked, since apply and the cleanup skip a null one.
    mPlatformCursor = loadCursor(mBitmapName ? mBitmapName : "");
    return true;
}

void GuiCursor::onRemove() {
    if (mPlatformCursor) {
        destroyCursor(mPlatformCursor);
        mPlatformCursor = nullptr;
    }
    Parent::onRemove();
}

void GuiCursor::apply() {
    if (mPlatformCursor) {
        setCursor(mPlatformCursor);
    }
}

Point2I GuiCursor::getExtent() {
    // While the handle stays null, each call tries the load again.
    if (mBitmap.isNull() && mBitmapName && *mBitmapName) {
        mBitmap = TextureHandle(mBitmapName);
    }
    const TextureEntry* entry = mBitmap.getEntry();
    return entry ? Point2I(S32(entry->bitmapWidth), S32(entry->bitmapHeight)) : Point2I(0, 0);
}

namespace {

// An object of that name but of another class counts as missing.
GuiCursor* cursorNamed(const char* name) {
    return dynamic_cast<GuiCursor*>(Sim::lookupObject(name));
}

} // namespace

bool GuiSizingCursors::find() {
    if (!move || !upDown || !leftRight || !normal || !nesw || !nwse) {
        move = cursorNamed("MoveCursor");
        upDown = cursorNamed("UpDownCursor");
        leftRight = cursorNamed("LeftRightCursor");
        normal = cursorNamed("DefaultCursor");
        nesw = cursorNamed("NESWCursor");
        nwse = cursorNamed("NWSECursor");
    }
    return move && upDown && leftRight && normal && nesw && nwse;
}
