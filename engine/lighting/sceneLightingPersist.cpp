// The lighting cache file: its name, its chunks on a stream, and saving and applying it.
//
// File: version (17), chunk count, then the chunks. A chunk is its type (0 mission,
// 1 interior, 2 terrain) and crc, then its body. Interior body: a light-map section (its
// size, maps per level, their indices, the difference pictures), then a raw-deflated block
// of vertex colours (its size, then alarm flag, level count, colours per level, and each
// level's normal colours followed, with the alarm flag, by a same-as-normal word and the
// alarm colours when they differ). Terrain body: one 512 x 512 RGB PNG of 5-bit channels.
#include "lighting/sceneLighting.h"

#include "console/consoleVariables.h"
#include "core/fileStream.h"
#include "core/log.h"
#include "core/resManager.h"
#include "core/zipSubStream.h"
#include "dgl/gBitmap.h"
#include "platform/platformFileSystem.h"
#include "platform/platformString.h"
#include "sim/objectTypes.h"

namespace {

// The vertex-colour block inflates to at most this; real interiors need a small part.
constexpr U32 MaxInflatedBytes = 64u << 20;

// With the preference unset this gives false and the PNG form is used. The file name, the writer
// and the reader all ask this same question, so the "-raw" name goes with DBM pictures and the
// plain name with PNG ones. A change of the setting picks another file instead of misreading the
// old one.
bool rawLightMaps() {
    return Con::getVariableInt("$pref::kvLightManager::kvLightingProfileQuality", 0) != 0;
}

// A writer's stream that failed no transfer; at its end it reads EndOfStream.
bool writable(const Stream& stream) {
    return stream.getStatus() == IoStatus::Ok || stream.getStatus() == IoStatus::EndOfStream;
}

// Bytes left after the stream's position.
U32 bytesLeft(const Stream& stream) {
    // A position at or past the end gives 0; a plain unsigned subtraction would wrap to a huge
    // count and defeat the size checks built on it.
    const U32 size = stream.size();
    const U32 at = stream.tell();
    return at < size ? size - at : 0;
}

// Writes a 0 size word for the section that follows; finishSection fills it in.
bool beginSection(Stream& stream, U32& sizeAt) {
    sizeAt = stream.tell();
    return stream.write(U32(0));
}

// The stored size leaves out the size word itself, hence the 4: a word at 100 and an end at 160
// store 56. Seeking back to the end lets the next write go on behind the section.
bool finishSection(Stream& stream, U32 sizeAt) {
    const U32 end = stream.tell();
    return stream.seek(sizeAt) && stream.write(U32(end - sizeAt - 4)) && stream.seek(end);
}

bool writeColor(Stream& stream, const ColorI& c) {
    return stream.write(c.red) && stream.write(c.green) && stream.write(c.blue) &&
           stream.write(c.alpha);
}

// A read that fails part way leaves the earlier channels already changed, so callers must drop the
// colour on false.
bool readColor(Stream& stream, ColorI& c) {
    return stream.read(&c.red) && stream.read(&c.green) && stream.read(&c.blue) &&
           stream.read(&c.alpha);
}

// A count of 4-byte items that must fit in the bytes left.
bool readCount(Stream& stream, U32 bytesAvailable, U32& count) {
    // Bounding the count before it drives a loop keeps a damaged file from asking for billions of
    // entries: 40 bytes available accept at most 10 items. On false the count may already hold the
    // refused value.
    return stream.read(&count) && count <= bytesAvailable / 4;
}

// A null object gives false here and in the terrain test, so fillPersistInfo reports a vanished
// object through the same branch as an unknown kind.
bool sceneLightingPersistIsInteriorObject(const SceneObject* object) {
    return object && (object->getTypeMask() & InteriorObjectType) != 0;
}

bool isTerrainObject(const SceneObject* object) {
    return object && (object->getTypeMask() & TerrainObjectType) != 0;
}

} // namespace

// ---- File name ----

bool SceneLighting::buildLightingFileName(char* out, U32 size) {
    // On failure the output is an empty string, so it needs room for at least the terminator. An
    // empty mission variable counts as failure. With "data/a.mis" the result is "data/a_0.ml", or
    // "data/a_0-raw.ml" for raw light maps.
    char mission[1024];
    const char* missionFile = Con::getVariableValue("$Client::MissionFile");
    if (!missionFile[0] || formatBuffer(mission, sizeof(mission), "%s", missionFile) < 0) {
        out[0] = '\0';
        return false;
    }
    if (char* extension = stringFindSubstring(mission, ".mis")) {
        *extension = '\0';
    }
    // The lighting CRC in the name is always 0: validity is decided inside the file.
    const char* format = rawLightMaps() ? "%s_%x-raw.ml" : "%s_%x.ml";
    if (formatBuffer(out, size, format, mission, 0u) < 0) {
        out[0] = '\0';
        return false;
    }
    return true;
}

