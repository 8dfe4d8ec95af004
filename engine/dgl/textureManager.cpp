// The texture table: start and stop, the preferences, lookup and linking, freeing entries,
// holds and the usability tests.
#include "dgl/textureManager.h"

#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "console/dictionary.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "dgl/gBitmap.h"
#include "dgl/tiledTexture.h"
#include "platform/glCapabilities.h"
#include "platform/glEntryTable.h"
#include "platform/platformWindow.h"

#include <vector>

TexturePreferences TextureManager::smPreferences;
S32 TextureManager::smMipReduction = 0;
S32 TextureManager::smSkyMipReduction = 0;
S32 TextureManager::smInteriorMipReduction = 0;
U32 TextureManager::smSmallTexturesMode = TextureManager::SmallNever;
U32 TextureManager::smCompressionHint = GL_FASTEST;
S32 TextureManager::smMissingTextureCount = 0;
bool TextureManager::smDrawingSmall = false;
S32 TextureManager::smNumTexelsLoaded = 0;
TextureEntry** TextureManager::smBuckets = nullptr;
TextureEntry* TextureManager::smFirstEntry = nullptr;
bool TextureManager::smZombified = false;
bool TextureManager::smResurrecting = false;
std::vector<TextureManager::EventCallbackRecord> TextureManager::smEventCallbacks;
S32 TextureManager::smNextCallbackKey = 0;

// ---- Start and stop ------------------------------------------------------------------------

void TextureManager::init() {
    Con::logDebugIn(Con::LogSystem::Initialization, "TextureManager::init");
    // bucketOf may have made the table already; it is then kept with the entries linked in it. The
    // empty parentheses set new buckets to null, which ends each chain walk.
    if (!smBuckets) {
        smBuckets = new TextureEntry*[BucketCount]();
    }
    smZombified = false;
    smResurrecting = false;
    bindPreferences();
}

void TextureManager::bindPreferences() {
    // The fields go back to their starting values before they are bound. The addresses bound below
    // stay valid because smPreferences is static.
    smPreferences = TexturePreferences();
    TexturePreferences& p = smPreferences;
    // The value is an untyped pointer, so the compiler cannot check that the type constant matches
    // the field; each row must pair them correctly.
    const struct {
        const char* name;
        S32 type;
        void* value;
    } bindings[] = {
        {"$pref::OpenGL::disableGenerateMipmapExt", TypeBool, &p.disableGenerateMipmapExt},
        {"$pref::OpenGL::force16BitTexture", TypeBool, &p.force16BitTexture},
        {"$pref::OpenGL::forcePalettedTexture", TypeBool, &p.forcePalettedTexture},
        {"$pref::OpenGL::allowCompression", TypeBool, &p.allowCompression},
        {"$pref::OpenGL::disableSubImage", TypeBool, &p.disableSubImage},
        {"$pref::OpenGL::textureTrilinear", TypeBool, &p.textureTrilinear},
        {"$pref::OpenGL::textureAnisotropy", TypeF32, &p.textureAnisotropy},
        {"$DevPref::OpenGL::WorldTextureLobotomyFile", TypeString, &p.worldTextureLobotomyFile},
        {"$DevPref::OpenGL::PlayerTextureLobotomyFile", TypeString, &p.playerTextureLobotomyFile},
        {"$pref::OpenGL::resizedBitmapLoadingIsEnabled", TypeBool,
         &p.resizedBitmapLoadingIsEnabled},
        {"$pref::OpenGL::delayLoadTextures", TypeBool, &p.delayLoadTextures},
        {"$pref::OpenGL::enableRawTextures", TypeBool, &p.enableRawTextures},
        {"$pref::OpenGL::MaxTexturesLoadPerFrame", TypeS32, &p.maxTexturesLoadPerFrame},
    };
    for (const auto& binding : bindings) {
        Con::bindNativeVariable(binding.name, binding.type, binding.value);
    }
}

// The entries stay linked, with zeroed GL names and empty bitmap slots, so handles can go on
// pointing to them.
void TextureManager::freeAllTextures() {
    for (TextureEntry* entry = smFirstEntry; entry; entry = entry->next) {
        deleteGLNames(entry);
        freeBitmaps(entry, nullptr);
    }
}

// Delayed names lead to entries, so they are forgotten before any entry is deleted. Hold counts
// are not looked at: no handle may use its entry afterwards.
void TextureManager::shutdown() {
    Con::logDebugIn(Con::LogSystem::Initialization, "TextureManager::shutdown");
    endDelayedLoading();
    TiledTexture::destroyAll();
    freeAllTextures();
    while (smFirstEntry) {
        TextureEntry* entry = smFirstEntry;
        // Moves smFirstEntry on, which ends the loop. It also needs the buckets for named entries,
        // so the table is deleted only after the loop.
        unlink(entry);
        delete entry;
    }
    delete[] smBuckets;
    smBuckets = nullptr;
    smEventCallbacks.clear();
    smZombified = false;
    smResurrecting = false;
}

// ---- Lookup and linking --------------------------------------------------------------------

TextureEntry*& TextureManager::bucketOf(StringTableEntry name) {
    if (!smBuckets) {
        smBuckets = new TextureEntry*[BucketCount]();
    }
    // Hashes the pointer, so only an interned name finds its bucket. The reference lets link and
    // unlink write the chain's head in place.
    return smBuckets[hashInternedPointer(name) % BucketCount];
}

