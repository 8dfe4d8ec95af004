// The material property map filled by "addMaterialMapping": entries by prefix, a redefinition
// of a name in another case, and lookups outside the list.
#include "dgl/materialPropertyMap.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "core/stringTable.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

namespace {

// The map is one shared instance that outlives a test, so its mappings are emptied both before and
// after each one. Without that, an entry left by one test would upset the size and index checks of
// another.
class MaterialPropertyMapTest : public testing::Test {
protected:
    void SetUp() override { map()->mappings.clear(); }
    void TearDown() override { map()->mappings.clear(); }
    static MaterialPropertyMap* map() { return MaterialPropertyMap::instance(); }
    static std::string eval(const char* script) {
        return Con::evaluateScript(script, false, nullptr);
    }
};

} // namespace

TEST_F(MaterialPropertyMapTest, EntriesSetTheirPropertiesByPrefix) {
    CapturedLog log;
    // Prefixes match in either case ("Detail:" works like "detail:"), and the spaces after a
    // prefix are not part of the value, so two spaces still give "details/grain".
    EXPECT_EQ(eval("return addMaterialMapping(\"sand\", \"Detail:  details/grain\", "
                   "\"environment: sky/dome 0.25\", \"color: 0.5 0.4 0.3 1 0\", \"sound: 3\", "
                   "\"\", \"shiny: yes\");"),
              "1");
    // The entry was added as "sand" and is looked up as "SAND", so a lookup must ignore case.
    const MaterialPropertyMap::MaterialMapping* sand = map()->findEntry("SAND");
    ASSERT_NE(sand, nullptr);
    // EXPECT_EQ on C strings compares pointers. These checks therefore also require the map to
    // store interned names, not private copies with the same letters.
    EXPECT_EQ(sand->detailTexture, internString("details/grain"));
    EXPECT_EQ(sand->environmentMap, internString("sky/dome"));
    EXPECT_EQ(sand->environmentCubeMap, nullptr);
    EXPECT_FLOAT_EQ(sand->reflectivity, 0.25f);
    EXPECT_EQ(sand->soundType, 3);
    // Five numbers fill two colours: the first three are the shared red, green and blue, the
    // fourth is the alpha of colors[0] and the fifth the alpha of colors[1].
    EXPECT_EQ(sand->colors[0], ColorF(0.5f, 0.4f, 0.3f, 1.0f));
    EXPECT_EQ(sand->colors[1], ColorF(0.5f, 0.4f, 0.3f, 0.0f));
    EXPECT_EQ(log.containing("Warning, misunderstood material parameter: shiny: yes in "
                             "materialEntry sand")
                  .size(),
              1u);
    EXPECT_EQ(log.containing("Warning").size(), 1u) << "the empty entry is ignored";

    // A cube without a number has reflectivity 0; missing colour numbers read as 0.
    eval("addMaterialMapping(\"ice\", \"environmentCube:cubes/frost\", \"color: 1 1\");");
    const MaterialPropertyMap::MaterialMapping* ice = map()->findEntry("ice");
    ASSERT_NE(ice, nullptr);
    EXPECT_EQ(ice->environmentCubeMap, internString("cubes/frost"));
    EXPECT_FLOAT_EQ(ice->reflectivity, 0.0f);
    // "1 1" supplies red and green, so blue and alpha are the ones that fall back to 0.
    EXPECT_EQ(ice->colors[0], ColorF(1.0f, 1.0f, 0.0f, 0.0f));
    EXPECT_EQ(ice->soundType, -1);
}

TEST_F(MaterialPropertyMapTest, ARedefinitionInAnotherCaseOverwritesWithAWarning) {
    eval("addMaterialMapping(\"grass\", \"detail: a\", \"sound: 2\");");
    // The capture starts after the first definition, so the single overwrite warning counted below
    // belongs to the second.
    CapturedLog log;
    eval("addMaterialMapping(\"GRASS\", \"environment: b 0.5\");");
    ASSERT_EQ(map()->mappings.size(), 1u);
    const MaterialPropertyMap::MaterialMapping& grass = map()->mappings[0];
    EXPECT_EQ(grass.detailTexture, nullptr) << "names are cleared on each definition";
    EXPECT_EQ(grass.environmentMap, internString("b"));
    EXPECT_EQ(grass.soundType, 2) << "numbers stay until an entry sets them";
    EXPECT_EQ(log.containing("Warning, overwriting material properties for: ").size(), 1u);

    // With one entry, 0 is the sole valid index; -1 and 1 are the nearest values on either side of
    // it.
    EXPECT_EQ(map()->entryAt(-1), nullptr);
    EXPECT_EQ(map()->entryAt(1), nullptr);
    EXPECT_EQ(map()->indexOf("moss"), -1);
    // The map is the registered object of its name.
    EXPECT_EQ(Sim::lookupObject("MaterialPropertyMap"), map());
}
