// Path groups and their markers, the building of a path into the server's manager, and the
// script functions over paths.
#include "game/simPath.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "dgl/viewGL.h"
#include "game/pathManager.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/sceneRenderImage.h"
#include "sceneGraph/sceneRenderPass.h"
#include "sim/netConnection.h"
#include "sim/objectTypes.h"

#include <algorithm>
#include <cmath>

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
    // Two non-markers give false both ways, which the sort takes as equal; answering true both
    // ways would break the strict ordering it requires.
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
    // A path not built yet (id -1) only collects its members, so loading a mission does not
    // rebuild it once per marker; pathOnMissionLoadDone builds it afterwards.
    if (mPathId != -1 && dynamic_cast<Marker*>(object)) {
        rebuild();
    }
}

void Path::dropObject(SimObject* object) {
    // The parent removes the object first, so the rebuild no longer finds the marker in the list.
    Parent::dropObject(object);
    if (mPathId != -1 && dynamic_cast<Marker*>(object)) {
        rebuild();
    }
}

void Path::sortMarkers() {
    // Stable, so markers with equal numbers keep their group order: numbers 3, 1, 3 become 1, then
    // the two 3s as they stood. This reorders the group's own member list.
    std::stable_sort(mObjectList.begin(), mObjectList.end(), markerBefore);
}

void Path::rebuild() {
    PathManager* manager = PathManager::serverManager();
    if (!manager) {
        return;
    }
    // An id whose entry the manager dropped (cleared paths) is replaced by a fresh one.
    if (!manager->isValidPath(mPathId)) {
        // A path that was never built, its id still -1, also gets its id here.
        mPathId = S32(manager->allocatePathId());
    }
    // Sorting must come before the walk below, because the order of the arrays is the order of the
    // path.
    sortMarkers();
    // Four parallel arrays: entry i of each belongs to the same marker. Non-markers are skipped in
    // all four, and a path without markers passes four empty arrays.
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
    // The list grows while it is walked, so the loop goes by index and reads the size again each
    // time; growth could invalidate an iterator.
    for (U32 i = 0; i < groups.size(); ++i) {
        for (SimObject* member : *groups[i]) {
            if (auto* group = dynamic_cast<SimGroup*>(member)) {
                groups.pushBack(group);
            }
        }
    }
    // Paths are groups too, so the list already contains them. Building waits until the walk is
    // over, since rebuild sorts the member lists the walk goes through.
    for (SimGroup* group : groups) {
        if (auto* path = dynamic_cast<Path*>(group)) {
            path->rebuild();
        }
    }
}

ConsoleFunction(clearServerPaths, void, 1, 1, "()") {
    if (PathManager* manager = PathManager::serverManager()) {
        // The Path objects are not touched: each keeps its old id until its next rebuild.
        manager->clearPaths();
    }
}

// ---- Marker -------------------------------------------------------------------------------

Marker::Marker() {
    setTypeMask(MarkerObjectType);
    // Markers start unghosted; onEditorEnable sets the flag and onEditorDisable clears it again.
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
    // A cube of side 0.5 around the origin, from -0.25 to 0.25 on each axis, which just encloses
    // the sphere renderImage draws with radius HalfSize.
    setObjBox(
        Box3F(Point3F(-HalfSize, -HalfSize, -HalfSize), Point3F(HalfSize, HalfSize, HalfSize)));
    recomputeWorldBox();
    // A marker created while the editors are already on must wake itself here.
    if (isEditorActive()) {
        onEditorEnable();
    }
    return true;
}

void Marker::onRemove() {
    // Leaves the world before the parent's removal runs.
    if (isEditorActive()) {
        onEditorDisable();
    }
    Parent::onRemove();
}

void Marker::onEditorEnable() {
    setNetFlags(Ghostable);
    setScopeAlways();
    // mInWorld pairs each addToWorld with one removeFromWorld, so a repeated enable or disable
    // does not add or remove the marker twice.
    if (!mInWorld) {
        addToWorld();
        mInWorld = true;
    }
}

void Marker::onEditorDisable() {
    if (mInWorld) {
        removeFromWorld();
        mInWorld = false;
    }
    clearNetFlags(Ghostable);
    clearScopeAlways();
}

// Only while the editors are on: a mission file read with them off keeps the numbers its
// markers were saved with.
void Marker::onGroupAdd() {
    Parent::onGroupAdd();
    SimGroup* group = getGroup();
    if (group && isEditorActive()) {
        seqNum = S32(group->size());
    }
}

