// GameTSCtrl's frame: the reflection pass when a water block reflects, the normal pass, the
// camera from the control object and the world drawn through the game.
#include "gui/gameTSCtrl.h"

#include "console/sim.h"
#include "dgl/draw2D.h"
#include "dgl/gBitmap.h"
#include "game/cameraZoom.h"
#include "game/gameFrame.h"
#include "platform/glEntryTable.h"
#include "platform/platformTime.h"
#include "platform/platformWindow.h"
#include "sceneGraph/sceneGraph.h"
#include "terrain/waterBlock.h"
#include "terrain/waterReflection.h"

#include <cstring>

// Draws the game view in one pass, or in two when a water block reflects: first the mirrored
// world, copied from the back buffer into a texture, then the normal picture. Both passes run
// through renderGamePass of the base class, and mReflectionPass is the switch by which the
// overridden methods tell them apart. In the reflection pass mirrorInWater sets the camera and the
// clip plane, which drawWorld then applies. The water reads the finished texture through a
// callback that looks up the view named "PlayGui".
IMPLEMENT_CONOBJECT(GameTSCtrl);

namespace {

// Half a unit of overlap across the water's surface.
constexpr F32 ClipOverlap = 0.5f;

} // namespace

// The reflection pass has to finish first: it borrows the back buffer, and the normal pass then
// draws the picture that stays there.
void GameTSCtrl::render(const Point2I& offset, const RectI& updateRect) {
    mWaterBlock = findReflectingWater();
    if (mWaterBlock) {
        // The reflection is drawn into a texture: the scene knows it for the pass.
        mReflectionPass = true;
        gClientSceneGraph->setSecondaryRender(true);
        gClientSceneGraph->setTexturePass(true);
        renderPass(offset, updateRect);
        gClientSceneGraph->setTexturePass(false);
        gClientSceneGraph->setSecondaryRender(false);
        mReflectionPass = false;
    }
    renderPass(offset, updateRect);
    // The block is looked up afresh each frame, so no pointer is kept to one that may be deleted
    // in between.
    mWaterBlock = nullptr;
}

void GameTSCtrl::renderPass(const Point2I& offset, const RectI& updateRect) {
    if (mReflectionPass) {
        // The texture must have its size before the pass starts, because afterWorld copies into it
        // from within renderGamePass.
        prepareReflectionTexture(updateRect);
    }
    renderGamePass(offset, updateRect);
}

void GameTSCtrl::afterWorld(const RectI& updateRect) {
    if (mReflectionPass) {
        copyIntoReflectionTexture(updateRect);
    } else {
        // Recorded after the normal pass only. The reflection pass comes earlier in a frame, so
        // mirrorInWater works with the state of the frame before.
        mCameraUnderWater = WaterBlock::smCameraInLiquid;
    }
}

void GameTSCtrl::renderChildren(const Point2I& offset, const RectI& updateRect) {
    // Child controls drawn in the reflection pass would end up in the copied picture.
    if (!mReflectionPass) {
        GameViewCtrl::renderChildren(offset, updateRect);
    }
}

// ---- Reflection texture --------------------------------------------------------------------

void GameTSCtrl::prepareReflectionTexture(const RectI& updateRect) {
    const TextureEntry* entry = mReflectionTexture.getEntry();
    // The bitmap size is compared, not the texture size, which can be larger than the picture it
    // holds.
    if (entry && entry->bitmapWidth == U32(updateRect.extent.x) &&
        entry->bitmapHeight == U32(updateRect.extent.y)) {
        return;
    }
    GBitmap* picture =
        new GBitmap(U32(updateRect.extent.x), U32(updateRect.extent.y), false, GBitmap::RGB);
    std::memset(picture->pixels, 0, picture->byteSize);
    mReflectionTexture = TextureHandle(TextureManager::registerBitmap(nullptr, picture, false));
}

