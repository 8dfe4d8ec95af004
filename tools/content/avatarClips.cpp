// Avatar animation clips as ".dsq" sequence files.
#include "content/avatarClips.h"

#include "math/mQuat.h"
#include "ts/tsShape.h"
#include "ts/tsTransform.h"

#include <cmath>
#include <map>

namespace AvatarClips {

namespace {

// Turns avatar clips, given as turns and moves of named bones, into the description of one
// sequence file. The skeleton's bones become the file's nodes in order, so a bone's index is also
// its node index. All clips append their keys to the same arrays, and each sequence records where
// its own begin.
constexpr F32 DegreesToRadians = 3.14159265f / 180.0f;

ShortQuat turnAbout(const Point3F& axis, F32 degrees) {
    const F32 length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    // An axis of zero length cannot be normalised, so the x axis stands in for it and the division
    // by zero is avoided.
    const Point3F unit = length > 0.0f ? axis * (1.0f / length) : Point3F(1.0f, 0.0f, 0.0f);
    Quat4F rotation;
    rotation.setFromAngleAxis(AngleAxis4F(unit, degrees * DegreesToRadians));
    ShortQuat stored;
    stored.fromQuat4F(rotation);
    return stored;
}

// The clip's entries by bone index: the sequence's node sets list bones in index order,
// and their keys follow in that order.
template <class Entry>
std::map<S32, const Entry*> byBone(const AvatarParts::Skeleton& skeleton,
                                   const std::vector<Entry>& entries, U32 keys,
                                   U32 (*valueCount)(const Entry&)) {
    std::map<S32, const Entry*> bones;
    for (const Entry& entry : entries) {
        const S32 bone = AvatarParts::boneIndex(skeleton, entry.bone);
        // Keys are found by counting whole tracks from the sequence's base: with 4 keys, key 1 of
        // the second listed bone is at base + 4 + 1. A track of another length would shift those
        // after it, so it is dropped, as is an unknown bone.
        if (bone >= 0 && valueCount(entry) == keys) {
            // A later entry for the same bone replaces the earlier one. The pointers lead into the
            // clip's own lists and are good only while those stay unchanged.
            bones[bone] = &entry;
        }
    }
    return bones;
}

U32 turnCount(const Turn& turn) {
    return U32(turn.degrees.size());
}

U32 moveCount(const Move& move) {
    return U32(move.offsets.size());
}

void addTurns(ShapeFiles::SequenceFileDescription& file, TSShape::Sequence& sequence,
              const AvatarParts::Skeleton& skeleton, const Clip& clip) {
    // Taken before any key is added: if earlier clips left 8 rotations, this one starts at 8.
    sequence.baseRotation = S32(file.rots.size());
    for (const auto& [bone, turn] : byBone(skeleton, clip.turns, clip.keys, turnCount)) {
        sequence.rotationMatters.set(U32(bone));
        for (F32 degrees : turn->degrees) {
            file.rots.push_back(turnAbout(turn->axis, degrees));
        }
    }
}

void addMoves(ShapeFiles::SequenceFileDescription& file, TSShape::Sequence& sequence,
              const AvatarParts::Skeleton& skeleton, const Clip& clip) {
    sequence.baseTranslation = S32(file.trans.size());
    for (const auto& [bone, move] : byBone(skeleton, clip.moves, clip.keys, moveCount)) {
        sequence.translationMatters.set(U32(bone));
        file.trans.insert(file.trans.end(), move->offsets.begin(), move->offsets.end());
    }
}

// Ground frame i holds where the avatar is at the end of the i-th of keys equal steps.
void addGround(ShapeFiles::SequenceFileDescription& file, TSShape::Sequence& sequence,
               const Clip& clip) {
    sequence.firstGroundFrame = S32(file.groundTrans.size());
    // A clip that stays in place gets neither the flag nor any ground frames.
    if (clip.groundVelocity.isNearlyZero()) {
        return;
    }
    sequence.flags |= TSShape::SeqGroundTransform;
    sequence.numGroundFrames = S32(clip.keys);
    for (U32 i = 1; i <= clip.keys; ++i) {
        // Counting starts at 1, so the last frame holds the full distance: 2 units a second for 1
        // second over 4 keys gives 0.5, 1, 1.5 and 2. Each offset gets an unturned rotation to
        // keep both arrays in step.
        file.groundTrans.push_back(clip.groundVelocity *
                                   (clip.durationSecs * F32(i) / F32(clip.keys)));
        file.groundRots.push_back(ShortQuat());
    }
}

} // namespace

ShapeFiles::SequenceFileDescription sequenceFile(const AvatarParts::Skeleton& skeleton,
                                                 const std::vector<Clip>& clips) {
    ShapeFiles::SequenceFileDescription file;
    for (const AvatarParts::Bone& bone : skeleton) {
        file.nodeNames.push_back(bone.name);
    }
    for (const Clip& clip : clips) {
        TSShape::Sequence sequence = ShapeFiles::sequence(-1);
        sequence.numKeyframes = S32(clip.keys);
        sequence.duration = clip.durationSecs;
        // This assignment overwrites the flags, so it must come before addGround, which adds its
        // own.
        sequence.flags = clip.cyclic ? U32(TSShape::SeqCyclic) : 0u;
        addTurns(file, sequence, skeleton, clip);
        addMoves(file, sequence, skeleton, clip);
        addGround(file, sequence, clip);
        file.sequenceNames.push_back(clip.name);
        file.sequences.push_back(sequence);
    }
    return file;
}

} // namespace AvatarClips
