// The texture downloader over transfers the test finishes itself: queueing while downloads
// are off, two at a time, the addresses and cache files of each attempt, time-outs and the
// second extension, missing names, callbacks 1 ms apart, handles that left in time, the
// priority rebuild, refused names, and a missing picture arriving in its handle.
#include "textureTestSupport.h"

#include "console/consoleCall.h"
#include "console/simEvent.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "dgl/textureDownloader.h"
#include "support/capturedLog.h"

#include <filesystem>
#include <fstream>

namespace {

// The pointer is not checked, so this may only be called while a downloader exists. The fixture
// uses it after the base set-up and before the base tear-down.
TextureDownloader& downloader() {
    return *TextureDownloader::instance();
}

struct FakeTransfer;

// What a test knows of one transfer. The record outlives the transfer, so a test can still read
// its address, file and number of starts after the downloader has deleted it. The job pointer is
// borrowed and is what the test hands back when it reports an end.
struct TransferRecord {
    DownloadJob* job = nullptr;
    std::string url;
    std::string localFile;
    U32 starts = 0;
    // Cleared by the destructor of the fake, which is how a test sees that the downloader let go
    // of a transfer.
    bool alive = true;
};

// One record for each transfer in the order of creation. Tests and fakes refer to records by
// index, because the vector may move its elements when it grows while transfers are still running.
std::vector<TransferRecord> gTransfers;

// A transfer that moves no data and never ends by itself. It only counts its starts; the test
// decides when and how it ends by calling onTransferDone or onTransferError with the recorded job.
struct FakeTransfer : TextureTransfer {
    explicit FakeTransfer(size_t index) : mIndex(index) {}
    ~FakeTransfer() override { gTransfers[mIndex].alive = false; }
    bool start() override {
        ++gTransfers[mIndex].starts;
        return true;
    }
    // A restart counts as one more start, so the starts of a record are the attempts made on one
    // address: a first start and two time-outs give 3.
    bool restart() override { return start(); }
    size_t mIndex;
};

// The record is appended before the fake is built, so size minus one is the index of this
// transfer. The caller takes over the returned object, and its deletion shows in the alive flag.
TextureTransfer* makeFakeTransfer(DownloadJob* job, const char* url, const char* localFile,
                                  U32 timeoutSeconds) {
    // Checked for every transfer created, and the same figure the time-out message reports.
    EXPECT_EQ(timeoutSeconds, 60u);
    gTransfers.push_back({job, url, localFile, 0, true});
    return new FakeTransfer(gTransfers.size() - 1);
}

// What the callbacks saw: (handle, name, local file) at a simulation time.
struct Delivery {
    TextureHandle* handle;
    std::string name;
    std::string localFile;
    U32 timeMs;
};
// Kept in the order of the calls, so the tests can check the sequence as well as the times.
std::vector<Delivery> gDeliveries;

// Copies both strings into the list, so the checks do not depend on the result still existing
// after the callback returns. The time is the simulation clock, which moves only when the test
// advances it.
void recordDelivery(TextureHandle* handle, const DownloadResult& result) {
    gDeliveries.push_back({handle, result.name, result.localFile, Sim::currentTime()});
}

// Stand-ins for handles: the downloader only compares and hands back these pointers.
TextureHandle* fakeHandle(uintptr_t n) {
    // Each number gives a different address, such as 48 for 3, and any number but 0 gives one that
    // is not null. The pointers must never be dereferenced.
    return reinterpret_cast<TextureHandle*>(n * 16);
}

class TextureDownloaderTest : public TextureTest {
protected:
    void SetUp() override {
        TextureTest::SetUp();
        gTransfers.clear();
        gDeliveries.clear();
        // Installed before any name can be requested, so no test starts a real transfer.
        TextureDownloader::setTransferFactory(makeFakeTransfer);
        downloader().setHost("host.test");
        // Each test begins with downloads off and turns them on when it wants its requests to
        // start.
        downloader().setAllowDownloads(false);
    }
    void TearDown() override {
        // Finish whatever still runs, so no job outlives its test.
        for (TransferRecord& record : gTransfers) {
            // The job of a deleted transfer may be gone as well, so only records with a live
            // transfer are touched.
            if (record.alive) {
                record.job->finished = true;
            }
        }
        // Switched off before the queue is processed, so that this step clears finished jobs
        // without starting the names still waiting.
        downloader().setAllowDownloads(false);
        downloader().processQueue();
        // Lets callbacks and queue steps that are already posted run while the factory and the
        // base fixture are still in place.
        Sim::advanceBy(1000);
        TextureDownloader::setTransferFactory(nullptr);
        TextureTest::TearDown();
    }

