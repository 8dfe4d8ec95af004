// GuiBitmapCtrl's fields, loading, tiling start and drawing, and its script methods.
#include "gui/guiBitmapCtrl.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypeText.h"
#include "console/consoleTypes.h"
#include "core/stringTable.h"
#include "dgl/draw2D.h"
#include "dgl/textureManager.h"
#include "math/mathTypes.h"
#include "platform/platformString.h"

#include <cmath>

// Keeps one picture by name and draws it tiled, stretched or rotated over the control. setBitmap
// records the name, whether to resize, and that a load is pending; loadPending then does the work
// once, at the latest when render or pictureSize next needs the texture. onSleep releases the
// texture and onWake queues the stored name again. Tiling takes precedence over rotation, and the
// border and children are drawn whether or not there is a picture.
IMPLEMENT_CONOBJECT(GuiBitmapCtrl);

namespace {

// Below this the picture is drawn without rotation.
constexpr F32 MinRotationRadians = 0.001f;

// The remainder of a negative number is negative or zero in C++, hence the added 256: -10 gives
// -10, then 246, while 300 gives 44.
S32 wrap256(S32 value) {
    return ((value % 256) + 256) % 256;
}

} // namespace

// The rotation centre counts as a fraction of the control by default, so 0.5 0.5 is its middle.
GuiBitmapCtrl::GuiBitmapCtrl()
    : mBitmapName(internString("", false)), mModulationColor(255, 255, 255, 255),
      mRotCenter(0.5f, 0.5f) {}

void GuiBitmapCtrl::registerFields() {
    typedef GuiBitmapCtrl C;
    Parent::registerFields();
    beginFieldGroup("Misc");
    declareScalarField("bitmap", TypeFilename, Offset(mBitmapName, C));
    declareScalarField("wrap", TypeBool, Offset(mWrap, C));
    declareScalarField("modulationColor", TypeColorI, Offset(mModulationColor, C));
    declareScalarField("rotRadians", TypeF32, Offset(mRotRadians, C));
    declareScalarField("rotCenter", TypePoint2F, Offset(mRotCenter, C));
    declareScalarField("rotCenterNormalized", TypeBool, Offset(mRotCenterNormalized, C));
    declareScalarField("lazyLoad", TypeBool, Offset(mLazyLoad, C));
    endFieldGroup("Misc");
}

bool GuiBitmapCtrl::onWake() {
    if (!Parent::onWake()) {
        return false;
    }
    setActive(true);
    // The load is queued anew because onSleep dropped the texture; false keeps the control's
    // present size.
    setBitmap(mBitmapName, false);
    return true;
}

void GuiBitmapCtrl::onSleep() {
    mTexture = TextureHandle();
    Parent::onSleep();
}

void GuiBitmapCtrl::inspectPostApply() {
    Parent::inspectPostApply();
    if (!mWrap && mBounds.extent.x == 0 && mBounds.extent.y == 0) {
        // pictureSize runs a pending load first, so the size is known before any draw. A tiled
        // control is left alone, as its extent is the area to cover and not the picture's size.
        const Point2I size = pictureSize();
        resize(mBounds.point, size);
    }
}

void GuiBitmapCtrl::setBitmap(const char* name, bool resize) {
    mBitmapName = internString(name ? name : "", false);
    mLoadPending = true;
    mResizeOnLoad = resize;
    // An empty name has nothing to load, so it is handled at once even with lazyLoad, which drops
    // the old picture and marks the control dirty.
    if (!mLazyLoad || !*mBitmapName) {
        loadPending();
    }
}

void GuiBitmapCtrl::loadPending() {
    if (!mLoadPending) {
        return;
    }
    // Cleared before the attempt, so a missing file is not looked for again at each draw; it takes
    // another setBitmap to retry.
    mLoadPending = false;
    if (*mBitmapName && TextureManager::bitmapFileExists(mBitmapName)) {
        mTexture.set(mBitmapName, KindBitmap, true);
    } else {
        mTexture = TextureHandle();
    }
    const TextureEntry* entry = mTexture.getEntry();
    if (mResizeOnLoad && entry) {
        mBounds.extent.set(S32(entry->bitmapWidth), S32(entry->bitmapHeight));
        if (GuiControl* parent = getParent()) {
            // The parent's extent is passed twice, as the parent has not changed size; only this
            // control has.
            onParentResized(parent->getExtent(), parent->getExtent());
        }
    }
    markDirty();
}

