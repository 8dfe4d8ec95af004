// The create functions through the resource manager, as the program registers them: each
// picture file loads as a bitmap, a damaged one as nothing.
#include "dgl/gBitmap.h"

#include "bitmapFixtures.h"
#include "support/capturedLog.h"
#include "support/workingFolder.h"

#include <gtest/gtest.h>

namespace {

// Each create function is tied to its extension in the resource manager, then one picture per
// extension is written to a working folder and acquired by path. The order matters: the manager is
// created and the functions registered first, the files are written before the scan that looks for
// them, and the manager is destroyed last.
struct Registration {
    const char* extension;
    ResourceCreateFunction function;
};

// There is one case below for each entry; a new extension needs both.
const Registration Registrations[] = {
    {".jpg", constructBitmapJPEG},  {".png", constructBitmapPNG}, {".gif", constructBitmapGIF},
    {".dbmc", constructBitmapDBMC}, {".dbm", constructBitmapDBM}, {".bmp", constructBitmapBMP},
    {".bm8", constructBitmapBM8},
};

// Copies by range because picture files hold zero bytes, at which a C string would end.
std::string text(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

TEST(BitmapCreateFunctions, EachExtensionLoadsThroughItsReader) {
    WorkingFolder working;
    ResManager::create(false);
    for (const Registration& registration : Registrations) {
        ResManager::get()->setCreateFunction(registration.extension, registration.function);
    }
    std::unique_ptr<GBitmap> rgb = patterned(6, 4, GBitmap::RGB);
    GifFixture gif;
    gif.globalMap = {{1, 2, 3}, {4, 5, 6}};
    gif.indices = Bytes(16, 1);
    struct Case {
        const char* path;
        Bytes file;
        GBitmap::BitmapFormat format;
    };
    // The level sizes of the ".dbmc" case, 16 + 8 + 8, must equal its total of 32, or the reader
    // refuses the file.
    const Case cases[] = {
        {"art/a.jpg", writeToMemory([&](Stream& s) { return rgb->saveAsJpeg(s); }), GBitmap::RGB},
        {"art/b.png", writeToMemory([&](Stream& s) { return rgb->savePng(s); }), GBitmap::RGB},
        {"art/c.gif", makeGif(gif), GBitmap::RGB},
        {"art/d.dbmc", makeDbmc(1, 4, 4, 3, {16, 8, 8}, 32), GBitmap::CompressedRGBA},
        {"art/e.dbm", writeToMemory([&](Stream& s) { return rgb->writeDbm(s); }), GBitmap::RGB},
        {"art/f.bmp", writeToMemory([&](Stream& s) { return rgb->writeBmp(s); }), GBitmap::RGB},
        {"art/g.bm8", makeBm8(4, 2, false), GBitmap::Palettized},
    };
    for (const Case& c : cases) {
        working.folder().write(c.path, text(c.file));
    }
    // The signature is intact, so the failure comes from decoding what follows and not from the
    // signature check.
    working.folder().write("art/broken.png", "\x89PNG\r\n\x1a\n-- cut");
    ResManager::get()->scanDirectory("art");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ResourceHandle handle(ResManager::get()->acquire(c.path, false, false));
        // The cast gives null for a missing instance as well as for one of another type, so one
        // assert covers both.
        const GBitmap* bitmap = dynamic_cast<const GBitmap*>(handle.getInstance());
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->internalFormat, c.format);
        // The pictures made from rgb are 6 wide and the others 4.
        EXPECT_GE(bitmap->width, 4u);
    }
    CapturedLog log;
    EXPECT_EQ(ResManager::get()->acquire("art/broken.png", false, false), nullptr);
    EXPECT_EQ(log.containing("error reading PNG file: ").size(), 1u);
    ResManager::destroy();
}
