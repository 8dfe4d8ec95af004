// The font cache over the real rasterizer (fontconfig and FreeType with the DejaVu fonts):
// fonts built, cached in a folder, found again without rasterizing, rebuilt over damaged
// files, and the "Arial" fallback.
#include "fontTestSupport.h"

#include "core/fileStream.h"
#include "core/memStream.h"
#include "platform/platformFont.h"
#include "support/capturedLog.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace {

// Follows fonts from the rasterizer into the cache folder and back. HeldFont asks GFont::acquire
// for a face and size; a font not yet cached is rasterized and written as a .gft file, which a
// later acquire reads instead. The tests compare glyphs, file bytes and log lines, and fileBytes
// returns an empty vector when a file cannot be opened. The resource manager and the rasterizer
// are shared by the whole process, so tests that replace or stop them do so between HeldFont
// scopes.
std::vector<U8> fileBytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<U8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A locked font entry, released at the end of the scope.
struct HeldFont {
    HeldFont(const char* face, U32 size) : entry(GFont::acquire(face, size, "cache/fonts")) {}
    ~HeldFont() {
        if (entry) {
            // The entry goes back to the manager current at this moment, so a HeldFont must end
            // before that manager is destroyed.
            ResManager::get()->release(entry);
        }
    }
    GFont* font() const { return GFont::fromEntry(entry); }
    std::string path() const {
        // This is the name of the font actually found, which can differ from the face asked for,
        // as with the Arial fallback.
        return entry ? std::string(entry->path) + "/" + entry->name : std::string();
    }
    ResourceObject* entry;
};

} // namespace

TEST_F(FontTest, RasterizedFontsHaveTheHeightAskedAndCoverageInSixtyFiveLevels) {
    std::unique_ptr<GFont> font(createFont("DejaVu Sans", 14));
    ASSERT_NE(font, nullptr);
    // This font does not come through acquire, so its sheets are registered here; readLevel below
    // needs their GL texture names.
    font->registerSheets();
    EXPECT_EQ(font->fontHeight, 14u);
    EXPECT_GT(font->baseline, 8u);
    EXPECT_LT(font->baseline, 14u);
    // The space has no outline: an empty glyph with its advance.
    const GFont::Glyph* space = font->glyphOf(' ');
    ASSERT_NE(space, nullptr);
    EXPECT_TRUE(space->isEmpty());
    EXPECT_GT(space->xIncrement, 0);
    const GFont::Glyph* m = font->glyphOf('M');
    ASSERT_NE(m, nullptr);
    EXPECT_GT(m->width, 5);
    EXPECT_GT(m->yOrigin, 5);
    EXPECT_NE(font->glyphOf(0xE9), nullptr); // e acute, from the Windows code page
    // 31 lies just below the space, and a character without a glyph gives null.
    EXPECT_EQ(font->glyphOf(31), nullptr);
    // Every covered pixel is a level times 4, or 255.
    std::set<U8> values;
    for (const TextureHandle& sheet : font->sheets) {
        for (U8 value : readLevel(sheet.glName(), 0, GL_ALPHA)) {
            values.insert(value);
        }
    }
    for (U8 value : values) {
        // Levels 0 to 63 give 0, 4 and so on up to 252. Level 64 would be 256, too large for a
        // byte, and is stored as 255.
        EXPECT_TRUE(value % 4 == 0 || value == 255) << U32(value);
    }
    // Many different values show smoothed edges; plain on or off coverage would give only two.
    EXPECT_GT(values.size(), 20u);
}

TEST_F(FontTest, CreateFontRefusesNoFaceNoHeightAndUnknownFaces) {
    EXPECT_EQ(createFont(nullptr, 14), nullptr);
    EXPECT_EQ(createFont("DejaVu Sans", 0), nullptr);
    // createFont itself has no fallback for an unknown face; that step belongs to GFont::acquire.
    EXPECT_EQ(createFont("No Such Face At All", 14), nullptr);
    std::unique_ptr<GFont> arial(createFont("arial", 12));
    EXPECT_NE(arial, nullptr); // the stand-in family
}

