// Pictures written out as ".dbm" files by "saveOutTexture" and "saveOutAllTextures", and a
// world texture replaced by "reloadMeshTexture".
#include "textureTestSupport.h"

#include "bitmapFixtures.h"
#include "console/consoleCall.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "support/capturedLog.h"

#include <filesystem>

namespace {

void evaluateExport(const std::string& script) {
    Con::evaluateScript(script.c_str(), false, nullptr);
}

// The path is relative to the working folder. A file that cannot be opened gives false without
// touching the bitmap.
bool readDbmFile(const char* path, GBitmap& bitmap) {
    FileStream stream;
    return stream.open(path, File::Read) && bitmap.readDbm(stream);
}

} // namespace

TEST_F(TextureTest, SaveOutTextureWritesTheDbmBesideThePictureOnce) {
    // A pattern, unlike one colour, would show swapped rows or channels in the written file.
    std::unique_ptr<GBitmap> picture = patterned(12, 6, GBitmap::RGBA);
    addPicture("art/sign.png", *picture);
    {
        CapturedLog log;
        evaluateExport("saveOutTexture(\"art/sign.png\");");
        EXPECT_EQ(log.containing("Wrote out art/sign.dbm").size(), 1u);
    }
    GBitmap written;
    ASSERT_TRUE(readDbmFile("art/sign.dbm", written));
    // Compares the pixels of the largest level only; any smaller levels in the file are not
    // checked.
    EXPECT_EQ(levelZero(written), levelZero(*picture));
    // Taken after the first export, so the equal time at the end shows that the second call left
    // the file alone.
    const auto firstTime = std::filesystem::last_write_time("art/sign.dbm");

    // The first capture has ended with its block, so the line "Wrote out" from the first call
    // cannot be counted here.
    CapturedLog log;
    evaluateExport("saveOutTexture(\"art/sign.png\");");
    EXPECT_EQ(log.containing("File art/sign.dbm already exists..").size(), 1u);
    EXPECT_TRUE(log.containing("Wrote out").empty());
    EXPECT_EQ(std::filesystem::last_write_time("art/sign.dbm"), firstTime);
}

TEST_F(TextureTest, SaveOutTextureLeavesNoFileWhenThePictureCannotBeRead) {
    mFolder.folder().write("art/broken.png", "not a picture");
    // The file is written directly and must be registered by hand. It is then found and opened,
    // and only the decoding fails.
    ResManager::get()->addFile("art/broken.png");
    struct Case {
        const char* input;
        const char* output;
        const char* message;
    };
    // The three rows stop at different stages: no picture is found, a picture is found but not
    // decoded, and a path that leaves the folder is not written. The messages name the output, not
    // the input.
    const Case cases[] = {
        {"art/absent.png", "art/absent.dbm", "Could not open art/absent.dbm for reading."},
        {"art/broken.png", "art/broken.dbm", "Could not load art/broken.dbm for some reason"},
        {"../outside.png", "../outside.dbm", "Could not write to ../outside.dbm for writing."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        CapturedLog log;
        TextureManager::saveOutTexture(c.input, false);
        EXPECT_EQ(log.containing(c.message).size(), 1u);
        EXPECT_FALSE(std::filesystem::exists(c.output));
        // A failed export must leave no entry behind either, or later look-ups would find a file
        // that does not exist.
        EXPECT_EQ(ResManager::get()->findEntry(c.output), nullptr);
    }
}

TEST_F(TextureTest, SaveOutAllTexturesSkipsCopiesDownloadsToolsAndThumbnails) {
    const ColorI grey(90, 90, 90);
    // Three of the eight pictures qualify. The others are a thumbnail by the start of its file
    // name, or lie under "small/", "dc/", "web/" or "dev/".
    for (const char* file : {"art/a.jpg", "art/b.png", "art/thumb_c.png", "small/art/d.png",
                             "dc/cache/art/e.png", "web/f.png", "dev/g.jpg", "art/sub/h.jpg"}) {
        addSolid(file, 2, 2, grey);
    }
    CapturedLog log;
    evaluateExport("saveOutAllTextures();");
    EXPECT_EQ(log.containing("Processing extension 0 *.jpg").size(), 1u);
    EXPECT_EQ(log.containing("Processing extension 1 *.png").size(), 1u);
    for (const char* written : {"art/a.dbm", "art/b.dbm", "art/sub/h.dbm"}) {
        SCOPED_TRACE(written);
        EXPECT_TRUE(std::filesystem::exists(written));
    }
    // The names are those the export would have written beside each source.
    for (const char* skipped :
         {"art/thumb_c.dbm", "small/art/d.dbm", "dc/cache/art/e.dbm", "web/f.dbm", "dev/g.dbm"}) {
        SCOPED_TRACE(skipped);
        EXPECT_FALSE(std::filesystem::exists(skipped));
    }
}

TEST_F(TextureTest, ReloadMeshTextureReplacesAWorldTextureForEveryHolder) {
    addSolid("art/wall.png", 4, 4, ColorI(10, 0, 0));
    addSolid("art/brick.png", 4, 4, ColorI(0, 200, 0));
    TextureHandle wall("art/wall", KindMesh);
    // A copied handle shares the entry of the first one, so it shows whether a reload reaches
    // holders that were not named.
    TextureHandle other(wall);
    {
        CapturedLog log;
        evaluateExport("reloadMeshTexture(\"art/nowhere\", \"art/brick\");");
        EXPECT_EQ(log.containing("Moment of zen: Cannot replace something that does not exist. "
                                 "art/nowhere")
                      .size(),
                  1u);
        // The target exists here but the replacement does not, so this reaches the second check
        // and not the first.
        evaluateExport("reloadMeshTexture(\"art/wall\", \"art/none\");");
        EXPECT_EQ(log.containing("Could not load bitmap art/none").size(), 1u);
    }
    evaluateExport("reloadMeshTexture(\"art/wall\", \"art/brick\");");
    // The entry keeps its place and its name and only the picture changes, so "art/wall" now shows
    // the brick while both handles stay valid.
    EXPECT_EQ(other.getEntry(), wall.getEntry());
    EXPECT_STREQ(wall.getEntry()->name, "art/wall");
    EXPECT_EQ(texel(other.glName(), 1, 1).green, 200);
}
