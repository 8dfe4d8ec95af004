// The container's script functions: ray casts, the box-emptiness test and the radius
// search.
#include "sim/container.h"

#include "collision/earlyOutPolyList.h"
#include "console/consoleFunctions.h"
#include "console/sim.h"
#include "console/stringStack.h"
#include "math/mathFunctionText.h"
#include "platform/platformString.h"
#include "sim/sceneObject.h"

namespace {
// The optional last argument at index: true chooses the client container.
Container& containerChosenBy(S32 argc, const char** argv, S32 index) {
    // Without an argument at index the server container is chosen.
    const bool client = argc > index && stringToBool(argv[index]);
    return client ? Container::clientContainer() : Container::serverContainer();
}

// The box centre +/- radii as six planes facing out of it, for an early-out list.
void addBoxPlanes(EarlyOutPolyList& list, const Box3F& box) {
    // A positive distance is outside: for a min.x of 2 the plane is (-1, 0, 0) with d = 2, so x =
    // 1 gives 1, x = 2 gives 0 and x = 3 gives -1.
    const Point3F normals[6] = {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1},
                                {1, 0, 0},  {0, 1, 0},  {0, 0, 1}};
    for (U32 i = 0; i < 6; ++i) {
        const Point3F& corner = i < 3 ? box.min : box.max;
        list.addClipPlane(
            Plane3F(normals[i].x, normals[i].y, normals[i].z, -mDot(normals[i], corner)));
    }
}
} // namespace

ConsoleFunction(containerRayCast, const char*, 4, 6,
                "containerRayCast(start, end, mask [, exempt [, useClientContainer]])") {
    const Point3F start = MathText::readPoint3F(argv[1]);
    const Point3F end = MathText::readPoint3F(argv[2]);
    const U32 mask = U32(stringToInt(argv[3]));
    SceneObject* exempt = nullptr;
    if (argc > 4) {
        // An id that names no scene object exempts nothing, and the cast goes on.
        SimObject* found = Sim::lookupObjectById(SimObjectId(stringToInt(argv[4])));
        if (found && found->isClassSceneObject()) {
            exempt = static_cast<SceneObject*>(found);
            // isCandidate passes over an object whose collision-off count is not zero, so the cast
            // misses this one. The resume after the cast must run on every path, or the object
            // would stay out of later queries.
            exempt->suspendCollision();
        }
    }
    RayHitInfo hit;
    hit.clearForCast();
    const bool hitSomething = containerChosenBy(argc, argv, 5).rayCast(start, end, mask, &hit);
    if (exempt) {
        exempt->resumeCollision();
    }
    // The text "0" stands for no hit; a hit gives the id, then the world point and the normal.
    if (!hitSomething || !hit.object) {
        return "0";
    }
    char* text = Con::allocReturnString(MathText::ResultSize);
    formatBuffer(text, MathText::ResultSize, "%d %g %g %g %g %g %g", S32(hit.object->getId()),
                 hit.point.x, hit.point.y, hit.point.z, hit.normal.x, hit.normal.y, hit.normal.z);
    return text;
}

ConsoleFunction(containerBoxEmpty, bool, 4, 6,
                "containerBoxEmpty(mask, center, xRadius [, yRadius, zRadius])") {
    const U32 mask = U32(stringToInt(argv[1]));
    const Point3F center = MathText::readPoint3F(argv[2]);
    const F32 xRadius = stringToFloat(argv[3]);
    // Each missing radius falls back to xRadius on its own: with only yRadius given, z still uses
    // xRadius.
    const F32 yRadius = argc > 4 ? stringToFloat(argv[4]) : xRadius;
    const F32 zRadius = argc > 5 ? stringToFloat(argv[5]) : xRadius;
    const Point3F radii(xRadius, yRadius, zRadius);
    const Box3F box(center - radii, center + radii);
    EarlyOutPolyList list;
    addBoxPlanes(list, box);
    // With no callback, gatherPolygons lets the objects emit into the list; the answer rests on
    // the polygons held there, not on overlapping object boxes alone.
    return !Container::serverContainer().gatherPolygons(box, mask, &list, nullptr, nullptr);
}

ConsoleFunction(initContainerRadiusSearch, void, 4, 5,
                "initContainerRadiusSearch(center, radius, mask [, useClientContainer])") {
    // The results stay in the chosen container, so the calls that follow must make the same
    // container choice to read them.
    containerChosenBy(argc, argv, 4)
        .startRadiusSearch(MathText::readPoint3F(argv[1]), stringToFloat(argv[2]),
                           U32(stringToInt(argv[3])));
}

ConsoleFunction(containerSearchNext, S32, 1, 2, "containerSearchNext([useClientContainer])") {
    return S32(containerChosenBy(argc, argv, 1).nextSearchResult());
}

ConsoleFunction(containerSearchCurrDist, F32, 1, 2,
                "containerSearchCurrDist([useClientContainer])") {
    // Measures to the current search result, so containerSearchNext has to be called first.
    return containerChosenBy(argc, argv, 1).searchCurrentDistance();
}

ConsoleFunction(containerSearchCurrRadiusDist, F32, 1, 2,
                "containerSearchCurrRadiusDist([useClientContainer])") {
    return containerChosenBy(argc, argv, 1).searchCurrentRadiusDistance();
}
