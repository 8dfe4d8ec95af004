// Fuzz target: Ogg files through the Theora screen's reader: the headers, the decoders,
// video packets converted to RGB and Vorbis samples taken. Seeds: short clips encoded as
// the media tests encode theirs (the program writes no Ogg).
#include "core/memStream.h"
#include "fuzzSeeds.h"
#include "game/av/theoraFixtures.h"
#include "game/av/theoraStreams.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Frames larger than this are decoded but not converted (the screen's frame texture
// refuses them anyway).
constexpr U32 MaxConvertedSide = 512;
constexpr int MaxPackets = 64;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<U8> bytes(data, data + size);
    MemStream stream(static_cast<U32>(bytes.size()), bytes.data(), true, false);
    TheoraStreams streams;
    TheoraMetadata metadata;
    if (!streams.parseHeaders(&stream, metadata) || !streams.openDecoders()) {
        return 0;
    }
    const th_info& info = streams.theoraInfo();
    const U32 width = std::max(info.frame_width, info.pic_width);
    const U32 height = std::max(info.frame_height, info.pic_height);
    std::vector<U8> frame;
    if (width <= MaxConvertedSide && height <= MaxConvertedSide) {
        frame.resize(size_t(width) * height * 3);
    }
    for (int i = 0; i < MaxPackets; ++i) {
        bool granuleKnown = false;
        F64 time = 0.0;
        if (!streams.decodeVideoPacket(granuleKnown, time)) {
            break;
        }
        if (!frame.empty()) {
            streams.writeFrameRGB(frame.data(), width, height, width * 3);
        }
    }
    for (int i = 0; i < MaxPackets; ++i) {
        F32** samples = nullptr;
        const S32 frames = streams.vorbisSamples(&samples);
        if (frames <= 0) {
            break;
        }
        streams.consumeVorbisSamples(frames);
    }
    return 0;
}

FUZZ_SEEDS(seeds) {
    TheoraClip video;
    video.frames = {TheoraRed, TheoraBlue, TheoraRed};
    video.comments = {"ARTIST=Band", "title=Song"};
    seeds.add("video.ogv", encodeTheoraClip(video));
    TheoraClip both = video;
    both.audioSeconds = 0.2f;
    seeds.add("videoAndSound.ogv", encodeTheoraClip(both));
}
