// SceneObject's fields, script methods and the two custom-space editor functions.
#include "sim/sceneObject.h"

#include "console/callStack.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "console/formatFunctions.h"
#include "console/sim.h"
#include "console/simGroup.h"
#include "console/simSet.h"
#include "console/stringStack.h"
#include "core/log.h"
#include "math/mQuat.h"
#include "math/mathBackend.h"
#include "math/mathFunctionText.h"
#include "math/mathTypes.h"
#include "platform/platformString.h"

#include <cmath>

// Opens SceneObject to script: it registers the editable fields and one preference, then binds
// methods for transforms, boxes, selection, the network mask and inventory data. Most methods
// parse their text arguments, call the object and hand the result back as text. The transform
// methods share one matrix layout, with the right, forward and up axes in columns 0 to 2 and the
// position in column 3. Two free functions at the end walk the object tree and notify the objects
// they visit that the custom-space editor was switched on or off.
bool SceneObject::smShowSelected = false;

namespace {
constexpr U32 MaskTextSize = 64;
constexpr U32 CallStackTextSize = 1024;

// The space-value fields read "1" when set and the empty text when clear.
const char* setOrEmpty(ConsoleObject* object, const char* data) {
    // Only the first character counts, so data must not be null, while an empty text reads as
    // clear.
    return data[0] == '1' ? "1" : "";
}

// Six numbers, the minimum corner before the maximum. The text lives in the console's return
// buffer because a local array would be gone when the caller reads it.
const char* boxText(const Box3F& box) {
    char* text = Con::allocReturnString(MathText::ResultSize);
    formatBuffer(text, MathText::ResultSize, "%g %g %g %g %g %g", box.min.x, box.min.y, box.min.z,
                 box.max.x, box.max.y, box.max.z);
    return text;
}

// The rotation part of a transform, translation cleared.
Matrix44F rotationOf(const Matrix44F& transform) {
    Matrix44F rotation = transform;
    rotation.setColumn(3, Point3F());
    return rotation;
}

// m's rotation applied to the point and the rotation of given: the text of the result.
const char* carriedTransformText(const Matrix44F& rotation, const Point3F& point,
                                 const Matrix44F& given) {
    Matrix44F carried;
    // Both factors are free of translation, so the product is a pure rotation and the point can
    // simply be written into column 3 afterwards.
    MathBackend::matrixMultiply(rotation, rotationOf(given), carried);
    carried.setColumn(3, point);
    return MathText::transformText(carried);
}

// Some unit axis far from parallel to direction: the one direction has least of.
Point3F leastAlignedAxis(const Point3F& direction) {
    const F32 ax = std::fabs(direction.x);
    const F32 ay = std::fabs(direction.y);
    const F32 az = std::fabs(direction.z);
    // Ties go to x first, then y: (0.1, 0.9, 0.4) gives the x axis. The smallest part of a unit
    // vector is at most about 0.577, so the chosen axis can never pass the parallel test against
    // it.
    if (ax <= ay && ax <= az) {
        return {1.0f, 0.0f, 0.0f};
    }
    return ay <= az ? Point3F(0.0f, 1.0f, 0.0f) : Point3F(0.0f, 0.0f, 1.0f);
}

// The buffer must hold CallStackTextSize characters; its real size is not passed in.
const char* callStackText(char* buffer) {
    return Con::getCallStackString(-1, buffer, CallStackTextSize);
}

// Null stands for both an unknown object and one of another class. The class test has to come
// before the static_cast, which checks nothing itself.
SceneObject* findSceneObject(const char* text) {
    SimObject* object = Sim::lookupObject(text);
    return object && object->isClassSceneObject() ? static_cast<SceneObject*>(object) : nullptr;
}

// Both vectors must be of unit length, as the dot product is then the cosine of the angle between
// them. The absolute value makes opposite directions count as parallel too; 0.9999 corresponds to
// about 0.8 degrees.
bool parallel(const Point3F& a, const Point3F& b) {
    return std::fabs(mDot(a, b)) > 0.9999f;
}
} // namespace

