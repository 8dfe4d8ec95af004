// GuiCursor: a script-declared mouse cursor; from registration to removal it holds the
// operating-system cursor made from its bitmap name.
#pragma once

#include "console/simObject.h"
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

private:
    Point2I mHotSpot;
    StringTableEntry mBitmapName;
    PlatformCursor* mPlatformCursor = nullptr;
};
