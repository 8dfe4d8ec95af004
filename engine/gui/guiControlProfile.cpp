// GuiControlProfile's fields and defaults, the look copied from "GuiDefaultProfile", the
// font and bitmap held by reference count, the bitmap array and "getStrWidth".
#include "gui/guiControlProfile.h"

#include "audio/audioProfile.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "console/sim.h"
#include "console/simGroup.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "dgl/gBitmap.h"
#include "dgl/gFont.h"
#include "math/mathTypes.h"

// Keeps the shared look of controls and the font and texture behind it. Construction sets built-in
// colours and then takes over the look of "GuiDefaultProfile" if that is found; scripts reach the
// values through the fields bound in registerFields. Holders count themselves in with incRefCount
// and out with decRefCount, so the font and texture load on the step from zero to one and go on
// the step back to zero. The texture must be loaded before splitBitmapArray can cut its bitmap
// into cells, which stay cached in bitmapArrayRects. getStrWidth may load a font without taking a
// reference.
IMPLEMENT_CONOBJECT(GuiControlProfile);

namespace {

const EnumTable::Value JustifyValues[] = {
    {GuiControlProfile::LeftJustify, "left"},
    {GuiControlProfile::RightJustify, "right"},
    {GuiControlProfile::CenterJustify, "center"},
};
// The 3 must equal the number of rows in JustifyValues; a new justification needs a row there and
// a higher count here.
const EnumTable JustifyTable = {3, JustifyValues};

const ColorI GuiControlProfileBlack(0, 0, 0, 255);

} // namespace

GuiControlProfile::GuiControlProfile()
    : fillColor(201, 182, 153, 255), fillColorHL(221, 202, 173, 255),
      fillColorNA(221, 202, 173, 255), borderColor(0, 0, 0, 255),
      borderColorHL(179, 134, 94, 255), borderColorNA(126, 79, 37, 255),
      fontType(StringTable::global()->intern("Arial", false)), hlInset(2, 2),
      cursorColor(0, 0, 0, 255), bitmapName(gInternedEmpty) {
    // Fills the ten slots first, so the ones not set below, including slots 6 to 9 that have no
    // name of their own, still hold a defined colour.
    for (ColorI& color : fontColors) {
        color = GuiControlProfileBlack;
    }
    fontColors[ColorHL] = ColorI(32, 100, 100, 255);
    fontColors[ColorSEL] = ColorI(200, 200, 200, 255);
    // The cast gives null both for a missing object and for an object of another class; in either
    // case the values set above stay.
    if (auto* base = dynamic_cast<GuiControlProfile*>(Sim::lookupObject("GuiDefaultProfile"))) {
        copyLookFrom(*base);
    }
}

// Lets go of the font and texture whatever the reference count is, so a profile destroyed while
// still counted does not keep them.
GuiControlProfile::~GuiControlProfile() {
    bitmapArrayRects.clear();
    textureHandle = TextureHandle();
    mFont.release();
}

// The look a new profile shares with the default; counts, tails, resize zones and the
// other control-specific values keep their own defaults.
void GuiControlProfile::copyLookFrom(const GuiControlProfile& other) {
    tab = other.tab;
    canKeyFocus = other.canKeyFocus;
    opaque = other.opaque;
    fillColor = other.fillColor;
    fillColorHL = other.fillColorHL;
    fillColorNA = other.fillColorNA;
    border = other.border;
    borderThickness = other.borderThickness;
    borderColor = other.borderColor;
    borderColorHL = other.borderColorHL;
    borderColorNA = other.borderColorNA;
    // fontType and bitmapName are string table entries, so copying the pointer shares the text.
    // The loaded font and texture are not copied; the new profile loads its own when its first
    // holder arrives.
    fontType = other.fontType;
    fontSize = other.fontSize;
    for (U32 i = 0; i < FontColorCount; ++i) {
        fontColors[i] = other.fontColors[i];
    }
    drawShadow = other.drawShadow;
    bitmapName = other.bitmapName;
    textOffset = other.textOffset;
    hlOffset = other.hlOffset;
    hlInset = other.hlInset;
    // The sound profiles are copied as plain pointers: both profiles then refer to the same
    // AudioProfile objects and neither owns them here.
    soundButtonDown = other.soundButtonDown;
    soundButtonOver = other.soundButtonOver;
    modal = other.modal;
    justify = other.justify;
    autoSizeWidth = other.autoSizeWidth;
    autoSizeHeight = other.autoSizeHeight;
    returnTab = other.returnTab;
    numbersOnly = other.numbersOnly;
    cursorColor = other.cursorColor;
    acceptMouseMove = other.acceptMouseMove;
    acceptLeftMouse = other.acceptLeftMouse;
    acceptRightMouse = other.acceptRightMouse;
    acceptMouseWheel = other.acceptMouseWheel;
    acceptMouseDragAndDrop = other.acceptMouseDragAndDrop;
}

