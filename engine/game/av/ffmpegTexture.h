// FFMPEGTexture: the texture of an FFMPEGRenderer. It decides whether a media name can be
// played, turns a video-site page into a stream through the site readers (ytVideoInfo.h),
// walks a site playlist, and runs one FFMPEGObject decoder on its thread "FFMPEGTexture".
// Only one FFmpeg texture in the program holds the decoder at a time (the active texture).
//
// Threads: prepareSource and the checks on the media worker; runThread on the texture's
// thread; the active pointer is shared. stopLock serialises the worker's stops.
#pragma once

#include "game/av/videoTexture.h"
#include "platform/platformMutex.h"

#include <atomic>
#include <memory>
#include <string>

class FFMPEGObject;
class YTPlaylistGen;
class YTURLDecoder;
class YTVideoInfo;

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

    FFMPEGTexture();
    ~FFMPEGTexture() override;

    void reset() override;
    void workerStop() override;
    bool isBusy() override;
    void setNextPlayIndex(S32 index) override;
    S32 getPlayIndex() override;
    S32 getPlaylistSize() override;
    void runThread() override;
    bool workerPlay() override;
    bool workerSeek(F32 seconds) override;
    bool delayedLoad() override;
    S32 prepareSource() override;

    // By checkMediaAddress: Ready for a local file inside the resource folders or an
    // http:// address off the video site; Deferred once a video or playlist page of the
    // site (an address beginning with its base address) has its reader started; Refused,
    // logged, otherwise.
    S32 isValidMedia(const char* address);
    // Where the address points on the video site whose base address is given: an http://
    // address beginning with the base address, with "watch?v=" or "view_play_list?p=" after
    // it.
    static S32 classifySiteURL(const char* address, const char* siteBase);
    static FFMPEGTexture* activeTexture() { return smActive.load(); }
    S32 getSourceState() const { return mSourceState; }
    // The stream address found for a site video; empty without one.
    std::string resolvedAddress() const;

    // "$pref::Media::videoSiteBase": the video site's base address.
    static StringTableEntry smVideoSiteBase;

private:
    S32 loadFFMPEG(const char* address);
    // Starts the site's reader for the page: Deferred, or Refused (logged).
    S32 requestSiteMedia(const char* address);
    // What the decoder opens: the resolved stream address, else the media name.
    std::string sourceAddress() const;
    // Start the site's entry reader or playlist reader for a page address.
    bool requestYTVideoInfo(const char* address);
    bool requestYTPlaylisgGen(const char* address);
    void dropActive();

    std::atomic<S32> mSourceState{SourcePlain};
    Mutex mDecoderMutex; // guards mDecoder between the thread and the worker's stop
    FFMPEGObject* mDecoder = nullptr;
    std::atomic<S32> mPlayIndex{0};
    Mutex mStopLock;
    std::unique_ptr<YTVideoInfo> mInfoReader;
    std::unique_ptr<YTURLDecoder> mResolver;
    std::unique_ptr<YTPlaylistGen> mPlaylistReader;

    static std::atomic<FFMPEGTexture*> smActive;
};
