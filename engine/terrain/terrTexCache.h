// TerrainTextureCache: the blended terrain textures kept between frames, shared by every
// terrain block. One entry per grid block of levels 2..6 that the renderer textures, found
// through one grid of slots per level; entries move between three lists (this frame's, the
// recently used ones of levels 2..5, the level-6 ones that are never evicted), and GL
// textures of released entries wait in a pool to be filled again. Main thread only.
//
// Between frames this frame's list is empty and every entry is in one of the other two.
// A slot holds one entry; other repetitions of the same block seen in the same frame get
// extra entries, chained to it, which live only for that frame.
#pragma once

#include "dgl/textureHandle.h"
#include "platform/types.h"

#include <memory>
#include <vector>

class GBitmap;
class TerrainBlock;
struct DrawChunk;

struct TerrainTexEntry {
    U32 level = 0;
    // Absolute square position of the block's lower corner: tile offset plus local position.
    S32 x = 0;
    S32 y = 0;
    F32 distance = 0.0f;
    // This frame's chunks, newest first.
    DrawChunk* chunks = nullptr;
    TextureHandle texture;
    TerrainTexEntry* next = nullptr;
    TerrainTexEntry* previous = nullptr;
    // Other repetitions of the same slot drawn this frame.
    TerrainTexEntry* extra = nullptr;
};

class TerrainTextureCache {
public:
    static constexpr U32 MinLevel = 2;
    static constexpr U32 MaxLevel = 6;
    static constexpr U32 SlotCount = 5456; // 64^2 + 32^2 + 16^2 + 8^2 + 4^2
    static constexpr U32 PoolFill = 32;
    static constexpr U32 BitmapSize = 128;
    static constexpr S32 DefaultCacheSize = 220;

    // Clears grids and lists and makes the blend bitmap (renderer start).
    static void init();
    // The renderer's first frame: 32 textures made from the blend bitmap.
    static void fillPool();

    // Makes the block's entry current for the chunks that follow; the tile's offsets (in
    // squares) give the absolute position.
    static TerrainTexEntry* acquire(S32 x, S32 y, S32 tileOffsetX, S32 tileOffsetY, U32 level,
                                    F32 distance);
    static TerrainTexEntry* current() { return smCurrent; }
    // Releases the recently used entries past "pref::Terrain::textureCacheSize".
    static void evict();
    // The first entry of this frame's list, moved to the list it keeps between frames;
    // null when this frame's list is empty.
    static TerrainTexEntry* takeFrameEntry();

    // Blends the entry's texture from the block's materials and light map (flat without a
    // block).
    static void buildTexture(TerrainTexEntry* entry, TerrainBlock* block);
    // Returns the texture to the pool and deletes the entry.
    static void releaseEntry(TerrainTexEntry* entry);
    // Deletes an extra entry together with its texture.
    static void destroyExtraEntry(TerrainTexEntry* entry);

    // Drops every cached texture (materials rebuilt, a block removed, program exit).
    static void flush();
    // Drops the entries whose squares touch x..x+width, y..y+height grown by one square.
    // Positions compare modulo 256, so an entry last drawn on another repetition is found.
    static void flushRegion(S32 x, S32 y, S32 width, S32 height);

    // ---- Inspection ----
    static TerrainTexEntry* slotEntry(U32 level, S32 x, S32 y);
    static U32 poolCount() { return U32(smPool.size()); }
    static U32 frameCount();
    static U32 recentCount();
    static U32 coarseCount();
    static GBitmap* blendBitmap() { return smBlendBitmap.get(); }

    static S32 smCacheSize;
    static S32 smDynamicTextureCount;
    static S32 smStaticTextureCount;

private:
    static U32 slotIndex(U32 level, S32 x, S32 y);
    static void unlinkEntry(TerrainTexEntry* entry);
    static void linkFront(TerrainTexEntry* head, TerrainTexEntry* entry);
    static U32 listCount(const TerrainTexEntry* head);
    static void deleteList(TerrainTexEntry* head);

    static TerrainTexEntry* smSlots[SlotCount];
    // Sentinels of the three circular lists.
    static TerrainTexEntry smFrame;
    static TerrainTexEntry smRecent;
    static TerrainTexEntry smCoarse;
    static TerrainTexEntry* smCurrent;
    static std::vector<TextureHandle> smPool;
    static std::unique_ptr<GBitmap> smBlendBitmap;
};