// ---- Chunks ----

bool SceneLighting::PersistInfo::PersistChunk::read(Stream& stream) {
    // The type word is not read here: PersistInfo::read has already taken it to choose the class.
    // Derived chunks call this first, then read their own body.
    return stream.read(&crc);
}

bool SceneLighting::PersistInfo::PersistChunk::write(Stream& stream) {
    return stream.write(crc);
}

SceneLighting::PersistInfo::InteriorChunk::InteriorChunk() : PersistChunk(InteriorChunkType) {}

SceneLighting::PersistInfo::InteriorChunk::~InteriorChunk() = default;

// Writes both sections by reserving a size word, writing the body and going back to fill the word
// in, so the stream must be able to seek. A false result can leave a half-written chunk behind;
// persist then discards the whole file.
bool SceneLighting::PersistInfo::InteriorChunk::write(Stream& stream) {
    U32 stored = 0;
    for (U32 count : mapsPerLevel) {
        stored += count;
    }
    // Checked before the first byte goes out. The reader demands as many indices and pictures as
    // the levels add up to, and writeColorBlock indexes alarmColors with positions in
    // normalColors, so unequal lists would run past the end.
    if (stored != mapIndex.size() || stored != maps.size() ||
        (hasAlarm && alarmColors.size() != normalColors.size())) {
        Con::logError("InteriorChunk::write: inconsistent chunk (%u maps)", stored);
        return false;
    }
    U32 sizeAt = 0;
    if (!PersistChunk::write(stream) || !beginSection(stream, sizeAt) ||
        !stream.write(U32(mapsPerLevel.size()))) {
        return false;
    }
    for (U32 count : mapsPerLevel) {
        stream.write(count);
    }
    stream.write(U32(mapIndex.size()));
    for (U32 index : mapIndex) {
        stream.write(index);
    }
    stream.write(U32(maps.size()));
    const bool raw = rawLightMaps();
    for (const std::unique_ptr<GBitmap>& map : maps) {
        if (!map || !(raw ? map->writeDbm(stream) : map->savePng(stream, false))) {
            Con::logError("InteriorChunk::write: a light map could not be written");
            return false;
        }
    }
    // The results of the count and index writes above are not tested one by one; the stream's
    // status stands for them here. The first section must be finished before the second begins,
    // because both keep their position in sizeAt.
    return writable(stream) && finishSection(stream, sizeAt) && beginSection(stream, sizeAt) &&
           writeColorBlock(stream) && finishSection(stream, sizeAt);
}

// Deflates the colours straight into the stream. The caller wraps the block in a size word, which
// the reader needs to know where the deflated data ends. Alarm colours must already match the
// normal ones in number, which write checks.
bool SceneLighting::PersistInfo::InteriorChunk::writeColorBlock(Stream& stream) const {
    ZipSubWStream deflated;
    if (!deflated.attachTo(&stream)) {
        return false;
    }
    deflated.write(U32(hasAlarm ? 1 : 0));
    deflated.write(U32(colorsPerLevel.size()));
    U32 total = 0;
    for (U32 count : colorsPerLevel) {
        deflated.write(count);
        total += count;
    }
    // The loops below walk normalColors by the level counts, so a larger total would read past its
    // end and a smaller one would silently drop colours. The deflater is detached on this way out
    // too.
    if (total != normalColors.size()) {
        deflated.detach();
        Con::logError("InteriorChunk::write: %u vertex colours for %u", normalColors.size(), total);
        return false;
    }
    // Levels lie back to back in the lists: counts of 2 and 3 make the first level entries 0 to 1
    // and the second 2 to 4.
    U32 first = 0;
    for (U32 count : colorsPerLevel) {
        for (U32 i = first; i < first + count; ++i) {
            writeColor(deflated, normalColors[i]);
        }
        if (hasAlarm) {
            // The comparison stops at the first difference. Equal levels cost one word instead of
            // a second set of colours, and an empty level counts as equal. The word must come
            // before the alarm colours, since it tells the reader whether they follow.
            bool same = true;
            for (U32 i = first; i < first + count && same; ++i) {
                same = alarmColors[i] == normalColors[i];
            }
            deflated.write(U32(same ? 1 : 0));
            for (U32 i = first; i < first + count && !same; ++i) {
                writeColor(deflated, alarmColors[i]);
            }
        }
        first += count;
    }
    // The deflater's status is taken while it is still attached; the target stream is tested after
    // detaching, so a failure there also counts.
    const bool ok = writable(deflated);
    deflated.detach();
    return ok && writable(stream);
}

