// Tiled textures: cutting a picture into 256 x 256 tiles, the records' list and the handles'
// reference counts.
#include "dgl/tiledTexture.h"

#include "core/log.h"
#include "core/stringTable.h"
#include "dgl/gBitmap.h"
#include "platform/platformMemory.h"

#include <algorithm>

// Keeps named pictures as records in a list headed by smFirst, each owning the textures of its
// tiles. load looks a name up and reads the file only when no record has it; create has buildTiles
// cut the bitmap, then takes a reference for the handle. Copied handles share a record through its
// count, and the release that uses up the count unlinks and deletes it. When the GL textures go,
// releaseAllTiles empties the records but leaves them listed, so handles still point at them when
// rebuildAll fills them again.
TiledTexture* TiledTexture::smFirst = nullptr;

namespace {

// Rounds up, so a partly filled last tile counts: 600 pixels give (600 + 255) / 256 = 3 tiles. A
// side of 0 still gives 1.
U32 tilesOver(U32 side) {
    return std::max(1u, (side + TiledTexture::TileSize - 1) / TiledTexture::TileSize);
}

// The pixels of the picture from (x, y), at most one tile, as a new one-level picture.
GBitmap* cutTile(const GBitmap& picture, U32 x, U32 y) {
    // Edge tiles are cut to what is left: in a picture 600 wide, the tile at x = 512 is 88 wide. x
    // and y must lie inside the picture, or the unsigned subtraction wraps.
    const U32 width = std::min(TiledTexture::TileSize, picture.width - x);
    const U32 height = std::min(TiledTexture::TileSize, picture.height - y);
    GBitmap* tile = new GBitmap(width, height, false, picture.internalFormat);
    // Copied row by row, because a picture's row is usually longer than the tile's.
    for (U32 row = 0; row < height; ++row) {
        memoryCopy(tile->pixelAddress(0, row), picture.pixelAddress(x, y + row),
                   width * picture.bytesPerPixel);
    }
    if (picture.palette) {
        // Each tile gets its own copy of the palette, since the picture may be deleted straight
        // after cutting.
        tile->palette = std::make_unique<GPalette>(*picture.palette);
    }
    return tile;
}

} // namespace

// ---- Records -------------------------------------------------------------------------------

TiledTexture::~TiledTexture() {
    releaseTiles();
    delete bitmap;
}

void TiledTexture::buildTiles(const GBitmap& picture) {
    releaseTiles();
    width = picture.width;
    height = picture.height;
    tilesAcross = tilesOver(width);
    tilesDown = tilesOver(height);
    if (!picture.pixels || width == 0 || height == 0) {
        return; // a dedicated server keeps no pixels to cut
    }
    tiles.reserve(tilesAcross * tilesDown);
    // Rows outside, columns inside: tileAt relies on this order for its index.
    for (U32 y = 0; y < height; y += TileSize) {
        for (U32 x = 0; x < width; x += TileSize) {
            tiles.emplace_back(nullptr, cutTile(picture, x, y), KindBitmap, true);
        }
    }
}

TiledTexture* TiledTexture::find(StringTableEntry name) {
    for (TiledTexture* texture = smFirst; texture; texture = texture->next) {
        // Compares pointers, not text, so the name must come from internString.
        if (texture->name == name) {
            return texture;
        }
    }
    return nullptr;
}

void TiledTexture::releaseAllTiles() {
    for (TiledTexture* texture = smFirst; texture; texture = texture->next) {
        texture->releaseTiles();
    }
}

void TiledTexture::rebuildAll() {
    for (TiledTexture* texture = smFirst; texture; texture = texture->next) {
        if (texture->bitmap) {
            texture->buildTiles(*texture->bitmap);
        } else if (GBitmap* picture = TextureManager::loadBitmapFile(texture->name)) {
            // The sizes are taken again from the file. If it cannot be read, the record stays
            // without tiles and tileAt returns empty handles.
            texture->buildTiles(*picture);
            delete picture;
        }
    }
}

void TiledTexture::destroyAll() {
    while (smFirst) {
        TiledTexture* texture = smFirst;
        // The head moves on first, as next cannot be read once the record is deleted.
        smFirst = texture->next;
        delete texture;
    }
}

// ---- Handles -------------------------------------------------------------------------------

TiledTextureHandle::TiledTextureHandle(const TiledTextureHandle& other) {
    hold(other.mTexture);
}

TiledTextureHandle& TiledTextureHandle::operator=(const TiledTextureHandle& other) {
    hold(other.mTexture);
    return *this;
}

// The new reference comes before the old one goes, so that holding the same texture again
// keeps it.
void TiledTextureHandle::hold(TiledTexture* texture) {
    if (texture) {
        ++texture->refCount;
    }
    release();
    mTexture = texture;
}

void TiledTextureHandle::retain() {
    if (mTexture) {
        ++mTexture->refCount;
    }
}

void TiledTextureHandle::release() {
    TiledTexture* texture = mTexture;
    // Cleared before anything else, so releasing this handle again, as its destructor does, takes
    // no second reference.
    mTexture = nullptr;
    if (!texture || --texture->refCount > 0) {
        return;
    }
    // Walks the links rather than the records, so the head and a later record are unlinked in the
    // same way.
    for (TiledTexture** link = &TiledTexture::smFirst; *link; link = &(*link)->next) {
        if (*link == texture) {
            *link = texture->next;
            break;
        }
    }
    delete texture;
}

bool TiledTextureHandle::load(const char* name) {
    if (TiledTexture* existing = TiledTexture::find(internString(name, false))) {
        hold(existing);
        return true;
    }
    GBitmap* picture = TextureManager::loadBitmapFile(name);
    return picture && create(name, picture, false);
}

bool TiledTextureHandle::create(const char* name, GBitmap* bitmap, bool keepBitmap) {
    if (!bitmap) {
        return false;
    }
    // cutTile copies whole pixels by bytesPerPixel, which compressed blocks do not have. The
    // bitmap is freed here too, so the caller must not use it after a failure.
    if (bitmap->isCompressed()) {
        Con::logError("TiledTextureHandle::create: %s is compressed and cannot be tiled", name);
        delete bitmap;
        return false;
    }
    const StringTableEntry interned = internString(name, false);
    TiledTexture* texture = TiledTexture::find(interned);
    if (texture && texture->bitmap) {
        delete texture->bitmap;
        texture->bitmap = nullptr;
    } else {
        texture = new TiledTexture;
        texture->name = interned;
        texture->next = TiledTexture::smFirst;
        TiledTexture::smFirst = texture;
    }
    texture->buildTiles(*bitmap);
    if (keepBitmap) {
        texture->bitmap = bitmap;
    } else {
        delete bitmap;
    }
    hold(texture);
    return true;
}

TextureHandle TiledTextureHandle::tileAt(U32 column, U32 row) const {
    if (!mTexture || column >= mTexture->tilesAcross || row >= mTexture->tilesDown) {
        return TextureHandle();
    }
    const U32 index = row * mTexture->tilesAcross + column;
    // The size check matters when the tiles are released or were never cut: the tile counts are
    // then still set, but the vector is empty. With 3 tiles across, column 2 of row 1 is index 5.
    return index < mTexture->tiles.size() ? mTexture->tiles[index] : TextureHandle();
}
