// Container radius search: the objects within a radius of a point, nearest first, held
// through weak pointers so that results deleted meanwhile are skipped.
#include "sim/container.h"

#include "sim/sceneObject.h"

#include <algorithm>
#include <cmath>

namespace {
// Answers a radius query in two stages: startRadiusSearch gathers candidates through a callback
// and sorts them, then nextSearchResult steps a cursor over the stored result. The distance
// queries read the object under that cursor, so they need a successful nextSearchResult first.
// Results, cursor and search centre are members of the container, so a new search replaces the
// previous one. An object qualifies by the distance to its world box but is ranked by the distance
// to the box's centre.
struct RadiusCandidate {
    SceneObject* object;
    F32 centreDistance;
};

struct RadiusGathering {
    Point3F center;
    F32 radiusSquared;
    Vector<RadiusCandidate>* candidates;
};

// Squared distance from a point to a box: per axis the distance to the nearer face when
// outside its interval, 0 inside.
F32 distanceSquaredToBox(const Point3F& p, const Box3F& box) {
    // For a box from 0 to 10 on each axis, the point (13, 5, -4) has gaps 3, 0 and 4, so the total
    // is 9 + 0 + 16 = 25.
    F32 total = 0.0f;
    for (U32 axis = 0; axis < 3; ++axis) {
        F32 gap = 0.0f;
        if (p[axis] < box.min[axis]) {
            gap = box.min[axis] - p[axis];
        } else if (p[axis] > box.max[axis]) {
            gap = p[axis] - box.max[axis];
        }
        total += gap * gap;
    }
    return total;
}

void keepWithinRadius(SceneObject* object, void* user) {
    RadiusGathering* gathering = static_cast<RadiusGathering*>(user);
    const Box3F& box = object->getWorldBox();
    // The comparison is strict: a box exactly at the radius is left out, and radius 0 finds
    // nothing, even around the point itself. Both sides are squared, which saves a square root.
    if (distanceSquaredToBox(gathering->center, box) < gathering->radiusSquared) {
        gathering->candidates->pushBack({object, (box.center() - gathering->center).length()});
    }
}
} // namespace

void Container::clearSearch() {
    mSearchResults.setSize(0);
    // -1 stands before the first result, as nextSearchResult increments before it reads.
    mSearchIndex = -1;
}

void Container::startRadiusSearch(const Point3F& center, F32 radius, U32 mask) {
    clearSearch();
    mSearchCenter = center;
    const Point3F reach(radius, radius, radius);
    Vector<RadiusCandidate> candidates;
    RadiusGathering gathering{center, radius * radius, &candidates};
    // The box encloses the whole sphere, so its corners reach beyond the radius; keepWithinRadius
    // drops what lies only there.
    visitObjectsInBox(Box3F(center - reach, center + reach), mask, keepWithinRadius, &gathering);
    std::sort(candidates.begin(), candidates.end(),
              [](const RadiusCandidate& a, const RadiusCandidate& b) {
                  return a.centreDistance < b.centreDistance;
              });
    for (const RadiusCandidate& candidate : candidates) {
        mSearchResults.pushBack(SimObjectPtr<SceneObject>(candidate.object));
    }
}

SimObjectId Container::nextSearchResult() {
    const S32 count = S32(mSearchResults.size());
    // Once the end is reached the cursor stays at count, so further calls keep returning 0 without
    // moving it.
    if (mSearchIndex >= count) {
        return 0;
    }
    for (++mSearchIndex; mSearchIndex < count; ++mSearchIndex) {
        SceneObject* object = mSearchResults[mSearchIndex];
        if (object) {
            return object->getId();
        }
    }
    return 0;
}

// Measures to where the object's box is now, while the order was fixed when the search started;
// distances may therefore not ascend if objects have moved. 0 also means that there is no current
// object.
F32 Container::searchCurrentDistance() {
    if (mSearchIndex < 0 || mSearchIndex >= S32(mSearchResults.size())) {
        return 0.0f;
    }
    SceneObject* object = mSearchResults[mSearchIndex];
    if (!object) {
        return 0.0f;
    }
    return (object->getWorldBox().center() - mSearchCenter).length();
}

F32 Container::searchCurrentRadiusDistance() {
    const F32 distance = searchCurrentDistance();
    // A distance of 0 does not tell a missing object from one at the centre, so the cursor and the
    // pointer are tested again before the box is read.
    if (mSearchIndex < 0 || mSearchIndex >= S32(mSearchResults.size())) {
        return 0.0f;
    }
    SceneObject* object = mSearchResults[mSearchIndex];
    if (!object) {
        return 0.0f;
    }
    const Point3F extents = object->getWorldBox().extents();
    const F32 smallest = std::fmin(extents.x, std::fmin(extents.y, extents.z));
    // With distance 10 and extents (4, 2, 6) the result is 10 - 2 = 8; at distance 1 it would be
    // negative and becomes 0.
    return std::fmax(distance - smallest, 0.0f);
}
