// Fuzz target: ".ter" terrain files through the terrain's create function. Seeds: files
// written by TerrainFile's writer (two named materials with their alpha maps, both script
// texts, holes and editing marks) and a hand-built version-1 file, whose alpha maps the
// reader derives from the material bytes.
#include "core/memStream.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "terrain/terrFile.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSandbox::start(); // material names go to the string table
    std::vector<U8> bytes(data, data + size);
    MemStream stream(static_cast<U32>(bytes.size()), bytes.data(), true, false);
    delete constructTerrainFile(stream);
    return 0;
}

namespace {

std::string writtenFile(TerrainFile& file) {
    std::vector<char> buffer(TerrainFile::SquareCount * 12);
    MemStream stream(U32(buffer.size()), buffer.data(), false, true);
    file.write(stream);
    return std::string(buffer.data(), stream.tell());
}

std::string versionOneFile() {
    std::string out(1, char(1));
    for (U32 i = 0; i < TerrainFile::SquareCount; ++i) {
        out += char((i * 13) & 0xFF);
        out += char((i >> 9) & 0x7F);
    }
    for (U32 i = 0; i < TerrainFile::SquareCount; ++i) {
        out += char((i % 7 == 0 ? 2 : 0) | (i % 11 == 0 ? 0x80 : 0));
    }
    const char* names[8] = {"grass", "", "rock", "", "", "", "", ""};
    for (const char* name : names) {
        out += char(std::string(name).size());
        out += name;
    }
    return out;
}

} // namespace

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    std::unique_ptr<TerrainFile> file(new TerrainFile);
    for (U32 i = 0; i < TerrainFile::SquareCount; ++i) {
        file->heights[i] = U16((i * 37) % 50000);
        file->materialIndex[i] = U8(i % 2);
        file->squareFlags[i] = U16(i % 97 == 0 ? TerrainFile::Modified : 0);
    }
    for (U32 m = 0; m < 2; ++m) {
        file->materialNames[m] = StringTable::global()->intern(m ? "rock" : "sand", true);
        file->ensureAlphaMap(m);
        for (U32 i = 0; i < TerrainFile::SquareCount; ++i) {
            file->alphaMaps[m][i] = U8(m ? 255 - (i & 0xFF) : i & 0xFF);
        }
    }
    file->setTextureScript("texture script");
    file->setHeightfieldScript("heightfield script");
    file->buildHeightTree();
    seeds.add("written.ter", writtenFile(*file));
    seeds.add("version1.ter", versionOneFile());
}
