// The post-load steps of a shape: aim records, node, object and decal links, catalogue
// mesh flags, scale kinds, detail fades, skipped details, polygon counts, empty collision
// accelerators, merge buffer slots and translucency.
#include "ts/tsShape.h"

#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"
#include "ts/tsShapeInstance.h"

namespace {

// Appends record index at the end of the list that starts at first and continues through
// the records' nextSibling; last holds the list's end.
template <class Records> void appendToList(S32& first, S32& last, Records& records, S32 index) {
    // A negative first marks an empty list; last is read only once first is set, so callers need
    // not give it a start value. Every nextSibling must be -1 beforehand, because the new end is
    // not terminated here. Appending 3, 5 and 8 sets first to 3, links 3 to 5 and 5 to 8, and
    // leaves 8 at -1.
    if (first < 0) {
        first = index;
    } else {
        records[last].nextSibling = index;
    }
    last = index;
}

} // namespace

// linkNodes must run before linkObjectsAndDecals, which fills the firstObject heads that linkNodes
// resets, and flags must be cleared before initTranslucency adds its bit.
void TSShape::initAfterLoad() {
    nodeExtras.setSize(nodes.size());
    for (NodeExtra& extra : nodeExtras) {
        extra = NodeExtra();
        extra.offsetRotation.setFromAngleAxis(AngleAxis4F(Point3F(1.0f, 0.0f, 0.0f), -90.0f));
    }
    linkNodes();
    linkObjectsAndDecals();
    flags = 0;
    for (const Sequence& sequence : sequences) {
        // The numerically highest scale kind among the sequences wins. Sequence and shape flags
        // are compared directly, so both masks must use the same bit positions.
        const U32 kind = sequence.flags & SeqScaleKinds;
        if (kind > (flags & ScaleKinds)) {
            flags = (flags & ~U32(ScaleKinds)) | kind;
        }
    }
    initDetails();
    // The old accelerators are freed while the array still points at them; the null loop below
    // would lose them.
    freeCollisionAccelerators();
    detailCollisionAcc.setSize(details.size());
    for (ConvexHullAccelerator*& accelerator : detailCollisionAcc) {
        accelerator = nullptr;
    }
    initMergeBuffer();
    initTranslucency();
}

void TSShape::linkNodes() {
    // Children are appended at the end of their parent's list; lastChild keeps that end.
    Vector<S32> lastChild;
    lastChild.setSize(nodes.size());
    // The reset needs a pass of its own: a parent may have a higher index than its child, and
    // resetting it later would wipe the link just made.
    for (U32 i = 0; i < nodes.size(); ++i) {
        nodes[i].firstObject = -1;
        nodes[i].firstChild = -1;
        nodes[i].nextSibling = -1;
    }
    for (U32 i = 0; i < nodes.size(); ++i) {
        const S32 parentIndex = nodes[i].parentIndex;
        if (parentIndex < 0) {
            continue;
        }
        appendToList(nodes[parentIndex].firstChild, lastChild[parentIndex], nodes, S32(i));
    }
}

void TSShape::linkObjectsAndDecals() {
    Vector<S32> lastObject;
    lastObject.setSize(nodes.size());
    for (Object& object : objects) {
        object.nextSibling = -1;
        object.firstDecal = -1;
    }
    objectHasSKU.setSize(objects.size());
    for (U32 i = 0; i < objects.size(); ++i) {
        Object& object = objects[i];
        objectHasSKU[i] = smKnownMeshNameTest && smKnownMeshNameTest(names[object.nameIndex]);
        // An object without a node joins no list, but its SKU flag is already set and decals can
        // still hang on it.
        if (object.nodeIndex < 0) {
            continue;
        }
        appendToList(nodes[object.nodeIndex].firstObject, lastObject[object.nodeIndex], objects,
                     S32(i));
    }
    Vector<S32> lastDecal;
    lastDecal.setSize(objects.size());
    for (U32 i = 0; i < decals.size(); ++i) {
        const S32 owner = decals[i].objectIndex;
        decals[i].nextSibling = -1;
        appendToList(objects[owner].firstDecal, lastDecal[owner], decals, S32(i));
    }
}

