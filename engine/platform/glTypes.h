// The value types of the GL, GLU and window-system context entries, and the GL constants the
// engine passes. The program never includes the system's GL headers: every GL name it calls
// is an entry of the GL entry table (platform/glEntryTable.h).
#pragma once

#include "platform/types.h"

// Gives the engine its own spelling of the GL scalar types, the opaque context handles and the
// numeric constants, so that entry signatures and call sites compile without the system headers.
// The typedefs are plain aliases and the constants typed integers, so the compiler cannot tell one
// kind of GLenum argument from another. Widths and values form the binary contract with the driver
// and must stay exactly as GL defines them.
typedef unsigned int GLenum;
typedef unsigned char GLboolean;
typedef unsigned int GLbitfield;
typedef void GLvoid;
typedef signed char GLbyte;
typedef short GLshort;
typedef int GLint;
typedef int GLsizei;
typedef unsigned char GLubyte;
typedef unsigned short GLushort;
typedef unsigned int GLuint;
typedef float GLfloat;
typedef float GLclampf;
typedef double GLdouble;
typedef double GLclampd;

// The context entries' handles: a window's drawing surface (device context) and a rendering
// context. Both are opaque outside the platform layer.
struct GLDeviceContext;
struct GLRenderContext;
// Overlay and underlay planes are never described on this platform.
struct GLLayerPlaneDescriptor;
// Only declared here, so code that includes just this header can pass pointers to it but cannot
// create one or read its fields.
struct PixelFormatDescriptor;
// What the procedure-address entry answers: cast to the entry's own type before calling.
typedef void (*GLProc)();

constexpr GLboolean GL_FALSE = 0;
// GLboolean is one byte, so convert a masked flag to a truth value first: 0x00000100 narrowed to
// it becomes 0, which is GL_FALSE.
constexpr GLboolean GL_TRUE = 1;

constexpr GLenum GL_NO_ERROR = 0;
// Buffer and attribute masks are single bits meant to be ORed: colour, depth and stencil together
// make 0x00004500.
constexpr GLbitfield GL_CURRENT_BIT = 0x00000001;
constexpr GLbitfield GL_DEPTH_BUFFER_BIT = 0x00000100;
constexpr GLbitfield GL_STENCIL_BUFFER_BIT = 0x00000400;
constexpr GLbitfield GL_ENABLE_BIT = 0x00002000;
constexpr GLbitfield GL_COLOR_BUFFER_BIT = 0x00004000;
constexpr GLbitfield GL_ALL_ATTRIB_BITS = 0x000FFFFF;
constexpr GLbitfield GL_CLIENT_ALL_ATTRIB_BITS = 0xFFFFFFFF;

// Row alignment in bytes for pixels GL reads from memory; 1, 2, 4 or 8, initially 4. At 4, a row
// of three RGB byte pixels takes 12 bytes, not 9.
constexpr GLenum GL_UNPACK_ALIGNMENT = 0x0CF5;
constexpr GLenum GL_PACK_ALIGNMENT = 0x0D05;
constexpr GLenum GL_RED_BITS = 0x0D52;
constexpr GLenum GL_ALPHA_BITS = 0x0D55;
constexpr GLenum GL_DEPTH_BITS = 0x0D56;
constexpr GLenum GL_STENCIL_BITS = 0x0D57;
// A query of this writes four integers (x, y, width, height), so the receiving array needs room
// for all four.
constexpr GLenum GL_VIEWPORT = 0x0BA2;

