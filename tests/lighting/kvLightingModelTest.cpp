// The lighting models: the registry and its script view, the attenuation factors, strength,
// range, reach of boxes and the colour cast on surface points.
#include "lighting/kvLightingModels.h"

#include "console/consoleCall.h"
#include "core/stringTable.h"
#include "sceneGraph/lightManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

namespace {

// The order is the registry's: a position here is the index given to getModel throughout, and
// index 1 is the model that the range, box and falloff checks treat apart from the rest.
const char* const ModelNames[6] = {
    "KV - Original Stock (Lumenset)",
    "KV - Original Advanced (Lumenset)",
    "KV - Inverse Square (Lumenset)",
    "KV - Inverse Square Fast Falloff (Lumenset)",
    "KV - Near Linear (Lumenset)",
    "KV - Near Linear Fast Falloff (Lumenset)",
};

kvLightingModel* model(U32 index) {
    return kvLightingModel::getModel(index);
}

// The cast is unchecked, so it holds only for an index whose model really derives from
// kvLightingModelGLBase. It lets the checks write the factors and spot values of model 0 directly.
kvLightingModelGLBase* glModel(U32 index) {
    return static_cast<kvLightingModelGLBase*>(model(index));
}

// Fields not set here keep the defaults of LightDescription. The checks that measure distances
// from the origin rely on the default position.
LightDescription pointLight(F32 radius) {
    LightDescription light;
    light.type = LightDescription::Point;
    light.radius = radius;
    light.color = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
    return light;
}

// D(d) from the factors the model reports.
F32 denominator(kvLightingModel* m, F32 distance) {
    // The factors belong to the light bound at the moment, so a Bound has to be alive around each
    // call. With factors 1, 0 and 0.25, distance 2 gives 1 + 0 + 0.25 * 4 = 2.
    Point3F f;
    m->getAttenuation(f);
    return f.x + f.y * distance + f.z * distance * distance;
}

// Binds the light to the model for the length of one check.
struct Bound {
    // The model is shared by all checks and is handed the light's address. Declare a Bound after
    // its light: locals are destroyed in reverse order, so the light is unbound while it still
    // exists.
    Bound(kvLightingModel* m, LightDescription& light) : model(m) { model->setLight(&light); }
    ~Bound() { model->resetLight(); }
    kvLightingModel* model;
};

} // namespace

TEST(kvLightingModel, SixModelsInRegistryOrderFoundByInternedName) {
    ASSERT_EQ(kvLightingModel::getModelCount(), 6u);
    for (U32 i = 0; i < 6; ++i) {
        SCOPED_TRACE(ModelNames[i]);
        EXPECT_STREQ(model(i)->getName(), ModelNames[i]);
        EXPECT_EQ(kvLightingModel::findByName(internString(ModelNames[i])), model(i));
    }
    // The last entry spells a registered name but is a plain literal that did not go through
    // internString. It is expected to fall back to model 0 like the unknown names, so a caller has
    // to intern a name before looking it up.
    const StringTableEntry stock[] = {nullptr, internString(""), internString("Original Stock"),
                                      "KV - Near Linear (Lumenset)"};
    for (StringTableEntry name : stock) {
        SCOPED_TRACE(name ? name : "null");
        EXPECT_EQ(kvLightingModel::findByName(name), model(0));
    }
}

