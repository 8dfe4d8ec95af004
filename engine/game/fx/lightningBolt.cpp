// Lightning bolts: the node walks, the minor refinement, the branching splits and the
// timing of a bolt's start and fade. Lengths and chances draw from ProcessRandom, the
// cone directions from mRandomDirectionInCone.
#include "game/fx/lightningBolt.h"

#include "math/mRandom.h"
#include "math/mScalar.h"
#include "math/mathUtils.h"

#include <cmath>

namespace {

// Each level lowers the depth by one and branches at most twice, so one major segment can grow no
// more than 1 + 2 + 4 + 8 = 15 split bolts.
constexpr U32 MaxSplitDepth = 4;

F32 lightningBoltUnitRandom() {
    return ProcessRandom.nextUnitFloat();
}

// Takes its argument by value, so the caller's vector keeps its length.
Point3F normalised(Point3F v) {
    v.normalize();
    return v;
}

} // namespace

void LightningNodeList::generateNodes() {
    // At least two nodes keeps the division below from being by zero, and the upper limit keeps
    // the loop inside the nodes array.
    numNodes = numNodes < 2 ? 2 : numNodes > MaxNodes ? MaxNodes : numNodes;
    const Point3F d = endPoint - startPoint;
    const F32 length = d.lengthOrZero();
    const F32 segment = length / F32(numNodes - 1);
    // A step at maxAngle off the line advances only by its cosine, so it may be longer to make up
    // for it. A segment of 10 at 30 degrees allows steps from 10 to about 11.5.
    const F32 longest = segment / std::cos(maxAngle * Math::DegreesToRadians);
    nodes[0].point = startPoint;
    nodes[0].direction = normalised(d);
    // Places the inner nodes only. Each one aims at the end point anew, so the walk bends back
    // however far it has strayed; the last node is then set exactly on the end and its segment
    // takes up what is left.
    for (U32 i = 1; i + 1 < numNodes; ++i) {
        const LightningNode& previous = nodes[i - 1];
        const F32 stepLength = segment + lightningBoltUnitRandom() * (longest - segment);
        Point3F w;
        mRandomDirectionInCone(w, previous.direction, 0.0f, maxAngle, 0.0f, 360.0f);
        nodes[i].point = previous.point + w * stepLength;
        nodes[i].direction = normalised(endPoint - nodes[i].point);
    }
    nodes[numNodes - 1].point = endPoint;
    nodes[numNodes - 1].direction = Point3F(0.0f, 0.0f, 0.0f);
}

// The major list must be built first, as the minor lists run between its nodes. Existing splits
// are not touched.
void LightningBolt::generate() {
    major.startPoint = startPoint;
    major.endPoint = endPoint;
    major.numNodes = numMajorNodes;
    major.maxAngle = maxMajorAngle;
    major.generateNodes();
    generateMinorNodes();
}

void LightningBolt::generateMinorNodes() {
    minor.clear();
    // Neighbouring lists share a major node as end and start, so the refined bolt has no gaps. Ten
    // major and four minor nodes give 9 lists of 3 pieces, 27 in all.
    for (U32 i = 0; i + 1 < major.numNodes; ++i) {
        LightningNodeList list;
        list.startPoint = major.nodes[i].point;
        list.endPoint = major.nodes[i + 1].point;
        list.numNodes = numMinorNodes;
        list.maxAngle = maxMinorAngle;
        list.generateNodes();
        minor.push_back(list);
    }
}

// Needs the major nodes from generate. Passing the 0.3 draw here is not enough, since createSplit
// makes its own draw of 0.7, so about 21 in 100 segments get a branch.
void LightningBolt::startSplits(F32 strikeWidth) {
    for (U32 i = 0; i + 1 < major.numNodes; ++i) {
        if (lightningBoltUnitRandom() > 0.3f) {
            continue;
        }
        const Point3F p0 = major.nodes[i].point;
        const Point3F p1 = major.nodes[i + 1].point;
        const Point3F u = normalised(p1 - p0);
        const F32 length = (p1 - p0).length();
        Point3F w;
        mRandomDirectionInCone(w, u, 20.0f, 40.0f, 0.0f, 360.0f);
        const F32 k = lightningBoltUnitRandom() + 0.5f;
        createSplit(p0, p0 + w * (k * length), MaxSplitDepth, strikeWidth * 0.3f);
    }
}

void LightningBolt::createSplit(const Point3F& a, const Point3F& b, U32 depth, F32 branchWidth) {
    if (depth == 0 || lightningBoltUnitRandom() > 0.7f) {
        return;
    }
    // Keeps thin branches visible: a strike width of 10 gives 3, then 0.9, and the next level's
    // 0.27 is raised to 0.75.
    branchWidth = branchWidth > 0.75f ? branchWidth : 0.75f;
    const Point3F u = normalised(b - a);
    const F32 length = (b - a).length();
    auto split = std::make_unique<LightningBolt>();
    split->startPoint = a;
    split->endPoint = b;
    split->width = branchWidth;
    split->numMajorNodes = 3;
    split->maxMajorAngle = 30.0f;
    split->numMinorNodes = 3;
    split->maxMinorAngle = 10.0f;
    // A split does not wait for a renderStartTime of its own.
    split->started = true;
    split->generate();
    // All levels land in this bolt's own list, because the recursion below runs on the same
    // object. The new split's own list stays empty here.
    splits.push_back(std::move(split));
    for (U32 i = 0; i < 2; ++i) {
        Point3F w;
        mRandomDirectionInCone(w, u, 10.0f, 45.0f, 0.0f, 360.0f);
        // A sub-branch starts where its parent ends and is about 0.5 to 1.5 times as long.
        const F32 k = lightningBoltUnitRandom() + 0.5f;
        createSplit(b, b + w * (k * length), depth - 1, branchWidth * 0.3f);
    }
}

void LightningBolt::update(F32 dt) {
    elapsed += dt;
    if (elapsed > fadeStart) {
        fading = true;
        fadeAmount = (elapsed + fadeStart) / lifetime;
    }
    // The clock restarts when the bolt appears, so fadeStart then counts from that moment. It
    // comes after the fade test so that fading set during the wait is cleared again.
    if (elapsed > renderStartTime && !started) {
        started = true;
        elapsed = 0.0f;
        fading = false;
    }
}
