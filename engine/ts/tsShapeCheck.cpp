// The checks that a shape file's counts and indices stay inside their arrays. Files come
// from downloads, so nothing in them is trusted: a record naming anything it does not have
// refuses the whole shape.
#include "ts/tsShape.h"

#include "core/vector.h"

namespace {

bool inRange(S32 value, S32 first, S32 end) {
    return value >= first && value < end;
}

// A run [first, first + count) inside an array of size entries.
bool tsShapeCheckRunInside(S64 first, S64 count, U32 size) {
    return count == 0 || (first >= 0 && count > 0 && first + count <= S64(size));
}

// The keyframes of a set's members: members x keyframes entries from base.
bool tsShapeCheckKeyframesInside(S32 base, const TSIndexSet& set, S32 keyframes, U32 size) {
    return tsShapeCheckRunInside(base, S64(set.memberCount()) * keyframes, size);
}

} // namespace

bool TSShape::checkRecords(U32 materialCount) const {
    const S32 nameCount = mCounts.names;
    const S32 meshCount = mCounts.meshes;
    if (!checkNodes() || !checkSubShapes()) {
        return false;
    }
    for (const Object& object : objects) {
        if (!inRange(object.nameIndex, 0, nameCount) ||
            !inRange(object.nodeIndex, -1, S32(nodes.size())) ||
            !tsShapeCheckRunInside(object.startMeshIndex, object.numMeshes, U32(meshCount))) {
            return false;
        }
    }
    for (const Decal& decal : decals) {
        if (!inRange(decal.nameIndex, 0, nameCount) ||
            !inRange(decal.objectIndex, 0, S32(objects.size())) ||
            !tsShapeCheckRunInside(decal.startMeshIndex, decal.numMeshes, U32(meshCount))) {
            return false;
        }
    }
    for (const IflMaterial& ifl : iflMaterials) {
        if (!inRange(ifl.nameIndex, 0, nameCount) ||
            !inRange(ifl.materialSlot, 0, S32(materialCount))) {
            return false;
        }
    }
    for (const Detail& detail : details) {
        if (!inRange(detail.nameIndex, 0, nameCount) ||
            detail.subShapeNum >= S32(subShapeFirstObject.size()) ||
            (detail.subShapeNum >= 0 && detail.objectDetailNum < 0)) {
            return false;
        }
    }
    // Every object and decal has its default state in front of the sequences' keyframes.
    // The coarsest level drawn names a detail (or 0 when there are none; -1 when none is).
    const S32 detailEnd = details.size() > 0 ? S32(details.size()) : 1;
    return objectStates.size() >= objects.size() && decalStates.size() >= decals.size() &&
           inRange(smallestVisibleDL, -1, detailEnd);
}

bool TSShape::checkNodes() const {
    const S32 nodeCount = S32(nodes.size());
    for (const Node& node : nodes) {
        if (!inRange(node.nameIndex, 0, mCounts.names) ||
            !inRange(node.parentIndex, -1, nodeCount)) {
            return false;
        }
    }
    // Parents must not form a cycle: walk up from each node, marking the nodes on the way;
    // meeting a node of the same walk is a cycle, one of an earlier walk ends the walk.
    Vector<S32> walk;
    walk.setSize(U32(nodeCount)); // 0 unvisited, else the walk number that reached it
    for (S32 start = 0; start < nodeCount; ++start) {
        for (S32 node = start; node >= 0; node = nodes[node].parentIndex) {
            if (walk[node] == start + 1) {
                return false;
            }
            if (walk[node] != 0) {
                break;
            }
            walk[node] = start + 1;
        }
    }
    return true;
}

bool TSShape::checkSubShapes() const {
    for (U32 s = 0; s < subShapeFirstObject.size(); ++s) {
        if (!tsShapeCheckRunInside(subShapeFirstNode[s], subShapeNumNodes[s], nodes.size()) ||
            !tsShapeCheckRunInside(subShapeFirstObject[s], subShapeNumObjects[s], objects.size()) ||
            !tsShapeCheckRunInside(subShapeFirstDecal[s], subShapeNumDecals[s], decals.size())) {
            return false;
        }
        // An empty range may start at its array's end, not beyond it.
        if (subShapeFirstNode[s] < 0 || subShapeFirstNode[s] > S32(nodes.size()) ||
            subShapeFirstObject[s] < 0 || subShapeFirstObject[s] > S32(objects.size()) ||
            subShapeFirstDecal[s] < 0 || subShapeFirstDecal[s] > S32(decals.size())) {
            return false;
        }
    }
    return true;
}

bool TSShape::checkSequences() const {
    for (const Sequence& sequence : sequences) {
        if (!checkSequence(sequence)) {
            return false;
        }
    }
    return true;
}

bool TSShape::checkSequence(const Sequence& sequence) const {
    const S32 keyframes = sequence.numKeyframes;
    if (!inRange(sequence.nameIndex, 0, S32(names.size())) || keyframes < 0) {
        return false;
    }
    // Members of every set must exist.
    const struct {
        const TSIndexSet& set;
        U32 count;
    } members[] = {
        {sequence.rotationMatters, nodes.size()}, {sequence.translationMatters, nodes.size()},
        {sequence.scaleMatters, nodes.size()},    {sequence.visMatters, objects.size()},
        {sequence.frameMatters, objects.size()},  {sequence.matFrameMatters, objects.size()},
        {sequence.decalMatters, decals.size()},   {sequence.iflMatters, iflMaterials.size()},
    };
    for (const auto& member : members) {
        if (member.set.endSet() > member.count) {
            return false;
        }
    }
    if (!tsShapeCheckKeyframesInside(sequence.baseRotation, sequence.rotationMatters, keyframes,
                                     rots.size()) ||
        !tsShapeCheckKeyframesInside(sequence.baseTranslation, sequence.translationMatters,
                                     keyframes, trans.size()) ||
        !tsShapeCheckKeyframesInside(sequence.baseDecalState, sequence.decalMatters, keyframes,
                                     decalStates.size())) {
        return false;
    }
    // Visibility, frame and material-frame members share their object states.
    TSIndexSet stateMembers = sequence.visMatters;
    stateMembers.insertAll(sequence.frameMatters);
    stateMembers.insertAll(sequence.matFrameMatters);
    if (!tsShapeCheckKeyframesInside(sequence.baseObjectState, stateMembers, keyframes,
                                     objectStates.size())) {
        return false;
    }
    if (sequence.scaleMatters.memberCount() > 0 && keyframes > 0) {
        const U32 kinds = sequence.flags & SeqScaleKinds;
        if (kinds == 0 ||
            ((kinds & SeqScaleUniform) &&
             !tsShapeCheckKeyframesInside(sequence.baseScale, sequence.scaleMatters, keyframes,
                                          uniformScales.size())) ||
            ((kinds & SeqScaleAligned) &&
             !tsShapeCheckKeyframesInside(sequence.baseScale, sequence.scaleMatters, keyframes,
                                          alignedScales.size())) ||
            ((kinds & SeqScaleArbitrary) &&
             !tsShapeCheckKeyframesInside(sequence.baseScale, sequence.scaleMatters, keyframes,
                                          arbScaleFactors.size()))) {
            return false;
        }
    }
    return tsShapeCheckRunInside(sequence.firstGroundFrame, sequence.numGroundFrames,
                                 groundTrans.size()) &&
           tsShapeCheckRunInside(sequence.firstTrigger, sequence.numTriggers, triggers.size());
}
