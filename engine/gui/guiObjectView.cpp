// GuiObjectView: the object slots (loading, mounting, freeing), sequences, the attached world
// object, the orbit camera with its smoothing and limits, the mouse, slaves, and drawing in
// the toon style or under two lights of its own.
#include "gui/guiObjectView.h"

#include "console/consoleCall.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypeText.h"
#include "console/consoleTypes.h"
#include "console/sim.h"
#include "core/log.h"
#include "core/resManager.h"
#include "core/stringSplit.h"
#include "core/stringTable.h"
#include "dgl/draw2D.h"
#include "dgl/viewGL.h"
#include "game/player.h"
#include "game/shapeBase.h"
#include "gui/guiControlProfile.h"
#include "math/mScalar.h"
#include "math/mathBackend.h"
#include "math/mathUtils.h"
#include "platform/frameDecay.h"
#include "platform/glEntryTable.h"
#include "platform/platformString.h"
#include "platform/platformTime.h"
#include "sceneGraph/cameraQuery.h"
#include "sceneGraph/sceneGraph.h"
#include "ts/tsAnimSequences.h"
#include "ts/tsMaterialList.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// Shows a shape, or the shape of an attached world object, under an orbiting camera. Script loads
// shapes into mSlots, and mMainInstance points at the one loaded without a parent node;
// drawnInstance picks what is measured and drawn. Mouse, wheel and script change mRotation and the
// orbit distances, which queryCamera limits, smooths and turns into the camera matrix, while
// drawWorld sets up the lighting and draws. Orbit limits are factors times the drawn shape's
// radius, so they must be recomputed when the shape changes.
IMPLEMENT_CONOBJECT(GuiObjectView);

namespace {

// Radians or distance units per pixel: a drag of 100 pixels turns the view by 1 radian or zooms by
// 1 unit.
constexpr F32 DragScale = 0.01f;
constexpr S32 ToonOutlineMode = 3;
// Share of the light colour used as the toon fill: a red of 0.8 fills with 0.2.
constexpr F32 ToonFillShare = 0.25f;
// The stock toon values an instance is left with.
constexpr S32 ToonRestWidth = 0;
constexpr F32 ToonRestScale = 1.0f;

const EnumTable::Value MouseFunctionValues[] = {
    {GuiObjectView::MouseNoop, "noop"},
    {GuiObjectView::MouseZoom, "zoom"},
    {GuiObjectView::MouseRotate, "rotate"},
};
// The count is written by hand and must follow the number of entries above.
const EnumTable MouseFunctionTable = {3, MouseFunctionValues};

// Goes from text to the shape's name index and from there to the node. A name the shape does not
// know gives -1 without a node search.
S32 nodeNamed(const TSShape* shape, const char* name) {
    const S32 nameIndex = shape->indexOfName(StringTable::global()->intern(name, false));
    return nameIndex < 0 ? -1 : shape->indexOfNode(nameIndex);
}

// Takes the same two steps as nodeNamed but ends in the shape's sequences.
S32 sequenceNamed(const TSShape* shape, const char* name) {
    const S32 nameIndex = shape->indexOfName(StringTable::global()->intern(name, false));
    return nameIndex < 0 ? -1 : shape->indexOfSequence(nameIndex);
}

// Leaves out the square root. mMouseDragThresh is compared with this result directly, so it counts
// squared pixels: 25 means a distance of five.
F32 squaredDistance(const Point2I& a, const Point2I& b) {
    const F32 dx = F32(a.x - b.x);
    const F32 dy = F32(a.y - b.y);
    return dx * dx + dy * dy;
}

// sscanf stops at the first number it cannot read, so "1 2" sets x and y and leaves z untouched.
Point3F readPoint(const char* text) {
    Point3F point;
    std::sscanf(text, "%f %f %f", &point.x, &point.y, &point.z);
    return point;
}

} // namespace

// Starts half a turn round the Z axis. The matrix gets a usable position here because queryCamera,
// which rebuilds it, has not run yet.
GuiObjectView::GuiObjectView() : mRotation(0.0f, 0.0f, Math::Pi), mCameraPos(0.0f, 1.75f, 1.25f) {
    mActive = true;
    mCameraMatrix.initIdentityOrZero(true);
    mCameraMatrix.setColumn(3, mCameraPos);
    mLightDirection.set(0.1f, 0.2f, -0.3f);
    mLightDirection.normalize();
}

GuiObjectView::~GuiObjectView() {
    // Takes this view's id out of its master's list before the slots are freed.
    makeSlaveOf(0);
    setEmpty();
}

