// The one list of the GL entry table, in table order (389 entries): the 336 OpenGL 1.1
// functions, 8 vertex-buffer functions a library may lack, 20 extension functions by
// extension group, 9 GLU functions, the 9 prefixed and 5 plain context functions, and the
// swap-control pair. Each entry is
//     GL_ENTRY(group, result type, name, (parameters), (arguments))
// and the includer defines GL_ENTRY to make of it what it needs. No include guard: every
// inclusion expands the list again.

GL_ENTRY(Core, void, glAccum, (GLenum op, GLfloat value), (op, value))
GL_ENTRY(Core, void, glAlphaFunc, (GLenum func, GLclampf ref), (func, ref))
GL_ENTRY(Core, GLboolean, glAreTexturesResident,
    (GLsizei n, const GLuint* textures, GLboolean* residences),
    (n, textures, residences))
GL_ENTRY(Core, void, glArrayElement, (GLint i), (i))
GL_ENTRY(Core, void, glBegin, (GLenum mode), (mode))
GL_ENTRY(Core, void, glBindTexture, (GLenum target, GLuint texture), (target, texture))
GL_ENTRY(Core, void, glBitmap,
    (GLsizei width, GLsizei height, GLfloat xorig, GLfloat yorig, GLfloat xmove, GLfloat ymove,
     const GLubyte* bitmap),
    (width, height, xorig, yorig, xmove, ymove, bitmap))
GL_ENTRY(Core, void, glBlendFunc, (GLenum sfactor, GLenum dfactor), (sfactor, dfactor))
GL_ENTRY(Core, void, glCallList, (GLuint list), (list))
GL_ENTRY(Core, void, glCallLists, (GLsizei n, GLenum type, const GLvoid* lists), (n, type, lists))
GL_ENTRY(Core, void, glClear, (GLbitfield mask), (mask))
GL_ENTRY(Core, void, glClearAccum,
    (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha),
    (red, green, blue, alpha))
GL_ENTRY(Core, void, glClearColor,
    (GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha),
    (red, green, blue, alpha))
GL_ENTRY(Core, void, glClearDepth, (GLclampd depth), (depth))
GL_ENTRY(Core, void, glClearIndex, (GLfloat c), (c))
GL_ENTRY(Core, void, glClearStencil, (GLint s), (s))
GL_ENTRY(Core, void, glClipPlane, (GLenum plane, const GLdouble* equation), (plane, equation))
GL_ENTRY(Core, void, glColor3b, (GLbyte red, GLbyte green, GLbyte blue), (red, green, blue))
GL_ENTRY(Core, void, glColor3bv, (const GLbyte* v), (v))
GL_ENTRY(Core, void, glColor3d, (GLdouble red, GLdouble green, GLdouble blue), (red, green, blue))
GL_ENTRY(Core, void, glColor3dv, (const GLdouble* v), (v))
GL_ENTRY(Core, void, glColor3f, (GLfloat red, GLfloat green, GLfloat blue), (red, green, blue))
GL_ENTRY(Core, void, glColor3fv, (const GLfloat* v), (v))
GL_ENTRY(Core, void, glColor3i, (GLint red, GLint green, GLint blue), (red, green, blue))
GL_ENTRY(Core, void, glColor3iv, (const GLint* v), (v))
GL_ENTRY(Core, void, glColor3s, (GLshort red, GLshort green, GLshort blue), (red, green, blue))
GL_ENTRY(Core, void, glColor3sv, (const GLshort* v), (v))
GL_ENTRY(Core, void, glColor3ub, (GLubyte red, GLubyte green, GLubyte blue), (red, green, blue))
GL_ENTRY(Core, void, glColor3ubv, (const GLubyte* v), (v))
GL_ENTRY(Core, void, glColor3ui, (GLuint red, GLuint green, GLuint blue), (red, green, blue))
GL_ENTRY(Core, void, glColor3uiv, (const GLuint* v), (v))
GL_ENTRY(Core, void, glColor3us, (GLushort red, GLushort green, GLushort blue), (red, green, blue))
GL_ENTRY(Core, void, glColor3usv, (const GLushort* v), (v))
GL_ENTRY(Core, void, glColor4b,
    (GLbyte red, GLbyte green, GLbyte blue, GLbyte alpha),
    (red, green, blue, alpha))
GL_ENTRY(Core, void, glColor4bv, (const GLbyte* v), (v))
GL_ENTRY(Core, void, glColor4d,
    (GLdouble red, GLdouble green, GLdouble blue, GLdouble alpha),
    (red, green, blue, alpha))
GL_ENTRY(Core, void, glColor4dv, (const GLdouble* v), (v))
GL_ENTRY(Core, void, glColor4f,
    (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha),
    (red, green, blue, alpha))
GL_ENTRY(Core, void, glColor4fv, (const GLfloat* v), (v))
GL_ENTRY(Core, void, glColor4i,
    (GLint red, GLint green, GLint blue, GLint alpha),
    (red, green, blue, alpha))
GL_ENTRY(Core, void, glColor4iv, (const GLint* v), (v))
GL_ENTRY(Core, void, glColor4s,
    (GLshort red, GLshort green, GLshort blue, GLshort alpha),
    (red, green, blue, alpha))
GL_ENTRY(Core, void, glColor4sv, (const GLshort* v), (v))
GL_ENTRY(Core, void, glColor4ub,
    (GLubyte red, GLubyte green, GLubyte blue, GLubyte alpha),
    (red, green, blue, alpha))
GL_ENTRY(Core, void, glColor4ubv, (const GLubyte* v), (v))
GL_ENTRY(Core, void, glColor4ui,
    (GLuint red, GLuint green, GLuint blue, GLuint alpha),
    (red, green, blue, alpha))
GL_ENTRY(Core, void, glColor4uiv, (const GLuint* v), (v))
GL_ENTRY(Core, void, glColor4us,
    (GLushort red, GLushort green, GLushort blue, GLushort alpha),
    (red, green, blue, alpha))
GL_ENTRY(Core, void, glColor4usv, (const GLushort* v), (v))
GL_ENTRY(Core, void, glColorMask,
    (GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha),
    (red, green, blue, alpha))
