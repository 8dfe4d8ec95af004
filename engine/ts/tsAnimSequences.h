// AnimSequences: the sequences of a ".dsq" file (node names, keyframes, ground frames,
// sequence records and triggers, without geometry), loaded as a resource and imported into
// a shape by TSShape::addSequencesFromFile.
#pragma once

#include "core/resManager.h"
#include "core/vector.h"
#include "math/mPoint.h"
#include "platform/types.h"
#include "ts/tsShape.h"

class Stream;

class AnimSequences : public ResourceInstance {
public:
    static constexpr U32 MaxNameLength = 255;

    // False, with the reason logged, when the file is refused. Files may come from
    // downloads: every count must fit the bytes left and every sequence's runs must lie
    // inside the file's own arrays.
    bool read(Stream& stream);

    U32 version = 0;
    Vector<StringTableEntry> nodeNames;
    Vector<ShortQuat> rots;
    Vector<Point3F> trans;
    Vector<F32> uniformScales;
    Vector<Point3F> alignedScales;
    Vector<ShortQuat> arbScaleRots;
    Vector<Point3F> arbScaleFactors;
    Vector<ShortQuat> groundRots;
    Vector<Point3F> groundTrans;
    Vector<TSShape::Sequence> sequences; // nameIndex unused: see sequenceNames
    Vector<StringTableEntry> sequenceNames;
    Vector<TSShape::Trigger> triggers;
    U32 storedCount = 0;

private:
    bool readNames(Stream& stream, Vector<StringTableEntry>& out);
    bool readSequences(Stream& stream);
    bool sequenceInside(const TSShape::Sequence& sequence) const;
};
