// fxFoliageReplicator planting: billboards on accepted ground within the ring, in a fixed
// order of random draws, then the culling quad-tree over them.
#include "game/fx/fxFoliageReplicator.h"

#include "core/log.h"
#include "game/fx/fxReplicatorPlacement.h"
#include "math/mScalar.h"
#include "platform/platformTime.h"
#include "sim/container.h"
#include "sim/rayHitInfo.h"

#include <algorithm>
#include <cmath>

namespace {

// Plants billboards at random places in a ring and builds a quad-tree over them. plantFoliage
// draws positions and sizes from the seeded mRandom, lets findGround accept or refuse each place,
// sets the light and sway phases and has addCullChild divide the world box down to leaves.
// mBillboards owns the billboards and mCullNodes the nodes; the lists and child links merely point
// to them. An extra random draw anywhere changes what all later draws give.
constexpr U32 TableSize = 720;
// In radians. The 720 entries cover the full circle, so entry 180 is 90 degrees; the phases below
// are scaled by 719, the last index.
constexpr F32 HalfDegree = 0.008726646f;
// Sizes reported in the allocation log line.
constexpr U32 NodeBytes = 56;
constexpr U32 BillboardBytes = 124;

F32 gCos[TableSize];
F32 gSin[TableSize];
bool gTablesFilled = false;

void fillTables() {
    if (gTablesFilled) {
        return;
    }
    gTablesFilled = true;
    for (U32 k = 0; k < TableSize; ++k) {
        gCos[k] = std::cos(F32(k) * HalfDegree);
        gSin[k] = std::sin(F32(k) * HalfDegree);
    }
}

} // namespace

// The table holds zeros until a planting has got as far as fillTables.
const F32* fxFoliageReplicator::cosTable() {
    return gCos;
}

const F32* fxFoliageReplicator::sinTable() {
    return gSin;
}

void FoliageBillboardList::appendAll(const FoliageBillboardList& other) {
    mItems.insert(mItems.end(), other.mItems.begin(), other.mItems.end());
}

// The list is emptied first, so other must be a different list. A billboard that touches several
// boxes ends up in the list of each.
void FoliageBillboardList::makeFromOverlap(const FoliageBillboardList& other, const Box3F& box) {
    mItems.clear();
    for (FoliageBillboard* billboard : other.mItems) {
        if (billboard->cullBox.overlapsBox(box)) {
            mItems.push_back(billboard);
        }
    }
}

// Leaf nodes hold plain pointers to the billboards, so the nodes can't be kept once the billboards
// are gone.
void fxFoliageReplicator::clearFoliage() {
    mBillboards.clear();
    mCullNodes.clear();
    mPotentialNodes = 0;
    mLeafBillboards = 0;
    mUsedNodes = 0;
    mDrawList.clear();
}

// ground is written only on success; after a failure the caller's value is unchanged.
bool fxFoliageReplicator::findGround(const Point3F& p, Point3F& ground) {
    const ReplicatorGroundRules rules = {allowOnTerrain, allowOnInteriors, allowOnStatics,
                                         allowOnWater,   allowWaterSurface, allowedTerrainSlope};
    RayHitInfo hit;
    if (!findReplicatorGround(Container::clientContainer(), p, rules, hit)) {
        return false;
    }
    ground = hit.point;
    return true;
}

