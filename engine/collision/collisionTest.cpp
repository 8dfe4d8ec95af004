// The collision test tool's switches.
#include "collision/collisionTest.h"

#include "console/consoleTypes.h"
#include "console/consoleVariables.h"

F32 CollisionTestTool::smBoxSize = 2.0f;
bool CollisionTestTool::smTestPolytope = false;
bool CollisionTestTool::smTestClippedPolyList = false;
bool CollisionTestTool::smTestExtrudedPolyList = false;
bool CollisionTestTool::smTestDepthSortList = false;
bool CollisionTestTool::smDepthSort = false;
bool CollisionTestTool::smDepthRender = false;
bool CollisionTestTool::smRenderAlways = false;

void CollisionTestTool::registerVariables() {
    Con::bindNativeVariable("Collision::boxSize", TypeF32, &smBoxSize);
    Con::bindNativeVariable("Collision::testPolytope", TypeBool, &smTestPolytope);
    Con::bindNativeVariable("Collision::testClippedPolyList", TypeBool, &smTestClippedPolyList);
    Con::bindNativeVariable("Collision::testExtrudedPolyList", TypeBool, &smTestExtrudedPolyList);
    Con::bindNativeVariable("Collision::testDepthSortList", TypeBool, &smTestDepthSortList);
    Con::bindNativeVariable("Collision::depthSort", TypeBool, &smDepthSort);
    Con::bindNativeVariable("Collision::depthRender", TypeBool, &smDepthRender);
    Con::bindNativeVariable("Collision::renderAlways", TypeBool, &smRenderAlways);
}
