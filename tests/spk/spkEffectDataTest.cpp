// The effect datablocks: each one's stream carries its fields to a client copy, the lossy
// encodings (colours, unsent alphas), the server's light fix-ups, the zodiac flag word and
// vertical range, the machine gun's projectile check and the model's shape load.
#include "spk/spkActionData.h"
#include "spk/spkLight.h"
#include "spk/spkModel.h"
#include "spk/spkMooring.h"
#include "spk/spkStaticShape.h"
#include "spk/spkVolumeLightData.h"
#include "spk/spkZodiacData.h"
#include "spk/spkZodiacList.h"

#include "console/consoleCall.h"
#include "console/consoleObject.h"
#include "console/consoleVariables.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "game/projectile.h"
#include "support/capturedLog.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Reads the value as script would see it, as text, so fields of any type can be compared in the
// same way.
std::string field(SimObject* object, const char* name) {
    return object->getFieldByName(internString(name), nullptr);
}

// Declares a datablock of the class from "field = value" pairs; null when refused.
SimDataBlock* declare(const std::string& className, const std::string& name,
                      const std::vector<std::pair<std::string, std::string>>& fields) {
    // With the one field label = "burn" this builds: datablock spkDamageData(FxBlock) { category =
    // "test";label = "burn";}; The category keeps the body from being empty when no fields are
    // given. Values are not escaped, so they must not contain a double quote.
    std::string script = "datablock " + className + "(" + name + ") { category = \"test\";";
    for (const auto& f : fields) {
        script += f.first + " = \"" + f.second + "\";";
    }
    run(script + "};");
    // The result is found by name, so an older block of that name has to be deleted first or it
    // could be taken for the new one. The cast also gives null for an object that is not a
    // datablock.
    return dynamic_cast<SimDataBlock*>(Sim::lookupObject(name.c_str()));
}

// The buffer starts as zeros, so the unused bits after the last written one are equal in two packs
// and whole bytes can be compared.
struct Packed {
    U8 bytes[BitStream::PacketSizeBytes] = {};
    U32 bits = 0;
};

// The stream writes straight into the struct's buffer, and the bit count is taken afterwards to
// tell a reader where the data ends.
Packed pack(SimDataBlock* block) {
    Packed packed;
    BitStream out(packed.bytes, sizeof(packed.bytes));
    block->packToStream(&out);
    EXPECT_FALSE(out.hasError());
    packed.bits = out.getBitPosition();
    return packed;
}

// A client's copy, read from what the block wrote; the whole stream must be read.
template <typename Data> std::unique_ptr<Data> receive(SimDataBlock* block) {
    // The copy is never registered in the sim, so it has no name or id to clash with the block's,
    // and the caller owns it.
    Packed packed = pack(block);
    std::unique_ptr<Data> copy(new Data);
    // The reader gets the whole buffer and not just the written part, so reading too far need not
    // raise an error. Comparing the bit positions catches both a field too many and a field too
    // few.
    BitStream in(packed.bytes, sizeof(packed.bytes));
    copy->unpackFromStream(&in);
    EXPECT_FALSE(in.hasError());
    EXPECT_EQ(in.getBitPosition(), packed.bits);
    return copy;
}

// The tests share these few names. Deleting them here also covers a test that an ASSERT left
// early, so the next one can declare them anew.
class spkEffectDataTest : public testing::Test {
protected:
    void TearDown() override {
        for (const char* name : {"FxBlock", "FxShot", "FxGun"}) {
            if (SimObject* object = Sim::lookupObject(name)) {
                object->deleteSelf();
            }
        }
    }
};

