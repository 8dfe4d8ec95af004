/*
 * Turns a clip description into a NUT file through FFmpeg's own encoders. A video and an audio
 * encoder are opened as the clip needs them, then the header is written, then all pictures, then
 * all sound, and last the trailer. Each frame passes through one helper that encodes it and hands
 * the resulting packets to the muxer. A single success flag runs through these steps: once it is
 * false the later ones are skipped, but the clean-up at the end still runs.
 */
#include "ffmpegFixtures.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Encodes one frame and muxes every packet that is then due. An encoder may give none or several
// packets for a frame, so it is drained until it has no more. A null frame tells the encoder that
// the input is over, which brings out what it still holds.
bool writePackets(AVFormatContext* output, AVCodecContext* codec, AVStream* stream,
                  AVFrame* frame) {
    if (avcodec_send_frame(codec, frame) < 0) {
        return false;
    }
    AVPacket* packet = av_packet_alloc();
    while (avcodec_receive_packet(codec, packet) == 0) {
        // The encoder stamps packets in its own time base, while the muxer may have chosen another
        // for the stream when the header was written.
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        av_interleaved_write_frame(output, packet);
    }
    av_packet_free(&packet);
    return true;
}

AVCodecContext* openEncoder(AVCodecID id, AVFormatContext* output, AVStream** stream,
                            void (*setUp)(AVCodecContext*, const FFmpegClip&),
                            const FFmpegClip& clip) {
    const AVCodec* codec = avcodec_find_encoder(id);
    if (!codec) {
        return nullptr;
    }
    AVCodecContext* context = avcodec_alloc_context3(codec);
    setUp(context, clip);
    // Such formats keep codec headers once in the file header, not in the packets; the flag has to
    // be set before the encoder opens.
    if (output->oformat->flags & AVFMT_GLOBALHEADER) {
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    *stream = avformat_new_stream(output, nullptr);
    // The parameters are copied only after opening, because opening fills in the codec's extra
    // data that the header needs.
    if (avcodec_open2(context, codec, nullptr) < 0 ||
        avcodec_parameters_from_context((*stream)->codecpar, context) < 0) {
        avcodec_free_context(&context);
        return nullptr;
    }
    (*stream)->time_base = context->time_base;
    return context;
}

} // namespace

bool writeFFmpegClip(const std::string& path, const FFmpegClip& clip) {
    AVFormatContext* output = nullptr;
    if (avformat_alloc_output_context2(&output, nullptr, "nut", path.c_str()) < 0) {
        return false;
    }
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    bool ok = true;
    if (!clip.frames.empty()) {
        video = openEncoder(AV_CODEC_ID_MPEG4, output, &videoStream,
                            [](AVCodecContext* c, const FFmpegClip& clip) {
                                c->width = clip.width;
                                c->height = clip.height;
                                // One tick is one picture, so a picture's index serves as its
                                // timestamp.
                                c->time_base = AVRational{1, clip.fps};
                                c->framerate = AVRational{clip.fps, 1};
                                c->pix_fmt = AV_PIX_FMT_YUV420P;
                                c->gop_size = 12;
                                c->max_b_frames = 0;
                            },
                            clip);
        ok = ok && video;
    }
    if (clip.audioSeconds > 0.0f) {
        audio = openEncoder(AV_CODEC_ID_PCM_S16LE, output, &audioStream,
                            [](AVCodecContext* c, const FFmpegClip&) {
                                c->sample_fmt = AV_SAMPLE_FMT_S16;
                                c->sample_rate = 22050;
                                av_channel_layout_default(&c->ch_layout, 1);
                                c->time_base = AVRational{1, 22050};
                            },
                            clip);
        ok = ok && audio;
    }
    ok = ok && avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 &&
         avformat_write_header(output, nullptr) >= 0;
    AVFrame* frame = av_frame_alloc();
    for (size_t i = 0; ok && video && i < clip.frames.size(); ++i) {
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = clip.width;
        frame->height = clip.height;
        av_frame_get_buffer(frame, 0);
        const FFmpegColour& colour = clip.frames[i];
        // Rows are filled one at a time because linesize can be larger than the picture's width.
        for (S32 y = 0; y < clip.height; ++y) {
            std::memset(frame->data[0] + y * frame->linesize[0], colour.y, size_t(clip.width));
        }
        // In 4:2:0 the two colour planes have half the width and half the height: 16 by 8 for a 32
        // by 16 picture.
        for (S32 y = 0; y < clip.height / 2; ++y) {
            std::memset(frame->data[1] + y * frame->linesize[1], colour.u, size_t(clip.width / 2));
            std::memset(frame->data[2] + y * frame->linesize[2], colour.v, size_t(clip.width / 2));
        }
        frame->pts = S64(i);
        ok = writePackets(output, video, videoStream, frame);
        av_frame_unref(frame);
    }
    // For 0.8 seconds this is 17,640 samples: 17 blocks of 1024 and a last one of 232.
    const S32 totalSamples = S32(clip.audioSeconds * 22050.0f);
    for (S32 done = 0; ok && audio && done < totalSamples; done += 1024) {
        frame->format = AV_SAMPLE_FMT_S16;
        frame->sample_rate = 22050;
        av_channel_layout_default(&frame->ch_layout, 1);
        frame->nb_samples = std::min(1024, totalSamples - done);
        av_frame_get_buffer(frame, 0);
        S16* samples = reinterpret_cast<S16*>(frame->data[0]);
        for (S32 i = 0; i < frame->nb_samples; ++i) {
            // A 440 Hz sine; the phase counts from the start of the clip, so blocks join without a
            // jump.
            samples[i] = S16(8000.0 * std::sin((done + i) * 2.0 * 3.14159265 * 440.0 / 22050.0));
        }
        frame->pts = done;
        ok = writePackets(output, audio, audioStream, frame);
        av_frame_unref(frame);
    }
    if (ok && video) {
        writePackets(output, video, videoStream, nullptr);
    }
    if (ok && audio) {
        writePackets(output, audio, audioStream, nullptr);
    }
    if (ok) {
        av_write_trailer(output);
    }
    av_frame_free(&frame);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    // Still null when an encoder failed and the file was never opened.
    if (output->pb) {
        avio_closep(&output->pb);
    }
    avformat_free_context(output);
    return ok;
}
