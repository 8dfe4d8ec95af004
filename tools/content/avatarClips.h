// Avatar animation clips written as ".dsq" sequence files over a skeleton of AvatarParts:
// each clip turns some bones about one axis each and moves some bones, key by key, and may
// carry the avatar along the ground at a steady velocity.
#pragma once

#include "content/avatarParts.h"
#include "content/shapeFiles.h"
#include "math/mPoint.h"
#include "platform/types.h"

#include <string>
#include <vector>

namespace AvatarClips {

// A bone turned about axis (in its parent's frame) by one angle per key, in degrees. The
// math library's rotations turn clockwise seen from the positive end of the axis: a
// negative angle about x swings a hanging limb forward (+y).
struct Turn {
    std::string bone;
    Point3F axis;
    std::vector<F32> degrees;
};

// A bone placed at one offset from its parent per key (in place of its rest offset).
struct Move {
    std::string bone;
    std::vector<Point3F> offsets;
};

struct Clip {
    std::string name;
    F32 durationSecs = 1.0f;
    U32 keys = 2;
    bool cyclic = false;
    std::vector<Turn> turns;
    std::vector<Move> moves;
    // Units per second the clip carries the avatar, in the avatar's frame; none when zero.
    Point3F groundVelocity;
};

// A ".dsq" file with the clips in order; its nodes are the skeleton's bones, so the file
// imports into every shape of that skeleton. Bones a clip names that the skeleton lacks,
// and turns or moves without one value per key, are left out.
ShapeFiles::SequenceFileDescription sequenceFile(const AvatarParts::Skeleton& skeleton,
                                                 const std::vector<Clip>& clips);

} // namespace AvatarClips