TEST(kvLightingModel, ScriptEnumeratesTheModels) {
    EXPECT_STREQ(Con::evaluateScript("return kvLightingModelCount();", false, nullptr), "6");
    struct Case { const char* index; const char* name; };
    // Indices 6 and -1 lie just past either end of the registry and give an empty string, not the
    // name of the nearest model.
    const Case cases[] = {{"0", ModelNames[0]}, {"5", ModelNames[5]}, {"6", ""}, {"-1", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const std::string script = std::string("return kvLightingModelName(") + c.index + ");";
        EXPECT_STREQ(Con::evaluateScript(script.c_str(), false, nullptr), c.name);
    }
}

TEST(kvLightingModel, FactorsFromTheRadius) {
    struct Case { F32 constant, linear, quadratic; };
    // Radius 2.
    const Case cases[6] = {{0, 0, 0.25f}, {0, 3, 0},   {1, 0, 0.25f},
                           {1, 0, 2.5f},  {1, 0.5f, 0}, {1, 5, 0}};
    for (U32 i = 0; i < 6; ++i) {
        SCOPED_TRACE(ModelNames[i]);
        for (F32 radius : {2.0f, 0.0f, -1.0f}) {
            LightDescription light = pointLight(radius);
            Bound bound(model(i), light);
            Point3F f;
            model(i)->getAttenuation(f);
            // Without a positive radius even the constant factor, 1 in four of the rows, is
            // expected to be 0.
            const bool used = radius > 0.0f;
            EXPECT_FLOAT_EQ(f.x, used ? cases[i].constant : 0.0f);
            EXPECT_FLOAT_EQ(f.y, used ? cases[i].linear : 0.0f);
            EXPECT_FLOAT_EQ(f.z, used ? cases[i].quadratic : 0.0f);
        }
    }
}

TEST(kvLightingModel, AttenuationIsOneOverTheDenominator) {
    for (U32 i = 0; i < 6; ++i) {
        SCOPED_TRACE(ModelNames[i]);
        LightDescription light = pointLight(3.0f);
        // Away from the origin, so the result is right only if the distance is taken from the
        // light to the point and not from the point's own length.
        light.position = Point3F(1.0f, 2.0f, 3.0f);
        Bound bound(model(i), light);
        for (F32 distance : {0.5f, 1.0f, 3.0f, 7.5f}) {
            SCOPED_TRACE(distance);
            const Point3F point = light.position + Point3F(0.0f, distance, 0.0f);
            const F32 expected = 1.0f / denominator(model(i), distance);
            EXPECT_NEAR(model(i)->attenuationAt(light, point), expected, expected * 1e-5f);
        }
        // Sun and ambient lights are a constant half, never cut by distance.
        for (S32 type : {S32(LightDescription::Vector), S32(LightDescription::Ambient)}) {
            // Only the type of the copy changes. The model stays bound to the point light, so the
            // constant has to come from the light passed in.
            LightDescription directional = light;
            directional.type = type;
            EXPECT_EQ(model(i)->attenuationAt(directional, Point3F(1e6f, 0, 0)), 0.5f);
        }
    }
    // No factors at all: D = 0, kept from dividing by zero.
    LightDescription dark = pointLight(0.0f);
    // Radius 0 leaves the stock model with three zero factors, so the point's distance of 5 has no
    // effect and the result is a fixed ceiling.
    Bound bound(model(0), dark);
    EXPECT_EQ(model(0)->attenuationAt(dark, Point3F(5, 0, 0)), 1000000.0f);
}

TEST(kvLightingModel, RangeIsWhereTheDenominatorReachesTheLevel) {
    for (U32 i = 0; i < 6; ++i) {
        SCOPED_TRACE(ModelNames[i]);
        LightDescription light = pointLight(4.0f);
        Bound bound(model(i), light);
        for (bool tenPercent : {true, false}) {
            // The level is the reciprocal of the strength left at that range: 1 / 10 for ten
            // percent, and 1 / 0.0039215 = 255.00447, the same threshold the box check below uses.
            const F32 level = tenPercent ? 10.0f : 255.00447f;
            const F32 range = model(i)->rangeOf(tenPercent, true);
            EXPECT_NEAR(denominator(model(i), range), level, level * 1e-5f);
        }
    }
    LightDescription light = pointLight(4.0f);
    {
        // With the second argument false the advanced model answers with the light's radius. The
        // loop above passed true, and there this model too had to solve for the level.
        Bound bound(model(1), light);
        EXPECT_EQ(model(1)->rangeOf(true, false), 4.0f);
    }
    LightDescription dark = pointLight(0.0f);
    Bound bound(model(0), dark);
    EXPECT_EQ(model(0)->rangeOf(true, true), 0.0f);
    // Linear and quadratic are 0 here, so D is the constant at every distance. A D of 1 never
    // reaches 10, and the range becomes the 1000000 limit.
    glModel(0)->constantAttenuation = 1.0f;
    EXPECT_EQ(model(0)->rangeOf(true, true), 1000000.0f);
    // D is already 20 at distance 0, past the level of 10, so the range is 0 and not a negative or
    // undefined root.
    glModel(0)->constantAttenuation = 20.0f;
    EXPECT_EQ(model(0)->rangeOf(true, true), 0.0f);
}

TEST(kvLightingModel, CanLightBoxAgreesWithTheNearestPointOfASampledBox) {
    // The fixed seed makes each run of a build try the same boxes, so a failure can be repeated.
    std::mt19937 random(48);
    std::uniform_real_distribution<F32> coordinate(-6.0f, 6.0f);
    std::uniform_real_distribution<F32> extent(0.1f, 3.0f);
    for (U32 m = 0; m < 6; ++m) {
        LightDescription light = pointLight(2.0f);
        // The channels differ so that the strongest one, 0.2, has to be the one that decides the
        // reach; the expected strength below is built from it.
        light.color = ColorF(0.2f, 0.05f, 0.1f, 1.0f);
        Bound bound(model(m), light);
        model(m)->prepareStaticLighting();
        U32 checked = 0;
        for (U32 i = 0; i < 200; ++i) {
            const Point3F corner(coordinate(random), coordinate(random), coordinate(random));
            const Box3F box(corner, corner + Point3F(extent(random), extent(random),
                                                     extent(random)));
            // The nearest of a 21 x 21 x 21 grid of the box's points.
            F32 nearest = 1e30f;
            // Counting from 0 to 20 inclusive puts samples on the faces and corners, where the
            // nearest point of a box that does not contain the light lies. The light is at the
            // origin, so a sample's length is its distance.
            for (U32 x = 0; x <= 20; ++x) {
                for (U32 y = 0; y <= 20; ++y) {
                    for (U32 z = 0; z <= 20; ++z) {
                        const Point3F p(box.min.x + (box.max.x - box.min.x) * x / 20.0f,
                                        box.min.y + (box.max.y - box.min.y) * y / 20.0f,
                                        box.min.z + (box.max.z - box.min.z) * z / 20.0f);
                        nearest = std::fmin(nearest, p.length());
                    }
                }
            }
            const bool advanced = m == 1;
            const F32 d = denominator(model(m), nearest);
            // The stock model has D = 0 at distance 0, hence the separate case. For index 3, D = 1
            // + 2.5 * d * d, so 0.2 / D meets 0.0039215 at D = 51, about distance 4.47.
            const F32 strength = nearest == 0.0f ? 1.0f : 0.2f / d;
            // The advanced model is cut by distance, so its margin is in world units. For the
            // others it is relative: a strength of 0.0042 is 1.07 times the threshold, a margin of
            // 0.07, and is skipped.
            const F32 margin = advanced ? std::fabs(nearest - 2.0f) : std::fabs(strength / 0.0039215f - 1.0f);
            // The grid misses the exact nearest point by a little: skip the edge.
            if (margin < 0.1f) {
                continue;
            }
            ++checked;
            const bool expected = advanced ? nearest < 2.0f : strength >= 0.0039215f;
            EXPECT_EQ(model(m)->canLightBox(box), expected)
                << ModelNames[m] << " box " << box.min.x << "," << box.min.y << "," << box.min.z;
        }
        // Skipped boxes are not compared, so this keeps the check from passing with hardly any box
        // tried.
        EXPECT_GT(checked, 100u);
    }
}

TEST(kvLightingModel, LightingAtPointOfTheStockBody) {
    struct Case {
        const char* name;
        S32 type;
        F32 radius;
        Point3F normal;
        bool doubleSided;
        F32 ambientAmount;
        bool useNormals;
        bool smooth;
        Point3F direction;
        F32 colour;      // share of the light's colour in red
        F32 colourAlpha; // 1 where the outputs were zeroed, else the share
        F32 ambient;     // share given as ambient
    };
    // The light at the origin, colour 1, radius 1 (D = 1 at distance 1), shines on the point
    // (0, 0, -1). Spot cones are set to a cut cosine of 0.75 and a range of 0.25.
    const Point3F up(0, 0, 1);
    // Seen from the point at (0, 0, -1) the light lies toward +z, so this normal turns the surface
    // away from it.
    const Point3F down(0, 0, -1);
    const Point3F any(0, 0, 1);
    // In the cone rows the cosine is the z of the direction, because the way from the point to the
    // light is (0, 0, 1). For 0.875 the share is (0.875 - 0.75) / 0.25 = 0.5, and smoothing lowers
    // it to 0.3. At exactly 0.75 the point still counts as inside with a share of 0, so alpha is
    // 0; at 0.5 the outputs are zeroed and alpha is 1.
    const Case cases[] = {
        {"front face", 0, 1.0f, up, false, 0.0f, true, false, any, 1.0f, 1.0f, 0.0f},
        {"back face", 0, 1.0f, down, false, 0.0f, true, false, any, 0.0f, 1.0f, 0.0f},
        {"double-sided ambient", 0, 1.0f, down, true, 0.5f, true, false, any, 0.0f, 0.0f, 0.5f},
        {"no normals", 0, 1.0f, down, true, 0.5f, false, false, any, 0.5f, 0.5f, 0.5f},
        {"radius 0 dark", 0, 0.0f, up, false, 0.0f, true, false, any, 0.0f, 1.0f, 0.0f},
        {"outside the cone", 5, 1.0f, up, false, 0.0f, true, false, {0.5f, 0, 0.5f}, 0.0f, 1.0f,
         0.0f},
        {"on the cut cosine", 5, 1.0f, up, false, 0.0f, true, false, {0.5f, 0, 0.75f}, 0.0f,
         0.0f, 0.0f},
        {"inside the cone", 5, 1.0f, up, false, 0.0f, true, false, {0.5f, 0, 0.875f}, 0.5f, 0.5f,
         0.0f},
        {"smooth spot", 5, 1.0f, up, false, 0.0f, true, true, {0.5f, 0, 0.875f}, 0.3f, 0.3f,
         0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LightDescription light = pointLight(c.radius);
        light.type = c.type;
        light.direction = c.direction;
        light.kvDoubleSidedAmbient = c.doubleSided;
        light.kvLocalAmbientAmount = c.ambientAmount;
        light.kvUseNormals = c.useNormals;
        light.kvSmoothSpotLight = c.smooth;
        Bound bound(model(0), light);
        model(0)->prepareStaticLighting();
        // Written after the bind and prepareStaticLighting, so that neither step can replace the
        // values the table is worked out for.
        glModel(0)->spotCutCos = 0.75f;
        glModel(0)->spotInnerCos = 0.75f;
        glModel(0)->spotRange = 0.25f;
        ColorF colour;
        // Starts at a value no row expects, so a row passes only if lightingAtPoint overwrites the
        // ambient instead of leaving it or adding to it.
        ColorF ambient(0.25f, 0.25f, 0.25f, 0.25f);
        Point3F direction;
        model(0)->lightingAtPoint(Point3F(0, 0, -1), c.normal, colour, ambient, direction);
        EXPECT_NEAR(colour.red, c.colour, 1e-5f);
        EXPECT_NEAR(colour.alpha, c.colourAlpha, 1e-5f);
        EXPECT_NEAR(ambient.red, c.ambient, 1e-5f);
    }
}

TEST(kvLightingModel, AdvancedModelFallsToNothingAtTheRadius) {
    struct Case { F32 distance; F32 colour; };
    // The colour is 1 - (distance / 2) squared: 1 - 0.25 = 0.75 at distance 1, and 1 - 0.9025 =
    // 0.0975 at 1.9. At 3 the formula would give -1.25, but the expected colour is 0.
    const Case cases[] = {{0.0f, 1.0f}, {1.0f, 0.75f}, {1.9f, 1.0f - 0.9025f}, {2.0f, 0.0f},
                          {3.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        LightDescription light = pointLight(2.0f);
        // The light moves along the surface normal, so only distance changes the colour. At
        // distance 0 there is no direction to the light at all, and the full colour is still
        // expected.
        light.position = Point3F(0, 0, c.distance);
        Bound bound(model(1), light);
        model(1)->prepareStaticLighting();
        ColorF colour;
        ColorF ambient;
        Point3F direction;
        model(1)->lightingAtPoint(Point3F(0, 0, 0), Point3F(0, 0, 1), colour, ambient, direction);
        EXPECT_NEAR(colour.red, c.colour, 1e-4f);
    }
}
