// Tests of loading entries into instances: create functions, locks, purges, CRCs, adopted
// instances and the preload list with its loader thread.
#include "core/resManager.h"

#include "core/crc.h"
#include "core/stream.h"
#include "platform/platformMemory.h"
#include "platform/platformTime.h"
#include "support/capturedLog.h"
#include "support/workingFolder.h"
#include "support/zipWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace {

// A loaded text file; counts how many exist and records which were built, in order.
struct TextResource : ResourceInstance {
    // Construction and destruction move the same counter, so a test can tell a purged instance
    // from a cached one, and TearDown can detect a leaked one.
    explicit TextResource(std::string contents) : text(std::move(contents)) { ++smLiving; }
    ~TextResource() override { --smLiving; }
    std::string text;
    static int smLiving;
};
int TextResource::smLiving = 0;

// Create functions also run on the loader thread, so additions to gBuilt are locked. The tests
// read it without the lock, which holds because ResManager::destroy() has waited for the loader by
// then.
std::mutex gBuiltMutex;
std::vector<std::string> gBuilt;

std::string readAll(Stream& stream) {
    std::string bytes(stream.size(), '\0');
    // An empty stream skips the read and gives an empty string. A failed read gives the marker
    // "<short>", which then shows up in the compared text instead of passing as real contents.
    if (!bytes.empty() && !stream.readBytes(stream.size(), bytes.data())) {
        return "<short>";
    }
    return bytes;
}

ResourceInstance* buildText(Stream& stream) {
    std::string text = readAll(stream);
    // Held until the function returns, so the increment of smLiving in the constructor is covered
    // too.
    std::lock_guard<std::mutex> lock(gBuiltMutex);
    gBuilt.push_back(text);
    return new TextResource(text);
}

// Stand-ins for the bitmap readers: they accept data starting with their tag.
ResourceInstance* buildTagged(Stream& stream, const std::string& tag) {
    std::string text = readAll(stream);
    // The new instance stores the reader's name and not the data, which tells the test which
    // reader accepted the file. Null means refused.
    return text.compare(0, tag.size(), tag) == 0 ? new TextResource(tag + " reader") : nullptr;
}
ResourceInstance* buildJpeg(Stream& stream) {
    return buildTagged(stream, "JPG");
}
ResourceInstance* buildPng(Stream& stream) {
    return buildTagged(stream, "PNG");
}
// Registered second for .txt in SetUp: if a later registration replaced the first, every .txt load
// in these tests would fail.
ResourceInstance* buildNothing(Stream&) {
    return nullptr;
}

U32 crcOf(const std::string& text, U32 start = InitialCrc) {
    return crc32Update(text.data(), static_cast<S32>(text.size()), start);
}

// Gives each test a fresh client-side manager with .txt and .ter readers. A test writes its files
// first and scans afterwards, because entries come from the scan; the data itself is read when an
// entry is acquired.
class ResourceLoading : public testing::Test {
protected:
    void SetUp() override {
        gBuilt.clear();
        ResManager::create(true);
        manager().setCreateFunction(".txt", buildText);
        // The extension alone selects the function, without regard to case, so this serves
        // d/land.ter.
        manager().setCreateFunction("terrain.TER", buildText);
        manager().setCreateFunction(".txt", buildNothing); // ignored: .txt is taken
    }
    void TearDown() override {
        // The manager has to go first: it deletes the instances it still holds, and after that the
        // count must be zero.
        ResManager::destroy();
        EXPECT_EQ(TextResource::smLiving, 0);
    }

    ResManager& manager() { return *ResManager::get(); }
    void write(const std::string& path, const std::string& contents) {
        mWorking.folder().write(path, contents);
    }
    std::string text(ResourceObject* entry) {
        // The cast relies on every create function and every registered instance here being a
        // TextResource.
        return entry && entry->instance ? static_cast<TextResource*>(entry->instance)->text
                                        : "<none>";
    }
    std::string preloadList() { return TempDir::read("preload.txt"); }

private:
    // As a member it outlives TearDown, so the folder is still there while ResManager::destroy()
    // writes the preload list.
    WorkingFolder mWorking;
};

} // namespace

