// FFMPEGObject: opening the input and its streams, the reader, the video thread and the
// picture slot, the paced refresh and the sound.
#include "game/av/ffmpegObject.h"

#include "console/consoleFunctions.h"
#include "console/simEvent.h"
#include "core/log.h"
#include "dgl/gBitmap.h"
#include "game/av/avPlayer.h"
#include "game/av/mediaAddress.h"
#include "game/av/videoTexture.h"
#include "game/net/tlsAuthorities.h"
#include "platform/platformThread.h"
#include "platform/platformTime.h"
#include "sim/netObject.h"

#include <SDL.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/time.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <set>

namespace {

// Raised together with mAborted wherever a decoder is stopped, and lowered again by run alone,
// just before its reader starts.
std::atomic<bool> gInterrupt{false};
// Shared by the sound of every decoder and read at each audio callback, so a change is heard from
// the next block on. 128 is SDL's full volume.
std::atomic<S32> gMixLevel{128};

// The events reach a decoder only while it is alive: the set and the pending sequence
// numbers change under this lock.
Mutex gEventMutex;
// Events carry a bare decoder pointer. Membership here is what tells process that the pointer may
// still be used.
std::set<FFMPEGObject*> gLiveDecoders;

constexpr U32 MediaLog = Con::LogSystem::Media;

// FFmpeg polls this during blocking input calls. A nonzero result makes the call give up with an
// error, so closing need not wait for a slow server.
int interruptCallback(void*) {
    return gInterrupt.load() ? 1 : 0;
}

// What FFmpeg may open for a checked address, also where a demuxer or a protocol opens
// more: a local file opens files alone; a web address opens http over tcp, with tls (and
// https) only beneath it, for a redirect to https or a stream's https parts, and the peer
// verified against the authorities.
AVDictionary* openOptions(const MediaAddress& media) {
    // The caller owns the returned dictionary and must free it.
    AVDictionary* options = nullptr;
    if (media.source == MediaSource::Local) {
        av_dict_set(&options, "protocol_whitelist", "file", 0);
        return options;
    }
    av_dict_set(&options, "protocol_whitelist", "http,tcp,tls,https", 0);
    av_dict_set(&options, "tls_verify", "1", 0);
    const std::string authorities = tlsAuthorityFile();
    if (!authorities.empty()) {
        av_dict_set(&options, "ca_file", authorities.c_str(), 0);
    }
    return options;
}

// A relative clock, so only differences between two readings mean anything.
F64 nowSeconds() {
    return F64(av_gettime_relative()) / 1000000.0;
}

void waitMs(U32 ms) {
    sleepMs(ms);
}

// Brings a decoder's request onto the main thread at a simulation time. A resize works on the
// texture right there, while a refresh merely posts a message, so that the picture work runs on
// the decoder's own queue thread.
class RefreshEvent : public SimEvent {
public:
    RefreshEvent(FFMPEGObject* decoder, bool resize) : mDecoder(decoder), mResize(resize) {}
    void process(SimObject*) override {
        // Held for the whole run of the event: the destructor must take the same lock to leave the
        // set, so the decoder cannot go away between the lookup and the calls.
        ScopedMutexLock lock(gEventMutex);
        if (gLiveDecoders.count(mDecoder)) {
            // The sequence number is cleared before the work, so the destructor does not cancel an
            // event that has already run and the next refresh can be queued.
            mDecoder->eventRan(!mResize);
            if (mResize) {
                mDecoder->resizeTexture();
            } else {
                mDecoder->postMessage(FFMPEGObject::MsgRefreshDue, mDecoder);
            }
        }
    }

private:
    FFMPEGObject* mDecoder;
    bool mResize;
};

// Interleaved signed 16-bit samples of the frame's first one or two channels.
U32 convertSamples(const AVFrame* frame, S32 outChannels, U8* out, U32 room) {
    const S32 inChannels = frame->ch_layout.nb_channels;
    // Limits the frame to what fits into the buffer and drops the rest. Stereo takes 4 bytes per
    // sample pair, so 288000 bytes hold 72000 pairs.
    const S32 samples = std::min(frame->nb_samples, S32(room / (2 * outChannels)));
    S16* target = reinterpret_cast<S16*>(out);
    const AVSampleFormat format = AVSampleFormat(frame->format);
    const bool planar = av_sample_fmt_is_planar(format);
    for (S32 i = 0; i < samples; ++i) {
        for (S32 c = 0; c < outChannels; ++c) {
            // An output channel the frame lacks repeats its last one, so a mono frame in a stereo
            // stream sounds on both sides.
            const S32 channel = std::min(c, inChannels - 1);
            const S32 plane = planar ? channel : 0;
            // Planar formats keep one array per channel; packed ones interleave. In packed stereo,
            // sample 3 of channel 1 is at 3 * 2 + 1 = 7.
            const S32 at = planar ? i : i * inChannels + channel;
            const U8* data = frame->extended_data[plane];
            // Each format is brought to about -1..1 first. A format without a case stays at 0 and
            // gives silence of the right length. Float input may exceed the range: 1.5 becomes
            // 49150 and is then clamped to 32767.
            F32 value = 0.0f;
            switch (av_get_packed_sample_fmt(format)) {
            case AV_SAMPLE_FMT_U8: value = (F32(data[at]) - 128.0f) / 128.0f; break;
            case AV_SAMPLE_FMT_S16: value = F32(reinterpret_cast<const S16*>(data)[at]) / 32768.0f; break;
            case AV_SAMPLE_FMT_S32: value = F32(reinterpret_cast<const S32*>(data)[at]) / 2147483648.0f; break;
            case AV_SAMPLE_FMT_FLT: value = reinterpret_cast<const F32*>(data)[at]; break;
            case AV_SAMPLE_FMT_DBL: value = F32(reinterpret_cast<const F64*>(data)[at]); break;
            default: break;
            }
            *target++ = S16(std::clamp(S32(value * 32767.0f), -32768, 32767));
        }
    }
    return U32(samples * outChannels * 2);
}

} // namespace

