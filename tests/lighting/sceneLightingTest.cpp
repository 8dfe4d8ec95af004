// The mission lighting pass: its steps over test proxies, progress, callback and the
// lighting cache it saves and loads, with lights from "LightSet" and objects in the client
// container.
#include "lighting/sceneLighting.h"

#include "console/consoleCall.h"
#include "console/consoleFunctions.h"
#include "console/consoleVariables.h"
#include "console/sim.h"
#include "console/simEvent.h"
#include "console/simGroup.h"
#include "console/simSet.h"
#include "core/resManager.h"
#include "dgl/gBitmap.h"
#include "lightingTestEnvironment.h"
#include "sceneGraph/interiorNames.h"
#include "sceneGraph/lightManager.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/container.h"
#include "sim/objectTypes.h"
#include "sim/sceneObject.h"
#include "support/capturedLog.h"
#include "support/workingFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using Chunk = SceneLighting::PersistInfo::PersistChunk;
using InteriorChunk = SceneLighting::PersistInfo::InteriorChunk;
using TerrainChunk = SceneLighting::PersistInfo::TerrainChunk;

// The proxies append "name: step" here, so the order of the lines is the order in which the pass
// made its calls, across objects. SetUp clears it; a test that runs two passes can clear it in
// between to look at the second alone.
std::vector<std::string> gJournal;

const char* typeName(const LightDescription* light) {
    switch (light->type) {
    case LightDescription::Vector:
        return "sun";
    case LightDescription::KVStaticPoint:
        return "kvPoint";
    case LightDescription::KVStaticSpot:
        return "kvSpot";
    default:
        return "other";
    }
}

// A lit object: an interior or a terrain by its type bit, with the validation word and
// resource result its proxy reports.
class LitObject : public SceneObject {
public:
    // The type bit decides whether the pass asks for an interior or a terrain proxy. The boxes are
    // settled here so that addObject can link the object into the container straight away.
    LitObject(const char* name, U32 typeMask, U32 crc) : mName(name), mCrc(crc) {
        setTypeMask(typeMask);
        setObjBox(Box3F({-1, -1, -1}, {1, 1, 1}));
        recomputeWorldBox();
    }
    std::string mName;
    // A word of 0 means that the object cannot be validated, and the pass leaves it out.
    U32 mCrc;
    bool mLoads = true;
    // What the last cache load gave the object.
    std::vector<U8> mLoadedMap;
    Vector<ColorI> mLoadedColors;
    U16 mLoadedTexel = 0;
};

// The base light map every test interior is loaded with, and its lit form.
GBitmap* pictureOf(const U8 (&bytes)[12]) {
    GBitmap* map = new GBitmap(2, 2, false, GBitmap::RGB);
    std::copy(bytes, bytes + 12, map->pixels);
    return map;
}
// The pairs go both ways, so the difference map has to wrap: 10 to 5 is stored as 251, 0 to 255 as
// 255, 255 to 0 as 1, and the unchanged 1 as 0.
const U8 BaseBytes[12] = {10, 200, 0, 255, 1, 2, 3, 4, 5, 128, 129, 130};
const U8 LitBytes[12] = {5, 250, 255, 0, 1, 3, 200, 4, 4, 0, 255, 131};

// Computes no light: it records the calls it gets and puts fixed data into the cache. The name is
// copied at construction so that the proxy can still write to the journal after its object has
// been deleted. From then on object() is null, which loadResources answers with false and
// resourceCRC with 0.
class JournalProxy : public SceneLighting::ObjectProxy {
public:
    explicit JournalProxy(LitObject* object) : ObjectProxy(object), mName(object->mName) {}
    bool loadResources() override {
        note("load");
        return object() && object()->mLoads;
    }
    void init() override { note("init"); }
    bool prepareLight(LightDescription* light) override {
        note(std::string("prepare ") + typeName(light));
        return true;
    }
    void light(LightDescription* light) override { note(std::string("light ") + typeName(light)); }
    // The journal keeps the flag because it tells the two stages apart: the stock stage ends with
    // "finish", the stage of the static lights with "finish last".
    void finishLight(bool lastLight) override { note(lastLight ? "finish last" : "finish"); }
    U32 resourceCRC() override { return object() ? object()->mCrc : 0; }

