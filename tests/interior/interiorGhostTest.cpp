// The placed interior between a server and its client on the in-memory connection pair: it
// arrives in the ghost-always phase, switched lights reach the client through their shared
// mask bit, and a client whose file differs from the server's, or lacks it, ends the
// connection with the interior's text; a texture swap reaches the client as two tagged
// strings.
#include "channelConnection.h"
#include "ghostTestObjects.h"
#include "interiorGLContext.h"
#include "interiorTestPictures.h"

#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "console/sim.h"
#include "console/simSet.h"
#include "core/resManager.h"
#include "dgl/gBitmap.h"
#include "dgl/materialList.h"
#include "dgl/textureHandle.h"
#include "dgl/textureManager.h"
#include "interior/interiorInstance.h"
#include "interior/interiorLMManager.h"
#include "interior/interiorRes.h"
#include "platform/platformTime.h"
#include "sim/taggedStringTable.h"
#include "support/capturedLog.h"
#include "content/interiorFiles.h"
#include "support/workingFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The two-room building with triggerable ramps "light0" .. "light8".
std::string nineLightFile() {
    // Only the lights and their names are replaced; the other tables stay as twoRoomBuilding made
    // them.
    InteriorFiles::InteriorDescription d = InteriorFiles::twoRoomBuilding();
    d.animatedLights.clear();
    d.nameBuffer.clear();
    // nameIndex is the offset where the name will start, so it is read before the name is
    // appended. A name takes seven bytes with its terminator: light0 starts at 0, light1 at 7 and
    // light8 at 56.
    for (U32 i = 0; i < 9; ++i) {
        Interior::AnimatedLight light;
        light.nameIndex = U32(d.nameBuffer.size());
        light.stateCount = 2;
        light.duration = 1000;
        d.animatedLights.push_back(light);
        d.nameBuffer += "light" + std::to_string(i);
        d.nameBuffer.push_back('\0');
    }
    InteriorFiles::ResourceDescription resource;
    // With a single detail level, the tests find the lights in lightSet(0) and the textures in
    // materialList(0).
    resource.detailLevels = {d};
    return InteriorFiles::buildInteriorFile(resource).bytes;
}

// Holds one server interior and a connection pair whose client end receives its ghost. Both ends
// share one process and one resource manager, so a test can compare the two objects directly.
class InteriorGhostTest : public testing::Test {
protected:
    // The steps build on each other: the managers and file readers come first, then the files on
    // disk, then addFile, and last the server object that names the interior.
    void SetUp() override {
        openInteriorGLContext();
        ResManager::create(false);
        ResManager::get()->setCreateFunction(".dif", constructInteriorDIF);
        ResManager::get()->setCreateFunction(".png", constructBitmapPNG);
        TextureManager::init();
        TextureManager::smPreferences.delayLoadTextures = false; // world textures at once
        InteriorLMManager::init();
        std::filesystem::create_directory("interiors");
        writeSolidPng("interiors/brick.png", 4, 4, ColorI(150, 40, 30));
        writeSolidPng("interiors/red.png", 4, 4, ColorI(200, 0, 0));
        const std::string bytes = nineLightFile();
        std::ofstream("interiors/hall.dif", std::ios::binary)
            .write(bytes.data(), std::streamsize(bytes.size()));
        ASSERT_TRUE(ResManager::get()->addFile("interiors/hall.dif"));
        mPair.reset(new ChannelPair);
        mCamera = new ScopeTestCamera;
        ASSERT_TRUE(mCamera->addToSim());
        mPair->server()->setScopeObject(mCamera);
        Sim::clientGroup()->addObject(mPair->server());
        mServer = new InteriorInstance;
        mServer->assignFieldByName("interiorFile", "interiors/hall.dif");
        ASSERT_TRUE(mServer->addToSim());
        // The packet error is static state, so it is cleared here and again in TearDown to keep
        // one test's failure out of the next.
        NetConnection::clearPacketError();
    }
    // The connections go before the objects they refer to. One test also calls this in mid-run, so
    // SetUp must be able to start over afterwards.
    void TearDown() override {
        mPair.reset();
        mServer->deleteSelf();
        mCamera->deleteSelf();
        InteriorLMManager::shutdown();
        // The buildings hold their textures: they go before the texture manager.
        ResManager::get()->purgeAll();
        TextureManager::shutdown();
        ResManager::destroy();
        NetConnection::clearPacketError();
    }

    // Gives up quietly after five exchanges, as happens when the client rejects the interior; a
    // test that needs ghosting must check for it.
    void startGhosting() {
        mPair->server()->activateGhosting(false);
        for (U32 i = 0; i < 5 && !mPair->server()->isGhostingStarted(); ++i) {
            mPair->exchange();
        }
    }

    // Runs one round trip: the server's packet goes to the client, then the client's packet goes
    // back. Dirty objects are flushed first so that a change just made by the test is in this
    // packet.
    void serverSend() {
        advanceAccumulatedTime(NetConnection::ScopeQueryPeriodMs);
        NetObject::flushDirtyObjects();
        mPair->server()->sendOne();
        mPair->server()->deliverAll();
        mPair->client()->sendOne();
        mPair->client()->deliverAll();
    }

    // Finds the client's copy through the ghost index the server gave mServer. The result is null
    // when there is no index yet or the client has no interior under it.
    InteriorInstance* ghost() {
        const S32 index = mPair->server()->getGhostIndex(mServer);
        return index < 0 ? nullptr
                         : dynamic_cast<InteriorInstance*>(mPair->client()->clientGhostAt(index));
    }