void GuiObjectView::registerFields() {
    typedef GuiObjectView C;
    Parent::registerFields();
    declareScalarField("cameraXRotMin", TypeF32, Offset(mCameraXRotMin, C));
    declareScalarField("cameraXRotMax", TypeF32, Offset(mCameraXRotMax, C));
    declareScalarField("cameraXRotDef", TypeF32, Offset(mCameraXRotDef, C));
    declareScalarField("cameraZRotMin", TypeF32, Offset(mCameraZRotMin, C));
    declareScalarField("cameraZRotMax", TypeF32, Offset(mCameraZRotMax, C));
    declareScalarField("cameraZRotDef", TypeF32, Offset(mCameraZRotDef, C));
    // These three are factors of the shape's radius, not distances. Writing the fields leaves the
    // working limits alone until updateDistanceLimits, setObject or a setter multiplies them out.
    declareScalarField("orbitDistMin", TypeF32, Offset(mOrbitDistMinFactor, C));
    declareScalarField("orbitDistDef", TypeF32, Offset(mOrbitDistDefFactor, C));
    declareScalarField("orbitDistMax", TypeF32, Offset(mOrbitDistMaxFactor, C));
    declareScalarField("mouseWheelSpeed", TypeF32, Offset(mMouseWheelSpeed, C));
    declareScalarField("mouseDragThresh", TypeS32, Offset(mMouseDragThresh, C));
    declareScalarField("consumeMouseWheel", TypeBool, Offset(mConsumeMouseWheel, C));
    declareScalarField("fov", TypeF32, Offset(mFov, C));
    declareScalarField("CamSluggishness", TypeF32, Offset(mCamSluggishness, C));
    declareField("leftMouseFunc", TypeEnum, Offset(mLeftMouseFunc, C), 1, &MouseFunctionTable);
    declareField("rightMouseFunc", TypeEnum, Offset(mRightMouseFunc, C), 1, &MouseFunctionTable);
    declareScalarField("toonShading", TypeBool, Offset(mToonShading, C));
    declareScalarField("todiDadoWidth", TypeS32, Offset(mTodiDadoWidth, C));
}

// ---- Slots ---------------------------------------------------------------------------------

void GuiObjectView::freeSlot(Slot& slot) {
    // A slot counts as empty exactly when it has no instance, so there is nothing further to
    // reset.
    if (!slot.instance) {
        return;
    }
    slot.name.clear();
    slot.mountNode = -1;
    slot.parentNode = -1;
    slot.detail = -1;
    slot.started = false;
    slot.parentSlot = 0;
    slot.startTimeMs = 0;
    // The thread is deleted through its instance, so this has to come before the instance is
    // reset.
    if (slot.thread) {
        slot.instance->deleteAnimThread(slot.thread);
        slot.thread = nullptr;
    }
    // mMainInstance does not own the instance; clearing it here keeps it from pointing at a
    // destroyed object.
    if (mMainInstance == slot.instance.get()) {
        mMainInstance = nullptr;
    }
    slot.instance.reset();
}

void GuiObjectView::setEmpty() {
    for (Slot& slot : mSlots) {
        freeSlot(slot);
    }
    mMainInstance = nullptr;
    // With -1 here, a main object loaded without a detail of its own falls to detail 0 instead of
    // taking over the last one's.
    mMainDetail = -1;
}

// Compares names exactly, case included, and skips empty slots. The lowest matching index wins,
// and -1 means no match.
S32 GuiObjectView::slotNamed(const char* name) const {
    for (U32 i = 0; i < SlotCount; ++i) {
        if (mSlots[i].instance && mSlots[i].name == name) {
            return S32(i);
        }
    }
    return -1;
}

// Fills one slot. A parentNode of -1 marks the main object; other values mount the shape on a node
// of parentSlot. The shape is loaded and checked before the slot is freed, so a failed load leaves
// the slot's content as it was.
void GuiObjectView::loadIntoSlot(U32 index, const char* name, const char* shapeFile,
                                 const char* skin, S32 parentSlot, S32 parentNode, S32 detail) {
    if (!shapeFile || !*shapeFile) {
        return;
    }
    ResourceHandle resource(ResManager::get() ? ResManager::get()->acquire(shapeFile, false, true)
                                              : nullptr);
    // A missing manager, a failed load and a resource of another type all give null here and share
    // the one error.
    TSShape* shape = dynamic_cast<TSShape*>(resource.getInstance());
    if (!shape) {
        Con::logInfo("Error: Unable to load: %s", shapeFile);
        return;
    }
    Slot& slot = mSlots[index];
    freeSlot(slot);
    slot.instance.reset(new TSShapeInstance(resource.getEntry(), true));
    TSShapeInstance* instance = slot.instance.get();
    if (skin && *skin) {
        instance->ownMaterialList();
        // The list is read only after ownMaterialList has run. The skin replaces the first handle
        // alone; further materials keep their textures.
        TSMaterialList* list = instance->materialList;
        if (list && list->size() > 0) {
            list->handles[0] = TextureHandle(skin, KindMesh, false);
        }
    }
    slot.parentSlot = parentSlot;
    if (parentNode == -1) {
        mMainInstance = instance;
        mMainDetail = detail;
    } else {
        slot.mountNode = nodeNamed(shape, "mountPoint");
        slot.parentNode = parentNode;
    }
    // A null name becomes an empty one, and longer names are cut to MaxNameLength characters.
    slot.name.assign(name ? name : "", 0, MaxNameLength);
    // A detail of -1 means the main object's. With three details, a wanted 5 becomes 2 and a
    // wanted -1 becomes 0; the inner max keeps the clamp's bounds in order for a shape without
    // details.
    const S32 wanted = detail == -1 ? mMainDetail : detail;
    slot.detail = std::clamp(wanted, 0, std::max(instance->detailCount() - 1, 0));
    instance->selectDetail(slot.detail, 0.0f);
    Con::logInfo("Loading object %s", shapeFile);
}

