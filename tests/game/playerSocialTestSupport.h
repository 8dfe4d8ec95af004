// For the avatar social, chat and network-state tests: an established game connection pair,
// the built-in roles, an avatar datablock on the test skeleton, server avatars placed where
// the test says, fresh ghosts, and updates packed per receiver and read back.
#pragma once

#include "console/consoleCall.h"
#include "core/bitStream.h"
#include "game/player.h"
#include "game/playerData.h"
#include "game/roles.h"
#include "rolesTestSupport.h"
#include "gameTestConnections.h"
#include "shapeBaseTestSupport.h"
#include "sim/netConnection.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class PlayerSocialTest : public GamePairTest {
protected:
    static void SetUpTestSuite() { addBuiltinRolesOnce(); }
    void SetUp() override {
        GamePairTest::SetUp();
        ResManager::get()->setCreateFunction(".dts", constructTSShape);
        ShapeTestFiles::writeShape(mWorking, "shapes/avatar.dts",
                                   ShapeTestFiles::skeletonWith({"Bip01 Head"}));
        mData = new PlayerData;
        mData->shapeFile = internString("shapes/avatar.dts");
        ASSERT_TRUE(mData->assignDataBlockId() && mData->addToSim());
        char error[256] = {};
        ASSERT_TRUE(mData->preloadResources(true, error, sizeof(error))) << error;
    }
    void TearDown() override {
        mGhosts.clear();
        for (Player* player : mPlayers) {
            player->deleteSelf();
        }
        mData->deleteSelf();
        Con::evaluateScript("deleteVariables(\"$test*\");", false, nullptr);
        GamePairTest::TearDown();
    }

    // A registered server avatar at the position.
    Player* makePlayer(const Point3F& position = Point3F(0.0f, 0.0f, 0.0f)) {
        Player* player = new Player;
        EXPECT_TRUE(player->setDataBlock(mData));
        EXPECT_TRUE(player->addToSim());
        Matrix44F transform(true);
        transform.setColumn(3, position);
        player->setTransform(transform);
        mPlayers.push_back(player);
        return player;
    }
    // A fresh client-side avatar bound to the datablock; a registered one has the
    // avatar's script namespace for its callbacks.
    Player* makeGhost(bool registered = false) {
        Player* ghost = new Player;
        ghost->setNetFlags(NetObject::IsGhost);
        EXPECT_TRUE(ghost->setDataBlock(mData));
        if (registered) {
            EXPECT_TRUE(ghost->addToSim());
            mPlayers.push_back(ghost);
        } else {
            mGhosts.emplace_back(ghost);
        }
        return ghost;
    }
    // The server connection's member is the avatar, which it also controls.
    void receiveAs(Player* receiver) {
        mServer->setPlayerObject(receiver);
        mServer->setControlObject(receiver);
    }

    struct Update {
        U8 buffer[4096] = {};
        U32 bits = 0;
    };
    Update pack(Player* speaker, U32 mask) {
        Update update;
        BitStream out(update.buffer, sizeof(update.buffer));
        speaker->packUpdate(mServer, mask, &out);
        update.bits = out.getBitPosition();
        return update;
    }
    // Reads the update into the ghost; false when it was refused as a bad packet.
    bool unpack(const Update& update, Player* ghost, U32 bytes = 0) {
        BitStream in(const_cast<U8*>(update.buffer), bytes ? bytes : (update.bits + 7) / 8);
        NetConnection::clearPacketError();
        ghost->unpackUpdate(mClient, &in);
        const bool good = !in.hasError() && !NetConnection::getPacketError()[0];
        NetConnection::clearPacketError();
        return good;
    }
    static std::string run(const std::string& script) {
        return Con::evaluateScript(script.c_str(), false, nullptr);
    }

    PlayerData* mData = nullptr;
    std::vector<Player*> mPlayers;
    std::vector<std::unique_ptr<Player>> mGhosts;
};
