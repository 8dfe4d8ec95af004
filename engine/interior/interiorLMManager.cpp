// The light-map registry: records, texture sets, private copies and the GL life of the
// textures across a lost rendering context.
#include "interior/interiorLMManager.h"

#include "core/log.h"
#include "dgl/gBitmap.h"
#include "interior/interior.h"
#include "interior/interiorInstance.h"
#include "lighting/sceneLighting.h"
#include "platform/glCapabilities.h"
#include "platform/glEntryTable.h"

#include <cstdio>

// Exists only between init and shutdown. Calls that reach a record by handle do not test for it,
// so they need a live registry and a valid handle.
std::unique_ptr<InteriorLMManager::State> InteriorLMManager::smState;

namespace {

// Null means either that the slot has no texture entry or that the entry's picture has been
// dropped. Callers treat both as a missing picture.
GBitmap* pictureOf(const TextureHandle& texture) {
    return texture.getEntry() ? texture.getEntry()->bitmaps[0] : nullptr;
}

} // namespace

// The state must exist before the callback is registered, because the returned key is stored in it
// for shutdown to use.
void InteriorLMManager::init() {
    Con::logDebugIn(Con::LogSystem::Initialization, "InteriorLMManager::init");
    smState.reset(new State);
    smState->callbackKey = TextureManager::addEventCallback(&InteriorLMManager::textureEvent,
                                                            nullptr);
}

// The callback goes first, so no texture event can arrive during the teardown. The shared buffers
// must be freed while the state that lists them still exists.
void InteriorLMManager::shutdown() {
    Con::logDebugIn(Con::LogSystem::Initialization, "InteriorLMManager::shutdown");
    if (!smState) {
        return;
    }
    TextureManager::removeEventCallback(smState->callbackKey);
    freeSharedBuffers();
    // Writes through to the handle variables of the registered interiors, so none of them keeps an
    // index into the registry that is about to go.
    for (const std::unique_ptr<InteriorInfo>& info : smState->interiors) {
        *info->handle = NoHandle;
    }
    smState.reset();
}

// A handle is a plain index into the list. It can change when another interior is removed, so read
// it from its owner's variable rather than keeping a copy.
InteriorLMManager::InteriorInfo& InteriorLMManager::interiorAt(S32 handle) {
    return *smState->interiors[U32(handle)];
}

InteriorLMManager::InstanceInfo& InteriorLMManager::instanceAt(S32 interiorHandle,
                                                               S32 instanceHandle) {
    return *interiorAt(interiorHandle).instances[U32(instanceHandle)];
}

// The name joins the interior's address, the set and the index, so each slot gets a name of its
// own: light map 5 of set 2 ends in "_2_lm_5.png". The picture then belongs to the texture entry.
TextureHandle InteriorLMManager::makeTexture(const Interior* interior, S32 instanceHandle,
                                             U32 index, GBitmap* picture) {
    char name[64];
    std::snprintf(name, sizeof(name), "%p_%d_lm_%d.png", static_cast<const void*>(interior),
                  instanceHandle, S32(index));
    TextureHandle texture(TextureManager::uploadBitmap(name, picture, KindBitmapDeferred, false));
    rebuildGLTexture(texture);
    return texture;
}

// Light maps are uploaded by their owner: the texture manager keeps only the picture.
void InteriorLMManager::rebuildGLTexture(const TextureHandle& texture) {
    TextureEntry* entry = texture.getEntry();
    // An entry that already has a GL name is left alone, so this can be called again for the same
    // texture, and for entries shared by several sets, without a second upload.
    if (entry && entry->bitmaps[0] && !entry->glName) {
        TextureManager::createGLTexture(entry->bitmaps[0], entry->clamp, 0, entry->kind, entry);
    }
}

// Registers an interior and moves its light maps into set 0, the originals that the instances'
// sets fall back on. The registry keeps the handle's address and writes to it later, so that
// variable must stay in place until the interior is removed.
void InteriorLMManager::addInterior(S32* handle, U32 lightMapCount, Interior* interior) {
    if (!smState) {
        *handle = NoHandle;
        return;
    }
    *handle = S32(smState->interiors.size());
    std::unique_ptr<InteriorInfo> info(new InteriorInfo);
    info->interior = interior;
    info->handle = handle;
    info->lightMapCount = lightMapCount;
    smState->interiors.pushBack(std::move(info));
    InteriorInfo& added = *smState->interiors.last();
    // The first set added gets index 0. Its handle lives in the record itself, which keeps its
    // address when the list grows because the list holds only pointers to records.
    addInstance(*handle, &added.ownHandle, nullptr);
    InstanceInfo& own = *added.instances[0];
    for (U32 i = 0; i < lightMapCount && i < interior->lightMaps.size(); ++i) {
        added.keep.pushBack(interior->lightMaps[i].keep);
        // The picture is released from the interior to the texture entry. The interior's own list
        // is emptied below, so the two never both own it.
        own.slots[i] = makeTexture(interior, 0, i, interior->lightMaps[i].bitmap.release());
    }
    // Keeps the list as long as the slots, so that destroyBitmaps can look up any slot index in
    // it.
    added.keep.setSize(lightMapCount);
    interior->lightMaps.clear();
}

