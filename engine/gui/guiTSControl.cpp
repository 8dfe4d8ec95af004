// GuiTSCtrl's frame: camera, clipped frustum, matrices kept for projection, the world and
// the children over it; projection both ways and the script methods.
#include "gui/guiTSControl.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypeText.h"
#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "dgl/viewGL.h"
#include "lighting/sceneLighting.h"
#include "math/mQuat.h"
#include "math/mathBackend.h"
#include "platform/glEntryTable.h"
#include "sim/objectTypes.h"

#include <cmath>
#include <cstdio>

// Draws a 3-D view inside a control and converts points between that view and the canvas. In
// render, the subclass's queryCamera supplies the camera, the field overrides adjust it, and the
// matrices and viewport are set and saved before drawWorld and the children draw. projectToScreen,
// unproject and the script methods work only from that saved state, so they answer for the last
// frame that got past the early returns.
IMPLEMENT_CONOBJECT(GuiTSCtrl);

// These statics are bound to script variables in registerGlobals, so a script's write changes them
// directly.
F32 GuiTSCtrl::smObjSelRange = 20.0f;
S32 GuiTSCtrl::smObjSelTypeMasks =
    S32(InteriorObjectType | PlayerObjectType | AdvertObjectType | UsableObjectType);
S32 GuiTSCtrl::smObjSelLastMouseOver = 0;
S32 GuiTSCtrl::smObjSelContinuous = 0;

namespace {

constexpr F64 Pi = 3.141592653589793;
constexpr F64 OneOver180 = 0.005555555555555556;

GuiTSCtrl::AdvertViewFunction gAdvertView = nullptr;

// Computed in double precision and rounded once at the end: 90 becomes about 1.5708.
F32 degreesToRadians(F32 degrees) {
    return F32(F64(degrees) * Pi * OneOver180);
}

} // namespace

void GuiTSCtrl::setAdvertViewFunction(AdvertViewFunction function) {
    gAdvertView = function;
}

GuiTSCtrl::GuiTSCtrl() {
    for (U32 i = 0; i < 16; ++i) {
        // Indices 0, 5, 10 and 15 are the diagonal, so both start as identity and projecting
        // before the first frame works on defined numbers.
        mModelview[i] = mProjection[i] = (i % 5 == 0) ? 1.0 : 0.0;
    }
}

void GuiTSCtrl::registerFields() {
    Parent::registerFields();
    declareScalarField("cameraZRot", TypeF32, Offset(mCameraZRot, GuiTSCtrl));
    declareScalarField("forceFOV", TypeF32, Offset(mForceFOV, GuiTSCtrl));
}

void GuiTSCtrl::registerGlobals() {
    Parent::registerGlobals();
    Con::bindNativeVariable("TSControl::objSelRange", TypeF32, &smObjSelRange);
    Con::bindNativeVariable("TSControl::objSelTypeMasks", TypeS32, &smObjSelTypeMasks);
    Con::bindNativeVariable("TSControl::objSelLastMouseOver", TypeS32, &smObjSelLastMouseOver);
    Con::bindNativeVariable("TSControl::objSelContinuous", TypeS32, &smObjSelContinuous);
}

// ---- The frame -----------------------------------------------------------------------------

void GuiTSCtrl::frustumBounds(const Point2I& offset, const RectI& updateRect, F64* bounds) const {
    // Needs mLastCameraQuery already filled and a control with positive width and height, since it
    // divides by both. The orthographic case ignores clipping and uses the half sizes as they are.
    if (mOrtho) {
        bounds[0] = -mOrthoWidth;
        bounds[1] = mOrthoWidth;
        bounds[2] = -mOrthoHeight;
        bounds[3] = mOrthoHeight;
        return;
    }
    const F64 width = mBounds.extent.x;
    const F64 height = mBounds.extent.y;
    // The field of view is horizontal; the vertical half size follows from the control's
    // proportions.
    const F64 hw = mLastCameraQuery.nearPlane * std::tan(mLastCameraQuery.fov / 2.0);
    const F64 hh = hw * height / width;
    // The clipped part of the control, relative to its corner.
    const F64 dx = updateRect.point.x - offset.x;
    const F64 dy = updateRect.point.y - offset.y;
    // Maps pixels to the near plane, so a partly hidden control shows a cut-off picture and not a
    // squeezed one. For a control 200 wide with hw = 1, showing only the right half gives dx =
    // 100, left = 0 and right = 1.
    bounds[0] = dx * 2.0 * hw / width - hw;
    bounds[1] = (dx + updateRect.extent.x) * 2.0 * hw / width - hw;
    // Top is measured down from hh because pixel y grows downward while frustum y grows upward.
    bounds[3] = hh - dy * 2.0 * hh / height;
    bounds[2] = hh - (dy + updateRect.extent.y) * 2.0 * hh / height;
}

