// Importing the sequences of ".dsq" files into a shape: the file's nodes are mapped onto
// the shape's by name and its keyframes, sequences and triggers appended.
#include "core/log.h"
#include "ts/tsAnimSequences.h"
#include "ts/tsShape.h"

#include <map>

namespace {

// Appends a sequence file's animation data to a shape, file by file, each wholly or not at all.
// reserveSequenceKeyframes comes first and records the array sizes. addSequencesFromFile then
// checks version, nodes and offsets before it changes the shape, appends the data, and moves each
// sequence's indices and node sets to their new places. Undoing works by cutting the arrays back
// to recorded sizes, which relies on imports adding at the ends only.
const char* ownerName(const ResourceInstance& instance) {
    const ResourceObject* owner = instance.getOwner();
    return owner && owner->name ? owner->name : "";
}

// Gives an empty string rather than null, as the result goes straight into a %s.
const char* ownerPath(const ResourceInstance& instance) {
    const ResourceObject* owner = instance.getOwner();
    return owner && owner->path ? owner->path : "";
}

template <class T> void appendAll(Vector<T>& to, const Vector<T>& from) {
    for (const T& item : from) {
        to.pushBack(item);
    }
}

// Bit u of from becomes bit map[u] of the result.
TSIndexSet mapSet(const TSIndexSet& from, const Vector<S32>& map) {
    TSIndexSet mapped;
    mapped.clearAll();
    // With the map {4, 2}, bits 0 and 1 become bits 4 and 2, and bits past the map's end are
    // dropped. Map entries must be valid set indices, which addSequencesFromFile checks while
    // building the map.
    for (U32 u = 0; u < map.size(); ++u) {
        if (from.test(u)) {
            mapped.set(U32(map[u]));
        }
    }
    return mapped;
}

void warnLarge(const Vector<AnimSequences*>& files, bool rotations) {
    for (const AnimSequences* file : files) {
        const U32 count = rotations ? file->rots.size() : file->trans.size();
        // The limit applies to each file by itself and only warns; exactly 30000 keyframes pass
        // silently.
        if (count > 30000) {
            Con::logWarningIn(Con::LogSystem::Initialization,
                              rotations ? "large number of node rotations: %s (%d)"
                                        : "large number of node translations: %s (%d)",
                              ownerName(*file), S32(count));
        }
    }
}

} // namespace

TSShape::ImportMark TSShape::importMark() const {
    // The values fill ImportMark by position, so their order must follow its declaration. An array
    // that imports newly append to needs an entry here and in restoreImportMark, or undoing would
    // leave its additions behind.
    return {rots.size(),         trans.size(),           uniformScales.size(), alignedScales.size(),
            arbScaleRots.size(), arbScaleFactors.size(), groundRots.size(),    groundTrans.size(),
            triggers.size(),     sequences.size(),       names.size()};
}

// If rots held 120 entries at the mark and 150 now, the last 30 go. Names past the mark go too, so
// no index to one may be kept.
void TSShape::restoreImportMark(const ImportMark& mark) {
    rots.setSize(mark.rots);
    trans.setSize(mark.trans);
    uniformScales.setSize(mark.uniformScales);
    alignedScales.setSize(mark.alignedScales);
    arbScaleRots.setSize(mark.arbScaleRots);
    arbScaleFactors.setSize(mark.arbScaleFactors);
    groundRots.setSize(mark.groundRots);
    groundTrans.setSize(mark.groundTrans);
    triggers.setSize(mark.triggers);
    sequences.setSize(mark.sequences);
    names.setSize(mark.names);
}

// The keyframes are appended as each file is added, so the reservation only records where
// they start and warns about very large files.
void TSShape::reserveSequenceKeyframes(const Vector<AnimSequences*>& files) {
    rotStart = S32(rots.size());
    warnLarge(files, true);
    transStart = S32(trans.size());
    warnLarge(files, false);
    mReservedMark = importMark();
}

// Goes back to the last reservation, so it also removes files that were added successfully since
// then. It needs an earlier reserveSequenceKeyframes call to have set the mark.
void TSShape::cancelSequenceImport() {
    restoreImportMark(mReservedMark);
}

