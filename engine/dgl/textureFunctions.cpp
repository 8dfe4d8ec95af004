// The texture manager's script functions: mip reductions, compression hint, anisotropy, the
// small-texture mode, holds and statistics, and the export and replacement functions.
#include "dgl/textureManager.h"

#include "console/consoleFunctions.h"
#include "console/consoleVariables.h"
#include "core/log.h"
#include "platform/glCapabilities.h"
#include "platform/glEntryTable.h"
#include "platform/platformString.h"

#include <algorithm>

namespace {

// Out-of-range values are clamped rather than refused, so -3 gives 0 and anything above
// MaxMipReduction gives MaxMipReduction.
S32 mipReductionOf(const char* text) {
    return std::clamp<S32>(stringToInt(text), 0, TextureManager::MaxMipReduction);
}

// The comparison ignores letter case, and every text other than the two named hints, a misspelt
// one included, gives GL_DONT_CARE.
GLenum compressionHintOf(const char* text) {
    if (stringCompareNoCase(text, "GL_FASTEST") == 0) {
        return GL_FASTEST;
    }
    return stringCompareNoCase(text, "GL_NICEST") == 0 ? GL_NICEST : GL_DONT_CARE;
}

} // namespace

// The argument counts include the function's own name, so 2, 2 means exactly one argument, found
// in argv[1]. The call only stores the setting; it uploads nothing itself.
ConsoleFunction(setOpenGLMipReduction, void, 2, 2, "(int reduction)") {
    TextureManager::smMipReduction = mipReductionOf(argv[1]);
}

ConsoleFunction(setOpenGLSkyMipReduction, void, 2, 2, "(int reduction)") {
    TextureManager::smSkyMipReduction = mipReductionOf(argv[1]);
}

ConsoleFunction(setOpenGLInteriorMipReduction, void, 2, 2, "(int reduction)") {
    TextureManager::smInteriorMipReduction = mipReductionOf(argv[1]);
}

ConsoleFunction(setOpenGLTextureCompressionHint, void, 2, 2,
                "(GL_DONT_CARE|GL_FASTEST|GL_NICEST)") {
    // Stored even when GL cannot be called now, so the choice is not lost; the hint goes to the
    // driver only when compression is usable too.
    TextureManager::smCompressionHint = compressionHintOf(argv[1]);
    if (TextureManager::compressionUsable() && TextureManager::canCallGL()) {
        glHint(GL_TEXTURE_COMPRESSION_HINT_ARB, TextureManager::smCompressionHint);
    }
}

ConsoleFunction(setOpenGLAnisotropy, void, 2, 2, "(float anisotropy)") {
    // The inner max keeps the upper bound from falling below 0, because std::clamp is undefined
    // when its bounds are reversed. With a maximum of 16, a request for 40 becomes 16.
    const F32 anisotropy =
        std::clamp(stringToFloat(argv[1]), 0.0f, std::max(0.0f, gGLCapabilities.maxAnisotropy));
    TextureManager::smPreferences.textureAnisotropy = anisotropy;
    if (gGLCapabilities.anisotropySupported && TextureManager::canCallGL()) {
        // This GL call changes only the texture bound to GL_TEXTURE_2D at the moment.
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);
    }
}

ConsoleFunction(setSmallTexturesMode, void, 2, 2, "(int mode)") {
    // The unsigned conversion lets one comparison refuse negative modes too: -1 becomes
    // 4294967295. A refused mode leaves the current one in place.
    const U32 mode = U32(stringToInt(argv[1]));
    if (mode > TextureManager::SmallWhileDrawingSmall) {
        Con::logWarning("setSmallTexturesMode: unknown mode: %s", argv[1]);
        return;
    }
    TextureManager::smSmallTexturesMode = mode;
}

// Answers whether small textures are in use at all, not which mode was set: every mode but
// SmallNever gives 1.
ConsoleFunction(getSmallTexturesMode, S32, 1, 1, "()") {
    return TextureManager::smSmallTexturesMode != TextureManager::SmallNever ? 1 : 0;
}

ConsoleFunction(getNumMissingTextures, S32, 1, 1, "()") {
    return TextureManager::smMissingTextureCount;
}

ConsoleFunction(clearTextureHolds, S32, 1, 1, "()") {
    Con::logDebug("clearTextureHolds()");
    return TextureManager::clearTextureHolds();
}

ConsoleFunction(printTextureHashStats, void, 1, 1, "()") {
    TextureManager::printHashStats();
}

ConsoleFunction(saveOutTexture, void, 2, 2, "(string path)") {
    TextureManager::saveOutTexture(argv[1], false);
}

ConsoleFunction(saveOutAllTextures, void, 1, 1, "()") {
    TextureManager::saveOutAllTextures();
}

ConsoleFunction(reloadMeshTexture, void, 3, 3, "(string name, string file)") {
    TextureManager::reloadMeshTexture(argv[1], argv[2]);
}
