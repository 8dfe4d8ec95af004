// GuiCursor: a script-declared mouse cursor; from registration to removal it holds the
// operating-system cursor made from its bitmap name.
#pragma once

#include "console/simObject.h"
#include "console/simObjectPtr.h"
#include "dgl/textureHandle.h"
#include "math/mPoint.h"

struct PlatformCursor;

class GuiCursor : public SimObject {
public:
    DECLARE_CONOBJECT(GuiCursor, SimObject);
    static void registerFields();

    GuiCursor();
    ~GuiCursor() override;

    // Succeeds even when the cursor file cannot be loaded.
    bool onAdd() override;
    void onRemove() override;

    // Makes the operating-system cursor current; nothing without one.
    void apply();
    bool hasPlatformCursor() const { return mPlatformCursor != nullptr; }
    const Point2I& getHotSpot() const { return mHotSpot; }
    // The bitmap's size, loaded when first asked; 0 x 0 without a bitmap.
    Point2I getExtent();

private:
    Point2I mHotSpot;
    StringTableEntry mBitmapName;
    PlatformCursor* mPlatformCursor = nullptr;
    TextureHandle mBitmap;
};

// The six cursors of moving and sizing, found by their object names when first needed.
struct GuiSizingCursors {
    SimObjectPtr<GuiCursor> move;      // "MoveCursor"
    SimObjectPtr<GuiCursor> upDown;    // "UpDownCursor"
    SimObjectPtr<GuiCursor> leftRight; // "LeftRightCursor"
    SimObjectPtr<GuiCursor> normal;    // "DefaultCursor"
    SimObjectPtr<GuiCursor> nesw;      // "NESWCursor"
    SimObjectPtr<GuiCursor> nwse;      // "NWSECursor"

    // Looks all six up again while any is missing; true when every one exists.
    bool find();
};
