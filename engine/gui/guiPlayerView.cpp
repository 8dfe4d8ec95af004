// GuiPlayerView: loading and skinning the avatar, the orbit camera, mouse turning and zoom,
// and drawing the avatar with its weapon.
#include "gui/guiPlayerView.h"

#include "console/consoleFunctions.h"
#include "core/log.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "dgl/draw2D.h"
#include "dgl/viewGL.h"
#include "math/mRandom.h"
#include "math/mathBackend.h"
#include "platform/glEntryTable.h"
#include "platform/platformString.h"
#include "ts/tsMaterialList.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

// Shows one skinned avatar and its weapon through an orbit camera. setPlayerModel discards the old
// pair, loads and skins the avatar, takes its centre and radius for the orbit, then loads the
// weapon and finds the two mount nodes. Mouse drags only change the rotation and the distance;
// queryCamera limits the distance and rebuilds the camera from them. drawWorld draws the avatar,
// then the weapon at the place weaponTransform works out.
IMPLEMENT_CONOBJECT(GuiPlayerView);

namespace {

constexpr F32 GuiPlayerViewDragScale = 0.01f;
constexpr S32 MaxSequenceIndex = 6;

TSShape* shapeOf(const ResourceHandle& handle) {
    return dynamic_cast<TSShape*>(handle.getInstance());
}

ResourceObject* acquireShape(const char* name) {
    return ResManager::get() ? ResManager::get()->acquire(name, false, true) : nullptr;
}

// The first node whose name is the given one, or -1.
S32 guiPlayerViewNodeNamed(const TSShape* shape, const char* name) {
    // Nodes refer to names by index, so the text is first turned into the shape's name index; a
    // name the shape lacks ends the search there.
    const S32 nameIndex = shape->indexOfName(StringTable::global()->intern(name, false));
    return nameIndex < 0 ? -1 : shape->indexOfNode(nameIndex);
}

std::string texturePath(const char* folder, const char* name) {
    // Without a folder the name is used alone, since a leading slash would change the path.
    return folder && folder[0] ? std::string(folder) + "/" + name : std::string(name);
}

} // namespace

GuiPlayerView::GuiPlayerView() {
    // onMouseDown ignores presses while the control is inactive.
    mActive = true;
}

GuiPlayerView::~GuiPlayerView() = default;

bool GuiPlayerView::onWake() {
    if (!Parent::onWake()) {
        return false;
    }
    // Waking overwrites the yaw and orbit centre that setPlayerModel sets, so a model has to be
    // set after the wake for its own values to hold.
    mCameraPos.set(0.0f, 1.75f, 1.25f);
    mCameraMatrix.initIdentityOrZero(true);
    mCameraMatrix.setColumn(3, mCameraPos);
    mRotation.set(0.0f, 0.0f, 3.9f);
    mOrbitCentre.set(0.0f, 0.0f, 0.0f);
    mOrbitDistance = 3.5f;
    return true;
}

// ---- Model -----------------------------------------------------------------------------

const char* GuiPlayerView::weaponShapeFor(const char* shape) {
    // Names are compared whole and with case; one found in neither table gets the plasma weapon.
    static const char* const heavy[] = {"heavy_male", "bioderm_heavy", "heavy_female"};
    static const char* const medium[] = {"medium_male", "bioderm_medium", "medium_female"};
    for (const char* name : heavy) {
        if (std::strcmp(shape, name) == 0) {
            return "shapes/weapon_mortar.dts";
        }
    }
    for (const char* name : medium) {
        if (std::strcmp(shape, name) == 0) {
            return "shapes/weapon_disc.dts";
        }
    }
    return "shapes/weapon_plasma.dts";
}

bool GuiPlayerView::skinnedMaterialName(const char* material, const char* skin, char* out,
                                        U32 outSize) {
    const size_t length = std::strlen(material);
    // The name must be longer than "base." itself, so something remains after the prefix. Text
    // before the match is kept and only the first match is replaced: "base.lmale" with skin "blue"
    // becomes "blue.lmale".
    const char* base = length > 5 ? std::strstr(material, "base.") : nullptr;
    if (!base) {
        return false;
    }
    // The limit is the smaller of the buffer's room and MaxMaterialName: a 200 byte buffer allows
    // 199 characters plus the terminator.
    const size_t limit = outSize - 1 < MaxMaterialName ? outSize - 1 : MaxMaterialName;
    const int written = std::snprintf(out, outSize, "%.*s%s.%s", int(base - material), material,
                                      skin, base + 5);
    // snprintf returns the length the full text would have had, so a cut-off result shows up as
    // written > limit. The buffer may then hold the shortened text, so callers may use it only
    // after true.
    if (length > MaxMaterialName || written < 0 || size_t(written) > limit) {
        Con::logError("GuiPlayerView::setPlayerModel - Skin name exceeds maximum length!");
        return false;
    }
    return true;
}