    // Returns what queueRequest answers: true when the name was taken, false when it is refused or
    // already known to be missing. Deliveries go to recordDelivery.
    bool request(const char* name, uintptr_t handle, bool urgent = false) {
        return downloader().queueRequest(name, fakeHandle(handle), recordDelivery,
                                         TextureLoadProperties(), urgent);
    }
    // The transfer ends well after writing its file, or with an error code.
    void succeed(size_t index) {
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the transfer is reported as done. Its folder must already exist, and the
        // downloader makes it.
        std::ofstream(gTransfers[index].localFile) << "picture";
        downloader().onTransferDone(gTransfers[index].job);
    }
    // What follows depends on the code: a time-out may restart the same transfer under the same
    // index, while another error moves on to the next address and adds a new record.
    void fail(size_t index, S32 code) { downloader().onTransferError(gTransfers[index].job, code); }
    // Runs the events due now (the queue processing a report posts).
    void runEvents(U32 ms = 0) { Sim::advanceBy(ms); }
};

} // namespace

TEST_F(TextureDownloaderTest, NamesWaitWhileDownloadsAreOffThenTwoRunAtATime) {
    ASSERT_TRUE(request("art/one", 1));
    ASSERT_TRUE(request("art/two", 2));
    ASSERT_TRUE(request("art/three", 3));
    EXPECT_STREQ(Con::evaluateScript("return textureDownloadQueuedCount();", false, nullptr), "3");
    // The names were accepted and queued, yet no transfer was even created.
    EXPECT_TRUE(gTransfers.empty());

    // Permission is given before the queue is processed, since a step taken while downloads are
    // off would start nothing.
    Con::evaluateScript("textureDownloadAllowDownloads(true); textureDownloadProcess();", false,
                        nullptr);
    ASSERT_EQ(gTransfers.size(), 2u);
    EXPECT_EQ(downloader().runningCount(), 2u);
    EXPECT_EQ(downloader().queuedCount(), 1u);
    EXPECT_EQ(gTransfers[0].starts, 1u);

    // A finished transfer frees its place for the last name.
    succeed(0);
    // The report of a finished transfer does not start the next name itself. It posts a queue step
    // that is due at once, so the events must run first.
    runEvents();
    EXPECT_EQ(gTransfers.size(), 3u);
    EXPECT_EQ(downloader().queuedCount(), 0u);
    EXPECT_FALSE(gTransfers[0].alive);
}