TEST_F(FontTest, AcquiredFontsAreCachedAndFoundAgainWithoutRasterizing) {
    std::vector<U8> cached;
    size_t glyphCount = 0;
    U8 widthOfM = 0;
    {
        HeldFont held("DejaVu Sans", 14);
        ASSERT_NE(held.font(), nullptr);
        EXPECT_EQ(held.path(), "cache/fonts/DejaVu Sans_14.gft");
        cached = fileBytes("cache/fonts/DejaVu Sans_14.gft");
        ASSERT_GT(cached.size(), 1000u);
        // The file is the font written again.
        std::vector<U8> again(cached.size() + 16);
        MemStream stream(U32(again.size()), again.data(), false, true);
        ASSERT_TRUE(held.font()->write(stream));
        // The buffer had 16 bytes to spare, so a longer output would show as a difference in size.
        // Cutting it to the bytes written makes the comparison exact.
        again.resize(stream.tell());
        EXPECT_EQ(again, cached);
        glyphCount = held.font()->glyphs.size();
        widthOfM = held.font()->glyphOf('M')->width;
    }
    // A later run: a new resource manager and no rasterizer at all.
    ResManager::get()->purgeAll();
    ResManager::destroy();
    ResManager::create(false);
    // The new manager knows neither the .gft type nor the cached file, so both are registered
    // again before acquire can find the font.
    ResManager::get()->setCreateFunction(".gft", constructFont);
    ResManager::get()->addFile("cache/fonts/DejaVu Sans_14.gft");
    // With the rasterizer stopped, only the cached file can supply the font. FontTest::TearDown
    // stops it again, so a second call has to be harmless.
    shutdownFontRasterizer();
    {
        HeldFont held("DejaVu Sans", 14);
        ASSERT_NE(held.font(), nullptr);
        ASSERT_FALSE(held.font()->sheets.empty());
        EXPECT_NE(held.font()->sheets[0].glName(), 0u);
        EXPECT_EQ(held.font()->glyphs.size(), glyphCount);
        EXPECT_EQ(held.font()->glyphOf('M')->width, widthOfM);
    }
    EXPECT_EQ(fileBytes("cache/fonts/DejaVu Sans_14.gft"), cached);
}

TEST_F(FontTest, DamagedCacheFilesAreRebuilt) {
    std::filesystem::create_directories("cache/fonts");
    {
        std::ofstream out("cache/fonts/DejaVu Sans_12.gft", std::ios::binary);
        const U8 damaged[] = {1, 0, 0, 0, 12, 0, 0, 0, 9, 0, 0, 0, 255, 255, 255, 127};
        out.write(reinterpret_cast<const char*>(damaged), sizeof(damaged));
    }
    // The manager must know the damaged file before acquire runs; otherwise the test would only
    // cover a font that was never cached.
    ResManager::get()->addFile("cache/fonts/DejaVu Sans_12.gft");
    HeldFont held("DejaVu Sans", 12);
    ASSERT_NE(held.font(), nullptr);
    EXPECT_EQ(held.font()->fontHeight, 12u);
    const std::vector<U8> rebuilt = fileBytes("cache/fonts/DejaVu Sans_12.gft");
    std::vector<U8> copy = rebuilt;
    MemStream stream(U32(copy.size()), copy.data(), true, false);
    // Reading the bytes back from disk shows that the file itself was replaced, not just the font
    // in memory.
    std::unique_ptr<ResourceInstance> read(constructFont(stream));
    EXPECT_NE(read, nullptr);
}

TEST_F(FontTest, UnknownFacesFallBackToArial) {
    CapturedLog log;
    HeldFont held("No Such Face At All", 13);
    ASSERT_NE(held.font(), nullptr);
    EXPECT_EQ(held.path(), "cache/fonts/Arial_13.gft");
    EXPECT_TRUE(std::filesystem::exists("cache/fonts/Arial_13.gft"));
    // The fallback is cached under the name Arial alone, so nothing is stored for the unknown
    // face.
    EXPECT_FALSE(std::filesystem::exists("cache/fonts/No Such Face At All_13.gft"));
    EXPECT_TRUE(log.containing("Arial Font must always").empty());
}

TEST_F(FontTest, WithoutAnyInstalledFontArialIsMissedAndReported) {
    {
        std::ofstream config("empty-fonts.conf");
        config << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    }
    const std::string config = std::filesystem::absolute("empty-fonts.conf").string();
    // fontconfig reads FONTCONFIG_FILE when it starts up, so the variable has to change between
    // stopping the rasterizer and starting it again.
    shutdownFontRasterizer();
    setenv("FONTCONFIG_FILE", config.c_str(), 1);
    initFontRasterizer();
    CapturedLog log;
    HeldFont held("DejaVu Sans", 14);
    // The empty configuration is removed before the checks, so the next test's SetUp starts with
    // the usual fonts.
    shutdownFontRasterizer();
    unsetenv("FONTCONFIG_FILE");
    EXPECT_EQ(held.entry, nullptr);
    EXPECT_EQ(log.containing("Error, The Arial Font must always be available!").size(), 1u);
}
