// Client models and doors: a model needs a connection to the server, which owns it; its type
// bits, its looping sequence, its datablock stream, preload and reference type, its drawing
// under Mesa, its full-bright lighting and its ray test; a door's datablock class, the datablock's "onAdd", and its "onEndSequence"
// once when an opening sequence ends in the server's ticks.
#include "game/vrnClientModel.h"
#include "game/vrnDoor.h"

#include "console/consoleBaseType.h"
#include "console/consoleCall.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "game/tickList.h"
#include "lighting/lightingAddOn.h"
#include "lighting/lightingPreferences.h"
#include "gameTestConnections.h"
#include "shapeBaseTestSupport.h"
#include "sceneGraph/lightManager.h"
#include "sim/objectTypes.h"
#include "support/dataBlockReference.h"
#include "support/scriptRun.h"
#include "ts/tsShapeInstance.h"
#include "tsStaticTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Everything here works through one fake connection that stands as the connection to the server,
// because a client model can be added only while there is one and then belongs to it. The resource
// manager and "shapes/dancer.dts" come first, so that makeData and addDoor can preload at once.
class ClientModelTest : public testing::Test {
protected:
    void SetUp() override {
        ShapeTestFiles::startResources();
        ShapeTestFiles::writeShape(mWorking, "shapes/dancer.dts", ShapeTestFiles::skeletonWith({}));
        mConnection = new ChannelGameConnection;
        ASSERT_TRUE(mConnection->addToSim());
        NetConnection::setConnectionToServer(mConnection);
    }
    void TearDown() override {
        // The global pointer is cleared before the connection is deleted, so nothing can reach a
        // dying connection through it. A test may have deleted the connection already, hence the
        // check of the weak pointer.
        NetConnection::setConnectionToServer(nullptr);
        if (SimObject* connection = mConnection.getObject()) {
            connection->deleteSelf();
        }
        // The names are shared by all tests of the fixture and each test makes only some of them,
        // so every delete is guarded.
        run("if (isObject(Dance)) Dance.delete(); if (isObject(DoorData)) DoorData.delete();"
            "if (isObject(Door)) Door.delete();");
        ResManager::destroy();
    }

    // A door of a preloaded "DoorData" on the dancer's shape, after the script given.
    VrnDoor* addDoor(const std::string& script) {
        // The caller's script runs after the datablock exists but before the door does, so a
        // callback it defines, such as "onAdd", is in place when the door is created.
        run("datablock VrnDoorData(DoorData) { shapeFile = \"shapes/dancer.dts\"; };" + script);
        SimDataBlock* data = dynamic_cast<SimDataBlock*>(Sim::lookupObject("DoorData"));
        char error[256] = {};
        EXPECT_TRUE(data && data->preloadResources(true, error, sizeof(error))) << error;
        run("new VrnDoor(Door) { dataBlock = DoorData; };");
        return dynamic_cast<VrnDoor*>(Sim::lookupObject("Door"));
    }
    VrnClientModelData* makeData(const std::string& fields) {
        // The fields are pasted into the datablock's body as script, so each needs its own
        // semicolon, as in "sequenceRate = 2;".
        run("datablock VrnClientModelData(Dance) { shapeFile = \"shapes/dancer.dts\"; " +
            fields + " };");
        VrnClientModelData* data = dynamic_cast<VrnClientModelData*>(Sim::lookupObject("Dance"));
        char error[256] = {};
        // The client's preload (false) is the one that reads the shape; a server's skips it. A
        // failure is only recorded here, so callers check the pointer for null themselves.
        EXPECT_TRUE(data && data->preloadResources(false, error, sizeof(error))) << error;
        return data;
    }

    WorkingFolder mWorking;
    // Weak, since a test may delete the connection before TearDown looks at it.
    SimObjectPtr<ChannelGameConnection> mConnection;
};

} // namespace

