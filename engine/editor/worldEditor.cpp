// The world editor's fields and life, picking through the server's container, the class
// ignore list, object labels and the client-ghost lookup.
#include "editor/worldEditor.h"

#include "console/callbackText.h"
#include "console/consoleTypes.h"
#include "console/namespace.h"
#include "console/sim.h"
#include "console/simSet.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "game/gameConnection.h"
#include "game/shapeBase.h"
#include "gui/guiCursor.h"
#include "math/mathTypes.h"
#include "sim/container.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

// Holds the world editor's settings and the object services that its tools build on. The
// constructor sets defaults, registerFields exposes the settings to the console, and onAdd then
// turns cursor names and handle paths into live resources. Picking sends the mouse ray through the
// server container and filters hits by the class ignore list. Server objects and their client
// ghosts are separate objects, so hiding has to reach both, and enabling the editor brings the
// ghosts back in line with the server's state.
IMPLEMENT_CONOBJECT(WorldEditor);

namespace {

// Gives an empty string when there is no class rep, so callers can compare or append without a
// null test.
const char* classNameOf(const SimObject* object) {
    AbstractClassRep* rep = object->getClassRep();
    return rep ? rep->className() : "";
}

const EnumTable::Value DropTypeValues[] = {
    {WorldEditor::AtOrigin, "atOrigin"},       {WorldEditor::AtCamera, "atCamera"},
    {WorldEditor::AtCameraRot, "atCameraRot"}, {WorldEditor::BelowCamera, "belowCamera"},
    {WorldEditor::ScreenCenter, "screenCenter"}, {WorldEditor::AtCentroid, "atCentroid"},
    {WorldEditor::ToGround, "toGround"},
};
// The count must match the number of rows in DropTypeValues.
const EnumTable DropTypeTable = {7, DropTypeValues};

// Indexed by cursor number, so the order must follow the editor's cursor constants. Two of them
// share the rotate cursor.
const char* const WorldEditorCursorNames[WorldEditor::CursorCount] = {
    "EditorHandCursor", "EditorRotateCursor", "EditorRotateCursor",
    "EditorMoveCursor", "EditorArrowCursor",  "DefaultCursor"};

// Labels are built in a buffer of this size, the last place kept for the terminator.
constexpr size_t TextLimit = 1023;

} // namespace

// Both selections are owned here and freed in the destructor. The string defaults are interned,
// which lets the fields hold plain string table pointers.
WorldEditor::WorldEditor()
    : mSelection(new Selection), mDragSelection(new Selection),
      objTextFormat(internString("$id$: $name$", true)),
      selectHandle(internString("common/editor/SelectHandle", true)),
      defaultHandle(internString("common/editor/DefaultHandle", true)),
      lockedHandle(internString("common/editor/LockedHandle", true)) {
    // Set on the main selection only; the drag selection keeps its own default.
    mSelection->autoMark = true;
}

WorldEditor::~WorldEditor() {
    delete mSelection;
    delete mDragSelection;
}

