// The game's script functions over the world: the box search of the server container, the
// scene lighting request and the control object's altitude.
#include "console/consoleFunctions.h"
#include "console/consoleTypeText.h"
#include "console/sim.h"
#include "core/stringTable.h"
#include "core/vector.h"
#include "game/gameConnection.h"
#include "lighting/sceneLighting.h"
#include "math/mathFunctionText.h"
#include "platform/platformString.h"
#include "sceneGraph/sceneEnvironment.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/container.h"

#include <cmath>

namespace {

constexpr U32 ForceAlwaysMode = 1;
constexpr U32 ForceWritableMode = 2;

// The objects of the last containerFindFirst, walked by containerFindNext.
Vector<SimObjectId> gFoundIds;
U32 gNextFound = 0;

void collectFound(SceneObject* object, void*) {
    gFoundIds.pushBack(object->getId());
}

// The next found object still alive, "" after the last.
const char* nextFound() {
    while (gNextFound < gFoundIds.size()) {
        const SimObjectId id = gFoundIds[gNextFound++];
        if (Sim::lookupObjectById(id)) {
            return Con::formatReturnText(16, "%u", id);
        }
    }
    return "";
}

// The lowest of the eight corners of the object's scaled box in the world.
Point3F lowestCorner(const SceneObject* object) {
    const Box3F& box = object->getObjBox();
    const Point3F& scale = object->getScale();
    Point3F lowest;
    for (U32 i = 0; i < 8; ++i) {
        Point3F corner((i & 1 ? box.max.x : box.min.x) * scale.x,
                       (i & 2 ? box.max.y : box.min.y) * scale.y,
                       (i & 4 ? box.max.z : box.min.z) * scale.z);
        object->getTransform().transformPointInPlace(corner);
        if (i == 0 || corner.z < lowest.z) {
            lowest = corner;
        }
    }
    return lowest;
}

// Height above the client scene's terrain where the point lies over it, else its height.
F32 altitudeOf(const Point3F& point) {
    SceneTerrain* terrain =
        gClientSceneGraph ? dynamic_cast<SceneTerrain*>(gClientSceneGraph->getTerrain()) : nullptr;
    F32 ground = 0.0f;
    if (terrain && terrain->heightBelow(point, ground)) {
        return point.z - ground;
    }
    return point.z;
}

} // namespace

ConsoleFunction(containerFindFirst, const char*, 6, 6,
                "(typeMask, center, halfX, halfY, halfZ)") {
    const Point3F center = MathText::readPoint3F(argv[2]);
    const Point3F half(std::fabs(stringToFloat(argv[3])), std::fabs(stringToFloat(argv[4])),
                       std::fabs(stringToFloat(argv[5])));
    const Box3F box(Point3F(center.x - half.x, center.y - half.y, center.z - half.z),
                    Point3F(center.x + half.x, center.y + half.y, center.z + half.z));
    gFoundIds.clear();
    gNextFound = 0;
    Container::serverContainer().visitObjectsInBox(box, U32(stringToInt(argv[1])), collectFound,
                                                   nullptr);
    return nextFound();
}

ConsoleFunction(containerFindNext, const char*, 1, 1, "()") {
    return nextFound();
}

// Missing arguments are an empty name and mode 0.
ConsoleFunction(lightScene, bool, 1, 3, "([name [, mode]])") {
    const char* name = internString(argc > 1 ? argv[1] : "");
    U32 mode = 0;
    if (argc > 2 && stringCompareNoCase(argv[2], "forceAlways") == 0) {
        mode = ForceAlwaysMode;
    } else if (argc > 2 && stringCompareNoCase(argv[2], "forceWritable") == 0) {
        mode = ForceWritableMode;
    }
    return SceneLighting::lightScene(name, mode);
}

ConsoleFunction(getControlObjectAltitude, const char*, 1, 1, "()") {
    GameConnection* connection = GameConnection::getConnectionToServer();
    ShapeBase* control = connection ? connection->getControlObject() : nullptr;
    if (!control || !control->isGhost()) {
        return "0";
    }
    const ShapeBase* mount = control->getObjectMount();
    const F32 altitude = std::floor(altitudeOf(mount ? lowestCorner(mount) : control->getPosition()));
    return Con::formatReturnText(32, "%g", F64(altitude > 0.0f ? altitude : 0.0f));
}
