// Surviving a lost rendering context: the event callbacks, zombify (every GL name released in
// one call) and resurrect (every texture rebuilt from its file, kept bitmap or faces), and the
// pair that does the same for cube maps alone.
#include "dgl/textureManager.h"

#include "core/log.h"
#include "dgl/gBitmap.h"
#include "dgl/tiledTexture.h"
#include "platform/glEntryTable.h"

#include <vector>

namespace {

const char* const ResurrectError = "Error resurrecting the texture cache.\nPossible cause: a "
                                   "bitmap was deleted during the course of gameplay.";

} // namespace

// ---- Event callbacks -----------------------------------------------------------------------

S32 TextureManager::addEventCallback(TextureEventCallback callback, void* user) {
    const S32 key = smNextCallbackKey++;
    smEventCallbacks.push_back({callback, user, key});
    return key;
}

void TextureManager::removeEventCallback(S32 key) {
    for (U32 i = 0; i < smEventCallbacks.size(); ++i) {
        if (smEventCallbacks[i].key == key) {
            smEventCallbacks.erase(smEventCallbacks.begin() + i);
            return;
        }
    }
}

// In registration order; a callback may add or remove callbacks while it runs.
void TextureManager::fireEvent(U32 eventCode) {
    const std::vector<EventCallbackRecord> callbacks = smEventCallbacks;
    for (const EventCallbackRecord& record : callbacks) {
        record.callback(eventCode, record.user);
    }
}

// ---- Zombify and resurrect -----------------------------------------------------------------

void TextureManager::collectAndDelete(bool cubeMapsOnly) {
    std::vector<GLuint> names;
    names.reserve(ZombifyNameRoom);
    for (TextureEntry* entry = smFirstEntry; entry; entry = entry->next) {
        // Light maps belong to their owners, who hear the events.
        if (cubeMapsOnly ? entry->kind != KindCubeMap : entry->kind == KindBitmapDeferred) {
            continue;
        }
        for (U32* name : {&entry->glName, &entry->glNameReduced}) {
            if (*name) {
                names.push_back(*name);
                *name = 0;
            }
        }
    }
    if (!names.empty() && canCallGL()) {
        glDeleteTextures(GLsizei(names.size()), names.data());
    }
}

void TextureManager::zombify() {
    Con::logDebugIn(Con::LogSystem::Render, "TextureManager::zombify");
    if (smZombified) {
        return;
    }
    smZombified = true;
    fireEvent(EventZombify);
    TiledTexture::releaseAllTiles();
    collectAndDelete(false);
}

void TextureManager::resurrect() {
    Con::logDebugIn(Con::LogSystem::Render, "TextureManager::resurrect");
    if (!smZombified) {
        return;
    }
    smZombified = false;
    smResurrecting = true;
    TiledTexture::releaseAllTiles();
    for (TextureEntry* entry = smFirstEntry; entry; entry = entry->next) {
        rebuildEntry(entry);
    }
    TiledTexture::rebuildAll();
    fireEvent(EventResurrect);
    smResurrecting = false;
}

void TextureManager::reloadAll() {
    zombify();
    resurrect();
}

// A kept bitmap is uploaded again; a named entry reads its file (a placeholder the file it
// shows) and is rebuilt in place. A file gone since shows the no-texture picture; anonymous
// entries without a bitmap are remade by their owners when they hear the resurrect event.
void TextureManager::rebuildEntry(TextureEntry* entry) {
    const TextureKind kind = entry->kind;
    if (kind == KindBitmapDeferred) {
        return;
    }
    if (kind == KindCubeMap) {
        rebuildCubeMap(entry);
        return;
    }
    if (entry->bitmaps[0] && (kind == KindAdopted || !entry->name)) {
        createGLTexture(entry->bitmaps[0], entry->clamp, 0, kind, entry);
        return;
    }
    if (!entry->name) {
        return;
    }
    const StringTableEntry placeholder = entry->placeholderFile;
    GBitmap* picture = loadBitmapFile(placeholder ? placeholder : entry->name);
    if (!picture) {
        Con::logError("%s", ResurrectError);
        picture = loadBitmapFile(NoTexturePicture);
        if (!picture) {
            return;
        }
    }
    freeBitmaps(entry, nullptr);
    applyByteTransform(picture, kind);
    fillEntry(entry, picture, kind, entry->clamp, false);
    entry->placeholderFile = placeholder;
}

void TextureManager::rebuildCubeMap(TextureEntry* entry) {
    GBitmap* faces[TextureEntry::MaxBitmaps];
    if (!entry->name || !loadCubeFaces(entry->name, faces)) {
        Con::logError("%s", ResurrectError);
        return;
    }
    deleteGLNames(entry);
    fillCubeEntry(entry, faces, entry->kind, entry->clamp);
}

void TextureManager::suspendCubeMaps() {
    Con::logDebugIn(Con::LogSystem::Render, "TextureManager::suspendCubeMaps");
    collectAndDelete(true);
}

void TextureManager::resurrectCubeMaps() {
    Con::logDebugIn(Con::LogSystem::Render, "TextureManager::resurrectCubeMaps");
    const bool wasResurrecting = smResurrecting;
    smResurrecting = true;
    for (TextureEntry* entry = smFirstEntry; entry; entry = entry->next) {
        if (entry->kind == KindCubeMap) {
            rebuildCubeMap(entry);
        }
    }
    smResurrecting = wasResurrecting;
}
