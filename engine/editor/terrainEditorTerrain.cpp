// TerrainEditor's whole-terrain operations: empty squares under interiors, flags, mirroring
// and the material names and base material map.
#include "editor/terrainEditor.h"

#include "core/log.h"
#include "core/stringTable.h"
#include "interior/interior.h"
#include "interior/interiorInstance.h"
#include "sim/container.h"
#include "sim/objectTypes.h"
#include "terrain/terrData.h"

#include <algorithm>
#include <string>

namespace {

// Edits the terrain block as a whole instead of through a brush. Each editor method checks for a
// terrain block first, then works on the arrays of its TerrainFile directly; changes to heights or
// Empty flags are followed by rebuilding what the block derives from them. Mirroring also records
// the old squares on the undo list, which the other operations here do not. Names and base
// materials can be saved and restored through mMaterialInfos, a stack whose top is its front
// element.
constexpr S32 TerrainEditorTerrainGridSide = S32(TerrainFile::BlockSize);
constexpr S32 GridMask = TerrainEditorTerrainGridSide - 1;
// Mirror modes as direction bits: 1 destination y from 255, 2 source y from 255,
// 4 destination x from 255, 8 source x from 255. Odd modes mirror across a diagonal.
const U32 MirrorBits[8] = {2, 6, 4, 5, 1, 9, 8, 10};

// Visitor for the container search in markEmptySquares. The user pointer must be a vector of
// InteriorInstance pointers; an object that fails the cast is passed over.
void collectInterior(SceneObject* object, void* user) {
    if (auto* interior = dynamic_cast<InteriorInstance*>(object)) {
        static_cast<std::vector<InteriorInstance*>*>(user)->push_back(interior);
    }
}

// The world-to-object transform of an interior with its scale taken out.
Matrix44F interiorPlacement(const InteriorInstance& interior) {
    Matrix44F placement = interior.getWorldTransform();
    const Point3F& scale = interior.getScale();
    const F32 factors[3] = {scale.x, scale.y, scale.z};
    for (U32 row = 0; row < 3; ++row) {
        // Each row yields one object coordinate, so dividing the whole row, translation included,
        // undoes the scale on that axis: with scale.x = 2, row 0 is halved. A zero factor leaves
        // its row unchanged instead of dividing by zero.
        const F32 inverse = factors[row] != 0.0f ? 1.0f / factors[row] : 1.0f;
        for (U32 column = 0; column < 4; ++column) {
            placement(row, column) *= inverse;
        }
    }
    return placement;
}

bool touchesInside(const InteriorInstance& interior, const Box3F& box) {
    const Interior* level = interior.detailInterior(0);
    if (!level) {
        return false;
    }
    // One entry more than the level has zones, so the buffer exists even when the level has none.
    std::vector<U16> zones(level->zones.size() + 1);
    U32 count = 0;
    level->zonesInBox(box, interiorPlacement(interior), zones.data(), count);
    return count > 0;
}

} // namespace