// Primitives, capabilities, blending and vertex arrays of immediate drawing.
constexpr GLenum GL_LINES = 0x0001;
// Four vertices give two segments as GL_LINES, three as GL_LINE_STRIP and four as a loop, which
// joins the last vertex to the first.
constexpr GLenum GL_LINE_LOOP = 0x0002;
constexpr GLenum GL_LINE_STRIP = 0x0003;
constexpr GLenum GL_QUAD_STRIP = 0x0008;
constexpr GLenum GL_POLYGON = 0x0009;
// Polygon modes.
constexpr GLenum GL_LINE = 0x1B01;
constexpr GLenum GL_FILL = 0x1B02;
constexpr GLenum GL_CULL_FACE = 0x0B44;
constexpr GLenum GL_LINE_STIPPLE = 0x0B24;
constexpr GLenum GL_LINE_WIDTH = 0x0B21;
constexpr GLenum GL_LINE_SMOOTH = 0x0B20;
constexpr GLenum GL_POINT_SIZE = 0x0B11;
constexpr GLenum GL_CURRENT_COLOR = 0x0B00;
constexpr GLenum GL_BLEND = 0x0BE2;
constexpr GLenum GL_SRC_ALPHA = 0x0302;
constexpr GLenum GL_ONE_MINUS_SRC_ALPHA = 0x0303;
constexpr GLenum GL_DST_ALPHA = 0x0304;
// The array names are client states, switched with glEnableClientState rather than glEnable.
constexpr GLenum GL_VERTEX_ARRAY = 0x8074;
constexpr GLenum GL_NORMAL_ARRAY = 0x8075;
constexpr GLenum GL_TEXTURE_COORD_ARRAY = 0x8078;
constexpr GLenum GL_UNSIGNED_INT = 0x1405;
constexpr GLenum GL_POINTS = 0x0000;
constexpr GLenum GL_TRIANGLE_STRIP = 0x0005;
constexpr GLenum GL_TRIANGLE_FAN = 0x0006;
constexpr GLenum GL_QUADS = 0x0007;
constexpr GLenum GL_LIGHTING = 0x0B50;
constexpr GLenum GL_DEPTH_TEST = 0x0B71;
constexpr GLenum GL_COLOR_ARRAY = 0x8076;
constexpr GLenum GL_TEXTURE_ENV = 0x2300;
constexpr GLenum GL_TEXTURE_ENV_MODE = 0x2200;
constexpr GLenum GL_MODULATE = 0x2100;

// Matrix modes, texture units and texture-coordinate generation.
constexpr GLenum GL_MODELVIEW = 0x1700;
constexpr GLenum GL_PROJECTION = 0x1701;
// Reads the matrix back as 16 values in column order; GL_MODELVIEW is the different value that
// selects the stack to change.
constexpr GLenum GL_MODELVIEW_MATRIX = 0x0BA6;
constexpr GLenum GL_TEXTURE = 0x1702;
constexpr GLenum GL_TEXTURE0_ARB = 0x84C0;
// Units are consecutive, so unit n is GL_TEXTURE0_ARB + n.
constexpr GLenum GL_TEXTURE1_ARB = 0x84C1;
constexpr GLenum GL_TEXTURE2_ARB = 0x84C2;
constexpr GLenum GL_TEXTURE_GEN_S = 0x0C60;
constexpr GLenum GL_TEXTURE_GEN_T = 0x0C61;
constexpr GLenum GL_TEXTURE_GEN_R = 0x0C62;

// View set-up and scene drawing.
constexpr GLenum GL_PROJECTION_MATRIX = 0x0BA7;
constexpr GLenum GL_CLIP_PLANE0 = 0x3000;
constexpr GLenum GL_FRONT = 0x0404;
constexpr GLenum GL_BACK = 0x0405;

constexpr GLenum GL_UNSIGNED_BYTE = 0x1401;
constexpr GLenum GL_FLOAT = 0x1406;
constexpr GLenum GL_RGB = 0x1907;
constexpr GLenum GL_RGBA = 0x1908;

constexpr GLenum GL_VENDOR = 0x1F00;
constexpr GLenum GL_RENDERER = 0x1F01;
constexpr GLenum GL_VERSION = 0x1F02;
// The answer is one space-separated string, so a bare substring search can also match a longer
// name that starts the same way.
constexpr GLenum GL_EXTENSIONS = 0x1F03;

constexpr GLenum GL_MAX_TEXTURE_UNITS_ARB = 0x84E2;
constexpr GLenum GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT = 0x84FF;

// Textures: targets, pixel formats and types, internal formats, parameters and their values.
constexpr GLenum GL_TEXTURE_2D = 0x0DE1;
constexpr GLenum GL_TEXTURE_CUBE_MAP = 0x8513;
// The six faces follow consecutively as +X, -X, +Y, -Y, +Z, -Z, so face 5 is 0x851A. Images are
// uploaded to a face, while binding uses GL_TEXTURE_CUBE_MAP.
constexpr GLenum GL_TEXTURE_CUBE_MAP_POSITIVE_X = 0x8515;

constexpr GLenum GL_COLOR_INDEX = 0x1900;
constexpr GLenum GL_ALPHA = 0x1906;
constexpr GLenum GL_LUMINANCE = 0x1909;
constexpr GLenum GL_INTENSITY = 0x8049;
// Red sits in the top five bits and alpha in the lowest, so opaque red is 0xF801.
constexpr GLenum GL_UNSIGNED_SHORT_5_5_5_1 = 0x8034;