    // Gives the chunk data that loadFromChunk can check after a trip through the file. Texel
    // 0xABCD has bit 0 set, the one bit the file does not carry, so it comes back unchanged. An
    // interior stores one level with one difference map, owned by the chunk's list, and two
    // colours.
    bool saveToChunk(Chunk* chunk) override {
        ObjectProxy::saveToChunk(chunk);
        if (chunk->chunkType == Chunk::TerrainChunkType) {
            static_cast<TerrainChunk*>(chunk)->lightMap[7] = 0xABCD;
            return true;
        }
        auto* interior = static_cast<InteriorChunk*>(chunk);
        std::unique_ptr<GBitmap> base(pictureOf(BaseBytes));
        std::unique_ptr<GBitmap> lit(pictureOf(LitBytes));
        interior->mapsPerLevel.pushBack(1);
        interior->mapIndex.pushBack(0);
        interior->maps.emplace_back(InteriorChunk::makeDifferenceMap(*lit, *base));
        interior->colorsPerLevel.pushBack(2);
        interior->normalColors.pushBack(ColorI(1, 2, 3, 4));
        interior->normalColors.pushBack(ColorI(250, 251, 252, 253));
        return interior->maps.back() != nullptr;
    }
    // Rebuilds the lit picture from the stored difference and the same base bytes, then copies it
    // into the object, where a test can look at it after the local bitmap is gone. An interior
    // chunk with no map or more than one is answered with false.
    bool loadFromChunk(Chunk* chunk) override {
        ObjectProxy::loadFromChunk(chunk);
        note("loadFromChunk");
        LitObject* target = object();
        if (chunk->chunkType == Chunk::TerrainChunkType) {
            target->mLoadedTexel = static_cast<TerrainChunk*>(chunk)->lightMap[7];
            return true;
        }
        auto* interior = static_cast<InteriorChunk*>(chunk);
        std::unique_ptr<GBitmap> base(pictureOf(BaseBytes));
        GBitmap lit(2, 2, false, GBitmap::RGB);
        if (interior->maps.size() != 1 ||
            !InteriorChunk::applyDifferenceMap(*interior->maps[0], *base, lit)) {
            return false;
        }
        target->mLoadedMap.assign(lit.pixels, lit.pixels + 12);
        target->mLoadedColors = interior->normalColors;
        return true;
    }

private:
    LitObject* object() const { return static_cast<LitObject*>(getObject()); }
    void note(const std::string& what) { gJournal.push_back(mName + ": " + what); }
    std::string mName;
};

// The lights a mission's light objects give.
class LightSource : public SimObject {
public:
    // Hands over pointers into mLights, whose elements a later push_back could move, so the tests
    // add their lights before they start a pass. The expectation checks that lights are asked for
    // with the scene-lighting flag set.
    void registerLights(LightManager* manager, bool lightingScene) override {
        EXPECT_TRUE(lightingScene);
        for (LightDescription& light : mLights) {
            manager->submitLight(&light);
        }
    }
    std::vector<LightDescription> mLights;
};

// Counts the calls of the environment's hooks. These counters and the two values below are globals
// because the hooks are lambdas without captures.
struct Counters {
    U32 repaints = 0;
    U32 purges = 0;
    U32 cleared = 0;
    U32 destroyedTextures = 0;
    U32 downloads = 0;
    U32 destroyedBitmaps = 0;
};
Counters gCounters;
// Null makes the gameConnection hook report that there is no connection. Otherwise this is the
// group a pass is tied to, and deleting it ends the pass.
SimGroup* gConnectionGroup = nullptr;
U32 gMissionCRC = 0x1234;

