// GameTSCtrl: the 3-D view of the running world, held by the game screen as "PlayGui". It
// draws what the client's connection to the server sees, from the control camera, with the
// game's screen filters over it; picks objects under the cursor for script (GameViewCtrl);
// and, when a water block reflects, first draws the world mirrored in the water's surface
// and copies that picture into a texture the water renderer samples.
//
// Files: gameTSCtrl.cpp (frame, reflection), gameTSCtrlPick.cpp (the pick ray),
// gameViewMethods.cpp (script methods of both game views).
#pragma once

#include "dgl/textureHandle.h"
#include "gui/gameViewCtrl.h"

class GameTSCtrl : public GameViewCtrl {
public:
    DECLARE_CONOBJECT(GameTSCtrl, GameViewCtrl);

    void render(const Point2I& offset, const RectI& updateRect) override;
    void renderChildren(const Point2I& offset, const RectI& updateRect) override;
    bool queryCamera(CameraQuery* query) override;
    void drawWorld(const RectI& updateRect) override;
    bool pickObject(const Point2I& point, Point3F* direction) override;

    // One pass: the world (unless a flash, white-out or blackout covers it), then in the
    // reflection pass the copy into the reflection texture, then the screen filters.
    void renderPass(const Point2I& offset, const RectI& updateRect);

    // The mirror image of a transform in the plane of unit normal n and distance d: each
    // axis c becomes c - 2n(n.c), the translation t becomes t - 2n(n.t + d).
    static Matrix44F reflectMatrix(const Matrix44F& matrix, const Point3F& normal, F32 distance);

    bool lastPickHit() const { return mLastPickHit; }
    const Point3F& lastRayStart() const { return mLastRayStart; }
    const Point3F& lastRayDir() const { return mLastRayDir; }
    const TextureHandle& reflectionTexture() const { return mReflectionTexture; }
    // Offers the reflection texture of the view named "PlayGui" to the water's shader.
    static void offerWaterReflections();

protected:
    // The copy into the reflection texture, or the camera's under-water state.
    void afterWorld(const RectI& updateRect) override;

private:
    // The reflection texture at the size of the drawn region, made again only on a resize.
    void prepareReflectionTexture(const RectI& updateRect);
    void copyIntoReflectionTexture(const RectI& updateRect);
    // The camera mirrored in the water's surface and the clip plane that keeps the side the
    // camera is on (above the surface, or below it under water) plus half a unit.
    void mirrorInWater(CameraQuery* query);

    F32 mClipPlane[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    WaterBlock* mWaterBlock = nullptr; // for the current frame only
    Point3F mLastRayDir;
    Point3F mLastRayStart;
    bool mReflectionPass = false;
    bool mCameraUnderWater = false;
    TextureHandle mReflectionTexture;
};
