// TextureHandle: holds, binding by name with its placeholder and download request, and the
// per-texture GL settings.
#include "dgl/textureHandle.h"

#include "core/log.h"
#include "core/stringTable.h"
#include "dgl/gBitmap.h"
#include "dgl/textureDownloader.h"
#include "dgl/textureLoader.h"
#include "platform/glEntryTable.h"
#include "platform/platformAssert.h"
#include "platform/platformString.h"

// Binding may already register this handle with the downloader, so the object's address must stay
// valid from here until the destructor unregisters it. A bind that gives no entry is fine, since
// addHold ignores null.
TextureHandle::TextureHandle(const char* name, TextureKind kind, bool clamp, bool forceReload) {
    entry = bindByName(name, kind, clamp, forceReload);
    addHold();
}

TextureHandle::TextureHandle(const char* name, GBitmap* bitmap, TextureKind kind, bool clamp) {
    entry = TextureManager::uploadBitmap(name, bitmap, kind, clamp);
    addHold();
}

TextureHandle::TextureHandle(TextureEntry* existing) : entry(existing) {
    addHold();
}

// The copy shares the entry under its own hold and waits for the same download as the original.
// The flag is set whatever registerCopy answers; it means the handle may be registered, and at
// worst costs the destructor an unregister call that finds nothing.
TextureHandle::TextureHandle(const TextureHandle& other) : entry(other.entry) {
    addHold();
    if (entry) {
        TextureDownloader::instance()->registerCopy(this, entry->name);
        downloadRegistered = true;
    }
}

TextureHandle& TextureHandle::operator=(const TextureHandle& other) {
    if (this == &other) {
        return *this;
    }
    TextureDownloader* downloader = TextureDownloader::instance();
    const StringTableEntry name = other.entry ? other.entry->name : nullptr;
    // Registrations for other names go first, while one for the new name survives. The isWaiting
    // test below then avoids a second registration, which would call this handle back twice for
    // one download.
    followDownloadsTo(name);
    if (other.entry) {
        if (!name || !downloader->isWaiting(this, name)) {
            downloader->registerCopy(this, name);
        }
        downloadRegistered = true;
    } else {
        // With no source entry the registrations are already gone, and registerCopy answers false
        // for a null name, so this clears the flag.
        downloadRegistered = downloader->registerCopy(this, nullptr);
    }
    take(other.entry);
    return *this;
}

// The downloader keeps a raw pointer to this handle, so a registered handle has to leave it before
// its memory goes.
TextureHandle::~TextureHandle() {
    if (downloadRegistered) {
        TextureDownloader::instance()->unregisterAll(this);
    }
    dropHold();
}

// ---- Holds ---------------------------------------------------------------------------------

void TextureHandle::addHold() {
    if (entry) {
        ++entry->holdCount;
    }
}

void TextureHandle::dropHold() {
    releaseHold(entry);
    entry = nullptr;
}

// The new hold is added before the old one is released, so taking the entry already held is
// harmless: a count of 1 goes to 2 and back to 1. In the reverse order it would reach 0 and an
// entry not marked held would be freed while still in use.
void TextureHandle::take(TextureEntry* newEntry) {
    if (newEntry) {
        ++newEntry->holdCount;
    }
    TextureEntry* old = entry;
    entry = newEntry;
    releaseHold(old);
}

void TextureHandle::releaseHold(TextureEntry* held) {
    if (!held) {
        return;
    }
    --held->holdCount;
    // An entry marked held outlives its last handle, and only a count below zero is reported, as
    // when 0 drops to -1. An unmarked entry is freed as soon as its count reaches 0, so the caller
    // must not touch it afterwards.
    if (held->held) {
        if (held->holdCount < 0) {
            char message[128];
            formatBuffer(message, sizeof(message), "Texture holding out of balance: %d (0x%x)",
                         held->holdCount, U32(held->holdCount));
            reportAssert(AssertFatal, __FILE__, __LINE__, message);
        }
    } else if (held->holdCount <= 0) {
        TextureManager::freeEntry(held);
    }
}

void TextureHandle::followDownloadsTo(StringTableEntry name) {
    if (downloadRegistered) {
        TextureDownloader::instance()->unregisterAllBut(this, name);
    }
}

// ---- Binding by name -----------------------------------------------------------------------

TextureEntry* TextureHandle::bindByName(const char* name, TextureKind kind, bool clamp,
                                        bool forceReload) {
    const StringTableEntry interned = internString(name, false);
    if (kind == KindBitmap) {
        return bindPicture(interned, clamp, forceReload);
    }
    // World textures take the delayed path only with a non-empty name; an empty one goes to
    // loadTexture like the remaining kinds.
    if ((kind == KindMesh || kind == KindSky || kind == KindInterior) && interned[0]) {
        return TextureManager::bindDelayed(interned, kind, clamp, forceReload, this,
                                           downloadRegistered);
    }
    return TextureManager::loadTexture(interned, kind, clamp, forceReload);
}