// A test adds objects and lights, calls lightScene and then moves the clock, since a pass advances
// only with simulation time. The members are public because the case table of
// ACacheThatNoLongerMatchesIsRelitOver reaches them through a SceneLightingPass reference, which
// C++ would not allow for protected members in a class derived from this one.
class SceneLightingPass : public testing::Test {
public:
    void SetUp() override {
        openLightingGLContext();
        ResManager::create(false);
        mGraph = std::make_unique<SceneGraph>(true);
        gClientSceneGraph = mGraph.get();
        mLightSet = new SimSet;
        ASSERT_TRUE(mLightSet->addToSimNamed("LightSet"));
        mSource = new LightSource;
        ASSERT_TRUE(mSource->addToSim());
        mLightSet->addObject(mSource);
        mConnection = new SimGroup;
        ASSERT_TRUE(mConnection->addToSim());
        gConnectionGroup = mConnection;
        gMissionCRC = 0x1234;
        gJournal.clear();
        gCounters = Counters();
        installEnvironment();
        // The cache file takes its name from this one: missions/valley_0.ml at quality 0,
        // missions/valley_0-raw.ml at quality 1.
        Con::setVariableValue("$Client::MissionFile", "missions/valley.mis");
        Con::setVariableValue("$pref::sceneLighting::cacheLighting", "");
        Con::setVariableValue("$pref::Interior::VertexLighting", "0");
        Con::setVariableValue("$pref::kvLightManager::kvLightingProfileQuality", "0");
        // The callbacks only count, so a test can tell no call, one call and a double call apart.
        // Script variables outlive a test, which is why the counters are set back to 0 here.
        Con::evaluateScript("$litDone = 0; $litOther = 0;"
                            "function litDone() { $litDone++; }"
                            "function litOther() { $litOther++; }",
                            false, nullptr);
    }

    // The order matters: the connection goes first, so that a running pass is gone before the
    // objects, lights and graph it works on. Objects leave the container before they are freed,
    // and gClientSceneGraph is cleared before the graph it points to.
    void TearDown() override {
        // A pass left running goes with its connection, as in the program.
        mConnection->deleteSelf();
        EXPECT_FALSE(SceneLighting::isLighting());
        for (LitObject* object : mObjects) {
            Container::clientContainer().unlinkObject(object);
            delete object;
        }
        mSource->deleteSelf();
        mLightSet->deleteSelf();
        SceneLighting::environment() = SceneLighting::Environment();
        InteriorNames::install(nullptr);
        gClientSceneGraph = nullptr;
        mGraph.reset();
        ResManager::destroy();
    }

    // Starts from a fresh Environment so that no hook of an earlier set-up stays. Interiors and
    // terrains can share one proxy class because it tells them apart by the type of the chunk it
    // is given.
    static void installEnvironment() {
        SceneLighting::Environment& env = SceneLighting::environment();
        env = SceneLighting::Environment();
        env.createInteriorProxy = [](SceneObject* object) -> SceneLighting::ObjectProxy* {
            return new JournalProxy(static_cast<LitObject*>(object));
        };
        env.createTerrainProxy = env.createInteriorProxy;
        InteriorNames::install([](SceneObject* object) -> const char* {
            return static_cast<LitObject*>(object)->mName.c_str();
        });
        // Fills in the group and the mission crc in both cases, but answers false when there is no
        // connection. The crc takes part in deciding whether a cache still fits the mission.
        env.gameConnection = [](SimGroup** group, U32* crc) {
            *group = gConnectionGroup;
            *crc = gMissionCRC;
            return gConnectionGroup != nullptr;
        };
        env.repaintCanvas = [] { ++gCounters.repaints; };
        env.purgeGLTextures = [] { ++gCounters.purges; };
        env.clearLitLightMaps = [](SceneObject*) { ++gCounters.cleared; };
        env.destroyTextures = [] { ++gCounters.destroyedTextures; };
        env.downloadGLTextures = [] { ++gCounters.downloads; };
        env.destroyBitmaps = [] { ++gCounters.destroyedBitmaps; };
    }

    // The fixture owns the object and TearDown frees it, so a test that deletes one itself must
    // also unlink it and take it out of mObjects. The pass finds it through the client container,
    // whose order need not be that of the calls made here.
    LitObject* addObject(const char* name, U32 typeMask, U32 crc) {
        LitObject* object = new LitObject(name, typeMask, crc);
        Container::clientContainer().linkObject(object);
        mObjects.push_back(object);
        return object;
    }

    void addLight(S32 type) {
        LightDescription light;
        light.type = type;
        light.direction = Point3F(0, 0, -1);
        mSource->mLights.push_back(light);
    }

