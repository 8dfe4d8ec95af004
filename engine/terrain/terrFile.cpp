// TerrainFile: the ".ter" reader and writer and the script texts.
#include "terrain/terrFile.h"

#include "core/fileStream.h"
#include "core/log.h"
#include "core/stream.h"
#include "core/stringTable.h"
#include "platform/platformString.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Two bytes a height: 256 x 256 squares take 131072 bytes.
constexpr U32 HeightBytes = TerrainFile::SquareCount * 2;
// Script texts are read in pieces of this size, so that a length the stream cannot back is
// found out before much is allocated for it.
constexpr U32 ScriptPieceBytes = 65536;

const char* const ResaveBanner[] = {
    " ****************************************************",
    " ****************************************************",
    " ****************************************************",
    " PLEASE RESAVE THE TERRAIN FILE FOR THIS MISSION!  THANKS!",
    " ****************************************************",
    " ****************************************************",
    " ****************************************************",
};

// The copy includes the terminator and belongs to the caller, who frees it with delete[]. Null
// stays null.
char* copyText(const char* text) {
    if (!text) {
        return nullptr;
    }
    const size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}

bool readHeights(Stream& stream, U16* heights) {
    std::string bytes(HeightBytes, '\0');
    if (!stream.readBytes(HeightBytes, &bytes[0])) {
        return false;
    }
    for (U32 i = 0; i < TerrainFile::SquareCount; ++i) {
        // Heights are stored low byte first whatever the machine's own order: the bytes 34 12
        // (hex) give 0x1234. The U8 casts matter where char is signed, since a byte of 0x80 or
        // more would otherwise turn negative and spoil the high bits.
        heights[i] = U16(U8(bytes[2 * i]) | (U8(bytes[2 * i + 1]) << 8));
    }
    return true;
}

bool writeHeights(Stream& stream, const U16* heights) {
    std::string bytes(HeightBytes, '\0');
    for (U32 i = 0; i < TerrainFile::SquareCount; ++i) {
        bytes[2 * i] = char(heights[i] & 0xFF);
        bytes[2 * i + 1] = char(heights[i] >> 8);
    }
    return stream.writeBytes(HeightBytes, bytes.data());
}

// A u32 length and that many bytes: a new NUL-terminated text, or null when the stream
// holds fewer bytes than the length says.
char* readScript(Stream& stream) {
    U32 length = 0;
    if (!stream.read(&length)) {
        return nullptr;
    }
    // A stream that knows its position can refuse an impossible length at once. For other streams
    // the loop below finds the shortage at the first piece that cannot be filled.
    if (stream.supports(Stream::StreamPosition) && length > stream.size() - stream.tell()) {
        return nullptr;
    }
    std::string text;
    U32 left = length;
    while (left > 0) {
        // A length of 200000 is read as three pieces of 65536 and a last one of 3392.
        const U32 piece = left < ScriptPieceBytes ? left : ScriptPieceBytes;
        const size_t at = text.size();
        text.resize(at + piece);
        if (!stream.readBytes(piece, &text[at])) {
            return nullptr;
        }
        left -= piece;
    }
    // A length of 0 gives an empty text, not null, so that read can tell an empty script from a
    // failed one.
    char* script = new char[length + 1];
    std::memcpy(script, text.data(), length);
    script[length] = '\0';
    return script;
}

bool writeScript(Stream& stream, const char* script) {
    // A null script is written as length 0 and therefore comes back as an empty text.
    const U32 length = script ? U32(std::strlen(script)) : 0;
    return stream.write(length) && (length == 0 || stream.writeBytes(length, script));
}