// Binds script names to members by byte offset, so the console type given must match the member's
// C++ type: a wrong pair would read or write the wrong bytes.
void GuiControlProfile::registerFields() {
    typedef GuiControlProfile P;
    Parent::registerFields();
    declareScalarField("tab", TypeBool, Offset(tab, P));
    declareScalarField("canKeyFocus", TypeBool, Offset(canKeyFocus, P));
    declareScalarField("mouseOverSelected", TypeBool, Offset(mouseOverSelected, P));
    declareScalarField("modal", TypeBool, Offset(modal, P));
    declareScalarField("acceptMouseMove", TypeBool, Offset(acceptMouseMove, P));
    declareScalarField("acceptLeftMouse", TypeBool, Offset(acceptLeftMouse, P));
    declareScalarField("acceptRightMouse", TypeBool, Offset(acceptRightMouse, P));
    declareScalarField("acceptMouseWheel", TypeBool, Offset(acceptMouseWheel, P));
    declareScalarField("acceptMouseDragAndDrop", TypeBool, Offset(acceptMouseDragAndDrop, P));
    declareScalarField("opaque", TypeBool, Offset(opaque, P));
    declareScalarField("fillColor", TypeColorI, Offset(fillColor, P));
    declareScalarField("fillColorHL", TypeColorI, Offset(fillColorHL, P));
    declareScalarField("fillColorNA", TypeColorI, Offset(fillColorNA, P));
    declareScalarField("border", TypeS32, Offset(border, P));
    declareScalarField("borderThickness", TypeS32, Offset(borderThickness, P));
    declareScalarField("borderColor", TypeColorI, Offset(borderColor, P));
    declareScalarField("borderColorHL", TypeColorI, Offset(borderColorHL, P));
    declareScalarField("borderColorNA", TypeColorI, Offset(borderColorNA, P));
    declareScalarField("fontType", TypeString, Offset(fontType, P));
    declareScalarField("fontSize", TypeS32, Offset(fontSize, P));
    // The ten colours as one array field. The six named fields that follow point into the same
    // storage, so setting "fontColorHL" also changes fontColors[1], and the other way round.
    declareField("fontColors", TypeColorI, Offset(fontColors, P), FontColorCount);
    declareScalarField("fontColor", TypeColorI, Offset(fontColors[BaseColor], P));
    declareScalarField("fontColorHL", TypeColorI, Offset(fontColors[ColorHL], P));
    declareScalarField("fontColorNA", TypeColorI, Offset(fontColors[ColorNA], P));
    declareScalarField("fontColorSEL", TypeColorI, Offset(fontColors[ColorSEL], P));
    declareScalarField("fontColorLink", TypeColorI, Offset(fontColors[ColorLink], P));
    declareScalarField("fontColorLinkHL", TypeColorI, Offset(fontColors[ColorLinkHL], P));
    declareScalarField("drawShadow", TypeBool, Offset(drawShadow, P));
    // Scripts use the words of JustifyTable while the member holds the number, so "center" is
    // stored as 2.
    declareField("justify", TypeEnum, Offset(justify, P), 1, &JustifyTable);
    declareScalarField("textOffset", TypePoint2I, Offset(textOffset, P));
    declareScalarField("hlOffset", TypePoint2I, Offset(hlOffset, P));
    declareScalarField("hlInset", TypePoint2I, Offset(hlInset, P));
    declareScalarField("autoSizeWidth", TypeBool, Offset(autoSizeWidth, P));
    declareScalarField("autoSizeHeight", TypeBool, Offset(autoSizeHeight, P));
    declareScalarField("returnTab", TypeBool, Offset(returnTab, P));
    declareScalarField("numbersOnly", TypeBool, Offset(numbersOnly, P));
    declareScalarField("cursorColor", TypeColorI, Offset(cursorColor, P));
    // The script name differs from the member: "bitmap" in script is bitmapName in C++.
    declareScalarField("bitmap", TypeFilename, Offset(bitmapName, P));
    declareScalarField("soundButtonDown", TypeAudioProfilePtr, Offset(soundButtonDown, P));
    declareScalarField("soundButtonOver", TypeAudioProfilePtr, Offset(soundButtonOver, P));
    declareScalarField("tailAgeMin", TypeS32, Offset(tailAgeMin, P));
    declareScalarField("tailAgeHld", TypeS32, Offset(tailAgeHld, P));
    declareScalarField("tailAgeMax", TypeS32, Offset(tailAgeMax, P));
    declareScalarField("tailLenMin", TypeS32, Offset(tailLenMin, P));
    declareScalarField("tailLenHld", TypeS32, Offset(tailLenHld, P));
    declareScalarField("tailLenMax", TypeS32, Offset(tailLenMax, P));
    declareScalarField("consumeKeyEvents", TypeBool, Offset(consumeKeyEvents, P));
    declareScalarField("resizeLeftWidth", TypeS32, Offset(resizeLeftWidth, P));
    declareScalarField("resizeRightWidth", TypeS32, Offset(resizeRightWidth, P));
    declareScalarField("resizeTopWidth", TypeS32, Offset(resizeTopWidth, P));
    declareScalarField("resizeBottomWidth", TypeS32, Offset(resizeBottomWidth, P));
    declareScalarField("stretchBitmaps", TypeBool, Offset(stretchBitmaps, P));
    declareScalarField("textRotation", TypeS32, Offset(textRotation, P));
}

