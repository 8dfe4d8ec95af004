// The collision test tool: script switches for collision tests run around the camera each
// frame, their results drawn after the world. Every switch is off by default.
#pragma once

#include "platform/types.h"

class CollisionTestTool {
public:
    // Binds the switches to "Collision::boxSize", "Collision::testPolytope",
    // "Collision::testClippedPolyList", "Collision::testExtrudedPolyList",
    // "Collision::testDepthSortList", "Collision::depthSort", "Collision::depthRender" and
    // "Collision::renderAlways".
    static void registerVariables();

    static F32 smBoxSize; // half size of the test box
    static bool smTestPolytope;
    static bool smTestClippedPolyList;
    static bool smTestExtrudedPolyList;
    static bool smTestDepthSortList;
    static bool smDepthSort;
    static bool smDepthRender;
    static bool smRenderAlways;
};
