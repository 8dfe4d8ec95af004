// Ogg files: the Theora and Vorbis encoders and the pages they fill.
#include "oggFiles.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace OggFiles {

namespace {

// Both streams share one file and a reader tells their pages apart by serial number, so the two
// must differ.
constexpr S32 TheoraSerial = 1;
constexpr S32 VorbisSerial = 2;

// Moves finished pages from the stream to out. Without flush, libogg gives up a page only once
// enough data has gathered; with flush it closes the page on whatever is queued, which ends a page
// after the headers and leaves nothing behind at the end of a stream.
void appendPages(ogg_stream_state& stream, std::string& out, bool flush) {
    ogg_page page;
    while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
        out.append(reinterpret_cast<const char*>(page.header), size_t(page.header_len));
        out.append(reinterpret_cast<const char*>(page.body), size_t(page.body_len));
    }
}

// Turns one Sound into the pages of a Vorbis stream. The calls must come as writeFirstHeader,
// writeOtherHeaders, writeSamples, once each; the headers are split in two so that encodeVideo can
// place Theora's between them. The Sound is held by reference and must outlive the encoder.
class VorbisEncoder {
public:
    explicit VorbisEncoder(const Sound& sound) : mSound(sound) {
        vorbis_info_init(&mInfo);
        vorbis_encode_init_vbr(&mInfo, long(sound.channels), long(sound.rate), sound.quality);
        vorbis_comment_init(&mComment);
        vorbis_analysis_init(&mDsp, &mInfo);
        vorbis_block_init(&mDsp, &mBlock);
        ogg_stream_init(&mStream, VorbisSerial);
        // The three packets point into memory held by mDsp, so they can be queued later, up to the
        // destructor.
        vorbis_analysis_headerout(&mDsp, &mComment, &mHeaders[0], &mHeaders[1], &mHeaders[2]);
    }
    // Clears in the reverse order of set-up; vorbis_dsp_clear still reads the vorbis_info, so that
    // goes last.
    ~VorbisEncoder() {
        ogg_stream_clear(&mStream);
        vorbis_block_clear(&mBlock);
        vorbis_dsp_clear(&mDsp);
        vorbis_comment_clear(&mComment);
        vorbis_info_clear(&mInfo);
    }
    // A copy would share libvorbis's allocations and free them twice.
    VorbisEncoder(const VorbisEncoder&) = delete;
    VorbisEncoder& operator=(const VorbisEncoder&) = delete;

    // The identification header, which opens the stream on a page of its own.
    void writeFirstHeader(std::string& out) {
        ogg_stream_packetin(&mStream, &mHeaders[0]);
        appendPages(mStream, out, true);
    }
    // The comment and codebook headers. The flush ends their page, because Vorbis audio in Ogg has
    // to begin on a fresh one.
    void writeOtherHeaders(std::string& out) {
        ogg_stream_packetin(&mStream, &mHeaders[1]);
        ogg_stream_packetin(&mStream, &mHeaders[2]);
        appendPages(mStream, out, true);
    }
    // Feeds the sound in runs of at most 1024 frames, so 2500 frames go in as 1024, 1024 and 452.
    // Samples that do not fill a whole last frame are left out.
    void writeSamples(std::string& out) {
        const U32 channels = std::max(1u, mSound.channels);
        const U32 frames = U32(mSound.samples.size() / channels);
        for (U32 done = 0; done < frames;) {
            const U32 count = std::min(1024u, frames - done);
            float** buffers = vorbis_analysis_buffer(&mDsp, int(count));
            for (U32 i = 0; i < count; ++i) {
                for (U32 c = 0; c < channels; ++c) {
                    // libvorbis takes one array per channel: in stereo, frame 3 of channel 1 comes
                    // from samples[7].
                    buffers[c][i] = mSound.samples[size_t(done + i) * channels + c];
                }
            }
            vorbis_analysis_wrote(&mDsp, int(count));
            done += count;
            drain(out);
        }
        // A count of zero tells libvorbis that the sound has ended, so that it releases the
        // remaining blocks and marks the last packet as end of stream.
        vorbis_analysis_wrote(&mDsp, 0);
        drain(out);
        appendPages(mStream, out, true);
    }

private:
    // Takes each block that is ready through analysis and the bitrate manager into packets. It
    // runs after every vorbis_analysis_wrote; a short run may complete no block, and its samples
    // then wait for the next call.
    void drain(std::string& out) {
        while (vorbis_analysis_blockout(&mDsp, &mBlock) == 1) {
            vorbis_analysis(&mBlock, nullptr);
            vorbis_bitrate_addblock(&mBlock);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&mDsp, &packet)) {
                ogg_stream_packetin(&mStream, &packet);
                appendPages(mStream, out, false);
            }
        }
    }

    const Sound& mSound;
    vorbis_info mInfo;
    vorbis_comment mComment;
    vorbis_dsp_state mDsp;
    vorbis_block mBlock;
    ogg_stream_state mStream;
    ogg_packet mHeaders[3];
};