void GuiObjectView::setObject(const char* name, const char* shapeFile, const char* skin,
                              S32 detail) {
    // The empty node name makes mountObject clear all slots and load this shape as the main
    // object.
    mountObject(name, shapeFile, skin, "", "", detail);
    TSShapeInstance* drawn = drawnInstance();
    // After a failed load there is no main object, and the previous orbit stays as it is.
    if (!mMainInstance || !drawn) {
        return;
    }
    const TSShape* shape = mMainInstance->getShape();
    const F32 radius = drawn->getShape()->radius;
    mOrbitCentre = shape->center;
    // Sets distance and target together, so the camera jumps to the new object instead of gliding.
    // A radius of 2 with a factor of 3 gives 6.
    mOrbitDist = mOrbitDistTarget = mOrbitDistDefFactor * radius;
    mMinOrbitDist = mOrbitDistMinFactor * radius;
    mMaxOrbitDist = mOrbitDistMaxFactor * radius;
}

void GuiObjectView::mountObject(const char* name, const char* shapeFile, const char* skin,
                                const char* parentName, const char* nodeName, S32 detail) {
    // Without a node name this is the new main object. Everything is unloaded first, so the view
    // stays empty if the load then fails.
    if (!nodeName || !*nodeName) {
        setEmpty();
        loadIntoSlot(0, name, shapeFile, skin, 0, -1, detail);
        return;
    }
    if (!mMainInstance) {
        Con::logInfo("Error: Main object not found");
        return;
    }
    S32 parentSlot = 0;
    S32 parentNode = 0;
    for (U32 i = 0; i < SlotCount; ++i) {
        const Slot& candidate = mSlots[i];
        if (!candidate.instance || candidate.name != (parentName ? parentName : "")) {
            continue;
        }
        const S32 node = nodeNamed(candidate.instance->getShape(), nodeName);
        // A parent without the node ends the mount before anything has been unloaded.
        if (node < 0) {
            Con::logInfo("Error: Unable to find node %s", nodeName);
            return;
        }
        parentSlot = S32(i);
        parentNode = node;
    }
    for (Slot& other : mSlots) {
        if (!other.instance) {
            continue;
        }
        // Clears whatever sits on the same node of the same parent, and any object with the new
        // one's name, before a free slot is sought, so a replacement fits even when all slots are
        // taken. The main object's parentNode of -1 never equals a found node, so only its name
        // can match it.
        const bool atNode = other.parentSlot == parentSlot && other.parentNode == parentNode;
        if (atNode || other.name == (name ? name : "")) {
            Con::logInfo("Unloading object %s at %s", other.name.c_str(), nodeName);
            freeSlot(other);
        }
    }
    for (U32 i = 0; i < SlotCount; ++i) {
        if (!mSlots[i].instance) {
            loadIntoSlot(i, name, shapeFile, skin, parentSlot, parentNode, detail);
            return;
        }
    }
    Con::logInfo("Error: Maximum mountable objects reached. Please unMount an object");
}

void GuiObjectView::unMountObject(const char* name, const char* nodeName) {
    // A name takes precedence, and the node name is then used for nothing.
    if (name && *name) {
        const S32 index = slotNamed(name);
        if (index < 0) {
            Con::logInfo("Error: GuiObjectView - Unable to find object %s", name);
            return;
        }
        freeSlot(mSlots[index]);
        Con::logInfo("Unloading object %s", name);
        return;
    }
    // The node is looked up on the main object's shape, so without a main object the result is -1
    // and the call ends in the error below.
    const S32 node = mMainInstance ? nodeNamed(mMainInstance->getShape(), nodeName) : -1;
    for (Slot& slot : mSlots) {
        // The test for node >= 0 matters because the main object's parentNode is -1: a failed
        // lookup would otherwise match and free it.
        if (node >= 0 && slot.instance && slot.parentNode == node) {
            freeSlot(slot);
            Con::logInfo("Unloading object at %s", nodeName);
            return;
        }
    }
    Con::logInfo("Error: GuiObjectView - Unable to find object at %s", nodeName);
}

void GuiObjectView::loadDSQ(const char* objectName, const char* dsqFile) {
    const S32 index = slotNamed(objectName);
    if (index < 0) {
        Con::logInfo("Error: Could not find object %s", objectName);
        return;
    }
    ResourceHandle resource(ResManager::get() ? ResManager::get()->acquire(dsqFile, false, false)
                                              : nullptr);
    auto* file = dynamic_cast<AnimSequences*>(resource.getInstance());
    if (!file) {
        Con::logInfo("Error: Unable to open %s", dsqFile);
        return;
    }
    // The sequences are added to the shape itself and not to the slot, so they are found by
    // setSequence through the shape.
    TSShape* shape = mSlots[index].instance->getShape();
    Vector<AnimSequences*> files;
    files.pushBack(file);
    // Room is reserved first, and the start offsets are read afterwards, from the shape as the
    // reservation left it.
    shape->reserveSequenceKeyframes(files);
    S32 rotOffset = shape->rotStart;
    S32 transOffset = shape->transStart;
    if (!shape->addSequencesFromFile(*file, rotOffset, transOffset)) {
        shape->cancelSequenceImport();
        Con::logError("Load sequence %s failed", dsqFile);
        return;
    }
    Con::logInfo("Loading dsq %s", dsqFile);
}

