// Dynamic-content orders a server takes from its clients: who may give them (the object's
// controlling client, or a member whose roles hold the permission the world names), which
// addresses and kinds act, how many per second, and the order's texts left uninterned until
// one is stored.
#include "game/net/dcNetEvent.h"

#include "console/consoleVariables.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "game/camera.h"
#include "game/gameConnection.h"
#include "game/net/dcObject.h"
#include "game/player.h"
#include "game/playerData.h"
#include "game/roles.h"
#include "platform/platformTime.h"
#include "shapeBaseTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A camera that takes part in dynamic content receives the orders given through order(). mOwner
// controls it, and a test adds further connections as it needs them. No permission is named at the
// start of a test.
class DCOrderTest : public testing::Test {
protected:
    // The suite's set-up can run again in one process, for instance when tests are repeated; the
    // flag keeps the built-in permissions from being added twice.
    static void SetUpTestSuite() {
        static bool registered = false;
        if (!registered) {
            Roles::addBuiltinPermissions();
            registered = true;
        }
    }
    // The order matters: the shape file has to exist before preloadResources loads the avatar's
    // data, and each data block is in the simulation before an object is given it.
    void SetUp() override {
        ShapeTestFiles::startResources();
        ShapeTestFiles::writeShape(mWorking, "shapes/avatar.dts",
                                   ShapeTestFiles::skeletonWith({"Bip01 Head"}));
        mAvatarData = new PlayerData;
        mAvatarData->shapeFile = internString("shapes/avatar.dts");
        ASSERT_TRUE(mAvatarData->assignDataBlockId() && mAvatarData->addToSim());
        char error[256] = {};
        ASSERT_TRUE(mAvatarData->preloadResources(true, error, sizeof(error))) << error;
        mCameraData = new CameraData;
        ASSERT_TRUE(mCameraData->assignDataBlockId() && mCameraData->addToSim());
        mCamera = new Camera;
        mCamera->setFieldByName(internString("isDC"), nullptr, "1");
        ASSERT_TRUE(mCamera->setDataBlock(mCameraData) && mCamera->addToSim());
        mOwner = addConnection();
        mOwner->setControlObject(mCamera);
        Con::setVariableValue("Pref::Server::DCOrderPermission", "");
    }
    // Connections and avatars go first, while the camera and the data blocks they use still exist,
    // and the resource manager goes last. A pointer in mMade turns null when its object is
    // deleted, so nothing is deleted twice.
    void TearDown() override {
        for (SimObjectPtr<SimObject>& object : mMade) {
            if (!object.isNull()) {
                object->deleteSelf();
            }
        }
        mCamera->deleteSelf();
        mCameraData->deleteSelf();
        mAvatarData->deleteSelf();
        Con::setVariableValue("Pref::Server::DCOrderPermission", "");
        ResManager::destroy();
    }

    GameConnection* addConnection() {
        GameConnection* connection = new GameConnection;
        EXPECT_TRUE(connection->addToSim());
        mMade.emplace_back(connection);
        return connection;
    }
    // A connection whose member's avatar has the roles.
    GameConnection* addMember(const char* roles) {
        Player* avatar = new Player;
        EXPECT_TRUE(avatar->setDataBlock(mAvatarData) && avatar->addToSim());
        // The roles arrive as the text of a hexadecimal mask: "0x2000" sets bit 13 alone, "0x4"
        // bit 2 alone.
        avatar->setRolesMask(roles);
        mMade.emplace_back(avatar);
        GameConnection* connection = addConnection();
        connection->setPlayerObject(avatar);
        return connection;
    }
    // The order as the server takes it from the connection; whether it was stored.
    bool order(GameConnection* from, S32 type, const std::string& url) {
        // The old address is copied before the event runs. An order counts as stored only if the
        // address changed to the one given, so repeating the stored address returns false; callers
        // use a new address for each order.
        const std::string before = mCamera->dcObject() ? dc()->download().getURL() : "";
        DCNetServerEvent* event = new DCNetServerEvent(mCamera, type, url.c_str(), "pic.png");
        event->incRef();
        event->process(from);
        event->decRef();
        return std::string(dc()->download().getURL()) == url && before != url;
    }
    DCObject* dc() const { return static_cast<DCObject*>(mCamera->dcObject()); }

    WorkingFolder mWorking;
    PlayerData* mAvatarData = nullptr;
    CameraData* mCameraData = nullptr;
    Camera* mCamera = nullptr;
    GameConnection* mOwner = nullptr;
    std::vector<SimObjectPtr<SimObject>> mMade;
};

