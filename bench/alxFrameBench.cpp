// The audio core's per-frame update with every mixer slot busy and 200 looping sounds
// waiting for one, on OpenAL Soft playing into no sound card.
#include "audio/audio.h"
#include "audio/audioBuffer.h"
#include "audio/soundSettings.h"
#include "core/resManager.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int BusySlots = 16;
constexpr int WaitingLoops = 200;

std::string u32Bytes(U32 value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return bytes;
}

// One second of 16-bit mono silence at 22,050 Hz.
std::string silentWav() {
    const U32 dataBytes = 44100;
    const std::string format = std::string("\x01\x00\x01\x00", 4) + u32Bytes(22050) +
                               u32Bytes(44100) + std::string("\x02\x00\x10\x00", 4);
    return "RIFF" + u32Bytes(4 + 8 + 16 + 8 + dataBytes) + "WAVEfmt " + u32Bytes(16) + format +
           "data" + u32Bytes(dataBytes) + std::string(dataBytes, '\0');
}

// The working folder with the sound, the resource manager and the audio layer, and the
// sounds: loud loops in every slot, quieter ones waiting.
class BusyMixer {
public:
    BusyMixer() {
        setenv("ALSOFT_DRIVERS", "null", 1);
        std::string pattern = (std::filesystem::temp_directory_path() / "alxbench-XXXXXX").string();
        mRoot = mkdtemp(pattern.data());
        mPrevious = std::filesystem::current_path();
        std::filesystem::current_path(mRoot);
        std::filesystem::create_directories("sounds");
        if (FILE* out = std::fopen("sounds/loop.wav", "wb")) {
            const std::string bytes = silentWav();
            std::fwrite(bytes.data(), 1, bytes.size(), out);
            std::fclose(out);
        }
        ResManager::create(false);
        ResManager::get()->setCreateFunction(".wav", constructWavResource);
        ResManager::get()->addFile("sounds/loop.wav");
        mRunning = audioStartup();
        SoundSettings loop;
        loop.isLooping = true;
        for (int i = 0; i < BusySlots + WaitingLoops; ++i) {
            loop.volume = i < BusySlots ? 1.0f : 0.5f;
            alxPlay(alxCreateSource(&loop, "sounds/loop.wav"));
        }
    }
    ~BusyMixer() {
        audioShutdown();
        ResManager::destroy();
        std::filesystem::current_path(mPrevious);
        std::filesystem::remove_all(mRoot);
    }
    bool running() const { return mRunning; }

private:
    std::string mRoot;
    std::filesystem::path mPrevious;
    bool mRunning = false;
};

void BM_AlxProcessFrameBusy(benchmark::State& state) {
    BusyMixer mixer;
    if (!mixer.running()) {
        state.SkipWithError("no OpenAL device");
        return;
    }
    for (auto _ : state) {
        alxProcessFrame();
    }
}
BENCHMARK(BM_AlxProcessFrameBusy);

} // namespace