    WorkingFolder mFolder;
    std::unique_ptr<ChannelPair> mPair;
    // Both objects are created in SetUp and end through deleteSelf in TearDown, so tests must not
    // delete them.
    ScopeTestCamera* mCamera = nullptr;
    InteriorInstance* mServer = nullptr;
};

} // namespace

TEST_F(InteriorGhostTest, ActivateLightReachesTheClientWithTheLightSharingItsBit) {
    startGhosting();
    ASSERT_TRUE(mPair->server()->isGhostingStarted());
    InteriorInstance* copy = ghost();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->serverFileCrc(), mServer->serverFileCrc());

    Con::executeObjectMethod(mServer, 2, "activateLight", "light8");
    // The server's own light switches at once; the client's copy changes only after serverSend.
    ASSERT_TRUE(mServer->lightSet(0)->lights[8].active);
    serverSend();
    EXPECT_TRUE(copy->lightSet(0)->lights[8].active);
    EXPECT_FALSE(copy->lightSet(0)->lights[0].active);
    // Both switches go out in one send, so the client must get a separate state for each of the
    // two lights.
    Con::executeObjectMethod(mServer, 2, "activateLight", "light0");
    Con::executeObjectMethod(mServer, 2, "deactivateLight", "light8");
    serverSend();
    EXPECT_TRUE(copy->lightSet(0)->lights[0].active);
    EXPECT_FALSE(copy->lightSet(0)->lights[8].active);
    EXPECT_TRUE(mPair->client()->errors.empty());

    // The client's copy takes no commands.
    CapturedLog log;
    Con::executeObjectMethod(copy, 2, "activateLight", "light5");
    EXPECT_FALSE(copy->lightSet(0)->lights[5].active);
    EXPECT_EQ(log.containing(InteriorInstance::ClientCommandRefusal).size(), 1u);
}

TEST_F(InteriorGhostTest, AChangedOrMissingFileEndsTheConnectionWithItsText) {
    struct Case {
        const char* what;
        std::string error;
    };
    const Case cases[] = {
        {"changed", "Local interior file 'interiors/hall.dif' does not match version on server."},
        {"missing", "Unable to load interior: interiors/gone.dif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp has already run for the first case, so each case tears that world down and builds
        // a new one; the last is left for the fixture's own TearDown.
        TearDown();
        SetUp();
        if (std::string(c.what) == "changed") {
            // The two ends share this entry, so the mismatch is made by flipping a checksum bit
            // after the server object was registered.
            ResManager::get()->findEntry("interiors/hall.dif")->crc ^= 1;
        } else {
            // Only the name sent to the client changes; the server object was registered with
            // hall.dif.
            mServer->assignFieldByName("interiorFile", "interiors/gone.dif");
        }
        startGhosting();
        EXPECT_EQ(ghost(), nullptr);
        ASSERT_FALSE(mPair->client()->errors.empty());
        EXPECT_NE(mPair->client()->errors.front().find(c.error), std::string::npos)
            << mPair->client()->errors.front();
    }
}

// The server keeps one reference on each string of the last pair; the client shows it.
TEST_F(InteriorGhostTest, ATextureSwapReachesTheClient) {
    startGhosting();
    InteriorInstance* copy = ghost();
    ASSERT_NE(copy, nullptr);
    TaggedStringTable* table = TaggedStringTable::get();
    mServer->setTargetTexture("brick.png", "white");
    // Takes a reference for the test itself, so the string can still be counted after the second
    // swap replaces it.
    const U32 white = table->intern("white");
    // No packet was sent since the first swap, so the client sees just the last pair.
    mServer->setTargetTexture("brick.png", "red");
    serverSend();
    // Loads the same picture by name; equal GL names then prove that the copy's material uses this
    // texture.
    const TextureHandle red("interiors/red", KindInterior, false);
    ASSERT_NE(red.glName(), 0u);
    EXPECT_EQ(copy->materialList(0)->handles[0].glName(), red.glName());
    // Only this test's own reference keeps the replaced name.
    EXPECT_EQ(table->engineRefCount(white), 1u);
    // Gives back the reference taken by intern above.
    table->release(white, false);
    EXPECT_TRUE(mPair->client()->errors.empty());
}

// In a program that is both server and client the server object's "setDetailLevel" reaches
// its ghost directly through the two connections; without them nothing changes.
TEST_F(InteriorGhostTest, SetDetailLevelOnTheServerForcesTheLocalGhost) {
    startGhosting();
    InteriorInstance* copy = ghost();
    ASSERT_NE(copy, nullptr);
    Con::executeObjectMethod(mServer, 2, "setDetailLevel", "1");
    // The value -1 means that no level is forced.
    EXPECT_EQ(copy->forcedDetailLevel(), -1);

    // No packet is exchanged after this, so the level can reach the copy only by the direct route.
    NetConnection::setLocalClientConnection(mPair->server());
    NetConnection::setConnectionToServer(mPair->client());
    Con::executeObjectMethod(mServer, 2, "setDetailLevel", "1");
    EXPECT_EQ(copy->forcedDetailLevel(), 1);
    EXPECT_EQ(mServer->forcedDetailLevel(), -1);
    Con::executeObjectMethod(copy, 2, "setDetailLevel", "-1");
    EXPECT_EQ(copy->forcedDetailLevel(), -1);
    // The pair is destroyed in TearDown, so these static pointers must be cleared first.
    NetConnection::setLocalClientConnection(nullptr);
    NetConnection::setConnectionToServer(nullptr);
}