// The two sizes fix where each part ends, whatever its decoder consumes. Each size is checked
// against the bytes left before it is added to the position, so the computed ends stay inside the
// stream.
bool SceneLighting::PersistInfo::InteriorChunk::read(Stream& stream) {
    U32 sectionSize = 0;
    if (!PersistChunk::read(stream) || !stream.read(&sectionSize) ||
        sectionSize > bytesLeft(stream)) {
        Con::logError("InteriorChunk::read: bad light-map section");
        return false;
    }
    const U32 sectionEnd = stream.tell() + sectionSize;
    // With vertex lighting the pictures are jumped over undecoded by means of the section size,
    // and this method adds nothing to mapsPerLevel, mapIndex or maps.
    if (vertexLightingAtStart()) {
        if (!stream.seek(sectionEnd)) {
            return false;
        }
    } else if (!readLightMaps(stream, sectionEnd)) {
        Con::logError("InteriorChunk::read: bad light maps");
        return false;
    }
    U32 deflatedSize = 0;
    if (!stream.read(&deflatedSize) || deflatedSize > bytesLeft(stream)) {
        Con::logError("InteriorChunk::read: bad vertex-colour block size");
        return false;
    }
    const U32 blockEnd = stream.tell() + deflatedSize;
    if (!readColorBlock(stream, deflatedSize)) {
        Con::logError("InteriorChunk::read: bad vertex-colour block");
        return false;
    }
    // The inflater need not stop exactly at the block's last byte, so the position is set
    // explicitly; the next chunk's type word is read from here.
    return stream.seek(blockEnd);
}

// Fills the three light-map lists and fails on the first inconsistency, keeping what was added so
// far; the chunk is then dropped by PersistInfo::read.
bool SceneLighting::PersistInfo::InteriorChunk::readLightMaps(Stream& stream, U32 sectionEnd) {
    // Evaluated anew at each use, so the limit shrinks as the section is consumed. Past the
    // section's end it gives 0 rather than wrapping.
    const auto left = [&] { return stream.tell() < sectionEnd ? sectionEnd - stream.tell() : 0; };
    U32 levels = 0;
    if (!readCount(stream, left(), levels)) {
        return false;
    }
    U32 stored = 0;
    for (U32 i = 0; i < levels; ++i) {
        U32 count = 0;
        if (!readCount(stream, left(), count)) {
            return false;
        }
        mapsPerLevel.pushBack(count);
        stored += count;
    }
    U32 indexCount = 0;
    if (!readCount(stream, left(), indexCount) || indexCount != stored) {
        return false;
    }
    for (U32 i = 0; i < indexCount; ++i) {
        U32 index = 0;
        if (!stream.read(&index)) {
            return false;
        }
        mapIndex.pushBack(index);
    }
    // Needs no limit of its own: it must equal the index count, which was already bounded. Index
    // and picture lists therefore have the same length, entry for entry.
    U32 mapCount = 0;
    if (!stream.read(&mapCount) || mapCount != indexCount) {
        return false;
    }
    const bool raw = rawLightMaps();
    for (U32 i = 0; i < mapCount; ++i) {
        std::unique_ptr<GBitmap> map = std::make_unique<GBitmap>();
        // The picture decoders work on the whole stream and know nothing of the section, so a
        // picture that ran over into the following block is caught by the position afterwards.
        if (!(raw ? map->readDbm(stream) : map->loadPng(stream)) || stream.tell() > sectionEnd) {
            return false;
        }
        maps.push_back(std::move(map));
    }
    return stream.seek(sectionEnd);
}

bool SceneLighting::PersistInfo::InteriorChunk::readColorBlock(Stream& stream, U32 deflatedSize) {
    ZipSubRStream inflated;
    if (!inflated.attachTo(&stream)) {
        return false;
    }
    // The block does not record its inflated size, so the general cap takes its place. The
    // compressed size is the real one from the file.
    inflated.setUncompressedSize(MaxInflatedBytes);
    inflated.setCompressedSize(deflatedSize);
    const bool ok = readColors(inflated);
    inflated.detach();
    return ok;
}

