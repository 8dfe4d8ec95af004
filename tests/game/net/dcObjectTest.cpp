// Dynamic content of world objects: downloads into "dc/cache" and their hooks, uploads of
// known files, the orders a server's object sends instead of downloading, the orders a
// ghost receives, and the wire form of those orders.
#include "game/net/dcObject.h"

#include "console/sim.h"
#include "console/simEvent.h"
#include "core/bitStream.h"
#include "core/resManager.h"
#include "game/net/dcNetEvent.h"
#include "console/consoleCall.h"
#include "netTestSupport.h"
#include "sim/netConnection.h"
#include "sim/sceneObject.h"
#include "support/capturedLog.h"
#include "support/curlTestSupport.h"
#include "support/workingFolder.h"

#include <filesystem>
#include <iterator>

// A world object that records its dynamic-content hooks.
class DCTestOwner : public SceneObject {
public:
    DECLARE_CONOBJECT(DCTestOwner, SceneObject);

    // Each hook only adds a line to the list, so a test can compare the whole list and see the
    // order, the number and the file name at once.
    void onDownloadFailed() override { hooks.push_back("downloadFailed"); }
    void onDownloadReady(const char* localFileName) override {
        hooks.push_back(std::string("downloadReady ") + localFileName);
    }
    void onUploadFailed() override { hooks.push_back("uploadFailed"); }
    void onUploadDone() override { hooks.push_back("uploadDone"); }

    DCObject* dc() const { return static_cast<DCObject*>(dcObject()); }

    std::vector<std::string> hooks;
};

IMPLEMENT_CO_NETOBJECT(DCTestOwner);

// Ghosts transfer files against a local HTTP server, a server's object gives orders, and the hooks
// show how a job ended. Tests wait for transfers by pumping; a hook checked without a pump has
// come from inside the start call.
class DCTest : public CurlTest {
protected:
    void SetUp() override {
        CurlTest::SetUp();
        ResManager::create(false);
    }
    // A test may delete its owner itself, which leaves a null pointer here to skip. The objects go
    // while the resource manager still exists, and the connection to the server is cleared so that
    // the next test does not start with it.
    void TearDown() override {
        for (SimObjectPtr<SimObject>& object : mOwned) {
            if (!object.isNull()) {
                object->deleteSelf();
            }
        }
        NetConnection::setConnectionToServer(nullptr);
        ResManager::destroy();
        CurlTest::TearDown();
    }

    // A client's copy of a dynamic-content object (its flag came with an update).
    DCTestOwner* addGhost() {
        DCTestOwner* owner = new DCTestOwner;
        // The ghost flag makes startDownload fetch the file itself, where a server's object would
        // send an order. Both settings are made before the object joins the simulation.
        owner->setNetFlags(NetObject::IsGhost);
        owner->setDynamicContent(true);
        EXPECT_TRUE(owner->addToSim());
        mOwned.push_back(SimObjectPtr<SimObject>(owner));
        return owner;
    }
    // The server's object, taking part through its field "isDC".
    DCTestOwner* addServerObject(const char* isDC) {
        DCTestOwner* owner = new DCTestOwner;
        owner->setFieldByName(internString("isDC"), nullptr, isDC);
        EXPECT_TRUE(owner->addToSim());
        mOwned.push_back(SimObjectPtr<SimObject>(owner));
        return owner;
    }
    // A registered connection that only queues what is posted on it.
    NetConnection* addConnection() {
        NetConnection* connection = new NetConnection;
        EXPECT_TRUE(connection->addToSim());
        mOwned.push_back(SimObjectPtr<SimObject>(connection));
        return connection;
    }
    // Writes a file and registers it with the resource manager.
    void addKnownFile(const std::string& path, const std::string& contents) {
        mWorking.folder().write(path, contents);
        ASSERT_TRUE(ResManager::get()->addFile(path.c_str()));
    }
    // The list only grows, so waiting for at least count entries cannot step over the goal. Tests
    // compare the whole list afterwards, which also catches a hook too many.
    bool pumpUntilHooks(DCTestOwner* owner, std::size_t count) {
        return pumpUntil([&] { return owner->hooks.size() >= count; });
    }

    WorkingFolder mWorking;
    std::vector<SimObjectPtr<SimObject>> mOwned;
};

