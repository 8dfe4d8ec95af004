// The texture on unit 0 at each draw of a terrain drawing test, on the real driver: the
// recorders stand in GL's entry points for the active unit, the bound texture and the draw,
// note what they are given and pass each call on to the driver's entry kept in savedEntries.
#pragma once

#include "platform/glEntryTable.h"

#include <vector>

namespace BoundTextures {

inline GLEntryTable savedEntries;
inline U32 unit = 0;
inline GLuint bound[2] = {0, 0};
// The texture of unit 0 at each draw.
inline std::vector<GLuint> drawnWith;

inline void recordActiveTexture(GLenum active) {
    unit = active == GL_TEXTURE1_ARB ? 1 : 0;
    savedEntries.glActiveTextureARB.driverPointer(active);
}
inline void recordBindTexture(GLenum target, GLuint name) {
    bound[unit] = name;
    savedEntries.glBindTexture.driverPointer(target, name);
}
inline void recordDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices) {
    drawnWith.push_back(bound[0]);
    savedEntries.glDrawElements.driverPointer(mode, count, type, indices);
}

// Keeps the driver's entries and puts the recorders in their place, with nothing drawn yet.
inline void start() {
    savedEntries = gGLEntries;
    gGLEntries.glActiveTextureARB.activePointer = recordActiveTexture;
    gGLEntries.glBindTexture.activePointer = recordBindTexture;
    gGLEntries.glDrawElements.activePointer = recordDrawElements;
    unit = 0;
    drawnWith.clear();
}
// Gives the driver's entries back.
inline void stop() {
    gGLEntries = savedEntries;
}

} // namespace BoundTextures