// mLastPaused starts equal to mPaused, so the reader's first pass sends the input neither a pause
// nor a play request.
FFMPEGObject::FFMPEGObject(const char* url, VideoTexture* texture, bool startPaused,
                           bool sourceResolved)
    : mTexture(texture), mUrl(url ? url : ""), mSourceResolved(sourceResolved),
      mPaused(startPaused), mLastPaused(startPaused) {
    av_log_set_level(AV_LOG_QUIET);
    mAudioBuffer.resize(AudioBufferBytes);
    {
        ScopedMutexLock lock(gEventMutex);
        gLiveDecoders.insert(this);
    }
    initQueue();
}

// The order matters. Leaving the live set first shuts out the events; then the abort flags and the
// wake-up release blocked threads, so that joining the reader can finish. The message queue is
// shut down after that join because the reader posts MsgClose as its last act.
FFMPEGObject::~FFMPEGObject() {
    {
        ScopedMutexLock lock(gEventMutex);
        gLiveDecoders.erase(this);
        if (mRefreshEvent) {
            Con::logDebugIn(MediaLog, "FFMPEGObject: We had an outstanding SimEvent. Cancelling it.");
            Sim::cancelQueuedEvent(mRefreshEvent);
        }
        if (mResizeEvent) {
            Con::logDebugIn(MediaLog, "FFMPEGObject: We had an outstanding "
                                      "SimEvent(RefreshTexture). Cancelling it.");
            Sim::cancelQueuedEvent(mResizeEvent);
        }
        mRefreshEvent = mResizeEvent = 0;
    }
    mAborted = true;
    gInterrupt = true;
    wakePictureWaiters();
    mReader.reset();
    shutdownQueue();
    mAudioQueue.end();
    mVideoQueue.end();
}

// Volume 0.8 and above gives the full 128, and 0.5 gives 0.5 * 1.25 * 128 = 80. Exactly 0 mutes,
// while a tiny volume such as 0.001 is raised to level 1 instead of being rounded down to silence.
void FFMPEGObject::setMasterVolume(F32 volume) {
    const F32 scaled = volume * 1.25f;
    gMixLevel = scaled == 0.0f ? 0 : std::clamp(S32(scaled * 128.0f), 1, 128);
}

S32 FFMPEGObject::mixLevel() {
    return gMixLevel.load();
}

// An abort counts as well as a pending message, since countMissing sets mAborted from the video
// thread without posting one. The reader then leaves its loop and posts MsgClose.
bool FFMPEGObject::wakePredicate() {
    return mAborted.load() || pendingCount() > 0;
}

// Blocks the calling thread for the whole playback. The reader fills the packet queues and the
// video thread fills the picture slot. Its first picture triggers a resize event, then
// MsgPictureNeeded, which allocates the slot and starts the chain of refreshes handled in this
// loop.
void FFMPEGObject::run() {
    // An earlier decoder's close leaves the shared flag raised; without this the new input's reads
    // would be interrupted at once.
    gInterrupt = false;
    mReader = std::make_unique<Thread>("FFMPEGParseThread", readerEntry, this);
    while (!mAborted.load()) {
        drain(true);
    }
    mReader.reset(); // waits for the reader
    // Takes the messages still queued, the reader's closing one among them. With mAborted set,
    // picture and refresh messages no longer do anything.
    drain(false);
}

void FFMPEGObject::requestClose() {
    postMessage(MsgClose, this);
}

void FFMPEGObject::handleMessage(MediaMessage& message) {
    if (message.target != this) {
        return;
    }
    switch (message.kind) {
    case MsgPictureNeeded:
        if (!mAborted) {
            allocatePicture();
            // Starts the refresh chain, which then keeps itself going. After a later size change a
            // refresh may already be pending, and this call then does nothing.
            scheduleRefresh(1);
        }
        break;
    case MsgRefreshDue:
        if (!mAborted) {
            refresh();
        }
        break;
    case MsgClose:
        // Ends the loop in run, which then joins the reader. The interrupt flag frees a reader
        // blocked on input, and the wake-up frees a video thread waiting for the picture slot.
        mAborted = true;
        gInterrupt = true;
        wakePictureWaiters();
        break;
    default:
        break;
    }
}

// ---- Reader ----------------------------------------------------------------------------------

