// TerrainTextureCache: slots, lists, the handle pool, building and flushing.
#include "terrain/terrTexCache.h"

#include "core/log.h"
#include "dgl/gBitmap.h"
#include "dgl/textureManager.h"
#include "terrain/blender.h"
#include "terrain/terrData.h"

namespace {

// Start of each level's grid in smSlots, indexed by level: level 2 takes 64 x 64 = 4096 slots, so
// level 3 starts at 4096 and level 4 at 4096 + 1024 = 5120. The zeros for levels 0 and 1 only keep
// the indexing direct; those levels own no slots.
constexpr U32 SlotBase[] = {0, 0, 0, 4096, 5120, 5376, 5440};
constexpr S32 GridSide = 256;

// The mask needs GridSide to be a power of two, and it also brings negative positions into range:
// -1 becomes 255.
S32 wrap(S32 value) {
    return value & (GridSide - 1);
}

// Whether [a, a + aLength) and [b, b + bLength) meet on the circle of 256 squares.
bool overlapsWrapped(S32 a, S32 aLength, S32 b, S32 bLength) {
    if (bLength <= 0) {
        return false;
    }
    if (aLength >= GridSide || bLength >= GridSide) {
        return true;
    }
    // They meet when one range starts inside the other, measured forward round the circle. With a
    // = 252, aLength = 8, b = 2 and bLength = 3, the first distance is 250, not below 3, but the
    // second is 6, below 8, so they meet across the seam.
    return wrap(a - b) < bLength || wrap(b - a) < aLength;
}

} // namespace

TerrainTexEntry* TerrainTextureCache::smSlots[SlotCount];
TerrainTexEntry TerrainTextureCache::smFrame;
TerrainTexEntry TerrainTextureCache::smRecent;
TerrainTexEntry TerrainTextureCache::smCoarse;
TerrainTexEntry* TerrainTextureCache::smCurrent = nullptr;
std::vector<TextureHandle> TerrainTextureCache::smPool;
std::unique_ptr<GBitmap> TerrainTextureCache::smBlendBitmap;
S32 TerrainTextureCache::smCacheSize = DefaultCacheSize;
S32 TerrainTextureCache::smDynamicTextureCount = 0;
S32 TerrainTextureCache::smStaticTextureCount = 0;

// ---- Lists and slots ------------------------------------------------------------------------

U32 TerrainTextureCache::slotIndex(U32 level, S32 x, S32 y) {
    // A row of the level's grid has 256 >> level slots, hence the shift by 8 - level for y. Level
    // 3, x = -8, y = 16 gives 4096 + 31 + (2 << 5) = 4191.
    const U32 shift = level;
    return SlotBase[level] + (U32(wrap(x)) >> shift) + ((U32(wrap(y)) >> shift) << (8 - shift));
}

TerrainTexEntry* TerrainTextureCache::slotEntry(U32 level, S32 x, S32 y) {
    return smSlots[slotIndex(level, x, y)];
}

// Null links mean "in no list", so this may be called on a new entry, as acquire() does, or twice
// in a row.
void TerrainTextureCache::unlinkEntry(TerrainTexEntry* entry) {
    if (entry->next) {
        entry->next->previous = entry->previous;
        entry->previous->next = entry->next;
    }
    entry->next = entry->previous = nullptr;
}

// The entry must be in no list yet, or its old neighbours would keep pointing at it. A head that
// was never initialised is first closed into an empty circle.
void TerrainTextureCache::linkFront(TerrainTexEntry* head, TerrainTexEntry* entry) {
    if (!head->next) {
        head->next = head->previous = head;
    }
    entry->next = head->next;
    entry->previous = head;
    head->next->previous = entry;
    head->next = entry;
}

U32 TerrainTextureCache::listCount(const TerrainTexEntry* head) {
    U32 count = 0;
    for (const TerrainTexEntry* e = head->next; e && e != head; e = e->next) {
        ++count;
    }
    return count;
}

