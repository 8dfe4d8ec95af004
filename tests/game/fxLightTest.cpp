// The animated light: its letter keys, the channels played over a test clock, the
// datablock's repairs and stream, and the light it gives the light manager.
#include "game/fxLight.h"
#include "game/fxLightKeys.h"

#include "console/sim.h"
#include "console/simSet.h"
#include "core/bitStream.h"
#include "core/stringTable.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The lights read this in place of a real clock, so elapsed time is exact and no test waits. SetUp
// puts it back to 1000 for the next test.
U32 gNowMs = 0;
U32 testClock() {
    return gNowMs;
}

TEST(fxLightKeys, LettersMapFromMinimumToMaximum) {
    struct Case {
        const char* keys;
        S32 i, j;
        F32 f;
        F32 expected; // between 10 and 20
    };
    // A key's fraction of the range is its distance from "A" times 0.04, so "Z", 25 letters on,
    // reaches 1.0 and "M", 12 on, gives 0.48, here 10 + 0.48 * 10 = 14.8. Lower case counts like
    // upper case. The fraction is not clamped: "0" gives -0.68 and so 3.2, below the minimum.
    const Case cases[] = {
        {"A", 0, 0, 0.0f, 10.0f},
        {"Z", 0, 0, 0.0f, 20.0f},
        {"M", 0, 0, 0.0f, 14.8f},
        {"a", 0, 0, 0.0f, 10.0f},
        {"z", 0, 0, 0.0f, 20.0f},
        {"AZ", 0, 1, 0.5f, 15.0f},
        {"AZ", 0, 1, 0.25f, 12.5f},
        // Indices past the string take its last key, before it its first.
        {"AZ", 1, 2, 0.5f, 20.0f},
        {"AZ", -1, 0, 0.0f, 10.0f},
        // Other characters count as they are: "0" is 17 below "A".
        {"0", 0, 0, 0.0f, 10.0f - 10.0f * 0.04f * 17.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        EXPECT_NEAR(animKeyValue(c.keys, animKeyCount(c.keys), c.i, c.j, c.f, 10.0f, 20.0f),
                    c.expected, 1e-4f);
    }
    EXPECT_EQ(animKeyCount(nullptr), 0u);
    EXPECT_EQ(animKeyCount("AZA"), 3u);
    EXPECT_FLOAT_EQ(animKeyValue("", 0, 0, 0, 0.0f, 10.0f, 20.0f), 10.0f);
}

TEST(fxLightKeys, ChannelClockWrapsAndPlacesTheKeys) {
    F32 clock = 0.0f;
    // "AZA" over 5 s: two steps, 0.4 keys a second.
    AnimKeyPlace at = advanceAnimChannel(clock, 1.25f, 5.0f, 0.4f, true);
    EXPECT_EQ(at.i, 0);
    EXPECT_EQ(at.j, 1);
    EXPECT_FLOAT_EQ(at.f, 0.5f);
    // The clock is passed by reference and carries over: 1.25 + 5.0 = 6.25 wraps by one period to
    // 1.25. Without interpolation the place is the key itself, so j equals i and f is 0.
    at = advanceAnimChannel(clock, 5.0f, 5.0f, 0.4f, false);
    EXPECT_FLOAT_EQ(clock, 1.25f);
    EXPECT_EQ(at.j, at.i);
    EXPECT_EQ(at.f, 0.0f);
    // A long pause wraps at once; a huge step stays representable.
    advanceAnimChannel(clock, 4.0e6f, 5.0f, 0.4f, true);
    EXPECT_LE(clock, 5.0f);
    EXPECT_GE(clock, 0.0f);
    // No time passes here, but a clock above about 0.54 s times 4.0e9 keys a second is more than
    // an S32 holds, so the product has to be limited before it becomes an index.
    at = advanceAnimChannel(clock, 0.0f, 5.0f, 4.0e9f, true);
    EXPECT_GE(at.i, 0);
}

class fxLightTest : public testing::Test {
protected:
    void SetUp() override {
        gNowMs = 1000;
        fxLight::setClock(testClock);
        mData = new fxLightData;
        ASSERT_TRUE(mData->assignDataBlockId() && mData->addToSim());
    }
    void TearDown() override {
        // The lights go first because they refer to the datablock, and testClock is taken out
        // last, when none of them is left to read it.
        for (fxLight* light : mLights) {
            light->deleteSelf();
        }
        mData->deleteSelf();
        fxLight::setClock(nullptr);
    }
    // A client-side light bound to the datablock; the clock starts with it.
    fxLight* makeGhost() {
        fxLight* light = new fxLight;
        light->setNetFlags(NetObject::IsGhost);
        EXPECT_TRUE(light->setDataBlock(mData));
        EXPECT_TRUE(light->addToSim());
        mLights.push_back(light);
        return light;
    }
    // The time is absolute, counted from the 1000 set in SetUp, not a step: advanceTo 1250 and
    // then 2500 moves the channels by 1250 ms each time.
    void advanceTo(fxLight* light, U32 milliseconds) {
        gNowMs = 1000 + milliseconds;
        light->updateAnimation();
    }

    fxLightData* mData = nullptr;
    std::vector<fxLight*> mLights;
};

TEST_F(fxLightTest, DefaultKeysRiseToTheMaximumAndFallBack) {
    mData->animBrightness = true;
    mData->animRadius = true;
    fxLight* light = makeGhost();
    struct Step {
        U32 ms;
        F32 brightness; // 0..1
    };
    // The default keys "AZA" make two steps over 5 s, so 1250 ms is halfway up, 2500 ms is the "Z"
    // and 3750 ms is halfway down. After 5000 ms the channel wraps: 7500 ms reads like 2500 ms.
    const Step steps[] = {{0, 0.0f}, {1250, 0.5f}, {2500, 1.0f}, {3750, 0.5f},
                          {5000, 0.0f}, {6250, 0.5f}, {7500, 1.0f}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.ms);
        advanceTo(light, step.ms);
        EXPECT_NEAR(light->currentBrightness(), step.brightness, 1e-4f);
        EXPECT_NEAR(light->currentRadius(), 0.1f + 19.9f * step.brightness, 1e-3f);
        // The colour is the static one times the brightness.
        EXPECT_NEAR(light->currentColour().green, step.brightness, 1e-4f);
        EXPECT_FLOAT_EQ(light->currentColour().alpha, 1.0f);
    }
}

