// TextureHandle: how code outside the texture manager holds a texture. Each handle that
// points to an entry counts once in its hold count; copying a handle adds a hold, destroying
// it drops one, and an entry whose last hold goes is freed (a held kind 5 entry stays until
// TextureManager::clearTextureHolds). A handle bound to a picture that is not on disk shows
// a placeholder and waits for the texture downloader. Main thread only.
#pragma once

#include "dgl/textureManager.h"

class GBitmap;
struct DownloadResult;

class TextureHandle {
public:
    TextureHandle() = default;
    TextureHandle(const char* name, TextureKind kind = KindBitmap, bool clamp = false,
                  bool forceReload = false);
    TextureHandle(const char* name, GBitmap* bitmap, TextureKind kind, bool clamp = false);
    // For callers that already have an entry.
    explicit TextureHandle(TextureEntry* entry);
    TextureHandle(const TextureHandle& other);
    TextureHandle& operator=(const TextureHandle& other);
    ~TextureHandle();

    // Finds or loads the texture the name gives for the kind; the caller adds the hold.
    TextureEntry* bindByName(const char* name, TextureKind kind, bool clamp, bool forceReload);
    // Rebinds by name; whether the handle now has an entry.
    bool set(const char* name, TextureKind kind = KindBitmap, bool clamp = false,
             bool forceReload = false);

    // The GL name to bind: 0 when empty, the reduced copy's while small textures are used.
    // A placeholder asked for its name is noted as drawn.
    U32 glName() const;
    void noteInView() const { TextureManager::noteInView(entry); }
    void useNearestFilter();
    void setClamp(bool clamp);
    // The kept bitmap, or a caller's, into the existing texture.
    bool reuploadBitmap();
    bool reuploadFrom(GBitmap* bitmap);

    TextureEntry* getEntry() const { return entry; }
    bool isNull() const { return entry == nullptr; }
    bool isDownloadRegistered() const { return downloadRegistered; }

    // A finished download: the handle takes the real picture of the name.
    static void downloadDoneCallback(TextureHandle* handle, const DownloadResult& result);

private:
    TextureEntry* bindPicture(StringTableEntry name, bool clamp, bool forceReload);
    void loadDownloaded(StringTableEntry name, const TextureLoadProperties& properties);
    // Holds the new entry, then drops the old one: taking the entry it has keeps it.
    void take(TextureEntry* newEntry);
    // The download registrations follow the handle to the texture it shows next.
    void followDownloadsTo(StringTableEntry name);
    void addHold();
    void dropHold();
    static void releaseHold(TextureEntry* held);

    TextureEntry* entry = nullptr;
    bool downloadRegistered = false;
};
