// Small GL helpers shared by the mesh and shape-instance drawing: texture units, the
// combine texture environment, array locking and the render state's alpha colour.
#pragma once

#include "platform/glEntryTable.h"
#include "platform/types.h"

#include <initializer_list>

namespace TSGL {

// One source of a combine function and the part of it used.
struct CombineSource {
    GLenum source;
    GLenum operand;
};

inline void activeUnit(S32 unit) {
    glActiveTextureARB(GL_TEXTURE0_ARB + GLenum(unit));
}
inline void clientUnit(S32 unit) {
    glClientActiveTextureARB(GL_TEXTURE0_ARB + GLenum(unit));
}
inline void envMode(GLenum mode) {
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GLint(mode));
}
void envColor(F32 red, F32 green, F32 blue, F32 alpha);
// Switches the active unit to GL_COMBINE with this RGB function of its sources in order.
void combineRgb(GLenum function, std::initializer_list<CombineSource> sources);
void combineAlpha(GLenum function, std::initializer_list<CombineSource> sources);
void rgbScale(F32 scale);
void resetTextureMatrix();
void loadTextureMatrix(const F32* engineMatrix);
void setTexGen(GLenum mode, bool withR);
void disableTexGen();

// glLockArraysEXT (0, count) when compiled vertex arrays are usable.
void lockArrays(S32 count);
void unlockArrays();

// Colour and front-and-back material (1, 1, 1, alpha).
void sendAlphaColor(F32 alpha);

} // namespace TSGL