bool TSShape::addSequencesFromFile(const AnimSequences& file, S32& rotOffset, S32& transOffset) {
    if (file.version < U32(Version)) {
        Con::logError("old animation versions no longer supported!");
        return false;
    }
    if (file.version > U32(Version)) {
        Con::logErrorIn(Con::LogSystem::General,
                        "Sequence import failed:  shape exporter newer than running executable.");
        return false;
    }
    Vector<S32> nodeMap;
    // Counts, by name index, how often a node name has already occurred in this file.
    std::map<S32, S32> uses;
    for (StringTableEntry name : file.nodeNames) {
        const S32 nameIndex = indexOfName(name);
        S32 mapped = -1;
        if (nameIndex >= 0 && uses[nameIndex] > 0) {
            // A repeated name takes the shape's next node of that name. On the second use the
            // count is 1: the first match compares 0 with 1 and moves on, the second compares 1
            // with 1 and is taken. The increment runs only for nodes whose name matches.
            for (S32 i = 0, seen = 0; i < S32(nodes.size()); ++i) {
                if (nodes[i].nameIndex == nameIndex && seen++ == uses[nameIndex]) {
                    mapped = i;
                    break;
                }
            }
            if (mapped < 0) {
                Con::logErrorIn(Con::LogSystem::General,
                                "Sequence import failed: sequence node \"%s\" duplicated more in "
                                "sequence than in shape.",
                                name);
                return false;
            }
        } else {
            mapped = indexOfNode(nameIndex);
        }
        if (nameIndex >= 0) {
            ++uses[nameIndex];
        }
        if (mapped < 0) {
            Con::logErrorIn(Con::LogSystem::General,
                            "Sequence import failed: animation \"%s\" has a node \"%s\" not "
                            "found in base shape \"%s\".",
                            ownerName(file), name, ownerName(*this));
            return false;
        }
        // Index sets hold nodes below 512 only.
        if (U32(mapped) >= TSIndexSet::MaxIndices) {
            Con::logErrorIn(Con::LogSystem::General,
                            "Sequence import failed: node \"%s\" lies past the animated nodes.",
                            name);
            return false;
        }
        // Each file node either adds one entry or ends the import, so the position in the map is
        // the file's own node number.
        nodeMap.pushBack(mapped);
    }
    // The keyframes go right behind those already in the shape.
    if (rotOffset != S32(rots.size()) || transOffset != S32(trans.size())) {
        Con::logErrorIn(Con::LogSystem::General,
                        "Sequence import failed: \"%s\" is not next in its import.",
                        ownerName(file));
        return false;
    }
    Con::logDebug("importing sequence: %s/%s", ownerPath(file), ownerName(file));

    // Taken after the checks and before the first append, these sizes serve both as the point to
    // return to and as the shifts for the sequences' indices.
    const ImportMark mark = importMark();
    const S32 R = rotOffset;
    const S32 T = transOffset;
    appendAll(rots, file.rots);
    appendAll(trans, file.trans);
    appendAll(uniformScales, file.uniformScales);
    appendAll(alignedScales, file.alignedScales);
    appendAll(arbScaleRots, file.arbScaleRots);
    appendAll(arbScaleFactors, file.arbScaleFactors);
    appendAll(groundTrans, file.groundTrans);
    appendAll(groundRots, file.groundRots);
    for (U32 i = 0; i < file.sequences.size(); ++i) {
        // A copy is changed because the file is const and its indices stay relative to its own
        // arrays.
        Sequence sequence = file.sequences[i];
        sequence.nameIndex = addName(file.sequenceNames[i]);
        // With 120 rotations already in the shape, a sequence starting at 10 in the file starts at
        // 130 here.
        sequence.baseRotation += R;
        sequence.baseTranslation += T;
        // The flags tell which scale array baseScale refers to, so the shift is that array's
        // earlier size. With none of the three set it stays as stored.
        if (sequence.flags & SeqScaleUniform) {
            sequence.baseScale += S32(mark.uniformScales);
        } else if (sequence.flags & SeqScaleAligned) {
            sequence.baseScale += S32(mark.alignedScales);
        } else if (sequence.flags & SeqScaleArbitrary) {
            sequence.baseScale += S32(mark.arbScaleFactors);
        }
        sequence.firstGroundFrame += S32(mark.groundTrans);
        sequence.firstTrigger += S32(mark.triggers);
        // These sets number nodes in the file's order; if file node 2 is shape node 7, bit 2 has
        // to become bit 7.
        sequence.rotationMatters = mapSet(sequence.rotationMatters, nodeMap);
        sequence.translationMatters = mapSet(sequence.translationMatters, nodeMap);
        sequence.scaleMatters = mapSet(sequence.scaleMatters, nodeMap);
        sequences.pushBack(sequence);
    }
    appendAll(triggers, file.triggers);
    // The five sets kept as stored name the shape's objects, decals and image-file lists.
    for (U32 i = mark.sequences; i < sequences.size(); ++i) {
        if (!checkSequence(sequences[i])) {
            Con::logErrorIn(Con::LogSystem::General,
                            "Sequence import failed: sequence \"%s\" of \"%s\" names states the "
                            "shape does not have.",
                            names[sequences[i].nameIndex], ownerName(file));
            // One rejected sequence removes the whole file's data. The message above has to come
            // first, since it reads a name that this call may cut off.
            restoreImportMark(mark);
            return false;
        }
    }
    // The offsets advance only on success, so they keep matching the array ends and the next file
    // passes the offset check: 120 plus 30 new rotations gives 150.
    rotOffset += S32(file.rots.size());
    transOffset += S32(file.trans.size());
    return true;
}
