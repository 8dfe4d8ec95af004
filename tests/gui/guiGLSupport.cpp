// The GUI drawing tests' GL context, read-backs and recorders.
#include "guiGLSupport.h"

#include "dgl/draw2D.h"
#include "platform/platformWindow.h"
#include "support/offscreenGL.h"

#include <algorithm>
#include <cmath>

namespace {

// The recorders now alive, or null. The hooks are plain functions with the signatures of GL and
// have no other way to reach them.
LineCalls* gLines = nullptr;
TextCalls* gText = nullptr;

Point2I pixelOf(F32 x, F32 y) {
    // Rounds down rather than towards zero: -0.5 belongs to pixel -1, where a plain cast would
    // give 0.
    return Point2I(S32(std::floor(x)), S32(std::floor(y)));
}

void recordBegin(GLenum mode) {
    gLines->primitive = mode;
    gLines->points.clear();
    gGLEntries.glBegin.driverPointer(mode);
}

// Sorts the collected points by primitive once it is complete. Lines take the colour current at
// the end, so a change between two pairs of one glBegin is not kept apart.
void recordEnd() {
    LineCalls& calls = *gLines;
    if (calls.primitive == GL_LINES) {
        // Steps in pairs and ignores an odd last point, as GL does for GL_LINES.
        for (size_t i = 0; i + 1 < calls.points.size(); i += 2) {
            calls.lines.push_back({calls.color, calls.points[i], calls.points[i + 1]});
        }
    } else if (calls.primitive == GL_LINE_LOOP) {
        calls.loops.push_back(calls.points);
    }
    gGLEntries.glEnd.driverPointer();
}

void recordVertex(GLfloat x, GLfloat y) {
    gLines->points.push_back(pixelOf(x, y));
    gGLEntries.glVertex2f.driverPointer(x, y);
}

void recordColor(GLubyte r, GLubyte g, GLubyte b, GLubyte a) {
    gLines->color = ColorI(r, g, b, a);
    gGLEntries.glColor4ub.driverPointer(r, g, b, a);
}

// Keeps the pointer and not the data. recordDraw reads through it later, so the array must still
// exist at the draw, as GL itself requires for client arrays.
void recordPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
    gText->vertices = static_cast<const U8*>(pointer);
    gText->stride = stride;
    gGLEntries.glVertexPointer.driverPointer(size, type, stride, pointer);
}

void recordDraw(GLenum mode, GLint first, GLsizei count) {
    F32 minX = 1e9f;
    F32 minY = 1e9f;
    for (GLsizei i = first; i < first + count; ++i) {
        // The stride counts bytes, so the step is made on the byte pointer before the position is
        // read as floats.
        const F32* xyz = reinterpret_cast<const F32*>(gText->vertices + i * gText->stride);
        minX = std::min(minX, xyz[0]);
        minY = std::min(minY, xyz[1]);
    }
    // An empty draw would otherwise record the starting value of 1e9 as a corner.
    if (count > 0) {
        gText->corners.push_back(Point2F(minX, minY));
    }
    gGLEntries.glDrawArrays.driverPointer(mode, first, count);
}

} // namespace

void GuiGLTest::SetUpTestSuite() {
    ASSERT_TRUE(openOffscreenGL(320, 240));
}

void GuiGLTest::closeGLContext() {
    closeOffscreenGL();
}

void GuiGLTest::clearWindow() {
    U32 width = 0;
    U32 height = 0;
    // Asks for the current size, so the view covers the window whatever it was opened with.
    getWindowState(width, height);
    Draw2D::setViewArea(RectI(0, 0, S32(width), S32(height)));
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

LineCalls::LineCalls()
    : mBegin(gGLEntries.glBegin.activePointer), mEnd(gGLEntries.glEnd.activePointer),
      mVertex(gGLEntries.glVertex2f.activePointer), mColor(gGLEntries.glColor4ub.activePointer) {
    // Set before the hooks are installed, because they use it unchecked. A second LineCalls would
    // take it over and leave it null, so only one may live at a time.
    gLines = this;
    gGLEntries.glBegin.activePointer = recordBegin;
    gGLEntries.glEnd.activePointer = recordEnd;
    gGLEntries.glVertex2f.activePointer = recordVertex;
    gGLEntries.glColor4ub.activePointer = recordColor;
}

LineCalls::~LineCalls() {
    gGLEntries.glBegin.activePointer = mBegin;
    gGLEntries.glEnd.activePointer = mEnd;
    gGLEntries.glVertex2f.activePointer = mVertex;
    gGLEntries.glColor4ub.activePointer = mColor;
    gLines = nullptr;
}

TextCalls::TextCalls()
    : mPointer(gGLEntries.glVertexPointer.activePointer),
      mDraw(gGLEntries.glDrawArrays.activePointer) {
    // TextCalls hooks other entries than LineCalls, so one of each can record the same frame.
    gText = this;
    gGLEntries.glVertexPointer.activePointer = recordPointer;
    gGLEntries.glDrawArrays.activePointer = recordDraw;
}

TextCalls::~TextCalls() {
    gGLEntries.glVertexPointer.activePointer = mPointer;
    gGLEntries.glDrawArrays.activePointer = mDraw;
    gText = nullptr;
}
