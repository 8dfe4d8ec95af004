// For the tests of the sample world's house on the server: the house and its door as the
// sample's content writer made them, the building's server script run, and the mission's
// section "The house" evaluated into a group of its own, with the avatar test world's
// avatars; members that walk by a heading of their own through the server's ticks.
#pragma once

#include "playerTestWorld.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "console/simGroup.h"
#include "core/resManager.h"
#include "game/tickList.h"
#include "game/vrnDoor.h"
#include "interior/interiorInstance.h"
#include "interior/interiorLMManager.h"
#include "interior/interiorRes.h"
#include "platform/scratchBlock.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneRoot.h"
#include "support/sampleWorldFiles.h"
#include "support/workingFolder.h"
#include "ts/tsShape.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace SampleHouse {

inline const std::string HouseFile = "common/art/interiors/house.dif";
inline const std::string DoorShapeFile = "common/art/shapes/houseDoor.dts";
inline const std::string ScriptFile = "common/server/building.cs";
inline const std::string MissionFile = "common/missions/sampleWorld.mis";

// An avatar with no connection that walks by its own heading each server tick, as a bot's
// avatar does.
class Member : public PlayerTestWorld::TestPlayer {
public:
    bool computeAutonomousMove(MoveCommand* move) override {
        *move = heading;
        return true;
    }
    MoveCommand heading;
};

} // namespace SampleHouse

class SampleHouseWorld : public PlayerTestWorld::World {
protected:
    void SetUp() override {
        World::SetUp();
        ScratchBlock::create();
        // The server's scene graph, where the house claims its zones.
        mPreviousGraph = gServerSceneGraph;
        mGraph = std::make_unique<SceneGraph>(false);
        mRoot = std::make_unique<SceneRoot>();
        mGraph->attachObject(mRoot.get());
        gServerSceneGraph = mGraph.get();
        ResManager::create(false);
        ResManager::get()->setCreateFunction(".dif", constructInteriorDIF);
        ResManager::get()->setCreateFunction(".dts", constructTSShape);
        InteriorLMManager::init();
        for (const std::string& art : {SampleHouse::HouseFile, SampleHouse::DoorShapeFile}) {
            ASSERT_TRUE(SampleWorldFiles::copyArt(art)) << art << ": the sample content is written";
            ResManager::get()->addFile(art.c_str());
        }
        for (const std::string& script : {SampleHouse::ScriptFile, SampleHouse::MissionFile}) {
            ASSERT_TRUE(SampleWorldFiles::copyScript(script)) << script;
            ResManager::get()->addFile(script.c_str());
        }
        ASSERT_EQ(run("return exec(\"" + SampleHouse::ScriptFile + "\");"), "1");
        auto* doorData = dynamic_cast<SimDataBlock*>(Sim::lookupObject("HouseDoorData"));
        ASSERT_NE(doorData, nullptr);
        char error[256] = {};
        ASSERT_TRUE(doorData->preloadResources(true, error, sizeof(error))) << error;
        const std::string section = SampleWorldFiles::missionSection("The house");
        ASSERT_FALSE(section.empty());
        run("new SimGroup(MissionCleanup);");
        run("new SimGroup(HouseSection) {\n" + section + "};");
        house = dynamic_cast<InteriorInstance*>(Sim::lookupObject("SampleHouse"));
        door = dynamic_cast<VrnDoor*>(Sim::lookupObject("SampleHouseDoor"));
        ASSERT_NE(house, nullptr);
        ASSERT_NE(door, nullptr);
    }
    void TearDown() override {
        World::TearDown();
        run("if (isObject(HouseSection)) HouseSection.delete();"
            "if (isObject(MissionCleanup)) MissionCleanup.delete();"
            "if (isObject(HouseDoorData)) HouseDoorData.delete();"
            "if (isObject(HouseDoorTriggerData)) HouseDoorTriggerData.delete();");
        mGraph->detachObject(mRoot.get());
        gServerSceneGraph = mPreviousGraph;
        mRoot.reset();
        mGraph.reset();
        InteriorLMManager::shutdown();
        ResManager::destroy();
    }

    static std::string run(const std::string& script) {
        return Con::evaluateScript(script.c_str(), false, nullptr);
    }

    // A member walking by its heading in the server's ticks.
    SampleHouse::Member* addMember(const Point3F& position) {
        auto member = std::make_unique<SampleHouse::Member>();
        SampleHouse::Member* added = member.get();
        avatars.push_back(std::move(member));
        EXPECT_TRUE(added->setDataBlock(&data));
        EXPECT_TRUE(added->addToSim());
        added->setPosition(position, Point3F(0, 0, 0));
        return added;
    }
    // Server ticks until the condition holds, at most the count given; the ticks run.
    static U32 tickUntil(const std::function<bool()>& done, U32 most) {
        TickList& ticks = TickList::server();
        ticks.advanceServerTime(TickList::TickMs - ticks.currentTimeMs() % TickList::TickMs,
                                true);
        U32 count = 0;
        while (count < most && !done()) {
            ticks.advanceServerTime(TickList::TickMs, true);
            ++count;
        }
        return count;
    }

    InteriorInstance* house = nullptr;
    VrnDoor* door = nullptr;

private:
    SceneGraph* mPreviousGraph = nullptr;
    std::unique_ptr<SceneGraph> mGraph;
    std::unique_ptr<SceneRoot> mRoot;
};
