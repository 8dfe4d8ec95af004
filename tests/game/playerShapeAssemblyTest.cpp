// Tests of an avatar's shape assembly through the resource manager: part shapes found in a
// folder, the sequence list file and its expansion, and the import of the listed files.
#include "core/resManager.h"
#include "core/stringTable.h"
#include "platform/platformMemory.h"
#include "game/playerShapeAssembly.h"
#include "support/capturedLog.h"
#include "content/shapeFiles.h"
#include "support/workingFolder.h"
#include "ts/tsAnimSequences.h"
#include "ts/tsShape.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ShapeFiles;

namespace {

// Each test runs against its own resource manager, set up before the test and destroyed after it.
// A file has to exist both on disk in the working folder and in the manager's index, so the tests
// create their files through write and then address them by the same relative path when an
// assembly reads lists, part shapes or sequences. Loaded shapes stay held by the fixture until the
// test ends.
class PlayerShapeAssemblyTest : public testing::Test {
protected:
    void SetUp() override {
        ResManager::create(false);
        // The constructor is picked by extension, so both kinds must be registered before a test
        // acquires a .dts or imports a .dsq.
        ResManager::get()->setCreateFunction(".dts", constructTSShape);
        ResManager::get()->setCreateFunction(".dsq", constructTSSequence);
    }
    void TearDown() override {
        // The handles refer to resources of the manager, so they are released before it is
        // destroyed. Left to the member's destructor, they would go only after TearDown, when the
        // manager no longer exists.
        mHandles.clear();
        ResManager::destroy();
    }
    void write(const std::string& path, const std::string& contents) {
        mWorking.folder().write(path, contents);
        ResManager::get()->addFile(path.c_str());
    }
    TSShape* loadShape(const std::string& path) {
        // Keeping the handle in the fixture keeps the returned raw pointer valid until TearDown;
        // the caller must not delete it. The cast below holds only for paths ending in .dts.
        mHandles.push_back(std::make_unique<ResourceHandle>(
            ResManager::get()->acquire(path.c_str(), false, false)));
        return static_cast<TSShape*>(mHandles.back()->getInstance());
    }
    std::vector<std::string> expanded(const PlayerShapeAssembly& assembly) {
        std::vector<std::string> entries;
        // The bound is tested first, so no index of MaxSequences or above is asked for. The first
        // null entry ends the list.
        for (U32 i = 0; i < PlayerShapeAssembly::MaxSequences && assembly.expandedEntry(i); ++i) {
            entries.push_back(assembly.expandedEntry(i));
        }
        return entries;
    }

    WorkingFolder mWorking;
    std::vector<std::unique_ptr<ResourceHandle>> mHandles;
};

// One sequence over the skeleton's spine, named name in the file.
std::string assembledSpineSequenceFile(const std::string& name) {
    SequenceFileDescription file;
    file.nodeNames = {"Bip01 Spine"};
    // One rotation per keyframe of the single animated node: 1 node times 2 keyframes gives 2. The
    // import test counts on this number when it checks where the second sequence's rotations
    // start.
    file.rots = {ShortQuat(), ShortQuat()};
    TSShape::Sequence sequence = ShapeFiles::sequence(-1);
    sequence.numKeyframes = 2;
    // Bit 0 stands for the first name in nodeNames, the spine.
    sequence.rotationMatters.set(0);
    file.sequenceNames = {name};
    file.sequences = {sequence};
    return buildSequenceFile(file);
}

} // namespace

