// What the two drawing paths of the liquid surface share: the vertex streams of the shared
// buffer, the indexed draw of the whole tessellation, texture matrices and the compiled
// vertex arrays' switch.
#pragma once

#include "platform/glCapabilities.h"
#include "math/mScalar.h"
#include "platform/glEntryTable.h"
#include "terrain/fluidSurface.h"

#include <cstddef>

namespace FluidDrawing {

using Math::Pi;
constexpr GLsizei Stride = sizeof(FluidSurface::Vertex);

inline const GLvoid* field(size_t offset) {
    return reinterpret_cast<const U8*>(FluidSurface::vertices().data()) + offset;
}

inline void drawTriangles() {
    const std::vector<U16>& indices = FluidSurface::indices();
    glDrawElements(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_SHORT, indices.data());
}

inline void texCoordsFrom(size_t offset) {
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, Stride, field(offset));
}

inline void colorsFrom(size_t offset) {
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_FLOAT, Stride, field(offset));
}

inline void bindTexture(const TextureHandle& texture) {
    glBindTexture(GL_TEXTURE_2D, texture.glName());
}

inline void setTextureMatrix(F32 rotation, F32 scale, const Point2F& translation) {
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    if (rotation != 0.0f) {
        glRotatef(rotation, 0.0f, 0.0f, 1.0f);
    }
    if (scale != 1.0f) {
        glScalef(scale, scale, scale);
    }
    glTranslatef(translation.x, translation.y, 0.0f);
    glMatrixMode(GL_MODELVIEW);
}

// Clockwise faces are the front ones, as for the terrain; the block triangles wind
// counter-clockwise seen from above, so the front faces are culled while the eye is above
// the surface and the back faces while it is under it (the other way in a mirrored pass).
inline void cullAwayFromEye(bool eyeUnder, bool mirrored) {
    glFrontFace(GL_CW);
    glEnable(GL_CULL_FACE);
    glCullFace((eyeUnder != mirrored) ? GL_BACK : GL_FRONT);
}

inline void endCulling(bool mirrored) {
    glCullFace(mirrored ? GL_FRONT : GL_BACK);
    glDisable(GL_CULL_FACE);
}

inline bool compiledArraysUsable() {
    return gGLCapabilities.compiledVertexArraySupported &&
           !gGLCapabilities.disableEXTCompiledVertexArray;
}

} // namespace FluidDrawing