GL_ENTRY(Core, void, glColorMaterial, (GLenum face, GLenum mode), (face, mode))
GL_ENTRY(Core, void, glCopyPixels,
    (GLint x, GLint y, GLsizei width, GLsizei height, GLenum type),
    (x, y, width, height, type))
GL_ENTRY(Core, void, glCopyTexImage1D,
    (GLenum target, GLint level, GLenum internalFormat, GLint x, GLint y, GLsizei width,
     GLint border),
    (target, level, internalFormat, x, y, width, border))
GL_ENTRY(Core, void, glCopyTexImage2D,
    (GLenum target, GLint level, GLenum internalFormat, GLint x, GLint y, GLsizei width,
     GLsizei height, GLint border),
    (target, level, internalFormat, x, y, width, height, border))
GL_ENTRY(Core, void, glCopyTexSubImage1D,
    (GLenum target, GLint level, GLint xoffset, GLint x, GLint y, GLsizei width),
    (target, level, xoffset, x, y, width))
GL_ENTRY(Core, void, glCopyTexSubImage2D,
    (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y, GLsizei width,
     GLsizei height),
    (target, level, xoffset, yoffset, x, y, width, height))
GL_ENTRY(Core, void, glCullFace, (GLenum mode), (mode))
GL_ENTRY(Core, void, glDeleteLists, (GLuint list, GLsizei range), (list, range))
GL_ENTRY(Core, void, glDeleteTextures, (GLsizei n, const GLuint* textures), (n, textures))
GL_ENTRY(Core, void, glDepthFunc, (GLenum func), (func))
GL_ENTRY(Core, void, glDepthMask, (GLboolean flag), (flag))
GL_ENTRY(Core, void, glDepthRange, (GLclampd zNear, GLclampd zFar), (zNear, zFar))
GL_ENTRY(Core, void, glDisable, (GLenum cap), (cap))
GL_ENTRY(Core, void, glDisableClientState, (GLenum array), (array))
GL_ENTRY(Core, void, glDrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count))
GL_ENTRY(Core, void, glDrawBuffer, (GLenum mode), (mode))
GL_ENTRY(Core, void, glDrawElements,
    (GLenum mode, GLsizei count, GLenum type, const GLvoid* indices),
    (mode, count, type, indices))
GL_ENTRY(Core, void, glDrawPixels,
    (GLsizei width, GLsizei height, GLenum format, GLenum type, const GLvoid* pixels),
    (width, height, format, type, pixels))
GL_ENTRY(Core, void, glEdgeFlag, (GLboolean flag), (flag))
GL_ENTRY(Core, void, glEdgeFlagv, (const GLboolean* flag), (flag))
GL_ENTRY(Core, void, glEdgeFlagPointer, (GLsizei stride, const GLvoid* pointer), (stride, pointer))
GL_ENTRY(Core, void, glEnable, (GLenum cap), (cap))
GL_ENTRY(Core, void, glEndList, (), ())
GL_ENTRY(Core, void, glEnableClientState, (GLenum array), (array))
GL_ENTRY(Core, void, glEnd, (), ())
GL_ENTRY(Core, void, glEvalCoord1d, (GLdouble u), (u))
GL_ENTRY(Core, void, glEvalCoord1f, (GLfloat u), (u))
GL_ENTRY(Core, void, glEvalCoord2d, (GLdouble u, GLdouble v), (u, v))
GL_ENTRY(Core, void, glEvalCoord2f, (GLfloat u, GLfloat v), (u, v))
GL_ENTRY(Core, void, glEvalCoord1dv, (const GLdouble* u), (u))
GL_ENTRY(Core, void, glEvalCoord1fv, (const GLfloat* u), (u))
GL_ENTRY(Core, void, glEvalCoord2dv, (const GLdouble* u), (u))
GL_ENTRY(Core, void, glEvalCoord2fv, (const GLfloat* u), (u))
GL_ENTRY(Core, void, glEvalMesh1, (GLenum mode, GLint i1, GLint i2), (mode, i1, i2))
GL_ENTRY(Core, void, glEvalMesh2,
    (GLenum mode, GLint i1, GLint i2, GLint j1, GLint j2),
    (mode, i1, i2, j1, j2))
GL_ENTRY(Core, void, glEvalPoint1, (GLint i), (i))
GL_ENTRY(Core, void, glEvalPoint2, (GLint i, GLint j), (i, j))
GL_ENTRY(Core, void, glFeedbackBuffer,
    (GLsizei size, GLenum type, GLfloat* buffer),
    (size, type, buffer))
GL_ENTRY(Core, void, glFinish, (), ())
GL_ENTRY(Core, void, glFlush, (), ())
GL_ENTRY(Core, void, glFogf, (GLenum pname, GLfloat param), (pname, param))
GL_ENTRY(Core, void, glFogfv, (GLenum pname, const GLfloat* params), (pname, params))
GL_ENTRY(Core, void, glFogi, (GLenum pname, GLint param), (pname, param))
GL_ENTRY(Core, void, glFogiv, (GLenum pname, const GLint* params), (pname, params))
GL_ENTRY(Core, void, glFrontFace, (GLenum mode), (mode))
GL_ENTRY(Core, void, glFrustum,
    (GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear, GLdouble zFar),
    (left, right, bottom, top, zNear, zFar))
GL_ENTRY(Core, GLuint, glGenLists, (GLsizei range), (range))
GL_ENTRY(Core, void, glGenTextures, (GLsizei n, GLuint* textures), (n, textures))
GL_ENTRY(Core, void, glGetBooleanv, (GLenum pname, GLboolean* params), (pname, params))
GL_ENTRY(Core, void, glGetClipPlane, (GLenum plane, GLdouble* equation), (plane, equation))
GL_ENTRY(Core, void, glColorPointer,
    (GLint size, GLenum type, GLsizei stride, const GLvoid* pointer),
    (size, type, stride, pointer))
GL_ENTRY(Core, void, glGetDoublev, (GLenum pname, GLdouble* params), (pname, params))
GL_ENTRY(Core, void, glGetFloatv, (GLenum pname, GLfloat* params), (pname, params))
GL_ENTRY(Core, GLenum, glGetError, (), ())
GL_ENTRY(Core, void, glGetIntegerv, (GLenum pname, GLint* params), (pname, params))
GL_ENTRY(Core, void, glGetLightfv,
    (GLenum light, GLenum pname, GLfloat* params),
    (light, pname, params))
