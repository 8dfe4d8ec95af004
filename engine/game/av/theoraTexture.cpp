// TheoraTextureAdv: opening the stream and the headers, and the load, play and stop steps.
#include "game/av/theoraTexture.h"

#include "audio/audio.h"
#include "audio/oggMixedStreamSource.h"
#include "audio/soundSettings.h"
#include "core/curlStream.h"
#include "core/fileStream.h"
#include "core/log.h"
#include "game/av/avConsumer.h"
#include "game/av/avPlayer.h"
#include "game/av/avProducer.h"
#include "game/av/theoraStreams.h"
#include "game/av/videoRenderer.h"
#include "platform/platformTime.h"

#include <algorithm>

namespace {

// Takes an Ogg video through load, play, seek and stop in short steps that hand over to each other
// by posted messages, some on the media worker and some on the main thread. doLoad opens the
// source, reads its headers and makes the decoders in mStreams; postLoad takes size and titles
// from them and creates the sound source; workerPlay prepares sound and picture, and postPlay
// starts the sound and the playing thread. The play steps and postLoad first check mStreams and
// isBusy and end in fail if an earlier result is gone. mRunState tells the playing thread whether
// to go on.
const char* theoraTextureMediaNameOf(const AVPlayer* player) {
    return player ? static_cast<const char*>(player->mMediaFileName) : "";
}

// Only posts a message, so the headers are not parsed inside the download's own callback. The
// pointer is the texture that openStream registered, so it must outlive the download.
void streamReady(void* texture) {
    AVConsumer::instance().postMessage(MsgDelayedLoad,
                                       static_cast<TheoraTextureAdv*>(texture)->owner());
}

void streamFailed(void* texture) {
    static_cast<TheoraTextureAdv*>(texture)->fail();
}

} // namespace

VideoTexture* TheoraRenderer::createTexture() {
    return new TheoraTextureAdv;
}

TheoraTextureAdv::TheoraTextureAdv() = default;

TheoraTextureAdv::~TheoraTextureAdv() = default;

void TheoraTextureAdv::freeDecoders() {
    mStreams.reset();
}

// The sound handle is only forgotten here; stopping the source is the work of postStop.
void TheoraTextureAdv::reset() {
    mAudioTime = 0.0;
    mStartTick = 0;
    mFrameTime = 0.0;
    mPacingStart = 0.0;
    mFirstFrameTime = -1.0;
    mHasVideo = true;
    mHasAudio = false;
    mMixedSource = nullptr;
    mSoundHandle = 0;
    mSkipped = 0;
    mQueuedBuffers.clear();
    mRunState.store(Stopped, std::memory_order_release);
    freeDecoders();
    VideoTexture::reset();
}

void TheoraTextureAdv::workerStop() {
    // Stopped is stored before the decoders are freed, because the playing thread polls this state
    // and uses the same decoders. The sound is left to postStop, which the message at the end asks
    // for.
    mRunState.store(Stopped, std::memory_order_release);
    VideoTexture::workerStop();
    freeDecoders();
    mFrameClock.reset();
    mQueuedBuffers.clear();
    AVProducer::instance().postMessage(MsgPostStop, owner());
}

// Decoders or a sound source that still exist count as busy, whatever the base state says. After
// postPlay has set Idle, for example, mStreams and Running still keep this true; workerStop and
// postStop clear them.
bool TheoraTextureAdv::isBusy() {
    return VideoTexture::isBusy() || mStreams || mMixedSource ||
           mRunState.load(std::memory_order_acquire) == Running;
}

Stream* TheoraTextureAdv::openStream() {
    const char* name = theoraTextureMediaNameOf(owner());
    if (owner() && owner()->isStream()) {
        CURLStream* download = new CURLStream;
        // Both notifications are set before open, so one that fires while opening is not lost. A
        // stream that fails to open is deleted here; one that opens passes to the caller.
        download->setReadyNotification(streamReady, this);
        download->setFailureNotification(streamFailed, this);
        if (!download->open(name)) {
            delete download;
            return nullptr;
        }
        return download;
    }
    FileStream* file = new FileStream;
    if (!file->open(name, File::Read)) {
        delete file;
        return nullptr;
    }
    return file;
}