TEST_F(TextureDownloaderTest, EachAttemptFetchesItsAddressIntoTheSameFoldersOfTheCache) {
    downloader().setAllowDownloads(true);
    // A refused name leaves no trace: it is not queued and does not become known.
    EXPECT_FALSE(request("Art/Deep Stone/Wall #1x", 1));
    EXPECT_FALSE(downloader().isKnown("Art/Deep Stone/Wall #1x")); // the hash mark is refused
    ASSERT_TRUE(request("Art/Deep Stone/Wall 1", 1));
    ASSERT_EQ(gTransfers.size(), 1u);
    // Spaces are escaped in the address only, while the cache file below keeps them. The name has
    // no extension, so ".png" is tried first.
    EXPECT_EQ(gTransfers[0].url, "http://host.test/packages/Art/Deep%20Stone/Wall%201.png");
    EXPECT_EQ(gTransfers[0].localFile, "dc/cache/Art/Deep Stone/Wall 1.png");
    // The folders are made before the transfer starts, so a transfer can write its file straight
    // away.
    EXPECT_TRUE(std::filesystem::is_directory(mFolder.folder().file("dc/cache/Art/Deep Stone")));

    // An error other than a time-out moves to ".jpg" within this call. No events have to run,
    // unlike after a success.
    fail(0, 404);
    ASSERT_EQ(gTransfers.size(), 2u);
    EXPECT_FALSE(gTransfers[0].alive);
    EXPECT_EQ(gTransfers[1].url, "http://host.test/packages/Art/Deep%20Stone/Wall%201.jpg");
    EXPECT_EQ(gTransfers[1].localFile, "dc/cache/Art/Deep Stone/Wall 1.jpg");

    succeed(1);
    // One handle is waiting, and its callback is due 1 ms after the end of the transfer.
    runEvents(1);
    ASSERT_EQ(gDeliveries.size(), 1u);
    EXPECT_EQ(gDeliveries[0].localFile, "dc/cache/Art/Deep Stone/Wall 1.jpg");
    // The look-up ignores case, but the path it returns keeps the spelling of the request.
    EXPECT_STREQ(downloader().downloadedFile("art/deep stone/wall 1"),
                 "dc/cache/Art/Deep Stone/Wall 1.jpg");
    // The helper wrote the file only to disk, so this entry shows that the downloader registered
    // it with the resource manager.
    EXPECT_NE(ResManager::get()->findEntry("dc/cache/Art/Deep Stone/Wall 1.jpg"), nullptr);
}

TEST_F(TextureDownloaderTest, ANameWithItsOwnExtensionIsFetchedAsItIsFirst) {
    downloader().setAllowDownloads(true);
    // A name that already carries an extension gets three addresses: the name as given, then with
    // ".png" and with ".jpg" added to the whole name.
    ASSERT_TRUE(request("ui/logo.png", 1));
    fail(0, 404);
    fail(1, 404);
    ASSERT_EQ(gTransfers.size(), 3u);
    EXPECT_EQ(gTransfers[0].url, "http://host.test/packages/ui/logo.png");
    EXPECT_EQ(gTransfers[1].url, "http://host.test/packages/ui/logo.png.png");
    EXPECT_EQ(gTransfers[2].url, "http://host.test/packages/ui/logo.png.jpg");
}

TEST_F(TextureDownloaderTest, ATimeOutRetriesTheSameAddressTwiceThenTriesTheOtherExtension) {
    downloader().setAllowDownloads(true);
    ASSERT_TRUE(request("art/slow", 1));
    CapturedLog log;
    // A time-out restarts the existing transfer instead of creating another. Two of them leave one
    // record, with its starts raised from 1 to 3.
    fail(0, TextureDownloader::TimedOutCode);
    fail(0, TextureDownloader::TimedOutCode);
    EXPECT_EQ(gTransfers.size(), 1u);
    EXPECT_EQ(gTransfers[0].starts, 3u);
    EXPECT_EQ(log.containing("Texture dc/cache/art/slow.png timed-out after 60s. Starting attempt "
                             "#2...")
                  .size(),
              1u);
    EXPECT_EQ(log.containing("Starting attempt #3...").size(), 1u);

    fail(0, TextureDownloader::TimedOutCode); // the third time-out ends this address
    ASSERT_EQ(gTransfers.size(), 2u);
    EXPECT_EQ(gTransfers[1].url, "http://host.test/packages/art/slow.jpg");
    // The attempts are counted for each address, so the second extension begins again at 1 and has
    // its own retries.
    EXPECT_EQ(gTransfers[1].job->attempts, 1u);
}

