// Reading a ".dsq" file: version, node names, keyframe arrays, sequences and triggers.
#include "ts/tsAnimSequences.h"

#include "core/log.h"
#include "core/stream.h"
#include "core/stringTable.h"

namespace {

// Returns false so a caller can log and fail in one statement. The detail given by an inner reader
// such as readName is logged first, and read() then adds its own general reason.
bool refused(const char* reason) {
    Con::logErrorIn(Con::LogSystem::General, "Sequence file refused: %s", reason);
    return false;
}

// The comparison comes first because the sizes are unsigned: a position past the end would
// otherwise wrap to a huge remainder and let every count through.
U64 bytesLeft(const Stream& stream) {
    return stream.size() > stream.tell() ? stream.size() - stream.tell() : 0;
}

// A count word whose count x bytesEach bytes are still in the stream.
bool readCount(Stream& stream, U64 bytesEach, U32& count) {
    // Widening to U64 before the product matters: 0x40000000 entries of 8 bytes would come to 0 in
    // 32 bits and pass. The check runs before an array is sized, so a corrupt count cannot ask for
    // more entries than the stream could fill.
    return stream.read(&count) && U64(count) * bytesEach <= bytesLeft(stream);
}

// The count must already have passed readCount, since the array is sized before anything is read.
// On failure the array keeps its full size with only part of it filled, so the caller has to give
// up the whole load.
bool readQuats(Stream& stream, U32 count, Vector<ShortQuat>& out) {
    out.setSize(count);
    for (ShortQuat& q : out) {
        if (!stream.read(&q.x) || !stream.read(&q.y) || !stream.read(&q.z) || !stream.read(&q.w)) {
            return false;
        }
    }
    return true;
}

bool readPoints(Stream& stream, U32 count, Vector<Point3F>& out) {
    out.setSize(count);
    for (Point3F& p : out) {
        if (!stream.read(&p.x) || !stream.read(&p.y) || !stream.read(&p.z)) {
            return false;
        }
    }
    return true;
}

bool readFloats(Stream& stream, U32 count, Vector<F32>& out) {
    out.setSize(count);
    for (F32& value : out) {
        if (!stream.read(&value)) {
            return false;
        }
    }
    return true;
}

// A run [first, first + count) inside an array of size entries.
bool runInside(S64 first, S64 count, U32 size) {
    // An empty run passes whatever its start, so unused bases need no particular value. In a
    // 10-entry array, first 6 with count 4 ends at 10 and fits; first 7 ends at 11 and does not.
    // S64 keeps the sum of two S32 values from overflowing.
    return count == 0 || (first >= 0 && count > 0 && first + count <= S64(size));
}

// Each member node has its own keyframes in the run, so 3 members with 10 keyframes need 30
// entries from base on.
bool keyframesInside(S32 base, const TSIndexSet& set, S32 keyframes, U32 size) {
    return runInside(base, S64(set.memberCount()) * keyframes, size);
}

// A length-prefixed name of at most MaxNameLength bytes; null for an empty one.
bool readName(Stream& stream, StringTableEntry& name) {
    U32 length = 0;
    if (!stream.read(&length)) {
        return false;
    }
    name = nullptr;
    if (length == 0) {
        return true;
    }
    // Must come before the read, because the length is from the file and the buffer below is
    // fixed; its extra byte holds the terminator.
    if (length > AnimSequences::MaxNameLength) {
        return refused("a name is longer than 255 bytes");
    }
    char text[AnimSequences::MaxNameLength + 1];
    if (!stream.readBytes(length, text)) {
        return false;
    }
    text[length] = '\0';
    // The interned string outlives the local buffer, which the name could not point into.
    name = internString(text);
    return true;
}

} // namespace