// Blending, faces and the combining texture environment.
constexpr GLenum GL_ZERO = 0;
constexpr GLenum GL_ONE = 1;
constexpr GLenum GL_TRIANGLES = 0x0004;
constexpr GLenum GL_SRC_COLOR = 0x0300;
constexpr GLenum GL_DST_COLOR = 0x0306;
constexpr GLenum GL_CW = 0x0900;
constexpr GLenum GL_UNSIGNED_SHORT = 0x1403;
constexpr GLenum GL_ADD = 0x0104;
constexpr GLenum GL_REPLACE = 0x1E01;
constexpr GLenum GL_DECAL = 0x2101;
// Sets the four-component colour that GL_CONSTANT reads as a combiner source.
constexpr GLenum GL_TEXTURE_ENV_COLOR = 0x2201;
constexpr GLenum GL_COMBINE = 0x8570;
constexpr GLenum GL_COMBINE_RGB = 0x8571;
// GL accepts only 1, 2 or 4 as the scale.
constexpr GLenum GL_RGB_SCALE = 0x8573;
// Computes source0 * source2 + source1 * (1 - source2); with source2 at 0.25, a quarter of source0
// is mixed with three quarters of source1.
constexpr GLenum GL_INTERPOLATE = 0x8575;
constexpr GLenum GL_CONSTANT = 0x8576;
constexpr GLenum GL_PRIMARY_COLOR = 0x8577;
// On unit 0 there is no earlier stage, so this reads the primary colour.
constexpr GLenum GL_PREVIOUS = 0x8578;
constexpr GLenum GL_SOURCE0_RGB = 0x8580;
constexpr GLenum GL_SOURCE1_RGB = 0x8581;
constexpr GLenum GL_SOURCE2_RGB = 0x8582;
constexpr GLenum GL_OPERAND0_RGB = 0x8590;
constexpr GLenum GL_OPERAND1_RGB = 0x8591;
constexpr GLenum GL_OPERAND2_RGB = 0x8592;
constexpr GLenum GL_COMBINE_ALPHA = 0x8572;
constexpr GLenum GL_SOURCE0_ALPHA = 0x8588;
constexpr GLenum GL_SOURCE1_ALPHA = 0x8589;
constexpr GLenum GL_SOURCE2_ALPHA = 0x858A;
constexpr GLenum GL_OPERAND0_ALPHA = 0x8598;
constexpr GLenum GL_OPERAND1_ALPHA = 0x8599;
constexpr GLenum GL_OPERAND2_ALPHA = 0x859A;
constexpr GLenum GL_ONE_MINUS_SRC_COLOR = 0x0301;
constexpr GLenum GL_CCW = 0x0901;
constexpr GLenum GL_LEQUAL = 0x0203;
constexpr GLenum GL_AMBIENT_AND_DIFFUSE = 0x1602;
// Names the coordinate in glTexGen calls; GL_TEXTURE_GEN_S is the separate capability that turns
// generation on.
constexpr GLenum GL_S = 0x2000;
constexpr GLenum GL_T = 0x2001;
constexpr GLenum GL_R = 0x2002;
constexpr GLenum GL_TEXTURE_GEN_MODE = 0x2500;
constexpr GLenum GL_SPHERE_MAP = 0x2402;
constexpr GLenum GL_NORMAL_MAP = 0x8511;
constexpr GLenum GL_REFLECTION_MAP = 0x8512;

constexpr GLenum GL_RGB5 = 0x8050;
constexpr GLenum GL_RGB8 = 0x8051;
constexpr GLenum GL_RGBA4 = 0x8056;
constexpr GLenum GL_RGB5_A1 = 0x8057;
constexpr GLenum GL_RGBA8 = 0x8058;
constexpr GLenum GL_COLOR_INDEX8_EXT = 0x80E5;
constexpr GLenum GL_COMPRESSED_RGB_ARB = 0x84ED;
constexpr GLenum GL_COMPRESSED_RGBA_ARB = 0x84EE;
// Each 4x4 block takes 8 bytes: a 64x64 level is 16 * 16 * 8 = 2048 bytes, and a 2x2 level still
// fills one whole block.
constexpr GLenum GL_COMPRESSED_RGB_S3TC_DXT1_EXT = 0x83F0;
constexpr GLenum GL_COMPRESSED_RGBA_S3TC_DXT1_EXT = 0x83F1;