TEST_F(PlayerShapeAssemblyTest, EntriesExpandPerGenderAndGenreBesideTheShapeFile) {
    // The last line has no line end and is still read.
    write("avatars/list.txt", "!gwalk\r\n!wave\nextra/dance.dsq dance");
    PlayerShapeAssembly assembly;
    // A leading "!" asks for expansion: the gender comes first, and a "g" after the mark is
    // replaced by each genre letter in turn. With "m" and "hipb", "!gwalk" gives four entries and
    // "!wave" one, while the unmarked line is kept as written, six in all.
    ASSERT_TRUE(assembly.readSequenceFile("avatars/list.txt", "avatars/base.dts", "m", "hipb"));
    EXPECT_EQ(expanded(assembly),
              (std::vector<std::string>{"avatars/mhwalk.dsq mhwalk", "avatars/miwalk.dsq miwalk",
                                        "avatars/mpwalk.dsq mpwalk", "avatars/mbwalk.dsq mbwalk",
                                        "avatars/mwave.dsq mwave", "extra/dance.dsq dance"}));

    // Without a folder in the shape file the entries have none; entries are cut at 255.
    PlayerShapeAssembly bare;
    // Uncut, the entry would be "f" and 300 x, then ".dsq", a space and the 301-character name
    // again, 607 characters in all.
    write("lists/long.txt", "!" + std::string(300, 'x') + "\n");
    ASSERT_TRUE(bare.readSequenceFile("lists/long.txt", "base.dts", "f", ""));
    ASSERT_EQ(expanded(bare).size(), 1u);
    EXPECT_EQ(expanded(bare)[0].size(), 255u);
    EXPECT_EQ(expanded(bare)[0].substr(0, 3), "fxx");

    // Read again, a shorter list leaves nothing of the longer one.
    write("lists/short.txt", "a.dsq\n");
    // The same assembly still holds six entries from the first list, so this shows that reading
    // replaces them instead of adding to them.
    ASSERT_TRUE(assembly.readSequenceFile("lists/short.txt", "avatars/base.dts", "m", "hipb"));
    EXPECT_EQ(expanded(assembly), (std::vector<std::string>{"a.dsq"}));

    // A list the world's server sent lies below "dc/cache" and is read under its own name.
    write("dc/cache/lists/sent.txt", "b.dsq\n");
    ASSERT_TRUE(assembly.readSequenceFile("lists/sent.txt", "avatars/base.dts", "m", "hipb"));
    EXPECT_EQ(expanded(assembly), (std::vector<std::string>{"b.dsq"}));

    // A list found nowhere is logged, and recorded as missing so that the server is asked.
    ResManager::get()->setMissingFileTracking(true);
    CapturedLog log;
    EXPECT_FALSE(bare.readSequenceFile("lists/absent.txt", "base.dts", "m", "h"));
    EXPECT_EQ(log.containing("Could not open sequenceFile lists/absent.txt").size(), 1u);
    Vector<char*> missing;
    ASSERT_TRUE(ResManager::get()->takeMissingFiles(missing));
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_STREQ(missing[0], "lists/absent.txt");
    for (char* path : missing) {
        // The taken paths belong to the caller, who frees them with the platform's memoryFree
        // rather than delete.
        memoryFree(path);
    }
}