void SceneObject::registerFields() {
    Parent::registerFields();
    beginFieldGroup("Transform");
    // Position and rotation share the offset of one matrix; the field type decides which part of
    // it is meant.
    declareScalarField("position", TypeMatrixPosition, Offset(mObjToWorld, SceneObject));
    declareScalarField("rotation", TypeMatrixRotation, Offset(mObjToWorld, SceneObject));
    declareScalarField("scale", TypePoint3F, Offset(mObjScale, SceneObject));
    endFieldGroup("Transform");
    beginFieldGroup("SpaceValues");
    declareAccessorField("isSpaceUsable", TypeBool, Offset(mIsSpaceUsable, SceneObject), nullptr,
                         setOrEmpty, "This object is to remain usable within a personal space");
    declareAccessorField("simpleCollision", TypeBool, Offset(mSimpleCollision, SceneObject),
                         nullptr, setOrEmpty,
                         "This object uses simple collision for certain raycasts.");
    endFieldGroup("SpaceValues");
}

void SceneObject::registerGlobals() {
    Parent::registerGlobals();
    // The variable is bound to the static member itself, so script and engine code work on the
    // same storage.
    Con::bindNativeVariable("UserPref::Spaces::ShowSelected", TypeBool, &smShowSelected);
}

// ---- Transforms --------------------------------------------------------------------------

ConsoleMethod(SceneObject, getTransform, const char*, 2, 2, "obj.getTransform()") {
    return MathText::transformText(object->getTransform());
}

ConsoleMethod(SceneObject, getWorldTransform, const char*, 2, 2, "obj.getWorldTransform()") {
    return MathText::transformText(object->getWorldTransform());
}

ConsoleMethod(SceneObject, getPosition, const char*, 2, 2, "obj.getPosition()") {
    return MathText::pointText(object->getPosition());
}

ConsoleMethod(SceneObject, getForwardVector, const char*, 2, 2, "obj.getForwardVector()") {
    Point3F forward;
    object->getTransform().getColumn(1, forward);
    return MathText::pointText(forward);
}

// Builds three perpendicular unit axes from the forward vector and the optional up vector.
// Unusable input is logged and replaced by a default, so the object always receives a new
// orientation.
ConsoleMethod(SceneObject, setForwardVector, void, 3, 4, "obj.setForwardVector(forward [, up])") {
    char stack[CallStackTextSize];
    Point3F forward = MathText::readPoint3F(argv[2]);
    // A squared length below 1e-6 means a length below 0.001, too short to normalise into a
    // dependable direction.
    if (forward.lengthSquared() < 1e-6f) {
        Con::logWarning("SceneObject::setForwardVector() - degenerate forward vector:%s (up: %s) "
                        "- %s",
                        argv[2], argc > 3 ? argv[3] : "default", callStackText(stack));
        forward.set(0.0f, 1.0f, 0.0f);
    } else {
        forward.normalize();
    }
    Point3F up(0.0f, 0.0f, 1.0f);
    if (argc > 3) {
        up = MathText::readPoint3F(argv[3]);
        if (up.lengthSquared() < 1e-6f) {
            Con::logWarning("SceneObject::setForwardVector() - degenerate up vector - too small. "
                            "- %s",
                            callStackText(stack));
            up.set(0.0f, 0.0f, 1.0f);
        } else {
            up.normalize();
        }
    }
    // The cross product of parallel vectors is zero, which would leave no right axis. This also
    // catches a forward vector along z when the default up is in use.
    if (parallel(forward, up)) {
        Con::logWarning("SceneObject::setForwardVector() - degenerate up vector - same as forward");
        // Shuffling the components usually turns the vector away: (0, 0, 1) becomes (0, 1, 0).
        up.set(-up.y, up.z, up.x);
        // The turned vector can still be parallel (for up along (1, 1, -1)).
        if (parallel(forward, up)) {
            up = leastAlignedAxis(forward);
        }
    }
    Point3F right;
    mCrossProduct(forward, up, right);
    // Needed because the cross product of two unit vectors that are not perpendicular is shorter
    // than 1.
    right.normalize();
    Point3F newUp;
    // Up is computed again, since the given one may lean towards forward. Forward (0, 1, 0) and up
    // (0, 1, 1) normalised give right (1, 0, 0) and a new up of (0, 0, 1).
    mCrossProduct(right, forward, newUp);
    // Starting from the current transform keeps the position in column 3.
    Matrix44F transform = object->getTransform();
    transform.setColumn(0, right);
    transform.setColumn(1, forward);
    transform.setColumn(2, newUp);
    object->setTransform(transform);
}

