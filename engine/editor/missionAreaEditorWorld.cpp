// MissionAreaEditor::centerWorld: the terrains shifted by whole squares, every other object
// of the mission moved, and the area moved to the origin.
#include "editor/missionAreaEditor.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "console/simSet.h"
#include "core/log.h"
#include "game/missionArea.h"
#include "terrain/terrData.h"
#include "terrain/terrFile.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Scratch maps, made once per process: heights, square flags and materials.
struct Scratch {
    std::unique_ptr<U16[]> heights;
    std::unique_ptr<U16[]> flags;
    std::unique_ptr<U8[]> materials;
};

// Null when any of the three maps could not be allocated; the nothrow form gives a null pointer
// instead of an exception. The static is initialised once, so a failed allocation is not tried
// again later.
Scratch* scratch() {
    static Scratch space{std::unique_ptr<U16[]>(new (std::nothrow) U16[TerrainFile::SquareCount]),
                         std::unique_ptr<U16[]>(new (std::nothrow) U16[TerrainFile::SquareCount]),
                         std::unique_ptr<U8[]>(new (std::nothrow) U8[TerrainFile::SquareCount])};
    return space.heights && space.flags && space.materials ? &space : nullptr;
}

// The copy is needed because writing in place would overwrite squares that later steps still have
// to read. Source coordinates run past the block's edge, and squareIndex has to wrap them.
template <class T> void rotateMap(T* map, T* copy, S32 tx, S32 ty) {
    std::memcpy(copy, map, sizeof(T) * TerrainFile::SquareCount);
    for (S32 y = 0; y < S32(TerrainFile::BlockSize); ++y) {
        for (S32 x = 0; x < S32(TerrainFile::BlockSize); ++x) {
            map[TerrainFile::squareIndex(x, y)] = copy[TerrainFile::squareIndex(x + tx, y + ty)];
        }
    }
}

// Brings negative shifts into 0..side - 1: with a side of 256, -3 becomes 253.
S32 wrapSquares(S32 value) {
    const S32 side = S32(TerrainFile::BlockSize);
    return ((value % side) + side) % side;
}

} // namespace

bool MissionAreaEditor::shiftTerrain(TerrainBlock* terrain, S32 tx, S32 ty) {
    TerrainFile* file = terrain->getFile();
    Scratch* space = scratch();
    if (!file || !space) {
        return file != nullptr;
    }
    // All three maps turn by the same amount, so each square keeps its height, flags and material
    // together.
    rotateMap(file->heights, space->heights.get(), tx, ty);
    rotateMap(file->squareFlags, space->flags.get(), tx, ty);
    rotateMap(file->materialIndex, space->materials.get(), tx, ty);
    // These structures describe the maps as they were before the shift, so they are rebuilt from
    // the new contents.
    terrain->rebuildHeightTree();
    terrain->rebuildEmptyFlags();
    terrain->packEmptySquares();
    // The picture shows mTerrain alone; shifting another terrain does not change it.
    if (terrain == mTerrain.getObject()) {
        updateTerrainBitmap();
    }
    return true;
}

// Everything required is checked before the first change, so a missing part cannot leave the world
// half moved. With an area of (64, 0, 256, 256) and squares of 8, the centre is (192, 128): the
// terrain maps shift by 24 and 16 squares, objects move by (-192, -128), and the area ends at
// (-128, -128, 256, 256).
void MissionAreaEditor::centerWorld() {
    if (!mMissionArea) {
        Con::logErrorIn(Con::LogSystem::General,
                        "MissionAreaEditor::cCenterWorld: no MissionArea obj!");
        return;
    }
    SimSet* mission = dynamic_cast<SimSet*>(Sim::lookupObject("missionGroup"));
    if (!mission) {
        Con::logErrorIn(Con::LogSystem::General,
                        "MissionAreaEditor::cCenterWorld: no mission group found!");
        return;
    }
    if (!scratch()) {
        Con::logErrorIn(Con::LogSystem::General, "MissionAreaEditor::cCenterWorld: out of memory!");
        return;
    }
    // Snaps the area first, so that the centre is taken from the rectangle actually stored.
    setArea(mMissionArea->getArea());
    const RectI area = mMissionArea->getArea();
    const S32 cx = area.point.x + area.extent.x / 2;
    const S32 cy = area.point.y + area.extent.y / 2;
    // Already centred on both axes: nothing to move.
    if (cx == 0 && cy == 0) {
        return;
    }
    for (SimSetTreeIterator walk(mission); walk.current(); walk.advance()) {
        // Terrains are tested first: their maps rotate and their transform is left alone.
        if (auto* terrain = dynamic_cast<TerrainBlock*>(walk.current())) {
            const S32 q = terrain->getSquareSize();
            const S32 tx = q > 0 ? wrapSquares(cx / q) : 0;
            const S32 ty = q > 0 ? wrapSquares(cy / q) : 0;
            if (tx != 0 || ty != 0) {
                shiftTerrain(terrain, tx, ty);
            }
        } else if (auto* object = dynamic_cast<SceneObject*>(walk.current())) {
            Matrix44F transform = object->getTransform();
            Point3F position;
            transform.getColumn(3, position);
            // Height and rotation stay as they are.
            position.x -= F32(cx);
            position.y -= F32(cy);
            transform.setColumn(3, position);
            object->setTransform(transform);
        }
    }
    // Script receives the movement, not the centre: "-192.000000 -128.000000 0.000000" for a
    // centre of (192, 128). The call comes before the area itself is moved.
    char offset[96];
    std::snprintf(offset, sizeof(offset), "%f %f %f", F64(-cx), F64(-cy), 0.0);
    Con::executeObjectMethod(this, 2, "onWorldOffset", offset);
    setArea(RectI(area.point.x - cx, area.point.y - cy, area.extent.x, area.extent.y));
}
