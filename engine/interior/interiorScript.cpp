// The script face of interiors: the debug render settings, the inside test and the placed
// interior's methods. Methods that change what the server replicates refuse client copies.
#include "interior/interiorInstance.h"
#include "console/callStack.h"
#include "console/consoleFunctions.h"
#include "console/stringJoin.h"
#include "console/stringStack.h"
#include "core/log.h"
#include "interior/interior.h"
#include "platform/platformString.h"
#include "sim/container.h"
#include "sim/netConnection.h"
#include "sim/objectTypes.h"
#include "sim/rayHitInfo.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Compared with an object's kind code before it is cast to InteriorInstance, since the static
// casts below check nothing themselves.
constexpr U32 InteriorKindCode = 0x8000;
// How far below the tested point a surface is looked for, in world units.
constexpr F32 InsideProbeDepth = 20.0f;

// The answer of the last inside test that hit a building.
bool gLastInsideAnswer = false;

// Logs the refusal itself, so a caller only has to stop when the answer is true.
bool refusedOnClient(const InteriorInstance* object) {
    if (object->isGhost()) {
        Con::logError("%s", InteriorInstance::ClientCommandRefusal);
        return true;
    }
    return false;
}

const char* lightTypeName(U16 flags) {
    // The kind sits in the low three bits and higher bits are ignored: flags 0x0B give 3, an
    // AmbientLooping light. The values 1, 6 and 7 have no name here.
    switch (flags & 0x7) {
    case 0:
        return "TriggerableRamp";
    case 2:
        return "TriggerableLoop";
    case 3:
        return "AmbientLooping";
    case 4:
        return "TriggerableFlicker";
    case 5:
        return "AmbientFlicker";
    default:
        return "<UNKNOWN>";
    }
}

} // namespace

// Prints the lights of detail level 0 only, and nothing when the interior has no such level.
void InteriorInstance::echoTriggerableLights() const {
    const Interior* level = detailInterior(0);
    if (!level) {
        return;
    }
    Con::logInfo("Interior: %s", mInteriorFile ? mInteriorFile : "");
    Con::logInfo("  %d Triggerable lights:", S32(level->triggerableLightCount));
    // Bounded by the list's real size as well as by the stated count, so a count that is too large
    // cannot read past the end.
    for (U32 i = 0; i < level->triggerableLightCount && i < level->animatedLights.size(); ++i) {
        const Interior::AnimatedLight& light = level->animatedLights[i];
        // The name index is a character offset into one shared buffer of names; an offset outside
        // it prints an empty name.
        const char* name =
            light.nameIndex < level->nameBuffer.size() ? &level->nameBuffer[light.nameIndex] : "";
        Con::logInfo("  - %s [%s, Duration: %f, NumStates: %d]", name, lightTypeName(light.flags),
                     double(light.duration), S32(light.stateCount));
    }
}

ConsoleFunction(setInteriorRenderMode, void, 2, 2, "(mode)") {
    // Out of range modes wrap round, so a script can step by one in either direction: -1 gives the
    // last mode, and one past the last gives 0.
    S32 mode = std::atoi(argv[1]);
    if (mode < 0) {
        mode = Interior::LastRenderMode;
    } else if (mode > Interior::LastRenderMode) {
        mode = 0;
    }
    Interior::smRenderMode = mode;
}

ConsoleFunction(getInteriorRenderMode, S32, 1, 1, "()") {
    return Interior::smRenderMode;
}

ConsoleFunction(setInteriorFocusedDebug, void, 2, 2, "(flag)") {
    Interior::smFocusedDebug = stringToBool(argv[1]);
}

// Whether the point is inside a building: the first interior surface straight below it
// (within 20 units, client side) is not one seen from outside. A miss keeps the last answer.
ConsoleFunction(isPointInside, bool, 2, 4, "(\"x y z\" | x, y, z)") {
    // The function's own name counts in argc, so 2 means one text with three numbers and 4 means
    // three separate numbers. Coordinates that the text leaves out stay 0: "5 6" tests the point
    // 5, 6, 0.
    Point3F point(0.0f, 0.0f, 0.0f);
    if (argc == 2) {
        std::sscanf(argv[1], "%f %f %f", &point.x, &point.y, &point.z);
    } else if (argc == 4) {
        point.set(F32(std::atof(argv[1])), F32(std::atof(argv[2])), F32(std::atof(argv[3])));
    } else {
        // Two coordinates pass the declared range of 2 to 4 arguments but end here, and the last
        // answer is returned.
        Con::logError("cIsPointInside: invalid parameters");
        return gLastInsideAnswer;
    }
    RayHitInfo hit;
    // A point at height 100 is probed down to height 80.
    const Point3F below(point.x, point.y, point.z - InsideProbeDepth);
    // The hit must name a surface and an object, and the kind code must match before the cast. If
    // one of these fails, the remembered answer stays as it was.
    if (Container::clientContainer().rayCast(point, below, InteriorObjectType, &hit) &&
        hit.surfaceIndex != -1 && hit.object &&
        static_cast<SimObject*>(hit.object)->getKindCode() == InteriorKindCode) {
        // The surface index is looked up in detail level 0, whichever level is being drawn.
        const Interior* level = static_cast<InteriorInstance*>(hit.object)->detailInterior(0);
        if (level) {
            gLastInsideAnswer = !level->isOutsideSurface(hit.surfaceIndex);
        }
    }
    return gLastInsideAnswer;
}

