// The terrain tests' files: a hand-built ".ter" of any version (the writer only makes
// version 3), readers from memory, and a working folder whose resource manager loads
// ".ter" files written by the tests.
#pragma once

#include "core/bitStream.h"
#include "core/memStream.h"
#include "core/resManager.h"
#include "support/workingFolder.h"
#include "terrain/terrData.h"
#include "terrain/terrFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace TestTerrains {

// The contents of a file, section by section, as a reader would meet them.
struct FileDescription {
    U8 version = 3;
    std::vector<U16> heights = std::vector<U16>(TerrainFile::SquareCount, 0);
    std::vector<U8> materials = std::vector<U8>(TerrainFile::SquareCount, 0);
    std::vector<std::string> names = std::vector<std::string>(8);
    // One per non-empty name, in name order (ignored for version 1).
    std::vector<std::vector<U8>> alphaMaps;
    std::string textureScript;
    std::string heightfieldScript;
};

inline void putU16(std::string& out, U16 value) {
    out += char(value & 0xFF);
    out += char(value >> 8);
}

inline void putU32(std::string& out, U32 value) {
    for (U32 i = 0; i < 4; ++i) {
        out += char((value >> (8 * i)) & 0xFF);
    }
}

inline std::string buildFile(const FileDescription& d) {
    std::string out(1, char(d.version));
    for (U16 h : d.heights) {
        putU16(out, h);
    }
    out.append(reinterpret_cast<const char*>(d.materials.data()), d.materials.size());
    for (const std::string& name : d.names) {
        out += char(name.size());
        out += name;
    }
    if (d.version != 1) {
        for (const std::vector<U8>& map : d.alphaMaps) {
            out.append(reinterpret_cast<const char*>(map.data()), map.size());
        }
    }
    if (d.version == 3) {
        putU32(out, U32(d.textureScript.size()));
        out += d.textureScript;
        putU32(out, U32(d.heightfieldScript.size()));
        out += d.heightfieldScript;
    }
    return out;
}

inline std::unique_ptr<TerrainFile> readBytes(const std::string& bytes) {
    std::string copy = bytes;
    MemStream stream(U32(copy.size()), copy.data(), true, false);
    return std::unique_ptr<TerrainFile>(TerrainFile::read(stream));
}

// What the writer makes of a file, as bytes.
inline std::string writtenBytes(TerrainFile& file) {
    std::vector<char> buffer(TerrainFile::SquareCount * 12);
    MemStream stream(U32(buffer.size()), buffer.data(), false, true);
    EXPECT_TRUE(file.write(stream));
    return std::string(buffer.data(), stream.tell());
}

inline std::vector<U8> filledMap(U8 value) {
    return std::vector<U8>(TerrainFile::SquareCount, value);
}

// A new file with heights from the function of (x, y), one material everywhere, its
// tree built.
inline std::unique_ptr<TerrainFile> makeTerrain(const std::function<U16(U32, U32)>& height) {
    std::unique_ptr<TerrainFile> file(new TerrainFile);
    for (U32 y = 0; y < TerrainFile::BlockSize; ++y) {
        for (U32 x = 0; x < TerrainFile::BlockSize; ++x) {
            file->heights[TerrainFile::squareIndex(x, y)] = height(x, y);
        }
    }
    file->materialNames[0] = StringTable::global()->intern("grass", true);
    file->ensureAlphaMap(0);
    for (U32 i = 0; i < TerrainFile::SquareCount; ++i) {
        file->alphaMaps[0][i] = 255;
    }
    file->buildHeightTree();
    return file;
}

// The server's first update for the file and checksum, read into the ghost.
inline void sendInitialState(TerrainBlock* ghost, U32 crc, const char* file, const char* detail,
                      const char* bump) {
    std::vector<U8> buffer(1024);
    BitStream writer(buffer.data(), U32(buffer.size()));
    writer.writeBool(false);
    writer.writeBool(false);
    writer.writeBool(true);
    writer.write(crc);
    writer.writeSizedString(file);
    writer.writeSizedString(detail ? detail : "");
    writer.writeSizedString(bump ? bump : "");
    writer.write(1.0f);
    writer.write(0.01f);
    writer.write(S32(8));
    writer.write(S32(8));
    writer.write(U32(0));
    BitStream reader(buffer.data(), (writer.getBitPosition() + 7) / 8);
    ghost->unpackUpdate(nullptr, &reader);
}

} // namespace TestTerrains

// A working folder with a resource manager that reads ".ter" files.
class TerrainFolderTest : public testing::Test {
protected:
    void SetUp() override {
        ResManager::create(false);
        ResManager::get()->setCreateFunction(".ter", constructTerrainFile);
    }
    void TearDown() override { ResManager::destroy(); }

    // Writes the bytes at the path (relative to the folder) and registers the file.
    void writeFile(const std::string& path, const std::string& bytes) {
        mWorking.folder().write(path, bytes);
        ResManager::get()->addFile(path.c_str());
    }
    std::string readFile(const std::string& path) const {
        return TempDir::read(mWorking.folder().path() + "/" + path);
    }

    WorkingFolder mWorking;
};