void WorldEditor::registerFields() {
    typedef WorldEditor C;
    Parent::registerFields();
    beginFieldGroup("Misc");
    declareScalarField("isDirty", TypeBool, Offset(isDirty, C));
    declareScalarField("planarMovement", TypeBool, Offset(planarMovement, C));
    declareScalarField("undoLimit", TypeS32, Offset(undoLimit, C));
    // The one field here that needs an enum table, which ties the stored value to names such as
    // "atCamera".
    declareField("dropType", TypeEnum, Offset(dropType, C), 1, &DropTypeTable);
    declareScalarField("projectDistance", TypeF32, Offset(projectDistance, C));
    declareScalarField("boundingBoxCollision", TypeBool, Offset(boundingBoxCollision, C));
    declareScalarField("renderPlane", TypeBool, Offset(renderPlane, C));
    declareScalarField("renderPlaneHashes", TypeBool, Offset(renderPlaneHashes, C));
    declareScalarField("gridColor", TypeColorI, Offset(gridColor, C));
    declareScalarField("planeDim", TypeF32, Offset(planeDim, C));
    declareScalarField("gridSize", TypePoint3F, Offset(gridSize, C));
    declareScalarField("renderPopupBackground", TypeBool, Offset(renderPopupBackground, C));
    declareScalarField("popupBackgroundColor", TypeColorI, Offset(popupBackgroundColor, C));
    declareScalarField("popupTextColor", TypeColorI, Offset(popupTextColor, C));
    declareScalarField("objectTextColor", TypeColorI, Offset(objectTextColor, C));
    declareScalarField("objectsUseBoxCenter", TypeBool, Offset(objectsUseBoxCenter, C));
    declareScalarField("axisGizmoMaxScreenLen", TypeS32, Offset(axisGizmoMaxScreenLen, C));
    declareScalarField("axisGizmoActive", TypeBool, Offset(axisGizmoActive, C));
    declareScalarField("mouseMoveScale", TypeF32, Offset(mouseMoveScale, C));
    declareScalarField("mouseRotateScale", TypeF32, Offset(mouseRotateScale, C));
    declareScalarField("mouseScaleScale", TypeF32, Offset(mouseScaleScale, C));
    declareScalarField("minScaleFactor", TypeF32, Offset(minScaleFactor, C));
    declareScalarField("maxScaleFactor", TypeF32, Offset(maxScaleFactor, C));
    declareScalarField("objSelectColor", TypeColorI, Offset(objSelectColor, C));
    declareScalarField("objSelectFillAlpha", TypeS32, Offset(objSelectFillAlpha, C));
    declareScalarField("objMouseOverSelectColor", TypeColorI, Offset(objMouseOverSelectColor, C));
    declareScalarField("objMouseOverColor", TypeColorI, Offset(objMouseOverColor, C));
    declareScalarField("showMousePopupInfo", TypeBool, Offset(showMousePopupInfo, C));
    declareScalarField("dragRectColor", TypeColorI, Offset(dragRectColor, C));
    declareScalarField("renderObjText", TypeBool, Offset(renderObjText, C));
    declareScalarField("renderObjHandle", TypeBool, Offset(renderObjHandle, C));
    declareScalarField("objTextFormat", TypeCaseString, Offset(objTextFormat, C));
    declareScalarField("faceSelectColor", TypeColorI, Offset(faceSelectColor, C));
    declareScalarField("renderSelectionBox", TypeBool, Offset(renderSelectionBox, C));
    declareScalarField("selectionBoxColor", TypeColorI, Offset(selectionBoxColor, C));
    declareScalarField("selectionLocked", TypeBool, Offset(selectionLocked, C));
    declareScalarField("snapToGrid", TypeBool, Offset(snapToGrid, C));
    declareScalarField("snapRotations", TypeBool, Offset(snapRotations, C));
    declareScalarField("rotationSnap", TypeF32, Offset(rotationSnap, C));
    declareScalarField("toggleIgnoreList", TypeBool, Offset(toggleIgnoreList, C));
    declareScalarField("renderNav", TypeBool, Offset(renderNav, C));
    // The three handle paths are read in onAdd, where the textures are made from them.
    declareScalarField("selectHandle", TypeFilename, Offset(selectHandle, C));
    declareScalarField("defaultHandle", TypeFilename, Offset(defaultHandle, C));
    declareScalarField("lockedHandle", TypeFilename, Offset(lockedHandle, C));
    declareScalarField("selectType", TypeS32, Offset(selectType, C));
    // The array is exposed as three separate scalar fields, one per axis.
    declareScalarField("internalGridAxis0", TypeBool, Offset(internalGridAxis[0], C));
    declareScalarField("internalGridAxis1", TypeBool, Offset(internalGridAxis[1], C));
    declareScalarField("internalGridAxis2", TypeBool, Offset(internalGridAxis[2], C));
    endFieldGroup("Misc");
}

// Fails when a cursor object is missing or has the wrong type, or when a handle texture does not
// load. The cursor objects must therefore exist before the editor is added.
bool WorldEditor::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    for (U32 i = 0; i < CursorCount; ++i) {
        SimObject* found = Sim::lookupObject(WorldEditorCursorNames[i]);
        // Casting a null pointer gives null, so one test covers both failures; found then picks
        // the message that fits.
        mCursors[i] = dynamic_cast<GuiCursor*>(found);
        if (!mCursors[i]) {
            Con::logErrorIn(Con::LogSystem::Script,
                            found ? "WorldEditor::grabCursors: object is not a cursor '%s'."
                                  : "WorldEditor::grabCursors: failed to find cursor '%s'.",
                            WorldEditorCursorNames[i]);
            return false;
        }
    }
    mCurrentCursor = mCursors[DefaultCursor];
    // Slot order is default, selected, locked, which differs from the order the fields are
    // declared in.
    mHandleTextures[0] = TextureHandle(defaultHandle);
    mHandleTextures[1] = TextureHandle(selectHandle);
    mHandleTextures[2] = TextureHandle(lockedHandle);
    for (const TextureHandle& texture : mHandleTextures) {
        if (texture.isNull()) {
            return false;
        }
    }
    return true;
}

// ---- Picking ------------------------------------------------------------------------------

