// For the avatar tests: an avatar shape from the test builder with the move table, "look",
// the idles idl1a to idl3d, "Sitting", "death10", a 2 s "wave" and a 0 s "still", a
// preloaded PlayerData on it, and server and client avatars over an established connection
// pair.
#pragma once

#include "console/consoleCall.h"
#include "console/sim.h"
#include "game/player.h"
#include "game/playerData.h"
#include "gameTestConnections.h"
#include "shapeBaseTestSupport.h"
#include "sim/netObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class PlayerTest : public GamePairTest {
protected:
    void SetUp() override {
        GamePairTest::SetUp();
        ResManager::get()->setCreateFunction(".dts", constructTSShape);
        ShapeTestFiles::writeShape(mWorking, "shapes/avatar.dts", avatarShape());
        mData = new PlayerData;
        mData->shapeFile = internString("shapes/avatar.dts");
        mData->maxDamage = 1.0f;
        ASSERT_TRUE(mData->assignDataBlockId() && mData->addToSim());
        char error[256] = {};
        ASSERT_TRUE(mData->preloadResources(true, error, sizeof(error))) << error;
    }
    void TearDown() override {
        // Newest first: avatars go before the datablocks made ahead of them.
        for (auto object = mObjects.rbegin(); object != mObjects.rend(); ++object) {
            if (SimObject* live = object->getObject()) {
                live->deleteSelf();
            }
        }
        mObjects.clear();
        GamePairTest::TearDown();
    }

    // The skeleton's "run" and "wave" (made 2 s long) and bare 1 s sequences of the names.
    static ShapeFiles::ShapeDescription avatarShape() {
        ShapeFiles::ShapeDescription shape = ShapeTestFiles::skeletonWith(
            {"Bip01 Spine1", "Bip01 Spine2", "Bip01 Neck", "Bip01 Head"});
        for (TSShape::Sequence& sequence : shape.sequences) {
            if (shape.names[U32(sequence.nameIndex)] == "wave") {
                sequence.duration = 2.0f;
            }
        }
        std::vector<std::string> names = {"root", "back",      "side",    "fall",   "jump",
                                          "standjump", "land", "look",    "Sitting", "death10"};
        for (char row = '1'; row <= '3'; ++row) {
            for (char letter = 'a'; letter <= 'd'; ++letter) {
                names.push_back(std::string("idl") + row + letter);
            }
        }
        for (const std::string& name : names) {
            shape.sequences.push_back(ShapeFiles::sequence(ShapeFiles::addName(shape, name)));
        }
        TSShape::Sequence still = ShapeFiles::sequence(ShapeFiles::addName(shape, "still"));
        still.duration = 0.0f;
        shape.sequences.push_back(still);
        return shape;
    }

    // A registered server avatar; a scoped one is in the tree the client's camera sees.
    template <class T = Player> T* makeServerPlayer(bool scoped = false) {
        T* player = new T;
        EXPECT_TRUE(player->setDataBlock(mData));
        EXPECT_TRUE(player->addToSim());
        if (scoped) {
            Sim::rootGroup()->addObject(player);
        }
        mObjects.emplace_back(player);
        return player;
    }
    // A registered client-side avatar.
    template <class T = Player> T* makeClientPlayer() {
        T* player = new T;
        player->setNetFlags(NetObject::IsGhost);
        EXPECT_TRUE(player->setDataBlock(mData));
        EXPECT_TRUE(player->addToSim());
        mObjects.emplace_back(player);
        return player;
    }
    static std::string run(const std::string& script) {
        return Con::evaluateScript(script.c_str(), false, nullptr);
    }
    S32 action(const char* name) const {
        for (U32 i = 0; i < mData->actionCount; ++i) {
            if (std::string(mData->actionList[i].name) == name) {
                return S32(i);
            }
        }
        return -1;
    }

    PlayerData* mData = nullptr;
    std::vector<SimObjectPtr<SimObject>> mObjects;
};

// A script method of the avatar called as "return <id>.<method>;": what it returns.
inline std::string call(Player* player, const std::string& method) {
    return Con::evaluateScript(
        ("return " + std::to_string(player->getId()) + "." + method + ";").c_str(), false, nullptr);
}