TEST_F(ResourceLoading, InstancesStayCachedWhileUnlockedUntilPurged) {
    write("d/a.txt", "alpha");
    manager().scanDirectory("d");
    // The path differs in case from the file on disk and must still find the same entry.
    ResourceObject* entry = manager().acquire("d/A.TXT", false, true);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(text(entry), "alpha");
    EXPECT_EQ(entry->instance->getOwner(), entry);
    EXPECT_EQ(entry->lockCount, 1);

    CapturedLog log;
    manager().purgeEntry(entry); // locked: kept
    EXPECT_EQ(log.containing("trying to purge resource with non-zero lockCount: d/a.txt").size(),
              1u);
    manager().release(entry);
    EXPECT_EQ(manager().acquire("d/a.txt", false, true), entry); // cached, not rebuilt
    manager().release(entry);
    // Two acquires but one build: releasing the last lock keeps the instance in memory.
    EXPECT_EQ(gBuilt.size(), 1u);
    EXPECT_EQ(TextResource::smLiving, 1);

    manager().purgeAll();
    // Purging deletes the instance and keeps the entry, so the pointer stays usable for the rest
    // of the test.
    EXPECT_EQ(entry->instance, nullptr);
    EXPECT_EQ(TextResource::smLiving, 0);

    // Rewritten without a new scan, so the next load must pick up the new size by itself: "alpha,
    // changed" has 14 bytes where "alpha" had 5.
    write("d/a.txt", "alpha, changed");
    {
        // The handle takes over the lock from acquire and gives it up at the end of the block,
        // which is why the count is 0 right after it.
        ResourceHandle handle(manager().acquire("d/a.txt", false, true));
        EXPECT_EQ(static_cast<TextResource*>(handle.getInstance())->text, "alpha, changed");
        EXPECT_EQ(entry->fileSize, 14u);
    }
    EXPECT_EQ(entry->lockCount, 0);
    manager().purgeAll();
    EXPECT_EQ(TextResource::smLiving, 0);
    // The count must stay at 0 and not drop to -1.
    manager().release(entry); // not locked: refused
    EXPECT_EQ(entry->lockCount, 0);
}

TEST_F(ResourceLoading, AFileFetchedFromAServerIsFoundBelowTheCacheFolder) {
    struct Case {
        const char* path;
        const char* expected; // "<none>" when nothing loads
        U32 missesRecorded;
    };
    // A path missing from its own folder is looked for below dc/cache, so d/fetched.txt comes from
    // dc/cache/d/fetched.txt. The file's own copy wins when both exist, and a miss is recorded
    // when neither does.
    const Case cases[] = {
        {"d/own.txt", "own", 0},
        {"d/fetched.txt", "fetched", 0},
        {"d/both.txt", "own copy", 0},
        {"d/absent.txt", "<none>", 1},
    };
    write("d/own.txt", "own");
    write("d/both.txt", "own copy");
    write("dc/cache/d/both.txt", "cached copy");
    write("dc/cache/d/fetched.txt", "fetched");
    manager().scanDirectory("d");
    manager().scanDirectory("dc");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Switched on and off around each case so that one case's misses do not show up in the
        // next.
        manager().setMissingFileTracking(true);
        ResourceObject* entry = manager().acquire(c.path, false, false);
        EXPECT_EQ(text(entry), c.expected);
        Vector<char*> missing;
        manager().takeMissingFiles(missing);
        EXPECT_EQ(missing.size(), c.missesRecorded);
        // takeMissingFiles hands the strings over, and the caller has to free them with
        // memoryFree.
        for (char* path : missing) {
            memoryFree(path);
        }
        manager().setMissingFileTracking(false);
        if (entry) {
            manager().release(entry);
        }
    }
}