// An edit rebuilds the marker's path; a ghosted marker also sends its (perhaps moved)
// transform, so that the editors' view follows the drag.
void Marker::inspectPostApply() {
    if (auto* path = dynamic_cast<Path*>(getGroup())) {
        path->rebuild();
    }
    if (isServerObject() && (netFlags() & Ghostable)) {
        markDirty(SceneObjectMask);
    }
}

U32 Marker::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    const U32 retry = Parent::packUpdate(connection, mask, stream);
    // Written whatever the mask says, because unpackUpdate reads a transform every time; a
    // condition on one side alone would shift all the bits that follow.
    stream->writeTransformQuat(getTransform());
    return retry;
}

// A transform that is not finite is refused as a packet error and leaves the marker put.
void Marker::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    if (stream->hasError()) {
        return;
    }
    Matrix44F transform;
    stream->readTransformQuat(transform);
    // The values are checked only after a complete read, and setTransform comes last, so a failed
    // update changes nothing of the marker's transform.
    if (stream->hasError()) {
        return;
    }
    for (F32 value : transform.m) {
        if (!std::isfinite(value)) {
            NetConnection::setPacketError("Marker::unpackUpdate: transform is not finite");
            return;
        }
    }
    setTransform(transform);
}

// ---- Marker drawing -------------------------------------------------------------------------

namespace {

// A sphere of radius 1 as the twenty faces of an icosahedron.
const F32 IcoA = 0.525731112f;
// Every vertex is one IcoA, one IcoB and a zero: 0.2764 + 0.7236 = 1 when squared, so each lies at
// distance 1 and the radius alone sets the size.
const F32 IcoB = 0.850650808f;
const F32 IcoVertices[12][3] = {
    {-IcoA, 0, IcoB}, {IcoA, 0, IcoB},  {-IcoA, 0, -IcoB}, {IcoA, 0, -IcoB},
    {0, IcoB, IcoA},  {0, IcoB, -IcoA}, {0, -IcoB, IcoA},  {0, -IcoB, -IcoA},
    {IcoB, IcoA, 0},  {-IcoB, IcoA, 0}, {IcoB, -IcoA, 0},  {-IcoB, -IcoA, 0},
};
// Each row holds three indices into IcoVertices, so they must stay within 0 to 11.
const U8 IcoFaces[20][3] = {
    {0, 4, 1}, {0, 9, 4},  {9, 5, 4},  {4, 5, 8},  {4, 8, 1},  {8, 10, 1}, {8, 3, 10},
    {5, 3, 8}, {5, 2, 3},  {2, 7, 3},  {7, 10, 3}, {7, 6, 10}, {7, 11, 6}, {11, 0, 6},
    {0, 1, 6}, {6, 1, 10}, {9, 0, 11}, {9, 11, 2}, {9, 2, 5},  {7, 2, 11},
};

void drawWireSphere(F32 radius) {
    for (const U8* face : IcoFaces) {
        // Each face closes its own loop. Neighbours share edges, so the 30 edges are drawn twice,
        // as 60 lines.
        glBegin(GL_LINE_LOOP);
        for (U32 corner = 0; corner < 3; ++corner) {
            const F32* v = IcoVertices[face[corner]];
            glVertex3f(v[0] * radius, v[1] * radius, v[2] * radius);
        }
        glEnd();
    }
}

} // namespace

bool Marker::queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32, bool) {
    // Queues the marker at most once for a pass and state key, even if it is reached again. The
    // pair is recorded before the visibility test, so a hidden marker is not tested twice either.
    if (mLastRenderPass == pass && mLastRenderKey == stateKey) {
        return false;
    }
    mLastRenderPass = pass;
    mLastRenderKey = stateKey;
    if (!pass->isObjectVisible(this)) {
        return false;
    }
    SceneRenderImage* image = new SceneRenderImage;
    image->obj = this;
    pass->queueImage(image);
    return false;
}

void Marker::renderImage(SceneRenderPass* pass, SceneRenderImage*) {
    // Both matrices are saved here and restored at the end, so changes made for this marker do not
    // carry over into later drawing.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    pass->objectZoneExtent(this);
    // Selected again so that the transform goes to the modelview matrix, whatever mode the call
    // above leaves.
    glMatrixMode(GL_MODELVIEW);
    ViewGL::multiplyCurrentMatrix(getTransform());
    const Point3F& scale = getScale();
    // OpenGL applies the last matrix first: points are scaled along the marker's own axes, then
    // rotated and moved. A scale of 2 draws the 0.25 radius as 0.5.
    glScalef(scale.x, scale.y, scale.z);
    // Plain green lines, whatever state the frame's earlier drawing left.
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glColor3f(0.0f, 1.0f, 0.0f);
    drawWireSphere(HalfSize);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    // Popped last, so the modelview matrix is the current one on return.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}