namespace {

// State shared by the visits of one pick. The segment is in world space, and best is the caller's
// hit record, written only when an object is hit closer than those before it.
struct BoxPick {
    const WorldEditor* editor; // null: nothing is ignored
    Point3F start;
    Point3F end;
    RayHitInfo* best;
    bool found;
};

// Carries the segment into the object's space (undoing its scale) and keeps the nearest hit.
void pickObject(SceneObject* object, void* user) {
    BoxPick& pick = *static_cast<BoxPick*>(user);
    // Skipped before the ray test, so an ignored object cannot hide one behind it.
    if (pick.editor && pick.editor->isIgnored(object)) {
        return;
    }
    Point3F start;
    Point3F end;
    object->getWorldTransform().transformPointTo(pick.start, start);
    object->getWorldTransform().transformPointTo(pick.end, end);
    const Point3F& scale = object->getScale();
    // The world transform leaves the scale in, and testRay gets unscaled coordinates: a point 10
    // along x on an object with scale.x = 2 becomes 5.
    start.set(start.x / scale.x, start.y / scale.y, start.z / scale.z);
    end.set(end.x / scale.x, end.y / scale.y, end.z / scale.z);
    RayHitInfo hit;
    // Has to be set before testRay, which receives the record.
    hit.pickRequest = true;
    if (!object->testRay(start, end, &hit)) {
        return;
    }
    // Comparing t between objects works because it is a fraction of the segment, which moving and
    // scaling do not change. On a tie the object visited first stays.
    if (pick.found && hit.t >= pick.best->t) {
        return;
    }
    hit.object = object;
    // Worked out from the world segment because the test ran in object space. With t = 0.25 on a
    // segment 100 long, the point lies 25 from the start.
    hit.point = pick.start + (pick.end - pick.start) * hit.t; // the normal is in world space
    *pick.best = hit;
    pick.found = true;
}

} // namespace

// With byObject set, objects matching the mask are tested one by one through pickObject; otherwise
// the container's own ray cast is used. The hit pointer must not be null. Rely on the result and
// not on the record, which may be filled in even when this returns false.
bool WorldEditor::castRay(const Point3F& start, const Point3F& end, U32 mask, bool byObject,
                          bool ignoring, RayHitInfo* hit) {
    Container& container = Container::serverContainer();
    if (byObject) {
        BoxPick pick{ignoring ? this : nullptr, start, end, hit, false};
        container.visitObjectsOfType(mask, pickObject, &pick);
        return pick.found;
    }
    // Ignored objects are never picked, not even as the nearest hit.
    return container.rayCast(start, end, mask, hit) && !(ignoring && isIgnored(hit->object));
}

// Picks along the mouse ray, up to projectDistance times the event's direction vector, among the
// types in selectType.
bool WorldEditor::pick(const EditorMouseEvent3D& event, RayHitInfo* hit) {
    auto* connection = dynamic_cast<GameConnection*>(NetConnection::getLocalClientConnection());
    ShapeBase* control = connection ? connection->getControlObject() : nullptr;
    if (control) {
        // The ray often starts at the controlled object, which would otherwise be hit first. Each
        // suspend needs its resume, so do not add a return between the two.
        control->suspendCollision();
    }
    const bool found = castRay(event.pos, event.pos + event.vec * projectDistance,
                               U32(selectType), boundingBoxCollision, true, hit);
    if (control) {
        control->resumeCollision();
    }
    return found;
}

// ---- Ignore list and labels ---------------------------------------------------------------

void WorldEditor::ignoreObjClass(const char* className, bool ignore) {
    const StringTableEntry name = internString(className);
    for (ClassInfo& info : mClassInfoList) {
        // Interned names can be compared by pointer. A class already listed is updated in place,
        // so it never appears twice.
        if (info.name == name) {
            info.ignore = ignore;
            return;
        }
    }
    mClassInfoList.push_back({name, ignore});
}

bool WorldEditor::isIgnored(SceneObject* object) const {
    const char* className = classNameOf(object);
    bool listed = false;
    for (const ClassInfo& info : mClassInfoList) {
        // Compares text without regard to case, since the class name comes from the class rep and
        // not from the list.
        if (strcasecmp(info.name, className) == 0) {
            listed = info.ignore;
            break;
        }
    }
    // The toggle turns the list around: classes marked as ignored become the only ones that can be
    // picked, and unlisted classes are ignored.
    return toggleIgnoreList ? !listed : listed;
}

