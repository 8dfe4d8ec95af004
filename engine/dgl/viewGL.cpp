// ViewGL: frustum, viewport cache, matrix transfer and projection through the GL table.
#include "dgl/viewGL.h"

#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "platform/glEntryTable.h"
#include "platform/platformVideo.h"

// Keeps the current view in statics and passes it on to GL. setFrustum and setViewportRect each
// recompute smWorldToScreenScale from their own new values and the other's last stored ones, and
// projectedSize reads the result. The matrix functions transpose between Matrix44F and GL's
// column-major layout. Those that load or multiply, setFrustum included, act on whichever GL
// matrix is current, so the caller selects the matrix mode first.
F32 ViewGL::smViewScale = 1.0f;
bool ViewGL::smScaledView = false;
F64 ViewGL::smFrustLeft = 0.0;
F64 ViewGL::smFrustRight = 1.0;
F64 ViewGL::smFrustBottom = 0.0;
F64 ViewGL::smFrustTop = 0.0;
F64 ViewGL::smFrustNear = 0.0;
F64 ViewGL::smFrustFar = 0.0;
RectI ViewGL::smViewportRect;
// No real rectangle has a negative extent, so the first setViewportRect never matches the cache.
RectI ViewGL::smViewportCache(-1, -1, -1, -1);
F32 ViewGL::smWorldToScreenScale = 0.0f;
F32 ViewGL::smPixelScale = 1.0f;

namespace {

// GL x = engine x, GL y = engine z, GL z = -engine y, column-major.
const GLfloat AxisChange[16] = {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1};

// Pixels covered by one unit at distance 1: 800 pixels, near 0.1 and a span of 0.2 give 400. An
// empty span gives 0 instead of a division by zero.
F32 screenScaleFor(F64 width, F64 nearDistance, F64 left, F64 right) {
    const F64 span = right - left;
    return span != 0.0 ? F32(width * nearDistance / span) : 0.0f;
}

} // namespace

void ViewGL::registerPreferences() {
    Con::bindNativeVariable("$pref::Render::orthoScale", TypeF32, &smViewScale);
}

void ViewGL::setFrustum(F64 left, F64 right, F64 bottom, F64 top, F64 nearDistance, F64 farDistance,
                        bool orthographic) {
    const F64 scale = smViewScale;
    smFrustLeft = left * scale;
    smFrustRight = right * scale;
    smFrustBottom = bottom * scale;
    smFrustTop = top * scale;
    smFrustNear = nearDistance;
    smFrustFar = farDistance;
    smScaledView = smViewScale > 1.01f;
    const F64 width = smViewportRect.extent.x;
    if (orthographic) {
        glOrtho(left, right, bottom, top, nearDistance, farDistance);
        // A near distance of 1.0 leaves plain width over span, because depth does not change size
        // in an orthographic view.
        smWorldToScreenScale = screenScaleFor(width, 1.0, smFrustLeft, smFrustRight);
    } else {
        glFrustum(left, right, bottom, top, nearDistance, farDistance);
        smWorldToScreenScale = screenScaleFor(width, nearDistance, smFrustLeft, smFrustRight);
    }
    // Multiplied in last, so it reaches vertices before the projection does: engine point (1, 2,
    // 3) becomes (1, 3, -2). It is already column-major and needs no transpose.
    glMultMatrixf(AxisChange);
}

void ViewGL::getFrustum(F64* left, F64* right, F64* bottom, F64* top, F64* nearDistance,
                        F64* farDistance) {
    *left = smFrustLeft;
    *right = smFrustRight;
    *bottom = smFrustBottom;
    *top = smFrustTop;
    *nearDistance = smFrustNear;
    *farDistance = smFrustFar;
}

bool ViewGL::isScaledView() {
    return smViewScale > 1.01f;
}

void ViewGL::setViewportRect(const RectI& rect) {
    if (rect == smViewportCache) {
        return;
    }
    smViewportCache = rect;
    smViewportRect = rect;
    const S32 windowHeight = S32(Video::getResolution().height);
    // GL counts y from the window's bottom, the rectangle from its top: in a window 600 high, y
    // 100 with height 200 becomes 600 - 100 - 200 = 300.
    glViewport(rect.point.x, windowHeight - rect.point.y - rect.extent.y, rect.extent.x,
               rect.extent.y);
    smPixelScale = 1.0f;
    smWorldToScreenScale = screenScaleFor(rect.extent.x, smFrustNear, smFrustLeft, smFrustRight);
}

// The cache compares only the rectangle. After a change of window height, or a glViewport call
// made elsewhere, it must be reset, or setting the same rectangle returns early and leaves GL's
// viewport as it was.
void ViewGL::resetViewportCache() {
    smViewportCache = RectI(-1, -1, -1, -1);
}

// With a scale of 400, radius 2 at distance 10 gives 80 pixels. Distance 0 gives 0, not infinity.
F32 ViewGL::projectedSize(F32 distance, F32 radius) {
    return distance != 0.0f ? radius / distance * smWorldToScreenScale : 0.0f;
}

void ViewGL::replaceCurrentMatrix(const Matrix44F& matrix) {
    Matrix44F transposed;
    matrix.transposeTo(transposed);
    glLoadMatrixf(transposed.m);
}

// The new matrix goes on the right of the current one, so it is applied to vertices first.
void ViewGL::multiplyCurrentMatrix(const Matrix44F& matrix) {
    Matrix44F transposed;
    matrix.transposeTo(transposed);
    glMultMatrixf(transposed.m);
}

namespace {
void readGLMatrix(GLenum which, Matrix44F& out) {
    Matrix44F columnMajor;
    glGetFloatv(which, columnMajor.m);
    columnMajor.transposeTo(out);
}
} // namespace

void ViewGL::readModelview(Matrix44F& out) {
    readGLMatrix(GL_MODELVIEW_MATRIX, out);
}

void ViewGL::readProjection(Matrix44F& out) {
    readGLMatrix(GL_PROJECTION_MATRIX, out);
}

bool ViewGL::project(const Point3F& world, Point3F& window) {
    GLdouble modelview[16];
    GLdouble projection[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    // y grows downwards: the viewport starts at the rectangle's bottom edge, upside down.
    const GLint viewport[4] = {smViewportRect.point.x,
                               smViewportRect.point.y + smViewportRect.extent.y,
                               smViewportRect.extent.x, -smViewportRect.extent.y};
    GLdouble x = 0.0;
    GLdouble y = 0.0;
    GLdouble z = 0.0;
    // For a rectangle at y 100 with height 200, the view's bottom edge lands on 300 and its top on
    // 100. Success does not mean the point is inside the viewport; on failure window is left
    // untouched.
    if (gluProject(world.x, world.y, world.z, modelview, projection, viewport, &x, &y, &z) !=
        GL_TRUE) {
        return false;
    }
    window = Point3F(F32(x), F32(y), F32(z));
    return true;
}