GL_ENTRY(Core, void, glGetLightiv,
    (GLenum light, GLenum pname, GLint* params),
    (light, pname, params))
GL_ENTRY(Core, void, glGetMapdv, (GLenum target, GLenum query, GLdouble* v), (target, query, v))
GL_ENTRY(Core, void, glGetMapfv, (GLenum target, GLenum query, GLfloat* v), (target, query, v))
GL_ENTRY(Core, void, glGetMapiv, (GLenum target, GLenum query, GLint* v), (target, query, v))
GL_ENTRY(Core, void, glGetMaterialfv,
    (GLenum face, GLenum pname, GLfloat* params),
    (face, pname, params))
GL_ENTRY(Core, void, glGetMaterialiv,
    (GLenum face, GLenum pname, GLint* params),
    (face, pname, params))
GL_ENTRY(Core, void, glGetPixelMapfv, (GLenum map, GLfloat* values), (map, values))
GL_ENTRY(Core, void, glGetPixelMapuiv, (GLenum map, GLuint* values), (map, values))
GL_ENTRY(Core, void, glGetPixelMapusv, (GLenum map, GLushort* values), (map, values))
GL_ENTRY(Core, void, glGetPointerv, (GLenum pname, GLvoid** params), (pname, params))
GL_ENTRY(Core, void, glGetPolygonStipple, (GLubyte* mask), (mask))
GL_ENTRY(Core, const GLubyte*, glGetString, (GLenum name), (name))
GL_ENTRY(Core, void, glGetTexEnvfv,
    (GLenum target, GLenum pname, GLfloat* params),
    (target, pname, params))
GL_ENTRY(Core, void, glGetTexEnviv,
    (GLenum target, GLenum pname, GLint* params),
    (target, pname, params))
GL_ENTRY(Core, void, glGetTexGendv,
    (GLenum coord, GLenum pname, GLdouble* params),
    (coord, pname, params))
GL_ENTRY(Core, void, glGetTexGenfv,
    (GLenum coord, GLenum pname, GLfloat* params),
    (coord, pname, params))
GL_ENTRY(Core, void, glGetTexGeniv,
    (GLenum coord, GLenum pname, GLint* params),
    (coord, pname, params))
GL_ENTRY(Core, void, glGetTexImage,
    (GLenum target, GLint level, GLenum format, GLenum type, GLvoid* pixels),
    (target, level, format, type, pixels))
GL_ENTRY(Core, void, glGetTexLevelParameterfv,
    (GLenum target, GLint level, GLenum pname, GLfloat* params),
    (target, level, pname, params))
GL_ENTRY(Core, void, glGetTexLevelParameteriv,
    (GLenum target, GLint level, GLenum pname, GLint* params),
    (target, level, pname, params))
GL_ENTRY(Core, void, glGetTexParameterfv,
    (GLenum target, GLenum pname, GLfloat* params),
    (target, pname, params))
GL_ENTRY(Core, void, glGetTexParameteriv,
    (GLenum target, GLenum pname, GLint* params),
    (target, pname, params))
GL_ENTRY(Core, void, glHint, (GLenum target, GLenum mode), (target, mode))
GL_ENTRY(Core, void, glIndexd, (GLdouble c), (c))
GL_ENTRY(Core, void, glIndexf, (GLfloat c), (c))
GL_ENTRY(Core, void, glIndexi, (GLint c), (c))
GL_ENTRY(Core, void, glIndexs, (GLshort c), (c))
GL_ENTRY(Core, void, glIndexub, (GLubyte c), (c))
GL_ENTRY(Core, void, glIndexdv, (const GLdouble* c), (c))
GL_ENTRY(Core, void, glIndexfv, (const GLfloat* c), (c))
GL_ENTRY(Core, void, glIndexiv, (const GLint* c), (c))
GL_ENTRY(Core, void, glIndexsv, (const GLshort* c), (c))
GL_ENTRY(Core, void, glIndexubv, (const GLubyte* c), (c))
GL_ENTRY(Core, void, glIndexMask, (GLuint mask), (mask))
GL_ENTRY(Core, void, glIndexPointer,
    (GLenum type, GLsizei stride, const GLvoid* pointer),
    (type, stride, pointer))
GL_ENTRY(Core, void, glInitNames, (), ())
GL_ENTRY(Core, void, glInterleavedArrays,
    (GLenum format, GLsizei stride, const GLvoid* pointer),
    (format, stride, pointer))
GL_ENTRY(Core, GLboolean, glIsEnabled, (GLenum cap), (cap))
GL_ENTRY(Core, GLboolean, glIsList, (GLuint list), (list))
GL_ENTRY(Core, GLboolean, glIsTexture, (GLuint texture), (texture))
GL_ENTRY(Core, void, glLightf, (GLenum light, GLenum pname, GLfloat param), (light, pname, param))
GL_ENTRY(Core, void, glLightfv,
    (GLenum light, GLenum pname, const GLfloat* params),
    (light, pname, params))
GL_ENTRY(Core, void, glLighti, (GLenum light, GLenum pname, GLint param), (light, pname, param))
GL_ENTRY(Core, void, glLightiv,
    (GLenum light, GLenum pname, const GLint* params),
    (light, pname, params))
GL_ENTRY(Core, void, glLightModelf, (GLenum pname, GLfloat param), (pname, param))
GL_ENTRY(Core, void, glLightModelfv, (GLenum pname, const GLfloat* params), (pname, params))
GL_ENTRY(Core, void, glLightModeli, (GLenum pname, GLint param), (pname, param))
GL_ENTRY(Core, void, glLightModeliv, (GLenum pname, const GLint* params), (pname, params))
GL_ENTRY(Core, void, glLineStipple, (GLint factor, GLushort pattern), (factor, pattern))
GL_ENTRY(Core, void, glLineWidth, (GLfloat width), (width))
GL_ENTRY(Core, void, glListBase, (GLuint base), (base))
GL_ENTRY(Core, void, glLoadIdentity, (), ())
GL_ENTRY(Core, void, glLoadMatrixd, (const GLdouble* m), (m))
GL_ENTRY(Core, void, glLoadMatrixf, (const GLfloat* m), (m))
GL_ENTRY(Core, void, glLoadName, (GLuint name), (name))
GL_ENTRY(Core, void, glLogicOp, (GLenum opcode), (opcode))
GL_ENTRY(Core, void, glMap1d,
    (GLenum target, GLdouble u1, GLdouble u2, GLint stride, GLint order, const GLdouble* points),
    (target, u1, u2, stride, order, points))
