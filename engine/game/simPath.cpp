// Path groups and their markers, the building of a path into the server's manager, and the
// script functions over paths.
#include "game/simPath.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/sim.h"
#include "core/log.h"
#include "game/pathManager.h"
#include "sim/objectTypes.h"

#include <algorithm>

IMPLEMENT_CONOBJECT(Path);
IMPLEMENT_CO_NETOBJECT(Marker);

namespace {

const EnumTable::Value KnotTypeValues[] = {
    {Marker::KnotNormal, "Normal"},
    {Marker::KnotPositionOnly, "Position Only"},
    {Marker::KnotKink, "Kink"},
};
const EnumTable KnotTypeTable = {3, KnotTypeValues};

const EnumTable::Value SmoothingValues[] = {
    {Marker::SmoothingSpline, "Spline"},
    {Marker::SmoothingLinear, "Linear"},
};
const EnumTable SmoothingTable = {2, SmoothingValues};

// Markers by sequence number; a marker before a non-marker; two non-markers equal.
bool markerBefore(SimObject* a, SimObject* b) {
    const Marker* first = dynamic_cast<Marker*>(a);
    const Marker* second = dynamic_cast<Marker*>(b);
    if (!first || !second) {
        return first != nullptr && second == nullptr;
    }
    return first->seqNum < second->seqNum;
}

} // namespace

// ---- Path ---------------------------------------------------------------------------------

void Path::registerFields() {
    Parent::registerFields();
    declareScalarField("isLooping", TypeBool, Offset(mIsLooping, Path));
}

void Path::addObject(SimObject* object) {
    Parent::addObject(object);
    if (mPathId != -1 && dynamic_cast<Marker*>(object)) {
        rebuild();
    }
}

void Path::dropObject(SimObject* object) {
    Parent::dropObject(object);
    if (mPathId != -1 && dynamic_cast<Marker*>(object)) {
        rebuild();
    }
}

void Path::sortMarkers() {
    std::stable_sort(mObjectList.begin(), mObjectList.end(), markerBefore);
}

void Path::rebuild() {
    PathManager* manager = PathManager::serverManager();
    if (!manager) {
        return;
    }
    // An id whose entry the manager dropped (cleared paths) is replaced by a fresh one.
    if (!manager->isValidPath(mPathId)) {
        mPathId = S32(manager->allocatePathId());
    }
    sortMarkers();
    Vector<Point3F> positions;
    Vector<Quat4F> rotations;
    Vector<U32> msToNext;
    Vector<U32> smoothing;
    for (SimObject* member : *this) {
        const Marker* marker = dynamic_cast<Marker*>(member);
        if (!marker) {
            continue;
        }
        positions.pushBack(marker->getPosition());
        Quat4F rotation;
        rotation.setFromMatrix(marker->getTransform());
        rotations.pushBack(rotation);
        msToNext.pushBack(U32(marker->msToNext));
        smoothing.pushBack(U32(marker->smoothingType));
    }
    manager->updatePath(U32(mPathId), positions, rotations, msToNext, smoothing);
}

ConsoleMethod(Path, getPathId, S32, 2, 2, "()") {
    return object->getPathId();
}

// Every Path in the group tree under "MissionGroup", groups visited breadth-first.
ConsoleFunction(pathOnMissionLoadDone, void, 1, 1, "()") {
    SimGroup* mission = dynamic_cast<SimGroup*>(Sim::lookupObject("MissionGroup"));
    if (!mission) {
        return;
    }
    Vector<SimGroup*> groups;
    groups.pushBack(mission);
    for (U32 i = 0; i < groups.size(); ++i) {
        for (SimObject* member : *groups[i]) {
            if (auto* group = dynamic_cast<SimGroup*>(member)) {
                groups.pushBack(group);
            }
        }
    }
    for (SimGroup* group : groups) {
        if (auto* path = dynamic_cast<Path*>(group)) {
            path->rebuild();
        }
    }
}

ConsoleFunction(clearServerPaths, void, 1, 1, "()") {
    if (PathManager* manager = PathManager::serverManager()) {
        manager->clearPaths();
    }
}

// ---- Marker -------------------------------------------------------------------------------

Marker::Marker() {
    setTypeMask(MarkerObjectType);
    clearNetFlags(Ghostable);
}

void Marker::registerFields() {
    Parent::registerFields();
    beginFieldGroup("Misc");
    declareScalarField("seqNum", TypeS32, Offset(seqNum, Marker));
    declareField("type", TypeEnum, Offset(knotType, Marker), 1, &KnotTypeTable);
    declareScalarField("msToNext", TypeS32, Offset(msToNext, Marker));
    declareField("smoothingType", TypeEnum, Offset(smoothingType, Marker), 1, &SmoothingTable);
    endFieldGroup("Misc");
}

bool Marker::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    setObjBox(
        Box3F(Point3F(-HalfSize, -HalfSize, -HalfSize), Point3F(HalfSize, HalfSize, HalfSize)));
    recomputeWorldBox();
    return true;
}

void Marker::inspectPostApply() {
    if (auto* path = dynamic_cast<Path*>(getGroup())) {
        path->rebuild();
    }
}
