// GuiTerrPreviewCtrl: a top-down picture of a Terraformer register tiled under the camera,
// with markers at the world origin, the terrain tile's corners and a wedge for the camera's
// heading. Script moves the picture with a root and an origin; script sees their y negated.
#pragma once

#include "dgl/textureHandle.h"
#include "gui/guiControl.h"
#include "math/mPoint.h"

class GuiTerrPreviewCtrl : public GuiControl {
public:
    DECLARE_CONOBJECT(GuiTerrPreviewCtrl, GuiControl);

    static constexpr F32 DefaultWorldSize = 2048.0f;

    bool onWake() override;
    void render(const Point2I& offset, const RectI& updateRect) override;

    // Replaces (and releases) the texture shown.
    void setBitmap(const TextureHandle& texture) { mTexture = texture; }
    const TextureHandle& bitmap() const { return mTexture; }

    // Stored values: y already negated.
    void setRoot(const Point2F& root) { mRoot = root; }
    void setOrigin(const Point2F& origin) { mOrigin = origin; }
    const Point2F& root() const { return mRoot; }
    const Point2F& origin() const { return mOrigin; }
    // The root takes in the origin, which returns to (0, 0).
    void commitOrigin() {
        mRoot = mRoot + mOrigin;
        mOrigin.set(0.0f, 0.0f);
    }
    F32 worldSize() const { return mWorldSize; }

    // The texture coordinates of a world point, and its offset on screen.
    Point2F texturePoint(const Point2F& world) const;
    Point2F screenOffset(const Point2F& world) const;

private:
    Point2F wrap(const Point2F& point) const;
    // The square size of "Terrain" times 256, or the default without one.
    void updateWorldSize();
    void renderMarkers(const Point2I& offset);
    void renderWedge(const Point2I& offset, const Point2F& heading);

    TextureHandle mTexture;
    Point2F mRoot{0.0f, 0.0f};
    Point2F mOrigin{0.0f, 0.0f};
    Point2F mCamera{0.0f, 0.0f};
    F32 mWorldSize = DefaultWorldSize;
};