ConsoleMethod(SceneObject, setTransform, void, 3, 3, "obj.setTransform(\"x y z ax ay az angle\")") {
    object->setTransform(MathText::readTransform(argv[2]));
}

// Takes the object's position off first and then applies only the rotation of the world transform.
// For an unrotated object at (10, 0, 0), a given position of (12, 0, 0) becomes (2, 0, 0). Scale
// is not applied by any step here.
ConsoleMethod(SceneObject, worldToLocal, const char*, 3, 3, "obj.worldToLocal(transform)") {
    const Matrix44F given = MathText::readTransform(argv[2]);
    Point3F position;
    given.getColumn(3, position);
    // The translation has to go, as the subtraction below already accounts for the object's
    // position.
    const Matrix44F rotation = rotationOf(object->getWorldTransform());
    Point3F local;
    rotation.transformPointTo(position - object->getPosition(), local);
    return carriedTransformText(rotation, local, given);
}

// Runs the steps of worldToLocal backwards, rotating first and adding the object's position last.
// With the same unrotated object at (10, 0, 0), (2, 0, 0) returns to (12, 0, 0).
ConsoleMethod(SceneObject, localToWorld, const char*, 3, 3, "obj.localToWorld(transform)") {
    const Matrix44F given = MathText::readTransform(argv[2]);
    Point3F position;
    given.getColumn(3, position);
    const Matrix44F rotation = rotationOf(object->getTransform());
    Point3F world;
    rotation.transformPointTo(position, world);
    return carriedTransformText(rotation, world + object->getPosition(), given);
}

// Turns the object around a world-space pivot, changing both its orientation and its position. A
// ghost is left as it is, and so is an object given a rotation of fewer than three numbers.
ConsoleMethod(SceneObject, rotateAboutPoint, void, 4, 4, "obj.rotateAboutPoint(rotation, pivot)") {
    if (object->isGhost()) {
        return;
    }
    F32 values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // The number of values read picks the form: four are an axis and an angle, three are Euler
    // angles. The angles are passed on without any conversion of units.
    const S32 count =
        scanString(argv[2], "%f %f %f %f", &values[0], &values[1], &values[2], &values[3]);
    Matrix44F rotation;
    if (count == 4) {
        Point3F axis(values[0], values[1], values[2]);
        axis.normalize();
        AngleAxis4F(axis, values[3]).toMatrix(rotation);
    } else if (count == 3) {
        MathBackend::eulerToMatrix(Point3F(values[0], values[1], values[2]), rotation);
    } else {
        return;
    }
    const Point3F pivot = MathText::readPoint3F(argv[3]);
    Point3F offset;
    // The vector from pivot to object, expressed in the object's own axes, because the matrices
    // below are multiplied on the right of its transform.
    rotationOf(object->getWorldTransform()).transformPointTo(object->getPosition() - pivot, offset);
    Matrix44F toPivot;
    // Only column 3 is set here, which counts on a new Matrix44F being the identity.
    toPivot.setColumn(3, -offset);
    Matrix44F fromPivot;
    fromPivot.setColumn(3, offset);
    Matrix44F step;
    Matrix44F turned;
    // The three products move the origin to the pivot, rotate there and move back out by the same
    // offset. An unrotated object at (3, 0, 0) with pivot (1, 0, 0) has offset (2, 0, 0); its
    // origin goes to (1, 0, 0), and after a half turn about z it ends at (-1, 0, 0). Changing the
    // order would turn it about another point.
    MathBackend::matrixMultiply(object->getTransform(), toPivot, step);
    MathBackend::matrixMultiply(step, rotation, turned);
    MathBackend::matrixMultiply(turned, fromPivot, step);
    object->setTransform(step);
    object->setScale(object->getScale());
}