S32 FFMPEGObject::readerEntry(void* self) {
    static_cast<FFMPEGObject*>(self)->readInput();
    return 0;
}

// The reader thread's whole life: open the input, choose streams, feed the packet queues and close
// everything again. Failures skip the loop but still pass through closeAll and the final MsgClose,
// without which run would keep waiting.
void FFMPEGObject::readInput() {
    mAudioIndex = mVideoIndex = -1;
    bool failed = false;
    AVPlayer* player = mTexture->owner();
    Con::logInfoIn(MediaLog, "FFMPEGObject: Opening %s", mUrl.c_str());
    if (!openInput()) {
        failed = true;
    } else if (avformat_find_stream_info(mInput, nullptr) < 0) {
        Con::logDebugIn(MediaLog, "FFMPEGObject: Could not find codec parameters for %s",
                        mUrl.c_str());
        failed = true;
    }
    if (!failed) {
        // Probing may already have read a short input to its end, so the mark is cleared before
        // the read loop starts.
        if (mInput->pb) {
            mInput->pb->eof_reached = 0;
        }
        if (player && mInput->duration != AV_NOPTS_VALUE) {
            // FFmpeg gives the duration in microseconds; the player gets whole seconds, cut off:
            // 125400000 becomes 125.
            player->mDuration = S32(mInput->duration / 1000000);
        }
        S32 audio = -1;
        S32 video = -1;
        for (U32 i = 0; i < mInput->nb_streams; ++i) {
            // Each stream starts out discarded, and openStream turns on the ones it can decode.
            // The first audio and the first video stream are the candidates.
            mInput->streams[i]->discard = AVDISCARD_ALL;
            const AVMediaType type = mInput->streams[i]->codecpar->codec_type;
            if (type == AVMEDIA_TYPE_AUDIO && audio < 0) {
                audio = S32(i);
            } else if (type == AVMEDIA_TYPE_VIDEO && video < 0) {
                video = S32(i);
            }
        }
        av_dump_format(mInput, 0, mUrl.c_str(), 0);
        const AVDictionaryEntry* entry = nullptr;
        if (player && !mSourceResolved) {
            auto text = [this](const char* key) {
                const AVDictionaryEntry* found = av_dict_get(mInput->metadata, key, nullptr, 0);
                return found ? found->value : nullptr;
            };
            if (const char* title = text("title")) player->setTitle(title);
            if (const char* artist = text("artist") ? text("artist") : text("author")) {
                player->setArtist(artist);
            }
            if (const char* album = text("album")) player->setAlbum(album);
        }
        while ((entry = av_dict_get(mInput->metadata, "", entry, AV_DICT_IGNORE_SUFFIX))) {
            Con::logInfoIn(MediaLog, "FFMPEGObjct metadata: %s: %s\n", entry->key, entry->value);
        }
        // Audio goes first because the video thread, started inside the video stream's openStream,
        // reads mAudioIndex to decide whether to follow the sound. A stream that fails to open
        // costs a warning, and the other one can still play.
        if (audio >= 0 && !openStream(audio)) {
            Con::logWarningIn(MediaLog, "FFMPEGObject: Could not open audio codecs for %s",
                              mUrl.c_str());
        }
        if (video >= 0 && !openStream(video)) {
            Con::logWarningIn(MediaLog, "FFMPEGObject: Could not open video codecs for %s",
                              mUrl.c_str());
        }
        // openStream leaves an index set only on success, so two negative indices mean there is
        // nothing to play.
        if (mAudioIndex < 0 && mVideoIndex < 0) {
            Con::logDebugIn(MediaLog, "FFMPEGObject: Could not open any codecs for %s",
                            mUrl.c_str());
            failed = true;
        } else {
            mTexture->audioOnly = mVideoIndex < 0;
        }
    }
    AVPacket* packet = av_packet_alloc();
    bool endSeen = false;
    while (!failed && !mAborted.load()) {
        const bool paused = mPaused.load();
        // The input is told about a pause once per change, not on every pass.
        if (paused != mLastPaused) {
            mLastPaused = paused;
            paused ? av_read_pause(mInput) : av_read_play(mInput);
        }
        // While paused, an RTSP input is not read at all. Other inputs read on until a queue
        // reaches its limit.
        if (paused && std::strcmp(mInput->iformat->name, "rtsp") == 0) {
            waitMs(10);
            continue;
        }
        // One full queue stops reading for both streams, which bounds memory. The check comes
        // before the read, so a queue can exceed its limit by the packet that filled it.
        if (mAudioQueue.byteSize() > MaxAudioQueueBytes ||
            mVideoQueue.byteSize() > MaxVideoQueueBytes) {
            waitMs(10);
            continue;
        }
        if (!endSeen) {
            const S32 result = av_read_frame(mInput, packet);
            if (result < 0) {
                // The end of the input stops further reads for good. Other errors are retried
                // after 100 ms, unless the I/O layer itself reports one, which ends the loop.
                endSeen = result == AVERROR_EOF;
                if (mInput->pb && mInput->pb->error) {
                    break;
                }
                waitMs(100);
                continue;
            }
            if (packet->stream_index == mAudioIndex) {
                mAudioQueue.put(packet);
            } else if (packet->stream_index == mVideoIndex) {
                mVideoQueue.put(packet);
            }
            // The packet is reused for the next read, so it is released here also when its stream
            // is not being played.
            av_packet_unref(packet);
            continue;
        }
        // After the end, empty packets make the video decoder hand out the pictures it still
        // holds. Once it has none left, each empty packet counts as a missing picture, and
        // exceeding MaxMissingPictures in a row aborts playback: this is how a finished video
        // ends.
        if (mVideoIndex >= 0) {
            AVPacket* empty = av_packet_alloc();
            empty->stream_index = mVideoIndex;
            mVideoQueue.put(empty);
            av_packet_free(&empty);
        }
        waitMs(10);
    }
    av_packet_free(&packet);
    // Runs on the reader thread itself and joins the video thread, so neither decoding thread uses
    // the input when it is closed.
    closeAll();
    if (failed) {
        mTexture->failed = true;
    }
    postMessage(MsgClose, this);
}