// Mirrors writeColorBlock value for value. It reads from the inflating stream, where the bytes
// still to come are unknown, so counts are held against the cap: 64 MiB allows at most 16,777,216
// four-byte items.
bool SceneLighting::PersistInfo::InteriorChunk::readColors(Stream& stream) {
    U32 alarm = 0;
    U32 levels = 0;
    if (!stream.read(&alarm) || !readCount(stream, MaxInflatedBytes, levels)) {
        return false;
    }
    hasAlarm = alarm != 0;
    for (U32 i = 0; i < levels; ++i) {
        U32 count = 0;
        if (!readCount(stream, MaxInflatedBytes, count)) {
            return false;
        }
        colorsPerLevel.pushBack(count);
    }
    // Colours are taken one at a time, so memory follows the data actually inflated.
    for (U32 count : colorsPerLevel) {
        // Remembers where this level starts in normalColors, because the alarm loop below may have
        // to copy from there after the level's colours were added.
        const U32 first = normalColors.size();
        for (U32 i = 0; i < count; ++i) {
            ColorI c;
            if (!readColor(stream, c)) {
                return false;
            }
            normalColors.pushBack(c);
        }
        if (!hasAlarm) {
            continue;
        }
        U32 same = 0;
        if (!stream.read(&same)) {
            return false;
        }
        // With the same-word set, nothing is read and the normal colours are copied; otherwise
        // each copy is overwritten from the stream. Either way alarmColors grows by the level's
        // count and ends as long as normalColors, as write requires.
        for (U32 i = 0; i < count; ++i) {
            ColorI c = normalColors[first + i];
            if (!same && !readColor(stream, c)) {
                return false;
            }
            alarmColors.pushBack(c);
        }
    }
    return true;
}

// Stores what the lighting added to the base map, modulo 256, and applyDifferenceMap adds it back
// the same way. A lit byte of 10 over a base of 200 gives 66, and 200 + 66 = 266 wraps to 10
// again. The caller owns the returned bitmap; null means the two maps do not match.
GBitmap* SceneLighting::PersistInfo::InteriorChunk::makeDifferenceMap(const GBitmap& lit,
                                                                      const GBitmap& base) {
    // A zero base size becomes 1 here, so the comparison with base.width or base.height below
    // fails and an empty base map is refused.
    const U32 width = base.width ? base.width : 1;
    const U32 height = base.height ? base.height : 1;
    if (lit.internalFormat != GBitmap::RGB || base.internalFormat != GBitmap::RGB ||
        lit.width != width || lit.height != height || base.width != width ||
        base.height != height || !lit.pixels || !base.pixels) {
        Con::logError("InteriorChunk::makeDifferenceMap: light maps of different forms");
        return nullptr;
    }
    GBitmap* difference = new GBitmap(width, height, false, GBitmap::RGB);
    const U32 bytes = width * height * 3;
    for (U32 i = 0; i < bytes; ++i) {
        difference->pixels[i] = U8(lit.pixels[i] - base.pixels[i]);
    }
    return difference;
}

// The inverse of makeDifferenceMap. The caller supplies lit already allocated in the base map's
// size; on a mismatch it is left untouched.
bool SceneLighting::PersistInfo::InteriorChunk::applyDifferenceMap(const GBitmap& difference,
                                                                   const GBitmap& base,
                                                                   GBitmap& lit) {
    if (difference.internalFormat != GBitmap::RGB || base.internalFormat != GBitmap::RGB ||
        lit.internalFormat != GBitmap::RGB || difference.width != base.width ||
        difference.height != base.height || lit.width != base.width || lit.height != base.height ||
        !difference.pixels || !base.pixels || !lit.pixels) {
        Con::logError("InteriorChunk::applyDifferenceMap: light maps of different forms");
        return false;
    }
    const U32 bytes = base.width * base.height * 3;
    for (U32 i = 0; i < bytes; ++i) {
        lit.pixels[i] = U8(base.pixels[i] + difference.pixels[i]);
    }
    return true;
}

// The trailing parentheses zero the texels, so a chunk that was never filled holds defined values.
SceneLighting::PersistInfo::TerrainChunk::TerrainChunk()
    : PersistChunk(TerrainChunkType),
      lightMap(new U16[TerrainLightMapSize * TerrainLightMapSize]()) {}