ConsoleMethod(InteriorInstance, echoTriggerableLights, void, 2, 2, "obj.echoTriggerableLights()") {
    if (!refusedOnClient(object)) {
        object->echoTriggerableLights();
    }
}

ConsoleMethod(InteriorInstance, setSkinName, void, 3, 3, "obj.setSkinName(name)") {
    object->setSkinName(argv[2]);
}

ConsoleMethod(InteriorInstance, setTargetTexture, void, 4, 4,
              "obj.setTargetTexture(original, new)") {
    object->setTargetTexture(argv[2], argv[3]);
}

ConsoleMethod(InteriorInstance, getBaseTextureNames, const char*, 2, 2,
              "obj.getBaseTextureNames()") {
    // Materials exist on client objects only, so a server object gets an empty text and a logged
    // call stack.
    if (object->isServerObject()) {
        Con::logError("InteriorInstance::getBaseTextureNames() - can't be called on "
                      "server-side object. %s %s",
                      object->debugString(), Con::getCallStackString(-1, nullptr, 0));
        return "";
    }
    Vector<StringTableEntry> names;
    object->getBaseTextureNames(names);
    Vector<const char*> items;
    for (StringTableEntry name : names) {
        items.pushBack(name);
    }
    return joinStringVector(items, '\t', true);
}

ConsoleMethod(InteriorInstance, getNumDetailLevels, S32, 2, 2, "obj.getNumDetailLevels()") {
    return S32(object->detailCount());
}

// A client copy takes the level at once; a server object reaches its ghost on the local
// client, when this program runs one.
ConsoleMethod(InteriorInstance, setDetailLevel, void, 3, 3, "obj.setDetailLevel(level)") {
    const S32 level = std::atoi(argv[2]);
    // The forced level is set directly on the copy and is not sent over the network.
    if (object->isGhost()) {
        object->setForcedDetailLevel(level);
        return;
    }
    // Both ends of the local connection are needed: the server's end knows the object's ghost
    // index, and the client's end turns that index into the ghost. Without either, the call does
    // nothing.
    NetConnection* toLocalClient = NetConnection::getLocalClientConnection();
    NetConnection* toServer = NetConnection::getConnectionToServer();
    if (!toLocalClient || !toServer) {
        return;
    }
    const S32 index = toLocalClient->getGhostIndex(object);
    // The object is not ghosted to the local client at the moment, so there is no copy to change.
    if (index == -1) {
        return;
    }
    NetObject* ghost = toServer->clientGhostAt(index);
    // The ghost is found by its index alone, so its kind is checked before the cast.
    if (ghost && static_cast<SimObject*>(ghost)->getKindCode() == InteriorKindCode) {
        static_cast<InteriorInstance*>(ghost)->setForcedDetailLevel(level);
    }
}

ConsoleMethod(InteriorInstance, getNumZones, S32, 2, 2, "obj.getNumZones()") {
    return S32(object->zoneCount());
}

ConsoleMethod(InteriorInstance, setActiveSkuPairs, void, 3, 3, "obj.setActiveSkuPairs(text)") {
    object->setActiveSkuPairsString(argv[2]);
}

ConsoleMethod(InteriorInstance, getActiveSkuPairs, const char*, 2, 2, "obj.getActiveSkuPairs()") {
    return object->activeSkuPairsText();
}

ConsoleMethod(InteriorInstance, getBaseSkus, const char*, 2, 2, "obj.getBaseSkus()") {
    return InteriorInstance::skuListText(object->getBaseSkuList());
}

ConsoleMethod(InteriorInstance, hasBaseSkus, bool, 2, 2, "obj.hasBaseSkus()") {
    // May do the full material search, as getBaseSkuList fills its cache on first use.
    return !object->getBaseSkuList().empty();
}

ConsoleMethod(InteriorInstance, getInteriorFileName, const char*, 2, 2,
              "obj.getInteriorFileName()") {
    return object->interiorFile() ? object->interiorFile() : "";
}