bool FFMPEGObject::openInput() {
    const MediaAddress media = checkMediaAddress(mUrl.c_str());
    if (media.source != MediaSource::Web && media.source != MediaSource::Local) {
        Con::logErrorIn(MediaLog, "FFMPEGObject: Refused media address %s", mUrl.c_str());
        return false;
    }
    // The context is made by hand so that the interrupt callback is already in place while
    // opening, which can itself block on the network.
    mInput = avformat_alloc_context();
    mInput->interrupt_callback.callback = interruptCallback;
    AVDictionary* options = openOptions(media);
    // Opens the name the address check returned, not mUrl. On failure FFmpeg frees the context and
    // sets mInput to null, which closeAll accepts.
    const S32 error = avformat_open_input(&mInput, media.openName.c_str(), nullptr, &options);
    // FFmpeg leaves the options it did not use in the dictionary, so it is freed on success and
    // failure alike.
    av_dict_free(&options);
    if (error < 0) {
        Con::logErrorIn(MediaLog, "FFMPEGObject: Could not open file %s: err: %d", mUrl.c_str(),
                        error);
        return false;
    }
    return true;
}

void FFMPEGObject::closeAll() {
    // Streams close before the input: closeStream does nothing once mInput is null, and the video
    // thread reads mInput until it is joined.
    closeStream(mAudioIndex);
    closeStream(mVideoIndex);
    avformat_close_input(&mInput);
}

// Opens the decoder for one stream and starts its consumer: the sound card's callback for audio, a
// thread for video. On failure it returns false with the stream's index back at -1 and its decoder
// freed.
bool FFMPEGObject::openStream(S32 index) {
    AVStream* stream = mInput->streams[index];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    AVCodecContext* context = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!context || avcodec_parameters_to_context(context, stream->codecpar) < 0) {
        avcodec_free_context(&context);
        return false;
    }
    context->workaround_bugs = 1;
    context->err_recognition = 1;
    context->error_concealment = 3;
    context->thread_count = 1;
    if (avcodec_open2(context, codec, nullptr) < 0) {
        avcodec_free_context(&context);
        return false;
    }
    stream->discard = AVDISCARD_DEFAULT;
    if (context->codec_type == AVMEDIA_TYPE_AUDIO) {
        // Mono stays mono and every other layout plays as two channels; from 5.1 sound,
        // convertSamples takes the first two.
        mAudioChannels = context->ch_layout.nb_channels == 1 ? 1 : 2;
        mAudioRate = context->sample_rate;
        SDL_AudioSpec wanted{};
        wanted.freq = context->sample_rate;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = U8(mAudioChannels);
        wanted.samples = 1024;
        wanted.callback = [](void* self, Uint8* out, int length) {
            audioEntry(self, out, length);
        };
        wanted.userdata = this;
        // The final 0 allows no changes to the wanted format, so SDL converts for the hardware
        // itself and the callback can rely on 16-bit samples at this rate and channel count.
        mAudioDevice = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
        if (!mAudioDevice) {
            Con::logDebugIn(MediaLog, "FFMPEGObject:SDL_OpenAudio: %s", SDL_GetError());
            avcodec_free_context(&context);
            return false;
        }
        mAudioStream = stream;
        mAudioCodec = context;
        mAudioIndex = index;
        mAudioBufferSize = mAudioBufferIndex = 0;
        mAudioPacket = nullptr;
        mAudioFrame = av_frame_alloc();
        mAudioQueue.start();
        // The device opens paused. Starting it comes last because the callback may run at once and
        // uses the codec, frame, stream and queue set above.
        SDL_PauseAudioDevice(mAudioDevice, 0);
        return true;
    }
    if (context->codec_type != AVMEDIA_TYPE_VIDEO) {
        avcodec_free_context(&context);
        return false;
    }
    // Set before the checks below because closeStream recognises the stream by this index and
    // frees the codec on their failure paths.
    mVideoIndex = index;
    mVideoStream = stream;
    mVideoCodec = context;
    // 0.04 s, or 25 pictures a second, stands in until a real distance between two pictures is
    // known.
    mFrameLastDelay = 0.04;
    mFrameTimer = nowSeconds();
    mCurrentShownMicros = av_gettime_relative();
    // A side beyond the largest frame texture could never be shown.
    if (context->width <= 0 || context->height <= 0 ||
        context->width > VideoTexture::maxFrameSide() ||
        context->height > VideoTexture::maxFrameSide()) {
        Con::logDebugIn(MediaLog, "FFMPEGObject: Invalid width or height");
        closeStream(index);
        return false;
    }
    // Width and height stay the same; the conversion only changes the pixel format to 24-bit RGB.
    mConvert = sws_getContext(context->width, context->height, context->pix_fmt,
                              context->width, context->height, AV_PIX_FMT_RGB24, SWS_BICUBIC,
                              nullptr, nullptr, nullptr);
    if (!mConvert) {
        Con::logDebugIn(MediaLog, "FFMPEGObject: Cannot initialize the conversion context");
        closeStream(index);
        return false;
    }
    mTexture->setSize(context->width, context->height);
    // While loadDone and firstFrame are both set, display drops pictures and leaves the texture
    // alone.
    mTexture->loadDone = true;
    mTexture->firstFrame = true;
    mTexture->setState(VideoTexture::Busy);
    mVideoQueue.start();
    // Started last, since the thread uses the codec, stream and converter at once.
    mVideoThread = std::make_unique<Thread>("FFMPEGVideoThread", videoEntry, this);
    return true;
}