// A picture that is not on disk shows a placeholder made under its name, which every later
// bind of the name finds, while the downloader fetches it.
TextureEntry* TextureHandle::bindPicture(StringTableEntry name, bool clamp, bool forceReload) {
    if (!name[0]) {
        return nullptr;
    }
    // A forced reload skips the lookup, which would otherwise return the entry already loaded, or
    // its placeholder, without reading the file again.
    if (!forceReload) {
        if (TextureEntry* found = TextureManager::find(name, KindBitmap, clamp)) {
            return found;
        }
    }
    if (TextureEntry* loaded = TextureManager::loadTexture(name, KindBitmap, clamp, forceReload)) {
        return loaded;
    }
    TextureEntry* placeholder =
        TextureManager::loadPlaceholder(name, KindBitmap, clamp, TextureManager::BlankPicture);
    TextureLoadProperties properties;
    properties.kind = KindBitmap;
    properties.clamp = clamp;
    properties.forceReload = forceReload;
    // The flag is or-ed because queueRequest answers false for a name that failed before. A plain
    // assignment would then erase the record of an earlier registration, and the destructor would
    // leave the downloader with a dangling pointer.
    downloadRegistered |= TextureDownloader::instance()->queueRequest(
        name, this, downloadDoneCallback, properties, true);
    return placeholder;
}

// The result is true whenever the handle ends up with an entry, a placeholder included, so it does
// not prove that the picture was found. Binding to the entry already held changes neither holds
// nor registrations for other names.
bool TextureHandle::set(const char* name, TextureKind kind, bool clamp, bool forceReload) {
    TextureEntry* result = bindByName(name, kind, clamp, forceReload);
    if (result != entry) {
        // The bind above may have just registered this handle for the new name, so only the other
        // names are dropped.
        followDownloadsTo(internString(name, false));
        take(result);
    }
    return entry != nullptr;
}

void TextureHandle::downloadDoneCallback(TextureHandle* handle, const DownloadResult& result) {
    if (!handle) {
        Con::logError("TextureHandle::downloadDoneCallback: Not a valid instance: %p",
                      static_cast<void*>(handle));
        return;
    }
    // A delayed world texture takes its picture when its placeholder is next drawn; one that
    // got no placeholder shows nothing that could be drawn, so it takes its picture now.
    if (TextureManager::smPreferences.delayLoadTextures && result.properties.kind != KindBitmap &&
        handle->getEntry()) {
        // Only the request is passed on here; the handle keeps its placeholder for now.
        TextureLoaderManager::request(result.localFile, result.name);
        return;
    }
    handle->loadDownloaded(result.name, result.properties);
}

// The downloaded file is found through "dc/cache"; uploading it under the name replaces the
// placeholder in place for every handle that shows it.
void TextureHandle::loadDownloaded(StringTableEntry name, const TextureLoadProperties& properties) {
    // The kind is checked against the valid range before the cast, so a bad value never becomes a
    // TextureKind.
    if (properties.kind < 0 || U32(properties.kind) >= TextureKindCount) {
        return;
    }
    const TextureKind kind = TextureKind(properties.kind);
    // When the name is already loaded for this kind, the handle shares that entry instead of
    // decoding and uploading the file again; a forced reload always goes on to the upload.
    if (TextureManager::isDelayedLoaded(name, kind) && !properties.forceReload) {
        take(TextureManager::delayedEntry(name));
        return;
    }
    GBitmap* picture = TextureManager::loadBitmapFile(name);
    // An unreadable file leaves the handle with the entry it had.
    if (!picture) {
        return;
    }
    take(TextureManager::uploadBitmap(name, picture, kind, properties.clamp));
    // This has to follow take, because it records the member entry, which take has just switched
    // to the uploaded texture.
    TextureManager::recordDelayedEntry(name, entry);
}

// ---- GL settings ---------------------------------------------------------------------------

U32 TextureHandle::glName() const {
    if (!entry) {
        return 0;
    }
    noteInView();
    if (entry->glNameReduced && TextureManager::useSmallTextures()) {
        return entry->glNameReduced;
    }
    return entry->glName;
}

void TextureHandle::useNearestFilter() {
    if (!entry) {
        return;
    }
    // The flag is kept on the shared entry even when GL cannot be called. When it can, the texture
    // is left bound to GL_TEXTURE_2D, so a caller that relied on another binding must bind again.
    entry->nearestFilter = true;
    if (entry->glName && TextureManager::canCallGL()) {
        glBindTexture(GL_TEXTURE_2D, entry->glName);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    }
}

// The setting belongs to the entry, so it changes for every handle sharing it. It is stored before
// the GL check and therefore also holds when GL is unavailable.
void TextureHandle::setClamp(bool clamp) {
    if (!entry) {
        return;
    }
    entry->clamp = clamp;
    if (entry->name) {
        TextureManager::setDelayedClamp(entry->name, clamp);
    }
    if (!TextureManager::canCallGL()) {
        return;
    }
    // Wrap mode is per texture object in GL, so the full and the reduced texture each need it; a
    // name of 0 means there is none and is skipped.
    for (U32 name : {entry->glName, entry->glNameReduced}) {
        if (name) {
            glBindTexture(GL_TEXTURE_2D, name);
            TextureManager::applyWrap(GL_TEXTURE_2D, clamp);
        }
    }
}

// Works only while the entry still has its first bitmap in memory; without an entry or that bitmap
// it answers false and uploads nothing.
bool TextureHandle::reuploadBitmap() {
    return entry && entry->bitmaps[0] && TextureManager::reupload(entry, entry->bitmaps[0]);
}

bool TextureHandle::reuploadFrom(GBitmap* bitmap) {
    return entry && bitmap && TextureManager::reupload(entry, bitmap);
}