TEST_F(fxLightTest, KeyStringsLerpStepOrHold) {
    mData->animBrightness = true;
    mData->animRotation = true;
    mData->brightnessKeys = internString("AZ");
    mData->lerpBrightness = false;
    mData->rotationKeys = internString("M");
    fxLight* light = makeGhost();
    // "AZ" is one step over 5 s, 0.2 keys a second: 2400 ms is 0.48 keys, and without
    // interpolation the whole part, key 0, counts. 4900 ms is 0.98 keys, still key 0.
    advanceTo(light, 2400);
    EXPECT_FLOAT_EQ(light->currentBrightness(), 0.0f); // still on "A" without lerp
    EXPECT_NEAR(light->currentRotation(), 0.48f * 359.0f, 1e-3f);
    // Two keys over 5 s: "Z" only at the very end of the pass.
    advanceTo(light, 4900);
    EXPECT_FLOAT_EQ(light->currentBrightness(), 0.0f);
    // Exactly 5000 ms still counts as the end of the pass, index 1, and is not wrapped to 0. If it
    // were, the "Z" would never show without interpolation.
    advanceTo(light, 5000);
    EXPECT_FLOAT_EQ(light->currentBrightness(), 1.0f);
    EXPECT_NEAR(light->currentRotation(), 0.48f * 359.0f, 1e-3f); // one letter holds
}

TEST_F(fxLightTest, EmptyKeyStringsKeepTheStaticValues) {
    mData->animColour = true;
    mData->animBrightness = true;
    mData->animRadius = true;
    mData->animOffsets = true;
    mData->animRotation = true;
    // With singleColourKeys off each component has its own key string. Red and blue keep their
    // default "AZA" here, so one empty string is enough to drop the whole colour animation.
    mData->singleColourKeys = false;
    mData->greenKeys = internString("");
    mData->brightnessKeys = internString("");
    mData->radiusKeys = internString("");
    mData->offsetKeys = internString("");
    mData->rotationKeys = internString("");
    mData->colour = ColorF(0.5f, 0.25f, 1.0f, 0.75f);
    mData->brightness = 2.0f;
    mData->radius = 7.0f;
    mData->minRotation = 30.0f;
    fxLight* light = makeGhost();
    light->fadeAmount = 0.5f;
    advanceTo(light, 1000);
    // Green has no keys: the whole colour, alpha included, times brightness x fade.
    EXPECT_FLOAT_EQ(light->currentBrightness(), 1.0f);
    EXPECT_FLOAT_EQ(light->currentColour().red, 0.5f);
    EXPECT_FLOAT_EQ(light->currentColour().green, 0.25f);
    EXPECT_FLOAT_EQ(light->currentColour().alpha, 0.75f);
    EXPECT_FLOAT_EQ(light->currentRadius(), 7.0f);
    EXPECT_EQ(light->currentOffset(), Point3F(0, 0, 0));
    EXPECT_FLOAT_EQ(light->currentRotation(), 30.0f);
    // There are two static cases: animation on with no keys gives minRotation, animation off gives
    // 0.
    mData->animRotation = false;
    advanceTo(light, 2000);
    EXPECT_FLOAT_EQ(light->currentRotation(), 0.0f);
}