void FFMPEGObject::closeStream(S32 index) {
    if (index < 0 || !mInput) {
        return;
    }
    if (index == mVideoIndex) {
        // Aborting the queue and waking the slot's waiters lets the video thread leave either of
        // its blocking waits. It must be joined before the converter and codec it uses are freed.
        mVideoQueue.abort();
        wakePictureWaiters();
        mVideoThread.reset();
        mVideoQueue.end();
        sws_freeContext(mConvert);
        mConvert = nullptr;
        avcodec_free_context(&mVideoCodec);
        mVideoStream = nullptr;
        mVideoIndex = -1;
    } else if (index == mAudioIndex) {
        // The abort comes first so that a callback waiting for a packet returns; closing the
        // device would otherwise wait for it without end.
        mAudioQueue.abort();
        if (mAudioDevice) {
            SDL_CloseAudioDevice(mAudioDevice); // waits for a running callback
            mAudioDevice = 0;
        }
        mAudioQueue.end();
        // The flush packet is a shared marker, not an allocation of this decoder, and must not be
        // freed.
        if (mAudioPacket && mAudioPacket != PacketQueue::flushPacket()) {
            av_packet_free(&mAudioPacket);
        }
        mAudioPacket = nullptr;
        av_frame_free(&mAudioFrame);
        avcodec_free_context(&mAudioCodec);
        mAudioStream = nullptr;
        mAudioIndex = -1;
    }
    mInput->streams[index]->discard = AVDISCARD_ALL;
}

// ---- Video thread ----------------------------------------------------------------------------

S32 FFMPEGObject::videoEntry(void* self) {
    static_cast<FFMPEGObject*>(self)->decodeVideo();
    return 0;
}

// Counts passes in a row that brought no picture, late ones dropped for the sound included; a
// picture resets the count. The 121st stops the decoder.
void FFMPEGObject::countMissing(const char* prefix) {
    if (++mMissing > MaxMissingPictures) {
        Con::logDebugIn(MediaLog, "%s: Maximum number of missing framnes hit. (%d). Aborting...",
                        prefix, MaxMissingPictures);
        mAborted = true;
        gInterrupt = true;
    }
}

// The waits recheck their predicates on waking, so callers must set mAborted or abort the video
// queue beforehand, or the waiters go back to sleep.
void FFMPEGObject::wakePictureWaiters() {
    mPictureCondition.broadcast(mPictureMutex, nullptr, nullptr);
}

// Takes packets until the queue is aborted or a picture is refused. queuePicture blocks while the
// slot is full, so decoding advances only as fast as refresh shows pictures.
void FFMPEGObject::decodeVideo() {
    AVFrame* frame = av_frame_alloc();
    for (;;) {
        while (mPaused.load() && !mVideoQueue.isAborted()) {
            waitMs(10);
        }
        AVPacket* packet = nullptr;
        if (mVideoQueue.get(&packet, true) < 0) {
            break;
        }
        if (packet == PacketQueue::flushPacket()) {
            avcodec_flush_buffers(mVideoCodec);
            continue;
        }
        // A null packet switches the codec to draining; the reader's empty packets after the end
        // of the input arrive here.
        avcodec_send_packet(mVideoCodec, packet->size ? packet : nullptr);
        av_packet_free(&packet);
        bool gotPicture = false;
        bool failed = false;
        while (!failed && avcodec_receive_frame(mVideoCodec, frame) == 0) {
            // A picture without a time stamp is marked with 0, for which queuePicture substitutes
            // its predicted time.
            const S64 stamp = frame->best_effort_timestamp != AV_NOPTS_VALUE
                                  ? frame->best_effort_timestamp
                                  : 0;
            // The time base turns stamps into seconds: 180000 with a base of 1/90000 is 2.0.
            const F64 timestamp = F64(stamp) * av_q2d(mVideoStream->time_base);
            if (timestamp < 0.0) {
                av_frame_unref(frame);
                continue;
            }
            // More than 50 ms behind the sound, a picture is not worth showing: 4.90 against an
            // audio clock of 5.00 is dropped. The flush throws away what else the decoder holds,
            // and mSkipSync makes the next refresh accept the resulting jump in time.
            if (mAudioIndex >= 0 && timestamp - mAudioClock.load() < -0.05) {
                avcodec_flush_buffers(mVideoCodec);
                mSkipSync = true;
                av_frame_unref(frame);
                break;
            }
            gotPicture = true;
            mMissing = 0;
            failed = queuePicture(frame, timestamp) < 0;
            av_frame_unref(frame);
        }
        if (failed) {
            break;
        }
        if (!gotPicture) {
            countMissing("FFMPEGObject2");
            waitMs(10);
        }
    }
    av_frame_free(&frame);
}

