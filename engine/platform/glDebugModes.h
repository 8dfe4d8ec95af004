// The GL debugging modes, switched from script ("GLEnableOutline", "GLEnableMetrics"): they
// replace the active pointers of the array-drawing entries. Outline mode draws every filled
// primitive drawn from vertex arrays as its edges and clears the frame after each buffer
// swap; metrics mode counts array draws and their triangles into the counters of
// gGLCapabilities under its current bucket. The modes exclude each other.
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
    static bool outlineEnabled;
    static bool metricsEnabled;
    static bool metricsVariablesBound;

    // Switching to the state a mode has, or on while the other mode is on, does nothing.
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
