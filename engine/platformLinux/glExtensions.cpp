// Extension detection: the driver's extension string read into the capabilities record, the
// extension entries of the groups present bound, the lists logged and a few answers
// published to script.
#include "platform/glCapabilities.h"

#include "console/consoleVariables.h"
#include "core/log.h"
#include "platform/glEntryTable.h"
#include "platform/platformString.h"
#include "platformLinux/linuxWgl.h"

// Fills the global capabilities record from the driver's renderer and extension strings. One pass
// tests the extensions that may bring entry points and collects their group bits, which decide
// what the entry table binds; a second reads the other extensions and two driver limits, and a
// third settles swap control. Only then are the results logged, copied to script variables and
// used to adjust the texture preferences. The queries need a current GL context, and the extension
// lookups need the WGL entries already bound.
GLCapabilities gGLCapabilities;

namespace {

// A plain substring test, so a name also matches inside a longer one.
bool offers(const char* extensions, const char* name) {
    // A null string, which glGetString returns on an error, makes every extension count as absent.
    return extensions && stringFindSubstring(extensions, name) != nullptr;
}

// The extensions with entry points, in the order they are tested; collects their groups.
U32 detectGroupedExtensions(const char* extensions, GLCapabilities& caps) {
    U32 groups = 0;
    // Writes the capability in both cases, so a repeated run clears answers that no longer hold.
    // The group bit is added only when the name is found.
    auto test = [&](const char* name, bool& capability, U32 group) {
        capability = offers(extensions, name);
        if (capability) {
            groups |= group;
        }
    };
    test("GL_EXT_paletted_texture", caps.palettedTextureSupported, PalettedTextureGroup);
    test("GL_EXT_compiled_vertex_array", caps.compiledVertexArraySupported,
         CompiledVertexArrayGroup);
    test("GL_ARB_multitexture", caps.multitextureSupported, MultitextureGroup);
    test("GL_EXT_fog_coord", caps.fogCoordSupported, FogCoordGroup);
    // Group 0 adds nothing to the mask: the extension is recorded, but no entries are bound for
    // it.
    test("GL_EXT_texture_compression_s3tc", caps.s3tcSupported, 0);
    test("GL_ARB_texture_compression", caps.textureCompressionSupported, TextureCompressionGroup);
    caps.cubeMapSupported = offers(extensions, "GL_EXT_texture_cube_map") ||
                            offers(extensions, "GL_ARB_texture_cube_map");
    // This name and the next two lack the usual GL_ start, yet match because the test looks for a
    // substring: "NV_vertex_array_range" is found inside "GL_NV_vertex_array_range".
    test("NV_vertex_array_range", caps.vertexArrayRangeSupported, VertexArrayRangeGroup);
    test("SGIS_generate_mipmap", caps.generateMipmapSupported, 0);
    test("3DFX_texture_compression_FXT1", caps.fxt1Supported, 0);
    return groups;
}

void detectPlainExtensions(const char* extensions, GLCapabilities& caps) {
    caps.packedPixelsSupported = offers(extensions, "GL_EXT_packed_pixels");
    caps.texEnvCombineSupported = offers(extensions, "GL_EXT_texture_env_combine");
    caps.edgeClampSupported = offers(extensions, "GL_EXT_texture_edge_clamp") ||
                              offers(extensions, "GL_SGIS_texture_edge_clamp");
    caps.texEnvAddSupported = offers(extensions, "GL_ARB_texture_env_add") ||
                              offers(extensions, "GL_EXT_texture_env_add");
    caps.anisotropySupported = offers(extensions, "GL_EXT_texture_filter_anisotropic");
    // The limit is queried only when offered, since its enum belongs to the extension. Otherwise
    // maxAnisotropy keeps its old value, and the log does not print it.
    if (caps.anisotropySupported) {
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &caps.maxAnisotropy);
    }
    // Relies on detectGroupedExtensions having set this flag earlier. Without multitexture a
    // context has a single texture unit, hence the 1.
    if (caps.multitextureSupported) {
        glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &caps.maxTextureUnits);
    } else {
        caps.maxTextureUnits = 1;
    }
}

// Swap control is named in the window system's extensions, which this platform does not list
// in the GL string: there it exists when the context can change its swap interval.
void detectSwapControl(const char* extensions, GLCapabilities& caps) {
    caps.swapIntervalSupported =
        offers(extensions, "WGL_EXT_swap_control") || platformHasSwapControl();
    // The flag is passed on so that nothing is bound without swap control. A missing function
    // brings a warning but does not clear the flag.
    if (!GLEntryTable::bindWGLExtensionEntries(caps.swapIntervalSupported)) {
        Con::logWarning("You are missing some WGLEXT Functions.  That's possibly VERY bad.");
    }
}