void GuiPlayerView::setPlayerModel(const char* shape, const char* skin) {
    // Each call picks a new yaw between about -4.14 and -1.0; a random value of 0.5 gives -2.57.
    // The pitch is left as the user turned it.
    mRotation.z = ProcessRandom.nextUnitFloat() * 3.14f - 4.14f;
    // Everything is cleared before loading, so a failed load leaves an empty view, and the -1
    // nodes keep weaponTransform from touching a missing instance.
    mModelInstance.reset();
    mWeaponInstance.reset();
    mModelMountNode = -1;
    mWeaponMountNode = -1;

    ResourceHandle model(acquireShape(shape));
    TSShape* modelShape = shapeOf(model);
    if (!modelShape) {
        return;
    }
    mModelInstance.reset(new TSShapeInstance(model.getEntry(), true));
    // The instance needs its own material list before applySkin replaces texture handles in it.
    mModelInstance->ownMaterialList();
    applySkin(skin, model.getEntry()->path);
    mOrbitCentre = modelShape->center;
    // queryCamera uses the radius as the smallest orbit distance.
    mModelRadius = modelShape->radius;

    ResourceHandle weapon(acquireShape(weaponShapeFor(shape)));
    // The weapon is optional: if it fails to load, the avatar is still shown. If only a mount node
    // is missing, the weapon instance exists but is not drawn.
    if (TSShape* weaponShape = shapeOf(weapon)) {
        mModelMountNode = guiPlayerViewNodeNamed(modelShape, "mount0");
        mWeaponMountNode = guiPlayerViewNodeNamed(weaponShape, "mountPoint");
        mWeaponInstance.reset(new TSShapeInstance(weapon.getEntry(), true));
    }
}

void GuiPlayerView::applySkin(const char* skin, const char* folder) {
    TSMaterialList* list = mModelInstance->materialList;
    if (!list) {
        return;
    }
    char name[MaxMaterialName + 1];
    for (U32 i = 0; i < list->size(); ++i) {
        const char* material = list->getMaterialName(i);
        // Materials that have no name or cannot take the skin keep the handle they already have.
        if (!material || !skinnedMaterialName(material, skin, name, sizeof(name))) {
            continue;
        }
        // Textures sit beside the shape, as its own materials do.
        TextureHandle skinned(texturePath(folder, name).c_str(), KindMesh, false);
        // A GL name of 0 means the skin's texture did not load, so the material's own texture is
        // used. For folder "shapes", "shapes/blue.lmale" is tried first, then "shapes/base.lmale".
        list->handles[i] = skinned.glName() != 0
                               ? skinned
                               : TextureHandle(texturePath(folder, material).c_str(), KindMesh, false);
    }
}

void GuiPlayerView::setSequence(S32 index) {
    if (index >= 0 && index <= MaxSequenceIndex) {
        mSequenceIndex = index;
    }
}

// ---- Mouse -----------------------------------------------------------------------------

void GuiPlayerView::onMouseDown(const GuiEvent& event) {
    if (!mActive || !mVisible || !mAwake) {
        return;
    }
    mDragMode = DragRotate;
    mLastMouse = event.mousePoint;
    // Capturing the mouse keeps drag and release events coming here when the pointer leaves the
    // control.
    captureMouse();
}

void GuiPlayerView::onRightMouseDown(const GuiEvent& event) {
    // There is one mode for both buttons, so a right press during a left drag switches from
    // turning to zooming.
    mDragMode = DragZoom;
    mLastMouse = event.mousePoint;
    captureMouse();
}

void GuiPlayerView::onMouseUp(const GuiEvent&) {
    releaseMouse();
    // The right button's release comes through here too, so letting go of either button ends
    // whichever drag is running.
    mDragMode = DragNone;
}

void GuiPlayerView::onRightMouseUp(const GuiEvent& event) {
    onMouseUp(event);
}

void GuiPlayerView::onMouseDragged(const GuiEvent& event) {
    if (mDragMode != DragRotate) {
        return;
    }
    // Vertical movement changes the pitch and horizontal movement the yaw, at 0.01 radians per
    // pixel: 50 pixels to the right add 0.5. Storing the point afterwards makes the next event add
    // only its own movement.
    mRotation.x += F32(event.mousePoint.y - mLastMouse.y) * GuiPlayerViewDragScale;
    mRotation.z += F32(event.mousePoint.x - mLastMouse.x) * GuiPlayerViewDragScale;
    mLastMouse = event.mousePoint;
}

void GuiPlayerView::onRightMouseDragged(const GuiEvent& event) {
    if (mDragMode != DragZoom) {
        return;
    }
    // Dragging down by 100 pixels moves the camera one unit away. No limit is applied here;
    // queryCamera does that.
    mOrbitDistance += F32(event.mousePoint.y - mLastMouse.y) * GuiPlayerViewDragScale;
    mLastMouse = event.mousePoint;
}