void GuiObjectView::setSequence(const char* objectName, const char* sequenceName, F32 timeScale) {
    const S32 index = slotNamed(objectName);
    if (index < 0) {
        Con::logInfo("Error: Could not find object %s", objectName);
        return;
    }
    Slot& slot = mSlots[index];
    // Looked up before the running thread is touched, so an unknown sequence name leaves the
    // current animation playing.
    const S32 sequence = sequenceNamed(slot.instance->getShape(), sequenceName);
    if (sequence < 0) {
        Con::logInfo("Error: Could not locate sequence %s", sequenceName);
        return;
    }
    // A slot holds one thread at most; the old one is deleted before its pointer is overwritten.
    if (slot.thread) {
        slot.instance->deleteAnimThread(slot.thread);
    }
    slot.thread = slot.instance->newAnimThread();
    slot.startTimeMs = getAccumulatedTimeMs();
    slot.timeScale = timeScale;
    slot.instance->setThreadPosition(slot.thread, 0.0f);
    slot.instance->setThreadRate(slot.thread, timeScale);
    slot.instance->assignThreadSequence(slot.thread, sequence, 0.0f);
    slot.started = true;
    Con::logInfo("Loading sequence %s", sequenceName);
}

// Looks the object up by id on each call and keeps no pointer, so an object deleted meanwhile
// gives null. An id of 0 means none is attached.
ShapeBase* GuiObjectView::attachedShape() const {
    return mSimObjectId ? dynamic_cast<ShapeBase*>(Sim::lookupObjectById(SimObjectId(mSimObjectId)))
                        : nullptr;
}

// The attached object's instance wins over the main one. With neither the result is null, which
// callers must check.
TSShapeInstance* GuiObjectView::drawnInstance() const {
    ShapeBase* shape = attachedShape();
    if (shape && shape->getShapeInstance()) {
        return shape->getShapeInstance();
    }
    return mMainInstance;
}

void GuiObjectView::setSimObject(S32 id) {
    mSimObjectId = id;
    // The new object may have another radius. Only the limits change here; the distances stay
    // until something clamps them.
    updateDistanceLimits();
}

// A delta of 0 returns to detail 0. With three details and level 1, +5 gives 6, cut to 2, and -4
// gives -3, raised to 0. The lower bound comes last, so a shape without details also ends at 0.
S32 GuiObjectView::changeDetailLevel(S32 delta) {
    mDrawDetail = delta == 0 ? 0 : mDrawDetail + delta;
    TSShapeInstance* drawn = drawnInstance();
    if (drawn) {
        mDrawDetail = std::min(mDrawDetail, drawn->detailCount() - 1);
    }
    mDrawDetail = std::max(mDrawDetail, 0);
    return mDrawDetail;
}

// ---- Camera --------------------------------------------------------------------------------

void GuiObjectView::updateDistanceLimits() {
    TSShapeInstance* drawn = drawnInstance();
    // With nothing to measure, the earlier limits stay in force.
    if (!drawn) {
        return;
    }
    const F32 radius = drawn->getShape()->radius;
    mMinOrbitDist = mOrbitDistMinFactor * radius;
    mMaxOrbitDist = mOrbitDistMaxFactor * radius;
}

// Limits both the target and the current distance, so the glide between them stays inside the
// range as well.
void GuiObjectView::clampDistances() {
    // A maximum below the minimum (a bad factor) yields the minimum, never a crossed clamp.
    const F32 high = std::max(mMinOrbitDist, mMaxOrbitDist);
    mOrbitDistTarget = std::clamp(mOrbitDistTarget, mMinOrbitDist, high);
    mOrbitDist = std::clamp(mOrbitDist, mMinOrbitDist, high);
}

// Only x and z have limits. Each maximum is raised to at least its minimum, because std::clamp
// requires ordered bounds.
void GuiObjectView::clampRotations() {
    mRotation.x = std::clamp(mRotation.x, mCameraXRotMin, std::max(mCameraXRotMin, mCameraXRotMax));
    mRotation.z = std::clamp(mRotation.z, mCameraZRotMin, std::max(mCameraZRotMin, mCameraZRotMax));
}

// Takes a factor of the radius: 0.5 on a radius of 4 gives a minimum of 2. With nothing drawn the
// factor is not stored either.
void GuiObjectView::setOrbitDistMin(F32 factor) {
    TSShapeInstance* drawn = drawnInstance();
    if (!drawn) {
        return;
    }
    mOrbitDistMinFactor = factor;
    mMinOrbitDist = factor * drawn->getShape()->radius;
    clampDistances();
}

void GuiObjectView::setOrbitDistMax(F32 factor) {
    TSShapeInstance* drawn = drawnInstance();
    if (!drawn) {
        return;
    }
    mOrbitDistMaxFactor = factor;
    mMaxOrbitDist = factor * drawn->getShape()->radius;
    // A lower maximum pulls the camera in at once, since the current distance is clamped along
    // with the target.
    clampDistances();
}

// Both values are in radii. Without current only the target moves and queryCamera glides towards
// it; with current the glide starts from that distance.
void GuiObjectView::setOrbitDist(F32 target, const F32* current) {
    TSShapeInstance* drawn = drawnInstance();
    if (!drawn) {
        return;
    }
    const F32 radius = drawn->getShape()->radius;
    mOrbitDistTarget = radius * target;
    if (current) {
        mOrbitDist = radius * *current;
    }
    clampDistances();
}

// Takes degrees, which queryCamera converts. A null current keeps the present angle, so the view
// eases towards the new one.
void GuiObjectView::setFOV(F32 fov, const F32* current) {
    mFov = fov;
    if (current) {
        mCurrentFov = *current;
    }
}

// Adds the angles without limiting them; queryCamera does that before it uses them.
void GuiObjectView::rotateBy(const Point3F& delta) {
    mRotation = mRotation + delta;
    updateSlaves();
}