// One line per extension, in report order; the lines with a value carry it only when the
// extension is enabled.
void logExtensionLists(const GLCapabilities& caps) {
    enum class Value { None, TextureUnits, Anisotropy };
    struct Line {
        bool enabled;
        const char* text;
        Value value;
    };
    // Both lists below are built from this one table, so each extension appears in exactly one of
    // them, and a new one needs only a line here.
    const Line lines[] = {
        {caps.multitextureSupported, "  ARB_multitexture", Value::TextureUnits},
        {caps.palettedTextureSupported, "  EXT_paletted_texture", Value::None},
        {caps.compiledVertexArraySupported, "  EXT_compiled_vertex_array", Value::None},
        {caps.vertexArrayRangeSupported, "  NV_vertex_array_range", Value::None},
        {caps.generateMipmapSupported, "  SGIS_generate_mipmap", Value::None},
        {caps.texEnvCombineSupported, "  EXT_texture_env_combine", Value::None},
        {caps.packedPixelsSupported, "  EXT_packed_pixels", Value::None},
        {caps.fogCoordSupported, "  EXT_fog_coord", Value::None},
        {caps.textureCompressionSupported, "  ARB_texture_compression", Value::None},
        {caps.cubeMapSupported, "  (ARB|EXT)_texture_cube_map", Value::None},
        {caps.s3tcSupported, "  EXT_texture_compression_s3tc", Value::None},
        {caps.fxt1Supported, "  3DFX_texture_compression_FXT1", Value::None},
        {caps.texEnvAddSupported, "  (ARB|EXT)_texture_env_add", Value::None},
        {caps.anisotropySupported, "  EXT_texture_filter_anisotropic", Value::Anisotropy},
        {caps.swapIntervalSupported, "  WGL_EXT_swap_control", Value::None},
    };
    Con::logInfo("OpenGL Init: Enabled Extensions");
    for (const Line& line : lines) {
        if (!line.enabled) {
            continue;
        }
        // The value kind decides which limit is printed with the name; maxTextureUnits goes out as
        // an integer and maxAnisotropy as a float.
        if (line.value == Value::TextureUnits) {
            Con::logInfo("%s (Max Texture Units: %d)", line.text, caps.maxTextureUnits);
        } else if (line.value == Value::Anisotropy) {
            Con::logInfo("%s (Max anisotropy: %f)", line.text, caps.maxAnisotropy);
        } else {
            Con::logInfo("%s", line.text);
        }
    }
    Con::logInfo("OpenGL Init: Disabled Extensions");
    for (const Line& line : lines) {
        if (!line.enabled) {
            Con::logWarning("%s", line.text);
        }
    }
    Con::logInfo("%s", "");
}

void publishCapabilities(const GLCapabilities& caps) {
    // These are copies made at this moment, so a later change to the record does not reach the
    // script variables by itself.
    Con::setVariableBool("$FogCoordSupported", caps.fogCoordSupported);
    Con::setVariableBool("$TextureCompressionSupported", caps.textureCompressionSupported);
    Con::setVariableBool("$AnisotropySupported", caps.anisotropySupported);
    Con::setVariableBool("$PalettedTextureSupported", caps.palettedTextureSupported);
    Con::setVariableBool("$SwapIntervalSupported", caps.swapIntervalSupported);
}

// Paletted textures asked for but not offered: 16-bit textures instead.
void applyPalettedFallback(const GLCapabilities& caps) {
    // The preference counts as false when unset. Clearing it as the fallback is applied means a
    // later run finds no request left and does not force 16-bit textures again.
    if (!caps.palettedTextureSupported &&
        Con::getVariableBool("$pref::OpenGL::forcePalettedTexture", false)) {
        Con::setVariableBool("$pref::OpenGL::forcePalettedTexture", false);
        Con::setVariableBool("$pref::OpenGL::force16BitTexture", true);
    }
}

} // namespace

bool GLEntryTable::initExtensions() {
    GLCapabilities& caps = gGLCapabilities;
    // The leading :: starts the lookup at global scope, past any member of GLEntryTable with the
    // same name. A null renderer string leaves isDirect3D false.
    const char* renderer = reinterpret_cast<const char*>(::glGetString(GL_RENDERER));
    caps.isDirect3D = renderer && stringFindSubstring(renderer, "Direct3D");
    const char* extensions = reinterpret_cast<const char*>(::glGetString(GL_EXTENSIONS));
    caps.metricsBucket = 0;
    // Detection runs first, as the argument, and its mask limits binding to the groups just found.
    // A missing function only brings the warning.
    if (!bindExtensionEntries(detectGroupedExtensions(extensions, caps))) {
        Con::logWarning("You are missing some OpenGL Extensions.  This is bad.");
    }
    // The order matters: this step reads the multitexture flag set above, and the log, the script
    // variables and the fallback need the finished record.
    detectPlainExtensions(extensions, caps);
    detectSwapControl(extensions, caps);
    logExtensionLists(caps);
    publishCapabilities(caps);
    applyPalettedFallback(caps);
    // Reached on every path, so the result does not tell whether functions were missing; only the
    // warnings do.
    return true;
}