Point2I GuiBitmapCtrl::pictureSize() {
    loadPending();
    const TextureEntry* entry = mTexture.getEntry();
    return entry ? Point2I(S32(entry->bitmapWidth), S32(entry->bitmapHeight)) : Point2I(0, 0);
}

// With a picture of 64 by 32, a start of 300 -20 becomes 332 -4 and is stored as 76 252.
void GuiBitmapCtrl::setWrapStart(S32 x, S32 y) {
    if (const TextureEntry* entry = mTexture.getEntry()) {
        x += S32(entry->bitmapWidth / 2);
        y += S32(entry->bitmapHeight / 2);
    }
    mWrapStart.set(wrap256(x), wrap256(y));
}

void GuiBitmapCtrl::renderTiles(const Point2I& offset, const Point2I& size) {
    // The stored start is never negative, so the first tile begins at the control's edge or less
    // than one tile before it. The sizes are divisors and must not be zero, which render checks
    // before calling.
    const Point2I start(-(mWrapStart.x % size.x), -(mWrapStart.y % size.y));
    // Rounds up, then adds one tile for the shift. A width of 100 with tiles of 64 gives 3
    // columns: at a shift of -63 they start at -63, 1 and 65, and two would end at column 64.
    const S32 columns = (mBounds.extent.x + size.x - 1) / size.x + 1;
    const S32 rows = (mBounds.extent.y + size.y - 1) / size.y + 1;
    const RectI source(0, 0, size.x, size.y);
    for (S32 row = 0; row < rows; ++row) {
        for (S32 column = 0; column < columns; ++column) {
            const Point2I at(offset.x + start.x + column * size.x,
                             offset.y + start.y + row * size.y);
            Draw2D::bitmapRegionStretched(mTexture, RectI(at, size), source);
        }
    }
}

void GuiBitmapCtrl::render(const Point2I& offset, const RectI& updateRect) {
    loadPending();
    const TextureEntry* entry = mTexture.getEntry();
    if (entry && entry->bitmapWidth > 0 && entry->bitmapHeight > 0) {
        Draw2D::setTint(mModulationColor.toColorF());
        const RectI bounds(offset, mBounds.extent);
        const Point2I size(S32(entry->bitmapWidth), S32(entry->bitmapHeight));
        // Repeating works on the whole texture, so it fits only a picture that fills its texture;
        // otherwise the padding would show between tiles, and they are drawn one by one.
        if (mWrap && entry->bitmapWidth == entry->textureWidth &&
            entry->bitmapHeight == entry->textureHeight) {
            Draw2D::bitmapRepeat(mTexture, bounds);
        } else if (mWrap) {
            renderTiles(offset, size);
        } else if (std::fabs(mRotRadians) < MinRotationRadians) {
            Draw2D::bitmapStretched(mTexture, bounds);
        } else {
            const Point2F centre = mRotCenterNormalized
                                       ? Point2F(mRotCenter.x * F32(mBounds.extent.x),
                                                 mRotCenter.y * F32(mBounds.extent.y))
                                       : mRotCenter;
            // The pivot is in canvas coordinates with fractions cut off: a control of 200 by 100
            // at 30 40 with centre 0.5 0.5 turns about 130 90.
            const Point2I pivot(offset.x + S32(centre.x), offset.y + S32(centre.y));
            Draw2D::bitmapStretched(mTexture, bounds, 0, mRotRadians, &pivot);
        }
    }
    GuiControlProfile* profile = getProfile();
    if (profile && profile->border) {
        Draw2D::frameRect(RectI(offset, mBounds.extent), profile->borderColor);
    }
    renderChildren(offset, updateRect);
}

ConsoleMethod(GuiBitmapCtrl, setBitmap, void, 3, 3, "(fileName)") {
    object->setBitmap(argv[2], false);
}

ConsoleMethod(GuiBitmapCtrl, getBitmap, const char*, 2, 2, "") {
    return object->getBitmap();
}

ConsoleMethod(GuiBitmapCtrl, setValue, void, 4, 4, "(x, y)") {
    object->setWrapStart(stringToInt(argv[2]), stringToInt(argv[3]));
}

ConsoleMethod(GuiBitmapCtrl, getDimensions, const char*, 2, 2, "") {
    const Point2I size = object->pictureSize();
    // Two 32-bit numbers take at most 11 characters each, so with the space and the terminator 24
    // of the 32 are enough.
    return Con::formatReturnText(32, "%d %d", size.x, size.y);
}

ConsoleMethod(GuiBitmapCtrl, fitSize, void, 2, 2, "") {
    object->changeExtent(object->pictureSize());
}
