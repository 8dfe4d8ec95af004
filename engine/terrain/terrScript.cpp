// Script functions and methods of the terrain: "getTerrainHeight", "makeTestTerrain" and the
// TerrainBlock methods that save the file and reach its script texts.
#include "terrain/terrData.h"

#include "console/consoleFunctions.h"
#include "console/sim.h"
#include "console/stringStack.h"
#include "platform/platformString.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Gives scripts access to the terrain: a height query in world space, a generator for a test
// terrain file, and methods that save a block's file or exchange its script texts. The text
// methods hold the file through LockedTerrainFile while they use it, and the getters copy their
// result into console memory before that lock ends.
constexpr U32 TestHillRadius = 64;
constexpr F32 TestHillHeight = 20000.0f;

// The name with ".ter" appended unless it ends in it already (any case).
std::string terrainFileName(const char* name) {
    std::string file = name ? name : "";
    const size_t length = file.size();
    // The length test comes first because length - 4 would wrap for a shorter name. "hill" becomes
    // "hill.ter", while "Hill.TER" stays as it is.
    if (length < 4 || stringCompareNoCase(file.c_str() + length - 4, ".ter") != 0) {
        file += ".ter";
    }
    return file;
}

// The name cut at its last '.'.
std::string withoutExtension(const char* name) {
    // The name must not be null here, unlike in terrainFileName.
    std::string text = name;
    const size_t dot = text.rfind('.');
    return dot == std::string::npos ? text : text.substr(0, dot);
}

// Four dome-shaped hills of raw height 20000 centred at x, y in {64, 192}; every square
// material 0, whose alpha map is full.
void fillTestTerrain(TerrainFile& file) {
    for (U32 y = 0; y < TerrainFile::BlockSize; ++y) {
        for (U32 x = 0; x < TerrainFile::BlockSize; ++x) {
            // The mask repeats the pattern every 128 squares, so x = 192 gives 64 and lies on a
            // hill's centre, just as x = 64 does.
            const F32 dx = F32(S32(TestHillRadius) - S32(x & 127));
            const F32 dy = F32(S32(TestHillRadius) - S32(y & 127));
            F32 d = std::sqrt(dx * dx + dy * dy) / F32(TestHillRadius);
            // Without this limit the squared falloff would rise again beyond the radius. At the
            // centre the height is 20000, at half the radius 0.25 * 20000 = 5000, and from the
            // radius outwards 0.
            d = d > 1.0f ? 1.0f : d;
            file.heights[TerrainFile::squareIndex(x, y)] =
                U16((1.0f - d) * (1.0f - d) * TestHillHeight);
            file.materialIndex[TerrainFile::squareIndex(x, y)] = 0;
        }
    }
    // The alpha map has to exist before it can be filled.
    file.ensureAlphaMap(0);
    std::memset(file.alphaMaps[0], 255, TerrainFile::SquareCount);
}

} // namespace

ConsoleFunction(getTerrainHeight, F32, 2, 2, "getTerrainHeight(\"x y\")") {
    F32 x = 0.0f;
    F32 y = 0.0f;
    // Both numbers must be read. Every failure returns 0, which a script can't tell from a true
    // height of 0.
    if (scanString(argv[1], "%f %f", &x, &y) != 2) {
        return 0.0f;
    }
    TerrainBlock* terrain = dynamic_cast<TerrainBlock*>(Sim::lookupObject("Terrain"));
    if (!terrain || terrain->isGhost()) {
        return 0.0f;
    }
    Point3F local;
    // Here getWorldTransform leads from world to block space and getTransform leads back. The
    // height is looked up in block space and has to be converted before it is returned.
    terrain->getWorldTransform().transformPointTo(Point3F(x, y, 0.0f), local);
    F32 height = 0.0f;
    if (!terrain->heightAt(Point2F(local.x, local.y), &height)) {
        return 0.0f;
    }
    Point3F world;
    terrain->getTransform().transformPointTo(Point3F(local.x, local.y, height), world);
    return world.z;
}

ConsoleFunction(makeTestTerrain, void, 2, 10, "makeTestTerrain(fileName, [material, ...])") {
    std::unique_ptr<TerrainFile> file(new TerrainFile);
    const S32 names = argc - 2;
    if (names >= 2) {
        // Names beyond the number of material groups are ignored.
        for (S32 i = 0; i < names && i < S32(TerrainFile::MaterialGroups); ++i) {
            file->materialNames[i] =
                StringTable::global()->intern(withoutExtension(argv[2 + i]).c_str(), true);
        }
    } else {
        file->materialNames[0] = StringTable::global()->intern("Default", true);
    }
    fillTestTerrain(*file);
    // The height tree is built from the heights, so this step belongs after the fill and before
    // the save.
    file->buildHeightTree();
    file->save(terrainFileName(argv[1]).c_str());
}

ConsoleMethod(TerrainBlock, save, bool, 3, 3, "terrain.save(fileName)") {
    return object->writeFile(terrainFileName(argv[2]).c_str());
}

namespace {

// The block's file under a lock held for the call.
class LockedTerrainFile {
public:
    explicit LockedTerrainFile(const TerrainBlock* block) : mEntry(block->fileResource()) {}
    ~LockedTerrainFile() {
        // The entry is released only while a resource manager still exists. Copying is disabled
        // because two copies would release the same entry twice.
        if (mEntry && ResManager::get()) {
            ResManager::get()->release(mEntry);
        }
    }
    LockedTerrainFile(const LockedTerrainFile&) = delete;
    LockedTerrainFile& operator=(const LockedTerrainFile&) = delete;
    TerrainFile* file() const {
        return mEntry ? dynamic_cast<TerrainFile*>(mEntry->instance) : nullptr;
    }

private:
    ResourceObject* mEntry;
};

const char* returnText(const char* text) {
    const U32 length = U32(std::strlen(text));
    // The extra byte holds the terminating zero, which the copy includes.
    char* result = Con::allocReturnString(length + 1);
    std::memcpy(result, text, length + 1);
    return result;
}

} // namespace

ConsoleMethod(TerrainBlock, setTextureScript, void, 3, 3, "terrain.setTextureScript(text)") {
    LockedTerrainFile locked(object);
    // Without a loaded file the text is dropped silently.
    if (locked.file()) {
        locked.file()->setTextureScript(argv[2]);
    }
}

ConsoleMethod(TerrainBlock, setHeightfieldScript, void, 3, 3,
              "terrain.setHeightfieldScript(text)") {
    LockedTerrainFile locked(object);
    if (locked.file()) {
        locked.file()->setHeightfieldScript(argv[2]);
    }
}

ConsoleMethod(TerrainBlock, getTextureScript, const char*, 2, 2, "terrain.getTextureScript()") {
    LockedTerrainFile locked(object);
    // The return value is built before locked is destroyed, so the text is copied while the file
    // is still held. A block without a file gives an empty string.
    return returnText(locked.file() ? locked.file()->getTextureScript() : "");
}

ConsoleMethod(TerrainBlock, getHeightfieldScript, const char*, 2, 2,
              "terrain.getHeightfieldScript()") {
    LockedTerrainFile locked(object);
    return returnText(locked.file() ? locked.file()->getHeightfieldScript() : "");
}