void InteriorLMManager::removeInterior(S32 handle) {
    // The record goes with every set it holds; no set of it is renumbered on the way.
    *interiorAt(handle).handle = NoHandle;
    Vector<std::unique_ptr<InteriorInfo>>& interiors = smState->interiors;
    // The last record fills the gap and its owner's handle is rewritten. With four interiors,
    // removing handle 1 moves record 3 to place 1 and sets that owner's handle to 1.
    if (U32(handle) + 1 != interiors.size()) {
        interiors[U32(handle)] = std::move(interiors.last());
        *interiors[U32(handle)]->handle = handle;
    }
    interiors.popBack();
}

void InteriorLMManager::addInstance(S32 interiorHandle, S32* instanceHandle,
                                    InteriorInstance* instance) {
    InteriorInfo& info = interiorAt(interiorHandle);
    std::unique_ptr<InstanceInfo> set(new InstanceInfo);
    set->instance = instance;
    set->handle = instanceHandle;
    // The new slots start as empty handles. Until one gets a texture of its own, lightMapHandleFor
    // answers with the original from set 0.
    set->slots.setSize(info.lightMapCount);
    *instanceHandle = S32(info.instances.size());
    info.instances.pushBack(std::move(set));
}

// The last set moves into the freed place and its handle is rewritten. Set 0 must therefore not be
// removed while other sets exist, or an instance's set would take the place of the originals.
void InteriorLMManager::removeInstance(S32 interiorHandle, S32 instanceHandle) {
    Vector<std::unique_ptr<InstanceInfo>>& sets = interiorAt(interiorHandle).instances;
    S32* owner = sets[U32(instanceHandle)]->handle;
    if (U32(instanceHandle) + 1 != sets.size()) {
        sets[U32(instanceHandle)] = std::move(sets.last());
        *sets[U32(instanceHandle)]->handle = instanceHandle;
    } else if (sets.size() == 1) {
        *owner = NoHandle;
    }
    sets.popBack();
}

void InteriorLMManager::shareInteriorTextures(S32 interiorHandle, S32 instanceHandle) {
    // The originals may have lost their pictures, so they are read back before being shared.
    restoreBitmaps(interiorHandle, instanceHandle);
    InteriorInfo& info = interiorAt(interiorHandle);
    Vector<TextureHandle>& slots = info.instances[U32(instanceHandle)]->slots;
    const Vector<TextureHandle>& own = info.instances[0]->slots;
    for (U32 i = 0; i < slots.size(); ++i) {
        // The slot now refers to the same texture entry as set 0, without copying the picture. A
        // change to that entry shows in both sets.
        slots[i] = TextureHandle(own[i].getEntry());
    }
}

// Makes sure the original pictures are in memory, reading them back through the instance if
// needed. Set 0 has no instance to read with, so handle 0 is refused, as is an interior without
// light maps.
bool InteriorLMManager::restoreBitmaps(S32 interiorHandle, S32 instanceHandle) {
    InteriorInfo& info = interiorAt(interiorHandle);
    if (instanceHandle == 0 || info.lightMapCount == 0) {
        return false;
    }
    // The picture of light map 0 stands for the whole set: if it is there, nothing is read.
    if (pictureOf(info.instances[0]->slots[0])) {
        return true;
    }
    InteriorInstance* instance = info.instances[U32(instanceHandle)]->instance;
    if (!instance || instance->detailCount() == 0) {
        return false;
    }
    InteriorInstance::LightMapPictures pictures;
    if (!instance->readLightMaps(pictures)) {
        return false;
    }
    // The pictures are grouped by detail level and then by light map. One read therefore refills
    // set 0 of each registered detail level, not only of the interior that was asked for. Both
    // loops stop at the shorter of the two lists.
    for (U32 level = 0; level < pictures.size() && level < instance->detailCount(); ++level) {
        const Interior* interior = instance->detailInterior(level);
        if (interior->lightMapHandle == NoHandle) {
            continue;
        }
        Vector<TextureHandle>& own = interiorAt(interior->lightMapHandle).instances[0]->slots;
        for (U32 j = 0; j < pictures[level].size() && j < own.size(); ++j) {
            TextureEntry* entry = own[j].getEntry();
            if (entry) {
                // The entry is kept and only its picture replaced, so slots that share the entry
                // see the new picture too. The old one is owned by the entry and must be deleted
                // first.
                delete entry->bitmaps[0];
                entry->bitmaps[0] = pictures[level][j].release();
            } else {
                own[j] = makeTexture(interior, 0, j, pictures[level][j].release());
            }
        }
    }
    return true;
}

