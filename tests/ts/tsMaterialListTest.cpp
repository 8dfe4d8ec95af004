// Tests of the shape material list, its texture kinds and preloading, image-file-list
// expansion, the ".ifl" line format, and the GL state reset after drawing shapes.
#include "ts/tsMaterialList.h"

#include "core/memStream.h"
#include "platform/glEntryTable.h"
#include "shapeTestFiles.h"
#include "support/recordingMaterialList.h"
#include "ts/tsIflFile.h"
#include "ts/tsShapeGLState.h"

#include <cmath>
#include <cstring>

using namespace ShapeFiles;

namespace {

// Runs material lists through reading, copying, loading and image-file-list expansion, mostly on
// shape files built in memory by the shared test writer. Where textures would be bound, a
// recording list stands in for the plain one and keeps each bind's path and kind for comparison.
// The GL reset is tested in a similar way, by swapping entries of the global entry table for
// functions that log their calls. The line parser is tested alone first, then through a shape
// whose list file is written to disk.
typedef RecordingMaterialList<TSMaterialList> RecordingList;

// The stream form of a list of materials, through the test writer's encoding.
std::string materialBytes(const std::vector<Material>& materials) {
    // The list is cut from the end of a whole shape file. It can start right after the sequence
    // count only because this shape is given no sequences to be stored in between.
    ShapeDescription shape;
    shape.materials = materials;
    const std::string file = buildShapeFile(shape);
    const U32 words = U32(buildWordBuffer(shape).words.size());
    return file.substr(16 + words * 4 + 4); // after the buffer and the sequence count
}

} // namespace

TEST(TSMaterialList, ReadsFlagsAndMapsAndDropsImageFileListNames) {
    std::string bytes =
        materialBytes({{"skin.png", TSMaterialList::Translucent, 2, -1, 1, 4.0f, 0.5f},
                       {"glow.ifl", TSMaterialList::IflMaterial},
                       {"dir\\detail.png", TSMaterialList::DetailMapOnly}});
    MemStream stream(U32(bytes.size()), bytes.data(), true, false);
    TSMaterialList list;
    ASSERT_TRUE(list.read(stream));
    ASSERT_EQ(list.size(), 3u);
    // Image-file-list entries read back with a null name, while the others keep only the part
    // after the last directory separator.
    EXPECT_STREQ(list.getMaterialName(0), "skin.png");
    EXPECT_EQ(list.getMaterialName(1), nullptr);
    EXPECT_STREQ(list.getMaterialName(2), "detail.png");
    EXPECT_EQ(list.getFlags(0), TSMaterialList::Translucent);
    EXPECT_EQ(list.reflectanceMaps[0], 2);
    EXPECT_EQ(list.detailMaps[0], 1);
    EXPECT_FLOAT_EQ(list.detailScales[0], 4.0f);
    EXPECT_FLOAT_EQ(list.reflectionAmounts[0], 0.5f);

    // One byte less leaves the last stored value incomplete, and the read has to report that.
    bytes.resize(bytes.size() - 1);
    MemStream cut(U32(bytes.size()), bytes.data(), true, false);
    TSMaterialList partial;
    EXPECT_FALSE(partial.read(cut));

    // Flags cut short after one that marks an image-file list: the names are freed whole
    // (the leak check of the sanitizer build sees any that is not).
    std::string flagsCut = materialBytes({{"a.png"}, {"b.ifl"}, {"c.png"}});
    flagsCut.resize(flagsCut.size() - 3 * 24); // the names alone: 24 bytes a material follow
    // The nine bytes are two whole little-endian flag words, 0 and 0x08000000, and the first byte
    // of a third. The read therefore fails after the second material is known to be an image-file
    // list but before the flags are complete. The explicit length is needed because the text
    // contains zero bytes.
    flagsCut += std::string("\0\0\0\0\0\0\0\x08\0", 9);
    MemStream cutFlags(U32(flagsCut.size()), flagsCut.data(), true, false);
    TSMaterialList cutList;
    EXPECT_FALSE(cutList.read(cutFlags));
}

TEST(TSMaterialList, FramesShareNamesWithTheirSlotAndReleaseFreesEachNameOnce) {
    TSMaterialList list;
    // The slot starts without a name and gets one only when mapMaterial points it at a frame.
    const U32 slot = list.push(nullptr, TSMaterialList::IflMaterial, -1, -1, -1, 1.0f, 1.0f);
    const U32 frame = list.push("frame", TSMaterialList::IflFrame, 7, -1, -1, 1.0f, 1.0f);
    EXPECT_EQ(list.reflectanceMaps[slot], 0); // -1 names the material itself
    EXPECT_EQ(list.reflectanceMaps[frame], 7);
    list.mapMaterial(slot, frame);
    // This compares addresses, not text: after mapping, the slot and the frame hold the same
    // pointer, so only one of them may free it.
    EXPECT_EQ(list.getMaterialName(slot), list.getMaterialName(frame));
    TSMaterialList copy(list);
    // A copy does not carry the sharing over. Its slot is null again although the source slot was
    // mapped, which leaves the frame as the one holder of the name in the copy.
    EXPECT_EQ(copy.getMaterialName(slot), nullptr);
    EXPECT_STREQ(copy.getMaterialName(frame), "frame");
    list.release(); // frees "frame" once; the slot's shared pointer is only forgotten
    EXPECT_EQ(list.size(), 0u);
    EXPECT_TRUE(list.flags.empty());
}

