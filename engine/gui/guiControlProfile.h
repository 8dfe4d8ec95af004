// GuiControlProfile: a named, script-declared record of look and behaviour that controls
// share (colours, font, border, bitmap, justification, accepted mouse input, focus rules).
// While at least one holder has a reference it keeps its font and bitmap loaded. A new
// profile starts from "GuiDefaultProfile"'s look when that profile exists.
#pragma once

#include "console/simObject.h"
#include "core/resManager.h"
#include "core/vector.h"
#include "dgl/textureHandle.h"
#include "math/mColor.h"
#include "math/mPoint.h"
#include "math/mRect.h"

class AudioProfile;
class GBitmap;
class GFont;

class GuiControlProfile : public SimObject {
public:
    DECLARE_CONOBJECT(GuiControlProfile, SimObject);
    static void registerFields();

    enum Justify : S32 {
        LeftJustify = 0,
        RightJustify = 1,
        CenterJustify = 2,
    };
    static constexpr U32 FontColorCount = 10;
    // Names of the first font colours, which are also fields of their own.
    enum FontColorSlot : U32 {
        BaseColor = 0,
        ColorHL = 1,
        ColorNA = 2,
        ColorSEL = 3,
        ColorLink = 4,
        ColorLinkHL = 5,
    };

    GuiControlProfile();
    ~GuiControlProfile() override;

    bool onAdd() override;

    // The first holder loads the font and the bitmap, the last one lets them go.
    void incRefCount();
    void decRefCount();
    S32 getRefCount() const { return mRefCount; }
    // Acquires fontType at fontSize from the folder "$GUI::fontCacheDirectory" names,
    // releasing the font held before.
    void loadFont();
    // The loaded font, or null.
    GFont* getFont() const;
    // The font's resource entry, for holders that keep their own lock on it; null when none.
    ResourceObject* getFontEntry() const { return mFont.getEntry(); }
    // Cuts the bitmap into the cells framed by the colour of its top-left pixel; built once.
    // The count of cells.
    U32 splitBitmapArray();

    bool tab = false;
    bool canKeyFocus = false;
    bool mouseOverSelected = false;
    bool modal = true;
    bool acceptMouseMove = true;
    bool acceptLeftMouse = true;
    bool acceptRightMouse = true;
    bool acceptMouseWheel = true;
    bool acceptMouseDragAndDrop = false;
    bool opaque = false;
    ColorI fillColor;
    ColorI fillColorHL;
    ColorI fillColorNA;
    S32 border = 0;
    S32 borderThickness = 1;
    ColorI borderColor;
    ColorI borderColorHL;
    ColorI borderColorNA;
    StringTableEntry fontType;
    S32 fontSize = 14;
    ColorI fontColors[FontColorCount];
    bool drawShadow = false;
    S32 justify = LeftJustify;
    Point2I textOffset;
    Point2I hlOffset;
    Point2I hlInset;
    bool autoSizeWidth = false;
    bool autoSizeHeight = false;
    bool returnTab = false;
    bool numbersOnly = false;
    ColorI cursorColor;
    StringTableEntry bitmapName;
    AudioProfile* soundButtonDown = nullptr;
    AudioProfile* soundButtonOver = nullptr;
    S32 tailAgeMin = 0;
    S32 tailAgeHld = 9;
    S32 tailAgeMax = 15;
    S32 tailLenMin = 7;
    S32 tailLenHld = 15;
    S32 tailLenMax = 150;
    bool consumeKeyEvents = true;
    S32 resizeLeftWidth = 5;
    S32 resizeRightWidth = 5;
    S32 resizeTopWidth = 4;
    S32 resizeBottomWidth = 6;
    bool stretchBitmaps = true;
    S32 textRotation = 0;

    TextureHandle textureHandle;
    Vector<RectI> bitmapArrayRects;

private:
    void copyLookFrom(const GuiControlProfile& other);
    void loadBitmap();

    S32 mRefCount = 0;
    ResourceHandle mFont;
};

// The cells of a bitmap array, appended band by band, left to right: each run of pixels
// that differ from the top-left pixel's colour starts a cell, which reaches down to that
// colour. The count of cells appended; none for a picture without readable pixels.
U32 cutBitmapArray(const GBitmap& bitmap, Vector<RectI>& cells);

// The console type of a control's "profile" field: one reference to a profile (or none),
// held as SimObjectPtr<GuiControlProfile>. Its type name text is "GuiProfile".
extern S32 TypeGuiProfile;
