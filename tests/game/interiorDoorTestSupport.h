// For the door tests: a ".dif" file with a moving part (sub-object interior 0), a trigger,
// two child records ("lift" with two way points and the trigger, "stuck" with a datablock
// that does not exist) and three entities, written into a temporary working folder; the
// path managers; the datablocks the records name; and a "MissionGroup" holding a placed
// interior of that file.
#pragma once

#include "console/sim.h"
#include "console/simGroup.h"
#include "core/resManager.h"
#include "game/gameBaseData.h"
#include "game/pathManager.h"
#include "game/pathedInterior.h"
#include "game/trigger.h"
#include "interior/interiorInstance.h"
#include "interior/interiorRes.h"
#include "content/interiorFiles.h"
#include "support/workingFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace DoorFiles {

// Describes a small interior file, writes it to a folder and makes it known to the resource
// manager, so that door tests work from file content. GateWorld::start registers the loader, the
// file and the datablocks, after which placeGate can put instances into the mission group.
// DoorFileTest wraps a GateWorld and keeps the resource and path managers alive around it. Records
// refer to triggers by index and to datablocks by name, so a change of order or name has to be
// made on both sides.
constexpr const char* File = "interiors/gate.dif";

inline InteriorFiles::ResourceDescription gateResource() {
    InteriorFiles::ResourceDescription r;
    r.detailLevels = {InteriorFiles::emptyInterior()};
    r.subObjects = {InteriorFiles::emptyInterior()};
    r.subObjects[0].boundsMin = Point3F(-1, -1, 0);
    r.subObjects[0].boundsMax = Point3F(1, 1, 3);

    InteriorFiles::TriggerDescription trigger;
    trigger.name = "liftTrigger";
    trigger.datablock = "GateTriggerData";
    // The position property disagrees with the offset (2, 3, 0) below, so a test can tell which of
    // the two was used.
    trigger.properties = {{"open", "1"}, {"position", "9 9 9"}};
    // A tetrahedron: the origin and one point a unit along each axis.
    trigger.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // The normals face outwards, three along the negative axes and one on the slanted face x + y +
    // z = 1. The point (0.1, 0.1, 0.1) gives 0.173 - 0.577 = -0.404 on the last plane, so inside
    // is negative.
    trigger.planes = {Plane3F(0, 0, -1, 0), Plane3F(0, -1, 0, 0), Plane3F(-1, 0, 0, 0),
                      Plane3F(0.577f, 0.577f, 0.577f, -0.577f)};
    // Each pair of indexes fits planes and points alike: planes 0 and 1 meet along points 0 and 1,
    // and planes 2 and 3 along points 2 and 3.
    trigger.edges = {{0, 1, 0, 1}, {2, 3, 2, 3}};
    trigger.offset = Point3F(2, 3, 0);
    r.triggers = {trigger};

    InteriorFiles::ChildDescription lift;
    lift.name = "lift";
    lift.datablock = "GateDoorData";
    lift.offset = Point3F(1, 2, 3);
    lift.properties = {{"speed", "4"}, {"position", "9 9 9"}};
    // An index into r.triggers, so liftTrigger must stay first.
    lift.triggerIds = {0};
    InteriorChildRecord::WayPoint bottom;
    bottom.position = Point3F(0, 0, 0);
    bottom.msToNext = 600;
    InteriorChildRecord::WayPoint top;
    top.position = Point3F(0, 0, 8);
    // A quarter turn about z, as sine and cosine of the half angle are both 0.7071.
    top.rotation = Quat4F(0.0f, 0.0f, 0.7071f, 0.7071f);
    top.msToNext = 400;
    top.smoothingType = 1;
    lift.wayPoints = {bottom, top};
    // The sum of both way points' times, 600 + 400; keep it in step with them.
    lift.totalMilliseconds = 1000;
    InteriorFiles::ChildDescription stuck;
    stuck.name = "stuck";
    stuck.datablock = "NoSuchDoorData";
    r.children = {lift, stuck};

    r.entityFlag = 2;
    // The second entity names another class and the third a datablock that GateWorld doesn't
    // register. A plain one follows them, which shows whether reading goes on past the odd ones.
    r.entities = {
        {"GateLampData", "Trigger", Point3F(4, 5, 1), {{"scale", "2 3 4"}, {"lit", "true"}}},
        {"GateLampData", "SimObject", Point3F(0, 0, 0), {}},
        {"NoSuchLampData", "Trigger", Point3F(0, 0, 0), {}},
        {"GateLampData", "Trigger", Point3F(-1, 0, 0), {}},
    };
    return r;
}

} // namespace DoorFiles