S32 FFMPEGObject::queuePicture(AVFrame* frame, F64 timestamp) {
    // mVideoClock predicts the next picture's time. At 25 pictures a second, a picture at 2.00
    // sets it to 2.04, which a following one without a stamp then gets. A repeat_pict of 1
    // lengthens that step from 0.04 to 0.06.
    if (timestamp == 0.0) {
        timestamp = mVideoClock;
    } else {
        mVideoClock = timestamp;
    }
    const AVRational rate = av_guess_frame_rate(mInput, mVideoStream, nullptr);
    const F64 frameDelay = rate.num ? F64(rate.den) / rate.num : 0.04;
    mVideoClock += frameDelay * (1.0 + frame->repeat_pict * 0.5);

    mPictureCondition.wait(mPictureMutex, pictureSlotFreeOrStop, this); // returns locked
    const S32 result = fillPicture(frame, timestamp);
    mPictureMutex.unlock();
    return result;
}

bool FFMPEGObject::stopping() {
    return mVideoQueue.isAborted() || mAborted.load();
}

// The slot holds one picture. Stopping also ends the wait, so fillPicture must check for it again.
bool FFMPEGObject::pictureSlotFreeOrStop(void* decoder) {
    FFMPEGObject& self = *static_cast<FFMPEGObject*>(decoder);
    return self.mPictureCount < 1 || self.stopping();
}

bool FFMPEGObject::pictureAllocatedOrStop(void* decoder) {
    FFMPEGObject& self = *static_cast<FFMPEGObject*>(decoder);
    return self.mPicture.allocated || self.stopping();
}

// Entered and left with the picture mutex locked on every path; queuePicture unlocks it.
S32 FFMPEGObject::fillPicture(AVFrame* frame, F64 timestamp) {
    if (stopping()) {
        return -1;
    }
    if (!mPicture.allocated || mPicture.width != frame->width ||
        mPicture.height != frame->height) {
        // Reuses the converter when size and format are unchanged and otherwise replaces it, so
        // mConvert may be a new pointer afterwards.
        mConvert = sws_getCachedContext(mConvert, frame->width, frame->height,
                                        AVPixelFormat(frame->format), frame->width,
                                        frame->height, AV_PIX_FMT_RGB24, SWS_BICUBIC, nullptr,
                                        nullptr, nullptr);
        mPicture.allocated = false;
        mPicture.width = frame->width; // the size the main thread's resize asks for
        mPicture.height = frame->height;
        {
            // The events' lock is taken inside the picture mutex here. Code holding gEventMutex
            // must therefore never wait for the picture mutex, or the two threads could block each
            // other.
            ScopedMutexLock events(gEventMutex);
            NetObject* object = mTexture->owner() ? mTexture->owner()->playerObject() : nullptr;
            mResizeEvent =
                object ? Sim::queueEvent(object, new RefreshEvent(this, true), Sim::currentTime())
                       : 0;
        }
        // A wait takes the mutex itself; the predicate runs under it before any sleep, so an
        // allocation in between is not missed.
        mPictureMutex.unlock();
        mPictureCondition.wait(mPictureMutex, pictureAllocatedOrStop, this);
        if (stopping()) {
            return -1;
        }
    }
    // The pixels are empty when allocatePicture refused the size. The frame is dropped without
    // counting as queued, and decoding goes on.
    if (mPicture.rgb.empty() || !mConvert) {
        return 0;
    }
    U8* planes[1] = {mPicture.rgb.data()};
    // Rows are packed without padding, 1920 bytes for a width of 640, which lets display copy the
    // picture as one block.
    const int strides[1] = {mPicture.width * 3};
    sws_scale(mConvert, frame->data, frame->linesize, 0, frame->height, planes, strides);
    mPicture.timestamp = timestamp;
    // Nobody is signalled: refresh finds the picture by checking the count again every
    // millisecond.
    ++mPictureCount;
    return 0;
}

void FFMPEGObject::resizeTexture() {
    // The size can be read without the picture mutex because the video thread is waiting for the
    // allocation this leads to. The pixels are allocated on the decoder's queue thread, after the
    // texture has been resized.
    mTexture->resizeFrame(mPicture.width, mPicture.height);
    postMessage(MsgPictureNeeded, this);
}

