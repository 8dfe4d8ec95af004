// Fuzz target: Ogg Vorbis files through the decoder that sound buffers and Vorbis streams
// use, decoded whole and, in chunks, with a rewind.
#include "audio/audioBuffer.h"
#include "audio/oggVorbisDecoder.h"
#include "audio/soundData.h"
#include "core/memStream.h"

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
