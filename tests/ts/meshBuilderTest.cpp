// Props made of the mesh builder's solids, read back by the engine's shape reader: what they
// draw from outside and from inside, where their normals and texture coordinates point, how
// their details are chosen by size and what their collision mesh answers.
#include "content/meshBuilder.h"
#include "dgl/viewGL.h"
#include "shapeRenderSupport.h"
#include "support/cameraLooking.h"
#include "sim/rayHitInfo.h"
#include "testColors.h"
#include "ts/tsMaterialList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

using MeshBuilder::Solid;

struct SolidCase {
    const char* name;
    std::function<Solid()> make;
    Point3F centre;
};

// Each solid a little under two units across, about its centre.
const SolidCase Solids[] = {
    {"box",
     [] {
         return MeshBuilder::box(Box3F(Point3F(-0.8f, -0.6f, -0.9f), Point3F(0.8f, 0.6f, 0.9f)),
                                 1.0f);
     },
     Point3F(0, 0, 0)},
    {"cylinder", [] { return MeshBuilder::cylinder(Point3F(0, 0, -0.9f), 0.8f, 1.8f, 12, 1.0f); },
     Point3F(0, 0, 0)},
    {"cone", [] { return MeshBuilder::cone(Point3F(0, 0, -0.9f), 0.9f, 1.8f, 10, 1.0f); },
     Point3F(0, 0, -0.3f)},
};

MeshBuilder::Prop propOf(const Solid& solid, bool collides = true) {
    MeshBuilder::Prop prop;
    // Texture coordinates run past 1 on the round solids: the pictures repeat.
    const U32 wrap = TSMaterialList::S_Wrap | TSMaterialList::T_Wrap;
    prop.materials = {{"red.png", wrap}, {"blue.png", wrap}};
    prop.details.push_back({100.0f, {{0, solid}}});
    if (collides) {
        prop.collision = solid;
    }
    return prop;
}

class MeshBuilderTest : public ShapeRenderTest {
protected:
    void SetUp() override {
        ShapeRenderTest::SetUp();
        writePicture("red.png", Red);
        writePicture("blue.png", Blue);
    }

    // The frame with the camera at eye looking at the shape's origin.
    void lookFrom(const Point3F& eye) {
        beginFrame();
        Matrix44F shapeToCamera = cameraLooking(eye, -eye);
        shapeToCamera.fullInverse();
        ViewGL::replaceCurrentMatrix(shapeToCamera);
    }
};

} // namespace

TEST_F(MeshBuilderTest, SolidsShowTheirOutsideFromEverySideAndNothingFromWithin) {
    startTextures();
    const Point3F eyes[] = {{0, -5, 0}, {0, 5, 0},    {5, 0, 0},    {-5, 0, 0},
                            {3, -3, 2}, {0, 0.1f, 5}, {0, 0.1f, -5}};
    for (const SolidCase& c : Solids) {
        SCOPED_TRACE(c.name);
        TSShapeInstance* instance = instanceOf(MeshBuilder::propShape(propOf(c.make())), true);
        ASSERT_NE(instance, nullptr);
        for (const Point3F& eye : eyes) {
            SCOPED_TRACE(testing::Message() << "from " << eye.x << " " << eye.y << " " << eye.z);
            lookFrom(eye);
            instance->renderDetail(0, 1.0f, nullptr);
            const ColorI seen = centre();
            EXPECT_TRUE(nearColor(seen, Red))
                << int(seen.red) << " " << int(seen.green) << " " << int(seen.blue);
        }
        // From the middle every face is seen from behind and culled.
        lookFrom(Point3F(0.0f, -0.05f, c.centre.z));
        instance->renderDetail(0, 1.0f, nullptr);
        EXPECT_TRUE(nearColor(centre(), ColorI(0, 0, 0)));
    }
}