TEST_F(TextureDownloaderTest, ANameThatCannotBeFetchedIsAnsweredWithTheMissingPictureOnce) {
    downloader().setAllowDownloads(true);
    // Both counters carry over from earlier tests, so the checks compare with the value before the
    // request and not with fixed numbers.
    const S32 missingBefore = TextureManager::smMissingTextureCount;
    const U32 errorsBefore = downloader().errorCount();
    ASSERT_TRUE(request("art/gone", 1));
    CapturedLog log;
    fail(0, 404);
    fail(1, 500);
    runEvents(1);
    ASSERT_EQ(gDeliveries.size(), 1u);
    // A failure is delivered through the same callback as a success, with the missing picture as
    // the local file, so a waiting handle is not left without an answer.
    EXPECT_EQ(gDeliveries[0].localFile, TextureDownloader::MissingPicture);
    EXPECT_EQ(log.containing("Missing texture art/gone").size(), 1u);
    EXPECT_EQ(TextureManager::smMissingTextureCount, missingBefore + 1);
    EXPECT_EQ(downloader().errorCount(), errorsBefore + 1);

    // Never asked again, and nothing more is counted.
    EXPECT_FALSE(request("Art/Gone", 2));
    // Joining as a copy is refused too, as no delivery for this name will come any more.
    EXPECT_FALSE(downloader().registerCopy(fakeHandle(3), "art/gone"));
    EXPECT_EQ(gTransfers.size(), 2u);
    EXPECT_EQ(TextureManager::smMissingTextureCount, missingBefore + 1);
}

TEST_F(TextureDownloaderTest, WaitingHandlesAreCalledBackOneMillisecondApart) {
    downloader().setAllowDownloads(true);
    ASSERT_TRUE(request("art/shared", 1));
    ASSERT_TRUE(request("art/shared", 2));
    ASSERT_TRUE(request("art/shared", 1)); // the same handle again is called once
    // A copy joins the same waiting list as a request and takes the third place in it.
    ASSERT_TRUE(downloader().registerCopy(fakeHandle(3), "art/shared"));
    ASSERT_TRUE(request("art/shared", 4));
    ASSERT_EQ(gTransfers.size(), 1u); // one job for every handle

    succeed(0);
    // Read before any event runs, so the callback times below can be measured from the end of the
    // transfer.
    const U32 finishedAt = Sim::currentTime();
    runEvents();
    EXPECT_TRUE(gDeliveries.empty());
    // Handle 3 goes away after its callback was posted: it is not called.
    downloader().unregisterAll(fakeHandle(3));
    runEvents(10);
    ASSERT_EQ(gDeliveries.size(), 3u);
    const TextureHandle* handles[] = {fakeHandle(1), fakeHandle(2), fakeHandle(4)};
    // Handle 3 had its callback posted for 3 ms. Dropping it leaves a gap, and handle 4 keeps its
    // 4 ms.
    const U32 delays[] = {1, 2, 4};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(gDeliveries[i].handle, handles[i]) << i;
        EXPECT_EQ(gDeliveries[i].timeMs, finishedAt + delays[i]) << i;
        EXPECT_EQ(gDeliveries[i].name, "art/shared");
    }
    EXPECT_EQ(downloader().waitingCount("art/shared"), 0u);
}

TEST_F(TextureDownloaderTest, AHandleLeavingBeforeDeliveryIsNeverCalledButTheOthersAre) {
    downloader().setAllowDownloads(true);
    ASSERT_TRUE(request("art/late", 1));
    ASSERT_TRUE(request("art/late", 2));
    ASSERT_TRUE(request("art/late", 3));
    succeed(0);
    runEvents();
    // The callbacks are already posted at this point, so leaving must take effect when they fire
    // and not just when they are posted.
    downloader().unregister(fakeHandle(2), "art/late");
    // Spares the registration of handle 3 for the named texture, so this handle must still be
    // called.
    downloader().unregisterAllBut(fakeHandle(3), internString("art/late", false));
    runEvents(10);
    ASSERT_EQ(gDeliveries.size(), 2u);
    EXPECT_EQ(gDeliveries[0].handle, fakeHandle(1));
    EXPECT_EQ(gDeliveries[1].handle, fakeHandle(3));
    // The places were 1, 2 and 3 ms. Without the second, the first and third stay 2 ms apart.
    EXPECT_EQ(gDeliveries[1].timeMs, gDeliveries[0].timeMs + 2);
}

