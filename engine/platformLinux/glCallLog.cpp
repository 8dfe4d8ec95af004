// The GL call log ("GLEnableLogging"): wrappers in front of every GL, GLU and extension entry
// that write one flushed line per call to "gl_log.txt", then call the driver's function.
#include "platform/glDebugModes.h"

#include "console/consoleFunctions.h"
#include "core/log.h"
#include "platform/glEntryTable.h"
#include "platform/platformString.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <string>

// Logs GL calls by swapping function pointers in gGLEntries. Enabling opens the log and points
// each logged entry's activePointer at a generated wrapper; disabling closes the file and puts the
// driver's pointer back. A wrapper hands its arguments to a Describer, whose tag type selects the
// describe overload that formats the line, and then calls the driver. The entry list is expanded
// three times with different GL_ENTRY macros, for the tags, the wrappers and the installation, so
// a new entry in the list gets all three.
bool GLDebugModes::loggingEnabled = false;

namespace {

constexpr const char* LogFileName = "gl_log.txt";
constexpr U32 TextureUnitNames = 32;

// The open log, or null; the wrappers write nothing while it is null.
FILE* gGLLogFile = nullptr;

// The separate declaration carries the format attribute, which GCC does not accept on a
// definition. Its numbers are the positions of the format string and of the first variable
// argument.
void writeLine(const char* format, ...) ENV_PRINTF_FORMAT(1, 2);
void writeLine(const char* format, ...) {
    // A wrapper can still be called while no log is open, as between closeLogFile and
    // installWrappers when logging is switched off; it then writes nothing and still reaches the
    // driver.
    if (!gGLLogFile) {
        return;
    }
    va_list args;
    va_start(args, format);
    vfprintf(gGLLogFile, format, args);
    va_end(args);
    fputc('\n', gGLLogFile);
    // Flushed line by line, so if the driver call that follows crashes, its own line is already
    // out of the stdio buffer.
    fflush(gGLLogFile);
}

// A 32-bit value needs at most 11 bytes: "0x", eight digits and the terminator. Leading zeros are
// dropped, so 0x0BE2 becomes "0xbe2".
std::string hexText(U32 value) {
    char text[16];
    snprintf(text, sizeof(text), "0x%x", value);
    return text;
}

// One row of a value-to-name table. The name is a literal; nameIn copies it into the string it
// returns.
struct NamedValue {
    U32 value;
    const char* name;
};

// The name of the value in the table, else the fallback (hexadecimal when null).
template <size_t Count>
std::string nameIn(const NamedValue (&table)[Count], U32 value, const char* fallback) {
    // A linear search that stops at the first match, so if a value stood in a table twice, the
    // earlier row would win.
    for (const NamedValue& named : table) {
        if (named.value == value) {
            return named.name;
        }
    }
    // With a null fallback the number itself stays readable in the log; with a text the number is
    // lost and only the text appears.
    return fallback ? fallback : hexText(value);
}

const NamedValue PrimitiveNames[] = {
    {0, "GL_POINTS"},     {1, "GL_LINES"},          {2, "GL_LINE_LOOP"},    {3, "GL_LINE_STRIP"},
    {4, "GL_TRIANGLES"},  {5, "GL_TRIANGLE_STRIP"}, {6, "GL_TRIANGLE_FAN"}, {7, "GL_QUADS"},
    {8, "GL_QUAD_STRIP"}, {9, "GL_POLYGON"},
};
// Server capabilities and client arrays share this table because glEnable, glDisable and the two
// client-state entries all go through describeCapability.
const NamedValue CapabilityNames[] = {
    {0x0B44, "GL_CULL_FACE"},     {0x0B71, "GL_DEPTH_TEST"},  {0x0B90, "GL_STENCIL_TEST"},
    {0x0BC0, "GL_ALPHA_TEST"},    {0x0BE2, "GL_BLEND"},       {0x0C60, "GL_TEXTURE_GEN_S"},
    {0x0C61, "GL_TEXTURE_GEN_T"}, {0x0DE1, "GL_TEXTURE_2D"},  {0x3000, "GL_CLIP_PLANE0"},
    {0x8074, "GL_VERTEX_ARRAY"},  {0x8076, "GL_COLOR_ARRAY"}, {0x8078, "GL_TEXTURE_COORD_ARRAY"},
};
const NamedValue TypeNames[] = {
    {0x1400, "GL_BYTE"},           {0x1401, "GL_UNSIGNED_BYTE"}, {0x1402, "GL_SHORT"},
    {0x1403, "GL_UNSIGNED_SHORT"}, {0x1404, "GL_INT"},           {0x1405, "GL_UNSIGNED_INT"},
    {0x1406, "GL_FLOAT"},          {0x140A, "GL_DOUBLE"},
};
const NamedValue BooleanNames[] = {{0, "GL_FALSE"}, {1, "GL_TRUE"}};
const NamedValue CompareNames[] = {
    {0x200, "GL_NEVER"},   {0x201, "GL_LESS"},     {0x202, "GL_EQUAL"},  {0x203, "GL_LEQUAL"},
    {0x204, "GL_GREATER"}, {0x205, "GL_NOTEQUAL"}, {0x206, "GL_GEQUAL"}, {0x207, "GL_ALWAYS"},
};
const NamedValue TexGenCoordNames[] = {{0x2000, "GL_S"}, {0x2001, "GL_T"}};
const NamedValue BlendFactorNames[] = {
    {0, "GL_ZERO"},
    {1, "GL_ONE"},
    {0x300, "GL_SRC_COLOR"},
    {0x301, "GL_ONE_MINUS_SRC_COLOR"},
    {0x302, "GL_SRC_ALPHA"},
    {0x303, "GL_ONE_MINUS_SRC_ALPHA"},
    {0x304, "GL_DST_ALPHA"},
    {0x306, "GL_DST_COLOR"},
    {0x307, "GL_ONE_MINUS_DST_COLOR"},
};

// Each table answers its own text, so two values of one line never share a buffer.
std::string glLogPrimitiveName(GLenum mode) {
    return nameIn(PrimitiveNames, mode, nullptr);
}
std::string glLogCapabilityName(GLenum cap) {
    return nameIn(CapabilityNames, cap, nullptr);
}
std::string glLogTypeName(GLenum type) {
    return nameIn(TypeNames, type, "!!! UNKNOWN !!!");
}
// Any byte other than 0 and 1 gets the fallback text, so a value such as 2 stands out in the log.
std::string glLogBooleanName(GLboolean value) {
    return nameIn(BooleanNames, value, "OUT OF RANGE FOR BOOLEAN");
}
std::string glLogCompareName(GLenum func) {
    return nameIn(CompareNames, func, "!!! UNKNOWN !!!");
}
std::string glLogTexGenCoordName(GLenum coord) {
    return nameIn(TexGenCoordNames, coord, "INVALID_COORD");
}
// A factor without a row is written as a number, 0x305 as "0x305" for example.
std::string glLogBlendFactorName(GLenum factor) {
    return nameIn(BlendFactorNames, factor, nullptr);
}
// Units past the 32 named ones are written in hexadecimal.
std::string glLogTextureUnitName(GLenum unit) {
    // The subtraction is unsigned and wraps for a unit below GL_TEXTURE0_ARB, which the next test
    // catches. With GL_TEXTURE0_ARB at 0x84C0, 0x84C3 gives index 3 and "GL_TEXTURE3_ARB", while
    // 0x84E0 gives index 32 and is written as "0x84e0".
    const U32 index = unit - GL_TEXTURE0_ARB;
    if (unit < GL_TEXTURE0_ARB || index >= TextureUnitNames) {
        return hexText(unit);
    }
    return "GL_TEXTURE" + std::to_string(index) + "_ARB";
}
const char* glLogCullFaceName(GLenum mode) {
    return mode == GL_FRONT ? "GL_FRONT" : "GL_BACK";
}

// ---- The line of each entry ----------------------------------------------------------------
// One tag type per entry picks its line: entries with a line of their own have an overload
// below; every other entry writes its bare name, and the vertex-buffer and compressed-texture
// entries their name and "(...)".

namespace calls {
// Makes an empty struct per entry. It holds no data: its type alone tells the overloads apart,
// even where two entries take the same parameters, as glEnable and glDisable do.
#define GL_ENTRY(group, result, name, parameters, arguments)                                       \
    struct name {};
#include "platform/glEntryList.h"
#undef GL_ENTRY
} // namespace calls

// Catches every entry without an overload of its own. A plain overload wins over this template
// only if its parameter types match the entry's exactly; if one of them needed a conversion, the
// template would fit better and the arguments would silently drop out of the log.
template <typename Tag, typename... Arguments>
void describe(Tag, const char* name, GLEntryGroup group, Arguments...) {
    if (group == GLEntryGroup::VertexBuffer || group == GLEntryGroup::TextureCompression) {
        writeLine("%s(...)", name);
    } else {
        writeLine("%s", name);
    }
}

void describe(calls::glRasterPos2d, const char*, GLEntryGroup, GLdouble, GLdouble) {
    writeLine("glRasterPot2d");
}
void describe(calls::glGetCompressedTexImageARB, const char*, GLEntryGroup, GLenum, GLint,
              GLvoid*) {
    writeLine("glGetCompressedTexImage3DARB(...)");
}
void describe(calls::gluOrtho2D, const char* name, GLEntryGroup, GLdouble a, GLdouble b, GLdouble c,
              GLdouble d) {
    writeLine("%s( %f, %f, %f, %f )", name, a, b, c, d);
}
void describe(calls::gluPerspective, const char* name, GLEntryGroup, GLdouble a, GLdouble b,
              GLdouble c, GLdouble d) {
    writeLine("%s( %f, %f, %f, %f )", name, a, b, c, d);
}
// The viewport array is not read; the word VIEW stands in its place.
void describe(calls::gluPickMatrix, const char* name, GLEntryGroup, GLdouble x, GLdouble y,
              GLdouble width, GLdouble height, GLint*) {
    writeLine("%s(%f, %f, %f, %f, VIEW)", name, x, y, width, height);
}
void describe(calls::gluLookAt, const char* name, GLEntryGroup, GLdouble a, GLdouble b, GLdouble c,
              GLdouble d, GLdouble e, GLdouble f, GLdouble g, GLdouble h, GLdouble i) {
    writeLine("%s(%f, %f, %f, %f, %f, %f, %f, %f, %f)", name, a, b, c, d, e, f, g, h, i);
}
void describe(calls::glAlphaFunc, const char*, GLEntryGroup, GLenum func, GLclampf ref) {
    writeLine("glAlphaFunc( 0x%x, %f )", func, ref);
}
void describe(calls::glBegin, const char*, GLEntryGroup, GLenum mode) {
    // The name is a temporary string that lives until the whole writeLine call is finished, so its
    // c_str() pointer is valid while the line is formatted. Keeping that pointer in a variable for
    // a later statement would leave it dangling.
    writeLine("glBegin( %s )", glLogPrimitiveName(mode).c_str());
}
void describe(calls::glBindTexture, const char*, GLEntryGroup, GLenum target, GLuint texture) {
    writeLine("glBindTexture( 0x%x, %u )", target, texture);
}
void describe(calls::glBlendFunc, const char*, GLEntryGroup, GLenum source, GLenum dest) {
    writeLine("glBlendFunc( %s, %s )", glLogBlendFactorName(source).c_str(),
              glLogBlendFactorName(dest).c_str());
}
void describe(calls::glCallList, const char*, GLEntryGroup, GLuint list) {
    writeLine("glCallList( %u )", list);
}
// Writes the raw mask and the names of the known bits, in table order. Each name ends in a space,
// so 0x4100 gives "glClear( 0x4100 = GL_COLOR_BUFFER_BIT GL_DEPTH_BUFFER_BIT )". Unknown bits show
// up only in the number, and a zero mask leaves the list empty.
void describe(calls::glClear, const char*, GLEntryGroup, GLbitfield mask) {
    const NamedValue bits[] = {
        {0x4000, "GL_COLOR_BUFFER_BIT "},
        {0x100, "GL_DEPTH_BUFFER_BIT "},
        {0x400, "GL_STENCIL_BUFFER_BIT "},
        {0x200, "GL_ACCUM_BUFFER_BIT "},
    };
    std::string names;
    for (const NamedValue& bit : bits) {
        if (mask & bit.value) {
            names += bit.name;
        }
    }
    writeLine("glClear( 0x%x = %s)", mask, names.c_str());
}
void describe(calls::glClearDepth, const char*, GLEntryGroup, GLclampd depth) {
    writeLine("glClearDepth( %f )", depth);
}
void describe(calls::glClearStencil, const char*, GLEntryGroup, GLint value) {
    writeLine("glClearStencil( %d )", value);
}
void describe(calls::glColor4f, const char*, GLEntryGroup, GLfloat r, GLfloat g, GLfloat b,
              GLfloat a) {
    writeLine("glColor4f( %f,%f,%f,%f )", r, g, b, a);
}
void describe(calls::glColor4fv, const char*, GLEntryGroup, const GLfloat* v) {
    // The wrapper reads the four floats itself, before the driver does, so a bad pointer already
    // fails here.
    writeLine("glColor4fv( %f,%f,%f,%f )", v[0], v[1], v[2], v[3]);
}
// Shared by the colour, texture-coordinate and vertex pointer entries. The address is replaced by
// MEM and the memory is not read: size 3, type 0x1406 and stride 0 give "glVertexPointer( 3,
// GL_FLOAT, 0, MEM )".
void describePointer(const char* name, GLint size, GLenum type, GLsizei stride) {
    writeLine("%s( %d, %s, %d, MEM )", name, size, glLogTypeName(type).c_str(), stride);
}
void describe(calls::glColorPointer, const char* name, GLEntryGroup, GLint size, GLenum type,
              GLsizei stride, const GLvoid*) {
    describePointer(name, size, type, stride);
}
void describe(calls::glTexCoordPointer, const char* name, GLEntryGroup, GLint size, GLenum type,
              GLsizei stride, const GLvoid*) {
    describePointer(name, size, type, stride);
}
void describe(calls::glVertexPointer, const char* name, GLEntryGroup, GLint size, GLenum type,
              GLsizei stride, const GLvoid*) {
    describePointer(name, size, type, stride);
}
void describe(calls::glCullFace, const char*, GLEntryGroup, GLenum mode) {
    writeLine("glCullFace( %s )", glLogCullFaceName(mode));
}
void describe(calls::glDepthFunc, const char*, GLEntryGroup, GLenum func) {
    writeLine("glDepthFunc( %s )", glLogCompareName(func).c_str());
}
void describe(calls::glDepthMask, const char*, GLEntryGroup, GLboolean flag) {
    writeLine("glDepthMask( %s )", glLogBooleanName(flag).c_str());
}
void describe(calls::glDepthRange, const char*, GLEntryGroup, GLclampd zNear, GLclampd zFar) {
    writeLine("glDepthRange( %f, %f )", zNear, zFar);
}
// Shared by the enable and disable entries, which differ only in the name passed in. A capability
// without a row, such as 0x0B50, comes out as "0xb50".
void describeCapability(const char* name, GLenum cap) {
    writeLine("%s( %s )", name, glLogCapabilityName(cap).c_str());
}
void describe(calls::glEnable, const char* name, GLEntryGroup, GLenum cap) {
    describeCapability(name, cap);
}
void describe(calls::glDisable, const char* name, GLEntryGroup, GLenum cap) {
    describeCapability(name, cap);
}
void describe(calls::glEnableClientState, const char* name, GLEntryGroup, GLenum cap) {
    describeCapability(name, cap);
}
void describe(calls::glDisableClientState, const char* name, GLEntryGroup, GLenum cap) {
    describeCapability(name, cap);
}
void describe(calls::glDrawElements, const char*, GLEntryGroup, GLenum mode, GLsizei count,
              GLenum type, const GLvoid*) {
    // The index data is not read either. Mode 4, count 36 and type 0x1403 give "glDrawElements(
    // GL_TRIANGLES, 36, GL_UNSIGNED_SHORT, MEM )".
    writeLine("glDrawElements( %s, %d, %s, MEM )", glLogPrimitiveName(mode).c_str(), count,
              glLogTypeName(type).c_str());
}
void describe(calls::glHint, const char*, GLEntryGroup, GLenum target, GLenum mode) {
    writeLine("glHint( 0x%x, 0x%x )", target, mode);
}
void describe(calls::glPolygonMode, const char*, GLEntryGroup, GLenum face, GLenum mode) {
    writeLine("glPolygonMode( 0x%x, 0x%x )", face, mode);
}
void describe(calls::glScissor, const char* name, GLEntryGroup, GLint x, GLint y, GLsizei w,
              GLsizei h) {
    writeLine("%s( %d, %d, %d, %d )", name, x, y, w, h);
}
void describe(calls::glViewport, const char* name, GLEntryGroup, GLint x, GLint y, GLsizei w,
              GLsizei h) {
    writeLine("%s( %d, %d, %d, %d )", name, x, y, w, h);
}
void describe(calls::glTexEnvf, const char* name, GLEntryGroup, GLenum target, GLenum pname,
              GLfloat value) {
    writeLine("%s( 0x%x, 0x%x, %f )", name, target, pname, value);
}
void describe(calls::glTexParameterf, const char* name, GLEntryGroup, GLenum target, GLenum pname,
              GLfloat value) {
    // The float form prints an enum as a decimal number: 0x2601 passed here appears as
    // 9729.000000, whereas glTexParameteri writes 0x2601. Keep this in mind when searching the log
    // for a value.
    writeLine("%s( 0x%x, 0x%x, %f )", name, target, pname, value);
}
void describe(calls::glTexEnvi, const char* name, GLEntryGroup, GLenum target, GLenum pname,
              GLint value) {
    writeLine("%s( 0x%x, 0x%x, 0x%x )", name, target, pname, value);
}
void describe(calls::glTexParameteri, const char* name, GLEntryGroup, GLenum target, GLenum pname,
              GLint value) {
    writeLine("%s( 0x%x, 0x%x, 0x%x )", name, target, pname, value);
}
void describe(calls::glTexGenfv, const char*, GLEntryGroup, GLenum coord, GLenum, const GLfloat*) {
    // Only the coordinate is named; the parameter name is left out and the values become MEM.
    writeLine("glTexGenfv( %s, MEM )", glLogTexGenCoordName(coord).c_str());
}
void describe(calls::glColorTableEXT, const char*, GLEntryGroup, GLenum target,
              GLenum internalFormat, GLsizei width, GLenum format, GLenum type, const GLvoid*) {
    // Enums are decimal on this line, so a target of 0x0DE1 reads 3553, unlike the hexadecimal
    // used for targets elsewhere.
    writeLine("glColorTableEXT(%d, %d, %d, %d, %d, <data>)", target, internalFormat, width, format,
              type);
}
void describe(calls::glLockArraysEXT, const char*, GLEntryGroup, GLint first, GLsizei count) {
    writeLine("glLockArraysEXT( %d, %d )", first, count);
}
void describe(calls::glActiveTextureARB, const char*, GLEntryGroup, GLenum unit) {
    writeLine("glActiveTexturesARB( %s )", glLogTextureUnitName(unit).c_str());
}
void describe(calls::glClientActiveTextureARB, const char*, GLEntryGroup, GLenum unit) {
    writeLine("glClientActiveTexturesARB( %s )", glLogTextureUnitName(unit).c_str());
}
void describe(calls::glMultiTexCoord2fARB, const char*, GLEntryGroup, GLenum unit, GLfloat s,
              GLfloat t) {
    writeLine("glMultiTexCoord2fARB( %s, %f, %f )", glLogTextureUnitName(unit).c_str(), s, t);
}
void describe(calls::glMultiTexCoord2fvARB, const char*, GLEntryGroup, GLenum unit,
              const GLfloat* v) {
    // Reads two floats through the pointer before the driver sees it.
    writeLine("glMultiTexCoord2fvARB( %s, [%f, %f] )", glLogTextureUnitName(unit).c_str(), v[0],
              v[1]);
}
void describe(calls::glVertexArrayRangeNV, const char*, GLEntryGroup, GLsizei size, const GLvoid*) {
    writeLine("glVertexArrayRangeNV( %d, MEMORY )", size);
}
void describe(calls::wglAllocateMemoryNV, const char*, GLEntryGroup, GLsizei size, GLfloat read,
              GLfloat write, GLfloat priority) {
    // Uses %g, so a value of 0.5 appears as 0.5 and not as 0.500000.
    writeLine("wglAllocateMemoryNV( %d, %g, %g, %g)", size, read, write, priority);
}
void describe(calls::wglFreeMemoryNV, const char*, GLEntryGroup, void*) {
    writeLine("glFreeMemoryNV(MEM)");
}
void describe(calls::glFogCoordfEXT, const char*, GLEntryGroup, GLfloat coord) {
    writeLine("glFogCoordEXT(%f)", coord);
}
void describe(calls::glFogCoordPointerEXT, const char*, GLEntryGroup, GLenum type, GLsizei stride,
              const GLvoid*) {
    writeLine("glFogCoordPointerEXT(%s, %d, MEMORY)", glLogTypeName(type).c_str(), stride);
}

// Carries an entry's tag, name and group to the describe overload its arguments pick.
template <typename Tag> struct Describer {
    // The entry's name as spelled in the list, made by the macro's #name, so it is a literal that
    // needs no owner.
    const char* name;
    GLEntryGroup group;
    template <typename... Arguments> void operator()(Arguments... arguments) const {
        // The overloads must be declared above this template. They do not live in the namespace of
        // the tags, so argument-dependent lookup would not find one added further down, and the
        // entry would quietly fall back to its bare name.
        describe(Tag{}, name, group, arguments...);
    }
};

// Every entry but the context and swap-control functions is logged.
constexpr bool isLogged(GLEntryGroup group) {
    return group != GLEntryGroup::WglPrefixed && group != GLEntryGroup::Wgl &&
           group != GLEntryGroup::WglExtension;
}

// The list supplies the arguments in parentheses, so the word after the braces is a call of the
// Describer. The line is written before the driver runs. The call has to use driverPointer,
// because activePointer leads back to this wrapper and would recurse without end. Returning the
// call's result also works for void entries.
#define GL_ENTRY(group, result, name, parameters, arguments)                                       \
    result log_##name parameters {                                                                 \
        Describer<calls::name>{#name, GLEntryGroup::group} arguments;                              \
        return gGLEntries.name.driverPointer arguments;                                            \
    }
#include "platform/glEntryList.h"
#undef GL_ENTRY

// Switching off restores the driver's pointers, not whatever was active before, which is why
// enableLogging refuses to start on top of the outline or metrics mode.
void installWrappers(bool on) {
    GLEntryTable& e = gGLEntries;
// The group test is an ordinary if, so its body is compiled for every entry; that is why wrappers
// are generated even for groups that are not logged. Pointers of those groups are left untouched.
#define GL_ENTRY(group, result, name, parameters, arguments)                                       \
    if (isLogged(GLEntryGroup::group)) {                                                           \
        e.name.activePointer = on ? log_##name : e.name.driverPointer;                             \
    }
#include "platform/glEntryList.h"
#undef GL_ENTRY
}

// The log begins with the local time in asctime's form and an empty line.
bool openLogFile() {
    // Mode "w" empties an existing file, so switching logging on again discards the previous log.
    gGLLogFile = fopen(LogFileName, "w");
    if (!gGLLogFile) {
        Con::logError("GLEnableLogging: cannot create %s", LogFileName);
        return false;
    }
    const time_t now = time(nullptr);
    struct tm local = {};
    localtime_r(&now, &local);
    char stamp[64] = "";
    asctime_r(&local, stamp);
    // asctime_r ends its text with a newline of its own, so the one added here produces the empty
    // line.
    fprintf(gGLLogFile, "%s\n", stamp);
    fflush(gGLLogFile);
    return true;
}

void closeLogFile() {
    if (!gGLLogFile) {
        return;
    }
    // Marks an orderly end; a log without this line was cut off while still open.
    fputs("*** CLOSING LOG ***\n", gGLLogFile);
    fflush(gGLLogFile);
    fclose(gGLLogFile);
    // Null makes writeLine silent and lets the next enableLogging open a new file.
    gGLLogFile = nullptr;
}

} // namespace

void GLDebugModes::enableLogging(bool enable) {
    // Asking for the current state changes nothing, so repeated calls do not reopen the file.
    // Enabling is refused while the outline or metrics mode is on, but disabling is not held back
    // by them.
    if (enable == loggingEnabled || (enable && (outlineEnabled || metricsEnabled))) {
        return;
    }
    // A log that cannot be created leaves the mode off, so a later call may try again.
    if (enable && !gGLLogFile && !openLogFile()) {
        return;
    }
    loggingEnabled = enable;
    if (!enable) {
        closeLogFile();
    }
    // Comes last: when enabling, the file is already open before the first wrapper can be called.
    installWrappers(enable);
}

// Both limits are 2 because the function's own name counts as argv[0], which leaves exactly one
// argument, the switch in argv[1].
ConsoleFunction(GLEnableLogging, void, 2, 2, "") {
    GLDebugModes::enableLogging(stringToBool(argv[1]));
}
