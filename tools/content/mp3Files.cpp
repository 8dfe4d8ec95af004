// MP3 audio through LAME.
#include "mp3Files.h"

#include <lame/lame.h>

namespace Mp3Files {

// Each way out once lame_init has succeeded closes the encoder, and every failure ends in an empty
// string.
std::string encodeStereo(const std::vector<S16>& samples, U32 rate, U32 kbps) {
    lame_global_flags* lame = lame_init();
    if (!lame) {
        return std::string();
    }
    lame_set_in_samplerate(lame, int(rate));
    lame_set_out_samplerate(lame, int(rate));
    lame_set_num_channels(lame, 2);
    lame_set_brate(lame, int(kbps));
    lame_set_bWriteVbrTag(lame, 0);
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        return std::string();
    }
    // LAME counts samples per channel: 88,200 interleaved values make 44,100 frames. An odd last
    // value is dropped.
    const int frames = int(samples.size() / 2);
    // LAME's own bound for its output: 1.25 x the samples + 7,200 bytes, and the flush.
    std::vector<unsigned char> output(size_t(frames) * 5 / 4 + 7200 + 16384);
    int size = lame_encode_buffer_interleaved(lame, const_cast<short*>(samples.data()), frames,
                                              output.data(), int(output.size()));
    if (size >= 0) {
        // LAME holds back a partly filled frame until the flush, which writes behind the bytes
        // already there. A negative result replaces size, so one check below covers both calls.
        const int flushed =
            lame_encode_flush(lame, output.data() + size, int(output.size()) - size);
        size = flushed < 0 ? flushed : size + flushed;
    }
    lame_close(lame);
    if (size < 0) {
        return std::string();
    }
    return std::string(reinterpret_cast<const char*>(output.data()), size_t(size));
}

} // namespace Mp3Files