TEST(TSMaterialList, FlagsChooseEachTexturesKind) {
    struct Case {
        U32 flags;
        S32 kind;
    };
    // NoMipMap takes precedence: with MipMap_ZeroBorder also set, the kind is still KindBitmap.
    // Translucency and wrapping have no effect on the kind.
    const Case cases[] = {
        {0, KindMesh},
        {TSMaterialList::Translucent | TSMaterialList::S_Wrap, KindMesh},
        {TSMaterialList::NoMipMap, KindBitmap},
        {TSMaterialList::MipMap_ZeroBorder, KindBorderedMips},
        {TSMaterialList::NoMipMap | TSMaterialList::MipMap_ZeroBorder, KindBitmap},
    };
    RecordingList list;
    for (const Case& c : cases) {
        list.push("t.png", c.flags, -1, -1, -1, 1.0f, 1.0f);
    }
    list.loadAll("art");
    // The loop below indexes cases by bind number, so a missing or extra bind must stop the test
    // here.
    ASSERT_EQ(list.binds.size(), std::size(cases));
    for (U32 i = 0; i < list.binds.size(); ++i) {
        SCOPED_TRACE(cases[i].flags);
        EXPECT_EQ(list.binds[i].path, "art/t.png");
        EXPECT_EQ(list.binds[i].kind, cases[i].kind);
    }
}

TEST_F(ShapeFileTest, PreloadingBindsEveryTextureBesideTheShapesFile) {
    ShapeDescription description = cubeShape();
    // The directory in this name is dropped on reading, so the texture is expected directly beside
    // the shape, as in shapes/glass.png.
    description.materials.push_back({"sub/glass.png", TSMaterialList::NoMipMap});
    description.materials.push_back({"glow.ifl", TSMaterialList::IflMaterial});
    const std::string file = buildShapeFile(description);
    struct Case {
        const char* name;
        TSShape* shape;
        std::string folder;
    };
    const Case cases[] = {
        {"folder", load("cube.dts", file), "shapes"},
        {"zip", loadFromZip("pack", "cube.dts", file), "packs/pack"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.shape, nullptr);
        // These list-wide settings differ from what the binds should show, so a preload that used
        // them in place of the per-material choice would fail the comparison. They are set before
        // the copy so that the recording list takes them over.
        c.shape->materialList->textureKind = KindBitmapDeferred;
        c.shape->materialList->clamp = true;
        RecordingList* list = new RecordingList(*c.shape->materialList);
        // The recording list is built from the old list first, as reset deletes the old one. From
        // here the shape owns the new list, and the local pointer only serves to read its binds.
        c.shape->materialList.reset(list);
        EXPECT_TRUE(c.shape->preloadMaterials());
        // The list's own kind gives way to each material's; the image-file list has no name.
        const std::vector<RecordingList::Bind> expected = {
            {0, c.folder + "/cube.png", KindMesh, false},
            {1, c.folder + "/glass.png", KindBitmap, false},
        };
        EXPECT_EQ(list->binds, expected);
    }
    TSShape unloaded; // no material list, no resource entry
    EXPECT_TRUE(unloaded.preloadMaterials());
}

TEST(ShapeGLState, DrawingStateIsResetOnBothTextureUnits) {
    // The lambdas below must convert to plain function pointers and so cannot capture; a static
    // vector is reachable without capture. It outlives the test, hence the clear for repeated
    // runs.
    static std::vector<std::string> calls;
    calls.clear();
    // The table is global, so the whole of it is saved before entries are replaced.
    const GLEntryTable saved = gGLEntries;
    gGLEntries.glDisable.activePointer = [](GLenum cap) {
        calls.push_back("disable " + std::to_string(cap));
    };
    gGLEntries.glDepthMask.activePointer = [](GLboolean flag) {
        calls.push_back("depthMask " + std::to_string(flag));
    };
    gGLEntries.glDisableClientState.activePointer = [](GLenum array) {
        calls.push_back("disableClientState " + std::to_string(array));
    };
    gGLEntries.glActiveTextureARB.activePointer = [](GLenum unit) {
        calls.push_back("activeTexture " + std::to_string(unit));
    };
    gGLEntries.glMatrixMode.activePointer = [](GLenum mode) {
        calls.push_back("matrixMode " + std::to_string(mode));
    };
    gGLEntries.glLoadIdentity.activePointer = []() { calls.push_back("loadIdentity"); };
    restoreShapeGLState();
    // Restored before the comparison, so that even a failing check leaves the real entries in
    // place for later tests.
    gGLEntries = saved;
    // The order matters as well as the content. Everything between the two activeTexture calls
    // applies to unit 1, including the texture matrix set to identity, and the sequence must end
    // with the modelview matrix and unit 0 selected.
    const std::vector<std::string> expected = {
        "disable 3553", // GL_TEXTURE_2D
        "disable 3042", // GL_BLEND
        "depthMask 1",
        "disable 2884",             // GL_CULL_FACE
        "disableClientState 32884", // GL_VERTEX_ARRAY
        "disableClientState 32885", // GL_NORMAL_ARRAY
        "disableClientState 32888", // GL_TEXTURE_COORD_ARRAY
        "activeTexture 33985",      // unit 1
        "disable 3168",             // GL_TEXTURE_GEN_S
        "disable 3169",             // GL_TEXTURE_GEN_T
        "disable 3553",
        "disable 3170",    // GL_TEXTURE_GEN_R
        "disable 34067",   // GL_TEXTURE_CUBE_MAP
        "matrixMode 5890", // GL_TEXTURE
        "loadIdentity",
        "matrixMode 5888",     // GL_MODELVIEW
        "activeTexture 33984", // unit 0
    };
    EXPECT_EQ(calls, expected);
}

