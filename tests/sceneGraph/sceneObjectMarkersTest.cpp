// The selection ring and the bounding boxes a scene object draws, read back from real frames
// under Mesa: an object whose only image is its marker, seen from the origin along +y.
#include "sceneGraphTestSupport.h"

namespace {

// A quad that draws only its selection ring or only its bounding boxes.
class MarkedObject : public QuadObject {
public:
    MarkedObject(const Box3F& box, bool ring)
        : QuadObject(ring ? "ring" : "boxes", box, ColorF(1, 1, 1)), mRing(ring) {}

    void renderImage(SceneRenderPass* pass, SceneRenderImage* image) override {
        if (mRing) {
            renderSelectionMarker(pass, image);
        } else {
            renderBoundingBoxes(pass, image);
        }
        lineWidthAfter = 0.0f;
        glGetFloatv(GL_LINE_WIDTH, &lineWidthAfter);
        blendAfter = glIsEnabled(GL_BLEND);
        depthTestAfter = glIsEnabled(GL_DEPTH_TEST);
    }

    F32 lineWidthAfter = -1.0f;
    bool blendAfter = true;
    bool depthTestAfter = false;

private:
    bool mRing;
};

// 4 wide, 1.5 deep in z on each side, 10 ahead: 16 pixels to the unit at that distance.
Box3F markedBox() {
    return Box3F(Point3F(-2, 10, -1.5f), Point3F(2, 10.1f, 1.5f));
}

} // namespace

class SceneObjectMarkersTest : public SceneRenderTest {
protected:
    // The brightest pixel (by green) of the middle row right of the centre, and its x.
    ColorI brightestOfMiddleRow(S32& atX) const {
        ColorI best(0, 0, 0, 0);
        atX = -1;
        for (S32 x = 161; x < 320; ++x) {
            const ColorI here = pixel(x, 120);
            if (here.green > best.green) {
                best = here;
                atX = x;
            }
        }
        return best;
    }
};

TEST_F(SceneObjectMarkersTest, TheSelectionRingCirclesTheObjectOverAFaintDisc) {
    MarkedObject* object = add(new MarkedObject(markedBox(), true));
    renderFrame();
    ASSERT_EQ(object->drawn, 0u); // the quad itself is never drawn
    // Inside: only the disc's 0.1 alpha of (0, 0.4, 0.3) over black.
    const ColorI centre = pixel(160, 120);
    EXPECT_LE(centre.red, 2);
    EXPECT_NEAR(centre.green, 10, 3);
    EXPECT_NEAR(centre.blue, 8, 3);
    // The ring: half the box's diagonal (5) is 2.5 units, 40 pixels out.
    S32 ringX = 0;
    const ColorI ring = brightestOfMiddleRow(ringX);
    EXPECT_NEAR(ringX, 200, 3);
    EXPECT_GT(ring.green, 150);
    EXPECT_GT(ring.red, 120);
    EXPECT_EQ(pixel(230, 120).green, 0);
    EXPECT_EQ(object->lineWidthAfter, 1.0f);
    EXPECT_FALSE(object->blendAfter);
    EXPECT_TRUE(object->depthTestAfter);
}

TEST_F(SceneObjectMarkersTest, BoundingBoxesDrawTheWorldAndObjectBoxesAsWires) {
    MarkedObject* object = add(new MarkedObject(markedBox(), false));
    renderFrame();
    EXPECT_EQ(pixel(160, 120), ColorI(0, 0, 0, 255));
    // The side edges at x = +-2 units, 32 pixels out: the object box's (0.8, 1, 0) at half
    // alpha, over the world box's faint cyan; front and back edges (and each edge of two
    // faces) overlap there, so the wire's colour builds up to nearly opaque.
    S32 edgeX = 0;
    const ColorI edge = brightestOfMiddleRow(edgeX);
    EXPECT_NEAR(edgeX, 192, 3);
    EXPECT_GT(edge.green, 200);
    EXPECT_NEAR(F32(edge.red) / F32(edge.green), 0.8f, 0.06f);
    EXPECT_LT(edge.blue, 40);
    EXPECT_EQ(object->lineWidthAfter, 1.0f);
    EXPECT_FALSE(object->blendAfter);
}