GL_ENTRY(Core, void, glMap1f,
    (GLenum target, GLfloat u1, GLfloat u2, GLint stride, GLint order, const GLfloat* points),
    (target, u1, u2, stride, order, points))
GL_ENTRY(Core, void, glMap2d,
    (GLenum target, GLdouble u1, GLdouble u2, GLint ustride, GLint uorder, GLdouble v1, GLdouble v2,
     GLint vstride, GLint vorder, const GLdouble* points),
    (target, u1, u2, ustride, uorder, v1, v2, vstride, vorder, points))
GL_ENTRY(Core, void, glMap2f,
    (GLenum target, GLfloat u1, GLfloat u2, GLint ustride, GLint uorder, GLfloat v1, GLfloat v2,
     GLint vstride, GLint vorder, const GLfloat* points),
    (target, u1, u2, ustride, uorder, v1, v2, vstride, vorder, points))
GL_ENTRY(Core, void, glMapGrid1d, (GLint un, GLdouble u1, GLdouble u2), (un, u1, u2))
GL_ENTRY(Core, void, glMapGrid1f, (GLint un, GLfloat u1, GLfloat u2), (un, u1, u2))
GL_ENTRY(Core, void, glMapGrid2d,
    (GLint un, GLdouble u1, GLdouble u2, GLint vn, GLdouble v1, GLdouble v2),
    (un, u1, u2, vn, v1, v2))
GL_ENTRY(Core, void, glMapGrid2f,
    (GLint un, GLfloat u1, GLfloat u2, GLint vn, GLfloat v1, GLfloat v2),
    (un, u1, u2, vn, v1, v2))
GL_ENTRY(Core, void, glMaterialf, (GLenum face, GLenum pname, GLfloat param), (face, pname, param))
GL_ENTRY(Core, void, glMaterialfv,
    (GLenum face, GLenum pname, const GLfloat* params),
    (face, pname, params))
GL_ENTRY(Core, void, glMateriali, (GLenum face, GLenum pname, GLint param), (face, pname, param))
GL_ENTRY(Core, void, glMaterialiv,
    (GLenum face, GLenum pname, const GLint* params),
    (face, pname, params))
GL_ENTRY(Core, void, glMatrixMode, (GLenum mode), (mode))
GL_ENTRY(Core, void, glMultMatrixd, (const GLdouble* m), (m))
GL_ENTRY(Core, void, glMultMatrixf, (const GLfloat* m), (m))
GL_ENTRY(Core, void, glNewList, (GLuint list, GLenum mode), (list, mode))
GL_ENTRY(Core, void, glNormal3b, (GLbyte nx, GLbyte ny, GLbyte nz), (nx, ny, nz))
GL_ENTRY(Core, void, glNormal3bv, (const GLbyte* v), (v))
GL_ENTRY(Core, void, glNormal3d, (GLdouble nx, GLdouble ny, GLdouble nz), (nx, ny, nz))
GL_ENTRY(Core, void, glNormal3dv, (const GLdouble* v), (v))
GL_ENTRY(Core, void, glNormal3f, (GLfloat nx, GLfloat ny, GLfloat nz), (nx, ny, nz))
GL_ENTRY(Core, void, glNormal3fv, (const GLfloat* v), (v))
GL_ENTRY(Core, void, glNormal3i, (GLint nx, GLint ny, GLint nz), (nx, ny, nz))
GL_ENTRY(Core, void, glNormal3iv, (const GLint* v), (v))
GL_ENTRY(Core, void, glNormal3s, (GLshort nx, GLshort ny, GLshort nz), (nx, ny, nz))
GL_ENTRY(Core, void, glNormal3sv, (const GLshort* v), (v))
GL_ENTRY(Core, void, glNormalPointer,
    (GLenum type, GLsizei stride, const GLvoid* pointer),
    (type, stride, pointer))
GL_ENTRY(Core, void, glOrtho,
    (GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear, GLdouble zFar),
    (left, right, bottom, top, zNear, zFar))
GL_ENTRY(Core, void, glPassThrough, (GLfloat token), (token))
GL_ENTRY(Core, void, glPixelMapfv,
    (GLenum map, GLsizei mapsize, const GLfloat* values),
    (map, mapsize, values))
GL_ENTRY(Core, void, glPixelMapuiv,
    (GLenum map, GLsizei mapsize, const GLuint* values),
    (map, mapsize, values))
GL_ENTRY(Core, void, glPixelMapusv,
    (GLenum map, GLsizei mapsize, const GLushort* values),
    (map, mapsize, values))
GL_ENTRY(Core, void, glPixelStoref, (GLenum pname, GLfloat param), (pname, param))
GL_ENTRY(Core, void, glPixelStorei, (GLenum pname, GLint param), (pname, param))
GL_ENTRY(Core, void, glPixelTransferf, (GLenum pname, GLfloat param), (pname, param))
GL_ENTRY(Core, void, glPixelTransferi, (GLenum pname, GLint param), (pname, param))
GL_ENTRY(Core, void, glPixelZoom, (GLfloat xfactor, GLfloat yfactor), (xfactor, yfactor))
GL_ENTRY(Core, void, glPointSize, (GLfloat size), (size))
GL_ENTRY(Core, void, glPolygonMode, (GLenum face, GLenum mode), (face, mode))
GL_ENTRY(Core, void, glPolygonOffset, (GLfloat factor, GLfloat units), (factor, units))
GL_ENTRY(Core, void, glPolygonStipple, (const GLubyte* mask), (mask))
GL_ENTRY(Core, void, glPopAttrib, (), ())
GL_ENTRY(Core, void, glPopClientAttrib, (), ())
GL_ENTRY(Core, void, glPopMatrix, (), ())
GL_ENTRY(Core, void, glPopName, (), ())
GL_ENTRY(Core, void, glPrioritizeTextures,
    (GLsizei n, const GLuint* textures, const GLclampf* priorities),
    (n, textures, priorities))