bool isAllZero(const U8* map) {
    // A missing map counts as zero, so write drops its name too and never reaches for the bytes of
    // a null map.
    if (!map) {
        return true;
    }
    for (U32 i = 0; i < TerrainFile::SquareCount; ++i) {
        if (map[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

TerrainFile::TerrainFile() {
    std::memset(heights, 0, sizeof(heights));
    std::memset(materialIndex, 0, sizeof(materialIndex));
    std::memset(squareFlags, 0, sizeof(squareFlags));
    std::memset(materialSummary, 0, sizeof(materialSummary));
    for (U32 i = 0; i < MaterialGroups; ++i) {
        materialNames[i] = nullptr;
        alphaMaps[i] = nullptr;
    }
    // Level 8 first, then 7 ... 0.
    GridBlock* start = gridBlocks;
    // All levels share one array, the coarsest at its start. Level 8 is one block at offset 0,
    // level 7 is 2 x 2 blocks from offset 1, and level 6 is 4 x 4 blocks from offset 5.
    for (S32 level = TreeLevels - 1; level >= 0; --level) {
        gridLevels[level] = start;
        const U32 side = BlockSize >> level;
        start += side * side;
    }
}

// The material names belong to the string table and are not freed here.
TerrainFile::~TerrainFile() {
    for (U32 i = 0; i < MaterialGroups; ++i) {
        delete[] alphaMaps[i];
    }
    delete[] textureScript;
    delete[] heightfieldScript;
}

ResourceInstance* constructTerrainFile(Stream& stream) {
    return TerrainFile::read(stream);
}

// The order in the stream is version, heights, one byte per square, names, alpha maps and, in
// version 3 only, the two scripts. Any short read gives null.
TerrainFile* TerrainFile::read(Stream& stream) {
    U8 version = 0;
    // A version newer than FileVersion is refused, since its layout is unknown; an older one is
    // read after the banner is logged.
    if (!stream.read(&version) || version > FileVersion) {
        return nullptr;
    }
    if (version < FileVersion) {
        for (const char* line : ResaveBanner) {
            Con::logError("%s", line);
        }
    }
    // The unique_ptr frees the half-read file, with the maps and scripts it already owns, on every
    // early return.
    std::unique_ptr<TerrainFile> file(new TerrainFile);
    if (!readHeights(stream, file->heights)) {
        return nullptr;
    }
    std::string bytes(SquareCount, '\0');
    if (!stream.readBytes(SquareCount, &bytes[0])) {
        return nullptr;
    }
    for (U32 i = 0; i < SquareCount; ++i) {
        // The byte holds both the material slot and the Modified flag; any other bit in it is
        // ignored.
        file->materialIndex[i] = U8(bytes[i]) & MaterialIndexMask;
        file->squareFlags[i] = U8(bytes[i]) & Modified;
    }
    // Non-empty names keep their order and move up over the empty ones.
    U32 named = 0;
    for (U32 i = 0; i < MaterialGroups; ++i) {
        // The buffer starts as zeros, which is what terminates the name: only its length and its
        // characters are in the stream.
        char name[Stream::SizedStringBufferSize] = {};
        U8 length = 0;
        if (!stream.read(&length) || !stream.readBytes(length, name)) {
            return nullptr;
        }
        if (name[0] != '\0') {
            file->materialNames[named++] = StringTable::global()->intern(name, true);
        }
    }
    if (version == 1) {
        // Maps by the raw material index, even where that slot's name was dropped.
        for (U32 i = 0; i < SquareCount; ++i) {
            // A slot number outside the table makes ensureAlphaMap fail, and the whole file is
            // refused.
            const U32 m = file->materialIndex[i];
            if (!file->ensureAlphaMap(m)) {
                return nullptr;
            }
            // Version 1 has no stored weights: each square gets full weight in the map of its one
            // material.
            file->alphaMaps[m][i] = 255;
        }
    } else {
        for (U32 i = 0; i < named; ++i) {
            // The map needs no clearing because the read fills it whole. Maps follow in the order
            // of the packed names, as write puts them out.
            file->alphaMaps[i] = new U8[SquareCount];
            if (!stream.readBytes(SquareCount, file->alphaMaps[i])) {
                return nullptr;
            }
        }
    }
    if (version == 3) {
        file->textureScript = readScript(stream);
        if (!file->textureScript) {
            return nullptr;
        }
        file->heightfieldScript = readScript(stream);
        if (!file->heightfieldScript) {
            return nullptr;
        }
    }
    // The tree is not in the stream but built from what was read, so this comes last.
    file->buildHeightTree();
    return file.release();
}

bool TerrainFile::save(const char* path) {
    FileStream stream;
    ResManager* manager = ResManager::get();
    if (!manager || !manager->createFileForWrite(stream, path, File::Write)) {
        Con::logError("TerrainFile::save: cannot open %s for writing", path ? path : "");
        return false;
    }
    // Closing is part of the result, as a write error may show only then.
    const bool written = write(stream) && stream.close();
    if (!written) {
        Con::logError("TerrainFile::save: writing %s failed", path);
    }
    return written;
}

bool TerrainFile::write(Stream& stream) {
    // A name whose map is all zero is dropped, here and in the file. Each square's byte
    // is the slot its material takes once a reader packs the remaining names, so that the
    // squares keep their materials when the file is read back.
    U8 packedSlot[MaterialGroups] = {};
    U32 kept = 0;
    for (U32 i = 0; i < MaterialGroups; ++i) {
        if (materialNames[i] && materialNames[i][0] && isAllZero(alphaMaps[i])) {
            materialNames[i] = nullptr;
        }
        if (materialNames[i] && materialNames[i][0]) {
            // With names in slots 0, 1 and 3 and an all-zero map in slot 1, slot 3 is packed to 1.
            // A square that points at a dropped slot is written as slot 0.
            packedSlot[i] = U8(kept++);
        }
    }
    // After the first failure ok stays false and nothing more is written. The file always gets the
    // current version, whichever one it was read from.
    bool ok = stream.write(FileVersion) && writeHeights(stream, heights);
    std::string bytes(SquareCount, '\0');
    for (U32 i = 0; i < SquareCount; ++i) {
        bytes[i] =
            char(packedSlot[materialIndex[i] & MaterialIndexMask] | (squareFlags[i] & Modified));
    }
    ok = ok && stream.writeBytes(SquareCount, bytes.data());
    for (U32 i = 0; i < MaterialGroups; ++i) {
        // Every slot is written, named or not, because read expects MaterialGroups strings.
        ok = ok && stream.writeSizedString(materialNames[i]);
    }
    for (U32 i = 0; i < MaterialGroups; ++i) {
        if (materialNames[i] && materialNames[i][0]) {
            ok = ok && stream.writeBytes(SquareCount, alphaMaps[i]);
        }
    }
    return ok && writeScript(stream, textureScript) && writeScript(stream, heightfieldScript);
}

// A map that exists keeps its weights; a new one starts at zero. False only for a slot outside the
// table.
bool TerrainFile::ensureAlphaMap(U32 slot) {
    if (slot >= MaterialGroups) {
        return false;
    }
    if (!alphaMaps[slot]) {
        alphaMaps[slot] = new U8[SquareCount];
        std::memset(alphaMaps[slot], 0, SquareCount);
    }
    return true;
}

S32 TerrainFile::gridCoord(F32 value) {
    const F32 limit = 1073741824.0f;
    // Only a NaN differs from itself; it becomes 0 because converting it to an integer is
    // undefined.
    if (!(value == value)) {
        return 0;
    }
    // Rounds down, not towards zero: -0.5 gives -1, where a plain cast would give 0. Results are
    // held to 2^30 either way, which an S32 can hold with room for further sums.
    const F32 below = std::floor(value);
    return below >= limit ? S32(limit) : below <= -limit ? -S32(limit) : S32(below);
}

void TerrainFile::setTextureScript(const char* text) {
    // The old text is freed before the new one is copied, so the argument must not point into the
    // present script. Null clears it.
    delete[] textureScript;
    textureScript = copyText(text);
}

void TerrainFile::setHeightfieldScript(const char* text) {
    delete[] heightfieldScript;
    heightfieldScript = copyText(text);
}