// Joins the GUI data group after the base class has accepted the object, so a refused profile
// never enters the group. A missing group is no failure: the profile is still added.
bool GuiControlProfile::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    if (SimGroup* group = Sim::guiDataGroup()) {
        group->addObject(this);
    }
    return true;
}

void GuiControlProfile::incRefCount() {
    // The old count is tested: 0 becomes 1 and loads, while 1 becomes 2 and loads nothing.
    if (mRefCount++ == 0) {
        loadFont();
        loadBitmap();
    }
}

void GuiControlProfile::decRefCount() {
    // The test for a positive count keeps a surplus call from taking it below zero, where the next
    // incRefCount would not see 0 and would skip loading.
    if (mRefCount > 0 && --mRefCount == 0) {
        mFont.release();
        textureHandle = TextureHandle();
    }
}

void GuiControlProfile::loadFont() {
    const char* folder = Con::getVariableValue("$GUI::fontCacheDirectory");
    // A zero or negative size is passed as 0; casting a negative one straight to U32 would ask for
    // a huge font.
    const U32 size = fontSize > 0 ? U32(fontSize) : 0;
    mFont.assign(GFont::acquire(fontType, size, folder));
    // Failure is logged and leaves getFont returning null, so code that draws or measures has to
    // test for it.
    if (!getFont()) {
        Con::logError("Failed to load/create profile font (%s/%d)", fontType, fontSize);
    }
}

void GuiControlProfile::loadBitmap() {
    // Falls back to debugString for a profile without a name, so the messages below can still tell
    // which one is meant.
    const char* description = getObjectName() ? getObjectName() : debugString();
    if (!bitmapName || !*bitmapName) {
        // Drops any texture held from an earlier name, so clearing the name does not leave the old
        // picture in use.
        textureHandle = TextureHandle();
        Con::logWarning("Empty bitmap name in profile \"%s\"", description);
        return;
    }
    textureHandle.set(bitmapName, KindBitmapRetained);
    if (textureHandle.isNull()) {
        Con::logError("Failed to load profile bitmap \"%s\" in profile \"%s\"", bitmapName,
                      description);
    }
}