TEST_F(DCTest, EveryWorldObjectHasItsDynamicContentObject) {
    DCTestOwner* owner = addServerObject("1");
    EXPECT_TRUE(owner->isDynamicContent());
    ASSERT_NE(owner->dc(), nullptr);
    EXPECT_EQ(owner->dc()->getOwner(), owner);
    EXPECT_NE(owner->dcObjectId(), 0u);
    EXPECT_FALSE(addServerObject("0")->isDynamicContent());
    // The pointer turns null when its object is deleted, which lets the test ask about the content
    // object after its owner, the way to reach it, is gone.
    SimObjectPtr<SimObject> dc(owner->dc());
    owner->deleteSelf();
    EXPECT_TRUE(dc.isNull()) << "it goes with its owner";
}

TEST_F(DCTest, ADownloadIsStoredBelowTheCacheAndRegistered) {
    TestHttpServer server(replyWith("PICTURE"));
    DCTestOwner* owner = addGhost();
    owner->dc()->download().setURL(server.url("/pics/b.png").c_str());
    // The name is relative to the cache: "t/b.png" becomes "dc/cache/t/b.png" in the hook, on disk
    // and in the resource manager.
    owner->dc()->download().setLocalFileName("t/b.png");
    owner->dc()->startDownload();
    ASSERT_TRUE(pumpUntilHooks(owner, 1));
    EXPECT_EQ(owner->hooks, (std::vector<std::string>{"downloadReady dc/cache/t/b.png"}));
    EXPECT_EQ(TempDir::read(mWorking.folder().file("dc/cache/t/b.png")), "PICTURE");
    EXPECT_NE(ResManager::get()->findEntry("dc/cache/t/b.png"), nullptr);

    // The ready hook has run but the job still holds its transfer; one step of simulation time is
    // enough to remove it.
    ASSERT_NE(owner->dc()->download().getTransfer(), nullptr);
    Sim::advanceBy(1);
    EXPECT_EQ(owner->dc()->download().getTransfer(), nullptr)
        << "the transfer is deleted on the simulation loop";
}

TEST_F(DCTest, AKnownFileWithoutForceIsReadyAtOnce) {
    TestHttpServer server(replyWith("NEW"));
    addKnownFile("dc/cache/t/a.png", "OLD");
    DCTestOwner* owner = addGhost();
    owner->dc()->download().setURL(server.url("/a.png").c_str());
    owner->dc()->download().setLocalFileName("t/a.png");
    owner->dc()->startDownload();
    // No pump comes before this check: the resource manager already knows the file, so
    // startDownload calls the hook itself and makes no transfer.
    EXPECT_EQ(owner->hooks, (std::vector<std::string>{"downloadReady dc/cache/t/a.png"}));
    EXPECT_EQ(owner->dc()->download().getTransfer(), nullptr);

    owner->dc()->download().setForce(true);
    owner->dc()->startDownload();
    ASSERT_TRUE(pumpUntilHooks(owner, 2));
    // One request in all proves both halves: the first start sent none, and the forced one sent
    // the request that replaced OLD with NEW.
    EXPECT_EQ(server.requests().size(), 1u) << "force fetches it again";
    EXPECT_EQ(TempDir::read(mWorking.folder().file("dc/cache/t/a.png")), "NEW");
}

TEST_F(DCTest, ASecondStartAbandonsTheFirstTransfer) {
    TestHttpServer server(replyWith("PICTURE"));
    DCTestOwner* owner = addGhost();
    owner->dc()->download().setURL(server.url("/c.png").c_str());
    owner->dc()->download().setLocalFileName("c.png");
    owner->dc()->startDownload();
    // Nothing is pumped between the two starts. The hooks are compared only after no transfer is
    // left, so that a late hook from the abandoned one would still show up as a second entry.
    owner->dc()->startDownload();
    ASSERT_TRUE(pumpUntilHooks(owner, 1));
    EXPECT_TRUE(pumpUntil([&] { return listedCurlTransfers() <= 0; }));
    EXPECT_EQ(owner->hooks, (std::vector<std::string>{"downloadReady dc/cache/c.png"}));
}