    // Advances the clock 1 ms at a time until the pass ends; the steps it took.
    U32 runPass(std::vector<F32>* progress = nullptr) {
        // Returns 0 at once if no pass is running. The limit of 10000 steps turns a pass that
        // never ends into a failure instead of a hang. Progress is read after each step, the last
        // one included, when the pass is already over.
        U32 steps = 0;
        while (SceneLighting::isLighting() && steps < 10000) {
            Sim::advanceBy(1);
            ++steps;
            if (progress) {
                progress->push_back(SceneLighting::lightingProgress());
            }
        }
        EXPECT_FALSE(SceneLighting::isLighting());
        return steps;
    }

    static S32 scriptCount(const char* name) { return Con::getVariableInt(name, -1); }
    static bool exists(const char* path) { return std::filesystem::exists(path); }

    // The proxies' order, which is the container's.
    static std::vector<std::string> initOrder() {
        std::vector<std::string> names;
        for (const std::string& line : gJournal) {
            const size_t at = line.find(": init");
            if (at != std::string::npos) {
                names.push_back(line.substr(0, at));
            }
        }
        return names;
    }

    WorkingFolder mFolder;
    std::unique_ptr<SceneGraph> mGraph;
    SimSet* mLightSet = nullptr;
    LightSource* mSource = nullptr;
    SimGroup* mConnection = nullptr;
    std::vector<LitObject*> mObjects;
};

TEST_F(SceneLightingPass, AMissionWithoutLightsCallsBackWithoutTouchingFiles) {
    addObject("hall", InteriorObjectType, 11);
    CapturedLog log;
    EXPECT_FALSE(SceneLighting::lightScene("litDone", 0));
    EXPECT_FALSE(SceneLighting::isLighting());
    EXPECT_EQ(scriptCount("$litDone"), 1);
    EXPECT_FALSE(exists("missions"));
    EXPECT_TRUE(log.containing("Attempting to load lighting file").empty());
    // Without lights the textures still come back from the pictures.
    EXPECT_EQ(gCounters.downloads, 1u);
    EXPECT_EQ(gCounters.destroyedBitmaps, 1u);
}

TEST_F(SceneLightingPass, StepsLightEveryObjectInBothStagesThenSaveAndCallBack) {
    addObject("hall", InteriorObjectType, 11);
    addObject("ground", TerrainObjectType, 22);
    addLight(LightDescription::KVStaticPoint);
    addLight(LightDescription::Vector);
    // A stock point light takes part in neither stage: the expected journal has no line for it.
    addLight(LightDescription::Point);
    CapturedLog log;
    ASSERT_TRUE(SceneLighting::lightScene("litDone", 0));
    EXPECT_TRUE(SceneLighting::isLighting());
    EXPECT_EQ(gCounters.purges, 1u);
    // Nothing is lit before the clock moves; one step runs per advance.
    EXPECT_EQ(gJournal.size(), 4u); // two loads, two inits
    Sim::advanceBy(1);
    EXPECT_EQ(gCounters.cleared, 1u); // the interior only
    EXPECT_EQ(gJournal.size(), 4u);
    std::vector<F32> progress;
    const U32 steps = runPass(&progress);
    EXPECT_GT(steps, 10u);

    const std::vector<std::string> order = initOrder();
    ASSERT_EQ(order.size(), 2u);
    const std::string& a = order[0];
    const std::string& b = order[1];
    // The two stages differ in order. The stock stage makes one kind of call for both objects
    // before it goes on to the next kind; the static stage takes one object through all its calls
    // before the next object. Four lines of set-up and six for each stage make 16.
    const std::vector<std::string> expected = {
        a + ": load", b + ": load", a + ": init", b + ": init",
        // The sun, the only stock light; the last light it is not, yet it ends the stage.
        a + ": prepare sun", b + ": prepare sun", a + ": light sun", b + ": light sun",
        a + ": finish", b + ": finish",
        // The add-on's static lights, object by object.
        a + ": prepare kvPoint", a + ": light kvPoint", a + ": finish last",
        b + ": prepare kvPoint", b + ": light kvPoint", b + ": finish last"};
    EXPECT_EQ(gJournal, expected);

    for (size_t i = 1; i < progress.size(); ++i) {
        EXPECT_GE(progress[i], progress[i - 1]) << "step " << i;
    }
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);
    EXPECT_NE(std::find(progress.begin(), progress.end(), 0.5f), progress.end());
    EXPECT_EQ(scriptCount("$litDone"), 1);
    EXPECT_TRUE(exists("missions/valley_0.ml"));
    EXPECT_FALSE(exists("missions/valley_0.ml.partial"));
    EXPECT_EQ(
        log.containing("Successfully saved mission lighting file: 'missions/valley_0.ml'").size(),
        1u);
    // Each object is named once in each stage.
    EXPECT_EQ(log.containing(" of 2 (hall)...").size(), 2u);
    EXPECT_EQ(log.containing("Lighting object ").size(), 2u);
    EXPECT_EQ(log.containing("    Interior Object Count:               2").size(), 1u);
    EXPECT_GE(gCounters.repaints, steps);
    EXPECT_EQ(gCounters.downloads, 1u);
}