TEST(IflFile, LinesGiveANameCutAtItsDotAndAFrameCount) {
    struct Case {
        const char* line;
        bool frame;
        const char* name;
        U32 count;
    };
    // The name ends at the first dot, so d.x.png gives d, and leading blanks are skipped. A count
    // that is absent, zero, not a number or too large for 32 bits becomes 1. A line with nothing
    // before the dot is no frame, even if it has a count.
    const Case cases[] = {
        {"a.png 3", true, "a", 3},    {"b.png", true, "b", 1},
        {"c.png 0", true, "c", 1},    {"\t  d.x.png\t\t 12", true, "d", 12},
        {"e.png many", true, "e", 1}, {"f.png 99999999999", true, "f", 1},
        {"   \t ", false, "", 0},     {"", false, "", 0},
        {".png 4", false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        IflFrame frame;
        ASSERT_EQ(parseIflLine(c.line, frame), c.frame);
        // The frame is examined only when the parser accepted the line; its contents after a
        // refusal are not part of the test.
        if (c.frame) {
            EXPECT_STREQ(frame.name, c.name);
            EXPECT_EQ(frame.frameCount, c.count);
        }
    }
}

TEST_F(ShapeFileTest, ImageFileListsExpandIntoFrameMaterialsOnce) {
    ShapeDescription description = cubeShape();
    const S32 glow = addName(description, "glow.ifl");
    const S32 missing = addName(description, "missing.ifl");
    description.materials.push_back({"glow.ifl", TSMaterialList::IflMaterial});
    description.materials.push_back({"missing.ifl", TSMaterialList::IflMaterial});
    // The first value is the name's index and the second the material slot. The cube's own
    // material is slot 0, so the two lists sit in slots 1 and 2.
    description.iflMaterials.push_back({glow, 1, 0, 0, 0});
    description.iflMaterials.push_back({missing, 2, 0, 0, 0});
    // The text mixes both line endings, has a blank line in the middle and no newline at the end;
    // three frames must still come out.
    writeFile("shapes/glow.ifl", "a.png 3\r\n   \t\nb.png\nc.png 0");
    TSShape* shape = load(description);
    ASSERT_NE(shape, nullptr);

    shape->initIflMaterials("shapes");
    const TSMaterialList& list = *shape->materialList;
    // Three materials were there already and three frames are appended, so the frames take indices
    // 3 to 5.
    ASSERT_EQ(list.size(), 6u);
    EXPECT_STREQ(list.getMaterialName(3), "a");
    EXPECT_STREQ(list.getMaterialName(4), "b");
    EXPECT_STREQ(list.getMaterialName(5), "c");
    EXPECT_EQ(list.getFlags(4), TSMaterialList::IflFrame);
    const TSShape::IflMaterial& expanded = shape->iflMaterials[0];
    // firstFrame is an index into the material list, whereas firstFrameOff is an index into
    // iflFrameOffTimes, where this list's times are the first.
    EXPECT_EQ(expanded.firstFrame, 3);
    EXPECT_EQ(expanded.firstFrameOff, 0);
    EXPECT_EQ(expanded.numFrames, 3);
    ASSERT_EQ(shape->iflFrameOffTimes.size(), 3u);
    // The times are running totals at 30 counts a second. The counts 3, 1 and 1 (the 0 is raised
    // to 1) end at 3/30, 4/30 and 5/30.
    EXPECT_FLOAT_EQ(shape->iflFrameOffTimes[0], 0.1f);
    EXPECT_NEAR(shape->iflFrameOffTimes[1], 0.1333f, 1e-4f);
    EXPECT_NEAR(shape->iflFrameOffTimes[2], 0.1667f, 1e-4f);
    EXPECT_EQ(shape->iflMaterials[1].firstFrame, 2); // no file: the slot shows itself
    EXPECT_EQ(shape->iflMaterials[1].numFrames, 0);
    EXPECT_TRUE(shape->flags & TSShape::IflFramesReady);

    // Expanding again must change nothing; otherwise the three frames and their times would be
    // appended a second time.
    shape->initIflMaterials("shapes");
    EXPECT_EQ(shape->materialList->size(), 6u);
    EXPECT_EQ(shape->iflFrameOffTimes.size(), 3u);
}