// prepareSource passes true to open a new source, delayedLoad passes false to go on with the
// download already held. Only Ready means that mStreams holds parsed headers and open decoders.
S32 TheoraTextureAdv::doLoad(bool openNew) {
    const char* name = theoraTextureMediaNameOf(owner());
    if (openNew) {
        Stream* opened = openStream();
        if (!opened) {
            Con::logErrorIn(Con::LogSystem::Media,
                            "TheoraTextureAdv::doLoad - Theora file '%s' not opened.", name);
            return Refused;
        }
        setStream(opened);
    }
    Stream* source = stream();
    if (!source) {
        Con::logErrorIn(Con::LogSystem::Media,
                        "TheoraTextureAdv::doLoad - Theora stream '%s' not opened.", name);
        return Refused;
    }
    // The cast tells a download from a file; a file goes straight to its headers.
    if (CURLStream* download = dynamic_cast<CURLStream*>(source)) {
        const IoStatus status = download->streamStatus();
        if (status == IoStatus::Closed) {
            // Closed counts as not ready yet, not as a failure. The state must leave Busy here,
            // since delayedLoad fails when it finds Busy.
            setState(Idle); // its ready notification goes on with the load
            return Deferred;
        }
        if (status != IoStatus::Ok) {
            Con::logErrorIn(Con::LogSystem::Media,
                            "TheoraTextureAdv::doLoad() - Failed to load CURLStream: %s", name);
            return Refused;
        }
    }
    // Replacing the pointer frees decoders of an earlier load. If parsing fails, the new object
    // stays in mStreams until workerStop or reset frees it.
    mStreams = std::make_unique<TheoraStreams>();
    if (!mStreams->parseHeaders(source, mMetadata)) {
        Con::logErrorIn(Con::LogSystem::Media,
                        "TheoraTextureAdv::doLoad() - Failed to parse Ogg headers");
        return Refused;
    }
    if (!mStreams->openDecoders()) {
        return Refused;
    }
    if (mStreams->hasTheora()) {
        const th_info& info = mStreams->theoraInfo();
        Con::logInfoIn(Con::LogSystem::Media,
                       "   Ogg logical stream %x is Theora %dx%d %.02f fps video",
                       mStreams->theoraSerial(), S32(info.frame_width), S32(info.frame_height),
                       info.fps_denominator ? F64(info.fps_numerator) / info.fps_denominator
                                            : 0.0);
    }
    if (mStreams->hasVorbis()) {
        const vorbis_info& info = mStreams->vorbisInfo();
        Con::logInfoIn(Con::LogSystem::Media,
                       "   Ogg logical stream %x is Vorbis %d channel %d Hz audio.",
                       mStreams->vorbisSerial(), info.channels, S32(info.rate));
    }
    mFrameClock.reset();
    return Ready;
}

S32 TheoraTextureAdv::prepareSource() {
    return doLoad(true);
}

bool TheoraTextureAdv::delayedLoad() {
    // The cast also gives null when there is no stream at all, so this one test covers both a
    // missing stream and a plain file.
    if (!dynamic_cast<CURLStream*>(stream())) {
        Con::logErrorIn(Con::LogSystem::Media,
                        "TheoraTextureAdv::delayedLoad() - Failed to delayedLoad for CURLStream %s",
                        theoraTextureMediaNameOf(owner()));
        fail();
        return false;
    }
    if (getState() == Busy) {
        Con::logErrorIn(Con::LogSystem::Media,
                        "TheoraTextureAdv::delayedLoad() - already in a progress load state %s",
                        theoraTextureMediaNameOf(owner()));
        fail();
        return false;
    }
    setState(Busy);
    switch (doLoad(false)) {
    case Ready:
        return AVProducer::instance().postMessage(MsgPostLoad, owner());
    case Deferred:
        // The download is still not ready, which is no failure: doLoad has set Idle again, so a
        // later notification can come back through here.
        return true;
    default:
        fail();
        return false;
    }
}