ConsoleMethod(SceneObject, getScale, const char*, 2, 2, "obj.getScale()") {
    return MathText::pointText(object->getScale());
}

ConsoleMethod(SceneObject, setScale, void, 3, 3, "obj.setScale(\"x y z\")") {
    object->setScale(MathText::readPoint3F(argv[2]));
}

// ---- Boxes -------------------------------------------------------------------------------

ConsoleMethod(SceneObject, getWorldBox, const char*, 2, 2, "obj.getWorldBox()") {
    return boxText(object->getWorldBox());
}

ConsoleMethod(SceneObject, getWorldBoxCenter, const char*, 2, 2, "obj.getWorldBoxCenter()") {
    return MathText::pointText(object->getWorldBox().center());
}

ConsoleMethod(SceneObject, getObjectBox, const char*, 2, 2, "obj.getObjectBox()") {
    return boxText(object->getObjBox());
}

ConsoleMethod(SceneObject, getObjectBoxScaled, const char*, 2, 2, "obj.getObjectBoxScaled()") {
    return boxText(object->getScaledObjBox());
}

ConsoleMethod(SceneObject, objBoxContainsPoint, bool, 3, 3, "obj.objBoxContainsPoint(\"x y z\")") {
    Point3F local;
    // The test is made in object space, where the box stays aligned to the axes however the object
    // is turned; the box used is the scaled one.
    object->getWorldTransform().transformPointTo(MathText::readPoint3F(argv[2]), local);
    return object->getScaledObjBox().containsPoint(local);
}

ConsoleMethod(SceneObject, objBoxesOverlap, bool, 3, 3, "obj.objBoxesOverlap(other)") {
    SceneObject* other = findSceneObject(argv[2]);
    // An unknown object gives the same answer as boxes that do not overlap, so the log entry is
    // the only sign of the difference.
    if (!other) {
        char stack[CallStackTextSize];
        Con::logWarning("%s - unable to find object %s", callStackText(stack), argv[2]);
        return false;
    }
    return object->objBoxesOverlap(*other);
}

ConsoleMethod(SceneObject, hasCollisionGeometry, bool, 2, 2, "obj.hasCollisionGeometry()") {
    return object->hasCollisionGeometry();
}

// ---- Selection, network mask and dynamic content ------------------------------------------

ConsoleMethod(SceneObject, SetHighlighted, void, 3, 3, "obj.SetHighlighted(value)") {
    // Parsed as an integer and not as a bool, so values other than 0 and 1 pass through.
    // sampleSceneLighting treats any non-zero highlight as on.
    object->setHighlighted(stringToInt(argv[2]));
}

ConsoleMethod(SceneObject, GetHighlighted, S32, 2, 2, "obj.GetHighlighted()") {
    return object->getHighlighted();
}

ConsoleMethod(SceneObject, SetSelected, void, 3, 3, "obj.SetSelected(value)") {
    object->setSelected(stringToInt(argv[2]));
}

ConsoleMethod(SceneObject, GetSelected, S32, 2, 2, "obj.GetSelected()") {
    return object->getSelected();
}

