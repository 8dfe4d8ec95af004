// Fuzz target: media files through the FFmpeg decoder: the reader, the video thread's
// picture slot and the sound's decoding (SDL's dummy driver), with the simulation clock
// running the refresh events for a short while before the decoder is closed. Seeds: short
// clips encoded as the media tests encode theirs (the program writes no media).
#include "console/simEvent.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "game/av/avPlayer.h"
#include "game/av/ffmpegFixtures.h"
#include "game/av/ffmpegObject.h"
#include "game/av/videoTexture.h"
#include "platform/platformTime.h"
#include "sim/netObject.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <thread>

namespace {

constexpr U32 ClockSteps = 40;

class FuzzTexture : public VideoTexture {
public:
    bool workerPlay() override { return true; }
    bool workerSeek(F32) override { return true; }
    bool delayedLoad() override { return false; }
    S32 prepareSource() override { return Refused; }
};

AVPlayer& player() {
    static AVPlayer* shared = [] {
        NetObject* object = new NetObject;
        object->addToSim();
        return new AVPlayer(object);
    }();
    return *shared;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSandbox::start();
    static const bool audio = [] {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    }();
    (void)audio;
    FuzzSandbox::writeFile("media.bin", data, size);
    FuzzTexture texture;
    texture.setOwner(&player());
    FFMPEGObject* decoder = new FFMPEGObject("media.bin", &texture, false, false);
    std::thread runner([decoder] { decoder->run(); });
    for (U32 step = 0; step < ClockSteps; ++step) {
        Sim::advanceBy(10);
        sleepMs(1);
    }
    decoder->requestClose();
    runner.join();
    delete decoder;
    Sim::advanceBy(0);
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    FFmpegClip video;
    video.frames = {FFmpegRed, FFmpegBlue, FFmpegRed};
    FFmpegClip both = video;
    both.audioSeconds = 0.1f;
    const std::pair<const char*, const FFmpegClip*> clips[] = {{"video.nut", &video},
                                                               {"videoAndSound.nut", &both}};
    for (const auto& [name, clip] : clips) {
        const std::string path = std::string("seeds/") + name + ".tmp";
        FuzzSandbox::writeFile(path.c_str(), "", 0);
        if (writeFFmpegClip(path, *clip)) {
            seeds.add(name, FuzzSandbox::readFile(path.c_str()));
        }
    }
}
