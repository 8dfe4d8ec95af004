// The outline and metrics modes of the GL entry table and their script functions.
#include "platform/glDebugModes.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "platform/glCapabilities.h"
#include "platform/glEntryTable.h"
#include "platform/platformString.h"

#include <string>

// Two debugging modes that work by replacing active pointers in the GL entry table. The outline
// mode installs draw functions that turn filled primitives into lines along their edges, and a
// swap function that clears the buffers after each swap. The metrics mode counts each draw, then
// passes it on unchanged. The replacements reach the driver through the entries' driver pointers,
// which this code leaves alone, so turning a mode off only copies those back. The flags stop
// either mode from being turned on while the other, or logging, is on.
bool GLDebugModes::outlineEnabled = false;
bool GLDebugModes::metricsEnabled = false;
bool GLDebugModes::metricsVariablesBound = false;

namespace {

// Vertex i of a draw: entry i of the index array in its width (32 bits for any type other
// than bytes and shorts), or first + i for arrays.
struct DrawVertices {
    const GLvoid* indices = nullptr;
    GLenum type = GL_UNSIGNED_INT;
    GLint first = 0;

    GLint operator()(GLsizei i) const {
        // Null indices mark an array draw: with first at 10, vertex 2 of the draw is element 12.
        // With an index array, first plays no part.
        if (!indices) {
            return first + i;
        }
        switch (type) {
        case GL_UNSIGNED_BYTE:
            return static_cast<const U8*>(indices)[i];
        case GL_UNSIGNED_SHORT:
            return static_cast<const U16*>(indices)[i];
        default:
            return GLint(static_cast<const U32*>(indices)[i]);
        }
    }
};

// Adds one line to the current batch, so it may only run between glBegin and glEnd.
void edge(const DrawVertices& vertex, GLsizei a, GLsizei b) {
    glArrayElement(vertex(a));
    glArrayElement(vertex(b));
}

// The edges of a filled primitive as one batch of lines; an unknown mode gives an empty one.
void drawEdges(GLenum mode, GLsizei count, const DrawVertices& vertex) {
    glBegin(GL_LINES);
    switch (mode) {
    case GL_TRIANGLES:
        // The division drops leftover vertices: a count of 7 gives triangles 0-1-2 and 3-4-5 and
        // ignores vertex 6. An edge shared by two triangles is drawn twice.
        for (GLsizei t = 0; t < count / 3; ++t) {
            edge(vertex, 3 * t, 3 * t + 1);
            edge(vertex, 3 * t + 1, 3 * t + 2);
            edge(vertex, 3 * t, 3 * t + 2);
        }
        break;
    case GL_TRIANGLE_STRIP:
        // Linking each vertex to the next and to the one after that covers every edge of the strip
        // once: a count of 4 gives 0-1, 0-2, 1-2, 1-3 and 2-3.
        for (GLsizei i = 0; i + 1 < count; ++i) {
            edge(vertex, i, i + 1);
            if (i + 2 < count) {
                edge(vertex, i, i + 2);
            }
        }
        break;
    case GL_TRIANGLE_FAN:
        // A spoke from vertex 0, then the rim edge to the next vertex if there is one: a count of
        // 4 gives 0-1, 1-2, 0-2, 2-3 and 0-3.
        for (GLsizei i = 1; i < count; ++i) {
            edge(vertex, 0, i);
            if (i + 1 < count) {
                edge(vertex, i, i + 1);
            }
        }
        break;
    case GL_QUADS:
        for (GLsizei q = 0; q < count / 4; ++q) {
            edge(vertex, 4 * q, 4 * q + 1);
            edge(vertex, 4 * q + 1, 4 * q + 2);
            edge(vertex, 4 * q + 2, 4 * q + 3);
            edge(vertex, 4 * q, 4 * q + 3);
        }
        break;
    case GL_QUAD_STRIP:
        // Vertices come in pairs, and each pair after the first closes a quad with two sides and a
        // cross edge: a count of 6 gives 0-1, then 0-2, 1-3, 2-3, then 2-4, 3-5, 4-5. An odd last
        // vertex is ignored.
        if (count >= 4) {
            edge(vertex, 0, 1);
            for (GLsizei e = 2; e + 1 < count; e += 2) {
                edge(vertex, e - 2, e);
                edge(vertex, e - 1, e + 1);
                edge(vertex, e, e + 1);
            }
        }
        break;
    default:
        break;
    }
    glEnd();
}

// Points and lines have no filled area to replace, so the outline functions hand them to the
// driver in their own mode.
bool passesThrough(GLenum mode) {
    return mode == GL_POINTS || mode == GL_LINES || mode == GL_LINE_LOOP || mode == GL_LINE_STRIP;
}

void countDraw(GLenum mode, GLsizei count) {
    GLCapabilities& caps = gGLCapabilities;
    // A bucket outside 0 to 3 falls back to 0, which keeps the index within the four counters that
    // are bound to script.
    const S32 bucket = caps.metricsBucket >= 0 && caps.metricsBucket < 4 ? caps.metricsBucket : 0;
    caps.primCount[bucket] += 1;
    if (mode == GL_TRIANGLES) {
        caps.triCount[bucket] += count / 3;
    } else if (mode == GL_TRIANGLE_STRIP || mode == GL_TRIANGLE_FAN) {
        // A strip or fan of 10 vertices adds 8 triangles, and one of 2 or fewer adds none. Modes
        // not tested here, quads included, raise only primCount, which counts draw calls.
        caps.triCount[bucket] += count > 2 ? count - 2 : 0;
    }
}

} // namespace

