// SkuItem: its mesh names resolved against an in-memory shape, the cache of that answer, and
// its fields and texture names through script.
#include "game/skuItem.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "core/stringTable.h"
#include "game/shapeBase.h"
#include "game/skuManager.h"
#include "support/capturedLog.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A shape object that views whatever instance it is given; the test holds the instance.
class ViewingShape : public ShapeBase {
public:
    void view(TSShapeInstance* instance) {
        instance->addUser();
        mShapeInstance = instance;
    }
};

// A shape whose objects carry the given names, object i the i-th.
std::unique_ptr<TSShape> shapeWithObjects(const std::vector<const char*>& objectNames) {
    std::unique_ptr<TSShape> shape(new TSShape);
    for (const char* name : objectNames) {
        const S32 nameIndex = shape->addName(internString(name));
        shape->objects.pushBack({nameIndex, 0, 0, -1, -1, -1});
    }
    return shape;
}

std::vector<S32> indices(const Vector<S32>& list) {
    return std::vector<S32>(list.begin(), list.end());
}

// The indices for a shape, asked as a shape applying the item asks: with its instance.
const Vector<S32>& meshIndicesOf(SkuItem& item, ShapeBase* object) {
    return item.getMeshObjectIndices(object, object ? object->getShapeInstance() : nullptr);
}

const std::vector<const char*> Objects = {"body", "eyes", "hat", "bow", "hair",
                                          "brim", "feet", "Bow", "legs", "b"};

TEST(SkuItemMeshes, WordsResolveToTheirObjectsLaterWordsAndHigherIndicesFirst) {
    std::unique_ptr<TSShape> shape = shapeWithObjects(Objects);
    TSShapeInstance instance(shape.get());
    struct Case {
        const char* meshName;
        std::vector<S32> indices;
    };
    const Case cases[] = {
        {"hat brim b", {9, 5, 2}},
        {"BOW", {7, 3}},
        {"hat bow", {7, 3, 2}},
        {"  hat  nothing ", {2}},
        {"", {}},
        {"nothing", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.meshName);
        SkuItem item;
        item.mMeshName = internString(c.meshName);
        ViewingShape object;
        object.view(&instance);
        CapturedLog log;
        EXPECT_EQ(indices(meshIndicesOf(item, &object)), c.indices);
        EXPECT_TRUE(log.lines().empty());
    }
}

TEST(SkuItemMeshes, NamesOfAHundredAndTwentyEightCharactersAreCut) {
    std::unique_ptr<TSShape> shape = shapeWithObjects(Objects);
    TSShapeInstance instance(shape.get());
    ViewingShape object;
    object.view(&instance);
    struct Case {
        std::string meshName;
        std::vector<S32> indices;
        bool logged;
    };
    const std::string filler(121, 'q');
    const Case cases[] = {
        {filler + " hat b", {9, 2}, false},       // 127 characters
        {filler + " hat bo", {9, 2}, true},       // 128: "bo" is cut to "b"
        {filler + " hat brim", {9, 2}, true},     // "brim" is cut to "b" as well
        {filler + "qqqq hat", {}, true},          // only "h" is left of "hat"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.meshName.size());
        SkuItem item;
        item.mMeshName = internString(c.meshName.c_str());
        CapturedLog log;
        EXPECT_EQ(indices(meshIndicesOf(item, &object)), c.indices);
        const std::vector<CapturedLog::Line> lines = log.lines();
        ASSERT_EQ(lines.size(), c.logged ? 1u : 0u);
        if (c.logged) {
            EXPECT_NE(lines[0].text.find("SkuItem::getMeshObjectIndices() - mesh name too long: \"" +
                                         c.meshName + "\""),
                      std::string::npos);
        }
    }
}