// One name can have several entries, told apart by kind and clamp. No hold is added, and anonymous
// entries are never found.
TextureEntry* TextureManager::find(const char* name, TextureKind kind, bool clamp) {
    if (!name) {
        return nullptr;
    }
    const StringTableEntry interned = internString(name, false);
    for (TextureEntry* entry = bucketOf(interned); entry; entry = entry->hashNext) {
        if (entry->name == interned && entry->kind == kind && entry->clamp == clamp) {
            return entry;
        }
    }
    return nullptr;
}

U32 TextureManager::bucketLength(U32 bucket) {
    U32 length = 0;
    for (TextureEntry* entry = smBuckets ? smBuckets[bucket] : nullptr; entry;
         entry = entry->hashNext) {
        ++length;
    }
    return length;
}

TextureEntry* TextureManager::newEntry(StringTableEntry name, TextureKind kind) {
    TextureEntry* entry = new TextureEntry;
    // Set before link, which picks the bucket from it, and not to be changed while linked, or
    // unlink would search the wrong chain. Kind and clamp are not hashed and may be set later.
    entry->name = name;
    entry->kind = kind;
    link(entry);
    return entry;
}

void TextureManager::link(TextureEntry* entry) {
    entry->prev = nullptr;
    entry->next = smFirstEntry;
    if (smFirstEntry) {
        smFirstEntry->prev = entry;
    }
    smFirstEntry = entry;
    if (entry->name) {
        TextureEntry*& head = bucketOf(entry->name);
        entry->hashNext = head;
        head = entry;
    }
}

void TextureManager::unlink(TextureEntry* entry) {
    if (entry->prev) {
        entry->prev->next = entry->next;
    } else {
        smFirstEntry = entry->next;
    }
    if (entry->next) {
        entry->next->prev = entry->prev;
    }
    entry->next = entry->prev = nullptr;
    if (!entry->name) {
        return;
    }
    // Walks the addresses of the links, so the bucket's head needs no special case: removing B
    // from A, B, C writes C into A's hashNext, and removing A writes B into the bucket.
    for (TextureEntry** link = &bucketOf(entry->name); *link; link = &(*link)->hashNext) {
        if (*link == entry) {
            *link = entry->hashNext;
            break;
        }
    }
    entry->hashNext = nullptr;
}

// ---- Freeing -------------------------------------------------------------------------------

bool TextureManager::canCallGL() {
    return GLEntryTable::isGLLibraryLoaded() && (renderContextReady() || smResurrecting);
}

void TextureManager::deleteGLNames(TextureEntry* entry) {
    if (canCallGL()) {
        const GLuint names[] = {entry->glName, entry->glNameReduced};
        for (GLuint name : names) {
            if (name) {
                glDeleteTextures(1, &name);
            }
        }
    }
    // Cleared even when GL could not be called: names of a lost context mean nothing, and a new
    // one may give the same numbers to other textures.
    entry->glName = 0;
    entry->glNameReduced = 0;
}

void TextureManager::freeBitmaps(TextureEntry* entry, const GBitmap* keep) {
    for (GBitmap*& bitmap : entry->bitmaps) {
        // The bitmap to keep is spared, but its slot is emptied like the others, so the caller
        // must hold on to it.
        if (bitmap != keep) {
            delete bitmap;
        }
        bitmap = nullptr;
    }
}

// Does not look at the hold count, so the caller makes sure no handle is left. The unlink must
// precede the delete because it reads the entry's name and links.
void TextureManager::freeEntry(TextureEntry* entry) {
    forgetDelayedEntry(entry);
    deleteGLNames(entry);
    freeBitmaps(entry, nullptr);
    unlink(entry);
    delete entry;
}

S32 TextureManager::clearTextureHolds() {
    // Collected first and freed afterwards, because freeEntry deletes the entry whose next the
    // walk needs. With three held entries counting 2, 0 and 0 holds, the first only loses its
    // flag, the others are freed and the result is 2.
    std::vector<TextureEntry*> unheld;
    for (TextureEntry* entry = smFirstEntry; entry; entry = entry->next) {
        if (!entry->held) {
            continue;
        }
        if (entry->holdCount > 0) {
            entry->held = false; // freed with its last handle
        } else {
            unheld.push_back(entry);
        }
    }
    for (TextureEntry* entry : unheld) {
        freeEntry(entry);
    }
    return S32(unheld.size());
}

void TextureManager::printHashStats() {
    for (U32 bucket = 0; bucket < BucketCount; ++bucket) {
        Con::logInfo("Key, count %d: %d", S32(bucket), S32(bucketLength(bucket)));
    }
}

// ---- Modes and usability -------------------------------------------------------------------

bool TextureManager::useSmallTextures() {
    // The mode is a plain number; values outside the enum count as SmallNever.
    switch (smSmallTexturesMode) {
    case SmallAlways:
        return true;
    case SmallWhileDrawingSmall:
        // Follows what is being drawn, so the answer can differ between two draws of one frame.
        return smDrawingSmall;
    default:
        return false;
    }
}

// Needs both the reported support and the disabling switch left off: supported but disabled gives
// false. The two tests below work the same way.
bool TextureManager::palettedTexturesUsable() {
    return gGLCapabilities.palettedTextureSupported && !gGLCapabilities.disableEXTPalettedTexture;
}

bool TextureManager::compressionUsable() {
    return gGLCapabilities.textureCompressionSupported &&
           !gGLCapabilities.disableARBTextureCompression;
}

bool TextureManager::compiledVertexArraysUsable() {
    return gGLCapabilities.compiledVertexArraySupported &&
           !gGLCapabilities.disableEXTCompiledVertexArray;
}