// Recomputes the Empty flag of each square from the interiors now in the server container. Marks
// from an earlier run are lost, and with no interiors the terrain ends up without empty squares.
void TerrainEditor::markEmptySquares() {
    if (!checkTerrainBlock("markEmptySquares")) {
        return;
    }
    std::vector<InteriorInstance*> interiors;
    Container::serverContainer().visitObjectsOfType(InteriorObjectType, collectInterior,
                                                    &interiors);
    TerrainFile& file = *mTerrainBlock->getFile();
    for (S32 x = 0; x < TerrainEditorTerrainGridSide; ++x) {
        for (S32 y = 0; y < TerrainEditorTerrainGridSide; ++y) {
            U16& flags = file.squareFlags[TerrainFile::squareIndex(x, y)];
            // Cleared before the test because the loop below only ever sets the bit.
            flags &= U16(~TerrainFile::Empty);
            Point3F a, b;
            gridToWorld(Point2I(x, y), a);
            gridToWorld(Point2I(x + 1, y + 1), b);
            Box3F box;
            // The two corners may come back in either order on an axis, most plainly in height, so
            // min and max are sorted per component.
            box.min.set(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
            box.max.set(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
            for (InteriorInstance* interior : interiors) {
                if (touchesInside(*interior, box)) {
                    Con::logInfo("%d %d", x, y);
                    flags |= TerrainFile::Empty;
                    break;
                }
            }
        }
    }
    // Done once after the loops, since the flags were written straight into the file behind the
    // block's back.
    mTerrainBlock->rebuildHeightTree();
    mTerrainBlock->rebuildEmptyFlags();
    mTerrainBlock->packEmptySquares();
}

void TerrainEditor::clearModifiedFlags() {
    if (!checkTerrainBlock("clearModifiedFlags")) {
        return;
    }
    TerrainFile& file = *mTerrainBlock->getFile();
    for (U16& flags : file.squareFlags) {
        flags &= U16(~TerrainFile::Modified);
    }
}

// Copies one half of the terrain onto the other. Modes 0, 2, 4 and 6 mirror rows or columns, odd
// modes mirror triangles across a diagonal. Mode 0 has bits 2, so rows 255 to 128 are copied onto
// rows 0 to 127.
void TerrainEditor::mirrorTerrain(S32 mode) {
    if (!checkTerrainBlock("mirrorTerrain")) {
        return;
    }
    mIsDirty = true;
    // Wraps into 0 to 7 for negative modes too: -1 becomes 7 and 9 becomes 1.
    const U32 wrapped = U32(((mode % 8) + 8) % 8);
    const U32 bits = MirrorBits[wrapped];
    const bool diagonal = (wrapped & 1) != 0;
    const S32 srcStepX = bits & 8 ? -1 : 1;
    const S32 srcStepY = bits & 2 ? -1 : 1;
    const S32 dstStepX = bits & 4 ? -1 : 1;
    const S32 dstStepY = bits & 1 ? -1 : 1;
    // The axis being mirrored is walked for half its length, so source and destination never
    // overlap. Diagonal modes have a bit in both groups and start with full counts; the inner one
    // then shrinks.
    S32 innerCount = bits & 3 ? TerrainEditorTerrainGridSide : TerrainEditorTerrainGridSide / 2;
    const S32 outerCount =
        bits & 12 ? TerrainEditorTerrainGridSide : TerrainEditorTerrainGridSide / 2;
    TerrainFile& file = *mTerrainBlock->getFile();
    std::unique_ptr<Selection> record(new Selection);
    S32 srcY = bits & 2 ? GridMask : 0;
    // In diagonal modes the axes swap roles. Mode 1 has bits 6: the source starts at (0, 255) and
    // the destination at (255, 0), so square (x, y) lands on (y, x).
    S32 dstOuter = diagonal ? (bits & 4 ? GridMask : 0) : (bits & 1 ? GridMask : 0);
    for (S32 outer = 0; outer < outerCount; ++outer) {
        S32 srcX = bits & 8 ? GridMask : 0;
        S32 dstInner = diagonal ? (bits & 1 ? GridMask : 0) : (bits & 4 ? GridMask : 0);
        for (S32 inner = 0; inner < innerCount; ++inner) {
            // Axis-aligned: rows step outside, columns inside; diagonal: the inner step walks
            // destination rows and the outer one destination columns.
            const S32 dstX = diagonal ? dstOuter : dstInner;
            const S32 dstY = diagonal ? dstInner : dstOuter;
            // Squares on the mirror diagonal map to themselves and need neither a copy nor an undo
            // entry.
            if (srcX != dstX || srcY != dstY) {
                GridInfo before;
                // Must read the destination before the copies below overwrite it, since this is
                // the state that undo gets.
                getGridInfo(Point2I(dstX, dstY), before);
                before.materialChanged = 1;
                record->add(before);
                const U32 from = TerrainFile::squareIndex(srcX, srcY);
                const U32 to = TerrainFile::squareIndex(dstX, dstY);
                file.heights[to] = file.heights[from];
                file.materialIndex[to] = file.materialIndex[from];
                file.squareFlags[to] = file.squareFlags[from];
            }
            srcX += srcStepX;
            dstInner += diagonal ? dstStepY : dstStepX;
        }
        srcY += srcStepY;
        dstOuter += diagonal ? dstStepX : dstStepY;
        if (diagonal) {
            // Each outer step shortens the inner run by one, 256, 255 and so on, which keeps the
            // walk inside the source triangle.
            --innerCount;
        }
    }
    mTerrainBlock->rebuildHeightTree();
    mTerrainBlock->rebuildEmptyFlags();
    mTerrainBlock->packEmptySquares();
    if (!record->empty()) {
        // A new edit makes the redo entries obsolete, so they are dropped.
        addToList(mUndoList, std::move(record));
        mRedoList.clear();
    }
}

// ---- Materials --------------------------------------------------------------------------------

void TerrainEditor::pushBaseMaterialInfo() {
    if (!checkTerrainBlock("pushMaterialInfo")) {
        return;
    }
    const TerrainFile& file = *mTerrainBlock->getFile();
    MaterialInfo info;
    // Copying the pointers is enough because the names are string table entries. Heights and flags
    // are not part of the saved state.
    std::copy(file.materialNames, file.materialNames + TerrainFile::MaterialGroups, info.names);
    info.baseMaterials.assign(file.materialIndex, file.materialIndex + TerrainFile::SquareCount);
    mMaterialInfos.insert(mMaterialInfos.begin(), std::move(info));
}

void TerrainEditor::popBaseMaterialInfo() {
    if (!checkTerrainBlock("popMaterialInfo") || mMaterialInfos.empty()) {
        return;
    }
    TerrainFile& file = *mTerrainBlock->getFile();
    const MaterialInfo& info = mMaterialInfos.front();
    std::copy(info.names, info.names + TerrainFile::MaterialGroups, file.materialNames);
    std::copy(info.baseMaterials.begin(), info.baseMaterials.end(), file.materialIndex);
    // Comes after both copies because info refers to the element being erased.
    mMaterialInfos.erase(mMaterialInfos.begin());
    mTerrainBlock->rebuildHeightTree();
}

void TerrainEditor::setLoneBaseMaterial(const char* name) {
    if (!checkTerrainBlock("setLoneBaseMaterial")) {
        return;
    }
    TerrainFile& file = *mTerrainBlock->getFile();
    // Only slot 0 is renamed. The other names stay in the file, but no square refers to them once
    // the index map is zeroed.
    file.materialNames[0] = internString(name ? name : "", true);
    std::fill(file.materialIndex, file.materialIndex + TerrainFile::SquareCount, U8(0));
    mTerrainBlock->rebuildHeightTree();
}

void TerrainEditor::setTerrainMaterials(const char* text) {
    if (!mTerrainBlock || !mTerrainBlock->getFile()) {
        return;
    }
    TerrainFile& file = *mTerrainBlock->getFile();
    const char* at = text ? text : "";
    // Fills each slot from one line of text. "a\n\nb" gives a, null, b, and the slots past the end
    // of the text become null too; surplus lines are ignored.
    for (U32 slot = 0; slot < TerrainFile::MaterialGroups; ++slot) {
        const char* end = at;
        while (*end && *end != '\n') {
            ++end;
        }
        const std::string line(at, end);
        file.materialNames[slot] = line.empty() ? nullptr : internString(line.c_str(), true);
        // Stays on the terminator at the end, so the remaining slots read empty lines and never
        // run past the text.
        at = *end ? end + 1 : end;
    }
    if (TerrainBlock* client = getClientTerrain()) {
        client->refreshMaterialTextures();
    }
}

std::string TerrainEditor::getTerrainMaterials() const {
    std::string text;
    if (!mTerrainBlock || !mTerrainBlock->getFile()) {
        return text;
    }
    // Empty slots still write a newline, so names keep their slot when the text goes back through
    // setTerrainMaterials.
    for (StringTableEntry name : mTerrainBlock->getFile()->materialNames) {
        text += name ? name : "";
        text += '\n';
    }
    return text;
}

U32 TerrainEditor::getNumTextures() const {
    if (!checkTerrainBlock("getNumTextures")) {
        return 0;
    }
    U32 count = 0;
    for (StringTableEntry name : mTerrainBlock->getFile()->materialNames) {
        count += name && *name ? 1 : 0;
    }
    return count;
}

// The index counts non-empty names, not slots, and the names come from the client terrain: with
// slots a, null, b, index 1 returns b. An index without a name gives an empty string.
const char* TerrainEditor::getTextureName(S32 index) const {
    if (!checkTerrainBlock("getTextureName")) {
        return "";
    }
    TerrainBlock* client = getClientTerrain();
    if (!client || !client->getFile() || index < 0 ||
        index >= S32(TerrainFile::MaterialGroups)) {
        return "";
    }
    S32 seen = -1;
    for (StringTableEntry name : client->getFile()->materialNames) {
        // The order of the tests matters, as seen may only advance on a non-empty name.
        if (name && *name && ++seen == index) {
            return name;
        }
    }
    return "";
}

void TerrainEditor::buildMaterialMap() {
    if (checkTerrainBlock("buildMaterialMap")) {
        mTerrainBlock->refreshMaterialTextures();
    }
}