// Returns a slot for changing. If it has no picture, it gets a private copy of the original, so
// work on it does not alter set 0. If the original has no picture either, the slot comes back as
// it was.
TextureHandle& InteriorLMManager::lightMapTexture(S32 interiorHandle, S32 instanceHandle,
                                                  U32 index) {
    InteriorInfo& info = interiorAt(interiorHandle);
    TextureHandle& slot = info.instances[U32(instanceHandle)]->slots[index];
    if (!pictureOf(slot)) {
        const GBitmap* original = pictureOf(info.instances[0]->slots[index]);
        if (original) {
            slot = makeTexture(info.interior, instanceHandle, index, new GBitmap(*original));
        }
    }
    return slot;
}

// For reading only: an empty slot answers with the original and no copy is made. The reference
// points into the slot list, so it must not be kept across the removal of the set.
const TextureHandle& InteriorLMManager::lightMapHandleFor(S32 interiorHandle, S32 instanceHandle,
                                                          U32 index) {
    InteriorInfo& info = interiorAt(interiorHandle);
    const TextureHandle& slot = info.instances[U32(instanceHandle)]->slots[index];
    return slot.isNull() ? info.instances[0]->slots[index] : slot;
}

GBitmap* InteriorLMManager::lightMapBitmap(S32 interiorHandle, S32 instanceHandle, U32 index) {
    return pictureOf(lightMapHandleFor(interiorHandle, instanceHandle, index));
}

U32 InteriorLMManager::lightMapGLName(S32 interiorHandle, S32 instanceHandle, U32 index) {
    return lightMapHandleFor(interiorHandle, instanceHandle, index).glName();
}

Vector<TextureHandle>& InteriorLMManager::instanceTextures(S32 interiorHandle, S32 instanceHandle) {
    return instanceAt(interiorHandle, instanceHandle).slots;
}

U32 InteriorLMManager::lightMapCount(S32 interiorHandle) {
    return interiorAt(interiorHandle).lightMapCount;
}

U32 InteriorLMManager::interiorCount() {
    return smState ? U32(smState->interiors.size()) : 0;
}

U32 InteriorLMManager::instanceCount(S32 interiorHandle) {
    return U32(interiorAt(interiorHandle).instances.size());
}

// Emptying the handles drops the set's private textures, and later lookups fall back on set 0.
void InteriorLMManager::clearInstanceTextures(S32 interiorHandle, S32 instanceHandle) {
    for (TextureHandle& slot : instanceTextures(interiorHandle, instanceHandle)) {
        slot = TextureHandle();
    }
}

void InteriorLMManager::clearLitLightMaps(S32 interiorHandle, S32 instanceHandle) {
    // Stale or unset handles are ignored. Set 0 is refused as well, because clearing it would drop
    // the originals.
    if (interiorHandle < 0 || U32(interiorHandle) >= interiorCount() || instanceHandle <= 0 ||
        U32(instanceHandle) >= instanceCount(interiorHandle)) {
        return;
    }
    clearInstanceTextures(interiorHandle, instanceHandle);
}

// Answers whether the originals are in memory, loading them if one is missing. Unlike
// clearLitLightMaps it accepts set 0, but restoreBitmaps cannot read for that set, so a missing
// picture then gives false.
bool InteriorLMManager::loadBaseLightMaps(S32 interiorHandle, S32 instanceHandle) {
    if (interiorHandle < 0 || U32(interiorHandle) >= interiorCount() || instanceHandle < 0 ||
        U32(instanceHandle) >= instanceCount(interiorHandle)) {
        return false;
    }
    const InteriorInfo& info = interiorAt(interiorHandle);
    for (U32 i = 0; i < info.lightMapCount; ++i) {
        if (!pictureOf(info.instances[0]->slots[i])) {
            // The slot is tested again after the read, because the instance may have delivered
            // fewer pictures than there are slots.
            return restoreBitmaps(interiorHandle, instanceHandle) &&
                   pictureOf(info.instances[0]->slots[i]) != nullptr;
        }
    }
    return true;
}

// Empties each slot, including those of set 0, but keeps the records, so handles stay valid.
void InteriorLMManager::destroyTextures() {
    Con::logDebug("InteriorLMManager::destroyTextures()");
    for (U32 i = interiorCount(); i-- > 0;) {
        Vector<std::unique_ptr<InstanceInfo>>& sets = smState->interiors[i]->instances;
        for (U32 s = U32(sets.size()); s-- > 0;) {
            for (U32 j = U32(sets[s]->slots.size()); j-- > 0;) {
                sets[s]->slots[j] = TextureHandle();
            }
        }
    }
}

