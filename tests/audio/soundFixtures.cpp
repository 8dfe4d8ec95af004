// Making the tests' sound files.
#include "soundFixtures.h"

#include "audio/audioBuffer.h"
#include "core/resManager.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdlib>

namespace SoundFixtures {

std::string u16(U32 value) {
    return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

std::string u32(U32 value) {
    return u16(value & 0xFFFF) + u16(value >> 16);
}

std::string chunk(const std::string& tag, const std::string& body, S64 declaredSize) {
    const U32 size =
        declaredSize < 0 ? static_cast<U32>(body.size()) : static_cast<U32>(declaredSize);
    std::string bytes = tag + u32(size) + body;
    if (body.size() % 2) {
        bytes += '\0';
    }
    return bytes;
}

std::string formatBody(U32 formatTag, U32 channels, U32 rate, U32 bits) {
    const U32 blockAlign = channels * (bits / 8);
    return u16(formatTag) + u16(channels) + u32(rate) + u32(rate * blockAlign) + u16(blockAlign) +
           u16(bits);
}

std::string riff(const std::string& chunks, S64 declaredSize) {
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

void appendPage(std::string& out, const ogg_page& page) {
    out.append(reinterpret_cast<const char*>(page.header), page.header_len);
    out.append(reinterpret_cast<const char*>(page.body), page.body_len);
}

// Moves every packet the encoder has ready into the stream and its pages into out.
void drainEncoder(vorbis_dsp_state& dsp, vorbis_block& block, ogg_stream_state& stream,
                  std::string& out) {
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
        vorbis_analysis(&block, nullptr);
        vorbis_bitrate_addblock(&block);
        ogg_packet packet;
        while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
            ogg_stream_packetin(&stream, &packet);
            ogg_page page;
            while (ogg_stream_pageout(&stream, &page)) {
                appendPage(out, page);
            }
        }
    }
}

} // namespace

std::string oggVorbis(U32 channels, U32 rate, U32 frames) {
    vorbis_info info;
    vorbis_info_init(&info);
    vorbis_encode_init_vbr(&info, static_cast<long>(channels), static_cast<long>(rate), 0.4f);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 12345);

    std::string out;
    ogg_packet header;
    ogg_packet commentHeader;
    ogg_packet codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page)) {
        appendPage(out, page);
    }
    const U32 pieceFrames = 1024;
    for (U32 done = 0; done < frames; done += pieceFrames) {
        const U32 count = frames - done < pieceFrames ? frames - done : pieceFrames;
        float** buffers = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
        for (U32 c = 0; c < channels; ++c) {
            for (U32 i = 0; i < count; ++i) {
                buffers[c][i] = 0.5f * std::sin(6.2831853f * 440.0f * (done + i) / rate);
            }
        }
        vorbis_analysis_wrote(&dsp, static_cast<int>(count));
        drainEncoder(dsp, block, stream, out);
    }
    vorbis_analysis_wrote(&dsp, 0);
    drainEncoder(dsp, block, stream, out);
    while (ogg_stream_flush(&stream, &page)) {
        appendPage(out, page);
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

SoundFolder::SoundFolder() {
    ResManager::create(false);
    ResManager::get()->setCreateFunction(".wav", constructWavResource);
    ResManager::get()->setCreateFunction(".ogg", constructOggResource);
}

SoundFolder::~SoundFolder() {
    ResManager::destroy();
}

void SoundFolder::write(const std::string& path, const std::string& bytes) {
    mFolder.folder().write(path, bytes);
    ResManager::get()->addFile(path.c_str());
}

} // namespace SoundFixtures