ConsoleMethod(SceneObject, NextFreeMask, const char*, 2, 3, "obj.NextFreeMask([format])") {
    char* text = Con::allocReturnString(MaskTextSize);
    const S32 mask = S32(object->nextFreeMask());
    // A script format is honoured only when it prints this one integer and nothing else.
    if (argc > 2 &&
        Con::formatScriptInt(text, MaskTextSize, argv[2], mask) == Con::ScriptFormatResult::Done) {
        return text;
    }
    // The default is eight hex digits, so a mask of 16 reads 0x00000010. It is written from the
    // start of the buffer, over anything a rejected script format left there.
    formatBuffer(text, MaskTextSize, "0x%08X", U32(mask));
    return text;
}

ConsoleMethod(SceneObject, getDCObject, S32, 2, 2, "obj.getDCObject()") {
    return S32(object->dcObjectId());
}

ConsoleMethod(SceneObject, getIsDC, bool, 2, 2, "obj.getIsDC()") {
    return object->isDynamicContent();
}

// ---- Inventory nugget --------------------------------------------------------------------

ConsoleMethod(SceneObject, getInventoryNuggetID, S32, 2, 2, "obj.getInventoryNuggetID()") {
    return object->getInventoryNuggetID();
}

ConsoleMethod(SceneObject, setInventoryNuggetID, void, 3, 3, "obj.setInventoryNuggetID(id)") {
    object->setInventoryNuggetID(stringToInt(argv[2]));
}

ConsoleMethod(SceneObject, getInventoryNuggetSKU, S32, 2, 2, "obj.getInventoryNuggetSKU()") {
    return object->getInventoryNuggetSKU();
}

ConsoleMethod(SceneObject, setInventoryNuggetSKU, void, 3, 3, "obj.setInventoryNuggetSKU(sku)") {
    object->setInventoryNuggetSKU(stringToInt(argv[2]));
}

ConsoleMethod(SceneObject, getInventoryNuggetIsOwned, bool, 2, 2,
              "obj.getInventoryNuggetIsOwned()") {
    return object->getInventoryNuggetIsOwned();
}

ConsoleMethod(SceneObject, setInventoryNuggetIsOwned, void, 3, 3,
              "obj.setInventoryNuggetIsOwned(owned)") {
    // Any non-zero number counts as owned; the text is read as an integer first.
    object->setInventoryNuggetIsOwned(stringToInt(argv[2]) != 0);
}

ConsoleMethod(SceneObject, getInventoryNuggetFreeRotate, bool, 2, 2,
              "obj.getInventoryNuggetFreeRotate()") {
    return object->getInventoryNuggetFreeRotate();
}

ConsoleMethod(SceneObject, setInventoryNuggetFreeRotate, void, 3, 3,
              "obj.setInventoryNuggetFreeRotate(on)") {
    object->setInventoryNuggetFreeRotate(stringToInt(argv[2]) != 0);
}

// ---- Custom-space editor -----------------------------------------------------------------

namespace {
// Every object of the tree, depth first from the root group, descending into groups.
void forEachObjectInTree(void (*visit)(SimObject* object)) {
    SimGroup* root = Sim::rootGroup();
    if (!root) {
        return;
    }
    // The visit runs before the iterator advances, so it must not delete the object it is given.
    for (SimSetTreeIterator it(root); it.current(); it.advanceGroupsOnly()) {
        visit(it.current());
    }
}
} // namespace

ConsoleFunction(onCustomSpaceEditorEnable, void, 1, 1, "onCustomSpaceEditorEnable()") {
    // The lambda must capture nothing, since only then does it convert to the plain function
    // pointer that forEachObjectInTree takes.
    forEachObjectInTree([](SimObject* object) { object->onCustomSpaceEditorEnable(); });
}

ConsoleFunction(onCustomSpaceEditorDisable, void, 1, 1, "onCustomSpaceEditorDisable()") {
    forEachObjectInTree([](SimObject* object) { object->onCustomSpaceEditorDisable(); });
}