void TheoraTextureAdv::postLoad() {
    if (!mStreams || !isBusy()) {
        fail();
        return;
    }
    // The metadata the worker read reaches the player here, on the main thread.
    if (AVPlayer* player = owner()) {
        if (!mMetadata.artist.empty()) {
            player->setArtist(mMetadata.artist.c_str());
        }
        if (!mMetadata.title.empty()) {
            player->setTitle(mMetadata.title.c_str());
        }
        if (!mMetadata.album.empty()) {
            player->setAlbum(mMetadata.album.c_str());
        }
    }
    // The frame is coded in whole 16-pixel blocks; the picture shown is the region the
    // stream declares inside it.
    const th_info& info = mStreams->theoraInfo();
    // The smaller value wins, so a declared picture larger than the coded frame cannot give a size
    // beyond it. A 1080-row picture in a 1088-row frame gets 1080.
    setSize(S32(std::min(info.pic_width, info.frame_width)),
            S32(std::min(info.pic_height, info.frame_height)));
    // The release stores come after setSize, so a thread that reads either flag with acquire also
    // sees the size.
    loadDone.store(true, std::memory_order_release);
    firstFrame.store(true, std::memory_order_release);
    bool audioMade = false;
    if (mStreams->hasVorbis()) {
        audioMade = createAudioSource();
        if (!audioMade) {
            Con::logErrorIn(Con::LogSystem::Media,
                            "TheoraTextureAdv::postLoad() - Failed to load Vorbis sound");
            fail();
        }
    }
    mHasAudio = mStreams->hasVorbis() && audioMade;
}

bool TheoraTextureAdv::createAudioSource() {
    SoundSettings settings;
    settings.isStreaming = true;
    settings.type = 1;
    mSoundHandle = alxCreateSource(&settings, "oggMixedStream");
    if (!mSoundHandle) {
        Con::logErrorIn(Con::LogSystem::Media,
                        "TheoraTextureAdv::createAudioBuffers(): Could not alxCreateSource for "
                        "oggMixedStream.\n");
        return false;
    }
    // The handle is looked up again to reach the object that takes the samples; a source of
    // another kind casts to null. On that failure mSoundHandle stays set, and postStop stops the
    // source through it.
    mMixedSource = dynamic_cast<OggMixedStreamSource*>(alxFindStream(mSoundHandle));
    if (!mMixedSource) {
        Con::logErrorIn(Con::LogSystem::Media,
                        "TheoraTextureAdv::createAudioBuffers(): Could not find "
                        "oggMixedStreamSource ptr.");
        return false;
    }
    return true;
}

bool TheoraTextureAdv::requestStop() {
    // The base decides first; a refused stop leaves the playing thread running.
    if (!VideoTexture::requestStop()) {
        return false;
    }
    mRunState.store(Stopped, std::memory_order_release);
    return true;
}

void TheoraTextureAdv::postStop() {
    if (mSoundHandle) {
        alxStop(mSoundHandle);
        mSoundHandle = 0;
        // The source belongs to the sound layer, so the pointer is dropped together with the
        // handle and never deleted.
        mMixedSource = nullptr;
    }
    VideoTexture::postStop();
}

void TheoraTextureAdv::postPlay() {
    if (!mStreams || !isBusy()) {
        fail();
        return;
    }
    if (mSoundHandle) {
        alxPlay(mSoundHandle);
    }
    // Running must be stored before the thread starts, or the thread could poll Stopped and end at
    // once. A failed start puts Stopped back.
    mRunState.store(Running, std::memory_order_release);
    if (!startThread("TheoraTexture")) {
        Con::logErrorIn(Con::LogSystem::Media,
                        "TheoraTextureAdv::postPlay - mClassThread not new'd: %s",
                        theoraTextureMediaNameOf(owner()));
        mRunState.store(Stopped, std::memory_order_release);
        fail();
        return;
    }
    setState(Idle);
}

bool TheoraTextureAdv::requestSeek(F32 seconds) {
    if (!VideoTexture::requestSeek(seconds)) {
        return false;
    }
    if (mSoundHandle) {
        alxSeekToStreamPosition(mSoundHandle, seconds);
    }
    return true;
}

bool TheoraTextureAdv::workerPlay() {
    if (!mStreams || !isBusy()) {
        fail();
        return false;
    }
    // Without sound the playback clock runs on the millisecond tick, so the start tick is set
    // before getTime is asked below.
    mStartTick = getRealMilliseconds();
    if (mHasAudio && !feedAudio()) {
        fail();
        return false;
    }
    mPacingStart = getTime();
    if (mHasVideo && !readyVideo()) {
        fail();
        return false;
    }
    return AVProducer::instance().postMessage(MsgPostPlay, owner());
}

bool TheoraTextureAdv::workerSeek(F32) {
    if (!mStreams || !isBusy()) {
        fail();
        return false;
    }
    return AVProducer::instance().postMessage(MsgPostSeek, owner());
}