U32 TerrainTextureCache::frameCount() {
    return listCount(&smFrame);
}
U32 TerrainTextureCache::recentCount() {
    return listCount(&smRecent);
}
U32 TerrainTextureCache::coarseCount() {
    return listCount(&smCoarse);
}

// Textures go with their entries here instead of returning to the pool. Slots are not touched, so
// the caller has to clear those that point at these entries.
void TerrainTextureCache::deleteList(TerrainTexEntry* head) {
    while (head->next && head->next != head) {
        TerrainTexEntry* entry = head->next;
        unlinkEntry(entry);
        delete entry;
    }
}

// ---- Start ------------------------------------------------------------------------------------

void TerrainTextureCache::init() {
    for (TerrainTexEntry*& slot : smSlots) {
        slot = nullptr;
    }
    smFrame.next = smFrame.previous = &smFrame;
    smRecent.next = smRecent.previous = &smRecent;
    smCoarse.next = smCoarse.previous = &smCoarse;
    smCurrent = nullptr;
    smBlendBitmap.reset(new GBitmap(BitmapSize, BitmapSize, true, GBitmap::RGB5551));
}

void TerrainTextureCache::fillPool() {
    if (!smBlendBitmap) {
        return;
    }
    for (U32 i = 0; i < PoolFill; ++i) {
        TextureEntry* made =
            TextureManager::uploadBitmap(nullptr, smBlendBitmap.get(), KindTransient, false);
        if (made) {
            smPool.push_back(TextureHandle(made));
        }
    }
}

// ---- Requests ---------------------------------------------------------------------------------

TerrainTexEntry* TerrainTextureCache::acquire(S32 x, S32 y, S32 tileOffsetX, S32 tileOffsetY,
                                              U32 level, F32 distance) {
    // The slot is found from the local position while the entry stores the absolute one. evict()
    // recomputes the slot from the stored position, which gives the same slot only while tile
    // offsets are multiples of 256.
    const S32 absoluteX = x + tileOffsetX;
    const S32 absoluteY = y + tileOffsetY;
    TerrainTexEntry*& slot = smSlots[slotIndex(level, x, y)];
    TerrainTexEntry* entry = slot;
    if (!entry) {
        entry = new TerrainTexEntry;
        entry->level = level;
        slot = entry;
    } else if (entry->chunks && (entry->x != absoluteX || entry->y != absoluteY)) {
        // The slot's entry already has chunks for another repetition, so it cannot be moved.
        // Walking the links themselves lets a new extra entry be appended at the end without a
        // special case. Extra entries join no list and are reached only through this chain.
        TerrainTexEntry** link = &entry->extra;
        while (*link && ((*link)->x != absoluteX || (*link)->y != absoluteY)) {
            link = &(*link)->extra;
        }
        if (!*link) {
            *link = new TerrainTexEntry;
            (*link)->level = level;
            (*link)->x = absoluteX;
            (*link)->y = absoluteY;
        }
        (*link)->distance = distance;
        smCurrent = *link;
        return smCurrent;
    }
    // An entry without chunks is simply moved to the new repetition and keeps its texture.
    // Unlinking first takes it out of whichever list held it since the last frame.
    unlinkEntry(entry);
    entry->x = absoluteX;
    entry->y = absoluteY;
    linkFront(&smFrame, entry);
    entry->distance = distance;
    smCurrent = entry;
    return entry;
}

// Entries are linked at the front, so the first smCacheSize are kept and the older tail is
// released. The successor is read before the entry is deleted, and the slot is cleared so that it
// never points at freed memory.
void TerrainTextureCache::evict() {
    S32 kept = 0;
    TerrainTexEntry* entry = smRecent.next;
    while (entry && entry != &smRecent) {
        TerrainTexEntry* following = entry->next;
        if (kept < smCacheSize) {
            ++kept;
        } else {
            unlinkEntry(entry);
            smSlots[slotIndex(entry->level, entry->x, entry->y)] = nullptr;
            releaseEntry(entry);
        }
        entry = following;
    }
}

