// Texture manager speed on Mesa without a screen: 10,000 binds of textures that exist (one
// bucket walk and a hold each), and rebuilding 2,000 mesh textures read from files after a
// lost rendering context (zombify and resurrect).
#include "textureWorld.h"

#include "console/consoleStartup.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "dgl/gBitmap.h"
#include "dgl/textureHandle.h"
#include "dgl/textureManager.h"
#include "platform/gameInterface.h"
#include "platform/glEntryTable.h"
#include "platform/platformVideo.h"
#include "platform/platformWindow.h"
#include "platformLinux/openGLDevice.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Measures finding textures by name and rebuilding them after the rendering context is lost. A
// single TextureWorld sets up the console, video device, resource manager and texture manager, and
// writes the picture files that the rebuild reads. It is made on the first call to world(), and
// textureWorldReady offers the same instance to the other drawing benchmarks. Both benchmarks hold
// handles to their textures throughout the timed loop, so that the textures stay alive.
constexpr int BoundTextures = 10000;
constexpr int FileTextures = 2000;

GBitmap* smallPicture(U8 shade) {
    GBitmap* picture = new GBitmap(16, 16, false, GBitmap::RGB);
    for (U32 i = 0; i < picture->byteSize; ++i) {
        // The sum wraps at 256, so a shade of 250 gives 4 at byte 10. The caller receives a
        // heap-allocated bitmap.
        picture->pixels[i] = U8(shade + i);
    }
    return picture;
}

// The console, a GL context, the resource manager and 2,000 picture files in a temporary
// working folder, made once and removed at the end.
class TextureWorld {
public:
    TextureWorld() {
        const char* argv[] = {"Environment"};
        Con::startUp(1, argv);
        std::string pattern = (std::filesystem::temp_directory_path() / "texbench-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs a writable buffer and not a
        // constant string.
        mRoot = mkdtemp(pattern.data());
        mPrevious = std::filesystem::current_path();
        std::filesystem::current_path(mRoot);
        // SDL reads this when its video starts, so it has to be set before the platform and device
        // are initialised.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        initWindowsPlatform(*GameInterface::get());
        Video::addDevice(OpenGLDevice::create());
        mReady = Video::selectDevice("OpenGL", 320, 240, 32, false);
        ResManager::create(false);
        ResManager::get()->setCreateFunction(".png", constructBitmapPNG);
        TextureManager::init();
        std::filesystem::create_directories("art");
        for (int i = 0; i < FileTextures; ++i) {
            // The stored name has no extension while the file does: textures are requested as
            // "art/t7" and read from "art/t7.png".
            mFiles.push_back("art/t" + std::to_string(i));
            GBitmap* picture = smallPicture(U8(i));
            FileStream stream;
            const std::string path = mFiles.back() + ".png";
            // The chain stops at the first failure, and once mReady is false the remaining files
            // are not opened. The bitmap is deleted either way.
            mReady = mReady && stream.open(path.c_str(), File::Write) && picture->savePng(stream) &&
                     stream.close();
            delete picture;
        }
        // Runs after the files are written, because a scan finds just what is in the folder at
        // that moment.
        ResManager::get()->scanDirectory("art");
    }
    ~TextureWorld() {
        // Taken down in reverse: textures go before the resources and GL libraries beneath them,
        // and the working folder is left before it is removed.
        TextureManager::shutdown();
        ResManager::destroy();
        shutdownWindowsPlatform();
        GLEntryTable::unloadLibraries();
        GameInterface::destroy();
        std::filesystem::current_path(mPrevious);
        std::error_code ignored;
        // The error code overload reports a failed removal instead of throwing out of a
        // destructor.
        std::filesystem::remove_all(mRoot, ignored);
        Con::stopConsole();
    }

    bool ready() const { return mReady; }
    const std::vector<std::string>& files() const { return mFiles; }

private:
    std::filesystem::path mRoot;
    std::filesystem::path mPrevious;
    std::vector<std::string> mFiles;
    bool mReady = false;
};

TextureWorld& world() {
    static TextureWorld instance;
    return instance;
}

} // namespace

// Stands outside the unnamed namespace so that the other benchmarks can link to it.
bool textureWorldReady() {
    return world().ready();
}

namespace {

void BM_BindExistingTextures(benchmark::State& state) {
    if (!world().ready()) {
        state.SkipWithError("no GL context");
        return;
    }
    std::vector<std::string> names;
    // These handles keep the textures in existence, so the timed lookups find them by name.
    // Without them each lookup would have no bitmap to return to.
    std::vector<TextureHandle> owners;
    owners.reserve(BoundTextures);
    for (int i = 0; i < BoundTextures; ++i) {
        names.push_back("ui/bound" + std::to_string(i));
        owners.emplace_back(names.back().c_str(), smallPicture(U8(i)), KindBitmap);
    }
    for (auto _ : state) {
        for (const std::string& name : names) {
            // The handle is dropped at the end of each pass, so the time includes both taking and
            // releasing a hold.
            TextureHandle handle(name.c_str());
            benchmark::DoNotOptimize(handle.glName());
        }
    }
    state.SetItemsProcessed(state.iterations() * BoundTextures);
}
BENCHMARK(BM_BindExistingTextures)->Unit(benchmark::kMillisecond);

void BM_ResurrectMeshTextures(benchmark::State& state) {
    if (!world().ready()) {
        state.SkipWithError("no GL context or files");
        return;
    }
    std::vector<TextureHandle> textures;
    textures.reserve(FileTextures);
    for (const std::string& file : world().files()) {
        textures.emplace_back(file.c_str(), KindMesh);
    }
    for (auto _ : state) {
        // The two calls belong together: the first gives up the GL textures and the second makes
        // them again, so each pass ends ready for the next.
        TextureManager::zombify();
        TextureManager::resurrect();
    }
    state.SetItemsProcessed(state.iterations() * FileTextures);
}
BENCHMARK(BM_ResurrectMeshTextures)->Unit(benchmark::kMillisecond);

} // namespace