TEST_F(fxLightTest, ColourKeysPerComponentAndOffsetsMoveTheLight) {
    mData->animColour = true;
    mData->animOffsets = true;
    mData->singleColourKeys = false;
    mData->redKeys = internString("Z");
    mData->greenKeys = internString("A");
    mData->blueKeys = internString("zzz"); // longer than red's: read at red's index
    mData->maxColour = ColorF(1.0f, 0.5f, 0.8f, 1.0f);
    mData->offsetKeys = internString("AZ");
    mData->offsetTime = 2.0f;
    fxLight* light = makeGhost();
    Matrix44F at;
    at.setColumn(3, Point3F(10, 20, 30));
    light->setTransform(at);
    advanceTo(light, 1000);
    EXPECT_FLOAT_EQ(light->currentColour().red, 1.0f);
    EXPECT_FLOAT_EQ(light->currentColour().green, 0.0f);
    EXPECT_FLOAT_EQ(light->currentColour().blue, 0.8f);
    // The offset keys run over 2 s: 1000 ms is f = 0.5 and gives -5 + 0.5 * 10 = 0, while 1500 ms
    // is f = 0.75 and gives 2.5.
    EXPECT_NEAR(light->currentOffset().x, 0.0f, 1e-4f); // halfway from -5 to 5
    EXPECT_EQ(light->lightPosition(), Point3F(10, 20, 30) + light->currentOffset());
    advanceTo(light, 1500);
    EXPECT_NEAR(light->currentOffset().x, 2.5f, 1e-4f);
    // The box spans both the object's origin and the moved light, with 0.5 to spare: 2.5 + 0.5 =
    // 3.0 on the far side, 0 - 0.5 on the near one.
    EXPECT_NEAR(light->getObjBox().max.x, 3.0f, 1e-4f);
    EXPECT_FLOAT_EQ(light->getObjBox().min.x, -0.5f);
}

TEST_F(fxLightTest, ResetRepairsTheDatablockAndTimesHaveAFloor) {
    struct Case {
        F32 nearDistance, farDistance;
        S32 blendMode;
        F32 nearAfter, farAfter;
        S32 blendAfter;
    };
    // The far distance is raised to at least 0.001 and the near one then held 0.001 below it, so
    // far has to be settled first: 10 and -1 become 0.0 and 0.001. Blend modes outside 0 to 2 fall
    // back to 0. The last row is in order and passes unchanged.
    const Case cases[] = {
        {10.0f, -1.0f, 3, 0.0f, 0.001f, 0},
        {10.0f, 5.0f, -1, 4.999f, 5.0f, 0},
        {10.0f, 30.0f, 2, 10.0f, 30.0f, 2},
    };
    fxLight& light = *makeGhost();
    for (const Case& c : cases) {
        mData->nearDistance = c.nearDistance;
        mData->farDistance = c.farDistance;
        mData->blendMode = c.blendMode;
        light.reset();
        EXPECT_NEAR(mData->nearDistance, c.nearAfter, 1e-6f);
        EXPECT_FLOAT_EQ(mData->farDistance, c.farAfter);
        EXPECT_EQ(mData->blendMode, c.blendAfter);
    }
    mData->radiusTime = 0.0f;
    mData->animRadius = true;
    // This floor belongs to updateAnimation, not reset: a time of 0 would make the keys per
    // second, steps divided by time, infinite.
    light.updateAnimation();
    EXPECT_FLOAT_EQ(mData->radiusTime, 0.1f);
}

