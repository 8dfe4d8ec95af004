// Pictures that are not on disk: the placeholder made under the requested name, the urgent
// download request, the handles waiting for it, and the downloaded file taking over.
#include "textureTestSupport.h"

#include "core/resManager.h"
#include "core/stringTable.h"
#include "dgl/textureDownloader.h"
#include "support/capturedLog.h"

namespace {

// Binds handles to names with no picture behind them and compares what the handles show with what
// the downloader counts. A first bind queues a job and registers the handle as waiting; copying,
// reassigning and destroying handles moves the waiting count. No transfer is run here: the tests
// write the finished file themselves and call the handles' callback by hand. The downloader is one
// instance shared by the tests, and the fixture purges it in TearDown, so the exact counts depend
// on that.
TextureDownloader& placeholderDownloader() {
    return *TextureDownloader::instance();
}

} // namespace

TEST_F(TextureTest, AMissingPictureShowsTheBlankUnderItsNameAndIsAskedForUrgently) {
    TextureHandle blank(TextureManager::BlankPicture);
    TextureEntry* blankEntry = blank.getEntry();
    ASSERT_NE(blankEntry, nullptr);

    TextureHandle missing("Art/Missing");
    ASSERT_NE(missing.getEntry(), nullptr);
    EXPECT_NE(missing.getEntry(), blankEntry);
    EXPECT_STREQ(missing.getEntry()->name, "Art/Missing");
    EXPECT_STREQ(missing.getEntry()->placeholderFile, TextureManager::BlankPicture);
    EXPECT_NE(missing.glName(), 0u);
    EXPECT_EQ(texel(missing.glName(), 1, 1).green, 255);
    EXPECT_TRUE(missing.isDownloadRegistered());

    // The blank itself keeps its name and its holders.
    EXPECT_STREQ(blankEntry->name, TextureManager::BlankPicture);
    // The one hold is that of the handle blank. The placeholder borrows the picture, not this
    // entry, so it adds no hold.
    EXPECT_EQ(blankEntry->holdCount, 1);
    EXPECT_EQ(TextureManager::find(TextureManager::BlankPicture, KindBitmap, false), blankEntry);

    EXPECT_EQ(placeholderDownloader().queuedCount(), 1u);
    // The lookup uses lower case although the handle asked for "Art/Missing", while the job's
    // folder and file name keep the case as asked.
    const DownloadJob* job = placeholderDownloader().queuedJob("art/missing");
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->priority, TextureDownloader::UrgentPriority);
    EXPECT_STREQ(job->folder, "Art");
    EXPECT_STREQ(job->fileName, "Missing");
    EXPECT_EQ(placeholderDownloader().waitingCount("art/missing"), 1u);

    // Later binds find the placeholder and ask for nothing more.
    TextureHandle again("art/missing");
    EXPECT_EQ(again.getEntry(), missing.getEntry());
    EXPECT_EQ(placeholderDownloader().queuedCount(), 1u);
    EXPECT_EQ(placeholderDownloader().waitingCount("art/missing"), 1u);
}

TEST_F(TextureTest, ASmallCopyStandsInForAMissingPictureWhenThereIsOne) {
    addSolid("small/art/tree.png", 2, 2, ColorI(0, 90, 0));
    TextureHandle tree("art/tree");
    ASSERT_NE(tree.getEntry(), nullptr);
    // The fixture's blank picture exists as well, so this also proves the order: a copy under
    // small/ is preferred, giving green 90 and not 255.
    EXPECT_STREQ(tree.getEntry()->placeholderFile, "small/art/tree");
    EXPECT_EQ(texel(tree.glName(), 0, 0).green, 90);
}

TEST_F(TextureTest, WithoutAnyPlaceholderPictureTheHandleIsEmptyButStillWaits) {
    removeFile(TextureManager::BlankPicture + std::string(".png"));
    TextureHandle missing("art/missing");
    EXPECT_TRUE(missing.isNull());
    EXPECT_EQ(placeholderDownloader().waitingCount("art/missing"), 1u);
}

TEST_F(TextureTest, ADownloadedFileReplacesThePlaceholderForEveryHolder) {
    TextureHandle first("art/late");
    TextureHandle second(first);
    // Copying a waiting handle registers the copy too, whereas a second bind by name, as in the
    // first test, does not.
    EXPECT_EQ(placeholderDownloader().waitingCount("art/late"), 2u);
    TextureEntry* placeholder = first.getEntry();

    addSolid("dc/cache/art/late.png", 4, 4, ColorI(0, 0, 170));
    DownloadResult result;
    result.name = internString("art/late");
    result.localFile = internString("dc/cache/art/late.png");
    // The callback runs for the first handle alone. The second shows the new picture because both
    // point at the same entry, which has to be refilled and not exchanged.
    TextureHandle::downloadDoneCallback(&first, result);
    ASSERT_EQ(first.getEntry(), placeholder); // replaced in place
    EXPECT_EQ(first.getEntry()->placeholderFile, nullptr);
    EXPECT_EQ(second.getEntry(), placeholder);
    EXPECT_EQ(texel(second.glName(), 2, 2).blue, 170);
    EXPECT_EQ(placeholder->holdCount, 2);

    CapturedLog log;
    TextureHandle::downloadDoneCallback(nullptr, result);
    EXPECT_EQ(log.containing("TextureHandle::downloadDoneCallback: Not a valid instance: ").size(),
              1u);
}

TEST_F(TextureTest, DownloadRegistrationsFollowTheHandleToWhatItShows) {
    addSolid("art/here.png", 4, 4, ColorI(1, 2, 3));
    TextureHandle here("art/here");
    {
        TextureHandle waiting("art/away");
        std::vector<TextureHandle> copies(3, waiting);
        copies.emplace_back(waiting); // moving the array re-registers the copies
        // One for waiting, three for the filled vector and one for the added copy. Handles
        // destroyed when the array grows must take their registrations with them, or the count
        // would exceed five.
        EXPECT_EQ(placeholderDownloader().waitingCount("art/away"), 5u);
        copies[0] = copies[1]; // already waiting for it: no second registration
        EXPECT_EQ(placeholderDownloader().waitingCount("art/away"), 5u);
        copies[0] = here;
        EXPECT_EQ(placeholderDownloader().waitingCount("art/away"), 4u);
        // Rebinding by name gives up the registration just as assignment does; waiting and the
        // last two copies remain, which makes three.
        EXPECT_TRUE(copies[1].set("art/here"));
        EXPECT_EQ(placeholderDownloader().waitingCount("art/away"), 3u);
        copies.clear();
        EXPECT_EQ(placeholderDownloader().waitingCount("art/away"), 1u);
    }
    EXPECT_EQ(placeholderDownloader().waitingCount("art/away"), 0u);
    // The job outlives its last waiting handle: losing interest does not cancel the request.
    EXPECT_TRUE(placeholderDownloader().isKnown("art/away"));
}
