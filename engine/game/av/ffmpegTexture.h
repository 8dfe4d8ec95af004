// FFMPEGTexture: the texture of an FFMPEGRenderer. It decides whether a media name can be
// played and runs one FFMPEGObject decoder on its thread "FFMPEGTexture". Only one FFmpeg
// texture in the program holds the decoder at a time (the active texture).
//
// Threads: prepareSource and the checks on the media worker; runThread on the texture's
// thread; the active pointer is shared. stopLock serialises the worker's stops.
#pragma once

#include "game/av/videoTexture.h"

#include <atomic>
#include <mutex>

class FFMPEGObject;

class FFMPEGTexture : public VideoTexture {
public:
    enum SourceState : S32 {
        SourcePlaylist = 3756,
        SourceInfo = 3757,
        SourceDecoding = 3758,
        SourceResolved = 3759,
        SourcePlain = 3760,
    };
    enum SiteURLClass : S32 { SiteVideo = 8574, SitePlaylist = 8575, SiteUnsupported = 8576 };

    ~FFMPEGTexture() override;

    void reset() override;
    void workerStop() override;
    bool isBusy() override;
    void setNextPlayIndex(S32 index) override { mPlayIndex = index; }
    S32 getPlayIndex() override { return mPlayIndex = 0; }
    S32 getPlaylistSize() override { return 1; }
    void runThread() override;
    bool workerPlay() override;
    bool workerSeek(F32 seconds) override;
    bool delayedLoad() override;
    S32 prepareSource() override;

    // Ready for a local path, a file:// address or an http:// one off the video site;
    // Refused otherwise.
    S32 isValidMedia(const char* address);
    // Where the address points on the video site whose base address is given.
    static S32 classifySiteURL(const char* address, const char* siteBase);
    static FFMPEGTexture* activeTexture() { return smActive.load(); }

    // "$pref::Media::videoSiteBase": the video site's base address.
    static StringTableEntry smVideoSiteBase;

private:
    S32 loadFFMPEG(const char* address);
    void dropActive();

    std::atomic<S32> mSourceState{SourcePlain};
    std::mutex mDecoderMutex; // guards mDecoder between the thread and the worker's stop
    FFMPEGObject* mDecoder = nullptr;
    std::atomic<S32> mPlayIndex{0};
    std::mutex mStopLock;

    static std::atomic<FFMPEGTexture*> smActive;
};