TEST_F(PlayerShapeAssemblyTest, ListLinesAreQuotedBareOrBlankAndBadOnesAreLoggedAndSkipped) {
    const struct {
        const char* name;
        const char* contents;
        // Entries expected in file order, not by their number: sequence7 stays ahead of sequence2.
        // None starts with "!", so expansion leaves them unchanged.
        std::vector<std::string> raw;
        // Null where no message is checked.
        const char* message;
    } cases[] = {
        {"quoted",
         "sequence7 = \"extra/a.dsq\"\nsequence2=\"extra/b.dsq\"\n",
         {"extra/a.dsq", "extra/b.dsq"},
         nullptr},
        {"no number",
         "sequence = \"a\"\nsequence1 = \"b\"\n",
         {"b"},
         "bad sequence identifier: sequence "},
        {"negative", "sequence-1 = \"a\"\n", {}, "bad sequence identifier: sequence-1 "},
        {"no quote end",
         "sequence3 = \"open\n",
         {},
         "malformed line in sequence file, no terminating quote: sequence3 = \"open"},
        {"no sequence", "seq = \"a\"\n", {}, "malformed line in sequence file: seq = \"a\""},
        {"blank ends bare list",
         "a.dsq\nb.dsq\nc.dsq\n   \ne.dsq\n",
         {"a.dsq", "b.dsq", "c.dsq"},
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write("lists/list.txt", c.contents);
        PlayerShapeAssembly assembly;
        CapturedLog log;
        // Reading succeeds even when every line is bad; only a list that cannot be opened makes it
        // fail.
        ASSERT_TRUE(assembly.readSequenceFile("lists/list.txt", "", "m", "h"));
        EXPECT_EQ(expanded(assembly), c.raw);
        if (c.message) {
            EXPECT_EQ(log.containing(c.message).size(), 1u);
        }
    }
}

TEST_F(PlayerShapeAssemblyTest, PartShapesOfAFolderSkipTheBaseAndShapesWithoutObjects) {
    ShapeDescription empty = skeletonShape();
    empty.objects.clear();
    // The count, sequences and object states are cleared along with the objects, so that nothing
    // in the written shape still refers to an object.
    empty.subShapes[0].numObjects = 0;
    empty.sequences.clear();
    empty.objectStates.clear();
    write("parts/base.dts", buildShapeFile(skeletonShape()));
    write("parts/hat.dts", buildShapeFile(skeletonShape()));
    write("parts/empty.dts", buildShapeFile(empty));
    // Both spellings must build the same paths with a single slash, since the skipped base is
    // recognised by comparing with "parts/base.dts".
    for (const char* folder : {"parts", "parts/"}) {
        SCOPED_TRACE(folder);
        PlayerShapeAssembly assembly;
        CapturedLog log;
        ASSERT_TRUE(assembly.loadPartShapes(folder, "parts/base.dts"));
        ASSERT_EQ(assembly.partShapes().size(), 1u);
        EXPECT_EQ(std::string(assembly.partShapes()[0]->getOwner()->name), "hat.dts");
        EXPECT_EQ(log.containing("skipping already loaded shape: 'parts/base.dts'").size(), 1u);
        EXPECT_EQ(log.containing("bogus object count in shape parts/empty.dts").size(), 1u);
    }
    PlayerShapeAssembly none;
    // A folder name of blanks alone counts as no folder.
    EXPECT_FALSE(none.loadPartShapes("  ", "parts/base.dts"));
}

TEST_F(PlayerShapeAssemblyTest, ListedFilesImportTogetherOrNotAtAll) {
    write("avatars/base.dts", buildShapeFile(skeletonShape()));
    // The name inside the file differs from the one in the list, so the lookups at the end can
    // tell which of them the shape received.
    write("avatars/mhwalk.dsq", assembledSpineSequenceFile("walking"));
    write("avatars/mwave.dsq", assembledSpineSequenceFile("waving"));
    write("lists/list.txt", "!gwalk\n!wave\n");
    TSShape* shape = loadShape("avatars/base.dts");
    ASSERT_TRUE(shape);
    const U32 sequences = shape->sequences.size();
    const U32 rots = shape->rots.size();

    // One genre too many: "avatars/mxwalk.dsq" is missing, nothing is imported.
    PlayerShapeAssembly missing;
    // The genres "hx" put the existing mhwalk ahead of the absent mxwalk, so an import that added
    // files as it went would already have changed the shape before failing.
    ASSERT_TRUE(missing.readSequenceFile("lists/list.txt", "avatars/base.dts", "m", "hx"));
    char error[PlayerShapeAssembly::ErrorBufferSize] = "";
    EXPECT_FALSE(missing.importSequences(*shape, "avatars/base.dts", error));
    EXPECT_STREQ(error, "Missing sequence avatars/mxwalk.dsq mxwalk for avatars/base.dts");
    EXPECT_EQ(shape->sequences.size(), sequences);
    EXPECT_EQ(shape->rots.size(), rots);

    PlayerShapeAssembly complete;
    ASSERT_TRUE(complete.readSequenceFile("lists/list.txt", "avatars/base.dts", "m", "h"));
    ASSERT_TRUE(complete.importSequences(*shape, "avatars/base.dts", error));
    ASSERT_EQ(shape->sequences.size(), sequences + 2);
    // Each imported sequence takes the name of its list entry.
    EXPECT_EQ(shape->sequenceIndexByName(internString("mhwalk")), S32(sequences));
    EXPECT_EQ(shape->sequenceIndexByName(internString("mwave")), S32(sequences + 1));
    // Each file adds two rotations: the first sequence takes rots and rots + 1, so the second
    // starts at rots + 2.
    EXPECT_EQ(shape->sequences[sequences + 1].baseRotation, S32(rots + 2));
}