TEST_F(ResourceLoading, TerrainsAndInteriorsAlwaysGetTheirCrc) {
    write("d/land.ter", "terrain data");
    write("d/a.txt", "alpha");
    write("d/b.txt", "beta");
    // Also matched without regard to case: the file is room.dif.
    manager().setCreateFunction(".DIF", buildText);
    write("d/room.dif", "interior");
    manager().scanDirectory("d");
    struct Case {
        const char* path;
        bool askForCrc;
        U32 crc;
    };
    // Terrain and interior files get a CRC although none is asked for. A .txt file loaded without
    // asking keeps InitialCrc, which here means that nothing was computed.
    const Case cases[] = {
        {"d/land.ter", false, crcOf("terrain data")},
        {"d/room.dif", false, crcOf("interior")},
        {"d/a.txt", false, InitialCrc},
        {"d/b.txt", true, crcOf("beta")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ResourceObject* entry = manager().acquire(c.path, c.askForCrc, false);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->crc, c.crc);
        manager().release(entry);
    }
    // Asking for the CRC of a cached unlocked instance rebuilds it; a locked one is kept.
    ResourceObject* alpha = manager().acquire("d/a.txt", true, false);
    EXPECT_EQ(alpha->crc, crcOf("alpha"));
    // Four builds from the table plus the rebuild of d/a.txt, which was cached without a CRC.
    EXPECT_EQ(gBuilt.size(), 5u);
    write("d/b.txt", "beta two");
    // The changed file is not noticed, because the instance from the table is still cached. This
    // acquire locks it, so the next one, although it asks for a CRC, has to return the same
    // instance with the old text.
    ResourceObject* beta = manager().acquire("d/b.txt", false, false);
    ResourceObject* again = manager().acquire("d/b.txt", true, false);
    EXPECT_EQ(again, beta);
    EXPECT_EQ(text(beta), "beta");
    EXPECT_EQ(gBuilt.size(), 5u);
    manager().release(alpha);
    // beta and again are the same entry locked twice, so it is released twice.
    manager().release(beta);
    manager().release(beta);
}

TEST_F(ResourceLoading, FilesWithoutACreateFunctionAreTriedAsJpegThenPng) {
    write("img/texture001", "PNG image");
    write("img/texture002", "JPG image");
    write("img/notes.doc", "neither");
    manager().scanDirectory("img");
    {
        CapturedLog log;
        // Neither reader is registered yet, so the load fails. The failure is not remembered: the
        // same entry loads below once the functions are set.
        EXPECT_EQ(manager().acquire("img/texture001", false, false), nullptr);
        EXPECT_EQ(log.containing("Could not load texture001 as jpg or png.").size(), 1u);
    }
    manager().setCreateFunction(".jpg", buildJpeg);
    manager().setCreateFunction(".png", buildPng);
    struct Case {
        const char* path;
        std::string built; // "" when nothing loads
    };
    // The first file is refused by the JPEG reader and then taken by the PNG one. Each reader asks
    // for stream.size() bytes, so the second attempt works only if it starts at the beginning of
    // the data again.
    const Case cases[] = {
        {"img/texture001", "PNG reader"},
        {"img/texture002", "JPG reader"},
        {"img/notes.doc", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CapturedLog log;
        ResourceObject* entry = manager().findEntry(c.path);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(manager().lockAndLoad(entry, false, false) != nullptr, !c.built.empty());
        if (c.built.empty()) {
            // A failed load must give back the lock that lockAndLoad took, so there is nothing to
            // release before moving on.
            EXPECT_EQ(entry->lockCount, 0);
            EXPECT_EQ(log.containing("ResourceObject::construct: NULL resource create function "
                                     "for 'notes.doc'.")
                          .size(),
                      1u);
            continue;
        }
        EXPECT_EQ(text(entry), c.built);
        manager().release(entry);
    }
}

TEST_F(ResourceLoading, InstancesBuiltInMemoryAreAdopted) {
    write("fonts/arial.txt", "on disk");
    manager().scanDirectory("fonts");
    // The path is not on disk, so registering creates its entry. On success the manager owns the
    // instance, and the last argument decides whether the entry starts out locked.
    ASSERT_TRUE(
        manager().registerInstance("fonts/cache/arial 14.gft", new TextResource("font"), false));
    ResourceObject* font = manager().findEntry("fonts/cache/arial 14.gft");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->lockCount, 0);
    EXPECT_EQ(font->flags, ResourceObject::Stale);
    EXPECT_EQ(font->instance->getOwner(), font);

    // Lives on the stack, which works because a refused registration leaves ownership with the
    // caller; an adopted one would be deleted by the manager.
    TextResource other("second");
    EXPECT_FALSE(manager().registerInstance("fonts/cache/arial 14.gft", &other, true));
    // A path without a folder part is refused even though the name is free.
    EXPECT_FALSE(manager().registerInstance("nodirectory.gft", &other, true));

    // The scan already made this entry, but it holds no instance yet, so the new one is accepted
    // and used instead of the text on disk.
    ASSERT_TRUE(manager().registerInstance("fonts/arial.txt", new TextResource("mine"), true));
    ResourceObject* held = manager().findEntry("fonts/arial.txt");
    EXPECT_EQ(held->lockCount, 1);
    manager().purgeAll(); // the unlocked font goes, the held one stays
    EXPECT_EQ(font->instance, nullptr);
    EXPECT_EQ(text(held), "mine");
    manager().release(held);
}