TEST_F(SceneLightingPass, AMatchingCacheIsAppliedAndTouchedInsteadOfLighting) {
    LitObject* hall = addObject("hall", InteriorObjectType, 11);
    LitObject* ground = addObject("ground", TerrainObjectType, 22);
    addLight(LightDescription::Vector);
    ASSERT_TRUE(SceneLighting::lightScene("litDone", 0));
    runPass();
    // Ageing the file by two days lets the test see that it was touched without waiting for the
    // file system's clock to move on.
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
    std::filesystem::last_write_time("missions/valley_0.ml", old);
    gJournal.clear();

    CapturedLog log;
    EXPECT_FALSE(SceneLighting::lightScene("litDone", 0));
    EXPECT_FALSE(SceneLighting::isLighting());
    EXPECT_EQ(scriptCount("$litDone"), 2);
    EXPECT_EQ(log.containing(" Successfully loaded mission lighting file: "
                             "'missions/valley_0.ml'")
                  .size(),
              1u);
    EXPECT_GT(std::filesystem::last_write_time("missions/valley_0.ml"), old);
    // The lit light map comes back exactly, bytes below the base map included.
    EXPECT_EQ(hall->mLoadedMap, std::vector<U8>(LitBytes, LitBytes + 12));
    ASSERT_EQ(hall->mLoadedColors.size(), 2u);
    EXPECT_EQ(hall->mLoadedColors[1], ColorI(250, 251, 252, 253));
    EXPECT_EQ(ground->mLoadedTexel, 0xABCD | 1);
    for (const std::string& line : gJournal) {
        EXPECT_EQ(line.find("light "), std::string::npos) << line;
    }
}

TEST_F(SceneLightingPass, ACacheThatNoLongerMatchesIsRelitOver) {
    struct Case {
        const char* change;
        void (*apply)(SceneLightingPass& test);
    };
    const Case cases[] = {
        {"another mission CRC", [](SceneLightingPass&) { gMissionCRC = 0x4321; }},
        {"an interior's resource changed",
         [](SceneLightingPass& test) { test.mObjects[0]->mCrc = 12; }},
        {"one more interior",
         [](SceneLightingPass& test) { test.addObject("annex", InteriorObjectType, 33); }},
        {"the quality preference names another file",
         [](SceneLightingPass&) {
             Con::setVariableValue("$pref::kvLightManager::kvLightingProfileQuality", "1");
         }},
    };
    addObject("hall", InteriorObjectType, 11);
    addLight(LightDescription::Vector);
    // A round sets the mission crc and quality back, forces a new cache, shows that this cache is
    // used, and only then makes its change, so the relight that follows must come from that
    // change. ForceAlways is needed because the file left by the round before may describe the
    // changed mission.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        gMissionCRC = 0x1234;
        Con::setVariableValue("$pref::kvLightManager::kvLightingProfileQuality", "0");
        ASSERT_TRUE(SceneLighting::lightScene("litDone", SceneLighting::ForceAlways));
        runPass();
        ASSERT_FALSE(SceneLighting::lightScene("litDone", 0)) << "the cache is used";
        c.apply(*this);
        EXPECT_TRUE(SceneLighting::lightScene("litDone", 0));
        runPass();
        while (mObjects.size() > 1) {
            Container::clientContainer().unlinkObject(mObjects.back());
            delete mObjects.back();
            mObjects.pop_back();
        }
        mObjects[0]->mCrc = 11;
    }
    EXPECT_TRUE(exists("missions/valley_0-raw.ml"));
}

