// StaticShape lighting: the light set-up and reset a static shape takes from its lighting
// record, with the custom ambient colour of its on-state.
#include "game/staticShape.h"

#include "lighting/lightingAddOn.h"
#include "lighting/lightingPreferences.h"
#include "lighting/shapeLighting.h"
#include "sceneGraph/sceneGraph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Runs setupLights and resetLights on a ghost shape that never joins the sim, against a scene
// graph of its own. The graph is published through gClientSceneGraph for the length of a test and
// the previous one is put back afterwards. The shape is declared last and so is destroyed before
// the graph.
class StaticShapeLightingTest : public testing::Test {
protected:
    void SetUp() override {
        mGraph = std::make_unique<SceneGraph>(true);
        mPrevious = gClientSceneGraph;
        gClientSceneGraph = mGraph.get();
        mManager = mGraph->getLightManager();
        mShape.setNetFlags(NetObject::IsGhost);
        mShape.setHighlighted(1); // samples (0.4, 0.8, 0.9) from the scene
    }
    void TearDown() override { gClientSceneGraph = mPrevious; }

    bool syntheticLightSubmitted() const {
        ::Vector<LightDescription*> lights;
        mManager->getLights(lights);
        // The manager hands out pointers, so the light is recognised by the address of the one in
        // gLightingState and not by its colour.
        return std::find(lights.begin(), lights.end(), &gLightingState.sceneAmbientLight) !=
               lights.end();
    }

    std::unique_ptr<SceneGraph> mGraph;
    SceneGraph* mPrevious = nullptr;
    LightManager* mManager = nullptr;
    StaticShape mShape;
};

} // namespace

// Each case fills the same record anew, sets the lights up, compares the shared lighting state and
// resets it, so the cases do not build on one another.
TEST_F(StaticShapeLightingTest, TheRecordChoosesTheSunTheSampleOrTheCustomColour) {
    const ColorF sample(0.4f, 0.8f, 0.9f, 1.0f);
    const ColorF onColour(0.2f, 0.4f, 0.6f, 1.0f);
    const ColorF offColour(0.6f, 0.1f, 0.1f, 1.0f);
    const ColorF black(0.0f, 0.0f, 0.0f, 1.0f);
    struct Case {
        const char* name;
        bool receiveSun;
        bool custom;
        ColorF customColour;
        bool on;
        bool synthetic;  // a synthetic ambient light from lit
        ColorF lit;
        bool sunEnabled;
        ColorF sunColour;
    };
    // A custom colour wins over the sun even with receiveSun set, and the on-state picks between
    // its two colours. A black choice submits no synthetic light, yet the sun stays off.
    const Case cases[] = {
        {"the sun lights it", true, false, onColour, true, false, black, true, black},
        {"no sun: the sample", false, false, onColour, true, true, sample, false, black},
        {"custom colour", true, true, onColour, true, true, onColour, false, onColour},
        {"switched off", true, true, onColour, false, true, offColour, false, offColour},
        {"black custom colour", true, true, black, true, false, black, false, black},
    };
    const F32 diffuse = gLightingPreferences.kvDynamicDTSShadingDiffuseAmount;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LightingProperties& record = mShape.lightingProperties();
        record.receiveSunLight = c.receiveSun;
        record.useCustomAmbientLighting = c.custom;
        record.customAmbientLighting = c.customColour;
        record.customAmbientLightingWhenOff = offColour;
        mShape.setAmOn(c.on);
        mManager->sunEnabled = true;
        // Half is neither off nor full, so it shows whether set-up touched the level: it becomes 1
        // when the sun lights the shape and otherwise stays 0.5.
        mManager->sunLevel = 0.5f;

        mShape.setupLights();
        EXPECT_EQ(gLightingState.receiveSunAsVector, c.receiveSun);
        EXPECT_EQ(gLightingState.customAmbient, c.custom);
        EXPECT_EQ(mManager->sunEnabled, c.sunEnabled);
        EXPECT_EQ(mManager->sunLevel, c.sunEnabled ? 1.0f : 0.5f);
        EXPECT_EQ(syntheticLightSubmitted(), c.synthetic);
        EXPECT_EQ(gLightingState.sunColour, c.sunColour);
        if (c.synthetic) {
            const LightDescription& light = gLightingState.sceneAmbientLight;
            EXPECT_EQ(light.direction, Point3F(1.0f, 1.0f, 1.0f)); // no sun in the scene
            // The chosen colour is split in two: the diffuse share goes to the directed light, the
            // rest to the ambient. For the sample, green is 0.8 * diffuse and ambient red 0.4 * (1
            // - diffuse).
            EXPECT_NEAR(light.color.green, c.lit.green * diffuse, 1e-5f);
            EXPECT_NEAR(light.ambientColor.red, c.lit.red * (1.0f - diffuse), 1e-5f);
        }

        mShape.resetLights();
        EXPECT_FALSE(syntheticLightSubmitted());
        EXPECT_FALSE(gLightingState.receiveSunAsVector);
        EXPECT_FALSE(gLightingState.customAmbient);
        EXPECT_FALSE(gLightingState.zoneFilterActive);
        EXPECT_FALSE(mManager->lightsInstalled());
    }
}
