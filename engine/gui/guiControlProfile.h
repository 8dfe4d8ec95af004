// GuiControlProfile: a named, script-declared record of look and behaviour that controls
// share; here its font: the face and size it loads through the font cache while it is held.
#pragma once

#include "console/simObject.h"
#include "core/resManager.h"

class GFont;

class GuiControlProfile : public SimObject {
public:
    DECLARE_CONOBJECT(GuiControlProfile, SimObject);
    static void registerFields();

    GuiControlProfile();
    ~GuiControlProfile() override;

    // The first holder loads the font, the last one lets it go.
    void incRefCount();
    void decRefCount();
    // Acquires fontType at fontSize from the folder "$GUI::fontCacheDirectory" names,
    // releasing the font held before.
    void loadFont();
    // The loaded font, or null.
    GFont* getFont() const;

    StringTableEntry fontType;
    S32 fontSize = 14;

private:
    S32 mRefCount = 0;
    ResourceHandle mFont;
};