void fxFoliageReplicator::plantFoliage() {
    if (!foliageFile || !foliageFile[0]) {
        return;
    }
    if (!allowOnTerrain && !allowOnInteriors && !allowOnStatics && !allowOnWater) {
        Con::logWarning("fxFoliageReplicator - Could not place Foliage, All alloweds are off!");
        return;
    }
    if (!mBillboards.empty() || !mCullNodes.empty()) {
        clearFoliage();
    }
    if (!useCulling) {
        Con::logInfo("fxFoliageReplicator - Culling has been disabled!");
    }
    const U32 maxRadius = std::max(outerRadiusX, outerRadiusY);
    const F32 size = 2.0f * F32(maxRadius);
    // Comes after the old planting is cleared, so a refused resolution leaves no foliage. The
    // bounds also keep size / cullResolution at 2 or more, which guarantees at least one level
    // below the root.
    if (cullResolution > maxRadius || cullResolution < 8) {
        Con::logWarning("fxFoliageReplicator - Could create Foliage, invalid Culling Resolution!");
        Con::logWarning("fxFoliageReplicator - Culling Resolution *must* be >=8 or <= %0.2f!",
                   F64(maxRadius));
        return;
    }
    const U32 startMs = getRealMilliseconds();
    // With a radius of 100 and a resolution of 30, 200 / 30 = 6.67 lies between 4 and 8, giving 3
    // levels and 1 + 4 + 16 + 64 = 85 potential nodes.
    mCullLevels = U32(std::ceil(std::log(size / F32(cullResolution)) / std::log(2.0f)));
    mPotentialNodes = 0;
    for (U32 i = 0, nodes = 1; i <= mCullLevels; ++i, nodes *= 4) {
        mPotentialNodes += nodes;
    }
    mRandom.setSeed(seed);
    fillTables();

    const Point3F position = getPosition();
    // Starts as a unit cube and not empty, so the object has a usable box even when nothing could
    // be planted. Points are added relative to the position.
    Box3F bounds(Point3F(-0.5f, -0.5f, -0.5f), Point3F(0.5f, 0.5f, 0.5f));
    for (U32 n = 0; n < foliageCount; ++n) {
        // A retry count of 0 still gives the billboard one attempt.
        U32 attemptsLeft = std::max<U32>(foliageRetries, 1);
        Point3F ground;
        bool placed = false;
        while (!placed) {
            // The two radii are drawn separately, then share one angle. Inner 10 and outer 20 with
            // a draw of 0.5 give 15. A refused place draws all three values again, so retries also
            // move later billboards.
            const F32 rx = F32(innerRadiusX) +
                           mRandom.nextUnitFloat() * (F32(outerRadiusX) - F32(innerRadiusX));
            const F32 ry = F32(innerRadiusY) +
                           mRandom.nextUnitFloat() * (F32(outerRadiusY) - F32(innerRadiusY));
            const F32 angle = mRandom.nextUnitFloat() * Math::TwoPi;
            Point3F p(rx * std::cos(angle), ry * std::sin(angle), 0.0f);
            getRenderTransform().transformPointInPlace(p);
            placed = findGround(p, ground);
            if (!placed && --attemptsLeft == 0) {
                break;
            }
        }
        if (!placed) {
            Con::logWarning("fxFoliageReplicator - Could not find satisfactory position for Foliage!");
            continue;
        }
        auto billboard = std::make_unique<FoliageBillboard>();
        const Point3F base = ground + Point3F(0.0f, 0.0f, offsetZ);
        bounds.growToIncludePoint(base - position);
        if (fixSizeToMax) {
            billboard->height = maxHeight;
            billboard->width = fixAspectRatio ? maxHeight : maxWidth;
        } else {
            billboard->height = minHeight + mRandom.nextUnitFloat() * (maxHeight - minHeight);
            billboard->width = fixAspectRatio
                                   ? billboard->height
                                   : minWidth + mRandom.nextUnitFloat() * (maxWidth - minWidth);
        }
        // The draw happens only with randomFlip on, so switching it changes the planting after the
        // first billboard as well.
        billboard->flipped = randomFlip && mRandom.nextUnitFloat() * 1000.0f >= 500.0f;
        const F32 side = swayOn ? swayMagSide : 0.0f;
        const F32 front = swayOn ? swayMagFront : 0.0f;
        const F32 halfWidth = billboard->width * 0.5f;
        // Includes the full sway, so a swaying billboard is not culled early: width 4 with a side
        // sway of 1 reaches 3 to each side of the base.
        billboard->cullBox =
            Box3F(Point3F(base.x - halfWidth - side, base.y - 0.5f - front, base.z),
                  Point3F(base.x + halfWidth + side, base.y + 0.5f + front,
                          base.z + billboard->height));
        billboard->transform = Matrix44F(true);
        billboard->transform.setColumn(3, base);
        mBillboards.push_back(std::move(billboard));
    }

    if (lightOn) {
        // A zero period would give an infinite rate: the phase then stands still.
        const F32 rate = lightTime > 0.0f ? 719.0f / lightTime : 0.0f;
        for (auto& billboard : mBillboards) {
            if (lightSync) {
                mGlobalLightPhase = 0.0f;
                mGlobalLightRate = rate;
            } else {
                billboard->lightPhase = mRandom.nextUnitFloat() * 719.0f;
                billboard->lightRate = rate;
            }
        }
    }
    if (swayOn) {
        for (auto& billboard : mBillboards) {
            F32* phase = swaySync ? &mGlobalSwayPhase : &billboard->swayPhase;
            F32* rate = swaySync ? &mGlobalSwayRate : &billboard->swayRate;
            *phase = swaySync ? 0.0f : mRandom.nextUnitFloat() * 719.0f;
            const F32 period =
                minSwayTime + mRandom.nextUnitFloat() * (maxSwayTime - minSwayTime);
            *rate = period > 0.0f ? 719.0f / period : 0.0f;
        }
    }

    // The box and transform must be set before the root node takes its box from getWorldBox.
    setObjBox(bounds);
    setTransform(getTransform());

    mUsedNodes = 0;
    auto root = std::make_unique<FoliageCullNode>();
    root->level = mCullLevels;
    root->box = getWorldBox();
    FoliageCullNode* rootNode = root.get();
    mCullNodes.push_back(std::move(root));
    FoliageBillboardList all;
    for (auto& billboard : mBillboards) {
        all.append(billboard.get());
    }
    mUsedNodes = 1;
    for (U32 q = 0; q < 4; ++q) {
        addCullChild(rootNode, all, q);
    }

    // The log subtracts 1 from mUsedNodes to leave out the root. mLeafBillboards can exceed the
    // number planted, since it counts a billboard once for each leaf it touches.
    const U32 billboards = billboardCount();
    Con::logInfo("fxFoliageReplicator - Lev: %d  PotNodes: %d  Used: %d  Objs: %d  Time: %0.4fs.",
            S32(mCullLevels), S32(mPotentialNodes), S32(mUsedNodes - 1), S32(mLeafBillboards),
            F64(getRealMilliseconds() - startMs) * 0.001);
    Con::logInfo("fxFoliageReplicator - Approx. %0.2fMb allocated.",
            F64((mUsedNodes - 1) * NodeBytes + billboards * BillboardBytes) / 1048576.0);
    mLastDrawTime = getAccumulatedTimeMs();
}