// ---- Camera and drawing ----------------------------------------------------------------

bool GuiPlayerView::queryCamera(CameraQuery* query) {
    // Never inside the model, and no farther than five units unless the model is larger.
    mOrbitDistance = std::max(mModelRadius, std::min(mOrbitDistance, MaxOrbitDistance));
    Matrix44F yaw;
    Matrix44F pitch;
    MathBackend::eulerToMatrix(Point3F(0.0f, 0.0f, mRotation.z), yaw);
    MathBackend::eulerToMatrix(Point3F(mRotation.x, 0.0f, 0.0f), pitch);
    // Yaw times pitch tilts the camera about its own side axis after the turn, so it never rolls.
    yaw.postMultiply(pitch);
    mCameraMatrix = yaw;
    Point3F forward;
    mCameraMatrix.getColumn(1, forward);
    // Stepping back from the centre along the view direction keeps the centre in the middle of the
    // picture. With no rotation, forward is (0, 1, 0), so a centre of (0, 0, 1) and a distance of
    // 3 put the camera at (0, -3, 1).
    mCameraPos.set(mOrbitCentre.x - forward.x * mOrbitDistance,
                   mOrbitCentre.y - forward.y * mOrbitDistance,
                   mOrbitCentre.z - forward.z * mOrbitDistance);
    mCameraMatrix.setColumn(3, mCameraPos);

    query->nearPlane = NearPlane;
    query->farPlane = FarPlane;
    query->fov = FieldOfView;
    query->cameraMatrix = mCameraMatrix;
    return true;
}

bool GuiPlayerView::weaponTransform(Matrix44F& out) const {
    // The -1 tests come first because a missing instance always goes with a node of -1, so the
    // size checks never dereference null.
    if (mModelMountNode < 0 || mWeaponMountNode < 0 ||
        U32(mModelMountNode) >= mModelInstance->nodeTransforms.size() ||
        U32(mWeaponMountNode) >= mWeaponInstance->nodeTransforms.size()) {
        return false;
    }
    out = mModelInstance->nodeTransforms[U32(mModelMountNode)];
    Point3F mountPoint;
    mWeaponInstance->nodeTransforms[U32(mWeaponMountNode)].getColumn(3, mountPoint);
    Point3F placed;
    // Moves the weapon's origin so that its mount point falls on the avatar's node: an unrotated
    // node at (0, 0, 1) and a mount point at (0, 0.25, 0) give an origin of (0, -0.25, 1). The
    // orientation comes from the avatar's node alone. The point must be transformed before column
    // 3 is overwritten, as the transform uses the node's position.
    out.transformPointTo(Point3F(-mountPoint.x, -mountPoint.y, -mountPoint.z), placed);
    out.setColumn(3, placed);
    return true;
}

void GuiPlayerView::drawWorld(const RectI& updateRect) {
    if (!mModelInstance) {
        return;
    }
    // Only depth is cleared, so the avatar is not hidden by depth values from earlier drawing
    // while the colours behind it remain.
    glClear(GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);

    mModelInstance->reapplyCurrentDetail();
    // Opaque parts go first so that translucent ones blend over them; the second pass is skipped
    // when there is nothing translucent.
    TSShapeInstance::renderOpaqueOnly = true;
    TSShapeInstance::renderTranslucentOnly = false;
    mModelInstance->renderCurrent(nullptr);
    if (mModelInstance->anyTranslucentInFirstDetail()) {
        TSShapeInstance::renderOpaqueOnly = false;
        TSShapeInstance::renderTranslucentOnly = true;
        mModelInstance->renderCurrent(nullptr);
    }
    // These flags are static and shared by all shape instances. Left set, they would make later
    // draws, starting with the weapon below, leave out part of their meshes.
    TSShapeInstance::renderOpaqueOnly = false;
    TSShapeInstance::renderTranslucentOnly = false;

    Matrix44F weaponMatrix;
    if (mWeaponInstance && weaponTransform(weaponMatrix)) {
        // The push and pop confine the weapon's matrix to this one draw.
        glPushMatrix();
        ViewGL::multiplyCurrentMatrix(weaponMatrix);
        mWeaponInstance->renderCurrent(nullptr);
        glPopMatrix();
    }

    // Puts back the state for flat drawing, as the controls drawn next must not be depth tested.
    glDisable(GL_DEPTH_TEST);
    Draw2D::setViewArea(updateRect);
}

// ---- Script methods --------------------------------------------------------------------

ConsoleMethod(GuiPlayerView, setModel, void, 4, 4, "(shape, skin)") {
    object->setPlayerModel(argv[2], argv[3]);
}

ConsoleMethod(GuiPlayerView, setSeq, void, 3, 3, "(index)") {
    object->setSequence(stringToInt(argv[2]));
}
