// GuiChunkedBitmapCtrl's fields, loading and tile drawing.
#include "gui/guiChunkedBitmapCtrl.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "core/stringTable.h"
#include "console/sim.h"
#include "dgl/draw2D.h"
#include "gui/screenShot.h"

// Loads a picture into a tiled texture when the control wakes and drops it when the control
// sleeps, so the file's tiles are held just while they can be drawn. onWake picks the file name,
// setBitmap swaps the picture by running that same sleep and wake, and setScreenshotBitmap fills
// the texture from memory instead. render then stretches the picture once or repeats it, leaving
// the placing of the single tiles to drawPicture.
IMPLEMENT_CONOBJECT(GuiChunkedBitmapCtrl);

GuiChunkedBitmapCtrl::GuiChunkedBitmapCtrl() : mBitmapName(internString("", false)) {}

void GuiChunkedBitmapCtrl::registerFields() {
    typedef GuiChunkedBitmapCtrl C;
    Parent::registerFields();
    beginFieldGroup("Misc");
    declareScalarField("bitmap", TypeFilename, Offset(mBitmapName, C));
    declareScalarField("useVariable", TypeBool, Offset(mUseVariable, C));
    declareScalarField("tile", TypeBool, Offset(mTile, C));
    endFieldGroup("Misc");
}

bool GuiChunkedBitmapCtrl::onWake() {
    if (!Parent::onWake()) {
        return false;
    }
    // The variable is read here and not while drawing, so a later change to it shows after the
    // next wake. While mUseVariable is set, a name given to setBitmap is stored but is not the one
    // loaded.
    const char* name = mUseVariable ? getVariable() : mBitmapName;
    mTexture.release();
    if (name && *name) {
        mTexture.load(name);
    }
    return true;
}

void GuiChunkedBitmapCtrl::onSleep() {
    mTexture.release();
    Parent::onSleep();
}

void GuiChunkedBitmapCtrl::setBitmap(const char* name) {
    // Remembered up front because mAwake can change during onSleep, and the second test must agree
    // with the first.
    const bool awake = mAwake;
    if (awake) {
        onSleep();
    }
    mBitmapName = internString(name ? name : "", false);
    if (awake) {
        onWake();
    }
    markDirty();
}

void GuiChunkedBitmapCtrl::setScreenshotBitmap(const ScreenShot& shot) {
    const GBitmap& capture = shot.getBitmap();
    // Nothing captured yet: keep the current picture.
    if (capture.width == 0 || capture.height == 0) {
        return;
    }
    // The texture keeps its bitmap, so the same name is replaced in place next time.
    mTexture.create("tmp_transition_bitmap", new GBitmap(capture), true);
    markDirty();
}

// Neighbouring tiles compute their shared edge with the same formula, so rounding leaves no seam.
// The last row and column end on the area's far edge and take just the picture's remaining pixels.
// A picture 600 pixels wide drawn 300 wide scales by 0.5: its 256-pixel tiles start at 0, 128 and
// 256, and the third stretches 600 - 512 = 88 source pixels up to 300.
void GuiChunkedBitmapCtrl::drawPicture(const RectI& area) {
    const TiledTexture* picture = mTexture.getTexture();
    const F32 scaleX = F32(area.extent.x) / F32(picture->width);
    const F32 scaleY = F32(area.extent.y) / F32(picture->height);
    const S32 size = S32(TiledTexture::TileSize);
    Draw2D::clearTint();
    for (U32 row = 0; row < picture->tilesDown; ++row) {
        const S32 top = area.point.y + S32(F32(S32(row) * size) * scaleY);
        const bool lastRow = row + 1 == picture->tilesDown;
        const S32 bottom = lastRow ? area.point.y + area.extent.y
                                   : area.point.y + S32(F32(S32(row + 1) * size) * scaleY);
        const S32 tileHeight = lastRow ? S32(picture->height) - S32(row) * size : size;
        for (U32 column = 0; column < picture->tilesAcross; ++column) {
            const S32 left = area.point.x + S32(F32(S32(column) * size) * scaleX);
            const bool lastColumn = column + 1 == picture->tilesAcross;
            const S32 right = lastColumn
                                  ? area.point.x + area.extent.x
                                  : area.point.x + S32(F32(S32(column + 1) * size) * scaleX);
            const S32 tileWidth = lastColumn ? S32(picture->width) - S32(column) * size : size;
            const TextureHandle tile = mTexture.tileAt(column, row);
            Draw2D::bitmapRegionStretched(tile, RectI(left, top, right - left, bottom - top),
                                          RectI(0, 0, tileWidth, tileHeight));
        }
    }
}

void GuiChunkedBitmapCtrl::render(const Point2I& offset, const RectI& updateRect) {
    const TiledTexture* picture = mTexture.getTexture();
    // A zero size would divide by zero in drawPicture and keep the repeat loops below from
    // advancing.
    if (!picture || picture->width == 0 || picture->height == 0) {
        Parent::render(offset, updateRect);
        return;
    }
    if (!mTile) {
        drawPicture(RectI(offset, mBounds.extent));
    } else {
        const S32 width = S32(picture->width);
        const S32 height = S32(picture->height);
        // The last copy may reach past the control: a width of 600 and a 256-pixel picture give
        // copies at 0, 256 and 512, the last one ending at 768.
        for (S32 y = 0; y < mBounds.extent.y; y += height) {
            for (S32 x = 0; x < mBounds.extent.x; x += width) {
                drawPicture(RectI(offset.x + x, offset.y + y, width, height));
            }
        }
    }
    renderChildren(offset, updateRect);
}

ConsoleMethod(GuiChunkedBitmapCtrl, setBitmap, void, 3, 3, "(fileName)") {
    object->setBitmap(argv[2]);
}

ConsoleMethod(GuiChunkedBitmapCtrl, setScreenshotBitmap, void, 3, 3, "(screenShot)") {
    // An argument that yields no ScreenShot leaves the current picture in place.
    if (auto* shot = dynamic_cast<ScreenShot*>(Sim::lookupObject(argv[2]))) {
        object->setScreenshotBitmap(*shot);
    }
}