TEST_F(SceneLightingPass, ModesChooseBetweenCacheRelightAndLoadOnly) {
    addObject("hall", InteriorObjectType, 11);
    addLight(LightDescription::Vector);
    ASSERT_TRUE(SceneLighting::lightScene("litDone", 0));
    runPass();
    ASSERT_EQ(scriptCount("$litDone"), 1);
    // Both forcing modes relight over a valid cache.
    EXPECT_TRUE(SceneLighting::lightScene("litDone", SceneLighting::ForceAlways));
    runPass();
    EXPECT_TRUE(SceneLighting::lightScene("litDone", SceneLighting::ForceWritable));
    runPass();
    EXPECT_FALSE(SceneLighting::lightScene("litDone", SceneLighting::LoadOnly));
    EXPECT_EQ(scriptCount("$litDone"), 4);

    // Load-only with no usable cache lights nothing.
    std::filesystem::remove("missions/valley_0.ml");
    gJournal.clear();
    CapturedLog log;
    EXPECT_FALSE(SceneLighting::lightScene("litDone", SceneLighting::LoadOnly));
    EXPECT_EQ(log.containing("Failed to load mission lighting!").size(), 1u);
    EXPECT_EQ(scriptCount("$litDone"), 5);
    for (const std::string& line : gJournal) {
        EXPECT_EQ(line.find("init"), std::string::npos) << line;
    }
}

TEST_F(SceneLightingPass, AnUnwritableCacheStopsOnlyTheWritableMode) {
    addObject("hall", InteriorObjectType, 11);
    addLight(LightDescription::Vector);
    // A folder where the file should be: it can be neither created nor read.
    std::filesystem::create_directories("missions/valley_0.ml");
    CapturedLog log;
    // ForceWritable tries the file before a pass is started and gives up, though still with a
    // callback. ForceAlways lights the mission anyway and reports only at the end that the result
    // could not be saved.
    EXPECT_FALSE(SceneLighting::lightScene("litDone", SceneLighting::ForceWritable));
    EXPECT_EQ(log.containing("SceneLighting::Light: Failed to light mission.  File "
                             "'missions/valley_0.ml' cannot be written to.")
                  .size(),
              1u);
    EXPECT_EQ(scriptCount("$litDone"), 1);

    EXPECT_TRUE(SceneLighting::lightScene("litDone", SceneLighting::ForceAlways));
    runPass();
    EXPECT_EQ(log.containing("SceneLighting::light: unable to persist lighting!").size(), 1u);
    EXPECT_EQ(scriptCount("$litDone"), 2);
    EXPECT_TRUE(std::filesystem::is_directory("missions/valley_0.ml"));
}

TEST_F(SceneLightingPass, ASecondRequestRestartsAndOnlyItCallsBack) {
    addObject("hall", InteriorObjectType, 11);
    addLight(LightDescription::Vector);
    CapturedLog log;
    ASSERT_TRUE(SceneLighting::lightScene("litOther", 0));
    Sim::advanceBy(1);
    ASSERT_TRUE(SceneLighting::lightScene("litDone", 0));
    EXPECT_EQ(log.containing("SceneLighting:: forcing restart of lighting!").size(), 1u);
    runPass();
    EXPECT_EQ(scriptCount("$litOther"), 0);
    EXPECT_EQ(scriptCount("$litDone"), 1);
    // The abandoned pass must not leave a step event in the queue, where it would fire later for a
    // pass that is gone.
    EXPECT_EQ(Sim::getEventCount(), 0u);
}

TEST_F(SceneLightingPass, PointLightsOnlySkipTheStockStage) {
    addObject("hall", InteriorObjectType, 11);
    addLight(LightDescription::KVStaticSpot);
    addLight(LightDescription::KVStaticPoint);
    ASSERT_TRUE(SceneLighting::lightScene("litDone", 0));
    std::vector<F32> progress;
    runPass(&progress);
    const std::vector<std::string> expected = {"hall: load",           "hall: init",
                                               "hall: prepare kvSpot", "hall: prepare kvPoint",
                                               "hall: light kvSpot",   "hall: light kvPoint",
                                               "hall: finish last"};
    EXPECT_EQ(gJournal, expected);
    // Progress stands at 0 until the stock stage ends, then jumps to a half.
    const auto half = std::find(progress.begin(), progress.end(), 0.5f);
    ASSERT_NE(half, progress.end());
    EXPECT_TRUE(std::all_of(progress.begin(), half, [](F32 p) { return p == 0.0f; }));
    EXPECT_EQ(scriptCount("$litDone"), 1);
}

