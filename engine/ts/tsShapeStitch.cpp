// Stitching part shapes into a base shape: skeleton comparison, then the parts' materials,
// objects and copied meshes appended, and the post-load steps run again.
#include "core/log.h"
#include "platform/platformMemory.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"
#include "ts/tsShape.h"
#include "ts/tsSkinMesh.h"
#include "ts/tsSortedMesh.h"

#include <cstring>
#include <new>

namespace {

// Falls back to an empty string for a shape without an owner or a name, so that the log calls
// always have text to print.
const char* fileNameOf(const TSShape& shape) {
    const ResourceObject* owner = shape.getOwner();
    return owner && owner->name ? owner->name : "";
}

// Each array in a copied mesh's block is padded to a multiple of this, so the next one starts at
// an aligned offset.
constexpr U64 BlockAlign = 16;

// Rounds up to the next multiple of 16: 20 becomes 32, while 0 and 32 stay as they are. The mask
// works because the alignment is a power of two.
U64 aligned(U64 bytes) {
    return (bytes + BlockAlign - 1) & ~(BlockAlign - 1);
}

// Used both to add up a block's size and to move the cursor through it, which keeps the two in
// step.
template <class T> U64 arrayBytes(const TSBlockArray<T>& array) {
    return aligned(U64(array.size()) * sizeof(T));
}

// Places one array at the cursor and moves the cursor past it, padding included. The bytes are
// copied raw, so T must be a type that allows this. An empty array gets a null address and takes
// no space.
template <class T> void copyArray(const TSBlockArray<T>& from, TSBlockArray<T>& to, U8*& cursor) {
    T* address = reinterpret_cast<T*>(cursor);
    if (from.size() > 0) {
        std::memcpy(address, from.address, from.size() * sizeof(T));
    }
    to.set(from.size() > 0 ? address : nullptr, from.size());
    cursor += arrayBytes(from);
}

// The bytes a skinned mesh's own arrays take in its copy's block.
U64 skinArrayBytes(const TSSkinMesh& from) {
    return arrayBytes(from.weights) + arrayBytes(from.boneIndices) +
           arrayBytes(from.vertexIndices) + arrayBytes(from.nodeIndices) +
           arrayBytes(from.initialTransforms) + arrayBytes(from.initialVerts) +
           arrayBytes(from.initialNorms);
}

// The arrays here must be the same as those counted in skinArrayBytes: one copied but not counted
// would push the later arrays past the end of the block.
void copySkinArrays(const TSSkinMesh& from, TSSkinMesh& to, U8*& cursor) {
    copyArray(from.weights, to.weights, cursor);
    copyArray(from.boneIndices, to.boneIndices, cursor);
    copyArray(from.vertexIndices, to.vertexIndices, cursor);
    copyArray(from.nodeIndices, to.nodeIndices, cursor);
    copyArray(from.initialTransforms, to.initialTransforms, cursor);
    copyArray(from.initialVerts, to.initialVerts, cursor);
    copyArray(from.initialNorms, to.initialNorms, cursor);
}

// The bytes a sorted mesh's own arrays take in its copy's block.
U64 sortedArrayBytes(const TSSortedMesh& from) {
    return arrayBytes(from.clusters) + arrayBytes(from.startCluster) + arrayBytes(from.firstVerts) +
           arrayBytes(from.numVerts) + arrayBytes(from.firstTVerts);
}

// Must match sortedArrayBytes array for array, for the same reason.
void copySortedArrays(const TSSortedMesh& from, TSSortedMesh& to, U8*& cursor) {
    copyArray(from.clusters, to.clusters, cursor);
    copyArray(from.startCluster, to.startCluster, cursor);
    copyArray(from.firstVerts, to.firstVerts, cursor);
    copyArray(from.numVerts, to.numVerts, cursor);
    copyArray(from.firstTVerts, to.firstTVerts, cursor);
    // A plain field of the sorted kind, carried over here because copyMesh itself assigns only the
    // fields common to the kinds.
    to.alwaysWriteDepth = from.alwaysWriteDepth;
}

// A copy of the mesh and of every array it reads, in one block of its own; the primitives
// name materials from materialStart on. Skinned and sorted meshes keep their kind and their
// own arrays.
TSMesh* copyMesh(const TSMesh& from, S32 materialStart, void*& block) {
    // The type word decides which class the source is cast to, so it must agree with the mesh's
    // real class. Types other than skin and sorted are copied as a plain TSMesh.
    const U32 type = from.getMeshType();
    const TSSkinMesh* fromSkin =
        type == TSMesh::SkinMeshType ? static_cast<const TSSkinMesh*>(&from) : nullptr;
    const TSSortedMesh* fromSorted =
        type == TSMesh::SortedMeshType ? static_cast<const TSSortedMesh*>(&from) : nullptr;
    // The mesh object lies at the front of the block, and its size is rounded up so that the first
    // array behind it is aligned.
    const U64 meshBytes = aligned(fromSkin     ? sizeof(TSSkinMesh)
                                  : fromSorted ? sizeof(TSSortedMesh)
                                               : sizeof(TSMesh));
    const U64 bytes = meshBytes + arrayBytes(from.tsverts) + arrayBytes(from.verts) +
                      arrayBytes(from.norms) + arrayBytes(from.tverts) +
                      arrayBytes(from.primitives) + arrayBytes(from.encodedNormals) +
                      arrayBytes(from.indices) + arrayBytes(from.mergeIndices) +
                      (fromSkin ? skinArrayBytes(*fromSkin) : 0) +
                      (fromSorted ? sortedArrayBytes(*fromSorted) : 0);
    // The mesh is constructed inside this block and has no allocation of its own. The block
    // therefore goes back to the caller, who must keep it for as long as the copy is used.
    block = ENV_ALLOC(bytes);
    U8* cursor = static_cast<U8*>(block);
    TSMesh* mesh = nullptr;
    // The arrays special to the kind come first behind the object, the common ones follow. The
    // cursor must be moved past the object before anything is copied.
    if (fromSkin) {
        TSSkinMesh* skin = new (cursor) TSSkinMesh;
        cursor += meshBytes;
        copySkinArrays(*fromSkin, *skin, cursor);
        mesh = skin;
    } else if (fromSorted) {
        TSSortedMesh* sorted = new (cursor) TSSortedMesh;
        cursor += meshBytes;
        copySortedArrays(*fromSorted, *sorted, cursor);
        mesh = sorted;
    } else {
        mesh = new (cursor) TSMesh;
        cursor += meshBytes;
    }
    mesh->meshType = from.meshType;
    mesh->bounds = from.bounds;
    mesh->center = from.center;
    mesh->radius = from.radius;
    mesh->parent = from.parent;
    mesh->numFrames = from.numFrames;
    mesh->numMatFrames = from.numMatFrames;
    mesh->vertsPerFrame = from.vertsPerFrame;
    copyArray(from.tsverts, mesh->tsverts, cursor);
    copyArray(from.verts, mesh->verts, cursor);
    copyArray(from.norms, mesh->norms, cursor);
    copyArray(from.tverts, mesh->tverts, cursor);
    copyArray(from.primitives, mesh->primitives, cursor);
    copyArray(from.encodedNormals, mesh->encodedNormals, cursor);
    copyArray(from.indices, mesh->indices, cursor);
    copyArray(from.mergeIndices, mesh->mergeIndices, cursor);
    mesh->planeNorms = from.planeNorms;
    mesh->planeConstants = from.planeConstants;
    mesh->planeMats = from.planeMats;
    mesh->planesPerFrame = from.planesPerFrame;
    mesh->vbOffset = from.vbOffset;
    mesh->mergeBufferStart = from.mergeBufferStart;
    // Each primitive is moved once, from its index in the part's list.
    for (MeshPrimitive& primitive : mesh->primitives) {
        // Only the bits under the mask are the material number; the others are kept. Material 2
        // with a start of 5 becomes 7. The sum is masked again so that it cannot spill into the
        // other bits.
        const U32 material = primitive.matIndex & MeshPrimitive::MaterialMask;
        primitive.matIndex = (primitive.matIndex & ~U32(MeshPrimitive::MaterialMask)) |
                             ((material + U32(materialStart)) & MeshPrimitive::MaterialMask);
    }
    return mesh;
}

} // namespace

