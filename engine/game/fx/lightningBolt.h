// The geometry of a lightning strike on a client: node lists (random walks of up to ten
// nodes from a start to an end point, each step within a cone), bolts made of a major
// list refined by one minor list per major segment, with split bolts branching off, and
// the strike of three bolts that lives 1.6 seconds.
#pragma once

#include "math/mPoint.h"

#include <memory>
#include <vector>

struct LightningNode {
    Point3F point = Point3F(0.0f, 0.0f, 0.0f);
    Point3F direction = Point3F(0.0f, 0.0f, 0.0f); // toward the list's end point
};

struct LightningNodeList {
    static constexpr U32 MaxNodes = 10;

    LightningNode nodes[MaxNodes];
    Point3F startPoint = Point3F(0.0f, 0.0f, 0.0f);
    Point3F endPoint = Point3F(0.0f, 0.0f, 0.0f);
    U32 numNodes = 0;
    F32 maxAngle = 0.0f; // degrees

    // A random walk from the start to the end point; counts outside 2..MaxNodes are
    // brought into it.
    void generateNodes();
};

class LightningBolt {
public:
    // The bolt's shape from its start, end, node counts and angles: major, then minor nodes.
    void generate();
    void generateMinorNodes();
    // Side branches off the major segments, each with probability 0.3.
    void startSplits(F32 strikeWidth);
    // A branch from a to b, and up to two of its own, depth levels deep.
    void createSplit(const Point3F& a, const Point3F& b, U32 depth, F32 branchWidth);
    void update(F32 dt);

    LightningNodeList major;
    std::vector<LightningNodeList> minor;
    std::vector<std::unique_ptr<LightningBolt>> splits;
    F32 lifetime = 1.0f;
    F32 elapsed = 0.0f;
    F32 fadeStart = 0.0f;
    bool fading = false;
    F32 fadeAmount = 0.0f;
    bool started = false;
    F32 renderStartTime = 0.0f;
    F32 width = 0.1f;
    Point3F startPoint = Point3F(0.0f, 0.0f, 0.0f);
    Point3F endPoint = Point3F(0.0f, 0.0f, 0.0f);
    U32 numMajorNodes = 10;
    F32 maxMajorAngle = 30.0f;
    U32 numMinorNodes = 4;
    F32 maxMinorAngle = 15.0f;
};

struct LightningStrike {
    static constexpr U32 BoltCount = 3;
    static constexpr F32 Lifetime = 1.6f; // seconds

    F32 x = 0.0f;
    F32 y = 0.0f;
    F32 elapsed = 0.0f;
    LightningBolt bolts[BoltCount];
};