void GuiObjectView::setRotation(const Point3F& rotation) {
    mRotation = rotation;
    updateSlaves();
}

// Works in distance units, not radii, and a positive delta moves away. Moving distance and target
// by the same amount adds no lag to the zoom.
void GuiObjectView::zoomBy(F32 delta) {
    mOrbitDist += delta;
    mOrbitDistTarget += delta;
    clampDistances();
    updateSlaves();
}

void GuiObjectView::setLightDirection(const Point3F& direction) {
    mLightDirection = direction;
    mLightDirection.normalize();
}

void GuiObjectView::setMouse(bool zoomAllowed, bool rotateAllowed) {
    mZoomAllowed = zoomAllowed;
    mRotateAllowed = rotateAllowed;
}

// Each call advances the smoothing by one step, so it changes state and is more than a query.
// Rotation is limited but not smoothed.
bool GuiObjectView::queryCamera(CameraQuery* query) {
    clampRotations();
    F32 a = frameDecayFactor(mCamSluggishness, 1.0f, 0, nullptr);
    // a is the share of the old value that is kept: 0 jumps to the target, 1 stands still. With
    // 0.75, a distance of 4 and a target of 8, the result is 0.25 * 8 + 0.75 * 4 = 5. The clamp
    // keeps the blend from overshooting.
    a = std::clamp(a, 0.0f, 1.0f);
    mOrbitDist = (1.0f - a) * mOrbitDistTarget + a * mOrbitDist;
    mNudge = mNudgeTarget * (1.0f - a) + mNudge * a;
    mCurrentFov = (1.0f - a) * mFov + a * mCurrentFov;

    Matrix44F yaw;
    Matrix44F pitch;
    MathBackend::eulerToMatrix(Point3F(0.0f, 0.0f, mRotation.z), yaw);
    MathBackend::eulerToMatrix(Point3F(mRotation.x, 0.0f, 0.0f), pitch);
    // Pitch is applied inside the yawed frame; the other order would tilt the horizon as the view
    // turns.
    yaw.postMultiply(pitch);
    mCameraMatrix = yaw;
    Point3F forward;
    mCameraMatrix.getColumn(1, forward);
    // Column 1 is the viewing direction, so the camera sits behind the centre along it. Unrotated,
    // with the centre at (0, 0, 1) and a distance of 5, it stands at (0, -5, 1).
    mCameraPos = mOrbitCentre - forward * mOrbitDist;
    // The position is written last because the assignment from yaw replaced the whole matrix.
    mCameraMatrix.setColumn(3, mCameraPos);

    query->nearPlane = NearPlane;
    query->farPlane = FarPlane;
    // The field is in degrees and the query takes radians: 90 becomes about 1.571.
    query->fov = mCurrentFov * Math::Pi / 180.0f;
    query->cameraMatrix = mCameraMatrix;
    return true;
}

Matrix44F GuiObjectView::objectTransform() const {
    Matrix44F transform;
    transform.initIdentityOrZero(true);
    ShapeBase* shape = attachedShape();
    if (!shape) {
        // Without an attached object the nudge is a plain offset in model units, and the model
        // moves the opposite way.
        transform.setColumn(3, Point3F(-mNudge.x, -mNudge.y, -mNudge.z));
        return transform;
    }
    const Box3F& box = shape->getObjBox();
    const Point3F& scale = shape->getScale();
    const Point3F size = box.max - box.min;
    const Point3F centre = (box.max + box.min) * 0.5f;
    // Here the nudge counts half box sizes from the centre, so 1 reaches the box's upper face and
    // -1 its lower. For z from 0 to 2 and a nudge of 0.5 the point is 1 + 2 * 0.5 * 0.5 = 1.5; at
    // scale 2 the model shifts by -3.
    const Point3F p(centre.x + size.x * mNudge.x * 0.5f, centre.y + size.y * mNudge.y * 0.5f,
                    centre.z + size.z * mNudge.z * 0.5f);
    transform(0, 0) = scale.x;
    transform(1, 1) = scale.y;
    transform(2, 2) = scale.z;
    // The point lands on the origin after the scale.
    transform.setColumn(3, Point3F(-p.x * scale.x, -p.y * scale.y, -p.z * scale.z));
    return transform;
}

// ---- Slaves --------------------------------------------------------------------------------

void GuiObjectView::updateSlaves() {
    for (S32 id : mSlaves) {
        if (auto* slave = dynamic_cast<GuiObjectView*>(Sim::lookupObjectById(SimObjectId(id)))) {
            // Written straight into the slave, without a call to its setRotation, so the slave's
            // own slaves are not updated from here. Ids that no longer name a view are skipped.
            slave->mRotation = mRotation;
        }
    }
}