TEST_F(SceneLightingPass, ObjectsThatCannotBeValidatedOrLoadedAreLeftOut) {
    // The first object fails by its validation word of 0, the second by its resources. With
    // neither left there is nothing to light, so no pass starts and the callback has run by the
    // time lightScene returns.
    addObject("nameless", InteriorObjectType, 0);
    addObject("broken", InteriorObjectType, 5)->mLoads = false;
    addLight(LightDescription::Vector);
    CapturedLog log;
    EXPECT_FALSE(SceneLighting::lightScene("litDone", 0));
    EXPECT_EQ(log.containing("Failed to calculate validation info for object.  Skipped.").size(),
              1u);
    EXPECT_EQ(log.containing("Failed to load resources for object.").size(), 1u);
    EXPECT_EQ(scriptCount("$litDone"), 1);

    addObject("hall", InteriorObjectType, 11);
    ASSERT_TRUE(SceneLighting::lightScene("litDone", 0));
    runPass();
    // Only the good one is lit and stored.
    EXPECT_EQ(std::count(gJournal.begin(), gJournal.end(), "hall: light sun"), 1);
    EXPECT_EQ(std::count(gJournal.begin(), gJournal.end(), "broken: light sun"), 0);
    EXPECT_EQ(scriptCount("$litDone"), 2);
}

TEST_F(SceneLightingPass, AnObjectDeletedDuringThePassIsSkipped) {
    addObject("hall", InteriorObjectType, 11);
    addObject("annex", InteriorObjectType, 12);
    addLight(LightDescription::Vector);
    addLight(LightDescription::KVStaticPoint);
    CapturedLog log;
    ASSERT_TRUE(SceneLighting::lightScene("litDone", 0));
    // The deletion falls after set-up and before the first light: the proxies exist, but no light
    // has reached them. The name is saved before the delete because the journal is searched for it
    // later, and the entry is popped so that TearDown does not free the object twice.
    Sim::advanceBy(1);
    LitObject* gone = mObjects.back();
    Container::clientContainer().unlinkObject(gone);
    const std::string name = gone->mName;
    delete gone;
    mObjects.pop_back();
    runPass();
    EXPECT_FALSE(log.containing("SceneLighting:: missing sceneobject on light start").empty());
    EXPECT_EQ(std::count(gJournal.begin(), gJournal.end(), name + ": light sun"), 0);
    // A set missing an object cannot be stored.
    EXPECT_EQ(log.containing("SceneLighting::light: unable to persist lighting!").size(), 1u);
    EXPECT_EQ(scriptCount("$litDone"), 1);
}

// Without a connection the request is dropped and $litDone stays at 0. A bad file name ends in a
// message and a callback, so the count goes to 1 and then 2. The first name climbs out of the
// working folder, and nothing may be created there.
TEST_F(SceneLightingPass, RefusalsAndEarlyFailures) {
    addObject("hall", InteriorObjectType, 11);
    addLight(LightDescription::Vector);
    {
        // No game connection: refused without a callback.
        gConnectionGroup = nullptr;
        CapturedLog log;
        EXPECT_FALSE(SceneLighting::lightScene("litDone", 0));
        EXPECT_EQ(log.containing("SceneLighting:: no game connection").size(), 1u);
        EXPECT_EQ(scriptCount("$litDone"), 0);
        gConnectionGroup = mConnection;
    }
    const struct {
        const char* missionFile;
        const char* message;
    } cases[] = {
        {"../outside/valley.mis", "Invalid filename '../outside/valley_0.ml'."},
        {"", "Invalid filename ''."},
    };
    S32 calls = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missionFile);
        Con::setVariableValue("$Client::MissionFile", c.missionFile);
        CapturedLog log;
        EXPECT_FALSE(SceneLighting::lightScene("litDone", 0));
        EXPECT_EQ(log.containing(c.message).size(), 1u);
        EXPECT_EQ(scriptCount("$litDone"), ++calls);
    }
    EXPECT_FALSE(exists("../outside"));
}