void GameTSCtrl::copyIntoReflectionTexture(const RectI& updateRect) {
    const U32 glName = mReflectionTexture.glName();
    // Name 0 is GL's default texture; without this return the copy would go there.
    if (glName == 0) {
        return;
    }
    // The height turns the region's top-based y into GL's lower edge: in a window 600 high, a
    // region at y 50 with height 400 starts at row 600 - 50 - 400 = 150.
    U32 windowWidth = 0;
    U32 windowHeight = 0;
    getWindowState(windowWidth, windowHeight);
    glBindTexture(GL_TEXTURE_2D, glName);
    glReadBuffer(GL_BACK);
    // GL counts rows from the bottom of the window.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, updateRect.point.x,
                        S32(windowHeight) - updateRect.point.y - updateRect.extent.y,
                        updateRect.extent.x, updateRect.extent.y);
}

namespace {

bool playGuiReflection(WaterReflection& reflection) {
    auto* view = dynamic_cast<GameTSCtrl*>(Sim::lookupObject("PlayGui"));
    const TextureEntry* entry = view ? view->reflectionTexture().getEntry() : nullptr;
    if (!entry || entry->textureWidth == 0 || entry->textureHeight == 0) {
        return false;
    }
    reflection.glName = entry->glName;
    // The share of the texture that the picture fills: 800 pixels in a texture 1024 wide give
    // 0.78125. The zero test above keeps these divisions defined.
    reflection.widthRatio = F32(entry->bitmapWidth) / F32(entry->textureWidth);
    reflection.heightRatio = F32(entry->bitmapHeight) / F32(entry->textureHeight);
    return true;
}

} // namespace

void GameTSCtrl::offerWaterReflections() {
    WaterReflections::install(playGuiReflection);
}

// ---- Camera and world ----------------------------------------------------------------------

bool GameTSCtrl::queryCamera(CameraQuery* query) {
    CameraZoom::update(F32(getAccumulatedTimeMs()));
    const bool ok = processCameraQuery(query);
    if (mReflectionPass && mWaterBlock) {
        mirrorInWater(query);
    }
    return ok;
}

void GameTSCtrl::mirrorInWater(CameraQuery* query) {
    Point3F normal;
    mWaterBlock->getRenderTransform().getColumn(2, normal);
    normal.normalize();
    const F32 height = mWaterBlock->getSurfaceHeight();
    // The plane passes through height on the z axis. For level water at 10 the distance is -10, so
    // a camera at z 15 is 5 above the surface and moves to 15 - 2 * 5 = 5.
    query->cameraMatrix = reflectMatrix(query->cameraMatrix, normal, -height * normal.z);
    const F32 side = mCameraUnderWater ? -1.0f : 1.0f;
    mClipPlane[0] = side * normal.x;
    mClipPlane[1] = side * normal.y;
    mClipPlane[2] = side * normal.z;
    // For level water at 10 this keeps z from 9.5 up, or from 10.5 down when the camera is under
    // water.
    mClipPlane[3] = mCameraUnderWater ? height + ClipOverlap : -(height - ClipOverlap);
}

Matrix44F GameTSCtrl::reflectMatrix(const Matrix44F& matrix, const Point3F& normal, F32 distance) {
    Matrix44F out = matrix;
    for (U32 column = 0; column < 4; ++column) {
        Point3F c;
        matrix.getColumn(column, c);
        // Columns 0 to 2 are directions and have no position, so the plane's distance counts for
        // the translation alone.
        const F32 along = mDot(normal, c) + (column == 3 ? distance : 0.0f);
        out.setColumn(column, c - normal * (2.0f * along));
    }
    out(3, 0) = 0.0f;
    out(3, 1) = 0.0f;
    out(3, 2) = 0.0f;
    out(3, 3) = 1.0f;
    return out;
}

void GameTSCtrl::drawWorld(const RectI& updateRect) {
    if (mReflectionPass) {
        const F64 plane[4] = {mClipPlane[0], mClipPlane[1], mClipPlane[2], mClipPlane[3]};
        // GL transforms the plane by the modelview matrix current at this call, so the camera's
        // view must already be loaded.
        glClipPlane(GL_CLIP_PLANE0, plane);
        glEnable(GL_CLIP_PLANE0);
        // The mirror turns the winding of every triangle.
        glCullFace(GL_FRONT);
    }
    renderWorld();
    // Clipping and culling are GL state that outlasts the call; left as they are, they would spoil
    // the normal pass.
    if (mReflectionPass) {
        glDisable(GL_CLIP_PLANE0);
        glCullFace(GL_BACK);
    }
    Draw2D::setViewArea(updateRect);
}
