// TerrainBlock: the world editors' operations, the material blender build and the file
// writer.
#include "terrain/terrData.h"

#include "core/crc.h"
#include "core/fileStream.h"
#include "core/log.h"
#include "core/resManager.h"
#include "dgl/gBitmap.h"
#include "dgl/textureManager.h"
#include "platform/platformString.h"
#include "terrain/blender.h"
#include "terrain/terrTexCache.h"

#include <string>

namespace {

// A 256 x 256 RGB copy of any picture (nearest pixel), or the picture itself when it is
// one already; five mip levels either way.
GBitmap* blenderSource(GBitmap* picture) {
    const U32 side = MaterialBlender::SourceSize;
    // A null picture takes this branch too, so the result is never null and buildMaterialBlender
    // can read its pixels without a check. The picture passed in is used up: it is either returned
    // or deleted here, and the caller deletes what comes back.
    if (!picture || picture->width != side || picture->height != side ||
        picture->internalFormat != GBitmap::RGB) {
        GBitmap* copy = new GBitmap(side, side, true, GBitmap::RGB);
        for (U32 y = 0; y < side && picture && picture->width && picture->height; ++y) {
            for (U32 x = 0; x < side; ++x) {
                ColorI color(0, 0, 0, 255);
                // Multiplying before dividing keeps the source pixel inside the picture: with a
                // width of 512, x = 255 reads column 255 * 512 / 256 = 510, and with a width of
                // 128 it reads column 127.
                picture->readPixel(x * picture->width / side, y * picture->height / side, color);
                copy->writePixel(x, y, color);
            }
        }
        delete picture;
        picture = copy;
    }
    picture->buildMipChain(false);
    return picture;
}

} // namespace

// ---- Heights and materials ----------------------------------------------------------------

void TerrainBlock::setHeight(S32 x, S32 y, F32 height) {
    if (!mFile) {
        return;
    }
    // A NaN fails the "raw > 0" test below and is stored as 0, like a negative height. Both ends
    // must be tested before the cast, because converting a float that a U16 cannot hold is
    // undefined.
    const F32 raw = height * TerrainFile::HeightScale;
    // Heights outside what the grid holds are held at its ends.
    const U16 value = !(raw > 0.0f) ? 0 : raw >= 65535.0f ? 65535 : U16(raw);
    // Only the height grid changes here. The height tree still describes the old heights until
    // updateHeightTreeRegion or rebuildHeightTree is called.
    mFile->heights[TerrainFile::squareIndex(x, y)] = value;
}

// Slots from count upwards lose their names, but the alpha maps and the blender stay as they were;
// refreshMaterialTextures has to follow. Names should come without gaps, since
// buildMaterialBlender counts only up to the first null one.
void TerrainBlock::setMaterialNames(U32 count, const char* const* names) {
    if (!mFile) {
        return;
    }
    for (U32 i = 0; i < TerrainFile::MaterialGroups; ++i) {
        mFile->materialNames[i] =
            i < count && names[i] ? StringTable::global()->intern(names[i], false) : nullptr;
    }
}

// Returns the slot of the name, or -1 without a file, without a name or when the name is new and
// every slot is taken.
S32 TerrainBlock::findOrAddMaterial(const char* name) {
    if (!mFile || !name) {
        return -1;
    }
    // The whole table is searched before an empty slot is used; otherwise a name standing behind a
    // gap would be added a second time.
    for (U32 i = 0; i < TerrainFile::MaterialGroups; ++i) {
        if (mFile->materialNames[i] && stringCompareNoCase(mFile->materialNames[i], name) == 0) {
            return S32(i);
        }
    }
    for (U32 i = 0; i < TerrainFile::MaterialGroups; ++i) {
        if (!mFile->materialNames[i]) {
            mFile->materialNames[i] = StringTable::global()->intern(name, true);
            // A slot whose name was cleared by setMaterialNames can still hold its old weights.
            // The new material must start at zero everywhere, so the map is made afresh.
            delete[] mFile->alphaMaps[i];
            mFile->alphaMaps[i] = nullptr;
            mFile->ensureAlphaMap(i);
            // The present blender was built for the old set of names, so it has to be replaced.
            refreshMaterialTextures();
            return S32(i);
        }
    }
    return -1;
}

void TerrainBlock::getMaterialAlphas(S32 x, S32 y, U8 alphas[TerrainFile::MaterialGroups]) const {
    const U32 index = TerrainFile::squareIndex(x, y);
    for (U32 i = 0; i < TerrainFile::MaterialGroups; ++i) {
        alphas[i] = mFile && mFile->alphaMaps[i] ? mFile->alphaMaps[i][index] : 0;
    }
}

void TerrainBlock::setMaterialAlphas(S32 x, S32 y, const U8 alphas[TerrainFile::MaterialGroups]) {
    if (!mFile) {
        return;
    }
    const U32 index = TerrainFile::squareIndex(x, y);
    for (U32 i = 0; i < TerrainFile::MaterialGroups; ++i) {
        // Weights for a slot without a map are dropped, not stored. The others are taken as given;
        // nothing here makes them add up to 255.
        if (mFile->alphaMaps[i]) {
            mFile->alphaMaps[i][index] = alphas[i];
        }
    }
}

// ---- Rebuilds -----------------------------------------------------------------------------

