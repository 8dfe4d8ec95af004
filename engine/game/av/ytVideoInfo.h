// The video site's download jobs, each working for one FFmpeg texture:
// - YTVideoInfo reads the video's feed entry into the player (title, description,
//   duration) and refuses adult-rated material;
// - YTURLDecoder finds a direct stream address for the video (stream information, then
//   the link service, then the proxy address);
// - YTPlaylistGen reads a playlist feed page by page into a list of page addresses.
// Each reports by posting message 158 for the texture's player, or by failing the texture.
// Transfers run on the HTTP worker; receivers, parses and posts on the main thread.
#pragma once

#include "core/pcBuffer.h"
#include "game/net/dynamicContent.h"

#include <string>
#include <vector>

class FFMPEGTexture;

class YTVideoInfo : public DynamicContent {
public:
    static constexpr S32 BufferGrowBytes = 8096;
    static constexpr S32 BufferKeepBytes = 65536;

    explicit YTVideoInfo(FFMPEGTexture* texture);
    ~YTVideoInfo() override;

    // Requests feed base + "/feeds/api/videos/<id>".
    bool start() override;
    bool onErrorDone() override;
    bool onSuccessDone() override;
    // Reads the whole reply; the buffer is emptied afterwards.
    virtual bool parse();

    // The outside services' base addresses (URL prefixes without a trailing "/"):
    // "$pref::Media::videoFeedBase", "$pref::Media::linkServicePrefix",
    // "$pref::Media::streamProxyBase". The site's own is FFMPEGTexture::smVideoSiteBase.
    static StringTableEntry smFeedBase;
    static StringTableEntry smLinkServicePrefix;
    static StringTableEntry smProxyBase;
    static void registerGlobals();
    static const char* siteBase();

protected:
    // The text after the first "=" of the job's URL.
    std::string videoId() const;
    // A fresh transfer for this job fetching address; the job's URL stays the page address.
    bool request(const std::string& address, bool followRedirects);
    std::string takeReply();
    // The base abort; true when it ended a finished transfer (the clean-up step), false
    // for the aborts a new request makes of its own.
    bool abortFinished();
    void postDelayedLoad();
    void failTexture();

    FFMPEGTexture* mTexture;
    std::string mRequestAddress;

private:
    bool startRequest(const std::string& address, bool followRedirects);
    static void bodyReceiver(void* job, const char* data, U32 size);
    static void headerReceiver(void* job, const char* data, U32 size);
    static void errorReceiver(void* job, S32 code);
    static void doneReceiver(void* job, S32 code);

    PCBuffer mBuffer;
    bool mRequesting = false;
};

class YTURLDecoder : public YTVideoInfo {
public:
    enum Role : S32 { RoleInfo = 3756, RoleLinkService = 3757, RoleIdle = 3758 };
    // The proxy address is at most this long.
    static constexpr U32 MaxProxyAddress = 2047;

    using YTVideoInfo::YTVideoInfo;

    bool start() override;
    void abort() override;
    bool onErrorDone() override;
    bool onSuccessDone() override;
    bool parse() override;

    const std::string& getStreamAddress() const { return mStreamAddress; }
    S32 getRole() const { return mRole; }

private:
    std::string mStreamAddress;
    S32 mRole = RoleIdle;
};

class YTPlaylistGen : public YTVideoInfo {
public:
    static constexpr S32 PageSize = 10;

    using YTVideoInfo::YTVideoInfo;

    // Requests one page: feed base + "/feeds/api/playlists/<id>?start-index=..&max-results=10".
    bool start() override;
    // After each page's clean-up, reads the next page while the last one found entries.
    void abort() override;
    bool onErrorDone() override;
    bool onSuccessDone() override;
    bool parse() override;

    const std::string& getTitle() const { return mTitle; }
    S32 getEntryCount() const { return S32(mEntries.size()); }
    // The page address of an entry; empty for one without, or out of range.
    const char* getEntryAddress(S32 index) const;
    S32 getCurrentIndex() const { return mCurrentIndex; }
    void setCurrentIndex(S32 index) { mCurrentIndex = index; }
    S32 getStartIndex() const { return mStartIndex; }

private:
    std::string mTitle;
    bool mHasTitle = false;
    std::vector<StringTableEntry> mEntries;
    bool mFoundEntries = false;
    S32 mCurrentIndex = 0;
    S32 mStartIndex = 1;
};
