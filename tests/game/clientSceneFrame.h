// For the drawing tests of world objects: a client scene graph with its root, made the
// process's client graph while it lives, and frames of it drawn on Mesa from a camera at the
// origin looking along +y through a view of +-1 at distance 1, read back pixel by pixel.
#pragma once

#include "dgl/viewGL.h"
#include "math/mColor.h"
#include "math/mMatrix.h"
#include "math/mRect.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneRoot.h"
#include "support/offscreenGL.h"

#include <memory>

class ClientSceneFrame {
public:
    static constexpr S32 ViewSize = 64;

    ClientSceneFrame() : mGraph(std::make_unique<SceneGraph>(true)) {
        gClientSceneGraph = mGraph.get();
        mGraph->attachObject(&mRoot);
    }
    ~ClientSceneFrame() {
        mGraph->detachObject(&mRoot);
        gClientSceneGraph = nullptr;
    }
    ClientSceneFrame(const ClientSceneFrame&) = delete;
    ClientSceneFrame& operator=(const ClientSceneFrame&) = delete;

    // The window must be open (openOffscreenGL) first.
    void draw() {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        ViewGL::resetViewportCache();
        ViewGL::setViewportRect(RectI(0, 0, ViewSize, ViewSize));
        glGetIntegerv(GL_VIEWPORT, mViewport);
        ViewGL::setFrustum(-1, 1, -1, 1, 1, 1000);
        glMatrixMode(GL_MODELVIEW);
        ViewGL::replaceCurrentMatrix(Matrix44F());
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        mGraph->renderView(~0u);
        glFinish();
    }
    // The pixel at (x, y) of the view, counted from its bottom left.
    ColorI pixel(S32 x, S32 y) const {
        U8 rgba[4] = {};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(mViewport[0] + x, mViewport[1] + y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return ColorI(rgba[0], rgba[1], rgba[2], rgba[3]);
    }

private:
    std::unique_ptr<SceneGraph> mGraph;
    SceneRoot mRoot;
    GLint mViewport[4] = {0, 0, 0, 0};
};
