// GuiControlProfile's font and the script function "getStrWidth".
#include "gui/guiControlProfile.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "console/sim.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "dgl/gFont.h"

IMPLEMENT_CONOBJECT(GuiControlProfile);

GuiControlProfile::GuiControlProfile() : fontType(StringTable::global()->intern("Arial", false)) {}

GuiControlProfile::~GuiControlProfile() {
    mFont.release();
}

void GuiControlProfile::registerFields() {
    Parent::registerFields();
    declareScalarField("fontType", TypeString, Offset(fontType, GuiControlProfile));
    declareScalarField("fontSize", TypeS32, Offset(fontSize, GuiControlProfile));
}

void GuiControlProfile::incRefCount() {
    if (mRefCount++ == 0) {
        loadFont();
    }
}

void GuiControlProfile::decRefCount() {
    if (mRefCount > 0 && --mRefCount == 0) {
        mFont.release();
    }
}

void GuiControlProfile::loadFont() {
    const char* folder = Con::getVariableValue("$GUI::fontCacheDirectory");
    const U32 size = fontSize > 0 ? U32(fontSize) : 0;
    mFont.assign(GFont::acquire(fontType, size, folder));
    if (!getFont()) {
        Con::logError("Failed to load/create profile font (%s/%d)", fontType, fontSize);
    }
}

GFont* GuiControlProfile::getFont() const {
    return GFont::fromEntry(mFont.getEntry());
}

ConsoleFunction(getStrWidth, S32, 2, 3, "(string text, [string profile])") {
    const char* name = argc > 2 ? argv[2] : "GuiDefaultProfile";
    GuiControlProfile* profile = dynamic_cast<GuiControlProfile*>(Sim::lookupObject(name));
    if (!profile) {
        return 0;
    }
    if (!profile->getFont()) {
        profile->loadFont();
    }
    GFont* font = profile->getFont();
    return font ? S32(font->widthOf(argv[1])) : 0;
}