void TerrainBlock::rebuildHeightTree() {
    if (mFile) {
        mFile->buildHeightTree();
    }
}

void TerrainBlock::updateHeightTreeRegion(S32 x0, S32 y0, S32 x1, S32 y1) {
    if (mFile) {
        mFile->updateHeightTreeRegion(x0, y0, x1, y1);
    }
}

void TerrainBlock::updateMaterialFlagsRegion(S32 x0, S32 y0, S32 x1, S32 y1) {
    if (!mFile) {
        return;
    }
    mFile->updateMaterialFlagsRegion(x0, y0, x1, y1);
    // The cache takes a corner and a size where the file takes two corners: x0 = 10 and x1 = 14
    // give a width of 4.
    TerrainTextureCache::flushRegion(x0, y0, x1 - x0, y1 - y0);
}

void TerrainBlock::rebuildEmptyFlags() {
    if (mFile) {
        mFile->rebuildEmptyFlags();
    }
}

void TerrainBlock::rebuildDetailChunk(U32 chunkX, U32 chunkY) {
    if (mFile) {
        mFile->buildDetailChunk(chunkX, chunkY);
    }
}

// The result speaks for the save alone: if the checksum cannot be read back afterwards, that is
// logged and the result is still true.
bool TerrainBlock::writeFile(const char* path) {
    if (!mFile || !mFile->save(path)) {
        return false;
    }
    if (mTerrainFileName && stringCompareNoCase(path, mTerrainFileName) == 0) {
        takeSavedChecksum(path);
    }
    return true;
}

// The block's own file now holds other bytes: the checksum that members joining and the
// lighting cache compare becomes theirs, and the members already here are sent it.
void TerrainBlock::takeSavedChecksum(const char* path) {
    FileStream stream;
    if (!stream.open(path, File::Read)) {
        Con::logError("TerrainBlock::writeFile: cannot read back %s", path);
        return;
    }
    // The checksum is taken from the bytes on disk, which works because TerrainFile::save has
    // closed its stream before it reports success. The resource entry gets the same value, so that
    // the two agree.
    mCRC = crc32OfStream(stream, InitialCrc);
    if (ResourceObject* entry = mFileHandle.getEntry()) {
        entry->crc = mCRC;
    }
    if (isServerObject()) {
        markDirty(InitMask);
    }
}

// ---- Material textures --------------------------------------------------------------------

bool TerrainBlock::refreshMaterialTextures(std::string* missingTexture) {
    TerrainTextureCache::flush();
    return buildMaterialBlender(missingTexture);
}

// False without a file or when a texture was missing. A missing texture does not stop the build:
// the blender is still completed with a replacement picture in that slot.
bool TerrainBlock::buildMaterialBlender(std::string* missingTexture) {
    // The old blender goes first, so the early returns leave the block with none. That includes
    // the successful return for a terrain without material names.
    mBlender.reset();
    if (!mFile) {
        return false;
    }
    U32 count = 0;
    while (count < TerrainFile::MaterialGroups && mFile->materialNames[count]) {
        ++count;
    }
    if (count == 0) {
        return true;
    }
    for (U32 i = 0; i < count; ++i) {
        // The blender is handed the alpha map table below, so each slot it counts must have a map
        // by then.
        if (!mFile->ensureAlphaMap(i)) {
            return false;
        }
    }
    mBlender.reset(new MaterialBlender(count, MaterialBlender::SourceLevels, mFile->alphaMaps,
                                       mFile->gridLevels[0]));
    // A terrain the world's server sent lies below "dc/cache"; its textures are named, and
    // asked for, in the folder the server has it in.
    const ResourceObject* entry = mFileHandle.getEntry();
    const std::string folder =
        entry && entry->path ? ResManager::withoutCacheFolder(entry->path) : "";
    bool missing = false;
    for (U32 i = 0; i < count; ++i) {
        // The name is tried as it stands, then inside the terrain's folder. A path found the
        // second way replaces the name, so the next build finds it at the first try.
        GBitmap* picture = TextureManager::loadBitmapFile(mFile->materialNames[i]);
        if (!picture) {
            const std::string path = folder + "/" + mFile->materialNames[i];
            picture = TextureManager::loadBitmapFile(path.c_str());
            if (picture) {
                mFile->materialNames[i] = StringTable::global()->intern(path.c_str(), true);
            } else {
                Con::logError("Missing terrain texture: %s", path.c_str());
                // Only the first missing path is handed out; later ones are just logged.
                if (missingTexture && !missing) {
                    *missingTexture = path;
                }
                missing = true;
                // The stand-in is not asked for: a server need not have one.
                std::string standIn;
                picture = TextureManager::bitmapFileExists((folder + "/default").c_str(), &standIn)
                              ? TextureManager::loadBitmapFile(standIn.c_str())
                              : nullptr;
            }
        }
        picture = blenderSource(picture);
        const U8* levels[MaterialBlender::SourceLevels];
        for (U32 level = 0; level < MaterialBlender::SourceLevels; ++level) {
            // These pointers lead into the picture, which is deleted right after addSourceTexture;
            // they must not be used beyond that call.
            levels[level] = picture->pixelAddress(0, 0, level);
        }
        mBlender->addSourceTexture(i, levels);
        delete picture;
    }
    // A client whose server lives in this process shares the server's files.
    return !missing || (isGhost() && serverObject());
}