void GuiObjectView::makeSlaveOf(S32 masterId) {
    if (mMasterId) {
        SimObject* old = Sim::lookupObjectById(SimObjectId(mMasterId));
        auto* master = dynamic_cast<GuiObjectView*>(old);
        // An id that now names some other kind of object stops the call before anything changes.
        // An id that names nothing is let through, as there is no list left to clean.
        if (old && !master) {
            Con::logErrorIn(Con::LogSystem::Gui,
                            "GuiObjectView::makeSlaveOf(): HAS non GuiObjectView: %d, class %s",
                            mMasterId, old->getClassRep()->className());
            return;
        }
        if (master) {
            const S32 index = master->mSlaves.indexOf(S32(getId()));
            if (index >= 0) {
                master->mSlaves.eraseAt(U32(index));
            }
        }
    }
    if (masterId) {
        auto* master = dynamic_cast<GuiObjectView*>(Sim::lookupObjectById(SimObjectId(masterId)));
        if (!master) {
            Con::logErrorIn(Con::LogSystem::Gui,
                            "GuiObjectView::makeSlaveOf(): got non GuiObjectView: %d", masterId);
            return;
        }
        // Keeps each id in the list once, so that the single eraseAt above removes it completely.
        if (!master->mSlaves.contains(S32(getId()))) {
            master->mSlaves.pushBack(S32(getId()));
        }
        // Takes the master's rotation at once; otherwise the two would differ until the master
        // next moved.
        mRotation = master->mRotation;
    }
    mMasterId = masterId;
}

void GuiObjectView::setSkus(const char* list) {
    mSkus = readWholeNumbers(list);
}

std::string GuiObjectView::getSkus() const {
    std::string text;
    for (S32 sku : mSkus) {
        // The separator goes before each number but the first, so 3, 7 and 12 give "3 7 12" with
        // no space at the end.
        text += (text.empty() ? "" : " ") + std::to_string(sku);
    }
    return text;
}

// ---- Life ----------------------------------------------------------------------------------

void GuiObjectView::onGroupAdd() {
    Parent::onGroupAdd();
    // The factors may have been written through the fields, which leave the absolute limits alone.
    updateDistanceLimits();
}

bool GuiObjectView::onWake() {
    if (!Parent::onWake()) {
        return false;
    }
    // The limits may have moved without the distances being clamped, as after setSimObject, so
    // this is made good before the view is shown.
    clampDistances();
    return true;
}

// ---- Mouse ---------------------------------------------------------------------------------

bool GuiObjectView::pressMouse(const GuiEvent& event, S32 function) {
    if (!mActive || !mVisible || !mAwake) {
        return false;
    }
    // A function that is switched off refuses the press without capturing the mouse. MouseNoop
    // passes and captures, but the drag handler then ignores it.
    if ((function == MouseZoom && !mZoomAllowed) || (function == MouseRotate && !mRotateAllowed)) {
        return false;
    }
    mMouseMode = function;
    mPressPoint = event.mousePoint;
    // Both points start equal, so a release without a drag measures a distance of 0.
    mLastPoint = event.mousePoint;
    captureMouse();
    return true;
}

void GuiObjectView::onMouseDown(const GuiEvent& event) {
    pressMouse(event, mLeftMouseFunc);
}

void GuiObjectView::onRightMouseDown(const GuiEvent& event) {
    pressMouse(event, mRightMouseFunc);
}

void GuiObjectView::onMouseDragged(const GuiEvent& event) {
    if (!mActive || !mVisible || !mAwake || mMouseMode == MouseNoop) {
        return;
    }
    // Measured from the press point, not the last one. With a threshold of 25, moving by (3, 3)
    // gives 18 and is ignored, and (4, 4) gives 32 and counts. mLastPoint stays put meanwhile, so
    // the first accepted drag covers the whole way from the press.
    if (squaredDistance(event.mousePoint, mPressPoint) < F32(mMouseDragThresh)) {
        return;
    }
    const F32 dx = F32(event.mousePoint.x - mLastPoint.x);
    const F32 dy = F32(event.mousePoint.y - mLastPoint.y);
    mLastPoint = event.mousePoint;
    if (mMouseMode == MouseZoom) {
        // Distance and target move together, so a drag zooms without lag; dragging down moves the
        // camera away.
        mOrbitDist += dy * DragScale;
        mOrbitDistTarget += dy * DragScale;
        clampDistances();
    } else if (mMouseMode == MouseRotate) {
        // Vertical movement pitches and horizontal movement yaws. The limits are applied later, in
        // queryCamera.
        mRotation.x += dy * DragScale;
        mRotation.z += dx * DragScale;
    }
    updateSlaves();
}

void GuiObjectView::onRightMouseDragged(const GuiEvent& event) {
    onMouseDragged(event);
}

void GuiObjectView::releaseMode(bool left) {
    if (!mActive || !mVisible || !mAwake) {
        return;
    }
    releaseMouse();
    const bool wasPressed = mMouseMode != MouseNoop;
    // Cleared before script is called, so the callback finds no press in progress.
    mMouseMode = MouseNoop;
    // mLastPoint moves only with accepted drags, so this holds when none took place. A threshold
    // of 0 rules clicks out, as 0 < 0 is false. Only the left button reports them.
    if (left && wasPressed && squaredDistance(mLastPoint, mPressPoint) < F32(mMouseDragThresh)) {
        Con::executeObjectMethod(this, 1, "onMouseClick");
    }
}

void GuiObjectView::onMouseUp(const GuiEvent&) {
    releaseMode(true);
}

void GuiObjectView::onRightMouseUp(const GuiEvent&) {
    releaseMode(false);
}

bool GuiObjectView::onWheelUp(const GuiEvent& event) {
    if (!mConsumeMouseWheel) {
        // When the wheel is not consumed the event goes to the base class, provided this control
        // has a parent; otherwise it is reported as unhandled.
        return getParent() ? Parent::onWheelUp(event) : false;
    }
    zoomBy(-mMouseWheelSpeed);
    return true;
}