// Halves the parent's box in x and y and keeps its full height. A quadrant without billboards gets
// no node, which ends that branch early. Otherwise the level drops by one per call: a root at
// level 3 has its leaves at level 0, and only those store billboards.
void fxFoliageReplicator::addCullChild(FoliageCullNode* parent, const FoliageBillboardList& list,
                                       U32 quadrant) {
    const Point3F centre = parent->box.center();
    Box3F box = parent->box;
    // Quadrants: 0 low x high y, 1 high x high y, 2 low x low y, 3 high x low y.
    if (quadrant == 0 || quadrant == 2) {
        box.max.x = centre.x;
    } else {
        box.min.x = centre.x;
    }
    if (quadrant == 0 || quadrant == 1) {
        box.min.y = centre.y;
    } else {
        box.max.y = centre.y;
    }
    FoliageBillboardList childList;
    childList.makeFromOverlap(list, box);
    if (childList.count() == 0) {
        return;
    }
    auto child = std::make_unique<FoliageCullNode>();
    child->level = parent->level - 1;
    child->box = box;
    // The plain pointer is taken before the move, which leaves child empty.
    FoliageCullNode* node = child.get();
    mCullNodes.push_back(std::move(child));
    mUsedNodes += 1;
    parent->children[quadrant] = node;
    if (node->level != 0) {
        for (U32 q = 0; q < 4; ++q) {
            addCullChild(node, childList, q);
        }
    } else {
        node->billboards = childList;
        mLeafBillboards += childList.count();
    }
}