GL_ENTRY(Core, void, glPushAttrib, (GLbitfield mask), (mask))
GL_ENTRY(Core, void, glPushClientAttrib, (GLbitfield mask), (mask))
GL_ENTRY(Core, void, glPushMatrix, (), ())
GL_ENTRY(Core, void, glPushName, (GLuint name), (name))
GL_ENTRY(Core, void, glRasterPos2d, (GLdouble x, GLdouble y), (x, y))
GL_ENTRY(Core, void, glRasterPos2dv, (const GLdouble* v), (v))
GL_ENTRY(Core, void, glRasterPos2f, (GLfloat x, GLfloat y), (x, y))
GL_ENTRY(Core, void, glRasterPos2fv, (const GLfloat* v), (v))
GL_ENTRY(Core, void, glRasterPos2i, (GLint x, GLint y), (x, y))
GL_ENTRY(Core, void, glRasterPos2iv, (const GLint* v), (v))
GL_ENTRY(Core, void, glRasterPos2s, (GLshort x, GLshort y), (x, y))
GL_ENTRY(Core, void, glRasterPos2sv, (const GLshort* v), (v))
GL_ENTRY(Core, void, glRasterPos3d, (GLdouble x, GLdouble y, GLdouble z), (x, y, z))
GL_ENTRY(Core, void, glRasterPos3dv, (const GLdouble* v), (v))
GL_ENTRY(Core, void, glRasterPos3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))
GL_ENTRY(Core, void, glRasterPos3fv, (const GLfloat* v), (v))
GL_ENTRY(Core, void, glRasterPos3i, (GLint x, GLint y, GLint z), (x, y, z))
GL_ENTRY(Core, void, glRasterPos3iv, (const GLint* v), (v))
GL_ENTRY(Core, void, glRasterPos3s, (GLshort x, GLshort y, GLshort z), (x, y, z))
GL_ENTRY(Core, void, glRasterPos3sv, (const GLshort* v), (v))
GL_ENTRY(Core, void, glRasterPos4d, (GLdouble x, GLdouble y, GLdouble z, GLdouble w), (x, y, z, w))
GL_ENTRY(Core, void, glRasterPos4dv, (const GLdouble* v), (v))
GL_ENTRY(Core, void, glRasterPos4f, (GLfloat x, GLfloat y, GLfloat z, GLfloat w), (x, y, z, w))
GL_ENTRY(Core, void, glRasterPos4fv, (const GLfloat* v), (v))
GL_ENTRY(Core, void, glRasterPos4i, (GLint x, GLint y, GLint z, GLint w), (x, y, z, w))
GL_ENTRY(Core, void, glRasterPos4iv, (const GLint* v), (v))
GL_ENTRY(Core, void, glRasterPos4s, (GLshort x, GLshort y, GLshort z, GLshort w), (x, y, z, w))
GL_ENTRY(Core, void, glRasterPos4sv, (const GLshort* v), (v))
GL_ENTRY(Core, void, glReadBuffer, (GLenum mode), (mode))
GL_ENTRY(Core, void, glReadPixels,
    (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, GLvoid* pixels),
    (x, y, width, height, format, type, pixels))
GL_ENTRY(Core, void, glRectd,
    (GLdouble x1, GLdouble y1, GLdouble x2, GLdouble y2),
    (x1, y1, x2, y2))
GL_ENTRY(Core, void, glRectdv, (const GLdouble* v1, const GLdouble* v2), (v1, v2))
GL_ENTRY(Core, void, glRectf, (GLfloat x1, GLfloat y1, GLfloat x2, GLfloat y2), (x1, y1, x2, y2))
GL_ENTRY(Core, void, glRectfv, (const GLfloat* v1, const GLfloat* v2), (v1, v2))
GL_ENTRY(Core, void, glRecti, (GLint x1, GLint y1, GLint x2, GLint y2), (x1, y1, x2, y2))
GL_ENTRY(Core, void, glRectiv, (const GLint* v1, const GLint* v2), (v1, v2))
GL_ENTRY(Core, void, glRects, (GLshort x1, GLshort y1, GLshort x2, GLshort y2), (x1, y1, x2, y2))
GL_ENTRY(Core, void, glRectsv, (const GLshort* v1, const GLshort* v2), (v1, v2))
GL_ENTRY(Core, GLint, glRenderMode, (GLenum mode), (mode))
GL_ENTRY(Core, void, glRotated,
    (GLdouble angle, GLdouble x, GLdouble y, GLdouble z),
    (angle, x, y, z))
GL_ENTRY(Core, void, glRotatef, (GLfloat angle, GLfloat x, GLfloat y, GLfloat z), (angle, x, y, z))
GL_ENTRY(Core, void, glScaled, (GLdouble x, GLdouble y, GLdouble z), (x, y, z))
GL_ENTRY(Core, void, glScalef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))
GL_ENTRY(Core, void, glScissor,
    (GLint x, GLint y, GLsizei width, GLsizei height),
    (x, y, width, height))
