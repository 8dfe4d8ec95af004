// File download over an in-memory connection pair: files the client misses are asked for
// 31 at a time, come in 63-byte chunks and are saved below "dc/cache"; paths the server may
// not send get empty chunks; forged download data and events sent the wrong way end the
// connection.
#include "sim/netConnection.h"

#include "channelConnection.h"
#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "core/resManager.h"
#include "sim/connectionMessageEvent.h"
#include "sim/fileDownloadEvents.h"
#include "sim/netObject.h"
#include "support/capturedLog.h"
#include "support/workingFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A scope-always object whose ghost cannot be registered while the file it shows is
// missing, as a shape or an interior would fail to load.
class FileNeedingObject : public NetObject {
public:
    DECLARE_CONOBJECT(FileNeedingObject, NetObject);

    FileNeedingObject() { setNetFlags(Ghostable); }

    bool onAdd() override {
        ResManager* resources = ResManager::get();
        if (isGhost() && !resources->findWithCacheFallback("shapes/needed.dts")) {
            resources->findEntry("shapes/needed.dts");
            return false;
        }
        ++smAdded;
        return Parent::onAdd();
    }
    U32 packUpdate(NetConnection*, U32, BitStream*) override { return 0; }
    void unpackUpdate(NetConnection*, BitStream*) override {}

    static U32 smAdded;
};
IMPLEMENT_CO_NETOBJECT(FileNeedingObject);
U32 FileNeedingObject::smAdded = 0;

namespace {

const char* const ChunkScript =
    "function onFileChunkReceived(%path, %position, %size) {"
    "  $chunks = $chunks @ %path @ \":\" @ %position @ \"/\" @ %size @ \" \"; }";

std::string patternBytes(U32 size) {
    std::string bytes(size, '\0');
    for (U32 i = 0; i < size; ++i) {
        bytes[i] = char(i * 7 + 3);
    }
    return bytes;
}

class FileDownloadTest : public testing::Test {
protected:
    void SetUp() override {
        ResManager::create(false);
        Con::evaluateScript(ChunkScript, false, nullptr);
        Con::setVariableValue("$chunks", "");
        NetConnection::clearPacketError();
    }
    void TearDown() override {
        ResManager::destroy();
        NetConnection::clearPacketError();
    }

    // A file on disk that the resource manager knows.
    void addFile(const std::string& path, const std::string& bytes) {
        mWorking.folder().write(path, bytes);
        ResManager::get()->addFile(path.c_str());
    }

    // The paths are looked up while missing files are recorded, as a failed load does,
    // and the round starts.
    bool startRound(const std::vector<std::string>& paths) {
        ResManager* resources = ResManager::get();
        resources->setMissingFileTracking(true);
        for (const std::string& path : paths) {
            resources->findEntry(path.c_str());
        }
        return pair.client()->downloadMissingFiles(true);
    }

    // Exchanges packets until the client has nothing left to fetch.
    void runRound() {
        for (U32 i = 0; i < 400 && !pair.client()->missingFileList().empty(); ++i) {
            pair.exchange();
        }
        pair.exchange(2);
    }

    std::string saved(const std::string& path) const {
        return TempDir::read(mWorking.folder().file("dc/cache/" + path));
    }