void InteriorLMManager::destroyBitmaps() {
    Con::logDebug("InteriorLMManager::destroyBitmaps()");
    for (U32 i = interiorCount(); i-- > 0;) {
        const InteriorInfo& info = *smState->interiors[i];
        for (U32 s = U32(info.instances.size()); s-- > 0;) {
            const Vector<TextureHandle>& slots = info.instances[s]->slots;
            for (U32 j = U32(slots.size()); j-- > 0;) {
                TextureEntry* entry = slots[j].getEntry();
                // Pictures marked to be kept stay in memory. The pointer is cleared after the
                // delete because sets can share an entry, and a later visit would otherwise delete
                // the same picture twice.
                if (entry && !info.keep[j]) {
                    delete entry->bitmaps[0];
                    entry->bitmaps[0] = nullptr;
                }
            }
        }
    }
}

// Uploads again what will be shown. Sets are walked from last to first, so set 0 comes when it is
// already known which originals the instances need.
void InteriorLMManager::refreshTextures(S32 interiorHandle) {
    const InteriorInfo& info = interiorAt(interiorHandle);
    Vector<bool> needed;
    needed.setSize(info.lightMapCount);
    for (U32 s = U32(info.instances.size()); s-- > 0;) {
        const Vector<TextureHandle>& slots = info.instances[s]->slots;
        for (U32 j = U32(slots.size()); j-- > 0;) {
            // An original is uploaded only if some instance has no picture of its own there. If
            // set 1 lacks map 3 but has map 4, original 3 is uploaded and original 4 is skipped.
            if (s == 0 && !needed[j]) {
                continue;
            }
            if (!pictureOf(slots[j])) {
                needed[j] = true;
            } else {
                rebuildGLTexture(slots[j]);
            }
        }
    }
}

void InteriorLMManager::refreshTextures() {
    for (U32 i = interiorCount(); i-- > 0;) {
        refreshTextures(S32(i));
    }
}

// Deletes the GL textures but keeps the entries and pictures, from which refreshTextures can build
// them again.
void InteriorLMManager::releaseGLTextures() {
    Vector<GLuint> names;
    for (U32 i = interiorCount(); i-- > 0;) {
        const Vector<std::unique_ptr<InstanceInfo>>& sets = smState->interiors[i]->instances;
        for (U32 s = U32(sets.size()); s-- > 0;) {
            for (U32 j = U32(sets[s]->slots.size()); j-- > 0;) {
                TextureEntry* entry = sets[s]->slots[j].getEntry();
                // Shared entries are met once per set; their name is taken the first time.
                if (entry && entry->glName) {
                    names.pushBack(entry->glName);
                    // Zero marks the entry as not uploaded. Without it rebuildGLTexture would skip
                    // the entry, and a shared name would be collected more than once.
                    entry->glName = 0;
                }
            }
        }
    }
    // The names are deleted in one call, and only while GL can be called. The entries have been
    // reset in either case.
    if (TextureManager::canCallGL()) {
        glDeleteTextures(GLsizei(names.size()), names.data());
    }
}

// Returns the buffer shared by all users of a vertex format, allocating it on first request. An
// unknown format gives -1, as does a driver without vertex buffers, so callers must handle that
// value.
S32 InteriorLMManager::sharedVertexBuffer(S32 format) {
    for (U32 i = 0; i < 3; ++i) {
        if (BufferFormats[i] != format) {
            continue;
        }
        S32& buffer = smState->buffers[i];
        if (buffer == -1 && gGLCapabilities.vertexBufferSupported) {
            buffer = glAllocateVertexBufferEXT(GLsizei(SharedBufferVertices), format, 0);
            // A failed allocation is stored as -1, the same as never allocated, so the next
            // request tries again.
            if (buffer <= 0) {
                buffer = -1;
            }
        }
        return buffer;
    }
    return -1;
}

void InteriorLMManager::freeSharedBuffers() {
    for (S32& buffer : smState->buffers) {
        if (buffer != -1 && gGLCapabilities.vertexBufferSupported) {
            glFreeVertexBufferEXT(buffer);
        }
        // Reset in each case, so that sharedVertexBuffer allocates afresh when the buffer is next
        // asked for.
        buffer = -1;
    }
}

void InteriorLMManager::textureEvent(U32 eventCode, void*) {
    if (!smState) {
        return;
    }
    if (eventCode == TextureManager::EventZombify) {
        // The context is about to go, so names and buffers are given up now. The buffers are not
        // rebuilt on resurrection but on their next request.
        releaseGLTextures();
        freeSharedBuffers();
    } else if (eventCode == TextureManager::EventResurrect && interiorCount() > 0) {
        // The kept pictures show again at once; the lighting run redraws them later.
        refreshTextures();
        SceneLighting::lightScene(nullptr, SceneLighting::RelightAfterResurrect);
    }
}