void GuiTSCtrl::render(const Point2I& offset, const RectI& updateRect) {
    // This return, like the one for a missing camera, skips the children as well as the world.
    if (SceneLighting::isLighting() || mBounds.extent.x <= 0 || mBounds.extent.y <= 0) {
        return;
    }
    CameraQuery query;
    if (!queryCamera(&query)) {
        return;
    }
    // Zero means no override. The field is in degrees, the query in radians.
    if (mForceFOV != 0.0f) {
        query.fov = degreesToRadians(mForceFOV);
    }
    if (mCameraZRot != 0.0f) {
        Matrix44F rotation;
        MathBackend::eulerToMatrix(Point3F(0.0f, 0.0f, degreesToRadians(mCameraZRot)), rotation);
        query.cameraMatrix.postMultiply(rotation);
    }
    // Stored before frustumBounds runs, which reads the near plane and field of view from here.
    mLastCameraQuery = query;
    F64 frustum[4];
    frustumBounds(offset, updateRect, frustum);

    ViewGL::setViewportRect(updateRect);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    ViewGL::setFrustum(frustum[0], frustum[1], frustum[2], frustum[3], query.nearPlane,
                       query.farPlane, mOrtho);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    // Copied first, because the next line inverts the matrix in place. From then on
    // mLastCameraQuery.cameraMatrix holds world to camera.
    mLastCameraTransform = mLastCameraQuery.cameraMatrix;
    MathBackend::matrixInverse(mLastCameraQuery.cameraMatrix);
    ViewGL::multiplyCurrentMatrix(mLastCameraQuery.cameraMatrix);
    // Read back before drawWorld, which may change the GL matrices, so the saved pair is the one
    // set up here.
    glGetDoublev(GL_PROJECTION_MATRIX, mProjection);
    glGetDoublev(GL_MODELVIEW_MATRIX, mModelview);
    if (gAdvertView) {
        gAdvertView(mLastCameraQuery.cameraMatrix, mProjection);
    }
    // Flipped, so that projected y grows downward in canvas pixels.
    mViewport[0] = updateRect.point.x;
    // Starting at the bottom edge with a negative height turns y over. For a rectangle at y = 10
    // and 100 high, the values are 110 and -100, so the top of the view projects to 10 and the
    // bottom to 110.
    mViewport[1] = updateRect.point.y + updateRect.extent.y;
    mViewport[2] = updateRect.extent.x;
    mViewport[3] = -updateRect.extent.y;

    drawWorld(updateRect);
    renderChildren(offset, updateRect);
}

// ---- Projection ----------------------------------------------------------------------------

bool GuiTSCtrl::projectToScreen(const Point3F& world, Point3F* screen) const {
    GLdouble x = 0.0;
    GLdouble y = 0.0;
    GLdouble z = 0.0;
    if (gluProject(world.x, world.y, world.z, mModelview, mProjection, mViewport, &x, &y, &z) !=
        GL_TRUE) {
        return false;
    }
    // Written as a negated test so that a depth that is not a number is rejected too. On any
    // failure the output point is left untouched.
    if (!(z >= 0.0 && z <= 1.0)) {
        return false;
    }
    screen->set(F32(x), F32(y), F32(z));
    return true;
}

bool GuiTSCtrl::unproject(const Point3F& screen, Point3F* world) const {
    GLdouble x = 0.0;
    GLdouble y = 0.0;
    GLdouble z = 0.0;
    // Fails when the combined matrix cannot be inverted, and then leaves the output as it was.
    if (gluUnProject(screen.x, screen.y, screen.z, mModelview, mProjection, mViewport, &x, &y,
                     &z) != GL_TRUE) {
        return false;
    }
    world->set(F32(x), F32(y), F32(z));
    return true;
}

// ---- Script methods ------------------------------------------------------------------------

namespace {

const char* transformText(const Matrix44F& matrix) {
    Point3F position;
    // Column 3 holds the translation. The text is seven numbers: position, rotation axis, angle.
    matrix.getColumn(3, position);
    AngleAxis4F rotation;
    rotation.setFromMatrix(matrix);
    return Con::formatReturnText(256, "%g %g %g %g %g %g %g", position.x, position.y, position.z,
                                 rotation.axis.x, rotation.axis.y, rotation.axis.z, rotation.angle);
}

} // namespace

ConsoleMethod(GuiTSCtrl, getLastCameraTransform, const char*, 2, 2, "()") {
    return transformText(object->lastCameraTransform());
}

ConsoleMethod(GuiTSCtrl, getLastCameraTransformInverted, const char*, 2, 2, "()") {
    return transformText(object->lastWorldToCamera());
}

ConsoleMethod(GuiTSCtrl, unproject, const char*, 3, 3, "(\"x y\")") {
    Point3F screen;
    std::sscanf(argv[2], "%f %f", &screen.x, &screen.y);
    Point3F world;
    if (!object->unproject(screen, &world)) {
        // Scripts get no error value: a failed conversion returns "0 0 0".
        world.set(0.0f, 0.0f, 0.0f);
    }
    return Con::formatReturnText(256, "%g %g %g", world.x, world.y, world.z);
}