TEST_F(ClientModelTest, AModelBelongsToTheConnectionToTheServerAndGoesWithIt) {
    VrnClientModelData* data = makeData("sequence = \"run\"; sequenceRate = 2;");
    ASSERT_NE(data, nullptr);
    // Held weakly because deleting the connection deletes the model too; a raw pointer would
    // dangle in the last check of this part.
    SimObjectPtr<VrnClientModel> model = new VrnClientModel;
    ASSERT_TRUE(model->setDataBlock(data));
    ASSERT_TRUE(model->addToSim());
    // The connection is the model's group, and a group deletes its members with itself. That is
    // the whole of the ownership tested below.
    EXPECT_EQ(model->getGroup(), mConnection.getObject());
    EXPECT_EQ(model->getContainer(), &Container::clientContainer());
    EXPECT_EQ(model->getObjBox().max, Point3F(1, 1, 4)) << "the shape's bounds";
    ASSERT_NE(model->thread(), nullptr);
    EXPECT_EQ(model->shapeInstance()->threadRate(model->thread()), 2.0f);
    // A quarter of a second is enough to show that the thread moves; the exact position would
    // depend on the length of "run".
    model->advanceFrame(0.25f);
    EXPECT_GT(model->shapeInstance()->threadPosition(model->thread()), 0.0f);
    mConnection->deleteSelf();
    EXPECT_EQ(model.getObject(), nullptr) << "deleted with the connection";

    // Without a connection to the server nothing is added.
    VrnClientModel orphan;
    // The datablock is not owned by the connection and is still there, so only the lack of a
    // connection can make the add fail. As no group takes the orphan, it can live on the stack.
    ASSERT_TRUE(orphan.setDataBlock(data));
    EXPECT_FALSE(orphan.addToSim());
}

