// The GL debugging modes, switched from script ("GLEnableLogging", "GLEnableOutline",
// "GLEnableMetrics"): they replace active pointers of the GL entry table. The call log writes
// one flushed line per GL, GLU and extension call to "gl_log.txt". Outline mode draws every
// filled primitive drawn from vertex arrays as its edges and clears the frame after each
// buffer swap; metrics mode counts array draws and their triangles into the counters of
// gGLCapabilities under its current bucket. The three modes exclude each other.
#pragma once

#include "platform/glTypes.h"
#include "platform/types.h"

// The metrics buckets renderers draw under; each sets its own and back to Other when done.
enum GLMetricsBucket : S32 {
    OtherMetricsBucket = 0,
    TerrainMetricsBucket = 1,
    InteriorMetricsBucket = 2,
    ShapeMetricsBucket = 3,
};

struct GLDebugModes {
    static bool loggingEnabled;
    static bool outlineEnabled;
    static bool metricsEnabled;
    static bool metricsVariablesBound;

    // Switching to the state a mode has, or on while another mode is on, does nothing.
    // Logging on creates "gl_log.txt" unless it is open; when it cannot be created the mode
    // stays off. Logging off writes the closing line and closes the file.
    static void enableLogging(bool enable);
    static void enableOutline(bool enable);
    static void enableMetrics(bool enable);
    // Binds "OpenGL::triCount0".."OpenGL::triCount3" and "OpenGL::primCount0".."3" once.
    static void bindMetricsVariables();

    // The replacements, with the signatures of their entries.
    static void outlineDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices);
    static void outlineDrawArrays(GLenum mode, GLint first, GLsizei count);
    static GLboolean outlineSwapBuffers(GLDeviceContext* device);
    static void metricsDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices);
    static void metricsDrawArrays(GLenum mode, GLint first, GLsizei count);
};