GL_ENTRY(Core, void, glSelectBuffer, (GLsizei size, GLuint* buffer), (size, buffer))
GL_ENTRY(Core, void, glShadeModel, (GLenum mode), (mode))
GL_ENTRY(Core, void, glStencilFunc, (GLenum func, GLint ref, GLuint mask), (func, ref, mask))
GL_ENTRY(Core, void, glStencilMask, (GLuint mask), (mask))
GL_ENTRY(Core, void, glStencilOp, (GLenum fail, GLenum zfail, GLenum zpass), (fail, zfail, zpass))
GL_ENTRY(Core, void, glTexCoord1d, (GLdouble s), (s))
GL_ENTRY(Core, void, glTexCoord1dv, (const GLdouble* v), (v))
GL_ENTRY(Core, void, glTexCoord1f, (GLfloat s), (s))
GL_ENTRY(Core, void, glTexCoord1fv, (const GLfloat* v), (v))
GL_ENTRY(Core, void, glTexCoord1i, (GLint s), (s))
GL_ENTRY(Core, void, glTexCoord1iv, (const GLint* v), (v))
GL_ENTRY(Core, void, glTexCoord1s, (GLshort s), (s))
GL_ENTRY(Core, void, glTexCoord1sv, (const GLshort* v), (v))
GL_ENTRY(Core, void, glTexCoord2d, (GLdouble s, GLdouble t), (s, t))
GL_ENTRY(Core, void, glTexCoord2dv, (const GLdouble* v), (v))
GL_ENTRY(Core, void, glTexCoord2f, (GLfloat s, GLfloat t), (s, t))
GL_ENTRY(Core, void, glTexCoord2fv, (const GLfloat* v), (v))
GL_ENTRY(Core, void, glTexCoord2i, (GLint s, GLint t), (s, t))
GL_ENTRY(Core, void, glTexCoord2iv, (const GLint* v), (v))
GL_ENTRY(Core, void, glTexCoord2s, (GLshort s, GLshort t), (s, t))
GL_ENTRY(Core, void, glTexCoord2sv, (const GLshort* v), (v))
GL_ENTRY(Core, void, glTexCoord3d, (GLdouble s, GLdouble t, GLdouble r), (s, t, r))
GL_ENTRY(Core, void, glTexCoord3dv, (const GLdouble* v), (v))
GL_ENTRY(Core, void, glTexCoord3f, (GLfloat s, GLfloat t, GLfloat r), (s, t, r))
GL_ENTRY(Core, void, glTexCoord3fv, (const GLfloat* v), (v))
GL_ENTRY(Core, void, glTexCoord3i, (GLint s, GLint t, GLint r), (s, t, r))
GL_ENTRY(Core, void, glTexCoord3iv, (const GLint* v), (v))
GL_ENTRY(Core, void, glTexCoord3s, (GLshort s, GLshort t, GLshort r), (s, t, r))
GL_ENTRY(Core, void, glTexCoord3sv, (const GLshort* v), (v))
GL_ENTRY(Core, void, glTexCoord4d, (GLdouble s, GLdouble t, GLdouble r, GLdouble q), (s, t, r, q))
GL_ENTRY(Core, void, glTexCoord4dv, (const GLdouble* v), (v))
GL_ENTRY(Core, void, glTexCoord4f, (GLfloat s, GLfloat t, GLfloat r, GLfloat q), (s, t, r, q))
GL_ENTRY(Core, void, glTexCoord4fv, (const GLfloat* v), (v))
GL_ENTRY(Core, void, glTexCoord4i, (GLint s, GLint t, GLint r, GLint q), (s, t, r, q))
GL_ENTRY(Core, void, glTexCoord4iv, (const GLint* v), (v))
GL_ENTRY(Core, void, glTexCoord4s, (GLshort s, GLshort t, GLshort r, GLshort q), (s, t, r, q))
GL_ENTRY(Core, void, glTexCoord4sv, (const GLshort* v), (v))
GL_ENTRY(Core, void, glTexCoordPointer,
    (GLint size, GLenum type, GLsizei stride, const GLvoid* pointer),
    (size, type, stride, pointer))
GL_ENTRY(Core, void, glTexEnvf,
    (GLenum target, GLenum pname, GLfloat param),
    (target, pname, param))
GL_ENTRY(Core, void, glTexEnvfv,
    (GLenum target, GLenum pname, const GLfloat* params),
    (target, pname, params))
GL_ENTRY(Core, void, glTexEnvi, (GLenum target, GLenum pname, GLint param), (target, pname, param))
GL_ENTRY(Core, void, glTexEnviv,
    (GLenum target, GLenum pname, const GLint* params),
    (target, pname, params))
GL_ENTRY(Core, void, glTexGend, (GLenum coord, GLenum pname, GLdouble param), (coord, pname, param))
GL_ENTRY(Core, void, glTexGendv,
    (GLenum coord, GLenum pname, const GLdouble* params),
    (coord, pname, params))
GL_ENTRY(Core, void, glTexGenf, (GLenum coord, GLenum pname, GLfloat param), (coord, pname, param))
GL_ENTRY(Core, void, glTexGenfv,
    (GLenum coord, GLenum pname, const GLfloat* params),
    (coord, pname, params))
GL_ENTRY(Core, void, glTexGeni, (GLenum coord, GLenum pname, GLint param), (coord, pname, param))
GL_ENTRY(Core, void, glTexGeniv,
    (GLenum coord, GLenum pname, const GLint* params),
    (coord, pname, params))
GL_ENTRY(Core, void, glTexImage1D,
    (GLenum target, GLint level, GLint internalformat, GLsizei width, GLint border, GLenum format,
     GLenum type, const GLvoid* pixels),
    (target, level, internalformat, width, border, format, type, pixels))
GL_ENTRY(Core, void, glTexImage2D,
    (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border,
     GLenum format, GLenum type, const GLvoid* pixels),
    (target, level, internalformat, width, height, border, format, type, pixels))
GL_ENTRY(Core, void, glTexParameterfv,
    (GLenum target, GLenum pname, const GLfloat* params),
    (target, pname, params))
GL_ENTRY(Core, void, glTexParameterf,
    (GLenum target, GLenum pname, GLfloat param),
    (target, pname, param))
GL_ENTRY(Core, void, glTexParameteriv,
    (GLenum target, GLenum pname, const GLint* params),
    (target, pname, params))
GL_ENTRY(Core, void, glTexParameteri,
    (GLenum target, GLenum pname, GLint param),
    (target, pname, param))
GL_ENTRY(Core, void, glTexSubImage1D,
    (GLenum target, GLint level, GLint xoffset, GLsizei width, GLenum format, GLenum type,
     const GLvoid* pixels),
    (target, level, xoffset, width, format, type, pixels))
GL_ENTRY(Core, void, glTexSubImage2D,
    (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height,
     GLenum format, GLenum type, const GLvoid* pixels),
    (target, level, xoffset, yoffset, width, height, format, type, pixels))