// The answer is kept for one object and its instance; another object, a replaced instance
// or an object deleted and succeeded by another is resolved anew.
TEST(SkuItemMeshes, TheAnswerIsKeptForTheSameObjectAndInstance) {
    std::unique_ptr<TSShape> first = shapeWithObjects(Objects);
    std::unique_ptr<TSShape> second = shapeWithObjects({"hat", "x", "hat"});
    TSShapeInstance firstInstance(first.get());
    TSShapeInstance secondInstance(second.get());
    SkuItem item;
    item.mMeshName = internString("hat");

    ViewingShape object;
    object.view(&firstInstance);
    EXPECT_EQ(indices(meshIndicesOf(item, &object)), std::vector<S32>{2});
    // A changed name shows only once the answer is computed again.
    item.mMeshName = internString("hat b");
    EXPECT_EQ(indices(meshIndicesOf(item, &object)), std::vector<S32>{2});

    ViewingShape other;
    other.view(&secondInstance);
    EXPECT_EQ(indices(meshIndicesOf(item, &other)), (std::vector<S32>{2, 0}));
    EXPECT_EQ(indices(meshIndicesOf(item, &object)), (std::vector<S32>{9, 2}));

    object.view(&secondInstance);
    EXPECT_EQ(indices(meshIndicesOf(item, &object)), (std::vector<S32>{2, 0}));

    std::unique_ptr<ViewingShape> passing(new ViewingShape);
    passing->view(&firstInstance);
    EXPECT_EQ(indices(meshIndicesOf(item, passing.get())), (std::vector<S32>{9, 2}));
    passing.reset();
    std::unique_ptr<ViewingShape> successor(new ViewingShape);
    successor->view(&secondInstance);
    EXPECT_EQ(indices(meshIndicesOf(item, successor.get())), (std::vector<S32>{2, 0}));

    ViewingShape bare;
    EXPECT_TRUE(meshIndicesOf(item, &bare).empty());
    EXPECT_TRUE(meshIndicesOf(item, nullptr).empty());
}

TEST(SkuItemFields, ScriptSetsEveryFieldAndReadsTheTextureNames) {
    const std::string id = Con::evaluateScript(
        "return new SkuItem() { skuNumber = 12; skuType = \"mesh\"; meshName = \"hat brim\";"
        " drwrName = \"hats\"; gender = \"f\"; brand = \"Acme\"; stores = \"main\"; rspk = 3;"
        " price = 250; qtyMfr = 9; bornWith = true; descShrt = \"Red hat\"; rolesMask = "
        "\"4294967295\"; author = \"ann\"; };",
        false, nullptr);
    Con::evaluateScript((id + ".setTxtrNames(\"red.png  felt\");").c_str(), false, nullptr);
    SkuItem* item = static_cast<SkuItem*>(Sim::lookupObject(id.c_str()));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->mSkuNumber, 12);
    EXPECT_STREQ(item->mSkuType, "mesh");
    EXPECT_STREQ(item->mMeshName, "hat brim");
    EXPECT_STREQ(item->mDrwrName, "hats");
    EXPECT_STREQ(item->mGender, "f");
    EXPECT_STREQ(item->mBrand, "Acme");
    EXPECT_STREQ(item->mStores, "main");
    EXPECT_EQ(item->mRspk, 3);
    EXPECT_EQ(item->mPrice, 250);
    EXPECT_EQ(item->mQtyMfr, 9);
    EXPECT_TRUE(item->mBornWith);
    EXPECT_STREQ(item->mDescShrt, "Red hat");
    EXPECT_EQ(item->mRolesMask, 0xFFFFFFFFu);
    EXPECT_STREQ(item->mAuthor, "ann");
    EXPECT_EQ(item->managerIndex(), -1);
    // Two adjacent spaces give an empty name between the two.
    EXPECT_EQ(item->textureNames().size(), 3u);
    EXPECT_EQ(std::string(Con::evaluateScript(("return " + id + ".getTxtrNames();").c_str(),
                                              false, nullptr)),
              "red.png  felt");
    EXPECT_EQ(SkuManager::instance()->findByTexture(internString("felt")), 12);
    item->deleteSelf();
    SkuManager::destroyInstance();
}

} // namespace