TEST_F(fxLightTest, GatheringSubmitsThePointLightUnlessOffOrSceneLighting) {
    mData->animBrightness = true;
    fxLight* light = makeGhost();
    EXPECT_TRUE(Sim::lightSet()->isMember(light));
    LightManager manager;
    auto submitted = [&manager](bool scene) {
        manager.registerLights(scene);
        ::Vector<LightDescription*> lights;
        manager.getLights(lights);
        return lights.size();
    };
    // No updateAnimation call follows: gathering itself must bring the light to 2500 ms, the "Z"
    // at full brightness. The radius is not animated and stays 10.
    gNowMs = 1000 + 2500;
    EXPECT_EQ(submitted(false), 1u);
    EXPECT_EQ(light->lightDescription().type, LightDescription::Point);
    EXPECT_FLOAT_EQ(light->lightDescription().color.red, 1.0f);
    EXPECT_FLOAT_EQ(light->lightDescription().radius, 10.0f);
    EXPECT_EQ(submitted(true), 0u);

    // Off, the animation still runs.
    mData->lightOn = false;
    gNowMs = 1000 + 5000;
    EXPECT_EQ(submitted(false), 0u);
    EXPECT_FLOAT_EQ(light->currentBrightness(), 0.0f);
    mData->lightOn = true;
    light->setEnable(false);
    // A running channel would give 0.5 at 6250 ms. The 0.0 left from 5000 ms shows that a disabled
    // light is not animated, unlike one whose datablock is off.
    gNowMs = 1000 + 6250;
    EXPECT_EQ(submitted(false), 0u);
    EXPECT_FLOAT_EQ(light->currentBrightness(), 0.0f);
}

TEST_F(fxLightTest, DatablockStreamCarriesEveryField) {
    fxLightData sent;
    sent.lightOn = false;
    sent.radius = 3.5f;
    sent.colour = ColorF(1.0f, 0.0f, 0.2f, 1.0f);
    sent.flareBitmap = internString("fx/flare");
    sent.flareTP = false;
    sent.fadeTime = 0.7f;
    sent.blendMode = 2;
    sent.animRadius = true;
    sent.linkFlare = false;
    sent.linkFlareSize = true;
    sent.maxColour = ColorF(0.0f, 1.0f, 0.0f, 1.0f);
    sent.endOffset = Point3F(1, 2, 3);
    sent.maxRotation = 90.0f;
    sent.singleColourKeys = false;
    sent.rotationKeys = internString("ABC");
    sent.rotationTime = 9.0f;
    sent.lerpRotation = false;
    std::vector<U8> buffer(2048);
    BitStream out(buffer.data(), U32(buffer.size()));
    sent.packToStream(&out);
    fxLightData got;
    BitStream in(buffer.data(), U32(buffer.size()));
    got.unpackFromStream(&in);
    EXPECT_FALSE(in.hasError());
    // Equal positions mean that reader and writer agree on the size of the whole stream, which
    // also covers fields that have no check of their own.
    EXPECT_EQ(in.getBitPosition(), out.getBitPosition());
    EXPECT_FALSE(got.lightOn);
    EXPECT_FLOAT_EQ(got.radius, 3.5f);
    EXPECT_NEAR(got.colour.blue, 0.2f, 1.0f / 255.0f);
    EXPECT_STREQ(got.flareBitmap, "fx/flare");
    EXPECT_FALSE(got.flareTP);
    EXPECT_FLOAT_EQ(got.fadeTime, 0.7f);
    EXPECT_EQ(got.blendMode, 2);
    EXPECT_TRUE(got.animRadius);
    EXPECT_FALSE(got.linkFlare);
    EXPECT_TRUE(got.linkFlareSize);
    EXPECT_FLOAT_EQ(got.maxColour.green, 1.0f);
    EXPECT_EQ(got.endOffset, Point3F(1, 2, 3));
    EXPECT_FLOAT_EQ(got.maxRotation, 90.0f);
    EXPECT_FALSE(got.singleColourKeys);
    EXPECT_STREQ(got.rotationKeys, "ABC");
    EXPECT_STREQ(got.redKeys, "AZA");
    EXPECT_FLOAT_EQ(got.rotationTime, 9.0f);
    EXPECT_FALSE(got.lerpRotation);
    EXPECT_TRUE(got.lerpOffset);
}

TEST_F(fxLightTest, FieldsAndTheirDefaults) {
    struct Case {
        const char* field;
        const char* value;
    };
    const Case cases[] = {
        {"LightOn", "1"},        {"Radius", "10"},         {"Colour", "1 1 1 1"},
        {"FlareOn", "0"},        {"BlendMode", "0"},       {"MinRadius", "0.1"},
        {"StartOffset", "-5 0 0"}, {"MaxRotation", "359"}, {"RedKeys", "AZA"},
        {"ColourTime", "5"},     {"LerpRotation", "1"},    {"SingleColourKeys", "1"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(mData->getFieldByName(internString(c.field), nullptr), c.value) << c.field;
    }
    fxLight* light = makeGhost();
    light->setModStaticFields(true);
    EXPECT_STREQ(light->getFieldByName(internString("Enable"), nullptr), "1");
    EXPECT_STREQ(light->getFieldByName(internString("IconSize"), nullptr), "1");
}

} // namespace