GL_ENTRY(Core, void, glTranslated, (GLdouble x, GLdouble y, GLdouble z), (x, y, z))
GL_ENTRY(Core, void, glTranslatef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))
GL_ENTRY(Core, void, glVertex2d, (GLdouble x, GLdouble y), (x, y))
GL_ENTRY(Core, void, glVertex2dv, (const GLdouble* v), (v))
GL_ENTRY(Core, void, glVertex2f, (GLfloat x, GLfloat y), (x, y))
GL_ENTRY(Core, void, glVertex2fv, (const GLfloat* v), (v))
GL_ENTRY(Core, void, glVertex2i, (GLint x, GLint y), (x, y))
GL_ENTRY(Core, void, glVertex2iv, (const GLint* v), (v))
GL_ENTRY(Core, void, glVertex2s, (GLshort x, GLshort y), (x, y))
GL_ENTRY(Core, void, glVertex2sv, (const GLshort* v), (v))
GL_ENTRY(Core, void, glVertex3d, (GLdouble x, GLdouble y, GLdouble z), (x, y, z))
GL_ENTRY(Core, void, glVertex3dv, (const GLdouble* v), (v))
GL_ENTRY(Core, void, glVertex3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))
GL_ENTRY(Core, void, glVertex3fv, (const GLfloat* v), (v))
GL_ENTRY(Core, void, glVertex3i, (GLint x, GLint y, GLint z), (x, y, z))
GL_ENTRY(Core, void, glVertex3iv, (const GLint* v), (v))
GL_ENTRY(Core, void, glVertex3s, (GLshort x, GLshort y, GLshort z), (x, y, z))
GL_ENTRY(Core, void, glVertex3sv, (const GLshort* v), (v))
GL_ENTRY(Core, void, glVertex4d, (GLdouble x, GLdouble y, GLdouble z, GLdouble w), (x, y, z, w))
GL_ENTRY(Core, void, glVertex4dv, (const GLdouble* v), (v))
GL_ENTRY(Core, void, glVertex4f, (GLfloat x, GLfloat y, GLfloat z, GLfloat w), (x, y, z, w))
GL_ENTRY(Core, void, glVertex4fv, (const GLfloat* v), (v))
GL_ENTRY(Core, void, glVertex4i, (GLint x, GLint y, GLint z, GLint w), (x, y, z, w))
GL_ENTRY(Core, void, glVertex4iv, (const GLint* v), (v))
GL_ENTRY(Core, void, glVertex4s, (GLshort x, GLshort y, GLshort z, GLshort w), (x, y, z, w))
GL_ENTRY(Core, void, glVertex4sv, (const GLshort* v), (v))
GL_ENTRY(Core, void, glVertexPointer,
    (GLint size, GLenum type, GLsizei stride, const GLvoid* pointer),
    (size, type, stride, pointer))
GL_ENTRY(Core, void, glViewport,
    (GLint x, GLint y, GLsizei width, GLsizei height),
    (x, y, width, height))
GL_ENTRY(VertexBuffer, GLboolean, glAvailableVertexBufferEXT, (), ())
GL_ENTRY(VertexBuffer, GLint, glAllocateVertexBufferEXT,
    (GLsizei size, GLint format, GLint flags),
    (size, format, flags))
GL_ENTRY(VertexBuffer, void*, glLockVertexBufferEXT, (GLint handle, GLsizei size), (handle, size))
GL_ENTRY(VertexBuffer, void, glUnlockVertexBufferEXT, (GLint handle), (handle))
GL_ENTRY(VertexBuffer, void, glSetVertexBufferEXT, (GLint handle), (handle))
GL_ENTRY(VertexBuffer, void, glOffsetVertexBufferEXT,
    (GLint handle, GLuint offset),
    (handle, offset))
GL_ENTRY(VertexBuffer, void, glFillVertexBufferEXT,
    (GLint handle, GLint first, GLsizei count),
    (handle, first, count))
GL_ENTRY(VertexBuffer, void, glFreeVertexBufferEXT, (GLint handle), (handle))
GL_ENTRY(Multitexture, void, glActiveTextureARB, (GLenum texture), (texture))
GL_ENTRY(Multitexture, void, glClientActiveTextureARB, (GLenum texture), (texture))
GL_ENTRY(Multitexture, void, glMultiTexCoord2fARB,
    (GLenum texture, GLfloat s, GLfloat t),
    (texture, s, t))
GL_ENTRY(Multitexture, void, glMultiTexCoord2fvARB,
    (GLenum texture, const GLfloat* v),
    (texture, v))
GL_ENTRY(TextureCompression, void, glCompressedTexImage3DARB,
    (GLenum target, GLint level, GLenum internalFormat, GLsizei width, GLsizei height,
     GLsizei depth, GLint border, GLsizei imageSize, const GLvoid* data),
    (target, level, internalFormat, width, height, depth, border, imageSize, data))
GL_ENTRY(TextureCompression, void, glCompressedTexImage2DARB,
    (GLenum target, GLint level, GLenum internalFormat, GLsizei width, GLsizei height, GLint border,
     GLsizei imageSize, const GLvoid* data),
    (target, level, internalFormat, width, height, border, imageSize, data))
GL_ENTRY(TextureCompression, void, glCompressedTexImage1DARB,
    (GLenum target, GLint level, GLenum internalFormat, GLsizei width, GLint border,
     GLsizei imageSize, const GLvoid* data),
    (target, level, internalFormat, width, border, imageSize, data))
GL_ENTRY(TextureCompression, void, glCompressedTexSubImage3DARB,
    (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint zoffset, GLsizei width,
     GLsizei height, GLsizei depth, GLenum format, GLsizei imageSize, const GLvoid* data),
    (target, level, xoffset, yoffset, zoffset, width, height, depth, format, imageSize, data))
GL_ENTRY(TextureCompression, void, glCompressedTexSubImage2DARB,
    (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height,
     GLenum format, GLsizei imageSize, const GLvoid* data),
    (target, level, xoffset, yoffset, width, height, format, imageSize, data))
GL_ENTRY(TextureCompression, void, glCompressedTexSubImage1DARB,
    (GLenum target, GLint level, GLint xoffset, GLsizei width, GLenum format, GLsizei imageSize,
     const GLvoid* data),
    (target, level, xoffset, width, format, imageSize, data))
GL_ENTRY(TextureCompression, void, glGetCompressedTexImageARB,
    (GLenum target, GLint level, GLvoid* image),
    (target, level, image))