// Splits each 16-bit texel into its three channels and stores them unscaled, so the lossless PNG
// gives back the same 5 bits. Texel 33289 becomes 16, 8 and 4. Bit 0 is not stored; read sets it
// to 1.
bool SceneLighting::PersistInfo::TerrainChunk::write(Stream& stream) {
    GBitmap picture(TerrainLightMapSize, TerrainLightMapSize, false, GBitmap::RGB);
    const U32 texels = TerrainLightMapSize * TerrainLightMapSize;
    for (U32 i = 0; i < texels; ++i) {
        const U16 texel = lightMap[i];
        picture.pixels[i * 3 + 0] = U8((texel >> 11) & 31);
        picture.pixels[i * 3 + 1] = U8((texel >> 6) & 31);
        picture.pixels[i * 3 + 2] = U8((texel >> 1) & 31);
    }
    return PersistChunk::write(stream) && picture.savePng(stream, false);
}

bool SceneLighting::PersistInfo::TerrainChunk::read(Stream& stream) {
    GBitmap picture;
    // The size and format tests keep the loop below inside both buffers, as it walks a fixed
    // number of texels whatever the picture holds.
    if (!PersistChunk::read(stream) || !picture.loadPng(stream) ||
        picture.width != TerrainLightMapSize || picture.height != TerrainLightMapSize ||
        picture.internalFormat != GBitmap::RGB) {
        Con::logError("TerrainChunk::read: no 512 x 512 RGB light map");
        return false;
    }
    const U32 texels = TerrainLightMapSize * TerrainLightMapSize;
    for (U32 i = 0; i < texels; ++i) {
        const U8* p = picture.pixels + i * 3;
        // Each byte holds a 5-bit channel; higher bits of a damaged file are dropped.
        lightMap[i] = U16(((p[0] & 31) << 11) | ((p[1] & 31) << 6) | ((p[2] & 31) << 1) | 1);
    }
    return true;
}

// ---- The file ----

bool SceneLighting::PersistInfo::read(Stream& stream) {
    // Reads the whole file into chunks or fails; a chunk joins the list once it is completely
    // read. Refusing a count of 0 and a wrong first type guarantees that chunks[0] is the mission
    // chunk after success, which loadCacheFile relies on.
    U32 version = 0;
    U32 count = 0;
    if (!stream.read(&version) || version != FileVersion) {
        Con::logError("PersistInfo::read: version %u is not %u", version, FileVersion);
        return false;
    }
    // Every chunk holds at least its type and crc.
    if (!stream.read(&count) || count == 0 || count > bytesLeft(stream) / 8) {
        Con::logError("PersistInfo::read: bad chunk count %u", count);
        return false;
    }
    for (U32 i = 0; i < count; ++i) {
        U32 type = 0;
        // Compares two truths: the first chunk must be the mission chunk, and no later one may be.
        // Type 0 at i = 2 fails just as type 1 at i = 0 does.
        if (!stream.read(&type) || (i == 0) != (type == PersistChunk::MissionChunkType)) {
            Con::logError("PersistInfo::read: chunk %u has type %u", i, type);
            return false;
        }
        std::unique_ptr<PersistChunk> chunk;
        if (type == PersistChunk::MissionChunkType) {
            chunk = std::make_unique<MissionChunk>();
        } else if (type == PersistChunk::InteriorChunkType) {
            chunk = std::make_unique<InteriorChunk>();
        } else if (type == PersistChunk::TerrainChunkType) {
            chunk = std::make_unique<TerrainChunk>();
        } else {
            Con::logError("PersistInfo::read: chunk %u has unknown type %u", i, type);
            return false;
        }
        if (!chunk->read(stream)) {
            Con::logError("PersistInfo::read: chunk %u does not read", i);
            return false;
        }
        chunks.push_back(std::move(chunk));
    }
    return true;
}

bool SceneLighting::PersistInfo::write(Stream& stream) {
    if (!stream.write(FileVersion) || !stream.write(U32(chunks.size()))) {
        return false;
    }
    // The type goes out here and the crc from the chunk's own write, the order in which read takes
    // them back.
    for (const std::unique_ptr<PersistChunk>& chunk : chunks) {
        if (!stream.write(chunk->chunkType) || !chunk->write(stream)) {
            return false;
        }
    }
    return writable(stream);
}

// ---- Saving and loading ----

bool SceneLighting::canWriteCacheFile(const char* path) {
    ResManager* manager = ResManager::get();
    FileStream stream;
    // ReadWrite creates a missing file and keeps an existing cache as it is.
    return manager && manager->createFileForWrite(stream, path, File::ReadWrite) && stream.close();
}

