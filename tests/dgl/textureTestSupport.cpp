// The texture tests' GL context, working folder, resource manager and recorders.
#include "textureTestSupport.h"

#include "core/fileStream.h"
#include "core/resManager.h"
#include "dgl/textureDownloader.h"
#include "dgl/tiledTexture.h"
#include "platform/glCapabilities.h"
#include "platform/platformFileSystem.h"
#include "support/offscreenGL.h"

#include <filesystem>

namespace {

// Builds the ground a texture test stands on and takes it away again. SetUp creates the resource
// manager, registers the bitmap readers from this table by extension, starts the texture manager
// with fixed preferences and writes the two fallback pictures, in that order. The read-back
// helpers bind the texture they ask about and leave it bound. A GLTextureCalls swaps three
// pointers of the GL entry table for the record functions, which note the call through gRecorder
// and pass it on to the driver.
const struct {
    const char* extension;
    ResourceCreateFunction function;
} CreateFunctions[] = {
    {".jpg", constructBitmapJPEG},  {".png", constructBitmapPNG}, {".gif", constructBitmapGIF},
    {".dbmc", constructBitmapDBMC}, {".dbm", constructBitmapDBM}, {".bmp", constructBitmapBMP},
    {".bm8", constructBitmapBM8},
};

// The length is tested first because the subtraction is unsigned: "a" against ".png" would wrap to
// a huge position, and compare would throw.
bool endsWith(const std::string& text, const char* ending) {
    const std::string tail(ending);
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The entry table holds plain functions with no user argument, so they reach the recorder through
// this pointer. It is set only while a recorder lives, and two must not overlap, since the
// destructor clears it.
GLTextureCalls* gRecorder = nullptr;

void recordGen(GLsizei n, GLuint* names) {
    // Counts names, not calls: one call asking for three adds three.
    gRecorder->generated += U32(n);
    // Goes through driverPointer because activePointer is this very function while recording, and
    // calling that would never end.
    gGLEntries.glGenTextures.driverPointer(n, names);
}

void recordDelete(GLsizei n, const GLuint* names) {
    // The names are copied into a list of their own, so a test can tell one call with six names
    // from six calls.
    gRecorder->deletions.emplace_back(names, names + n);
    gGLEntries.glDeleteTextures.driverPointer(n, names);
}

void recordTexImage(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                    GLint border, GLenum format, GLenum type, const GLvoid* pixels) {
    gRecorder->uploads.push_back({target, level, width, height});
    gGLEntries.glTexImage2D.driverPointer(target, level, internalFormat, width, height, border,
                                          format, type, pixels);
}

} // namespace

std::unique_ptr<GBitmap> solid(U32 width, U32 height, GBitmap::BitmapFormat format,
                               const ColorI& color) {
    // The false leaves the bitmap with level 0 alone; a test that needs more calls buildMipChain
    // on the result.
    auto bitmap = std::make_unique<GBitmap>(width, height, false, format);
    for (U32 y = 0; y < height; ++y) {
        for (U32 x = 0; x < width; ++x) {
            bitmap->writePixel(x, y, color);
        }
    }
    return bitmap;
}

// ---- The GL context ------------------------------------------------------------------------

void TextureTest::SetUpTestSuite() {
    // Runs once per suite, so it runs again for a fixture derived from this one. The context stays
    // open in between, as nothing but closeGLContext closes it here.
    ASSERT_TRUE(openOffscreenGL(320, 240));
}

void TextureTest::closeGLContext() {
    closeOffscreenGL();
}

// ---- Each test -----------------------------------------------------------------------------

void TextureTest::SetUp() {
    ResManager::create(false);
    for (const auto& create : CreateFunctions) {
        ResManager::get()->setCreateFunction(create.extension, create.function);
    }
    TextureManager::init();
    // World textures load at once; the delayed-loading tests turn it back on.
    TextureManager::smPreferences.delayLoadTextures = false;
    // These are statics and outlast a test, so they are put back here; otherwise a reduction set
    // by one test would shrink the textures of the next.
    TextureManager::smMipReduction = 0;
    TextureManager::smSkyMipReduction = 0;
    TextureManager::smInteriorMipReduction = 0;
    TextureManager::smSmallTexturesMode = TextureManager::SmallNever;
    addSolid(TextureManager::BlankPicture + std::string(".png"), 4, 4, ColorI(255, 255, 255, 255));
    addSolid("platform/client/ui/no_texture.jpg", 8, 8, ColorI(255, 0, 255, 255));
}

void TextureTest::TearDown() {
    // The texture manager goes while the resource manager still exists, the reverse of SetUp. The
    // purge empties the shared downloader, so the next test counts from zero.
    TextureManager::shutdown();
    TextureDownloader::instance()->purge();
    ResManager::destroy();
}

void TextureTest::addPicture(const std::string& path, const GBitmap& picture) {
    std::error_code ignored;
    // The error is dropped because a folder that could not be made shows up in the open just
    // below.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    FileStream stream;
    // A failed ASSERT returns from this helper alone; the calling test records the failure and
    // carries on.
    ASSERT_TRUE(stream.open(path.c_str(), File::Write)) << path;
    bool written = false;
    if (endsWith(path, ".png")) {
        written = picture.savePng(stream);
    } else if (endsWith(path, ".jpg")) {
        written = picture.saveAsJpeg(stream);
    } else {
        written = picture.writeDbm(stream);
    }
    // The stream is closed before the file is registered, so the resource manager meets a complete
    // file.
    ASSERT_TRUE(written && stream.close()) << path;
    ResManager::get()->addFile(path.c_str());
}

void TextureTest::addSolid(const std::string& path, U32 width, U32 height, const ColorI& color) {
    addPicture(path, *solid(width, height, GBitmap::RGB, color));
}

void TextureTest::removeFile(const std::string& path) {
    deleteFile(path.c_str());
    ResManager::get()->removeFile(path.c_str());
    // Resources already loaded have to go as well, not just the file and its registration.
    ResManager::get()->purgeAll();
}

U32 TextureTest::entryCount() {
    U32 count = 0;
    for (TextureEntry* entry = TextureManager::firstEntry(); entry; entry = entry->next) {
        ++count;
    }
    return count;
}

// ---- Read-backs ----------------------------------------------------------------------------

GLint levelParameter(U32 glName, U32 level, GLenum name) {
    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, glName);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, GLint(level), name, &value);
    return value;
}