// Fills the object in file order and checks the sequences last. Names and sequences are appended,
// so it expects a freshly made object, and after false the members may be partly filled.
bool AnimSequences::read(Stream& stream) {
    if (!stream.read(&version)) {
        return refused("the file is cut short");
    }
    if (version > U32(TSShape::Version)) {
        Con::logErrorIn(Con::LogSystem::General,
                        "Sequence import failed:  shape exporter newer than running executable");
        return false;
    }
    U32 ignored = 0;
    U32 count = 0;
    // The && chain is the file layout: reordering a call would misread everything after it. Each
    // readCount replaces count for the readers that follow. One count serves two arrays where 20
    // bytes are asked for: 8 for a rotation and 12 for a point. Arbitrary scales store rotations
    // first, ground frames translations first.
    const bool ok =
        readNames(stream, nodeNames) && stream.read(&ignored) && stream.read(&storedCount) &&
        readCount(stream, 8, count) && readQuats(stream, count, rots) &&
        readCount(stream, 12, count) && readPoints(stream, count, trans) &&
        readCount(stream, 4, count) && readFloats(stream, count, uniformScales) &&
        readCount(stream, 12, count) && readPoints(stream, count, alignedScales) &&
        readCount(stream, 20, count) && readQuats(stream, count, arbScaleRots) &&
        readPoints(stream, count, arbScaleFactors) && readCount(stream, 20, count) &&
        readPoints(stream, count, groundTrans) && readQuats(stream, count, groundRots) &&
        stream.read(&ignored) && readSequences(stream);
    if (!ok) {
        return refused("the file is cut short or a count exceeds it");
    }
    // Files up to version 8 have no trigger block, so triggers stays empty and the check below
    // refuses a sequence that claims some.
    if (version > 8) {
        if (!readCount(stream, 8, count)) {
            return refused("the triggers are cut short");
        }
        triggers.setSize(count);
        for (TSShape::Trigger& trigger : triggers) {
            if (!stream.read(&trigger.state) || !stream.read(&trigger.pos)) {
                return refused("the triggers are cut short");
            }
        }
    }
    // Waits until all arrays, triggers included, have their final sizes.
    for (const TSShape::Sequence& sequence : sequences) {
        if (!sequenceInside(sequence)) {
            return refused("a sequence names keyframes outside the file");
        }
    }
    return true;
}

bool AnimSequences::readNames(Stream& stream, Vector<StringTableEntry>& out) {
    U32 count = 0;
    if (!readCount(stream, 4, count)) {
        return false;
    }
    for (U32 i = 0; i < count; ++i) {
        StringTableEntry name = nullptr;
        if (!readName(stream, name)) {
            return false;
        }
        // Empty names are dropped, so later names move down one index.
        if (name) {
            out.pushBack(name);
        }
    }
    return true;
}

bool AnimSequences::readSequences(Stream& stream) {
    U32 count = 0;
    if (!readCount(stream, 4, count)) {
        return false;
    }
    for (U32 i = 0; i < count; ++i) {
        StringTableEntry name = nullptr;
        if (!readName(stream, name)) {
            return false;
        }
        // An empty name has no sequence record after it; reading one here would lose the place in
        // the stream.
        if (!name) {
            continue;
        }
        TSShape::Sequence sequence{};
        if (!sequence.read(stream, false)) {
            return false;
        }
        sequence.nameIndex = -1;
        // Both lists grow together, so sequences[i] is always named by sequenceNames[i].
        sequences.pushBack(sequence);
        sequenceNames.pushBack(name);
    }
    return true;
}

bool AnimSequences::sequenceInside(const TSShape::Sequence& sequence) const {
    const S32 keyframes = sequence.numKeyframes;
    if (keyframes < 0) {
        return false;
    }
    // The three node sets are mapped onto the shape's nodes: every member must be a node.
    const TSIndexSet* nodeSets[] = {&sequence.rotationMatters, &sequence.translationMatters,
                                    &sequence.scaleMatters};
    for (const TSIndexSet* set : nodeSets) {
        if (set->endSet() > nodeNames.size()) {
            return false;
        }
    }
    if (!keyframesInside(sequence.baseRotation, sequence.rotationMatters, keyframes, rots.size()) ||
        !keyframesInside(sequence.baseTranslation, sequence.translationMatters, keyframes,
                         trans.size())) {
        return false;
    }
    if (sequence.scaleMatters.memberCount() > 0 && keyframes > 0) {
        const U32 kinds = sequence.flags & TSShape::SeqScaleKinds;
        // With several kind bits set, uniform wins over aligned and aligned over arbitrary. With
        // none the size is 0, so the keyframes are refused. The arbitrary rotations need no check
        // of their own, being as many as the factors.
        const U32 size = (kinds & TSShape::SeqScaleUniform)     ? uniformScales.size()
                         : (kinds & TSShape::SeqScaleAligned)   ? alignedScales.size()
                         : (kinds & TSShape::SeqScaleArbitrary) ? arbScaleFactors.size()
                                                                : 0;
        if (!keyframesInside(sequence.baseScale, sequence.scaleMatters, keyframes, size)) {
            return false;
        }
    }
    return runInside(sequence.firstGroundFrame, sequence.numGroundFrames, groundTrans.size()) &&
           runInside(sequence.firstTrigger, sequence.numTriggers, triggers.size());
}