TEST_F(DCTest, ANotFoundDownloadFailsAndKeepsTheOldFile) {
    TestHttpServer server(replyWith("ERROR PAGE", 404, "Not Found"));
    addKnownFile("dc/cache/d.png", "OLD");
    DCTestOwner* owner = addGhost();
    owner->dc()->download().setURL(server.url("/d.png").c_str());
    owner->dc()->download().setLocalFileName("d.png");
    // Without force the known file would be ready at once and the server never asked. The 404
    // reply carries a body, so the last check also shows that an error page is not written over
    // the old file.
    owner->dc()->download().setForce(true);
    owner->dc()->startDownload();
    ASSERT_TRUE(pumpUntilHooks(owner, 1));
    EXPECT_EQ(owner->hooks, (std::vector<std::string>{"downloadFailed"}));
    EXPECT_EQ(TempDir::read(mWorking.folder().file("dc/cache/d.png")), "OLD");
}

TEST_F(DCTest, NamesOutsideTheResourceFoldersAreRefused) {
    TestHttpServer server(replyWith("X"));
    DCTestOwner* owner = addGhost();
    const char* const names[] = {"../a.png", "../../main.cs", "/etc/x.png", "t//a.png", "c:/a.png"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        CapturedLog log;
        owner->dc()->download().setURL(server.url("/a.png").c_str());
        owner->dc()->download().setLocalFileName(name);
        // Here start is called on the download itself, which reports the refusal by returning
        // false and calls no hook. startUpload reports it through uploadFailed, so five names
        // leave five such entries and no downloadFailed.
        EXPECT_FALSE(owner->dc()->download().start());
        EXPECT_EQ(log.containing("DCDownload::start: refused local file").size(), 1u);
        owner->dc()->upload().setURL(server.url("/up").c_str());
        owner->dc()->upload().setLocalFileName(name);
        owner->dc()->startUpload();
    }
    EXPECT_EQ(owner->hooks, std::vector<std::string>(std::size(names), "uploadFailed"));
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(std::filesystem::exists(mWorking.folder().file("a.png")));
}