GL_ENTRY(CompiledVertexArray, void, glLockArraysEXT, (GLint first, GLsizei count), (first, count))
GL_ENTRY(CompiledVertexArray, void, glUnlockArraysEXT, (), ())
GL_ENTRY(FogCoord, void, glFogCoordfEXT, (GLfloat coord), (coord))
GL_ENTRY(FogCoord, void, glFogCoordPointerEXT,
    (GLenum type, GLsizei stride, const GLvoid* pointer),
    (type, stride, pointer))
GL_ENTRY(PalettedTexture, void, glColorTableEXT,
    (GLenum target, GLenum internalFormat, GLsizei width, GLenum format, GLenum type,
     const GLvoid* table),
    (target, internalFormat, width, format, type, table))
GL_ENTRY(VertexArrayRange, void, glVertexArrayRangeNV,
    (GLsizei length, const GLvoid* pointer),
    (length, pointer))
GL_ENTRY(VertexArrayRange, void, glFlushVertexArrayRangeNV, (), ())
GL_ENTRY(VertexArrayRange, void*, wglAllocateMemoryNV,
    (GLsizei size, GLfloat readFrequency, GLfloat writeFrequency, GLfloat priority),
    (size, readFrequency, writeFrequency, priority))
GL_ENTRY(VertexArrayRange, void, wglFreeMemoryNV, (void* pointer), (pointer))
GL_ENTRY(Glu, void, gluOrtho2D,
    (GLdouble left, GLdouble right, GLdouble bottom, GLdouble top),
    (left, right, bottom, top))
GL_ENTRY(Glu, void, gluPerspective,
    (GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar),
    (fovy, aspect, zNear, zFar))
GL_ENTRY(Glu, void, gluPickMatrix,
    (GLdouble x, GLdouble y, GLdouble width, GLdouble height, GLint* viewport),
    (x, y, width, height, viewport))
GL_ENTRY(Glu, void, gluLookAt,
    (GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centerX, GLdouble centerY,
     GLdouble centerZ, GLdouble upX, GLdouble upY, GLdouble upZ),
    (eyeX, eyeY, eyeZ, centerX, centerY, centerZ, upX, upY, upZ))
GL_ENTRY(Glu, GLint, gluProject,
    (GLdouble objX, GLdouble objY, GLdouble objZ, const GLdouble* model, const GLdouble* projection,
     const GLint* viewport, GLdouble* winX, GLdouble* winY, GLdouble* winZ),
    (objX, objY, objZ, model, projection, viewport, winX, winY, winZ))
GL_ENTRY(Glu, GLint, gluUnProject,
    (GLdouble winX, GLdouble winY, GLdouble winZ, const GLdouble* model, const GLdouble* projection,
     const GLint* viewport, GLdouble* objX, GLdouble* objY, GLdouble* objZ),
    (winX, winY, winZ, model, projection, viewport, objX, objY, objZ))
GL_ENTRY(Glu, GLint, gluScaleImage,
    (GLenum format, GLsizei widthIn, GLsizei heightIn, GLenum typeIn, const GLvoid* dataIn,
     GLsizei widthOut, GLsizei heightOut, GLenum typeOut, GLvoid* dataOut),
    (format, widthIn, heightIn, typeIn, dataIn, widthOut, heightOut, typeOut, dataOut))
GL_ENTRY(Glu, GLint, gluBuild1DMipmaps,
    (GLenum target, GLint internalFormat, GLsizei width, GLenum format, GLenum type,
     const GLvoid* data),
    (target, internalFormat, width, format, type, data))
GL_ENTRY(Glu, GLint, gluBuild2DMipmaps,
    (GLenum target, GLint internalFormat, GLsizei width, GLsizei height, GLenum format, GLenum type,
     const GLvoid* data),
    (target, internalFormat, width, height, format, type, data))
GL_ENTRY(WglPrefixed, GLboolean, wglCopyContext,
    (GLRenderContext* source, GLRenderContext* destination, GLuint mask),
    (source, destination, mask))
GL_ENTRY(WglPrefixed, GLRenderContext*, wglCreateContext, (GLDeviceContext* device), (device))
GL_ENTRY(WglPrefixed, GLboolean, wglDeleteContext, (GLRenderContext* context), (context))
GL_ENTRY(WglPrefixed, GLRenderContext*, wglGetCurrentContext, (), ())
GL_ENTRY(WglPrefixed, GLDeviceContext*, wglGetCurrentDC, (), ())
GL_ENTRY(WglPrefixed, GLProc, wglGetProcAddress, (const char* name), (name))
GL_ENTRY(WglPrefixed, GLboolean, wglMakeCurrent,
    (GLDeviceContext* device, GLRenderContext* context),
    (device, context))
GL_ENTRY(WglPrefixed, GLboolean, wglShareLists,
    (GLRenderContext* first, GLRenderContext* second),
    (first, second))
GL_ENTRY(WglPrefixed, GLboolean, wglDescribeLayerPlane,
    (GLDeviceContext* device, GLint pixelFormat, GLint layerPlane, GLuint bytes,
     GLLayerPlaneDescriptor* descriptor),
    (device, pixelFormat, layerPlane, bytes, descriptor))
GL_ENTRY(Wgl, GLint, wglChoosePixelFormat,
    (GLDeviceContext* device, const PixelFormatDescriptor* descriptor),
    (device, descriptor))
GL_ENTRY(Wgl, GLint, wglDescribePixelFormat,
    (GLDeviceContext* device, GLint pixelFormat, GLuint bytes, PixelFormatDescriptor* descriptor),
    (device, pixelFormat, bytes, descriptor))
GL_ENTRY(Wgl, GLint, wglGetPixelFormat, (GLDeviceContext* device), (device))
GL_ENTRY(Wgl, GLboolean, wglSetPixelFormat,
    (GLDeviceContext* device, GLint pixelFormat, const PixelFormatDescriptor* descriptor),
    (device, pixelFormat, descriptor))
GL_ENTRY(Wgl, GLboolean, wglSwapBuffers, (GLDeviceContext* device), (device))
GL_ENTRY(WglExtension, GLboolean, wglSwapIntervalEXT, (GLint interval), (interval))
GL_ENTRY(WglExtension, GLint, wglGetSwapIntervalEXT, (), ())