GLint textureParameter(U32 glName, GLenum name) {
    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, glName);
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

Pixels readLevel(U32 glName, U32 level, GLenum format) {
    const GLint width = levelParameter(glName, level, GL_TEXTURE_WIDTH);
    const GLint height = levelParameter(glName, level, GL_TEXTURE_HEIGHT);
    const U32 channels = format == GL_RGBA ? 4 : format == GL_RGB ? 3 : 1;
    Pixels pixels(size_t(width) * size_t(height) * channels);
    // GL pads rows to four bytes by default: a row of three RGB texels would take 12 bytes instead
    // of 9 and overrun the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Reads the texture that levelParameter left bound. A level that does not exist has width 0
    // and gives an empty result.
    glGetTexImage(GL_TEXTURE_2D, GLint(level), format, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

ColorI texel(U32 glName, U32 x, U32 y) {
    const GLint width = levelParameter(glName, 0, GL_TEXTURE_WIDTH);
    const Pixels pixels = readLevel(glName, 0);
    const size_t at = (size_t(y) * size_t(width) + x) * 4;
    // Catches a texture with no level 0 as well as a row past the end. In a 4 x 4 texture, (1, 2)
    // starts at (2 x 4 + 1) x 4 = 36 of 64 bytes.
    if (at + 4 > pixels.size()) {
        return ColorI();
    }
    return ColorI(pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]);
}

// ---- Recorder ------------------------------------------------------------------------------

GLTextureCalls::GLTextureCalls()
    : mGen(gGLEntries.glGenTextures.activePointer),
      mDelete(gGLEntries.glDeleteTextures.activePointer),
      mTexImage(gGLEntries.glTexImage2D.activePointer) {
    // Set before the pointers change, since the record functions use it without a check; the
    // destructor undoes both in the opposite order.
    gRecorder = this;
    gGLEntries.glGenTextures.activePointer = recordGen;
    gGLEntries.glDeleteTextures.activePointer = recordDelete;
    gGLEntries.glTexImage2D.activePointer = recordTexImage;
}

GLTextureCalls::~GLTextureCalls() {
    gGLEntries.glGenTextures.activePointer = mGen;
    gGLEntries.glDeleteTextures.activePointer = mDelete;
    gGLEntries.glTexImage2D.activePointer = mTexImage;
    gRecorder = nullptr;
}
