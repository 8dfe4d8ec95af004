// Tests of a shape instance's texture replacement by material name: its own copy of the
// material list, the case-blind scan behind the exact-name cache, the texture paths, the
// skins taken by base materials in any letter case, and the material-name listing.
#include "ts/tsShapeInstance.h"

#include "core/memStream.h"
#include "dgl/gBitmap.h"
#include "shapeInstanceTestFiles.h"
#include "sim/taggedStringTable.h"
#include "support/capturedLog.h"
#include "ts/tsMaterialList.h"

#include <string>

using namespace ShapeFiles;

namespace {

class ShapeSkinsTest : public ShapeInstanceTest {
protected:
    void SetUp() override {
        ShapeInstanceTest::SetUp();
        startTextures();
        GBitmap picture(4, 4);
        std::vector<U8> bytes(4096);
        MemStream out(U32(bytes.size()), bytes.data(), false, true);
        ASSERT_TRUE(picture.savePng(out));
        mPng = std::string(bytes.begin(), bytes.begin() + out.tell());
        for (const char* path : {"shapes/red.shirt.png", "shapes/blue.shirt.png", "skins/a.png",
                                 "skins/blue.shirt.png"}) {
            writeFile(path, mPng);
        }
        ShapeDescription shape = skeletonShape();
        shape.materials = {{"Base.Shirt"}, {"base.shirt"}, {"base.cap"}};
        mInstance = instanceOf(shape, true);
        ASSERT_NE(mInstance, nullptr);
    }

    // The name of the texture material i shows; "" without one.
    std::string textureOf(const TSShapeInstance& instance, U32 i) const {
        const TextureEntry* entry = instance.currentMaterialList()->handles[i].getEntry();
        return entry && entry->name ? entry->name : "";
    }

    std::string mPng;
    TSShapeInstance* mInstance = nullptr;
};

} // namespace

TEST_F(ShapeSkinsTest, ATargetMatchesEveryMaterialOfItsNameInAnyCase) {
    const TSMaterialList* shared = mInstance->currentMaterialList();
    const std::string sharedShirt = textureOf(*mInstance, 0);
    TSShapeInstance other(mInstance->shape, true);

    mInstance->updateMaterialsList("base.shirt", "red.shirt", nullptr, false);
    EXPECT_NE(mInstance->currentMaterialList(), shared); // its own copy now
    EXPECT_EQ(textureOf(*mInstance, 0), "shapes/red.shirt");
    EXPECT_EQ(textureOf(*mInstance, 1), "shapes/red.shirt");
    EXPECT_NE(textureOf(*mInstance, 2), "shapes/red.shirt");
    // The shape's list and the other instance keep their textures.
    EXPECT_EQ(textureOf(other, 0), sharedShirt);
    EXPECT_EQ(mInstance->shape->textureMaterials.at("base.shirt").size(), 2u);
    EXPECT_EQ(mInstance->shape->textureMaterials.count("BASE.SHIRT"), 0u);

    mInstance->updateMaterialsList("BASE.SHIRT", "a.png", "skins/", false);
    EXPECT_EQ(mInstance->shape->textureMaterials.at("BASE.SHIRT").size(), 2u);
    EXPECT_EQ(textureOf(*mInstance, 1), "skins/a.png");
}

TEST_F(ShapeSkinsTest, PathsFromTheFolderOrTheShapeAndUnknownTargets) {
    struct Case {
        const char* target;
        const char* newName;
        const char* folder;
        U32 material;
        const char* texture;
    };
    const Case cases[] = {
        {"base.cap", "a.png", "skins", 2, "skins/a.png"},
        {"base.cap", "red.shirt", nullptr, 2, "shapes/red.shirt"},
        {"base.cap", nullptr, "skins/a.png", 2, "skins/a.png"}, // the folder is the path
        {"base.cap", "", "", 2, "skins/a.png"},                 // nothing to load: unchanged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.target) + " " + (c.newName ? c.newName : "-"));
        mInstance->updateMaterialsList(c.target, c.newName, c.folder, false);
        EXPECT_EQ(textureOf(*mInstance, c.material), c.texture);
    }

    CapturedLog log;
    mInstance->updateMaterialsList("base.hat", "a.png", "skins", false);
    mInstance->updateMaterialsList("base.hat", "a.png", "skins", false); // cached, silent
    EXPECT_EQ(log.containing("TSShapeInstance::updateMaterialsList - target not found: "
                             "\"base.hat\"")
                  .size(),
              1u);
}