TEST_F(DCTest, AnUnknownUploadFailsAtOnce) {
    TestHttpServer server(replyWith(""));
    DCTestOwner* owner = addGhost();
    owner->dc()->upload().setURL(server.url("/up").c_str());
    // The name itself is acceptable, but no such file was written or registered. The hook comes
    // without a pump, and no request is made.
    owner->dc()->upload().setLocalFileName("user/none.png");
    owner->dc()->startUpload();
    EXPECT_EQ(owner->hooks, (std::vector<std::string>{"uploadFailed"}));
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(DCTest, AnUploadSendsTheFileThenTheDownloadOrderToTheServer) {
    TestHttpServer server(replyWith(""));
    addKnownFile("user/pic.png", "MEMBER-PICTURE");
    NetConnection* toServer = addConnection();
    NetConnection::setConnectionToServer(toServer);
    DCTestOwner* owner = addGhost();
    owner->dc()->upload().setURL(server.url("/up").c_str());
    owner->dc()->upload().setLocalFileName("user/pic.png");
    // The download's address and name are set before the upload starts, because the order that
    // follows a finished upload tells the server about this download. The address is not fetched
    // here.
    owner->dc()->download().setURL("http://pictures.example/pic.png");
    owner->dc()->download().setLocalFileName("pic.png");
    const S32 queuedBefore = toServer->nextSendEventSeq();
    owner->dc()->startUpload();
    ASSERT_TRUE(pumpUntilHooks(owner, 1));

    EXPECT_EQ(owner->hooks, (std::vector<std::string>{"uploadDone"}));
    const std::vector<TestHttpServer::Request> requests = server.requests();
    // The size is asserted before requests[0] is used. The form carries only the last part of the
    // path, "pic.png" for "user/pic.png", so the member's folder is not sent as part of the file
    // name.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(occurrences(requests[0].body, "name=\"file\"; filename=\"pic.png\""), 1u);
    EXPECT_EQ(occurrences(requests[0].body, "MEMBER-PICTURE"), 1u);
    EXPECT_EQ(toServer->nextSendEventSeq(), queuedBefore + 1) << "the order went to the server";
}

TEST_F(DCTest, TheServersObjectOrdersItsClientsAndDownloadsNothing) {
    TestHttpServer server(replyWith("X"));
    NetConnection* client = addConnection();
    // Orders go to the connections in the client group, so without this line nothing would be
    // queued on client.
    Sim::clientGroup()->addObject(client);
    DCTestOwner* owner = addServerObject("true");
    owner->dc()->download().setURL(server.url("/e.png").c_str());
    owner->dc()->download().setLocalFileName("e.png");
    const S32 queuedBefore = client->nextSendEventSeq();
    owner->dc()->startDownload();
    EXPECT_EQ(client->nextSendEventSeq(), queuedBefore + 1);
    EXPECT_EQ(owner->dc()->getOrderType(), DCObject::DownloadOrder);
    EXPECT_EQ(owner->dc()->download().getTransfer(), nullptr);
    EXPECT_TRUE(owner->hooks.empty());
    EXPECT_TRUE(server.requests().empty());

    DCTestOwner* plain = addServerObject("0");
    plain->dc()->download().setURL(server.url("/e.png").c_str());
    plain->dc()->download().setLocalFileName("e.png");
    plain->dc()->startDownload();
    EXPECT_EQ(client->nextSendEventSeq(), queuedBefore + 1) << "not a dynamic-content object";
}

// Only download orders of web addresses with a file name below the resource folders are
// stored; an upload order from the network is ignored: uploads start only from the member.
TEST_F(DCTest, AGhostStoresTheOrdersItReceives) {
    TestHttpServer server(replyWith("X"));
    DCTestOwner* owner = addGhost();
    const std::string web = server.url("/f.png");
    struct Case {
        S32 type;
        const char* file;
        std::string url;
        bool pending;
    };
    // The accepted order stands last because a stored order stays pending; placed earlier, it
    // would make the rows after it read true. Each row before it departs from an acceptable order
    // in one respect: its file name, its type or its address.
    const Case cases[] = {
        {DCObject::DownloadOrder, "../a.png", web, false},
        {DCObject::DownloadOrder, "/a.png", web, false},
        {DCObject::NoOrder, "a.png", web, false},
        {DCObject::UploadOrder, "user/secret.txt", web, false},
        {DCObject::DownloadOrder, "a.png", "file:///etc/passwd", false},
        {DCObject::DownloadOrder, "a.png", "ftp://host/a.png", false},
        {DCObject::DownloadOrder, "f.png", web, true},
    };
    for (const Case& c : cases) {
        // The brackets join " " to the std::string first; without them the line would add two
        // character pointers, which does not compile.
        SCOPED_TRACE(c.file + (" " + c.url));
        DCNetClientEvent* event = new DCNetClientEvent(owner, c.type, c.url.c_str(), c.file);
        event->incRef();
        event->process(nullptr);
        event->decRef();
        EXPECT_EQ(owner->dc()->isOrderPending(), c.pending);
    }
    EXPECT_TRUE(owner->dc()->isDownloadReady());
    EXPECT_STREQ(owner->dc()->download().getLocalFileName(), "f.png");
    EXPECT_STREQ(owner->dc()->upload().getLocalFileName(), "");
    // The object is not in view: the download waits.
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(owner->hooks.empty());
}

TEST_F(DCTest, OrdersTravelInTheirWireForm) {
    DCTestOwner* owner = addServerObject("1");
    // 16383 is the largest number that fourteen bits can hold, so every one of those bits has to
    // survive the trip.
    owner->setGhostIndex(16383);
    NetConnection* connection = addConnection();
    // The address is 12 + 300 = 312 characters long; its first 255 are read back, that is the 12
    // and then 243 times 'u'.
    const std::string longURL = "http://host/" + std::string(300, 'u');
    struct Case {
        const char* name;
        S32 type;
        std::string url;
        NetObject* object;
        U32 bits; // 0: not checked
        std::string urlRead;
        S32 ghostIndexRead;
    };
    // An order of no kind is one bit long, so neither its address nor its object travels, though
    // the event was given both; reading leaves an empty address and the index -1. An event without
    // an object also reads back as -1.
    const Case cases[] = {
        {"None", DCObject::NoOrder, "http://host/x", owner, 1, "", -1},
        {"LongURLIsCut", DCObject::DownloadOrder, longURL, nullptr, 0, longURL.substr(0, 255), -1},
        {"GhostIndex", DCObject::DownloadOrder, "http://host/x", owner, 0, "http://host/x", 16383},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        U8 buffer[1024] = {};
        BitStream out(buffer, sizeof(buffer));
        DCNetClientEvent* sent = new DCNetClientEvent(c.object, c.type, c.url.c_str(), "f.png");
        sent->incRef();
        sent->write(connection, &out);
        sent->decRef();
        if (c.bits) {
            EXPECT_EQ(out.getBitPosition(), c.bits);
        }
        BitStream in(buffer, sizeof(buffer));
        DCNetClientEvent* read = new DCNetClientEvent;
        read->incRef();
        read->unpack(connection, &in);
        EXPECT_FALSE(in.hasError());
        EXPECT_EQ(read->type(), c.type);
        EXPECT_EQ(read->url(), c.urlRead);
        EXPECT_EQ(read->ghostIndex(), c.ghostIndexRead);
        read->decRef();
    }
}

TEST_F(DCTest, OnlyThisClientsDownloadsAreDeletedAsPreviousFiles) {
    addKnownFile("dc/cache/old.png", "OLD");
    addKnownFile("scripts/main.cs", "SCRIPT");
    DCTestOwner* owner = addGhost();
    DCObject* dc = owner->dc();
    dc->deletePreviousFile("scripts/main.cs");
    dc->deletePreviousFile("dc/cache/../scripts/main.cs");
    EXPECT_TRUE(std::filesystem::exists(mWorking.folder().file("scripts/main.cs")));
    // The same file is asked for twice, so only the flag differs: with it off the file stays, with
    // it on both the file and its entry in the resource manager go.
    dc->setNukePrevious(false);
    dc->deletePreviousFile("dc/cache/old.png");
    EXPECT_TRUE(std::filesystem::exists(mWorking.folder().file("dc/cache/old.png")));
    dc->setNukePrevious(true);
    dc->deletePreviousFile("dc/cache/old.png");
    EXPECT_FALSE(std::filesystem::exists(mWorking.folder().file("dc/cache/old.png")));
    EXPECT_EQ(ResManager::get()->findEntry("dc/cache/old.png"), nullptr);
}

TEST_F(DCTest, AnObjectMadeByScriptHasNoOwnerAndStartsNothing) {
    TestHttpServer server(replyWith("X"));
    // The script is put together at run time because the server's address is known only then. The
    // setters work without an owner, as the file name read back shows, while both starts leave no
    // transfer behind.
    Con::evaluateScript(("new DCObject(Loose);"
                         "Loose.setDownloadURL(\"" +
                         server.url("/x.png") +
                         "\");"
                         "Loose.setDownloadLocalFilename(\"x.png\");"
                         "Loose.setUploadURL(\"" +
                         server.url("/up") +
                         "\");"
                         "Loose.setUploadLocalFilename(\"x.png\");"
                         "Loose.startDCDownload(); Loose.startDCUpload();")
                            .c_str(),
                        false, nullptr);
    EXPECT_STREQ(Con::evaluateScript("return Loose.getDownloadLocalFilename();", false, nullptr),
                 "x.png");
    EXPECT_STREQ(Con::evaluateScript("return Loose.getNukePrevious();", false, nullptr), "1");
    CURLManager::flushAll();
    EXPECT_LE(listedCurlTransfers(), 0);
    Con::evaluateScript("Loose.delete();", false, nullptr);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(DCTest, AJobOutlivesTheShutdownOfItsTransfer) {
    TestHttpServer server(neverEnding());
    DCTestOwner* owner = addGhost();
    owner->dc()->download().setURL(server.url("/endless.png").c_str());
    owner->dc()->download().setLocalFileName("endless.png");
    owner->dc()->startDownload();
    ASSERT_NE(owner->dc()->download().getTransfer(), nullptr);
    // The reply never ends, so the transfer is still running when the manager shuts down. The job
    // then holds no transfer and calls no hook, and its owner can be deleted without reaching for
    // a transfer that is gone.
    CURLManager::shutdown();
    EXPECT_EQ(owner->dc()->download().getTransfer(), nullptr);
    EXPECT_TRUE(owner->hooks.empty());
    owner->deleteSelf();
    CURLManager::init();
}