TEST_F(ClientModelTest, TypeBitsAndAMissingSequence) {
    struct Case { const char* name; U32 dynamicType; U32 expected; };
    // Bit 30 and bit 0 pass from the datablock into the model's type mask, while bits 24 to 29 are
    // dropped: 0x3F000000 leaves nothing.
    const Case cases[] = {
        {"bits 0 and 30", 0x40000001u, 0x40000001u},
        {"bits 24 to 29 only", 0x3F000000u, 0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The value is written as a signed decimal, as the script field takes it: 0x40000001
        // becomes 1073741825.
        VrnClientModelData* data = makeData("sequence = \"nothing\"; dynamicType = " +
                                            std::to_string(S32(c.dynamicType)) + ";");
        ASSERT_NE(data, nullptr);
        VrnClientModel* model = new VrnClientModel;
        ASSERT_TRUE(model->setDataBlock(data));
        ASSERT_TRUE(model->addToSim());
        // 0x7F000001 keeps bit 0 and bits 24 to 30, so type bits the model sets by itself
        // elsewhere do not disturb the comparison.
        EXPECT_EQ(model->getTypeMask() & 0x7F000001u, c.expected);
        EXPECT_EQ(model->thread(), nullptr) << "shown without animation";
        // The model goes before the datablock it uses, and the datablock goes so that the next
        // case can create "Dance" anew.
        model->deleteSelf();
        data->deleteSelf();
    }
}

TEST_F(ClientModelTest, TheDatablockStreamCarriesItsNameAndThePreloadNeedsTheShape) {
    VrnClientModelData* data = makeData("sequence = \"run\"; sequenceRate = 0.5; dynamicType = 4;");
    ASSERT_NE(data, nullptr);
    U8 buffer[512] = {};
    BitStream out(buffer, sizeof(buffer));
    data->packToStream(&out);
    VrnClientModelData copy;
    // A second stream over the same buffer starts reading at its first bit, where the packing
    // began.
    BitStream in(buffer, sizeof(buffer));
    copy.unpackFromStream(&in);
    EXPECT_FALSE(in.hasError());
    EXPECT_STREQ(copy.shapeFile, "shapes/dancer.dts");
    EXPECT_STREQ(copy.sequence, "run");
    // 0.5 has an exact binary form, so it can be compared without a tolerance.
    EXPECT_EQ(copy.sequenceRate, 0.5f);
    EXPECT_EQ(copy.dynamicType, 4);
    // The copy was never registered under a name, so this one can only have come through the
    // stream.
    EXPECT_STREQ(copy.getObjectName(), "Dance");

    VrnClientModelData missing;
    missing.shapeFile = internString("shapes/none.dts");
    char error[256] = {};
    EXPECT_FALSE(missing.preloadResources(false, error, sizeof(error)));
    EXPECT_STREQ(error, "VrnClientModelData::load: Couldn't load shape \"shapes/none.dts\"");
    // The same missing shape passes here, since the flag for the server skips the load that failed
    // above.
    EXPECT_TRUE(missing.preloadResources(true, error, sizeof(error))) << "a server loads nothing";
}

TEST_F(ClientModelTest, DoorsNeedTheirOwnDatablockAndTellItWhenAdded) {
    VrnDoor* door = addDoor("function VrnDoorData::onAdd(%this, %obj) { $door = %obj; }"
                            "$door = \"\";");
    ASSERT_NE(door, nullptr);
    // The callback stores the door's id, so equality shows both that it ran and that it was given
    // this door.
    EXPECT_EQ(run("return $door;"), std::to_string(door->getId()));
    EXPECT_EQ(door->getContainer(), &Container::serverContainer());
    EXPECT_TRUE(door->isGhostable());
    EXPECT_NE(door->getTypeMask() & StaticShapeObjectType, 0u);

    // A plain ShapeBaseData with a valid shape: its class is the only thing wrong with it for a
    // door.
    run("datablock ShapeBaseData(PlainDoorData) { shapeFile = \"shapes/dancer.dts\"; };");
    VrnDoor wrong;
    // Either step may refuse the datablock. The add is tried only if the assignment was accepted,
    // and the test fails only when both succeed.
    EXPECT_FALSE(wrong.setDataBlock(dynamic_cast<GameBaseData*>(Sim::lookupObject("PlainDoorData"))) &&
                 wrong.addToSim());
    // TearDown does not know this name, so the test removes it itself.
    run("PlainDoorData.delete();");
}

namespace {

// Adds a connection to the server to the drawing fixture. The base is set up first and torn down
// last, so the models, deleted with the connection, go while the scene still exists. A raw pointer
// will do, as no test here deletes the connection itself.
class ClientModelDrawTest : public TSStaticTests::TSStaticDrawTest {
protected:
    void SetUp() override {
        TSStaticDrawTest::SetUp();
        mConnection = new ChannelGameConnection;
        ASSERT_TRUE(mConnection->addToSim());
        NetConnection::setConnectionToServer(mConnection);
    }
    void TearDown() override {
        NetConnection::setConnectionToServer(nullptr);
        mConnection->deleteSelf(); // and the models it owns
        TSStaticDrawTest::TearDown();
    }
    ChannelGameConnection* mConnection = nullptr;
};

} // namespace

TEST_F(ClientModelDrawTest, AModelDrawsItsShapeAndStopsRaysOfTheClient) {
    ShapeFiles::ShapeDescription cube = TSStaticTests::solidCube("base0");
    // Details refer to their names by index into the shape's name table, so the third detail is
    // renamed there. The "LOS-" name makes it the line-of-sight detail that the ray test below
    // needs.
    cube.names[U32(cube.details[2].nameIndex)] = "LOS-9";
    ShapeTestFiles::writeShape(mWorking, "shapes/seen.dts", cube);
    auto* data = new VrnClientModelData;
    data->shapeFile = internString("shapes/seen.dts");
    // The id must be assigned before the datablock is added; script does this by itself with
    // "datablock", but this one is made in code.
    ASSERT_TRUE(data->assignDataBlockId() && data->addToSim());
    char error[256] = {};
    ASSERT_TRUE(data->preloadResources(false, error, sizeof(error))) << error;
    auto* model = new VrnClientModel;
    ASSERT_TRUE(model->setDataBlock(data));
    ASSERT_TRUE(model->addToSim());

    // Magenta in the middle would mean that nothing was drawn over the background.
    EXPECT_NE(centreAfterFrame(), ColorI(255, 0, 255, 255)) << "the cube covers the middle";
    RayHitInfo hit;
    // The ray is 10 long and runs from x = 5 to x = -5. It meets the face at x = 1 after 4 units,
    // so t is 4 / 10 = 0.4.
    ASSERT_TRUE(Container::clientContainer().rayCast(Point3F(5, 0, 0), Point3F(-5, 0, 0), ~0u,
                                                     &hit));
    EXPECT_EQ(hit.object, model);
    EXPECT_NEAR(hit.t, 0.4f, 1e-4f) << "its line-of-sight detail's face at x = 1";
    model->deleteSelf();
    data->deleteSelf();
}

TEST_F(ClientModelDrawTest, AFullBrightModelIsLitAsByFullWhite) {
    ShapeTestFiles::writeShape(mWorking, "shapes/seen.dts", TSStaticTests::solidCube("base0"));
    run("datablock VrnClientModelData(Lamp) { shapeFile = \"shapes/seen.dts\"; };");
    auto* data = dynamic_cast<VrnClientModelData*>(Sim::lookupObject("Lamp"));
    ASSERT_NE(data, nullptr);
    char error[256] = {};
    ASSERT_TRUE(data->preloadResources(false, error, sizeof(error))) << error;
    // The hooks and the preference are global, so both are saved here and put back at the end for
    // the tests that follow.
    const SceneObject::LightingHooks saved = SceneObject::lightingHooks();
    installObjectLightingHooks();
    const U8 vectorLighting = gLightingPreferences.kvDynamicDTSVectorLighting;
    gLightingPreferences.kvDynamicDTSVectorLighting = false;
    LightManager* lights = mGraph->getLightManager();
    struct Case {
        const char* fullBright;
        bool lit; // nothing lies below the model: only full-bright gives it a light
    };
    // "-2" shows that any value other than zero counts as on, not just 1.
    const Case cases[] = {{"0", false}, {"1", true}, {"-2", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fullBright);
        auto* model = new VrnClientModel;
        // Assigned as text, so the value goes through the field's own conversion as it would from
        // script.
        model->assignFieldByName("fullBright", c.fullBright);
        ASSERT_TRUE(model->setDataBlock(data));
        ASSERT_TRUE(model->addToSim());
        model->setupLights();
        ::Vector<LightDescription*> submitted;
        lights->getLights(submitted);
        // The light is recognised by its address: full-bright submits the one shared ambient
        // light, not a copy.
        const bool ambient = std::find(submitted.begin(), submitted.end(),
                                       &gLightingState.sceneAmbientLight) != submitted.end();
        EXPECT_EQ(ambient, c.lit);
        if (c.lit) {
            const LightDescription& light = gLightingState.sceneAmbientLight;
            const F32 diffuse = gLightingPreferences.kvDynamicDTSShadingDiffuseAmount;
            // White is split between the two colours: with a diffuse amount of 0.6, the light's
            // colour is 0.6 and its ambient colour 0.4, which add up to 1.
            EXPECT_NEAR(light.color.red, diffuse, 1e-5f);
            EXPECT_NEAR(light.ambientColor.blue, 1.0f - diffuse, 1e-5f);
        }
        // Undoes setupLights before the model goes, so that no case finds lights left by the one
        // before.
        model->resetLights();
        model->deleteSelf();
    }
    gLightingPreferences.kvDynamicDTSVectorLighting = vectorLighting;
    SceneObject::setLightingHooks(saved);
    data->deleteSelf();
}

TEST_F(ClientModelTest, TheDatablockReferenceTypeTakesOnlyClientModelData) {
    ASSERT_NE(makeData(""), nullptr);
    run("datablock ShapeBaseData(NotAModel) { shapeFile = \"shapes/dancer.dts\"; };");
    ConsoleBaseType* type = ConsoleBaseType::byTypeId(TypeVrnClientModelDataPtr);
    ASSERT_NE(type, nullptr);
    EXPECT_STREQ(type->typeName(), "TypeVrnClientModelDataPtr");
    struct Case {
        const char* value;
        bool taken;
        bool refused; // the empty text clears the reference without a word
    };
    // A datablock of the wrong class and the empty text both store null; they differ only in
    // whether the assignment is reported as refused.
    const Case cases[] = {{"Dance", true, false}, {"NotAModel", false, true}, {"", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const DataBlockReference reference = assignDataBlockReference(type, c.value);
        EXPECT_EQ(reference.stored, c.taken ? Sim::lookupObject(c.value) : nullptr);
        EXPECT_EQ(reference.refused, c.refused);
    }
    run("NotAModel.delete();");
}

TEST_F(ClientModelTest, ADoorsOpeningHeardOnceAtItsEndThroughTheServerTicks) {
    // Each call appends "id:slot ", so a second call would lengthen the text and fail the final
    // comparison.
    VrnDoor* door = addDoor("function VrnDoorData::onEndSequence(%this, %obj, %slot) {"
                            "  $doorEnds = $doorEnds @ %obj @ \":\" @ %slot @ \" \"; }"
                            "$doorEnds = \"\";");
    ASSERT_NE(door, nullptr);
    // "wave" lasts a second and does not loop: the door opens in slot 1.
    ASSERT_EQ(run("return Door.playThread(1, \"wave\");"), "1");
    TickList& ticks = TickList::server();
    // Brings the clock to a tick boundary. With a 32 ms tick and the clock at 100, 100 % 32 is 4
    // and the step is 28, to 128. On a boundary already, it is one whole tick.
    ticks.advanceServerTime(TickList::TickMs - ticks.currentTimeMs() % TickList::TickMs, true);
    // Together with the step above this is at most 31 ticks, 992 ms at 32 ms each, just short of
    // the sequence's second.
    ticks.advanceServerTime(30 * TickList::TickMs, true);
    EXPECT_EQ(run("return $doorEnds;"), "");
    // These ticks run well past the end, so they would also show a callback repeated on later
    // ticks.
    ticks.advanceServerTime(30 * TickList::TickMs, true);
    EXPECT_EQ(run("return $doorEnds;"), std::to_string(door->getId()) + ":1 ");
    // Script functions outlive the door and its datablock, so an empty one replaces the recorder
    // for later tests.
    run("function VrnDoorData::onEndSequence(%this, %obj, %slot) {}");
}
