// "png2jpg": a PNG split into a colour JPEG and an alpha JPEG, with its messages.
#include "dgl/gBitmap.h"

#include "bitmapFixtures.h"
#include "console/namespace.h"
#include "console/scriptEvalState.h"
#include "core/fileStream.h"
#include "core/stringTable.h"
#include "support/capturedLog.h"
#include "support/workingFolder.h"

#include <gtest/gtest.h>

namespace {

// Runs the console command "png2jpg" as a script would, then inspects the files it leaves and the
// lines it logs. Each test writes its input pictures into a working folder, calls the command with
// relative names and reads the results back through GBitmap. The command changes the static JPEG
// quality, so the fixture resets it before and after each test to keep the tests independent of
// their order.
class Png2Jpg : public testing::Test {
protected:
    void SetUp() override { GBitmap::jpegQuality = GBitmap::DefaultJpegQuality; }
    void TearDown() override { GBitmap::jpegQuality = GBitmap::DefaultJpegQuality; }

    static std::string run(std::vector<const char*> argv) {
        Namespace::Entry* entry = Namespace::global()->lookupEntry(internString("png2jpg"));
        EXPECT_NE(entry, nullptr);
        // The command's own name goes in as argument 0, so the picture name is argument 1 and the
        // quality argument 2.
        argv.insert(argv.begin(), "png2jpg");
        return entry ? entry->invoke(S32(argv.size()), argv.data(), &gEvalState) : "";
    }

    void writePng(const char* name, const GBitmap& picture) {
        mWorking.folder().write(name,
                                text(writeToMemory([&](Stream& s) { return picture.savePng(s); })));
    }

    static bool readJpegFile(const char* name, GBitmap& bitmap) {
        FileStream stream;
        return stream.open(name, File::Read) && bitmap.readJpeg(stream);
    }

    static std::string text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

    WorkingFolder mWorking;
};

} // namespace

TEST_F(Png2Jpg, SplitsAnRGBAPictureAndLeavesTheQualityAt60) {
    std::unique_ptr<GBitmap> picture = patterned(8, 8, GBitmap::RGBA);
    for (U32 i = 0; i < 64; ++i) {
        // Every fourth byte is alpha. One value for all 64 pixels leaves JPEG no detail to blur,
        // so the check below can allow a difference of just 2.
        picture->pixels[4 * i + 3] = 77;
    }
    writePng("a.png", *picture);
    CapturedLog log;
    EXPECT_EQ(run({"a.png"}), "0");
    EXPECT_EQ(log.containing("Converting file: a.png").size(), 1u);
    EXPECT_EQ(log.containing("texture: width=8, height=8").size(), 1u);
    GBitmap colour;
    ASSERT_TRUE(readJpegFile("a.jpg", colour));
    EXPECT_EQ(colour.width, 8u);
    GBitmap alpha;
    ASSERT_TRUE(readJpegFile("a.alpha.jpg", alpha));
    ColorI value;
    ASSERT_TRUE(alpha.readPixel(3, 3, value));
    EXPECT_NEAR(value.red, 77, 2);
    EXPECT_EQ(GBitmap::jpegQuality, 60);

    // An RGB picture has no alpha companion; the quality argument is taken.
    writePng("b.png", *patterned(4, 4, GBitmap::RGB));
    // The quality argument replaces the 60 left by the run above and stays in the static
    // afterwards.
    EXPECT_EQ(run({"b.png", "75"}), "0");
    GBitmap plain;
    EXPECT_TRUE(readJpegFile("b.jpg", plain));
    EXPECT_FALSE(std::filesystem::exists("b.alpha.jpg"));
    EXPECT_EQ(GBitmap::jpegQuality, 75);
}

TEST_F(Png2Jpg, NamesWithoutPngGetTheEndingAppended) {
    writePng("pic.png.bak", *patterned(2, 2, GBitmap::RGB));
    writePng("noext", *patterned(2, 2, GBitmap::RGB));
    run({"pic.png.bak"});
    run({"noext"});
    // The name is cut where ".png" starts, so "pic.png.bak" gives "pic.jpg"; a name without it
    // gets ".jpg" added at its end.
    EXPECT_TRUE(std::filesystem::exists("pic.jpg"));
    EXPECT_TRUE(std::filesystem::exists("noext.jpg"));
}

TEST_F(Png2Jpg, ReportsEachFailure) {
    // A one-channel picture makes a valid PNG that opens and reads, so the command gets as far as
    // its format check.
    writePng("grey.png", *patterned(2, 2, GBitmap::Alpha));
    mWorking.folder().write("junk.png", "not a picture");
    struct Case {
        const char* file;
        const char* message;
    };
    const Case cases[] = {
        {"missing.png", "Error: unable to open file: missing.png for reading\n"},
        {"junk.png", "Error: unable to read junk.png as a .PNG\n"},
        {"grey.png", "Error: grey.png is not a 24 or 32-bit .PNG\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CapturedLog log;
        // Success returns "0" too, so the logged message is what tells the failures apart.
        EXPECT_EQ(run({c.file}), "0");
        EXPECT_EQ(log.containing(c.message).size(), 1u);
    }
    writePng("locked.png", *patterned(2, 2, GBitmap::RGB));
    // The input is valid, so the failure can come only from opening the output, which a folder of
    // the same name blocks.
    std::filesystem::create_directory("locked.jpg"); // a folder where the output goes
    CapturedLog log;
    run({"locked.png"});
    EXPECT_EQ(log.containing("Error: unable to open file: locked.jpg for writing\n").size(), 1u);
}