    WorkingFolder mWorking;
    ChannelPair pair;
};

TEST_F(FileDownloadTest, FilesArriveInChunksBelowTheCacheFolder) {
    struct Case {
        const char* path;
        U32 size;
        const char* chunkCalls; // "onFileChunkReceived" while incomplete
    };
    const Case cases[] = {
        {"art/file.png", 0, ""},
        {"art/file.png", 1, ""},
        {"art/file.png", 63, ""},
        {"art/file.png", 64, "art/file.png:63/64 "},
        {"art/file.png", 130, "art/file.png:63/130 art/file.png:126/130 "},
        // An avatar's sequence list, which its datablock's preload reads.
        {"art/avatar.sequences.seq", 70, "art/avatar.sequences.seq:63/70 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.size));
        const std::string cached = std::string("dc/cache/") + c.path;
        Con::setVariableValue("$chunks", "");
        ResManager::get()->removeFile(c.path);
        ResManager::get()->removeFile(cached.c_str());
        ASSERT_TRUE(startRound({c.path}));
        // Only the server has the file: it appears once the request is out.
        addFile(c.path, patternBytes(c.size));
        runRound();
        EXPECT_TRUE(pair.client()->missingFileList().empty());
        EXPECT_EQ(pair.client()->filesDownloaded(), 1u);
        EXPECT_EQ(saved(c.path), patternBytes(c.size));
        EXPECT_EQ(Con::getVariableValue("$chunks"), std::string(c.chunkCalls));
        EXPECT_TRUE(pair.client()->errors.empty());
        ResourceObject* copy = ResManager::get()->findEntry(cached.c_str());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->fileSize, c.size);
    }
}

TEST_F(FileDownloadTest, PathsTheServerMayNotSendGetEmptyChunks) {
    addFile("scripts/main.cs", "echo(\"hi\");");
    addFile("prefs/prefs.cs.dso", "x");
    addFile("art/notes.txt", "secret");
    mWorking.folder().write("outside.png", "x");
    const std::vector<std::string> paths = {"scripts/main.cs", "prefs/prefs.cs.dso",
                                            "art/notes.txt", "art/../outside.png",
                                            "art/absent.png"};
    // The client never asked for these before they existed: it is told they are missing.
    ResManager::get()->setMissingFileTracking(true);
    for (const std::string& path : paths) {
        ResManager::get()->removeFile(path.c_str());
        ResManager::get()->findEntry(path.c_str());
    }
    ASSERT_TRUE(pair.client()->downloadMissingFiles(true));
    for (const char* path : {"scripts/main.cs", "prefs/prefs.cs.dso", "art/notes.txt"}) {
        ResManager::get()->addFile(path);
    }
    CapturedLog log;
    runRound();
    EXPECT_TRUE(pair.client()->missingFileList().empty());
    EXPECT_EQ(pair.client()->filesDownloaded(), 0u);
    // Counted, never echoed: the count is logged at 1, 2 and 4.
    EXPECT_EQ(pair.server()->refusalCount(PeerRefusals::Kind::FileNotServed), paths.size());
    EXPECT_EQ(log.containing("No such file").size(), 3u);
    EXPECT_TRUE(log.containing("absent.png").empty());
    EXPECT_TRUE(log.containing("Sending file").empty());
    for (const std::string& path : paths) {
        EXPECT_EQ(saved(path), "") << path;
    }
    EXPECT_TRUE(pair.client()->errors.empty());
}

TEST_F(FileDownloadTest, FortyMissingFilesAreAskedForThirtyOneThenNine) {
    std::vector<std::string> paths;
    for (U32 i = 0; i < 40; ++i) {
        paths.push_back("art/f" + std::to_string(i) + ".png");
    }
    CapturedLog log;
    ASSERT_TRUE(startRound(paths));
    runRound();
    const auto batches = log.containing("Start request batch");
    ASSERT_EQ(batches.size(), 2u);
    std::vector<U32> perBatch;
    for (const CapturedLog::Line& line : log.lines()) {
        if (line.text.find("Start request batch") != std::string::npos) {
            perBatch.push_back(0);
        } else if (line.text.find("Sending request for file") != std::string::npos) {
            ++perBatch.back();
        }
    }
    EXPECT_EQ(perBatch, (std::vector<U32>{31, 9}));
    EXPECT_EQ(pair.server()->refusalCount(PeerRefusals::Kind::FileNotServed), 40u);
    EXPECT_EQ(log.containing("No such file").size(), 6u); // at 1, 2, 4, 8, 16 and 32
    EXPECT_TRUE(pair.client()->missingFileList().empty());
}

TEST_F(FileDownloadTest, AFileFoundLocallyMidRoundIsNotAskedForAgain) {
    ASSERT_TRUE(startRound({"art/a.png", "art/b.png", "art/c.png"}));
    addFile("art/a.png", patternBytes(100));
    // The server takes the request; its answer has not left yet.
    pair.client()->sendOne();
    pair.client()->deliverAll();
    // c turns up locally (say, a copy below "dc/cache") before the next request.
    mWorking.folder().write("dc/cache/art/c.png", "local");
    ResManager::get()->addFile("dc/cache/art/c.png");
    CapturedLog log;
    runRound();
    EXPECT_EQ(log.containing("Sending request for file art/b.png").size(), 1u);
    EXPECT_TRUE(log.containing("Sending request for file art/c.png").empty());
    EXPECT_EQ(saved("art/c.png"), "local");
    EXPECT_EQ(pair.client()->filesDownloaded(), 1u);
}

TEST_F(FileDownloadTest, AGhostAlwaysObjectLoadsOnceItsFileHasArrived) {
    FileNeedingObject::smAdded = 0;
    SimObjectPtr<FileNeedingObject> object(new FileNeedingObject);
    object->setNetFlags(NetObject::ScopeAlways);
    ASSERT_TRUE(object->addToSim());
    ASSERT_EQ(FileNeedingObject::smAdded, 1u);
    pair.server()->activateGhosting(false);
    pair.exchange();
    // The ghost failed to register and its file is asked for; only the server has it.
    ASSERT_EQ(pair.client()->missingFileList().size(), 1u);
    EXPECT_EQ(pair.client()->ghostsActive(), 0);
    EXPECT_STREQ(NetConnection::getPacketError(), "");
    addFile("shapes/needed.dts", "shape");
    for (U32 i = 0; i < 20 && !pair.server()->isGhostingStarted(); ++i) {
        pair.exchange();
    }
    EXPECT_TRUE(pair.server()->isGhostingStarted());
    EXPECT_EQ(pair.client()->ghostsActive(), 1);
    EXPECT_EQ(FileNeedingObject::smAdded, 2u);
    EXPECT_EQ(saved("shapes/needed.dts"), "shape");
    EXPECT_TRUE(pair.client()->errors.empty());
    object->deleteSelf();
}

TEST_F(FileDownloadTest, ForgedDownloadDataEndsTheConnection) {
    struct Case {
        const char* name;
        bool requestFirst;
        std::vector<NetEvent*> (*events)();
    };
    const Case cases[] = {
        {"a chunk nobody asked for", false,
         [] { return std::vector<NetEvent*>{new FileChunkEvent(nullptr, 0)}; }},
        {"a size nobody asked for", false,
         [] {
             return std::vector<NetEvent*>{
                 new ConnectionMessageEvent(10, NetConnection::FileDownloadSizeMessage, 0)};
         }},
        {"a chunk past the announced size", true,
         [] {
             const U8 bytes[20] = {};
             return std::vector<NetEvent*>{
                 new ConnectionMessageEvent(10, NetConnection::FileDownloadSizeMessage, 0),
                 new FileChunkEvent(bytes, 11)};
         }},
        {"over 64 MB announced", true,
         [] {
             return std::vector<NetEvent*>{new ConnectionMessageEvent(
                 NetConnection::MaxDownloadBytes + 1, NetConnection::FileDownloadSizeMessage, 0)};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChannelPair forged;
        if (c.requestFirst) {
            ResManager::get()->setMissingFileTracking(true);
            ResManager::get()->findEntry("art/x.png");
            ASSERT_TRUE(forged.client()->downloadMissingFiles(true));
        }
        for (NetEvent* event : c.events()) {
            forged.server()->postNetEvent(event);
        }
        forged.exchange();
        ASSERT_FALSE(forged.client()->errors.empty());
        EXPECT_EQ(forged.client()->errors[0], "Invalid file chunk from server.");
        NetConnection::clearPacketError();
    }
}

// A client asks for more only once a file has arrived: a second request while one is being
// sent ends the connection, and the file stops going out.
TEST_F(FileDownloadTest, ASecondRequestWhileAFileIsSentEndsTheConnection) {
    addFile("art/big.png", patternBytes(5000));
    char path[] = "art/big.png";
    Vector<char*> paths;
    paths.pushBack(path);
    pair.client()->postNetEvent(new FileDownloadRequestEvent(paths));
    pair.client()->sendOne();
    pair.client()->deliverAll();
    ASSERT_TRUE(pair.server()->isSendingFile());
    EXPECT_TRUE(pair.server()->errors.empty());
    pair.client()->postNetEvent(new FileDownloadRequestEvent(paths));
    pair.client()->sendOne();
    pair.client()->deliverAll();
    ASSERT_EQ(pair.server()->errors.size(), 1u);
    EXPECT_EQ(pair.server()->errors[0],
              "FileDownloadRequestEvent: a second request while a file is being sent");
    NetConnection::clearPacketError();
}

TEST_F(FileDownloadTest, DownloadEventsTravelOnlyTheirOwnWay) {
    struct Case {
        const char* name;
        bool fromServer;
        NetEvent* (*make)();
    };
    const Case cases[] = {
        {"a request to a client", true,
         [] { return static_cast<NetEvent*>(new FileDownloadRequestEvent(Vector<char*>())); }},
        {"a chunk to a server", false,
         [] { return static_cast<NetEvent*>(new FileChunkEvent(nullptr, 0)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChannelPair wrongWay;
        ChannelConnection* sender = c.fromServer ? wrongWay.server() : wrongWay.client();
        ChannelConnection* receiver = c.fromServer ? wrongWay.client() : wrongWay.server();
        sender->postNetEvent(c.make());
        wrongWay.exchange();
        EXPECT_FALSE(receiver->errors.empty());
        NetConnection::clearPacketError();
    }
}

} // namespace
