// VideoRenderer: the in-world media screen: a QuadRenderer that plays media through its
// AVPlayer part and shows the video's frames, or its static picture while no frame is ready.
// The server keeps the settings (what to play, titles, flags) and sends them; each client
// plays locally, when its script calls load. A plain VideoRenderer has no texture kind;
// FFMPEGRenderer, TheoraRenderer and SlaveRenderer choose theirs.
#pragma once

#include "game/av/avPlayer.h"
#include "game/av/quadRenderer.h"

class VideoRenderer : public QuadRenderer, public AVPlayer {
public:
    DECLARE_CONOBJECT(VideoRenderer, QuadRenderer);

    enum VideoMask : U32 {
        FullUpdateMask = 0x2,
        ServerLoadMask = 0x10,
        ServerUnloadMask = 0x20,
        MediaFileMask = 0x40,
        SyncMask = 0x80,
    };

    VideoRenderer();
    ~VideoRenderer() override;

    static void registerFields();
    static void registerGlobals();

    bool onAdd() override;
    void onRemove() override;
    U32 getKindCode() const override { return 512; }
    U32 nextFreeMask() const override { return SyncMask << 1; }
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    // Only while isDrawn.
    void renderImage(SceneRenderPass* pass, SceneRenderImage* image) override;
    // The video's frame once ready (not for audio alone), else the static picture at full
    // extent, else none.
    U32 getTextureHandle() override;
    void copyTextureScale() override;

    // Visible, and enabled unless disabled screens are drawn anyway.
    bool isDrawn() const { return mVisible && (mEnabled || !mHideOnDisabled); }
    // A ghost takes the name; the server (or an object that is no ghost) marks a changed
    // name to be sent.
    void setMediaFile(const char* name);
    void setSync(bool on);
    // The server marks bit 16 or 32 for a ShapeBase argument.
    void serverLoad(const char* shapeName);
    void serverUnload(const char* shapeName);
    // The media names one of the first-party sites of "$pref::Media::firstPartySites".
    bool isBrackenloftSite() const;

    // The list of first-party site domains, separated by blanks.
    static StringTableEntry smFirstPartySites;

private:
    void writeFullUpdate(BitStream* stream);
    // A cut update changes nothing.
    void readFullUpdate(BitStream* stream);
};

// The three screens that have a texture kind of their own.
class FFMPEGRenderer : public VideoRenderer {
public:
    DECLARE_CONOBJECT(FFMPEGRenderer, VideoRenderer);
    FFMPEGRenderer();
    static void registerGlobals();
    VideoTexture* createTexture() override;
};

class TheoraRenderer : public VideoRenderer {
public:
    DECLARE_CONOBJECT(TheoraRenderer, VideoRenderer);
    VideoTexture* createTexture() override;
};

// Mirrors the screen whose ghost index on the connection to the server is its media name.
class SlaveRenderer : public VideoRenderer {
public:
    DECLARE_CONOBJECT(SlaveRenderer, VideoRenderer);
    VideoTexture* createTexture() override;
};