TEST_F(ResourceLoading, FileCrcsCoverTheWholeDataOfUnlockedEntries) {
    // Long enough to be read in several pieces, and compressible, so the CRC of the zipped entry
    // must come from the unpacked bytes.
    const std::string big(300000, 'q');
    write("c/plain.txt", "plain text");
    // The archive's contents appear below a folder named after it without the extension:
    // c/pack/in/zipped.txt.
    write("c/pack.zip", TestZip::build({{"in/zipped.txt", big, TestZip::Deflated}}));
    manager().scanDirectory("c");
    struct Case {
        const char* path;
        U32 start;
        U32 crc;
    };
    // The same file appears with two start values, which shows that the caller's start is really
    // carried into the calculation.
    const Case cases[] = {
        {"c/plain.txt", InitialCrc, crcOf("plain text")},
        {"c/plain.txt", 0, crcOf("plain text", 0)},
        {"c/pack/in/zipped.txt", InitialCrc, crcOf(big)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        U32 crc = 0;
        ASSERT_TRUE(manager().getCRC(c.path, crc, c.start));
        EXPECT_EQ(crc, c.crc);
    }
    // The lock is what makes the next getCRC fail: the same path succeeded in the table above
    // while it was unlocked.
    ResourceObject* locked = manager().acquire("c/plain.txt", false, false);
    U32 crc = 0;
    EXPECT_FALSE(manager().getCRC("c/plain.txt", crc, InitialCrc));
    EXPECT_FALSE(manager().getCRC("c/missing.txt", crc, InitialCrc));
    // An entry declaring 4 GB of its few bytes fails, without taking 4 GB.
    std::string lying = TestZip::build({{"lie.txt", "few bytes"}});
    // The compressed size is passed back unchanged, so the full size is the one false value.
    TestZip::declareSizes(lying, 0, TestZip::compressedSize(lying, 0), 0xFFFFFFF0u);
    write("c/lies.zip", lying);
    manager().scanDirectory("c");
    EXPECT_FALSE(manager().getCRC("c/lies/lie.txt", crc, InitialCrc));
    manager().release(locked);
}

TEST_F(ResourceLoading, PreloadListPutsTheNewestUseFirst) {
    write("p/a.txt", "a");
    write("p/b.txt", "b");
    write("p/c.txt", "c");
    manager().scanDirectory("p");
    // Steady milliseconds: a 2 ms pause makes each use strictly newer than the last.
    for (const char* path : {"p/a.txt", "p/b.txt", "p/c.txt", "p/a.txt"}) {
        // The third argument asks for the use to be tracked. The release follows at once, as the
        // list depends on when an entry was acquired and not on its being held.
        manager().release(manager().acquire(path, false, true));
        sleepMs(2);
    }
    // If this use counted, p/b.txt would move to the head of the list.
    manager().release(manager().acquire("p/b.txt", false, false)); // not tracked
    ASSERT_EQ(manager().writePreloadList(), 0);
    // p/a.txt was used first and last but appears once, placed by its latest use; then come c and
    // b, newest first.
    EXPECT_EQ(preloadList(), "p/a.txt\r\np/c.txt\r\np/b.txt\r\n");

    CapturedLog log;
    manager().dumpResourceMetrics();
    // Both tracked uses of p/a.txt are counted, although the list names it once.
    EXPECT_EQ(log.containing("#:     2   p/a.txt").size(), 1u);
    EXPECT_EQ(log.containing("   NOT USED         p/").size(), 0u);
}

TEST_F(ResourceLoading, LoaderThreadLoadsTheListInOrderAndSkipsFontCaches) {
    write("p/a.txt", "a");
    write("p/b.txt", "b");
    // The last line has no line break and must still be loaded. The .gft entry is passed over
    // without a message, while the missing file is reported and does not stop the pass.
    write("preload.txt", "p/b.txt\r\nfonts/arial 14.gft\r\np/missing.txt\r\np/a.txt");
    manager().scanDirectory("p");
    CapturedLog log;
    manager().startLoaderThread();
    manager().startLoaderThread(); // once only
    // gBuilt and the captured log are complete only after this returns, so the checks come after
    // it.
    ResManager::destroy();         // waits for the pass
    EXPECT_EQ(gBuilt, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(log.containing("Preloading resources").size(), 1u);
    EXPECT_EQ(log.containing("Preload failed to load: p/missing.txt").size(), 1u);
    EXPECT_TRUE(log.containing("gft").empty());
    EXPECT_EQ(log.containing("Preload done - ").size(), 1u);
    EXPECT_EQ(log.containing("memory usage: ").size(), 1u);
    // Destroying the manager rewrote the file from the tracked uses, and the loader's own loads
    // are not among them.
    EXPECT_EQ(preloadList(), ""); // the pass tracks no uses
    // TearDown destroys a manager again, so one has to exist.
    ResManager::create(true);
}

TEST_F(ResourceLoading, AStoppedLoaderLoadsNothing) {
    write("p/a.txt", "a");
    write("preload.txt", "p/a.txt\r\n");
    manager().scanDirectory("p");
    CapturedLog log;
    // Stopping before starting makes the outcome certain: the request is remembered, and the test
    // does not depend on how far a running thread has got.
    manager().stopLoader();
    manager().startLoaderThread();
    ResManager::destroy();
    EXPECT_TRUE(gBuilt.empty());
    EXPECT_TRUE(log.containing("Preload done").empty());
    ResManager::create(true);
}

// Does not use the fixture, because that creates the manager as a client; this test needs
// create(false) and so does its own setup and teardown.
TEST(ResourceLoadingServer, ADedicatedServerNeitherPreloadsNorWritesTheList) {
    WorkingFolder working;
    working.folder().write("p/a.txt", "a");
    working.folder().write("preload.txt", "p/a.txt\r\n");
    ResManager::create(false);
    ResManager::get()->scanDirectory("p");
    ResManager::get()->setCreateFunction(".txt", buildText);
    // The list is global and keeps entries from earlier tests, and no SetUp clears it here.
    gBuilt.clear();
    CapturedLog log;
    ResManager::get()->startLoaderThread();
    ResManager::get()->release(ResManager::get()->acquire("p/a.txt", false, true));
    ResManager::destroy();
    EXPECT_EQ(gBuilt, (std::vector<std::string>{"a"})); // only the acquire above
    EXPECT_TRUE(log.containing("Preloading resources").empty());
    // The closing memory report is logged on a server too, where the preload pass is not.
    EXPECT_EQ(log.containing("memory usage: ").size(), 1u);
    EXPECT_EQ(TempDir::read("preload.txt"), "p/a.txt\r\n"); // left as it was
}