constexpr GLenum GL_TEXTURE_WIDTH = 0x1000;
constexpr GLenum GL_TEXTURE_HEIGHT = 0x1001;
constexpr GLenum GL_TEXTURE_INTERNAL_FORMAT = 0x1003;
// Takes only GL_NEAREST or GL_LINEAR; the mipmap filters are valid for minification alone.
constexpr GLenum GL_TEXTURE_MAG_FILTER = 0x2800;
constexpr GLenum GL_TEXTURE_MIN_FILTER = 0x2801;
constexpr GLenum GL_TEXTURE_WRAP_S = 0x2802;
constexpr GLenum GL_TEXTURE_WRAP_T = 0x2803;
constexpr GLenum GL_TEXTURE_MAX_ANISOTROPY_EXT = 0x84FE;
constexpr GLenum GL_TEXTURE_COMPRESSION_HINT_ARB = 0x84EF;
constexpr GLenum GL_TEXTURE_COMPRESSED_IMAGE_SIZE_ARB = 0x86A0;
constexpr GLenum GL_TEXTURE_COMPRESSED_ARB = 0x86A1;

constexpr GLenum GL_NEAREST = 0x2600;
constexpr GLenum GL_LINEAR = 0x2601;
constexpr GLenum GL_LINEAR_MIPMAP_NEAREST = 0x2701;
constexpr GLenum GL_LINEAR_MIPMAP_LINEAR = 0x2703;
constexpr GLenum GL_CLAMP = 0x2900;
constexpr GLenum GL_REPEAT = 0x2901;
constexpr GLenum GL_CLAMP_TO_EDGE = 0x812F;

constexpr GLenum GL_DONT_CARE = 0x1100;
constexpr GLenum GL_FASTEST = 0x1101;
constexpr GLenum GL_NICEST = 0x1102;

// Fixed-function lights and materials.
constexpr GLenum GL_LIGHT0 = 0x4000;
constexpr GLenum GL_MAX_LIGHTS = 0x0D31;
constexpr GLenum GL_LIGHT_MODEL_AMBIENT = 0x0B53;
constexpr GLenum GL_FRONT_AND_BACK = 0x0408;
constexpr GLenum GL_AMBIENT = 0x1200;
constexpr GLenum GL_DIFFUSE = 0x1201;
constexpr GLenum GL_SPECULAR = 0x1202;
// A fourth component of 0 makes the light directional. GL transforms the position by the modelview
// matrix current at the call, so that matrix must be set first.
constexpr GLenum GL_POSITION = 0x1203;
constexpr GLenum GL_EMISSION = 0x1600;
constexpr GLenum GL_SPOT_DIRECTION = 0x1204;
constexpr GLenum GL_SPOT_CUTOFF = 0x1206;
// The three factors divide the light by c + l * d + q * d * d: with 1, 0.5 and 0.25 at distance 2,
// the light falls to one third.
constexpr GLenum GL_CONSTANT_ATTENUATION = 0x1207;
constexpr GLenum GL_LINEAR_ATTENUATION = 0x1208;
constexpr GLenum GL_QUADRATIC_ATTENUATION = 0x1209;

// Stencil and depth tests, and object-linear texture coordinates.
constexpr GLenum GL_STENCIL_TEST = 0x0B90;
constexpr GLenum GL_ALWAYS = 0x0207;
constexpr GLenum GL_EQUAL = 0x0202;
constexpr GLenum GL_KEEP = 0x1E00;
constexpr GLenum GL_OBJECT_LINEAR = 0x2401;
constexpr GLenum GL_OBJECT_PLANE = 0x2501;

// States a shader effect's pass sets and restores, and the GLSL programs of its passes.
constexpr GLenum GL_ONE_MINUS_DST_ALPHA = 0x0305;
constexpr GLenum GL_ONE_MINUS_DST_COLOR = 0x0307;
// The mask also governs clearing, so a depth clear does nothing while depth writes are off.
constexpr GLenum GL_DEPTH_WRITEMASK = 0x0B72;
constexpr GLenum GL_BLEND_DST = 0x0BE0;
constexpr GLenum GL_BLEND_SRC = 0x0BE1;
// Answers for the active texture unit only, so saving several units' bindings means selecting each
// in turn.
constexpr GLenum GL_TEXTURE_BINDING_2D = 0x8069;
constexpr GLenum GL_TEXTURE_BINDING_CUBE_MAP = 0x8514;
// The query returns the enum, such as 0x84C1 for unit 1, not the index.
constexpr GLenum GL_ACTIVE_TEXTURE_ARB = 0x84E0;
constexpr GLenum GL_FRAGMENT_SHADER = 0x8B30;
constexpr GLenum GL_VERTEX_SHADER = 0x8B31;
constexpr GLenum GL_COMPILE_STATUS = 0x8B81;
constexpr GLenum GL_LINK_STATUS = 0x8B82;
// The length counts the terminating null and is 0 when there is no log.
constexpr GLenum GL_INFO_LOG_LENGTH = 0x8B84;
// Reads 0 when no program is in use.
constexpr GLenum GL_CURRENT_PROGRAM = 0x8B8D;