// The heap entries as the statistics list them, after one processing step.
std::vector<std::string> processAndListQueue() {
    // The statistics are read from the log, so the capture must begin before the script runs.
    CapturedLog log;
    // With downloads off the processing step starts nothing, so the names stay in the queue for
    // the listing, while the step still counts towards the next rebuild.
    Con::evaluateScript("textureDownloadProcess(); dumpTextureDownloadStats();", false, nullptr);
    std::vector<std::string> entries;
    for (const CapturedLog::Line& line : log.containing(" = ")) {
        entries.push_back(line.text);
    }
    return entries;
}

TEST_F(TextureDownloaderTest, AnUrgentNameOvertakesTheQueueAtTheNextRebuild) {
    // The rebuild counter is process-wide: a first name settling at 5 shows that one just ran.
    ASSERT_TRUE(request("art/first", 1));
    for (U32 calls = 0;; ++calls) {
        ASSERT_LT(calls, 8u) << "no rebuild within 8 calls";
        const std::vector<std::string> entries = processAndListQueue();
        ASSERT_EQ(entries.size(), 1u);
        // A name enters at 0 and is lifted to 5 by a rebuild, so seeing 5 marks the point from
        // which the calls below are counted.
        if (entries[0].find("art/first = 5") != std::string::npos) {
            break;
        }
    }
    for (uintptr_t i = 1; i <= 4; ++i) {
        ASSERT_TRUE(request(("art/normal" + std::to_string(i)).c_str(), i));
    }
    ASSERT_TRUE(request("art/urgent", 9, true));
    // Each call adds 1, so this name stands at 2 when the rebuild comes. As it is no longer at 0,
    // it is not lifted to 5 and ends below names that were never raised.
    downloader().raisePriority("art/normal2");
    downloader().raisePriority("art/normal2");
    // Five calls since the rebuild; the urgent name is still at the bottom until the 8th.
    EXPECT_NE(processAndListQueue().front().find("art/first = 5"), std::string::npos);
    EXPECT_NE(processAndListQueue().front().find("art/first = 5"), std::string::npos);
    // The five requests since the rebuild each count as a processing call. With the two listings
    // above they make 7, so this is the eighth call and it rebuilds the order.
    const std::vector<std::string> order = processAndListQueue();
    ASSERT_EQ(order.size(), 6u);
    EXPECT_NE(order[0].find("art/urgent = 100"), std::string::npos) << order[0];
    // Names still at 0 settle at 5, above the one raised twice from 0.
    for (size_t i = 1; i < 5; ++i) {
        // These four are the first name and the normal names 1, 3 and 4. Their order among equals
        // is not checked.
        EXPECT_NE(order[i].find(" = 5"), std::string::npos) << order[i];
    }
    EXPECT_NE(order[5].find("art/normal2 = 2"), std::string::npos) << order[5];
    // Allowed now, the urgent name starts first.
    downloader().setAllowDownloads(true);
    downloader().processQueue();
    ASSERT_EQ(gTransfers.size(), 2u);
    EXPECT_EQ(gTransfers[0].url, "http://host.test/packages/art/urgent.png");
}

TEST_F(TextureDownloaderTest, NamesThatAreNotPlainRelativePathsAreRefused) {
    // Each name breaks a rule for plain relative paths: a step to the parent folder, a leading
    // slash, a backslash, a colon, a query or hash mark, an empty or "." part, a trailing slash,
    // or a control character.
    const char* const refused[] = {"../secret", "art/../../x", "/etc/pic",  "art\\pic",
                                   "c:pic",     "art/pic?x=1", "art/pic#1", "art//pic",
                                   "art/./pic", "art/",        "art/\tpic"};
    CapturedLog log;
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(request(name, 1));
        EXPECT_FALSE(downloader().isKnown(name));
    }
    // One log line for each refused name, so no refusal is silent and none is reported twice.
    EXPECT_EQ(log.containing("TextureDownloader::queueRequest: refused name").size(),
              std::size(refused));
    EXPECT_EQ(downloader().queuedCount(), 0u);
}