// Compares every part before changing anything, so a part that does not match leaves this shape as
// it was. The materials are merged before the meshes, because the copied primitives need to know
// where each part's materials begin.
bool TSShape::stitchPartShapes(const Vector<TSShape*>& parts) {
    for (const TSShape* part : parts) {
        if (!compareSkeleton(*part)) {
            Con::logError("bogus shape file for stitching! '%s'", fileNameOf(*part));
            return false;
        }
    }
    // The parts' objects are all counted into the first subshape. compareSkeleton has made sure
    // that both sides have one.
    for (const TSShape* part : parts) {
        subShapeNumObjects[0] += S32(part->objects.size());
    }
    const Vector<S32> materialStarts = mergeMaterials(parts);
    mergeMeshesAndObjects(parts, materialStarts);
    initAfterLoad();
    return true;
}

// Tells whether a part's nodes are the same as this shape's first nodes, index by index; this
// shape may have more. Differences are logged here, the caller just gets the verdict.
bool TSShape::compareSkeleton(const TSShape& other) const {
    bool same = true;
    if (other.nodes.size() > nodes.size()) {
        Con::logError("nodes doesn't match: %d  %d", S32(nodes.size()), S32(other.nodes.size()));
        same = false;
    }
    // Testing same first stops the loop at the first differing node. It also keeps a part with
    // more nodes than this shape from indexing past the end of nodes.
    for (U32 i = 0; same && i < other.nodes.size(); ++i) {
        const Node& mine = nodes[i];
        const Node& theirs = other.nodes[i];
        const struct {
            S32 mine, theirs;
            const char* message;
        } fields[] = {
            {mine.firstChild, theirs.firstChild, "firstChild doesn't match: %d  %d  %d"},
            {mine.firstObject, theirs.firstObject, "firstObject doesn't match: %d  %d  %d"},
            {mine.nameIndex, theirs.nameIndex, "nameIndex doesn't match: %d  %d  %d"},
            {mine.nextSibling, theirs.nextSibling, "nextSibling doesn't match: %d  %d  %d"},
            {mine.parentIndex, theirs.parentIndex, "parentIndex doesn't match: %d  %d  %d"},
        };
        for (const auto& field : fields) {
            if (field.mine != field.theirs) {
                Con::logError(field.message, S32(i), field.mine, field.theirs);
                same = false;
                // One message per node is enough: the first differing field in table order is
                // reported.
                break;
            }
        }
    }
    // Only entry 0 of each table is compared. The number of objects is not among them, since the
    // parts may bring different numbers of objects.
    const struct {
        const Vector<S32>& mine;
        const Vector<S32>& theirs;
        const char* message;
    } subShapes[] = {
        {subShapeFirstNode, other.subShapeFirstNode, "subShapeFirstNode is different"},
        {subShapeFirstObject, other.subShapeFirstObject, "subShapeFirstObject is different"},
        {subShapeFirstDecal, other.subShapeFirstDecal, "subShapeFirstDecal is different"},
        {subShapeNumNodes, other.subShapeNumNodes, "subShapeNumNodes is different"},
        {subShapeNumDecals, other.subShapeNumDecals, "subShapeNumDecals is different"},
    };
    for (const auto& entry : subShapes) {
        // Both shapes need a first subshape: the parts' objects join it.
        if (entry.mine.empty() || entry.theirs.empty() || entry.mine[0] != entry.theirs[0]) {
            Con::logError("%s", entry.message);
            // Unlike the node loop this one goes on, so that each differing table is logged.
            same = false;
        }
    }
    if (!same) {
        Con::logError("problem with skeleton in file: %s", fileNameOf(other));
    }
    return same;
}