bool GuiObjectView::onWheelDown(const GuiEvent& event) {
    if (!mConsumeMouseWheel) {
        return getParent() ? Parent::onWheelDown(event) : false;
    }
    // The opposite sign to onWheelUp: wheel down moves the camera away.
    zoomBy(mMouseWheelSpeed);
    return true;
}

// ---- Drawing -------------------------------------------------------------------------------

void GuiObjectView::render(const Point2I& offset, const RectI& updateRect) {
    GuiControlProfile* profile = getProfile();
    if (profile && profile->opaque) {
        Draw2D::solidRect(updateRect, profile->fillColor);
    }
    if (auto* avatar = dynamic_cast<Player*>(attachedShape())) {
        // An empty mSkus means the avatar's own list, which is copied before applySkuList can
        // change it. This comes before Parent::render so that the choice is in place when drawing
        // starts.
        const Vector<S32> own = avatar->activeSKUs();
        avatar->applySkuList(mSkus.empty() ? own : mSkus, false);
    }
    Parent::render(offset, updateRect);
    // Comes last so that the frame lies on top of the fill and the parent's drawing.
    if (profile && profile->border) {
        Draw2D::frameRect(updateRect, profile->borderColor);
    }
}

// Draws opaque parts first and translucent ones second, so that these blend over finished
// surfaces. Expects the modelview matrix to be selected, as drawWorld does, and leaves it as it
// found it.
void GuiObjectView::drawLit(TSShapeInstance* instance) {
    glPushMatrix();
    ViewGL::multiplyCurrentMatrix(objectTransform());
    TSShapeInstance::renderOpaqueOnly = true;
    TSShapeInstance::renderTranslucentOnly = false;
    instance->renderDetail(mDrawDetail, 1.0f, nullptr);
    if (instance->anyTranslucentInFirstDetail()) {
        TSShapeInstance::renderOpaqueOnly = false;
        TSShapeInstance::renderTranslucentOnly = true;
        instance->renderDetail(mDrawDetail, 1.0f, nullptr);
    }
    // The two flags are static and shared by all instances; left set, they would make later
    // drawing elsewhere skip parts.
    TSShapeInstance::renderOpaqueOnly = false;
    TSShapeInstance::renderTranslucentOnly = false;
    glPopMatrix();
}