TEST_F(SceneLightingPass, TexturesFollowTheVertexLightingPreference) {
    addObject("hall", InteriorObjectType, 11);
    addLight(LightDescription::Vector);
    Con::setVariableValue("$pref::Interior::VertexLighting", "1");
    ASSERT_TRUE(SceneLighting::lightScene("litDone", 0));
    runPass();
    EXPECT_EQ(gCounters.destroyedTextures, 1u);
    EXPECT_EQ(gCounters.downloads, 0u);

    // Changed during the pass: the textures are left alone, the callback still runs.
    ASSERT_TRUE(SceneLighting::lightScene("litDone", SceneLighting::ForceAlways));
    // The pass keeps the preference it was created with, 1, and finds 0 at its end. It then
    // neither destroys nor downloads textures, so the counts of the first pass, 1 and 0, stay as
    // they are.
    Con::setVariableValue("$pref::Interior::VertexLighting", "0");
    runPass();
    EXPECT_EQ(gCounters.destroyedTextures, 1u);
    EXPECT_EQ(gCounters.downloads, 0u);
    EXPECT_EQ(gCounters.destroyedBitmaps, 0u);
    EXPECT_EQ(scriptCount("$litDone"), 2);
}

TEST_F(SceneLightingPass, APassDiesWithItsConnection) {
    addObject("hall", InteriorObjectType, 11);
    addLight(LightDescription::Vector);
    ASSERT_TRUE(SceneLighting::lightScene("litDone", 0));
    mConnection->deleteSelf();
    // TearDown deletes mConnection, so the deleted group needs a successor. Advancing the clock
    // afterwards would run a step event left behind by the dead pass, and the count shows that no
    // callback came of it.
    mConnection = new SimGroup;
    ASSERT_TRUE(mConnection->addToSim());
    gConnectionGroup = mConnection;
    EXPECT_FALSE(SceneLighting::isLighting());
    Sim::advanceBy(5);
    EXPECT_EQ(scriptCount("$litDone"), 0);
}

TEST_F(SceneLightingPass, TheCallbackMayRelightOrDropTheConnection) {
    addObject("hall", InteriorObjectType, 11);
    addLight(LightDescription::Vector);
    // Relighting from the callback starts a fresh pass, which runs to its own end.
    Con::evaluateScript("function litAgain() { $litDone++;"
                        "  if ($litDone == 1) testLightScene(\"litAgain\"); }",
                        false, nullptr);
    CapturedLog log;
    // Two passes run inside one runPass: the callback starts the second before isLighting() is
    // asked again, so the loop goes on. The first callback raises $litDone to 1 and relights; the
    // second raises it to 2 and stops. No restart may be logged, which shows that the first pass
    // no longer counted as running when its callback came.
    ASSERT_TRUE(SceneLighting::lightScene("litAgain", SceneLighting::ForceAlways));
    runPass();
    EXPECT_EQ(scriptCount("$litDone"), 2);
    EXPECT_TRUE(log.containing("forcing restart").empty());

    // Deleting the connection from the callback leaves nothing to delete twice.
    Con::evaluateScript(("function litDrop() { $litDone++; " +
                         std::to_string(mConnection->getId()) + ".delete(); }")
                            .c_str(),
                        false, nullptr);
    ASSERT_TRUE(SceneLighting::lightScene("litDrop", SceneLighting::ForceAlways));
    runPass();
    EXPECT_EQ(scriptCount("$litDone"), 3);
    // The script has deleted the old group, so mConnection is replaced before TearDown deletes it.
    mConnection = new SimGroup;
    ASSERT_TRUE(mConnection->addToSim());
    gConnectionGroup = mConnection;
}

} // namespace

// Lets a script callback ask for a new pass, as litAgain does. ForceAlways matters: the cache
// saved by the pass just finished would still match, and the request would be answered from it
// without a second pass. The argument counts include the function's own name, so 2 and 2 mean
// exactly one argument, argv[1].
ConsoleFunction(testLightScene, bool, 2, 2, "(callback)") {
    return SceneLighting::lightScene(argv[1], SceneLighting::ForceAlways);
}
