#include "theoraFixtures.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <memory>

namespace {

void appendPages(ogg_stream_state& stream, std::string& out, bool flush) {
    ogg_page page;
    while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
        out.append(reinterpret_cast<const char*>(page.header), size_t(page.header_len));
        out.append(reinterpret_cast<const char*>(page.body), size_t(page.body_len));
    }
}

struct VorbisEncoder {
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    ogg_stream_state stream;
    ogg_packet headers[3];

    explicit VorbisEncoder(S32 serial) {
        vorbis_info_init(&info);
        vorbis_encode_init_vbr(&info, 1, 22050, 0.1f);
        vorbis_comment_init(&comment);
        vorbis_analysis_init(&dsp, &info);
        vorbis_block_init(&dsp, &block);
        ogg_stream_init(&stream, serial);
        vorbis_analysis_headerout(&dsp, &comment, &headers[0], &headers[1], &headers[2]);
    }
    ~VorbisEncoder() {
        ogg_stream_clear(&stream);
        vorbis_block_clear(&block);
        vorbis_dsp_clear(&dsp);
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }
    void encodeTone(F32 seconds, std::string& out) {
        const S32 total = S32(seconds * 22050.0f);
        for (S32 done = 0; done < total;) {
            const S32 count = std::min(1024, total - done);
            float** buffer = vorbis_analysis_buffer(&dsp, count);
            for (S32 i = 0; i < count; ++i) {
                buffer[0][i] = 0.5f * std::sin(F32(done + i) * 2.0f * 3.14159265f * 440.0f / 22050.0f);
            }
            vorbis_analysis_wrote(&dsp, count);
            done += count;
            drain(out);
        }
        vorbis_analysis_wrote(&dsp, 0);
        drain(out);
        appendPages(stream, out, true);
    }
    void drain(std::string& out) {
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                appendPages(stream, out, false);
            }
        }
    }
};

} // namespace

std::string encodeTheoraClip(const TheoraClip& clip) {
    std::string out;
    std::string audioPages;
    std::unique_ptr<VorbisEncoder> vorbis;
    if (clip.audioSeconds > 0.0f) {
        vorbis = std::make_unique<VorbisEncoder>(2);
    }
    if (clip.frames.empty()) {
        ogg_stream_packetin(&vorbis->stream, &vorbis->headers[0]);
        appendPages(vorbis->stream, out, true);
        ogg_stream_packetin(&vorbis->stream, &vorbis->headers[1]);
        ogg_stream_packetin(&vorbis->stream, &vorbis->headers[2]);
        appendPages(vorbis->stream, out, true);
        vorbis->encodeTone(clip.audioSeconds, out);
        return out;
    }

    th_info info;
    th_info_init(&info);
    info.frame_width = (clip.pictureWidth + 15) & ~15u;
    info.frame_height = (clip.pictureHeight + 15) & ~15u;
    info.pic_width = clip.pictureWidth;
    info.pic_height = clip.pictureHeight;
    info.pic_x = 0;
    info.pic_y = 0;
    info.fps_numerator = clip.fps;
    info.fps_denominator = 1;
    info.aspect_numerator = 1;
    info.aspect_denominator = 1;
    info.colorspace = TH_CS_UNSPECIFIED;
    info.pixel_fmt = TH_PF_420;
    info.quality = 48;
    info.keyframe_granule_shift = 6;
    th_enc_ctx* encoder = th_encode_alloc(&info);
    th_comment comment;
    th_comment_init(&comment);
    for (const std::string& text : clip.comments) {
        th_comment_add(&comment, const_cast<char*>(text.c_str()));
    }
    ogg_stream_state video;
    ogg_stream_init(&video, 1);
    ogg_packet packet;
    // Beginning-of-stream pages first, each alone; then the other headers.
    th_encode_flushheader(encoder, &comment, &packet);
    ogg_stream_packetin(&video, &packet);
    appendPages(video, out, true);
    if (vorbis) {
        ogg_stream_packetin(&vorbis->stream, &vorbis->headers[0]);
        appendPages(vorbis->stream, out, true);
    }
    while (th_encode_flushheader(encoder, &comment, &packet) > 0) {
        ogg_stream_packetin(&video, &packet);
    }
    appendPages(video, out, true);
    if (vorbis) {
        ogg_stream_packetin(&vorbis->stream, &vorbis->headers[1]);
        ogg_stream_packetin(&vorbis->stream, &vorbis->headers[2]);
        appendPages(vorbis->stream, out, true);
    }

    const U32 lumaSize = info.frame_width * info.frame_height;
    std::vector<U8> planes[3] = {std::vector<U8>(lumaSize), std::vector<U8>(lumaSize / 4),
                                 std::vector<U8>(lumaSize / 4)};
    for (size_t f = 0; f < clip.frames.size(); ++f) {
        const TheoraYCbCr& colour = clip.frames[f];
        std::memset(planes[0].data(), colour.y, planes[0].size());
        std::memset(planes[1].data(), colour.cb, planes[1].size());
        std::memset(planes[2].data(), colour.cr, planes[2].size());
        th_ycbcr_buffer buffer;
        for (int p = 0; p < 3; ++p) {
            buffer[p].width = S32(p == 0 ? info.frame_width : info.frame_width / 2);
            buffer[p].height = S32(p == 0 ? info.frame_height : info.frame_height / 2);
            buffer[p].stride = buffer[p].width;
            buffer[p].data = planes[p].data();
        }
        th_encode_ycbcr_in(encoder, buffer);
        const int last = f + 1 == clip.frames.size() ? 1 : 0;
        while (th_encode_packetout(encoder, last, &packet) > 0) {
            ogg_stream_packetin(&video, &packet);
            appendPages(video, out, false);
        }
    }
    appendPages(video, out, true);
    if (vorbis) {
        vorbis->encodeTone(clip.audioSeconds, out);
    }
    ogg_stream_clear(&video);
    th_comment_clear(&comment);
    th_encode_free(encoder);
    th_info_clear(&info);
    return out;
}
