// Fuzz target: Ogg Vorbis files through the decoder that sound buffers and Vorbis streams
// use, decoded whole and, in chunks, with a rewind. Seeds: short tones encoded with
// libvorbisenc as the sound tests encode theirs (the program writes no Ogg).
#include "audio/audioBuffer.h"
#include "audio/oggVorbisDecoder.h"
#include "audio/soundFixtures.h"
#include "audio/soundData.h"
#include "core/memStream.h"
#include "fuzzSeeds.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<U8> bytes(data, data + size);
    {
        MemStream stream(static_cast<U32>(bytes.size()), bytes.data(), true, false);
        SoundData sound;
        decodeOggSound(stream, sound);
    }
    MemStream stream(static_cast<U32>(bytes.size()), bytes.data(), true, false);
    OggVorbisDecoder decoder;
    if (decoder.open(stream)) {
        static U8 chunk[32768];
        decoder.decode(chunk, sizeof(chunk));
        decoder.rewind();
        decoder.decode(chunk, sizeof(chunk));
        decoder.seekToSeconds(decoder.totalSeconds() / 2);
        decoder.decode(chunk, sizeof(chunk));
    }
    return 0;
}

FUZZ_SEEDS(seeds) {
    seeds.add("mono.ogg", SoundFixtures::oggVorbis(1, 11025, 2000));
    seeds.add("stereo.ogg", SoundFixtures::oggVorbis(2, 22050, 5000));
}