TEST_F(MeshBuilderTest, NormalsPointOutOfTheSolidAndTrianglesAreWholeAndFront) {
    for (const SolidCase& c : Solids) {
        SCOPED_TRACE(c.name);
        const Solid solid = c.make();
        ASSERT_EQ(solid.indices.size() % 3, 0u);
        ASSERT_EQ(solid.norms.size(), solid.verts.size());
        ASSERT_EQ(solid.tverts.size(), solid.verts.size());
        for (size_t i = 0; i < solid.indices.size(); i += 3) {
            SCOPED_TRACE(testing::Message() << "triangle " << i / 3);
            const Point3F& a = solid.verts[solid.indices[i]];
            const Point3F& b = solid.verts[solid.indices[i + 1]];
            const Point3F& p = solid.verts[solid.indices[i + 2]];
            const Point3F middle = (a + b + p) * (1.0f / 3.0f);
            // Clockwise seen from outside: the counter-clockwise normal points inward.
            Point3F ccw;
            mCrossProduct(b - a, p - a, ccw);
            EXPECT_LT(mDot(ccw, middle - c.centre), 0.0f);
            for (U32 k = 0; k < 3; ++k) {
                const U16 index = solid.indices[i + k];
                const Point3F& n = solid.norms[index];
                EXPECT_NEAR(n.length(), 1.0f, 1e-4f);
                EXPECT_GT(mDot(n, solid.verts[index] - c.centre), 0.0f);
            }
        }
    }
}

TEST_F(MeshBuilderTest, TextureCoordinatesRepeatByLengthAlongTheSurface) {
    const struct {
        F32 repeats;
        F32 span;
    } cases[] = {{1.0f, 3.0f}, {0.5f, 1.5f}, {2.0f, 6.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.repeats);
        const Solid solid = MeshBuilder::box(Box3F(Point3F(0, 0, 0), Point3F(3, 1, 1)), c.repeats);
        // Along the 3-unit edge of the face at y = 0 the coordinates run across the span.
        F32 low = 1e9f;
        F32 high = -1e9f;
        for (size_t i = 0; i < solid.verts.size(); ++i) {
            if (solid.norms[i].y < -0.5f) {
                low = std::min(low, solid.tverts[i].x);
                high = std::max(high, solid.tverts[i].x);
            }
        }
        EXPECT_NEAR(high - low, c.span, 1e-4f);
    }
}

TEST_F(MeshBuilderTest, DetailsAreChosenBySizeFinestFirst) {
    MeshBuilder::Prop prop = propOf(Solids[0].make());
    prop.details = {{200.0f, {{0, Solids[0].make()}}},
                    {60.0f, {{1, Solids[1].make()}}},
                    {16.0f, {{1, Solids[2].make()}}}};
    TSShapeInstance* instance = instanceOf(MeshBuilder::propShape(prop));
    ASSERT_NE(instance, nullptr);
    const struct {
        F32 pixels;
        S32 detail;
    } cases[] = {{400, 0}, {150, 1}, {61, 1}, {30, 2}, {17, 2}, {10, 2}, {0.5f, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pixels);
        EXPECT_EQ(instance->selectDetailBySize(c.pixels), c.detail);
    }
}

TEST_F(MeshBuilderTest, TheCollisionMeshIsFoundAndAnswersRays) {
    for (bool collides : {true, false}) {
        SCOPED_TRACE(collides);
        TSShapeInstance* instance =
            instanceOf(MeshBuilder::propShape(propOf(Solids[1].make(), collides)));
        ASSERT_NE(instance, nullptr);
        TSShape* shape = instance->getShape();
        // As a shape's datablock does when it loads.
        shape->findCollisionDetails("prop");
        const S32 detail = shape->collisionDetails[0];
        if (!collides) {
            EXPECT_EQ(detail, -1);
            continue;
        }
        ASSERT_GE(detail, 0);
        EXPECT_EQ(shape->details[U32(detail)].size, -1.0f);
        instance->applyDetailState(detail);
        RayHitInfo hit;
        // Through the cylinder's side at x = -0.8 and past it.
        ASSERT_TRUE(instance->rayTestDetail(Point3F(-3, 0, 0), Point3F(3, 0, 0), &hit, detail));
        EXPECT_NEAR(hit.t * 6.0f - 3.0f, -0.8f, 0.05f);
        EXPECT_LT(hit.normal.x, -0.9f);
        EXPECT_FALSE(
            instance->rayTestDetail(Point3F(-3, 0, 1.2f), Point3F(3, 0, 1.2f), &hit, detail));
    }
}