// Puts the mission chunk first and then one chunk per proxy in the order of mProxies. Nothing in
// the file names the objects, so loadCacheFile pairs chunk i + 1 with proxy i. One object without
// a chunk therefore fails the whole save.
bool SceneLighting::fillPersistInfo(PersistInfo& info) {
    std::unique_ptr<PersistInfo::PersistChunk> mission =
        std::make_unique<PersistInfo::MissionChunk>();
    mission->crc = missionChunkCRC();
    info.chunks.push_back(std::move(mission));
    for (ObjectProxy* proxy : mProxies) {
        std::unique_ptr<PersistInfo::PersistChunk> chunk;
        SceneObject* object = proxy->getObject();
        if (sceneLightingPersistIsInteriorObject(object)) {
            chunk = std::make_unique<PersistInfo::InteriorChunk>();
        } else if (isTerrainObject(object)) {
            chunk = std::make_unique<PersistInfo::TerrainChunk>();
        } else {
            Con::logError("SceneLighting::persist: a lit object is gone or of no known kind");
            return false;
        }
        if (!proxy->saveToChunk(chunk.get())) {
            Con::logError("SceneLighting::persist: %s gave no chunk", object->debugString());
            return false;
        }
        info.chunks.push_back(std::move(chunk));
    }
    return true;
}

// The file is written beside its final name and moved there once complete, so a failed
// save leaves the previous cache as it was.
bool SceneLighting::persist(const char* path) {
    ResManager* manager = ResManager::get();
    char partial[1100];
    if (!manager || formatBuffer(partial, sizeof(partial), "%s.partial", path) < 0) {
        return false;
    }
    // The chunks are gathered before the partial file is created, so an object that cannot be
    // saved leaves nothing on disk.
    PersistInfo info;
    if (!fillPersistInfo(info)) {
        return false;
    }
    FileStream stream;
    if (!manager->createFileForWrite(stream, partial, File::Write)) {
        Con::logError("SceneLighting::persist: cannot create '%s'", partial);
        return false;
    }
    const bool written = info.write(stream);
    // Closed even when writing failed, and before the file is deleted or moved. A failed close
    // counts as a failed save, since data may reach the disk only then.
    const bool closed = stream.close();
    manager->removeFile(partial);
    if (!written || !closed) {
        Con::logError("SceneLighting::persist: writing '%s' failed", partial);
        deleteFile(partial);
        return false;
    }
    if (!replaceFile(partial, path)) {
        Con::logError("SceneLighting::persist: cannot move '%s' to '%s'", partial, path);
        deleteFile(partial);
        return false;
    }
    manager->addFile(path);
    if (Stream* check = manager->openFile(path)) {
        manager->closeFile(check);
    }
    return true;
}

// False means the cache cannot be used. Checking and applying are separate passes: a crc or type
// that does not fit is found before the first proxy is changed.
bool SceneLighting::loadCacheFile(const char* path) {
    ResManager* manager = ResManager::get();
    Stream* stream = manager ? manager->openFile(path) : nullptr;
    if (!stream) {
        return false;
    }
    PersistInfo info;
    const bool read = info.read(*stream);
    manager->closeFile(stream);
    // The order matters: chunks[0] may be touched only after a successful read. The extra 1 is the
    // mission chunk.
    if (!read || info.chunks[0]->crc != missionChunkCRC() ||
        info.chunks.size() != mProxies.size() + 1) {
        return false;
    }
    for (U32 i = 0; i < mProxies.size(); ++i) {
        const PersistInfo::PersistChunk& chunk = *info.chunks[i + 1];
        SceneObject* object = mProxies[i]->getObject();
        // Whatever is not an interior, a null object included, is expected to have a terrain
        // chunk.
        const U32 expectedType = sceneLightingPersistIsInteriorObject(object)
                                     ? PersistInfo::PersistChunk::InteriorChunkType
                                     : PersistInfo::PersistChunk::TerrainChunkType;
        if (chunk.crc != mProxies[i]->mChunkCRC || chunk.chunkType != expectedType) {
            return false;
        }
    }
    for (U32 i = 0; i < mProxies.size(); ++i) {
        // The proxy gets a borrowed pointer; info owns the chunk and frees it when this method
        // returns.
        if (!mProxies[i]->loadFromChunk(info.chunks[i + 1].get())) {
            return false;
        }
    }
    return true;
}