TEST_F(ShapeSkinsTest, ABaseTextureIsReplacedByTheSkinOfItsSuffix) {
    mInstance->replaceBaseTexture("blue.shirt", "skins", false);
    EXPECT_EQ(textureOf(*mInstance, 0), "skins/blue.shirt");
    EXPECT_EQ(textureOf(*mInstance, 1), "skins/blue.shirt");
    EXPECT_NE(textureOf(*mInstance, 2), "skins/blue.shirt");
}

TEST_F(ShapeSkinsTest, ASkinShowsItsTextureOnlyWhereABaseMaterialTakesIt) {
    TSShapeInstance server(mInstance->shape, false);
    CapturedLog log;
    for (TSShapeInstance* instance : {mInstance, &server}) {
        instance->setSkin("red.shirt");
        instance->setSkin("red.hat"); // no base material of that suffix
    }
    EXPECT_EQ(textureOf(*mInstance, 0), "shapes/red.shirt");
    EXPECT_EQ(textureOf(*mInstance, 1), "shapes/red.shirt");
    EXPECT_NE(textureOf(*mInstance, 2), "shapes/red.shirt");
    EXPECT_TRUE(log.containing("target not found").empty());
    // Both record the skin; the one that draws nothing has no list to change.
    EXPECT_STREQ(server.getBaseMaterialNames()[0], "red.shirt");
    EXPECT_EQ(server.currentMaterialList(), nullptr);

    // A later skin of the same suffix replaces the texture again.
    mInstance->setSkin("blue.shirt");
    EXPECT_EQ(textureOf(*mInstance, 1), "shapes/blue.shirt");
}

// Base names and suffixes match in any letter case: "Base.Shirt" takes a skin "RED.shirt".
TEST_F(ShapeSkinsTest, BaseNamesAndSkinSuffixesMatchInAnyLetterCase) {
    writeFile("shapes/green.shirt.png", mPng);
    const Vector<StringTableEntry>& names = mInstance->getBaseMaterialNames();
    ASSERT_EQ(names.size(), 3u);
    EXPECT_STREQ(names[0], "Base.Shirt");

    struct Case {
        const char* skin;
        const char* shirts; // the two shirt entries after it
        const char* cap;
        const char* current;
    };
    const Case cases[] = {
        {"RED.shirt", "RED.shirt", "base.cap", "RED.shirt"},
        {"blue.CAP", "RED.shirt", "blue.CAP", "blue.CAP"},
        {"nodot", "RED.shirt", "blue.CAP", "blue.CAP"}, // no "." changes nothing
        {"green.Shirt", "green.Shirt", "blue.CAP", "green.Shirt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skin);
        mInstance->setSkin(c.skin);
        EXPECT_STREQ(names[0], c.shirts);
        EXPECT_STREQ(names[1], c.shirts);
        EXPECT_STREQ(names[2], c.cap);
        EXPECT_STREQ(mInstance->currentSkinName(), c.current);
    }
    // The shirts show the texture of the last shirt skin, read from disk in its own case.
    const TextureEntry* shirt = mInstance->currentMaterialList()->handles[0].getEntry();
    ASSERT_NE(shirt, nullptr);
    EXPECT_STREQ(shirt->name, "shapes/green.Shirt");
    EXPECT_EQ(shirt->bitmapWidth, 4u);
}

TEST_F(ShapeSkinsTest, ReplacementsByAnotherTextureByTagAndTheMaterialNames) {
    mInstance->replaceBaseTextureAs("red.cap", "a.png", "skins", false);
    EXPECT_EQ(textureOf(*mInstance, 2), "skins/a.png");

    TaggedStringTable::create();
    TaggedStringTable* table = TaggedStringTable::get();
    const U32 tag = table->intern("blue.shirt");
    mInstance->replaceBaseTextureByTag(0, "skins", false); // no tag: nothing
    EXPECT_NE(textureOf(*mInstance, 0), "skins/blue.shirt");
    mInstance->replaceBaseTextureByTag(tag, "skins", false);
    EXPECT_EQ(textureOf(*mInstance, 0), "skins/blue.shirt");
    EXPECT_EQ(textureOf(*mInstance, 1), "skins/blue.shirt");
    TaggedStringTable::destroy();

    Vector<StringTableEntry> names;
    names.pushBack(internString("kept", true));
    mInstance->collectMaterialNames(names);
    ASSERT_EQ(names.size(), 4u);
    EXPECT_STREQ(names[0], "kept");
    EXPECT_STREQ(names[1], "Base.Shirt");
    EXPECT_STREQ(names[2], "base.shirt");
    EXPECT_STREQ(names[3], "base.cap");
}