void TSShape::initDetails() {
    const U32 count = details.size();
    for (U32 l = 0; l < count; ++l) {
        // A detail is last when none follows or the next has a negative size. With sizes 200, 100,
        // 40 and -1, all with subshapes, details 0 and 1 get -1 and -1, detail 2 gets 0 and -1,
        // and detail 3 gets 0 and 0.
        const bool last = l + 1 == count || details[l + 1].size < 0.0f;
        if (details[l].size < 0.0f) {
            alphaIn[l] = 0.0f;
            alphaOut[l] = 0.0f;
        } else if (last) {
            alphaIn[l] = 0.0f;
            alphaOut[l] = -1.0f;
        } else if (details[l + 1].subShapeNum < 0) {
            alphaIn[l] = 0.15f;
            alphaOut[l] = 0.1f;
        } else {
            alphaIn[l] = -1.0f;
            alphaOut[l] = -1.0f;
        }
    }
    // Finer levels whose meshes were not loaded draw the first level that was.
    for (S32 l = smallestVisibleDL - 1; l >= 0; --l) {
        // Going from coarse to fine lets a skipped level copy one that is already settled. With
        // smallestVisibleDL 3 and mSkipLoadDLs 2, level 1 takes level 2's numbers and level 0 then
        // takes the same ones from level 1.
        if (l < mSkipLoadDLs) {
            details[l].subShapeNum = details[l + 1].subShapeNum;
            details[l].objectDetailNum = details[l + 1].objectDetailNum;
        }
    }
    for (Detail& detail : details) {
        if (detail.subShapeNum < 0) {
            continue;
        }
        const S32 slot = detail.objectDetailNum;
        const S32 first = subShapeFirstObject[detail.subShapeNum];
        const S32 end = first + subShapeNumObjects[detail.subShapeNum];
        detail.polyCount = 0;
        for (S32 o = first; o < end; ++o) {
            const TSMesh* mesh =
                objects[o].numMeshes > slot ? meshes[objects[o].startMeshIndex + slot] : nullptr;
            if (mesh) {
                detail.polyCount += mesh->triangleCount();
            }
        }
    }
}

void TSShape::initMergeBuffer() {
    S32 total = 0;
    for (const Object& object : objects) {
        U32 largest = 0;
        for (S32 k = 0; k < object.numMeshes; ++k) {
            TSMesh* mesh = meshes[object.startMeshIndex + k];
            if (!mesh) {
                continue;
            }
            // An object's meshes share one start and the object reserves room for its largest mesh
            // only, so one of them can fill the range at a time. Meshes of 120 and 60 indices,
            // then an object with one of 80, give starts 0, 0 and 120 and a total of 200.
            mesh->mergeBufferStart = total;
            largest = mesh->mergeIndices.count > largest ? mesh->mergeIndices.count : largest;
        }
        total += S32(largest);
    }
    mergeBufferSize = total;
}

void TSShape::initTranslucency() {
    if (!materialList) {
        return;
    }
    for (U32 s = 0; s < subShapeFirstObject.size(); ++s) {
        const S32 first = subShapeFirstObject[s];
        const S32 end = first + subShapeNumObjects[s];
        // The range's end stands for "no translucent object"; a find below replaces it with the
        // first object that has a translucent material in any of its meshes.
        subShapeFirstTranslucentObject[s] = end;
        bool found = false;
        for (S32 o = first; o < end && !found; ++o) {
            for (S32 k = 0; k < objects[o].numMeshes && !found; ++k) {
                const TSMesh* mesh = meshes[objects[o].startMeshIndex + k];
                if (!mesh) {
                    continue;
                }
                for (const MeshPrimitive& primitive : mesh->primitives) {
                    if (primitive.matIndex & MeshPrimitive::NoMaterial) {
                        continue;
                    }
                    const U32 materialFlags =
                        materialList->getFlags(primitive.matIndex & MeshPrimitive::MaterialMask);
                    if (!(materialFlags & TSMaterialList::AuxiliaryMap) &&
                        (materialFlags & TSMaterialList::Translucent)) {
                        flags |= HasTranslucency;
                        subShapeFirstTranslucentObject[s] = o;
                        found = true;
                        break;
                    }
                }
            }
        }
    }
}
