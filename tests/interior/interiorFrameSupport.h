// What the interior frame tests share: a client scene graph under SDL's offscreen Mesa
// context, buildings written as ".dif" files with pictures the tests write, placed on a
// server object and ghosted into the client, frames drawn by the scene graph's view render
// and read back, and coloured panels standing in the scene.
#pragma once

#include "interior/interiorInstance.h"
#include "math/mColor.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneRoot.h"
#include "console/simObjectPtr.h"
#include "content/interiorFiles.h"
#include "support/workingFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class InteriorFrameTest : public testing::Test {
protected:
    static constexpr S32 Width = 320;
    static constexpr S32 Height = 240;
    // From outside a one-room row's open end, looking at the far wall (x = 0) in the middle
    // of the view.
    static inline const Point3F OutsideCamera = Point3F(14, 5, 2);
    static inline const Point3F TowardsWestWall = Point3F(-1, 0, 0);

    void SetUp() override;
    void TearDown() override;

    // Writes the resource (or one level) as "interiors/<name>.dif" and places it at the transform
    // and scale: a server object and its client ghost, attached to the client scene graph. The
    // ghost, or null when it was refused.
    InteriorInstance* place(const std::string& name,
                            const InteriorFiles::ResourceDescription& resource,
                            const Matrix44F& transform = Matrix44F(),
                            const Point3F& scale = Point3F(1, 1, 1));
    InteriorInstance* place(const std::string& name,
                            const InteriorFiles::InteriorDescription& level);
    // Places the ".dif" file at path (known to the resource manager) the same way.
    InteriorInstance* placeFile(const std::string& path, const Matrix44F& transform = Matrix44F(),
                                const Point3F& scale = Point3F(1, 1, 1));
    // Deletes every placed object.
    void removePlaced();
    // Draws one frame of the client scene from the camera looking along forward (up +z),
    // on the clear colour, with depth cleared and stencil set to the value given (what an
    // earlier frame may have left).
    void renderFrame(const Point3F& camera, const Point3F& forward, U8 stencil = 0);
    // A pixel of the last frame, y from the top.
    static ColorI pixel(S32 x, S32 y);

    WorkingFolder mFolder;
    ColorI mClear = ColorI(255, 0, 255);
    std::unique_ptr<SceneGraph> mGraph;
    SceneRoot mRoot;
    std::vector<SimObjectPtr<SimObject>> mObjects;
    InteriorPreferences mSavedPreferences;
};

// A panel of one colour on the plane x = its box's minimum x, covering the box in y and z;
// it counts the times it is drawn.
class Panel : public SceneObject {
public:
    Panel(const Box3F& box, const ColorF& color);

    bool queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32, bool) override;
    void renderImage(SceneRenderPass*, SceneRenderImage*) override;

    U32 drawn = 0;

private:
    ColorF mColor;
};

// A picture of one colour for the building's light map.
InteriorFiles::LightMapRecord solidLightMap(const ColorI& color);
// Whether two colours differ by at most the tolerance in red, green and blue.
bool nearColor(const ColorI& a, const ColorI& b, S32 tolerance = 8);