TEST_F(TextureDownloaderTest, APurgeLetsRunningTransfersEndWithoutCallingAnyone) {
    downloader().setAllowDownloads(true);
    ASSERT_TRUE(request("art/running", 1));
    // Two transfers may run at once, so this name is running too, whatever it is called. Only
    // "art/third" waits in the queue.
    ASSERT_TRUE(request("art/queued", 2));
    ASSERT_TRUE(request("art/third", 3));
    // Drops the waiting name and forgets it, and removes the callbacks of the two running
    // transfers without stopping them.
    Con::evaluateScript("textureDownloadPurgeCallbacks();", false, nullptr);
    EXPECT_EQ(downloader().queuedCount(), 0u);
    EXPECT_FALSE(downloader().isKnown("art/third"));
    succeed(0);
    runEvents(10);
    EXPECT_TRUE(gDeliveries.empty());
    // The finished transfer gave up its place, taking the count from 2 to 1, and the purged queue
    // had nothing to fill it.
    EXPECT_EQ(downloader().runningCount(), 1u);
}

TEST_F(TextureDownloaderTest, ADownloadedPictureReplacesThePlaceholderOfItsHandle) {
    downloader().setAllowDownloads(true);
    // Binding a name with no picture on disk requests the download by itself. The handle has an
    // entry meanwhile, which shows the placeholder.
    TextureHandle handle("art/arrives");
    ASSERT_NE(handle.getEntry(), nullptr);
    ASSERT_EQ(gTransfers.size(), 1u);
    addSolid(gTransfers[0].localFile, 4, 4, ColorI(0, 0, 200, 255));
    // Takes the picture out of the resource manager while it stays on disk, so it can load only if
    // the downloader registers it on arrival.
    ResManager::get()->removeFile(gTransfers[0].localFile.c_str());
    downloader().onTransferDone(gTransfers[0].job);
    runEvents(5);
    EXPECT_EQ(texel(handle.glName(), 0, 0).blue, 200);

    // A handle destroyed before its callback fires is not called.
    {
        TextureHandle brief("art/brief");
        ASSERT_EQ(gTransfers.size(), 2u);
        addSolid(gTransfers[1].localFile, 4, 4, ColorI(0, 0, 100, 255));
        ResManager::get()->removeFile(gTransfers[1].localFile.c_str());
        downloader().onTransferDone(gTransfers[1].job);
        // Runs the queue step that posts the callback for 1 ms later. The handle then leaves its
        // scope before the callback is due.
        runEvents();
    }
    runEvents(5); // would reach a dead handle without the unregistration
    // The download still counts as done and its file is remembered, although nobody was left to
    // call.
    EXPECT_STREQ(downloader().downloadedFile("art/brief"), "dc/cache/art/brief.png");
}

TEST_F(TextureDownloaderTest, ADownloadedWorldTextureWithoutAPlaceholderArrivesInItsHandle) {
    // No placeholder picture exists, so the delayed bind leaves the handle empty: the
    // downloaded picture cannot wait for a placeholder to be drawn.
    TextureManager::smPreferences.delayLoadTextures = true;
    downloader().setAllowDownloads(true);
    TextureHandle handle("art/faraway", KindMesh);
    EXPECT_EQ(handle.getEntry(), nullptr);
    ASSERT_EQ(gTransfers.size(), 1u);
    addSolid(gTransfers[0].localFile, 4, 4, ColorI(0, 150, 0, 255));
    ResManager::get()->removeFile(gTransfers[0].localFile.c_str());
    downloader().onTransferDone(gTransfers[0].job);
    runEvents(5);
    // The entry is made when the callback arrives, without the handle being drawn first. Waiting
    // for a draw would never end, because there is nothing to draw.
    ASSERT_NE(handle.getEntry(), nullptr);
    // The kind asked for when the handle was bound survives the download.
    EXPECT_EQ(handle.getEntry()->kind, KindMesh);
    EXPECT_EQ(texel(handle.glName(), 0, 0).green, 150);
}
