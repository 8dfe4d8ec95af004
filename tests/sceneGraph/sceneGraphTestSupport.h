// What the scene-graph tests share: the GL context (SDL's offscreen driver over Mesa), a
// client scene graph with its root standing in as the process-wide one, and test objects:
// coloured quads that queue one image each, zone boxes, a flat terrain and a mirror.
#pragma once

#include "dgl/viewGL.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/sceneEnvironment.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneRenderPass.h"
#include "sceneGraph/sceneRoot.h"
#include "sim/sceneObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Opens the one context of the test program on first use (320 x 240).
void openSceneGLContext();
void closeSceneGLContext();

// The names of the objects in the order their images were drawn.
std::vector<std::string>& drawLog();

// A quad facing the camera on the plane y = its box's minimum y, covering the box in x and
// z, drawn in its colour.
class QuadObject : public SceneObject {
public:
    QuadObject(const char* name, const Box3F& box, const ColorF& color, S32 sortType = 2,
               bool translucent = false, U32 textureKey = 0);

    bool queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32 startZone,
                           bool modifyBaseState) override;
    void renderImage(SceneRenderPass* pass, SceneRenderImage* image) override;

    std::string name;
    ColorF color;
    S32 sortType;
    bool translucent;
    U32 textureKey;
    // Plane images: the plane distance they sort by, and a plane and corners of their own
    // instead of the quad's.
    F32 planeDistance = 0.0f;
    bool customPlane = false;
    Plane3F plane;
    Point3F corners[4];
    U32 queued = 0;
    U32 drawn = 0;
    U32 becameVisible = 0;
    U32 becameHidden = 0;

    void onBecameVisible() override { ++becameVisible; }
    void onBecameHidden() override { ++becameHidden; }
};

// A zone manager of count zones over its box; a point inside its box lies in its first zone.
class ZoneManagerBox : public SceneObject {
public:
    ZoneManagerBox(const Box3F& box, U32 count);

    bool attachToSceneGraph(SceneGraph* graph) override;
    void detachFromSceneGraph() override;
    bool findOverlappingZones(SceneObject* object, U32* zones, U32& count) override;
    U32 zoneOfPoint(const Point3F& point) override;
    bool scopeZones(const Point3F& viewPoint, F32 visibleDistance, U8* zoneStates) override;
    bool queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32 startZone,
                           bool modifyBaseState) override;

    // How many of its zones an overlapping object is filed in.
    U32 zonesPerObject = 1;
    // Whether the inside sees out into the zone containing the box.
    bool seesOut = true;
    // Whether its zones are visible from outside.
    bool visibleFromOutside = true;

private:
    U32 mCount;
};

// A flat or sloped terrain of the given heights, covering its box.
class FlatTerrain : public SceneObject, public SceneTerrain {
public:
    FlatTerrain(const Box3F& box, U16 minimum, U16 maximum);
    void heightRange(U16& minimum, U16& maximum) const override;
    bool heightBelow(const Point3F& world, F32& height) const override;
    bool segmentHitsTerrain(const Point3F& start, const Point3F& end) const override;

    U16 minimumHeight;
    U16 maximumHeight;
};

// Asks for a mirror pass of every pass it is seen in and counts the passes it opened.
class MirrorObject : public SceneObject {
public:
    explicit MirrorObject(const Box3F& box);
    bool queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32 startZone,
                           bool modifyBaseState) override;
    void computeSubPassModelView(U32 subPass, const Matrix44F& modelView, Matrix44F& out) override;
    void prepareSubPass(U32 subPass, const Point3F& cameraPoint) override {}
    bool computeSubPassFrustum(U32 subPass, const F64* zoneWindow, F64 nearDistance,
                               F64 farDistance, F64* outWindow, S32* outViewport,
                               bool parentFlipped) override;
    void beforeSubPass(U32 subPass, SceneRenderPass* pass, SceneRenderPass* parent) override;
    void afterSubPass(U32 subPass, SceneRenderPass* pass, SceneRenderPass* parent) override {}
    void subPassClipPlane(U32 subPass, F64* outPlane) override;

    U32 subPasses = 0;
    U32 deepestNesting = 0;
};

// A client scene graph with its root, standing in as the process-wide one, and a camera at
// the origin looking along +y through a 320 x 240 viewport.
class SceneRenderTest : public testing::Test {
protected:
    static void SetUpTestSuite() { openSceneGLContext(); }
    void SetUp() override;
    void TearDown() override;

    // Links the object into the client container and attaches it to the graph.
    template <typename T> T* add(T* object) {
        mObjects.emplace_back(object);
        placeInWorld(object);
        return object;
    }
    void placeInWorld(SceneObject* object);
    // Sets up the projection and renders one frame on a black screen.
    void renderFrame(const Point3F& camera = Point3F(0, 0, 0), U32 typeMask = ~0u);
    ColorI pixel(S32 x, S32 y) const;

    std::unique_ptr<SceneGraph> mGraph;
    std::unique_ptr<SceneRoot> mRoot;
    std::vector<std::unique_ptr<SceneObject>> mObjects;
};
