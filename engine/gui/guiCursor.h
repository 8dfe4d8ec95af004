// GuiCursor: a script-declared mouse cursor; from registration to removal it holds the
// operating-system cursor made from its bitmap name.
#pragma once

#include "console/simObject.h"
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