// The gate's file, the datablocks its records name and "MissionGroup", in a folder whose
// resource manager exists.
class GateWorld {
public:
    // The resource manager must exist already. The file is written before it is added, and the
    // datablocks are registered under the names that the file's records use.
    void start(const TempDir& folder) {
        ResManager::get()->setCreateFunction(".dif", constructInteriorDIF);
        folder.write(DoorFiles::File,
                     InteriorFiles::buildInteriorFile(DoorFiles::gateResource()).bytes);
        EXPECT_TRUE(ResManager::get()->addFile(DoorFiles::File));
        doorData = addDataBlock(new PathedInteriorData, "GateDoorData");
        triggerData = addDataBlock(new TriggerData, "GateTriggerData");
        lampData = addDataBlock(new TriggerData, "GateLampData");
        mission = new SimGroup;
        EXPECT_TRUE(mission->addToSimNamed("MissionGroup"));
        Sim::rootGroup()->addObject(mission); // where the connections scope their objects
    }
    // The group goes first, as objects in it may still refer to the datablocks, and the purge
    // needs the resource manager, so stop must come before that is destroyed.
    void stop() {
        mission->deleteSelf();
        doorData->deleteSelf();
        triggerData->deleteSelf();
        lampData->deleteSelf();
        ResManager::get()->purgeAll();
    }

    template <class T> static T* addDataBlock(T* block, const char* name) {
        // The id is assigned before registration, and a failure of either is reported without
        // ending the test.
        EXPECT_TRUE(block->assignDataBlockId() && block->addToSimNamed(name));
        return block;
    }
    // A placed gate in "MissionGroup".
    InteriorInstance* placeGate(const Matrix44F& transform = Matrix44F(),
                                const Point3F& scale = Point3F(1, 1, 1)) {
        // File, scale and transform are set before addToSim, so they are in place when the gate is
        // registered. Needs start to have run, since mission is null until then.
        auto* gate = new InteriorInstance;
        gate->assignFieldByName("interiorFile", DoorFiles::File);
        gate->setScale(scale);
        gate->setTransform(transform);
        EXPECT_TRUE(gate->addToSim());
        mission->addObject(gate);
        return gate;
    }

    // Set by start; stop deletes the objects but leaves the pointers, so don't use them
    // afterwards.
    PathedInteriorData* doorData = nullptr;
    GameBaseData* triggerData = nullptr;
    GameBaseData* lampData = nullptr;
    SimGroup* mission = nullptr;
};

class DoorFileTest : public testing::Test {
protected:
    void SetUp() override {
        // Both managers are created before the world starts, since start uses the resource
        // manager; TearDown undoes the steps in reverse.
        PathManager::createManagers();
        ResManager::create(false);
        mWorld.start(mWorking.folder());
        mMission = mWorld.mission;
        mDoorData = mWorld.doorData;
        mTriggerData = mWorld.triggerData;
        mLampData = mWorld.lampData;
    }
    void TearDown() override {
        mWorld.stop();
        ResManager::destroy();
        PathManager::deleteManagers();
    }
    InteriorInstance* placeGate(const Matrix44F& transform = Matrix44F(),
                                const Point3F& scale = Point3F(1, 1, 1)) {
        return mWorld.placeGate(transform, scale);
    }

    WorkingFolder mWorking;
    GateWorld mWorld;
    // Copies of mWorld's pointers, valid for as long as its own are.
    PathedInteriorData* mDoorData = nullptr;
    GameBaseData* mTriggerData = nullptr;
    GameBaseData* mLampData = nullptr;
    SimGroup* mMission = nullptr;
};
