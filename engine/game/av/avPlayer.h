// AVPlayer: the player part of every media screen. It owns the screen's video texture (on
// clients only) and turns load, stop, play and seek into requests through the texture's
// gates: a request whose gate refuses goes to the worker as a retry and comes back to be
// asked again on the main thread, until the texture is free. Its frame update turns a
// finished load into "onLoad" and finished media into "onAdvance" or "onComplete".
//
// Client side means: the object is not networked, or it is a client ghost. The server's
// copy of a networked player never has a texture. Main thread only.
#pragma once

#include "core/stringTable.h"
#include "platform/types.h"

#include <atomic>

class NetObject;
class VideoTexture;

class AVPlayer {
public:
    // object: the screen carrying this part; it outlives the part.
    explicit AVPlayer(NetObject* object);
    virtual ~AVPlayer();
    AVPlayer(const AVPlayer&) = delete;
    AVPlayer& operator=(const AVPlayer&) = delete;

    // String fields hold texts interned with their case kept.
    // ---- Virtual operations, in their fixed order ----
    // The texture kind of the screen's class; none in the base.
    virtual VideoTexture* createTexture() { return nullptr; }
    // The texture's first frame is set up: the screen takes the texture's extent.
    virtual void copyTextureScale() {}

    // From the screen's registration and removal.
    void attach();
    void detach();

    void load();
    void stop();
    void play();
    void seek(F32 seconds);
    // From AVProducer::processFrame.
    void frameUpdate();

    bool isClientSide() const;
    // The media names an "http://", "https://" or "mms://" location.
    bool isStream() const;

    NetObject* playerObject() const { return mObject; }
    // Read by the worker too: detach clears it before the texture goes.
    VideoTexture* texture() const { return mTexture.load(std::memory_order_acquire); }

    void setMediaFileName(const char* name) { mMediaFileName = internString(name, true); }
    void setTitle(const char* text) { mTitle = internString(text, true); }
    void setArtist(const char* text) { mArtist = internString(text, true); }
    void setAlbum(const char* text) { mAlbum = internString(text, true); }
    void setGroupName(const char* name) { mGroupName = internString(name, true); }
    void setAVPlayerName(const char* name) { mAVPlayerName = internString(name, true); }
    void setLoadingTextureName(const char* name) {
        mLoadingTextureName = internString(name, true);
    }
    void setInactiveTextureName(const char* name) {
        mInactiveTextureName = internString(name, true);
    }

    StringTableEntry mMediaFileName;
    StringTableEntry mTitle;
    StringTableEntry mArtist;
    StringTableEntry mAlbum;
    F32 mSeekPosition = 0.0f;
    bool mLoop = true;
    bool mVisible = true;
    S32 mSyncStartTime = 0; // ms tick, set on the server's object when it is added
    bool mSync = false;
    bool mEnabled = true;
    bool mHideOnDisabled = false;
    bool mPlayWithPlaylist = true;
    bool mAutoStream = false;
    StringTableEntry mGroupName;
    S32 mDuration = 0; // whole seconds, from the decoder
    StringTableEntry mLoadingTextureName;
    StringTableEntry mInactiveTextureName;
    StringTableEntry mAVPlayerName;

private:
    // The steps of the frame update; each answers false once a script callback has taken the
    // player away.
    bool finishLoad();
    bool finishMedia();
    // Calls the script method on the screen; false when the screen is gone afterwards.
    bool callScript(const char* method);

    NetObject* mObject;
    std::atomic<VideoTexture*> mTexture{nullptr};
};
