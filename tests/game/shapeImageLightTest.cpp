// The lights of mounted images: constant, pulsing (never below 0.15) and fading after each
// fire, at the mount point of the object plus the image's mount offset, with colours
// clamped, and none while the scene's static lighting is gathered.
#include "game/shapeBase.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "console/simEvent.h"
#include "sceneGraph/lightManager.h"
#include "shapeBaseTestSupport.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A shape object whose fire stamp the test sets.
class LitShape : public ShapeBase {
public:
    void firedAt(U32 timeMs) { mLightTimeMs = timeMs; }
};

// The object is a member, not a heap object, so TearDown takes it out of the simulation by hand
// before it is destroyed. One lamp at a time hangs in slot 1, and the tests set the fire stamp to
// choose how long ago it fired.
class ImageLightTest : public testing::Test {
protected:
    void SetUp() override {
        ShapeTestFiles::startResources();
        ShapeTestFiles::writeShape(mWorking, "shapes/body.dts", ShapeTestFiles::skeletonWith({}));
        ShapeTestFiles::writeShape(mWorking, "shapes/lamp.dts", ShapeTestFiles::skeletonWith({}));
        run("datablock ShapeBaseData(Body) { shapeFile = \"shapes/body.dts\"; };");
        ShapeBaseData* body = asShapeBaseData(Sim::lookupObject("Body"));
        char error[256] = {};
        ASSERT_TRUE(body && body->preloadResources(true, error, sizeof(error))) << error;
        ASSERT_TRUE(mObject.setDataBlock(body));
        ASSERT_TRUE(mObject.addToSim());
        Matrix44F at;
        at.setColumn(3, Point3F(5, 0, 0));
        mObject.setTransform(at);
        // The tests subtract up to 5000 ms from the current time, which is unsigned; starting at
        // 10000 or more keeps the stamp from wrapping round below zero.
        Sim::advanceBy(10000); // fire stamps in the past
    }
    void TearDown() override {
        // The image leaves the slot before its datablock is deleted. If nothing is mounted, the
        // call returns false and changes nothing.
        mObject.unmountImage(1);
        mObject.removeFromSim();
        run("if (isObject(Lamp)) Lamp.delete(); Body.delete();");
        ResManager::destroy();
    }
    // Mounts a lamp image of the fields given in slot 1.
    void mountLamp(const std::string& fields) {
        // The slot still refers to the previous Lamp, so it is emptied before that datablock is
        // deleted and defined again under the same name.
        mObject.unmountImage(1);
        run("if (isObject(Lamp)) Lamp.delete();"
            "datablock ShapeBaseImageData(Lamp) { shapeFile = \"shapes/lamp.dts\"; " +
            fields + " };");
        ShapeBaseImageData* lamp = asShapeBaseImageData(Sim::lookupObject("Lamp"));
        char error[256] = {};
        ASSERT_TRUE(lamp && lamp->preloadResources(true, error, sizeof(error))) << error;
        // Set after preloading and before mounting, it lifts the light by 1 along z. The object
        // stands at x = 5, so the two parts of the light's position can be told apart.
        lamp->mountTransform.setColumn(3, Point3F(0, 0, 1));
        ASSERT_TRUE(mObject.mountImage(lamp, 1, true, 0));
    }
    // The lights the object submits now.
    ::Vector<LightDescription*> gathered(bool lightingScene = false) {
        // The manager serves one gathering and is gone on return, while the caller goes on reading
        // the descriptions. They therefore have to belong to something that outlives it.
        LightManager manager;
        mObject.registerLights(&manager, lightingScene);
        ::Vector<LightDescription*> lights;
        manager.getLights(lights);
        return lights;
    }

    WorkingFolder mWorking;
    LitShape mObject;
};

} // namespace

TEST_F(ImageLightTest, ImagesLightByTypeAndTimeSinceTheLastFire) {
    struct Case {
        const char* name;
        const char* fields;
        U32 elapsedMs;
        bool lit;
        F32 red; // of lightColor red 0.8
    };
    // A lightTime of 1000 ms puts the pulse's peak at 500 ms and its floor at 1500 ms, where red
    // is 0.8 * 0.15 = 0.12. The fire flash fades evenly: after 200 of 400 ms half is left, 0.4,
    // and at 401 ms there is no light at all. A flash with a lightTime of 0 gives none even at the
    // moment of firing.
    const Case cases[] = {
        {"no light", "lightType = NoLight;", 0, false, 0.0f},
        {"constant", "lightType = ConstantLight;", 5000, true, 0.8f},
        {"pulse at its peak", "lightType = PulsingLight; lightTime = 1000;", 500, true, 0.8f},
        {"pulse at its floor", "lightType = PulsingLight; lightTime = 1000;", 1500, true,
         0.8f * 0.15f},
        {"fire flash begun", "lightType = WeaponFireLight; lightTime = 400;", 0, true, 0.8f},
        {"fire flash halfway", "lightType = WeaponFireLight; lightTime = 400;", 200, true, 0.4f},
        {"fire flash over", "lightType = WeaponFireLight; lightTime = 400;", 401, false, 0.0f},
        {"flash of no time", "lightType = WeaponFireLight; lightTime = 0;", 0, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Green 2 and blue -1 lie outside the range from 0 to 1 on purpose, to show the clamping.
        // Green is checked only against the upper limit because it fades and pulses along with
        // red.
        mountLamp(std::string(c.fields) + " lightColor = \"0.8 2 -1 1\"; lightRadius = 7;");
        mObject.firedAt(Sim::currentTime() - c.elapsedMs);
        const ::Vector<LightDescription*> lights = gathered();
        ASSERT_EQ(lights.size(), c.lit ? 1u : 0u);
        if (c.lit) {
            const LightDescription& light = *lights[0];
            EXPECT_EQ(light.type, LightDescription::Point);
            EXPECT_NEAR(light.color.red, c.red, 1e-5f);
            EXPECT_LE(light.color.green, 1.0f); // clamped
            EXPECT_GE(light.color.blue, 0.0f);
            EXPECT_FLOAT_EQ(light.radius, 7.0f);
            EXPECT_EQ(light.position, Point3F(5, 0, 1)); // the mount point, then the offset
        }
    }
}

TEST_F(ImageLightTest, StaticLightingGathersNoImageLights) {
    mountLamp("lightType = ConstantLight;");
    // The same lamp is gathered again without the flag, which shows that the flag, and not the
    // lamp, is why nothing comes here.
    EXPECT_EQ(gathered(true).size(), 0u);
    EXPECT_EQ(gathered(false).size(), 1u);
}
