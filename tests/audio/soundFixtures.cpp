// Making the tests' sound files.
#include "soundFixtures.h"

#include "audio/audioBuffer.h"
#include "content/oggFiles.h"
#include "core/resManager.h"
#include "support/tempDir.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace SoundFixtures {

// Composes sound files as byte strings, from the smallest part upwards: little-endian numbers make
// chunk headers, chunks make a RIFF file, and pcmWav joins them into a whole one. A second path
// lets libavformat write a WAV to a temporary file and reads it back, and a third encodes Ogg
// Vorbis. SoundFolder then puts such bytes where the resource manager can load them.
std::string u16(U32 value) {
    return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

std::string u32(U32 value) {
    return u16(value & 0xFFFF) + u16(value >> 16);
}

std::string chunk(const std::string& tag, const std::string& body, S64 declaredSize) {
    // A negative declaredSize means the true length; any other value, zero included, is written as
    // given, even if it contradicts the body.
    const U32 size =
        declaredSize < 0 ? static_cast<U32>(body.size()) : static_cast<U32>(declaredSize);
    std::string bytes = tag + u32(size) + body;
    // Chunks start at even offsets. The padding byte is not counted in the size, so a body of 5
    // bytes declares 5 and takes up 6.
    if (body.size() % 2) {
        bytes += '\0';
    }
    return bytes;
}

std::string formatBody(U32 formatTag, U32 channels, U32 rate, U32 bits) {
    // Bytes in one sample frame: 16-bit stereo gives 4, and at 44,100 Hz a byte rate of 176,400.
    const U32 blockAlign = channels * (bits / 8);
    return u16(formatTag) + u16(channels) + u32(rate) + u32(rate * blockAlign) + u16(blockAlign) +
           u16(bits);
}

std::string riff(const std::string& chunks, S64 declaredSize) {
    // The extra 4 bytes are the "WAVE" identifier, which the RIFF size covers.
    const U32 size =
        declaredSize < 0 ? static_cast<U32>(chunks.size() + 4) : static_cast<U32>(declaredSize);
    return "RIFF" + u32(size) + "WAVE" + chunks;
}

std::string pcmWav(U32 channels, U32 rate, U32 bits, U32 dataBytes) {
    std::string samples(dataBytes, '\0');
    for (U32 i = 0; i < dataBytes; ++i) {
        samples[i] = static_cast<char>(i * 7);
    }
    return riff(chunk("fmt ", formatBody(1, channels, rate, bits)) + chunk("data", samples));
}

namespace {

// One packet of the whole ramp through the muxer into the file at path.
bool muxWav(const char* path, S32 codecId, U32 channels, U32 rate, U32 frames) {
    AVFormatContext* context = nullptr;
    if (avformat_alloc_output_context2(&context, nullptr, "wav", path) < 0) {
        return false;
    }
    AVStream* stream = avformat_new_stream(context, nullptr);
    AVCodecParameters* parameters = stream->codecpar;
    parameters->codec_type = AVMEDIA_TYPE_AUDIO;
    parameters->codec_id = AVCodecID(codecId);
    parameters->sample_rate = S32(rate);
    av_channel_layout_default(&parameters->ch_layout, S32(channels));
    // The sizes follow from the codec: 24-bit stereo gives a block of 6 bytes and, at 48,000 Hz,
    // 2,304,000 bit/s.
    const S32 sampleBits = av_get_bits_per_sample(parameters->codec_id);
    parameters->bits_per_coded_sample = sampleBits;
    parameters->block_align = sampleBits / 8 * S32(channels);
    parameters->bit_rate = S64(rate) * parameters->block_align * 8;
    // One tick is one sample frame, so the packet's duration below is simply frames.
    stream->time_base = AVRational{1, S32(rate)};
    AVPacket* packet = av_packet_alloc();
    // Each step needs the one before it, and the first failure skips the rest; the cleanup at the
    // end runs either way.
    bool written = avio_open(&context->pb, path, AVIO_FLAG_WRITE) >= 0 &&
                   avformat_write_header(context, nullptr) >= 0 &&
                   av_new_packet(packet, S32(frames) * parameters->block_align) == 0;
    if (written) {
        for (S32 i = 0; i < packet->size; ++i) {
            packet->data[i] = U8(i * 7);
        }
        packet->pts = packet->dts = 0;
        packet->duration = frames;
        written = av_interleaved_write_frame(context, packet) == 0 &&
                  av_write_trailer(context) == 0;
    }
    av_packet_free(&packet);
    // The file is closed first, because avformat_free_context does not close it.
    avio_closep(&context->pb);
    avformat_free_context(context);
    return written;
}

} // namespace

std::string libavWav(S32 codecId, U32 channels, U32 rate, U32 frames) {
    char path[] = "/tmp/libavWavXXXXXX";
    const int file = mkstemp(path);
    if (file < 0) {
        return "";
    }
    // mkstemp is used for its unique name; the muxer opens the path itself.
    close(file);
    const std::string bytes =
        muxWav(path, codecId, channels, rate, frames) ? TempDir::read(path) : std::string();
    unlink(path);
    return bytes;
}

std::string oggVorbis(U32 channels, U32 rate, U32 frames) {
    OggFiles::Sound sound = OggFiles::tone(channels, rate, frames, 440.0f, 0.5f);
    sound.quality = 0.4f;
    return OggFiles::encodeSound(sound);
}

SoundFolder::SoundFolder() {
    // The manager must exist before the create functions can be registered with it. The folder
    // member is built before this body runs and removed after the destructor's body, so it
    // outlives the manager.
    ResManager::create(false);
    registerSoundCreateFunctions(*ResManager::get());
}

SoundFolder::~SoundFolder() {
    ResManager::destroy();
}

void SoundFolder::write(const std::string& path, const std::string& bytes) {
    // The file is on disk before the manager is told of it, under the same relative path.
    mFolder.folder().write(path, bytes);
    ResManager::get()->addFile(path.c_str());
}

} // namespace SoundFixtures
