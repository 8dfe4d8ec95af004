// Tiled textures: a picture larger than one texture, cut into 256 x 256 tiles, each an
// anonymous clamped kind 0 texture. TiledTextureHandle holds one by reference count. The
// tiles are released when GL textures go (zombify) and remade when they come back.
// Main thread only.
#pragma once

#include "dgl/textureHandle.h"
#include "platform/types.h"

#include <vector>

class GBitmap;

struct TiledTexture {
    static constexpr U32 TileSize = 256;

    TiledTexture* next = nullptr;
    StringTableEntry name = nullptr;
    U32 tilesAcross = 0;
    U32 tilesDown = 0;
    U32 width = 0;
    U32 height = 0;
    std::vector<TextureHandle> tiles; // row-major: row x tilesAcross + column
    S32 refCount = 0;
    GBitmap* bitmap = nullptr; // kept only when asked

    ~TiledTexture();
    // Cuts the picture into new tiles, the old ones released first.
    void buildTiles(const GBitmap& picture);
    void releaseTiles() { tiles.clear(); }

    static TiledTexture* find(StringTableEntry name);
    // Zombify and resurrect: every record's tiles released, then remade from the kept
    // bitmap or the file read again.
    static void releaseAllTiles();
    static void rebuildAll();
    // Shutdown: every record freed, whoever still refers to it.
    static void destroyAll();

    static TiledTexture* smFirst;
};

class TiledTextureHandle {
public:
    TiledTextureHandle() = default;
    TiledTextureHandle(const TiledTextureHandle& other);
    TiledTextureHandle& operator=(const TiledTextureHandle& other);
    ~TiledTextureHandle() { release(); }

    // The tiled texture of that name, read from its file when there is none; false when the
    // file cannot be read.
    bool load(const char* name);
    // Tiles of the bitmap, which becomes the texture's (kept, or freed once cut).
    bool create(const char* name, GBitmap* bitmap, bool keepBitmap);
    // An empty handle where there is no such tile.
    TextureHandle tileAt(U32 column, U32 row) const;
    void retain();
    void release();

    TiledTexture* getTexture() const { return mTexture; }

private:
    void hold(TiledTexture* texture);

    TiledTexture* mTexture = nullptr;
};