// Appends each part's materials and returns where they begin, one entry per part in the same
// order. With 4 materials here and 3 in the first part, the starts are 4 and 7.
Vector<S32> TSShape::mergeMaterials(const Vector<TSShape*>& parts) {
    Con::logInfo("mergeMaterials");
    if (!materialList) {
        materialList.reset(new TSMaterialList);
    }
    Vector<S32> starts;
    for (const TSShape* part : parts) {
        const S32 start = S32(materialList->size());
        // Entered even for a part without a material list, so that the starts can be looked up by
        // part number.
        starts.pushBack(start);
        const TSMaterialList* list = part->materialList.get();
        for (U32 j = 0; list && j < list->size(); ++j) {
            // Map indices name materials of the part's list: they move with it.
            auto moved = [start](S32 index) { return index >= 0 ? index + start : index; };
            materialList->push(list->getMaterialName(j), list->flags[j],
                               moved(list->reflectanceMaps[j]), moved(list->bumpMaps[j]),
                               moved(list->detailMaps[j]), list->detailScales[j],
                               list->reflectionAmounts[j]);
        }
    }
    return starts;
}

void TSShape::mergeMeshesAndObjects(const Vector<TSShape*>& parts,
                                    const Vector<S32>& materialStarts) {
    Con::logInfo("mergeMeshesAndObjects");
    // From here on the list mixes the meshes it already had with copies that lie in blocks of
    // their own.
    meshesInBlock = false;
    const U32 firstNewObject = objects.size();
    for (U32 p = 0; p < parts.size(); ++p) {
        const TSShape& part = *parts[p];
        // Taken before this part's meshes are appended, as the base for its objects' mesh indices.
        const S32 firstMesh = S32(meshes.size());
        for (const TSMesh* mesh : part.meshes) {
            TSMesh* copy = nullptr;
            if (mesh) {
                void* block = nullptr;
                copy = copyMesh(*mesh, materialStarts[p], block);
                // The shape keeps the block, since the copy and its arrays live inside it.
                mStitchedMeshBlocks.pushBack(block);
            }
            // Missing meshes are entered as null to keep the numbering: with 12 meshes here
            // before, a part's mesh 3 always becomes mesh 15.
            meshes.pushBack(copy);
        }
        for (const Object& object : part.objects) {
            Object added = object;
            // A name index counts within the part's own names, so the name is looked up there and
            // entered in this shape by its text.
            added.nameIndex = addName(part.names[object.nameIndex]);
            added.startMeshIndex = firstMesh + object.startMeshIndex;
            added.firstDecal = 0;
            objects.pushBack(added);
        }
    }
    // The new objects' default states go right after the existing objects' defaults; the
    // sequences' state keyframes behind them move up.
    const U32 added = objects.size() - firstNewObject;
    // Limited to the size of the list, so that the insertion point cannot lie past its end when
    // there are fewer states than objects.
    const U32 at = firstNewObject < objectStates.size() ? firstNewObject : objectStates.size();
    for (U32 i = 0; i < added; ++i) {
        objectStates.insertAt(at + i, ObjectState{1.0f, 0, 0});
    }
    for (Sequence& sequence : sequences) {
        // Sequences whose states begin at or behind the insertion point follow them. With 10
        // objects here and 3 added, a base of 10 becomes 13 and a lower one stays.
        if (sequence.baseObjectState >= S32(at)) {
            sequence.baseObjectState += S32(added);
        }
    }
}
