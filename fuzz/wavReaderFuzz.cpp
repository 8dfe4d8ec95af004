// Fuzz target: WAV files through the RIFF chunk walk and the whole-file reader that sound
// buffers and WAV streams use. Seeds: PCM files of the sound tests' own making (the program
// writes no WAV).
#include "audio/soundData.h"
#include "audio/soundFixtures.h"
#include "audio/wavFile.h"
#include "core/memStream.h"
#include "fuzzSeeds.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<U8> bytes(data, data + size);
    MemStream stream(static_cast<U32>(bytes.size()), bytes.data(), true, false);
    SoundData sound;
    if (readWavSound(stream, sound) && sound.size() > bytes.size()) {
        __builtin_trap();
    }
    WavLayout layout;
    if (findWavLayout(stream, layout) &&
        static_cast<U64>(layout.dataStart) + layout.dataSize > bytes.size()) {
        __builtin_trap();
    }
    return 0;
}

FUZZ_SEEDS(seeds) {
    seeds.add("mono8.wav", SoundFixtures::pcmWav(1, 11025, 8, 300));
    seeds.add("stereo16.wav", SoundFixtures::pcmWav(2, 22050, 16, 1024));
}
