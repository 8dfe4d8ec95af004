// Fuzz target: bytes as a media screen's ghost update, read into a ghost: the quad's
// transform, scale, picture name and colour, then the screen's full settings or its sync
// flag and media name. Seeds: updates written by VideoRenderer::packUpdate.
#include "core/bitStream.h"
#include "dgl/textureManager.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "game/av/videoRenderer.h"
#include "ghostUpdates.h"

#include <cstddef>
#include <cstdint>

namespace {

void startTextures() {
    static const bool started = (TextureManager::init(), true);
    (void)started;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > BitStream::PacketSizeBytes) {
        return 0;
    }
    FuzzSandbox::start();
    startTextures();
    VideoRenderer ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    readUpdate(ghost, data, size);
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    VideoRenderer screen;
    Matrix44F transform;
    transform.setColumn(3, Point3F(1.0f, 2.0f, 3.0f));
    screen.setTransform(transform);
    screen.setTextureFile("screens/still");
    screen.setColour(ColorF(1.0f, 0.5f, 0.25f, 1.0f));
    screen.setMediaFile("http://media.test/clip.ogv");
    screen.setTitle("Title");
    screen.setSync(true);
    seeds.add("full.bin", packedUpdate(screen, 0xFFFFFFFFu));
    seeds.add("media.bin", packedUpdate(screen, VideoRenderer::MediaFileMask));
    seeds.add("sync.bin", packedUpdate(screen, VideoRenderer::SyncMask));
    seeds.add("quad.bin",
              packedUpdate(screen, QuadRenderer::TransformMask | QuadRenderer::PictureMask));
}