GFont* GuiControlProfile::getFont() const {
    return GFont::fromEntry(mFont.getEntry());
}

namespace {

bool samePixel(const GBitmap& bitmap, U32 x, U32 y, const ColorI& separator) {
    ColorI color;
    // A pixel that cannot be read counts as different from the separator, so the loops below treat
    // it as cell content and rely on their bounds checks to stop.
    return bitmap.readPixel(x, y, color) && color == separator;
}

// The rows of the cell whose top-left pixel is (x, top): down to a separator or the end.
U32 cellHeight(const GBitmap& bitmap, U32 x, U32 top, const ColorI& separator) {
    U32 y = top;
    while (y < bitmap.height && !samePixel(bitmap, x, y, separator)) {
        ++y;
    }
    return y - top;
}

} // namespace

// Scans down column 0 for bands and then along each band's top row for cells. Take a 7 by 4
// picture with separator rows 0 and 3 and separator column 3: row 0 is skipped, the band starts at
// y = 1, and the cells are (0, 1, 3, 2) and (4, 1, 3, 2), given as left, top, width, height.
U32 cutBitmapArray(const GBitmap& bitmap, Vector<RectI>& cells) {
    ColorI separator;
    if (!bitmap.readPixel(0, 0, separator)) {
        return 0;
    }
    U32 y = 0;
    while (y < bitmap.height) {
        // Column 0 alone decides whether a row is skipped, so a band has to begin with a cell
        // touching the left edge.
        if (samePixel(bitmap, 0, y, separator)) {
            ++y;
            continue;
        }
        const U32 top = y;
        U32 x = 0;
        while (x < bitmap.width) {
            if (samePixel(bitmap, x, top, separator)) {
                ++x;
                continue;
            }
            const U32 left = x;
            // The width is measured along the top row only, and the height down the left column
            // only; pixels inside the cell are not checked.
            while (x < bitmap.width && !samePixel(bitmap, x, top, separator)) {
                ++x;
            }
            const U32 height = cellHeight(bitmap, left, top, separator);
            cells.pushBack(RectI(S32(left), S32(top), S32(x - left), S32(height)));
        }
        // The first cell's height sets where the search for the next band resumes, even if other
        // cells are taller. Pixel (0, top) is not a separator, so y moves on by at least one and
        // the loop ends.
        y = top + cellHeight(bitmap, 0, top, separator);
    }
    // The size of the whole vector, which equals the number of new cells when the caller passes it
    // empty, as splitBitmapArray does.
    return cells.size();
}

U32 GuiControlProfile::splitBitmapArray() {
    // An empty result is not remembered, so a call made before the texture is loaded returns 0 and
    // a later one tries again.
    if (!bitmapArrayRects.empty()) {
        return bitmapArrayRects.size();
    }
    TextureEntry* entry = textureHandle.getEntry();
    const GBitmap* bitmap = entry ? entry->bitmaps[0] : nullptr;
    return bitmap ? cutBitmapArray(*bitmap, bitmapArrayRects) : 0;
}

ConsoleFunction(getStrWidth, S32, 2, 3, "(string text, [string profile])") {
    // argv[1] is the text, so the optional profile name is present only when argc is 3.
    const char* name = argc > 2 ? argv[2] : "GuiDefaultProfile";
    GuiControlProfile* profile = dynamic_cast<GuiControlProfile*>(Sim::lookupObject(name));
    if (!profile) {
        return 0;
    }
    if (!profile->getFont()) {
        // Measuring works on a profile that no control holds. The count stays as it is, so the
        // first holder to come loads the font again through incRefCount.
        profile->loadFont();
    }
    GFont* font = profile->getFont();
    return font ? S32(font->widthOf(argv[1])) : 0;
}