void FFMPEGObject::eventRan(bool refresh) {
    (refresh ? mRefreshEvent : mResizeEvent) = 0;
}

void FFMPEGObject::allocatePicture() {
    ScopedMutexLock lock(mPictureMutex);
    const S32 side = VideoTexture::maxFrameSide();
    // Cleared first, so a refused size leaves the pixels empty, which fillPicture and refresh take
    // as nothing to show.
    mPicture.rgb.clear();
    if (mPicture.width <= 0 || mPicture.height <= 0 || mPicture.width > side ||
        mPicture.height > side) {
        Con::logErrorIn(MediaLog, "Could not alloc %d bytes!",
                        S32(std::min<S64>(S64(mPicture.width) * mPicture.height * 3, 0x7fffffff)));
    } else {
        mPicture.rgb.assign(size_t(mPicture.width) * mPicture.height * 3, 0);
    }
    // Set even when the size was refused; otherwise the video thread would wait for an allocation
    // that never comes.
    mPicture.allocated = true;
    mPictureCondition.broadcast(mPictureMutex, nullptr, nullptr);
}

// ---- Refresh and display ---------------------------------------------------------------------

void FFMPEGObject::scheduleRefresh(S32 ms) {
    // At most one refresh is pending: a second request is ignored and the earlier time stands.
    // Without a player object nothing is queued.
    ScopedMutexLock lock(gEventMutex);
    NetObject* object = mTexture->owner() ? mTexture->owner()->playerObject() : nullptr;
    if (object && !mRefreshEvent) {
        mRefreshEvent =
            Sim::queueEvent(object, new RefreshEvent(this, false), Sim::currentTime() + U32(ms));
    }
}

// mAudioClock marks the end of the decoded sound, so the part not yet handed to SDL is subtracted.
// At 44100 Hz stereo, 176400 bytes a second, 17640 waiting bytes turn 10.0 into 9.9.
F64 FFMPEGObject::audioClock() {
    F64 clock = mAudioClock.load();
    const S32 bytesPerSecond = 2 * mAudioChannels * std::max(mAudioRate, 1);
    const U32 waiting = mAudioBufferSize - std::min(mAudioBufferIndex, mAudioBufferSize);
    return clock - F64(waiting) / bytesPerSecond;
}

// The time of the picture last shown plus the time passed since, which stands still during a
// pause.
F64 FFMPEGObject::videoClock() {
    const F64 since = mPaused ? 0.0 : F64(av_gettime_relative() - mCurrentShownMicros) / 1e6;
    return mCurrentTimestamp + since;
}

F64 FFMPEGObject::masterClock() {
    return mAudioIndex >= 0 ? audioClock() : videoClock();
}

// Shows the waiting picture, works out when the next is due and queues the refresh for it. Each
// path schedules a successor, since nothing else keeps the chain going.
void FFMPEGObject::refresh() {
    if (mVideoIndex < 0) {
        scheduleRefresh(mAudioIndex >= 0 ? 40 : 100);
        return;
    }
    bool empty = false;
    {
        ScopedMutexLock lock(mPictureMutex);
        empty = mPictureCount == 0;
    }
    if (empty) {
        scheduleRefresh(1);
        return;
    }
    // Read without the mutex: while the count is 1, the video thread waits and does not touch the
    // slot.
    const F64 timestamp = mPicture.timestamp;
    mCurrentTimestamp = timestamp;
    mCurrentShownMicros = av_gettime_relative();
    F64 delay = timestamp - mFrameLastTimestamp;
    const bool skipSync = mSkipSync.load();
    // A step backwards, a standstill or a gap of 2 s or more is no usable distance, so the
    // previous one is used: from 12.00 to 15.00, a former delay of 0.04 is kept.
    if (!skipSync && (delay <= 0.0 || delay >= 2.0)) {
        delay = mFrameLastDelay;
    }
    mFrameLastDelay = delay;
    mFrameLastTimestamp = timestamp;
    if (!skipSync && mAudioIndex >= 0) {
        const F64 diff = timestamp - masterClock();
        const F64 threshold = std::max(delay, 0.01);
        // Takes up drift against the sound. With a delay of 0.04, a picture at 5.00 against sound
        // at 5.06 is late and the next follows at once; against 4.95 it is early and the delay
        // doubles to 0.08. Differences of 10 s or more are ignored.
        if (std::fabs(diff) < 10.0) {
            if (diff <= -threshold) {
                delay = 0.0;
            } else if (diff >= threshold) {
                delay *= 2.0;
            }
        }
    }
    mSkipSync = false;
    // The timer adds up ideal due times, so a late event shortens the next wait and errors do not
    // pile up. Due at 100.04 with the clock at 100.01, the wait is 30 ms; it never falls below 10
    // ms.
    mFrameTimer += delay;
    const F64 actual = std::max(mFrameTimer - nowSeconds(), 0.01);
    scheduleRefresh(S32(actual * 1000.0 + 0.5));
    if (!mPicture.rgb.empty() && mPicture.width == mVideoCodec->width &&
        mPicture.height == mVideoCodec->height) {
        display();
    }
    ScopedMutexLock lock(mPictureMutex);
    // The slot is released after display has copied it; earlier, the video thread could overwrite
    // the pixels during the copy.
    --mPictureCount;
    mPictureCondition.broadcast(mPictureMutex, nullptr, nullptr);
}