// Every class's fields, set away from their defaults, reach the client's copy unchanged, and
// the copy writes the very same stream again.
TEST_F(spkEffectDataTest, EveryStreamCarriesItsFieldsToTheClient) {
    // Fields are pairs of console name and text value, so one loop can handle all the classes
    // without knowing their C++ types.
    struct Case {
        const char* className;
        std::vector<std::pair<std::string, std::string>> fields;
    };
    // Values are chosen to survive their encoding: a colour part of 0.2, 0.4, 0.6 or 0.8 is
    // exactly 51, 102, 153 or 204 of 255, so sending it as a byte loses nothing. The mask
    // -2147483648 is the top bit alone, read as a signed number. spkAnimLockData sets no fields,
    // so only its stream is compared.
    const Case cases[] = {
        {"spkAnimClipData",
         {{"clipName", "wave"},
          {"rate", "2.5"},
          {"transitionTime", "0.3"},
          {"ignoreDisabled", "1"},
          {"treatAsDeathAnim", "1"},
          {"lockAnimation", "1"}}},
        {"spkAnimLockData", {}},
        {"spkCameraShakeData",
         {{"frequency", "1 2 3"}, {"amplitude", "4 5 6"}, {"radius", "7"}, {"falloff", "8"}}},
        {"spkDamageData",
         {{"label", "burn"},
          {"flavor", "fire"},
          {"directDamage", "12.5"},
          {"directDamageRepeats", "200"},
          {"areaDamage", "3"},
          {"areaDamageRadius", "4"},
          {"areaDamageImpulse", "5"}}},
        {"spkLightData",
         {{"type", "KVStaticSpot"},
          {"direction", "0 1 0"},
          {"radius", "12"},
          {"kvSpotAngle", "45"},
          {"kvCastsShadows", "1"},
          {"kvLocalAmbientAmount", "0.25"},
          {"kvSmoothSpotLight", "1"},
          {"kvDoubleSidedAmbient", "1"},
          {"kvUseNormals", "0"},
          {"kvDiffuseRestrictZone", "1"},
          {"kvAmbientRestrictZone", "1"},
          {"kvLightingModelName", "KV - Inverse Square (Lumenset)"}}},
        {"spkModelData",
         {{"sequence", "spin"},
          {"sequenceRate", "2"},
          {"alphaMult", "0.5"},
          {"useVertexAlpha", "1"},
          {"forceOnMaterialFlags", "12"},
          {"forceOffMaterialFlags", "-2147483648"},
          {"sequenceOffset", "0.75"},
          {"textureFiltering", "0"},
          {"fogMult", "0.5"},
          {"receiveSunLight", "0"},
          {"receiveLMLighting", "0"},
          {"useAdaptiveSelfIllumination", "1"},
          {"useCustomAmbientLighting", "1"},
          {"customAmbientSelfIllumination", "1"},
          {"customAmbientLighting", "0 0.2 0.4 0.6"}}},
        {"spkMooringData",
         {{"displayAxisMarker", "1"}, {"trackPosOnly", "1"}, {"networking", "4"}}},
        {"spkScriptEventData", {{"methodName", "onSpark"}, {"scriptData", "a b c"}}},
        {"spkStaticShapeData",
         {{"sequence", "open"},
          {"ignoreSceneAmbient", "1"},
          {"useCustomSceneAmbient", "1"},
          {"customSceneAmbient", "0.2 0.4 0.6"}}},
        {"spkVolumeLightData",
         {{"lpDistance", "3"},
          {"ShootDistance", "9"},
          {"Xextent", "2"},
          {"Yextent", "1"},
          {"SubdivideU", "8"},
          {"SubdivideV", "4"},
          {"FootColour", "0.2 0.4 0.6 0.8"},
          {"TailColour", "1 0 0 1"}}},
        {"spkZodiacData",
         {{"radius", "3"},
          {"verticalRange", "1 2"},
          {"scaleVerticalRange", "0"},
          {"startAngle", "30"},
          {"rotationRate", "90"},
          {"growInTime", "1"},
          {"shrinkOutTime", "2"},
          {"growthRate", "0.5"},
          {"color", "0.2 0.4 0.6 0.8"},
          {"blend", "subtractive"},
          {"showOnTerrain", "0"},
          {"trackOrientConstraint", "1"},
          {"interiorHorizontalOnly", "1"},
          {"interiorIgnoreVertical", "1"},
          {"interiorIgnoreBackfaces", "1"},
          {"interiorIgnoreOpaque", "1"},
          {"interiorIgnoreTransparent", "0"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        SimDataBlock* block = declare(c.className, "FxBlock", c.fields);
        ASSERT_NE(block, nullptr);
        Packed packed = pack(block);
        // Same steps as receive(), but the class is known here only by its name, so the console's
        // class table makes the empty copy.
        std::unique_ptr<SimDataBlock> copy(
            dynamic_cast<SimDataBlock*>(AbstractClassRep::createByName(c.className)));
        ASSERT_NE(copy, nullptr);
        BitStream in(packed.bytes, sizeof(packed.bytes));
        copy->unpackFromStream(&in);
        EXPECT_FALSE(in.hasError());
        EXPECT_EQ(in.getBitPosition(), packed.bits);
        for (const auto& f : c.fields) {
            SCOPED_TRACE(f.first);
            // Compared with the block's own text and not with the text in the table, as the
            // console may write a value back in another form.
            EXPECT_EQ(field(copy.get(), f.first.c_str()), field(block, f.first.c_str()));
        }
        // Sending the copy on shows up state that no listed field reveals, such as a value the
        // reader dropped or changed.
        Packed again = pack(copy.get());
        ASSERT_EQ(again.bits, packed.bits);
        // Rounds the bits up to whole bytes: 13 bits give (13 + 7) / 8 = 2. Building the strings
        // with a length lets them hold zero bytes.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(again.bytes), (again.bits + 7) / 8),
                  std::string(reinterpret_cast<char*>(packed.bytes), (packed.bits + 7) / 8));
        // The next case declares its own FxBlock, perhaps of another class.
        block->deleteSelf();
    }
}

// Each setting is written through one name and read through the other, which shows that both names
// share one value.
TEST_F(spkEffectDataTest, TheCorpseAndLivingNamesAreTheDisabledAndEnabledSettings) {
    auto* clip = dynamic_cast<spkAnimClipData*>(
        declare("spkAnimClipData", "FxBlock", {{"ignoreCorpse", "1"}}));
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(field(clip, "ignoreDisabled"), "1");
    EXPECT_EQ(field(clip, "ignoreLiving"), "0");
    // Now the other way round: the enabled name sets what ignoreLiving reads, and the corpse name
    // clears ignoreDisabled.
    run("FxBlock.ignoreEnabled = true; FxBlock.ignoreCorpse = false;");
    EXPECT_EQ(field(clip, "ignoreLiving"), "1");
    EXPECT_FALSE(clip->ignoreDisabled);
}

// The receiver keeps the flag word whole: bits it has no setting for go out again.
TEST_F(spkEffectDataTest, AnAnimClipKeepsUnknownFlagBitsWhenSentOn) {
    U8 bytes[256] = {};
    // Written by hand, because a sender with only the known settings could not produce the unknown
    // bit. The order (name, two floats, flag word) must match what unpackFromStream reads.
    BitStream out(bytes, sizeof(bytes));
    out.writeSizedString("wave", 255);
    out.write(1.0f);
    out.write(0.12f);
    // 0x105 is 0x100 + 0x04 + 0x01, where 0x100 is the bit without a setting.
    out.write(U32(0x105)); // ignoreDisabled, treatAsDeathAnim and an unknown bit
    spkAnimClipData clip;
    BitStream in(bytes, sizeof(bytes));
    clip.unpackFromStream(&in);
    EXPECT_TRUE(clip.ignoreDisabled);
    EXPECT_FALSE(clip.ignoreEnabled);
    EXPECT_TRUE(clip.treatAsDeathAnim);
    EXPECT_FALSE(clip.lockAnimation);
    clip.lockAnimation = true;
    // Setting lockAnimation adds 0x08 to the received 0x105, giving 0x10D with the unknown 0x100
    // still in place.
    EXPECT_EQ(clip.flagWord(), 0x10Du);
}

TEST_F(spkEffectDataTest, ColoursTravelAsBytesAndUnsentAlphasKeepTheClientsOwn) {
    auto* zodiac = dynamic_cast<spkZodiacData*>(
        declare("spkZodiacData", "FxBlock", {{"color", "1 0.5 0 0.25"}}));
    ASSERT_NE(zodiac, nullptr);
    auto zodiacCopy = receive<spkZodiacData>(zodiac);
    EXPECT_EQ(zodiacCopy->color.red, 1.0f);
    // 0.5 * 255 = 127.5 goes out as 128, and the alpha of 0.25 * 255 = 63.75 as 64. Only 0 and 1
    // come back exactly here.
    EXPECT_FLOAT_EQ(zodiacCopy->color.green, 128.0f / 255.0f);
    EXPECT_EQ(zodiacCopy->color.blue, 0.0f);
    EXPECT_FLOAT_EQ(zodiacCopy->color.alpha, 64.0f / 255.0f);
    zodiac->deleteSelf();

    auto* light = dynamic_cast<spkLightData*>(declare(
        "spkLightData", "FxBlock", {{"color", "1 0.5 0.2 0.7"}, {"ambientColor", "0 0 1 0.3"}}));
    ASSERT_NE(light, nullptr);
    auto lightCopy = receive<spkLightData>(light);
    EXPECT_EQ(lightCopy->light.color.green, 0.5f) << "red, green and blue go as floats";
    // The 0.7 and 0.3 given above do not travel, so both alphas keep the 1 that a new copy starts
    // with.
    EXPECT_EQ(lightCopy->light.color.alpha, 1.0f);
    EXPECT_EQ(lightCopy->light.ambientColor.alpha, 1.0f);
    light->deleteSelf();

    auto* shape = dynamic_cast<spkStaticShapeData*>(
        declare("spkStaticShapeData", "FxBlock", {{"customSceneAmbient", "0.2 0.4 0.6"}}));
    ASSERT_NE(shape, nullptr);
    // Three numbers leave the alpha at 1.
    EXPECT_EQ(shape->customSceneAmbient.alpha, 1.0f);
    auto shapeCopy = receive<spkStaticShapeData>(shape);
    // The block holds 0.2 here, so 0.5 is the copy's own starting value.
    EXPECT_EQ(shapeCopy->customSceneAmbient.red, 0.5f) << "sent only when it is used";
    // Set directly on the declared block. The next receive() packs it again into a new copy, so
    // nothing is left over from the first.
    shape->useCustomSceneAmbient = true;
    shapeCopy = receive<spkStaticShapeData>(shape);
    // 0.2 * 255 is 51, so this time the block's own colour has arrived.
    EXPECT_FLOAT_EQ(shapeCopy->customSceneAmbient.red, 51.0f / 255.0f);
    EXPECT_EQ(shapeCopy->customSceneAmbient.alpha, 1.0f);
}

// Only the server halves a legacy light and expands a short lighting-model name, once per
// declaration; what it then sends is what clients use.
TEST_F(spkEffectDataTest, TheServerFixesLegacyLightsAndShortModelNamesBeforeSending) {
    struct Case {
        const char* legacy;
        const char* model;
        F32 red;
        const char* sentModel;
    };
    // The first light is halved, red from 1 to 0.5, and the others keep theirs. A known short name
    // gains the prefix and suffix, while "Something Else" passes through as it is.
    const Case cases[] = {
        {"1", "Near Linear", 0.5f, "KV - Near Linear (Lumenset)"},
        {"0", "Inverse Square Fast Falloff", 1.0f, "KV - Inverse Square Fast Falloff (Lumenset)"},
        {"0", "Something Else", 1.0f, "Something Else"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        auto* light = dynamic_cast<spkLightData*>(declare("spkLightData", "FxBlock",
                                                          {{"color", "1 0.5 0.2 0.7"},
                                                           {"madeForLegacyLighting", c.legacy},
                                                           {"kvLightingModelName", c.model}}));
        ASSERT_NE(light, nullptr);
        // Checked on the server's own block first: the declaration has already applied the fix-up,
        // before anything is packed.
        EXPECT_EQ(light->light.color.red, c.red);
        // Halving leaves the alpha alone.
        EXPECT_EQ(light->light.color.alpha, 0.7f);
        auto copy = receive<spkLightData>(light);
        EXPECT_EQ(copy->light.color.red, c.red);
        // The declared green is 0.5, so it arrives as 0.25 for the legacy light and 0.5 for the
        // others.
        EXPECT_EQ(copy->light.color.green, 0.5f * c.red);
        EXPECT_STREQ(copy->light.kvLightingModelName, c.sentModel);
        char error[256] = "";
        // The flag is set by hand so that only the client argument, false, keeps the preload from
        // halving the light. A second halving would give a red of 0.25 in the first case.
        copy->madeForLegacyLighting = true;
        ASSERT_TRUE(copy->preloadResources(false, error, sizeof(error)));
        EXPECT_EQ(copy->light.color.red, c.red) << "clients change nothing";
        light->deleteSelf();
    }
}

TEST_F(spkEffectDataTest, ALightTypeBeyondTheSixKindsArrivesAsAPointLight) {
    spkLightData sender;
    // The six kinds are numbered from 0 to 5, so 6 is the first value out of range.
    sender.light.type = 6;
    U8 bytes[512] = {};
    BitStream out(bytes, sizeof(bytes));
    sender.packToStream(&out);
    spkLightData copy;
    // Starts the copy on another kind, so that Point can only come from the unpacking and not from
    // a default.
    copy.light.type = LightDescription::Spot;
    BitStream in(bytes, sizeof(bytes));
    // Opened after the packing, so the single message counted below belongs to the reader.
    CapturedLog log;
    copy.unpackFromStream(&in);
    EXPECT_EQ(copy.light.type, LightDescription::Point);
    EXPECT_EQ(log.containing("bad light type 6").size(), 1u);
}

TEST_F(spkEffectDataTest, TheZodiacFlagWordFollowsItsFields) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> fields;
        U32 flags;
    };
    // Defaults: terrain, interiors, scaled vertical range, transparent surfaces ignored.
    const U32 defaults = 0x04 | 0x08 | 0x80 | 0x1000;
    // The defaults add up to 0x108C. Additive sets bit 1 and gives 0x108D; subtractive without
    // terrain clears 0x04, sets 0x02 and gives 0x108A. The last case turns off interiors, the
    // scaled range and the transparent bit and adds three others, leaving 0xE04.
    const Case cases[] = {
        {{}, defaults},
        {{{"blend", "additive"}}, defaults | 1},
        {{{"blend", "subtractive"}, {"showOnTerrain", "0"}}, (defaults & ~0x04u) | 2},
        {{{"trackOrientConstraint", "1"}, {"interiorIgnoreVertical", "1"}},
         defaults | 0x40 | 0x100},
        {{{"interiorHorizontalOnly", "1"},
          {"interiorIgnoreBackfaces", "1"},
          {"interiorIgnoreOpaque", "1"},
          {"interiorIgnoreTransparent", "0"},
          {"scaleVerticalRange", "0"},
          {"showOnInteriors", "0"}},
         0x04 | 0x200 | 0x400 | 0x800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.flags);
        auto* zodiac = dynamic_cast<spkZodiacData*>(declare("spkZodiacData", "FxBlock", c.fields));
        ASSERT_NE(zodiac, nullptr);
        // The word must already match on the declaring side, or a wrong one would simply be copied
        // and the client checks would repeat the mistake.
        EXPECT_EQ(zodiac->zodiacFlags(), c.flags);
        auto copy = receive<spkZodiacData>(zodiac);
        // This word could be right while the separate bools still held their defaults.
        // computeFlags() below builds it again from those bools, so both forms are checked.
        EXPECT_EQ(copy->zodiacFlags(), c.flags);
        EXPECT_EQ(copy->computeFlags(), c.flags) << "the bools are set from the word";
        zodiac->deleteSelf();
    }
}

TEST_F(spkEffectDataTest, AZodiacWithoutVerticalRangeReachesAsFarAsItsRadius) {
    struct Case {
        const char* range;
        Point2F expected;
    };
    // Only a range with both parts zero is replaced, by the radius of 3 each way. A single zero is
    // a real limit and stays: "0 2" reaches nothing on one side and 2 on the other.
    const Case cases[] = {
        {"0 0", Point2F(3, 3)},
        {"0 2", Point2F(0, 2)},
        {"1 0", Point2F(1, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        auto* zodiac = dynamic_cast<spkZodiacData*>(
            declare("spkZodiacData", "FxBlock", {{"radius", "3"}, {"verticalRange", c.range}}));
        ASSERT_NE(zodiac, nullptr);
        // Read from the declared block itself, so the replacement is done as part of the
        // declaration and not on the client.
        EXPECT_EQ(zodiac->verticalRange.x, c.expected.x);
        EXPECT_EQ(zodiac->verticalRange.y, c.expected.y);
        zodiac->deleteSelf();
    }
}

TEST_F(spkEffectDataTest, AZodiacTurnsAtItsRateScaledBySpeedWithinOneTurn) {
    spkZodiacData zodiac;
    zodiac.startAngle = 30.0f;
    zodiac.rotationRate = 90.0f;
    // The angle is start + rate * time * speed, kept within one turn: 30 + 90 * 1 * 2 = 210, and
    // 30 + 90 * 4 * 1 = 390 comes back as 30.
    EXPECT_FLOAT_EQ(zodiac.calcRotationAngle(0.0f, 1.0f), 30.0f);
    EXPECT_FLOAT_EQ(zodiac.calcRotationAngle(1.0f, 2.0f), 210.0f);
    EXPECT_FLOAT_EQ(zodiac.calcRotationAngle(4.0f, 1.0f), 30.0f);
}

TEST_F(spkEffectDataTest, AMachineGunNeedsAProjectileThatCanBeSent) {
    // Must be declared before the gun, which looks it up by name.
    run("datablock ProjectileData(FxShot) { category = \"test\"; };");
    auto* shot = dynamic_cast<ProjectileData*>(Sim::lookupObject("FxShot"));
    ASSERT_NE(shot, nullptr);
    auto* gun = dynamic_cast<spkMachineGunData*>(declare(
        "spkMachineGunData", "FxGun", {{"projectile", "FxShot"}, {"roundsPerMinute", "120"}}));
    ASSERT_NE(gun, nullptr);
    auto copy = receive<spkMachineGunData>(gun);
    // Both ends share one sim here, so the reference in the stream leads back to the very same
    // object.
    EXPECT_EQ(copy->projectile, shot);
    EXPECT_EQ(copy->roundsPerMinute, 120);
    // Frees the name, so that finding no FxGun further down means the second declaration was
    // refused.
    gun->deleteSelf();

    // An ordinary object id does not fit the stream's datablock reference.
    ProjectileData* loose = new ProjectileData;
    // Added without assignDataBlockId(), so it gets an id above the range kept for datablocks.
    ASSERT_TRUE(loose->addToSim());
    ASSERT_GT(loose->getId(), SimDataBlock::LastId);
    CapturedLog log;
    run("datablock spkMachineGunData(FxGun) { projectile = " + std::to_string(loose->getId()) +
        "; };");
    EXPECT_EQ(Sim::lookupObject("FxGun"), nullptr);
    EXPECT_EQ(log.containing("spkMachineGunData: bad ProjectileData datablock.").size(), 1u);
    // It has no name for TearDown to find, so it must be deleted here.
    loose->deleteSelf();
}

TEST_F(spkEffectDataTest, AReferenceToAnotherClassStaysEmpty) {
    // A valid datablock, but of the wrong class for the gun's projectile field.
    declare("spkDamageData", "FxBlock", {});
    CapturedLog log;
    auto* gun = dynamic_cast<spkMachineGunData*>(
        declare("spkMachineGunData", "FxGun", {{"projectile", "FxBlock"}}));
    // Unlike the projectile whose id is out of range, an empty reference does not stop the
    // declaration: the gun exists, with a null projectile and one line in the log.
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->projectile, nullptr);
    EXPECT_EQ(log.containing("Object 'FxBlock' is not a member of the 'ProjectileData' data "
                             "block class")
                  .size(),
              1u);
}

TEST_F(spkEffectDataTest, AClientThatCannotLoadTheModelShapeFailsItsPreload) {
    spkModelData model;
    model.shapeFile = internString("effects/missing.dts");
    char error[256] = "";
    // The first argument is true for the server. The same missing file fails only in the client
    // call after it, which also fills the error text.
    EXPECT_TRUE(model.preloadResources(true, error, sizeof(error))) << "the server loads nothing";
    EXPECT_FALSE(model.preloadResources(false, error, sizeof(error)));
    EXPECT_STREQ(error, "spkModelData::load: Couldn't load shape \"effects/missing.dts\"");
    model.shapeFile = internString("");
    EXPECT_TRUE(model.preloadResources(false, error, sizeof(error)));
}

TEST_F(spkEffectDataTest, MaterialFlagGlobalsMatchTheShapeFlags) {
    struct Case {
        const char* name;
        S32 value;
    };
    // The values are signed because script reads these globals as signed numbers: 0x80000000
    // becomes -2147483648 and 0xE0000000, the top three bits, becomes -536870912.
    const Case cases[] = {
        {"$MaterialFlags::S_Wrap", 1},
        {"$MaterialFlags::Translucent", 4},
        {"$MaterialFlags::MipMap_ZeroBorder", 256},
        {"$MaterialFlags::IflMaterial", 0x08000000},
        {"$MaterialFlags::BumpMapOnly", 0x40000000},
        {"$MaterialFlags::ReflectanceMapOnly", S32(0x80000000u)},
        {"$MaterialFlags::AuxiliaryMap", S32(0xE0000000u)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Script returns text, so the expected number is turned into decimal text too, minus sign
        // included.
        EXPECT_EQ(run(std::string("return ") + c.name + ";"), std::to_string(c.value));
    }
}

} // namespace
