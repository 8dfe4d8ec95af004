// GuiBitmapButtonCtrl: its fields, the four state textures and their drawing.
#include "gui/guiBitmapButtonCtrl.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "core/stringTable.h"
#include "dgl/draw2D.h"
#include "dgl/textureManager.h"
#include "platform/platformString.h"

#include <string>

// Turns a base name into up to four state textures and draws the one that fits the button's state.
// setBitmap stores the name and marks a load as pending; loadTextures carries it out once, called
// from setBitmap, inspectPostApply or render, and loads only while the control is awake. onSleep
// drops the textures, and onWake passes the stored name through setBitmap again to bring them
// back.
IMPLEMENT_CONOBJECT(GuiBitmapButtonCtrl);

namespace {

// The base name with its suffix (the whole at most 1023 characters), or an empty handle when
// no such picture exists.
TextureHandle stateBitmap(const char* baseName, const char* suffix) {
    // The suffix must be two characters long: the base is cut to 1021 to leave room, so a base of
    // 1100 characters gives a name of 1023.
    std::string name = std::string(baseName).substr(0, 1023 - 2) + suffix;
    if (!TextureManager::bitmapFileExists(name.c_str())) {
        return TextureHandle();
    }
    return TextureHandle(name.c_str(), KindBitmap, true);
}

// Returns one of its arguments by reference, so a temporary passed in must be copied within the
// same statement, as the assignments in loadTextures do.
const TextureHandle& orFallback(const TextureHandle& texture, const TextureHandle& fallback) {
    return texture.isNull() ? fallback : texture;
}

} // namespace

GuiBitmapButtonCtrl::GuiBitmapButtonCtrl()
    : mBitmapName(internString("", false)), mModulationColor(255, 255, 255, 255) {
    mBounds.extent.set(140, 30);
}

void GuiBitmapButtonCtrl::registerFields() {
    typedef GuiBitmapButtonCtrl C;
    Parent::registerFields();
    declareScalarField("bitmap", TypeFilename, Offset(mBitmapName, C));
    declareScalarField("drawText", TypeBool, Offset(mDrawText, C));
    declareScalarField("modulationColor", TypeColorI, Offset(mModulationColor, C));
    declareScalarField("lazyLoad", TypeBool, Offset(mLazyLoad, C));
}

bool GuiBitmapButtonCtrl::onWake() {
    if (!Parent::onWake()) {
        return false;
    }
    setBitmap(mBitmapName);
    return true;
}

void GuiBitmapButtonCtrl::onSleep() {
    mNormalTexture = TextureHandle();
    mHighlightTexture = TextureHandle();
    mDepressedTexture = TextureHandle();
    mInactiveTexture = TextureHandle();
    Parent::onSleep();
}

void GuiBitmapButtonCtrl::inspectPostApply() {
    Parent::inspectPostApply();
    if (mBounds.extent.x != 0 || mBounds.extent.y != 0) {
        return;
    }
    // The load cannot wait for the next draw here, as the size comes from the texture entry. An
    // extent with just one zero side never gets this far and is kept.
    loadTextures();
    if (const TextureEntry* entry = mNormalTexture.getEntry()) {
        resize(mBounds.point, Point2I(S32(entry->bitmapWidth), S32(entry->bitmapHeight)));
    }
}

void GuiBitmapButtonCtrl::setBitmap(const char* name) {
    mBitmapName = internString(name ? name : "", false);
    // Must be set before loadTextures, which returns at once when nothing is pending.
    mLoadPending = true;
    if (!mLazyLoad) {
        loadTextures();
    }
}

void GuiBitmapButtonCtrl::setDrawText(bool on) {
    mDrawText = on;
    markDirty();
}

void GuiBitmapButtonCtrl::loadTextures() {
    if (!mLoadPending) {
        return;
    }
    mLoadPending = false;
    if (!mAwake) {
        return; // the next wake sets the bitmap again
    }
    if (mBitmapName && *mBitmapName) {
        mNormalTexture = stateBitmap(mBitmapName, "_n");
        // The order matters, as each fallback is a texture set above it. With just _n and _h on
        // disk, pressed shows _h and inactive shows _n.
        mHighlightTexture = orFallback(stateBitmap(mBitmapName, "_h"), mNormalTexture);
        mDepressedTexture = orFallback(stateBitmap(mBitmapName, "_d"), mHighlightTexture);
        mInactiveTexture = orFallback(stateBitmap(mBitmapName, "_i"), mNormalTexture);
    } else {
        mNormalTexture = TextureHandle();
        mHighlightTexture = TextureHandle();
        mDepressedTexture = TextureHandle();
        mInactiveTexture = TextureHandle();
    }
    markDirty();
}

// The tests run in order of precedence: inactive beats pressed, pressed beats the mouse being
// over, and that beats being on. A button that is on therefore shows its highlight under the
// mouse. The result refers to a member, so its texture changes with the next load or sleep.
const TextureHandle& GuiBitmapButtonCtrl::stateTexture() const {
    if (!mActive) {
        return orFallback(mInactiveTexture, mNormalTexture);
    }
    if (mDepressed) {
        return mDepressedTexture;
    }
    if (mMouseOver) {
        return orFallback(mHighlightTexture, mNormalTexture);
    }
    return mStateOn ? mDepressedTexture : mNormalTexture;
}

void GuiBitmapButtonCtrl::render(const Point2I& offset, const RectI& updateRect) {
    loadTextures();
    const TextureHandle& texture = stateTexture();
    if (!texture.isNull()) {
        Draw2D::setTint(mModulationColor.toColorF());
        Draw2D::bitmapStretched(texture, RectI(offset, mBounds.extent));
        if (mDrawText) {
            Draw2D::setTint(textColor().toColorF());
            // While pressed, the caption moves one pixel right and down; the picture stays where
            // it is.
            const Point2I textAt = mDepressed ? offset + Point2I(1, 1) : offset;
            renderJustifiedTextRotated(textAt, mBounds.extent, mButtonText,
                                       getProfile() ? getProfile()->textRotation : 0);
        }
        renderChildren(offset, updateRect);
    }
    GuiControlProfile* profile = getProfile();
    if (profile && isFirstResponder()) {
        // The focus frame sits two pixels inside each side, so a button of 140 by 30 gets one of
        // 136 by 26. It does not depend on a texture being loaded.
        Draw2D::frameRect(RectI(offset.x + 2, offset.y + 2, mBounds.extent.x - 4,
                                mBounds.extent.y - 4),
                          profile->borderColorHL);
    }
}

ConsoleMethod(GuiBitmapButtonCtrl, setBitmap, void, 3, 3, "(baseName)") {
    object->setBitmap(argv[2]);
}

ConsoleMethod(GuiBitmapButtonCtrl, setDrawText, void, 3, 3, "(on)") {
    object->setDrawText(stringToBool(argv[2]));
}