// Turns a Video into the pages of a Theora stream, with the same order of calls as VorbisEncoder:
// first header, other headers, frames. All frames are painted into the one mPicture.
class TheoraEncoder {
public:
    explicit TheoraEncoder(const Video& video) {
        th_info_init(&mInfo);
        // Theora codes whole 16 x 16 macroblocks, so both sides are rounded up: a 30 x 20 picture
        // gets a 32 x 32 frame.
        mInfo.frame_width = (video.pictureWidth + 15) & ~15u;
        mInfo.frame_height = (video.pictureHeight + 15) & ~15u;
        mInfo.pic_width = video.pictureWidth;
        mInfo.pic_height = video.pictureHeight;
        mInfo.pic_x = 0;
        mInfo.pic_y = 0;
        mInfo.fps_numerator = video.fps;
        mInfo.fps_denominator = 1;
        mInfo.aspect_numerator = 1;
        mInfo.aspect_denominator = 1;
        mInfo.colorspace = TH_CS_UNSPECIFIED;
        mInfo.pixel_fmt = TH_PF_420;
        mInfo.quality = video.quality;
        mInfo.keyframe_granule_shift = 6;
        mEncoder = th_encode_alloc(&mInfo);
        th_comment_init(&mComment);
        for (const std::string& text : video.comments) {
            th_comment_add(&mComment, const_cast<char*>(text.c_str()));
        }
        ogg_stream_init(&mStream, TheoraSerial);
        mPicture.width = mInfo.frame_width;
        mPicture.height = mInfo.frame_height;
        // Black with neutral chroma. fill sizes the planes from width and height, so those are set
        // first. Whatever paint leaves untouched keeps this colour, or that of an earlier frame.
        mPicture.fill(16, 128, 128);
    }
    ~TheoraEncoder() {
        ogg_stream_clear(&mStream);
        th_comment_clear(&mComment);
        th_encode_free(mEncoder);
        th_info_clear(&mInfo);
    }
    TheoraEncoder(const TheoraEncoder&) = delete;
    TheoraEncoder& operator=(const TheoraEncoder&) = delete;

    void writeFirstHeader(std::string& out) {
        ogg_packet packet;
        // Successive calls give the headers one by one, the identification header first;
        // writeOtherHeaders carries on from there until none is left.
        th_encode_flushheader(mEncoder, &mComment, &packet);
        ogg_stream_packetin(&mStream, &packet);
        appendPages(mStream, out, true);
    }
    void writeOtherHeaders(std::string& out) {
        ogg_packet packet;
        while (th_encode_flushheader(mEncoder, &mComment, &packet) > 0) {
            ogg_stream_packetin(&mStream, &packet);
        }
        appendPages(mStream, out, true);
    }
    void writeFrames(const Video& video, std::string& out) {
        for (U32 f = 0; f < video.frameCount; ++f) {
            if (video.paint) {
                video.paint(f, mPicture);
            }
            th_ycbcr_buffer buffer;
            std::vector<U8>* planes[3] = {&mPicture.y, &mPicture.cb, &mPicture.cr};
            for (int p = 0; p < 3; ++p) {
                // The planes have no row padding, so stride equals width. For a 32 x 32 frame the
                // chroma planes are 16 x 16.
                buffer[p].width = S32(p == 0 ? mPicture.width : mPicture.width / 2);
                buffer[p].height = S32(p == 0 ? mPicture.height : mPicture.height / 2);
                buffer[p].stride = buffer[p].width;
                buffer[p].data = planes[p]->data();
            }
            th_encode_ycbcr_in(mEncoder, buffer);
            // The encoder must be told on the final frame itself, so that its packet carries the
            // end-of-stream mark.
            const int last = f + 1 == video.frameCount ? 1 : 0;
            ogg_packet packet;
            while (th_encode_packetout(mEncoder, last, &packet) > 0) {
                ogg_stream_packetin(&mStream, &packet);
                appendPages(mStream, out, false);
            }
        }
        appendPages(mStream, out, true);
    }

private:
    th_info mInfo;
    th_enc_ctx* mEncoder = nullptr;
    th_comment mComment;
    ogg_stream_state mStream;
    Picture mPicture;
};

} // namespace

// Sizes the planes as well as painting them: at 32 x 32, 1024 luma bytes and 256 for each chroma
// plane.
void Picture::fill(U8 luma, U8 blue, U8 red) {
    y.assign(size_t(width) * height, luma);
    cb.assign(size_t(width / 2) * (height / 2), blue);
    cr.assign(size_t(width / 2) * (height / 2), red);
}

Sound tone(U32 channels, U32 rate, U32 frames, F32 frequencyHz, F32 amplitude) {
    Sound sound;
    sound.channels = channels;
    sound.rate = rate;
    sound.samples.resize(size_t(frames) * channels);
    for (U32 i = 0; i < frames; ++i) {
        // One turn is 2 pi, so a tone of 441 Hz at a rate of 22,050 repeats every 50 frames,
        // starting from zero.
        const F32 value = amplitude * std::sin(6.2831853f * frequencyHz * F32(i) / F32(rate));
        for (U32 c = 0; c < channels; ++c) {
            sound.samples[size_t(i) * channels + c] = value;
        }
    }
    return sound;
}

std::string encodeVideo(const Video& video, const Sound* sound) {
    std::string out;
    TheoraEncoder theora(video);
    std::unique_ptr<VorbisEncoder> vorbis;
    if (sound) {
        vorbis = std::make_unique<VorbisEncoder>(*sound);
    }
    // Ogg wants the beginning-of-stream pages of all streams ahead of any other page, hence the
    // alternation between the two encoders.
    theora.writeFirstHeader(out);
    if (vorbis) {
        vorbis->writeFirstHeader(out);
    }
    theora.writeOtherHeaders(out);
    if (vorbis) {
        vorbis->writeOtherHeaders(out);
    }
    theora.writeFrames(video, out);
    if (vorbis) {
        vorbis->writeSamples(out);
    }
    return out;
}

std::string encodeSound(const Sound& sound) {
    std::string out;
    VorbisEncoder vorbis(sound);
    vorbis.writeFirstHeader(out);
    vorbis.writeOtherHeaders(out);
    vorbis.writeSamples(out);
    return out;
}

} // namespace OggFiles