// Repeated calls drain the list. Entries acquired as A, B, C are taken as C, B, A and each is put
// in front, so the recent list then begins A, B, C and the last acquired of a frame is the first
// of them to be evicted.
TerrainTexEntry* TerrainTextureCache::takeFrameEntry() {
    TerrainTexEntry* entry = smFrame.next;
    if (!entry || entry == &smFrame) {
        return nullptr;
    }
    unlinkEntry(entry);
    linkFront(entry->level == MaxLevel ? &smCoarse : &smRecent, entry);
    return entry;
}

// ---- Textures ---------------------------------------------------------------------------------

void TerrainTextureCache::buildTexture(TerrainTexEntry* entry, TerrainBlock* block) {
    // One bitmap serves as scratch space for all entries, so its contents must be uploaded before
    // the next entry is built.
    GBitmap* bitmap = smBlendBitmap.get();
    if (!bitmap) {
        return;
    }
    MaterialBlender* blender = block ? block->getMaterialBlender() : nullptr;
    GBitmap* lightMap = block ? block->getLightMap() : nullptr;
    if (blender && lightMap) {
        U16* levels[MaterialBlender::OutputLevels];
        for (U32 level = 0; level < MaterialBlender::OutputLevels; ++level) {
            levels[level] = reinterpret_cast<U16*>(bitmap->pixelAddress(0, 0, level));
        }
        blender->blend(entry->x, entry->y, entry->level,
                       reinterpret_cast<const U16*>(lightMap->pixelAddress(0, 0)), levels);
    }
    ++smDynamicTextureCount;
    if (!smPool.empty()) {
        // Refilling a pooled texture avoids creating another one; only an empty pool leads to a
        // new upload.
        entry->texture = smPool.back();
        smPool.pop_back();
        entry->texture.reuploadFrom(bitmap);
        return;
    }
    entry->texture =
        TextureHandle(TextureManager::uploadBitmap(nullptr, bitmap, KindTransient, false));
}

// Neither lists nor slots are updated here, so the entry must already be out of both. An entry
// that never got a texture adds nothing to the pool.
void TerrainTextureCache::releaseEntry(TerrainTexEntry* entry) {
    if (!entry->texture.isNull()) {
        smPool.push_back(entry->texture);
    }
    delete entry;
}

void TerrainTextureCache::destroyExtraEntry(TerrainTexEntry* entry) {
    delete entry;
}

// This frame's list is not walked, so call it between frames, when that list is empty. Slots are
// cleared because the entries behind them are deleted next.
void TerrainTextureCache::flush() {
    Con::logDebugIn(Con::LogSystem::Initialization, "TerrainTextureCache::flush");
    for (TerrainTexEntry*& slot : smSlots) {
        slot = nullptr;
    }
    smPool.clear();
    deleteList(&smRecent);
    deleteList(&smCoarse);
    smCurrent = nullptr;
}

void TerrainTextureCache::flushRegion(S32 x, S32 y, S32 width, S32 height) {
    // One square is added on both sides, hence the size grows by 2: x = 10, width = 4 becomes 9 up
    // to but not including 15.
    const S32 grownX = x - 1;
    const S32 grownY = y - 1;
    const S32 grownWidth = width + 2;
    const S32 grownHeight = height + 2;
    for (U32 level = MinLevel; level <= MaxLevel; ++level) {
        const U32 side = GridSide >> level;
        for (U32 i = 0; i < side * side; ++i) {
            TerrainTexEntry*& slot = smSlots[SlotBase[level] + i];
            TerrainTexEntry* entry = slot;
            const S32 size = S32(1) << level;
            if (!entry || !overlapsWrapped(entry->x, size, grownX, grownWidth) ||
                !overlapsWrapped(entry->y, size, grownY, grownHeight)) {
                continue;
            }
            slot = nullptr;
            // The links alone are enough to take the entry out, whether it sits in the recent or
            // the coarse list.
            unlinkEntry(entry);
            releaseEntry(entry);
        }
    }
}
