// What the terrain drawing tests share: one GL context (SDL's offscreen driver over Mesa),
// a client terrain block made from a ".ter" written by the test with solid-colour material
// pictures beside it, a camera in the block's object space, and frames read back.
#pragma once

#include "math/mColor.h"
#include "math/mMatrix.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneRenderPass.h"
#include "terrain/terrData.h"
#include "terrainTestFiles.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The solid colour of each material and its alpha map from square position.
struct TestMaterial {
    std::string name;
    ColorI color;
    std::function<U8(U32, U32)> alpha;
};

class TerrainRenderTest : public TerrainFolderTest {
public:
    // Ends the context and the driver's threads before the program exits.
    static void closeGLContext();

protected:
    static constexpr S32 Width = 320;
    static constexpr S32 Height = 240;

    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // A client block of the heights and materials; null when it could not be added.
    TerrainBlock* makeBlock(const std::function<U16(U32, U32)>& height,
                            const std::vector<TestMaterial>& materials,
                            const char* detailTexture = nullptr,
                            const char* bumpTexture = nullptr);
    // A picture of one colour under terrains/<name>.png.
    void writePicture(const std::string& name, const ColorI& color, U32 side = 64);

    // Draws one frame of the block from a camera in its object space looking along
    // forward (up is +z unless forward is vertical), on the clear colour.
    void renderFrame(const Point3F& camera, const Point3F& forward, F32 farDistance);
    ColorI pixel(S32 x, S32 y) const;
    // Every pixel of the last frame, rows from the top.
    std::vector<ColorI> frame() const;

    // Attach the block to the client graph and make the graph's fog texture each frame.
    bool mMakeFogTexture = false;
    // Draw as a mirrored pass: the view reflected left to right, front faces culled.
    bool mMirrored = false;
    // The near plane's distance; the view keeps its 90-degree width at any distance.
    F64 mNearPlane = 1.0;
    ColorI mClear = ColorI(255, 0, 255);
    TerrainBlock* mBlock = nullptr;
    std::unique_ptr<SceneGraph> mGraph;
    std::unique_ptr<SceneRenderPass> mPass;
};

// Whether two colours differ by at most the tolerance in each of red, green and blue.
bool nearColor(const ColorI& a, const ColorI& b, S32 tolerance = 12);