void GLDebugModes::outlineDrawElements(GLenum mode, GLsizei count, GLenum type,
                                       const GLvoid* indices) {
    if (mode == GL_POLYGON || passesThrough(mode)) {
        // A polygon's outline is a single closed loop over the same vertices, so changing the mode
        // is enough. The call goes to the driver pointer because the active one leads back to this
        // function.
        gGLEntries.glDrawElements.driverPointer(mode == GL_POLYGON ? GL_LINE_LOOP : mode, count,
                                                type, indices);
        return;
    }
    DrawVertices vertices;
    vertices.indices = indices;
    vertices.type = type;
    drawEdges(mode, count, vertices);
}

void GLDebugModes::outlineDrawArrays(GLenum mode, GLint first, GLsizei count) {
    if (mode == GL_POLYGON || passesThrough(mode)) {
        gGLEntries.glDrawArrays.driverPointer(mode == GL_POLYGON ? GL_LINE_LOOP : mode, first,
                                              count);
        return;
    }
    DrawVertices vertices;
    vertices.first = first;
    drawEdges(mode, count, vertices);
}

GLboolean GLDebugModes::outlineSwapBuffers(GLDeviceContext* device) {
    const GLboolean swapped = gGLEntries.wglSwapBuffers.driverPointer(device);
    // Edges leave most pixels untouched, so without this clear the lines of earlier frames could
    // stay visible. It follows the swap so that the finished frame is shown first.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return swapped;
}

void GLDebugModes::metricsDrawElements(GLenum mode, GLsizei count, GLenum type,
                                       const GLvoid* indices) {
    countDraw(mode, count);
    gGLEntries.glDrawElements.driverPointer(mode, count, type, indices);
}

void GLDebugModes::metricsDrawArrays(GLenum mode, GLint first, GLsizei count) {
    countDraw(mode, count);
    gGLEntries.glDrawArrays.driverPointer(mode, first, count);
}

void GLDebugModes::enableOutline(bool enable) {
    // Asking for the current state changes nothing, and turning on is refused while another mode
    // holds the entries. Turning off is never blocked by the other modes.
    if (enable == outlineEnabled || (enable && (metricsEnabled || loggingEnabled))) {
        return;
    }
    outlineEnabled = enable;
    GLEntryTable& e = gGLEntries;
    e.glDrawElements.activePointer = enable ? outlineDrawElements : e.glDrawElements.driverPointer;
    e.glDrawArrays.activePointer = enable ? outlineDrawArrays : e.glDrawArrays.driverPointer;
    e.wglSwapBuffers.activePointer = enable ? outlineSwapBuffers : e.wglSwapBuffers.driverPointer;
}

// Follows the same rules as enableOutline, but leaves the swap entry alone because metrics has no
// replacement for it.
void GLDebugModes::enableMetrics(bool enable) {
    if (enable == metricsEnabled || (enable && (outlineEnabled || loggingEnabled))) {
        return;
    }
    metricsEnabled = enable;
    GLEntryTable& e = gGLEntries;
    e.glDrawElements.activePointer = enable ? metricsDrawElements : e.glDrawElements.driverPointer;
    e.glDrawArrays.activePointer = enable ? metricsDrawArrays : e.glDrawArrays.driverPointer;
}

void GLDebugModes::bindMetricsVariables() {
    if (metricsVariablesBound) {
        return;
    }
    metricsVariablesBound = true;
    // Creates OpenGL::triCount0 to OpenGL::triCount3 and the matching primCount names. The console
    // receives the counters' addresses, so they must stay in place, as members of a global do.
    for (U32 i = 0; i < 4; ++i) {
        const std::string digit = std::to_string(i);
        Con::bindNativeVariable(("OpenGL::triCount" + digit).c_str(), TypeS32,
                                &gGLCapabilities.triCount[i]);
        Con::bindNativeVariable(("OpenGL::primCount" + digit).c_str(), TypeS32,
                                &gGLCapabilities.primCount[i]);
    }
}

ConsoleFunction(GLEnableOutline, void, 2, 2, "") {
    GLDebugModes::enableOutline(stringToBool(argv[1]));
}

ConsoleFunction(GLEnableMetrics, void, 2, 2, "") {
    // The variables are bound on the first call even if the argument turns metrics off or the mode
    // is refused.
    GLDebugModes::bindMetricsVariables();
    GLDebugModes::enableMetrics(stringToBool(argv[1]));
}