void FFMPEGObject::display() {
    // The first picture shown performs the texture's one-time set-up, once loadDone has been
    // cleared.
    if (mTexture->firstFrame.load()) {
        if (mTexture->loadDone.load()) {
            return; // the main thread has not yet built the frame texture
        }
        mTexture->setUpFirstFrame();
    }
    AVPlayer* player = mTexture->owner();
    if (!mTexture->hasTextureHandle() || !mTexture->ready.load() || !player ||
        !player->mVisible) {
        return;
    }
    GBitmap* frame = mTexture->beginFrameWrite();
    // After a change of size the texture's frame may not match the picture yet. The copy below
    // writes the whole picture, so it depends on equal sizes.
    if (!frame || S32(frame->width) != mPicture.width || S32(frame->height) != mPicture.height) {
        return;
    }
    std::memcpy(frame->pixelAddress(0, 0), mPicture.rgb.data(), mPicture.rgb.size());
    mTexture->endFrameWrite();
}

// ---- Sound -----------------------------------------------------------------------------------

void FFMPEGObject::audioEntry(void* self, U8* stream, S32 length) {
    static_cast<FFMPEGObject*>(self)->mixAudio(stream, length);
}

// Runs on SDL's audio thread and must fill the whole block. Decoded bytes beyond the requested
// length stay in mAudioBuffer for the next call.
void FFMPEGObject::mixAudio(U8* stream, S32 length) {
    if (length <= 0) {
        return;
    }
    std::vector<U8> block(size_t(length), 0);
    S32 gathered = 0;
    while (gathered < length) {
        if (mAudioBufferIndex >= mAudioBufferSize) {
            const S32 decoded = decodeAudio();
            mAudioBufferIndex = 0;
            if (decoded < 0) {
                // Silence is added in pieces of up to 1024 bytes, with decoding tried again before
                // each. It is cut to what this call still needs, so none is left over to distort
                // audioClock.
                mAudioBufferSize = std::min<U32>(1024, U32(length - gathered));
                std::memset(mAudioBuffer.data(), 0, mAudioBufferSize);
            } else {
                mAudioBufferSize = U32(decoded);
            }
        }
        const U32 count = std::min(mAudioBufferSize - mAudioBufferIndex, U32(length - gathered));
        std::memcpy(block.data() + gathered, mAudioBuffer.data() + mAudioBufferIndex, count);
        gathered += S32(count);
        mAudioBufferIndex += count;
    }
    // SDL's mixing adds to what is already there, so the output starts as silence and the block is
    // laid over it at the master level.
    std::memset(stream, 0, size_t(length));
    SDL_MixAudioFormat(stream, block.data(), AUDIO_S16SYS, Uint32(length), mixLevel());
}

S32 FFMPEGObject::decodeAudio() {
    for (;;) {
        // One packet can hold several frames, so the last packet's frames are taken out before
        // another is fetched. A non-null mAudioPacket means that a packet has been sent to the
        // codec.
        if (mAudioPacket && avcodec_receive_frame(mAudioCodec, mAudioFrame) == 0) {
            const U32 bytes = convertSamples(mAudioFrame, mAudioChannels, mAudioBuffer.data(),
                                             AudioBufferBytes);
            av_frame_unref(mAudioFrame);
            if (bytes > 0) {
                // Moves the clock to the end of this frame: 4096 bytes at 176400 a second add
                // about 0.023 s.
                mAudioClock = mAudioClock.load() +
                              F64(bytes) / (2.0 * mAudioChannels * std::max(mAudioRate, 1));
                return S32(bytes);
            }
            continue;
        }
        if (mAudioPacket && mAudioPacket != PacketQueue::flushPacket()) {
            av_packet_free(&mAudioPacket);
        }
        mAudioPacket = nullptr;
        if (mPaused.load() || mAudioQueue.isAborted() || mAudioQueue.get(&mAudioPacket, true) < 0) {
            mAudioPacket = nullptr;
            return -1;
        }
        if (mAudioPacket == PacketQueue::flushPacket()) {
            avcodec_flush_buffers(mAudioCodec);
            mAudioPacket = nullptr;
            continue;
        }
        // The packet's stamp corrects the summed clock. This is done once the previous packet's
        // frames are used up, so the clock does not jump ahead of sound still to come.
        if (mAudioPacket->pts != AV_NOPTS_VALUE) {
            mAudioClock = F64(mAudioPacket->pts) * av_q2d(mAudioStream->time_base);
        }
        avcodec_send_packet(mAudioCodec, mAudioPacket);
    }
}

// Text that is not a number reads as 0 and therefore mutes.
ConsoleFunction(ffmpegSetMasterVolume, void, 2, 2, "ffmpegSetMasterVolume(volume)") {
    FFMPEGObject::setMasterVolume(F32(std::atof(argv[1])));
}