// Expands the keywords between dollar signs in objTextFormat. With "$id$: $name$", object 1234
// named Tree gives "1234: Tree". An unknown keyword adds nothing.
std::string WorldEditor::objectText(SimObject* object) const {
    std::string text;
    const char* format = objTextFormat ? objTextFormat : "";
    while (*format && text.size() < TextLimit) {
        if (*format != '$') {
            text += *format++;
            continue;
        }
        const char* close = std::strchr(format + 1, '$');
        if (!close) {
            // A dollar sign without a partner ends the label, and the rest of the format is
            // dropped.
            break;
        }
        const std::string keyword(format + 1, close);
        if (keyword == "id") {
            const Con::NumberText number{S32(object->getId())};
            text += number.text;
        } else if (keyword == "name") {
            text += object->getObjectName() ? object->getObjectName() : "(null)";
        } else if (keyword == "class") {
            text += classNameOf(object);
        } else if (keyword == "namespace") {
            if (Namespace* space = object->getNamespace()) {
                text += space->name() ? space->name() : "";
            }
        }
        format = close + 1;
    }
    // The loop checks the length only between steps, so one long name can overshoot the limit and
    // is cut here.
    if (text.size() > TextLimit) {
        text.resize(TextLimit);
    }
    return text;
}

// Finds the client's copy of a server object in two steps: the local client connection gives the
// ghost index, and the connection to the server turns that index into the client object. Returns
// null if either connection is absent, the object has no ghost, or the ghost is not a scene
// object.
SceneObject* WorldEditor::ghostOf(SceneObject* object) {
    NetConnection* local = NetConnection::getLocalClientConnection();
    NetConnection* server = NetConnection::getConnectionToServer();
    if (!local || !server || !object) {
        return nullptr;
    }
    const S32 index = local->getGhostIndex(object);
    if (index < 0) {
        return nullptr;
    }
    return dynamic_cast<SceneObject*>(server->clientGhostAt(index));
}

void WorldEditor::setHidden(SceneObject* object, bool hidden) {
    const StringTableEntry field = internString("noShow");
    object->setFieldByName(field, nullptr, hidden ? "1" : "0");
    // The ghost does not take the field from the server object by itself, so it is written here
    // too. Without a ghost only the server object changes.
    if (SceneObject* ghost = ghostOf(object)) {
        ghost->setFieldByName(field, nullptr, hidden ? "1" : "0");
    }
}

// Copies the noShow state of server objects under RootGroup to their ghosts. The server object
// decides: if its field is empty while the ghost has "1", the ghost is set to "0".
void WorldEditor::onEditorEnable() {
    const StringTableEntry field = internString("noShow");
    auto* root = dynamic_cast<SimSet*>(Sim::lookupObject("RootGroup"));
    if (!root) {
        return;
    }
    for (SimSetTreeIterator walk(root); walk.current(); walk.advanceGroupsOnly()) {
        auto* object = dynamic_cast<SceneObject*>(walk.current());
        // Also filters out entries that are not scene objects, for which object is null.
        SceneObject* ghost = object && object->isServerObject() ? ghostOf(object) : nullptr;
        if (!ghost) {
            continue;
        }
        const char* state = object->getFieldByName(field, nullptr);
        const char* shown = ghost->getFieldByName(field, nullptr);
        // Only objects that were ever hidden carry the field.
        if ((state && *state) || (shown && *shown)) {
            ghost->setFieldByName(field, nullptr, state && *state ? state : "0");
        }
    }
}

bool WorldEditor::fieldIsTrue(SimObject* object, const char* name) {
    const char* text = object->getFieldByName(internString(name), nullptr);
    // Accepts a non-zero leading number or the word true in any case, so "1" and "TRUE" count
    // while "0", "yes" and an absent field do not. The word test is needed for the text that
    // setLocked writes.
    return text && (std::atoi(text) != 0 || strcasecmp(text, "true") == 0);
}

// Writes to the given object alone; unlike setHidden, it does not touch the ghost.
void WorldEditor::setLocked(SceneObject* object, bool locked) {
    object->setFieldByName(internString("locked"), nullptr, locked ? "true" : "false");
}

// ---- Centres ------------------------------------------------------------------------------

Point3F WorldEditor::boxCentre(SceneObject* object) {
    const Box3F& box = object->getObjBox();
    const Point3F& scale = object->getScale();
    // The object box is unscaled, so the scale goes in before the transform: a box from 0 to 2
    // with scale 3 has its middle at 3 on that axis.
    Point3F middle((box.min.x + box.max.x) * 0.5f * scale.x, (box.min.y + box.max.y) * 0.5f * scale.y,
                   (box.min.z + box.max.z) * 0.5f * scale.z);
    object->getTransform().transformPointInPlace(middle);
    return middle;
}

// Works on the main selection, never the drag selection; objectsUseBoxCenter chooses between the
// two kinds of centre.
Point3F WorldEditor::selectionCentre() {
    return objectsUseBoxCenter ? mSelection->boxCentroid() : mSelection->centroid();
}