void GuiObjectView::drawWorld(const RectI& updateRect) {
    TSShapeInstance* instance = drawnInstance();
    if (!instance) {
        return;
    }
    // Clears depth but not colour: what is already on screen stays as the background and cannot
    // hide the model.
    glClear(GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    TSShapeInstance::prepareFogTexture(0.0f, ColorF(0.0f, 0.0f, 0.0f, 1.0f));

    LightManager* lights = gClientSceneGraph ? gClientSceneGraph->getLightManager() : nullptr;
    // Remembered so that the light limit can be put back after the draw.
    const U32 slotsBefore = lights ? lights->maxGLLights() : 0;
    if (mToonShading) {
        ShapeBase* shape = attachedShape();
        instance->setToonEdgeColor(0.0f, 0.0f, 0.0f, 1.0f);
        // The last argument follows the camera: at an orbit distance of 6 it is 3.
        instance->setToonShading(true, ToonOutlineMode, mTodiDadoWidth, mOrbitDist * 0.5f);
        instance->setToonFillColor(
            mLightColor.red * ToonFillShare, mLightColor.green * ToonFillShare,
            mLightColor.blue * ToonFillShare, mLightColor.alpha * ToonFillShare);
        Matrix44F facing;
        mOrientationFromDirection(facing, mLightDirection);
        Matrix44F textureMatrix = objectTransform();
        // Combines the object's transform with a frame facing along the light, so the toon texture
        // follows both.
        textureMatrix.postMultiply(facing);
        instance->setToonTexture(shape ? shape->toonLightMap() : TextureHandle(), textureMatrix);
        instance->clearOverrideTexture();
    } else {
        glEnable(GL_LIGHTING);
        if (lights) {
            // Rebuilt for each draw because position and radius depend on the nudge and the orbit
            // limit. With a maximum distance of 10 the light sits at height 2 with a radius of 10.
            mLights[0] = LightDescription();
            mLights[0].type = LightDescription::Point;
            mLights[0].position.set(mNudge.x, mNudge.y, 0.2f * mMaxOrbitDist);
            mLights[0].radius = mMaxOrbitDist;
            mLights[0].direction.set(0.5f, 0.5f, -0.1f);
            mLights[0].direction.normalize();
            mLights[0].color = ColorF(0.6f, 0.1f, 0.0f, 1.0f);
            mLights[1] = LightDescription();
            mLights[1].type = LightDescription::Vector;
            mLights[1].direction.set(-0.5f, 0.5f, -0.1f);
            mLights[1].direction.normalize();
            mLights[1].color = ColorF(0.0f, 0.6f, 0.9f, 1.0f);
            lights->setMaxGLLights(2);
            // The manager is handed pointers to members of this view, which is why both lights are
            // removed again after the draw.
            lights->submitLight(&mLights[0]);
            lights->submitLight(&mLights[1]);
            lights->installGLLightsForBox(
                Box3F(Point3F(-1.0f, -1.0f, -1.0f), Point3F(1.0f, 1.0f, 1.0f)));
        }
    }

    drawLit(instance);

    if (mToonShading) {
        // The toon state sits on the instance, which may belong to the attached world object, so
        // it must not outlast this draw.
        instance->setToonShading(false, TSShapeInstance::ToonNone, ToonRestWidth, ToonRestScale);
    } else {
        if (lights) {
            // Undoes the setup: the lights leave GL, then the manager's list, and the old limit
            // returns last.
            lights->uninstallGLLights();
            lights->removeLight(&mLights[0]);
            lights->removeLight(&mLights[1]);
            lights->setMaxGLLights(slotsBefore);
        }
        glDisable(GL_LIGHTING);
    }
    // Sets fixed values and does not restore saved ones: culling is on and depth testing off
    // afterwards, whatever they were before.
    glEnable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    Draw2D::setViewArea(updateRect);
}

// ---- Script methods ------------------------------------------------------------------------

ConsoleMethod(GuiObjectView, setLightDirection, bool, 3, 3, "") {
    object->setLightDirection(readPoint(argv[2]));
    return true;
}

ConsoleMethod(GuiObjectView, setLightColor, bool, 3, 3, "") {
    const Point3F rgb = readPoint(argv[2]);
    // Script gives three components; alpha is fixed at 1.
    object->setLightColor(ColorF(rgb.x, rgb.y, rgb.z, 1.0f));
    return true;
}

ConsoleMethod(GuiObjectView, setMouse, void, 4, 4, "") {
    object->setMouse(stringToBool(argv[2]), stringToBool(argv[3]));
}

ConsoleMethod(GuiObjectView, setObject, void, 6, 6, "") {
    object->setObject(argv[2], argv[3], argv[4], stringToInt(argv[5]));
}

ConsoleMethod(GuiObjectView, mountObject, void, 8, 8, "") {
    // An empty argv[6], the node name, replaces the main object instead of mounting on it.
    object->mountObject(argv[2], argv[3], argv[4], argv[5], argv[6], stringToInt(argv[7]));
}

ConsoleMethod(GuiObjectView, unMountObject, void, 4, 4, "") {
    object->unMountObject(argv[2], argv[3]);
}

ConsoleMethod(GuiObjectView, setEmpty, void, 2, 2, "") {
    object->setEmpty();
}

ConsoleMethod(GuiObjectView, loadDSQ, void, 4, 4, "") {
    object->loadDSQ(argv[2], argv[3]);
}

ConsoleMethod(GuiObjectView, setSequence, void, 5, 5, "") {
    object->setSequence(argv[2], argv[3], stringToFloat(argv[4]));
}

ConsoleMethod(GuiObjectView, setSimObject, void, 3, 3, "") {
    object->setSimObject(stringToInt(argv[2]));
}

ConsoleMethod(GuiObjectView, changeDetailLevel, S32, 3, 3, "") {
    return object->changeDetailLevel(stringToInt(argv[2]));
}

ConsoleMethod(GuiObjectView, setOrbitDistMin, void, 3, 3, "") {
    object->setOrbitDistMin(stringToFloat(argv[2]));
}

ConsoleMethod(GuiObjectView, setOrbitDistMax, void, 3, 3, "") {
    object->setOrbitDistMax(stringToFloat(argv[2]));
}

ConsoleMethod(GuiObjectView, setOrbitDist, void, 3, 4, "") {
    const F32 current = argc > 3 ? stringToFloat(argv[3]) : 0.0f;
    // argv[2] is the first real argument, so argc > 3 means the optional current distance was
    // given. The pointer to the local is used only during the call.
    object->setOrbitDist(stringToFloat(argv[2]), argc > 3 ? &current : nullptr);
}

ConsoleMethod(GuiObjectView, getOrbitDist, F32, 2, 2, "") {
    return object->getOrbitDist();
}

ConsoleMethod(GuiObjectView, setFOV, void, 3, 4, "") {
    const F32 current = argc > 3 ? stringToFloat(argv[3]) : 0.0f;
    object->setFOV(stringToFloat(argv[2]), argc > 3 ? &current : nullptr);
}

ConsoleMethod(GuiObjectView, setLookAtNudge, void, 3, 3, "") {
    object->setLookAtNudge(readPoint(argv[2]));
}

ConsoleMethod(GuiObjectView, rotateBy, void, 5, 5, "") {
    // Three separate arguments in radians, unlike setLightDirection, which reads one string of
    // three numbers.
    object->rotateBy(
        Point3F(stringToFloat(argv[2]), stringToFloat(argv[3]), stringToFloat(argv[4])));
}

ConsoleMethod(GuiObjectView, setRotation, void, 5, 5, "") {
    object->setRotation(
        Point3F(stringToFloat(argv[2]), stringToFloat(argv[3]), stringToFloat(argv[4])));
}

ConsoleMethod(GuiObjectView, zoomBy, void, 3, 3, "") {
    object->zoomBy(stringToFloat(argv[2]));
}

ConsoleMethod(GuiObjectView, makeSlaveOf, void, 3, 3, "") {
    auto* master = dynamic_cast<GuiObjectView*>(Sim::lookupObject(argv[2]));
    // A name that finds no view does nothing, so the present master stays.
    if (master) {
        object->makeSlaveOf(S32(master->getId()));
    }
}

ConsoleMethod(GuiObjectView, setSkus, void, 3, 3, "") {
    object->setSkus(argv[2]);
}

ConsoleMethod(GuiObjectView, getSkus, const char*, 2, 2, "") {
    const std::string text = object->getSkus();
    // text ends with this call, so the result is copied out first; the + 1 takes the terminator
    // along.
    return Con::copyToReturnText(text.c_str(), U32(text.size() + 1));
}