// One order per case, each a second after the one before, so the rate never refuses them.
TEST_F(DCOrderTest, OnlyTheControllingClientOrAPermittedMemberOrdersAWebDownload) {
    GameConnection* stranger = addConnection();
    GameConnection* guide = addMember("0x2000");
    GameConnection* press = addMember("0x4");
    struct Case {
        const char* name;
        GameConnection* from;
        const char* permission;
        S32 type;
        const char* url;
        bool stored;
    };
    // The rows vary the sender first, then the permission, the scheme and last the order's type.
    // The addresses all differ, which order() needs to tell a new order from the one stored
    // before.
    const Case cases[] = {
        {"the controlling client", mOwner, "", DCObject::DownloadOrder, "http://a/1.png", true},
        {"https, any letter case", mOwner, "", DCObject::DownloadOrder, "HTTPS://a/2.png", true},
        {"another client", stranger, "", DCObject::DownloadOrder, "http://a/3.png", false},
        {"a guide, no permission named", guide, "", DCObject::DownloadOrder, "http://a/4.png",
         false},
        {"a guide holding the named one", guide, "broadcastImage", DCObject::DownloadOrder,
         "http://a/5.png", true},
        {"press without it", press, "broadcastImage", DCObject::DownloadOrder, "http://a/6.png",
         false},
        {"ftp", mOwner, "", DCObject::DownloadOrder, "ftp://a/7.png", false},
        {"a local file", mOwner, "", DCObject::DownloadOrder, "file:///etc/passwd", false},
        {"no scheme", mOwner, "", DCObject::DownloadOrder, "a/9.png", false},
        {"an upload", mOwner, "", DCObject::UploadOrder, "http://a/10.png", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        advanceAccumulatedTime(1000);
        Con::setVariableValue("Pref::Server::DCOrderPermission", c.permission);
        EXPECT_EQ(order(c.from, c.type, c.url), c.stored);
    }
    EXPECT_STREQ(dc()->upload().getURL(), "") << "an upload order is never stored";
    // Each refused row adds one to its own sender's count: one each for the stranger, the guide
    // with no permission named and the member without it, and four for the controlling client
    // (ftp, the local file, no scheme, the upload).
    EXPECT_EQ(stranger->refusalCount(PeerRefusals::Kind::ContentOrder), 1u);
    EXPECT_EQ(guide->refusalCount(PeerRefusals::Kind::ContentOrder), 1u);
    EXPECT_EQ(press->refusalCount(PeerRefusals::Kind::ContentOrder), 1u);
    EXPECT_EQ(mOwner->refusalCount(PeerRefusals::Kind::ContentOrder), 4u);
}

TEST_F(DCOrderTest, AClientGivesAFewOrdersASecond) {
    advanceAccumulatedTime(1000);
    // No time passes inside the loop, so all ten orders fall into the same second. If the limit
    // were 4, 4 would be stored and 6 refused; it has to stay below ten for the test to meet a
    // refusal.
    U32 stored = 0;
    for (U32 i = 0; i < 10; ++i) {
        stored += order(mOwner, DCObject::DownloadOrder, "http://a/" + std::to_string(i)) ? 1 : 0;
    }
    EXPECT_EQ(stored, DCNetEvent::ContentOrdersPerSecond);
    EXPECT_EQ(mOwner->refusalCount(PeerRefusals::Kind::ContentOrder),
              10 - DCNetEvent::ContentOrdersPerSecond);
    advanceAccumulatedTime(1000);
    EXPECT_TRUE(order(mOwner, DCObject::DownloadOrder, "http://a/next"));
}

// Orders read from packets keep their texts in the event: the string table takes only the
// one that is stored.
TEST_F(DCOrderTest, ReadOrdersInternOnlyWhatIsStored) {
    std::vector<std::string> urls;
    for (U32 i = 0; i < 200; ++i) {
        urls.push_back("http://flood.example/" + std::to_string(i) + "/never-interned.png");
    }
    for (const std::string& url : urls) {
        U8 buffer[1024] = {};
        BitStream out(buffer, sizeof(buffer));
        // The sending event has no object, so none of these orders is stored. The file name is cut
        // from the address after its first 21 characters: number 7 gives "f7/never-interned.png".
        DCNetServerEvent* sent = new DCNetServerEvent(nullptr, DCObject::DownloadOrder,
                                                      url.c_str(), ("f" + url.substr(21)).c_str());
        sent->incRef();
        sent->write(nullptr, &out);
        sent->decRef();
        BitStream in(buffer, sizeof(buffer));
        DCNetServerEvent* read = new DCNetServerEvent;
        read->incRef();
        read->unpack(mOwner, &in);
        read->process(mOwner);
        EXPECT_EQ(read->url(), url);
        read->decRef();
    }
    for (const std::string& url : urls) {
        EXPECT_EQ(StringTable::global()->findExisting(url.c_str(), true), nullptr) << url;
    }
    // Time moves on so that the orders above cannot use up this second's limit. Storing one
    // address shows that the lookup does find an interned text, which gives the null results above
    // their meaning.
    advanceAccumulatedTime(1000);
    ASSERT_TRUE(order(mOwner, DCObject::DownloadOrder, urls[0]));
    EXPECT_NE(StringTable::global()->findExisting(urls[0].c_str(), true), nullptr);
}

} // namespace
