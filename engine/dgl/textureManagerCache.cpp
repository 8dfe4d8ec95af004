// The compressed-texture cache: a texture GL holds compressed is read back and written as
// "dc/cache/<name>.dbmc", where loading by name finds it again.
#include "dgl/textureManager.h"

#include "core/fileStream.h"
#include "core/log.h"
#include "core/resManager.h"
#include "dgl/gBitmap.h"
#include "platform/glEntryTable.h"
#include "platform/platformFileSystem.h"
#include "platform/platformString.h"

#include <vector>

namespace {

// Stores what GL made of a mipmapped texture, so that a later load can skip compressing it again.
// writeCompressedCache checks that the entry qualifies, binds it and creates the file; writeFromGL
// then queries whatever is bound to GL_TEXTURE_2D, so the bind has to come first. Once the file
// exists, a failure goes through discardFile, which keeps half-written data from being found by
// name.
constexpr U32 TextureManagerCacheDbmcVersion = 1;

GLint levelParameter(U32 level, GLenum name) {
    // Stays 0 when GL rejects the query, which writeFromGL treats as a missing size.
    GLint value = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, GLint(level), name, &value);
    return value;
}

// The header, the level sizes and their total, then every level as GL gives it back.
bool writeFromGL(Stream& stream, U32 levels, U32 format) {
    std::vector<U32> sizes(levels);
    U64 total = 0;
    for (U32 level = 0; level < levels; ++level) {
        const GLint size = levelParameter(level, GL_TEXTURE_COMPRESSED_IMAGE_SIZE_ARB);
        if (size <= 0) {
            return false;
        }
        sizes[level] = U32(size);
        total += U32(size);
    }
    // The sum is kept in 64 bits so that a total too large for the 32-bit field is caught here
    // instead of wrapping.
    if (total > U32_MAX) {
        return false;
    }
    bool written = stream.write(TextureManagerCacheDbmcVersion) && stream.write(levels) &&
                   stream.write(U32(levelParameter(0, GL_TEXTURE_WIDTH))) &&
                   stream.write(U32(levelParameter(0, GL_TEXTURE_HEIGHT))) &&
                   stream.write(format) &&
                   stream.write(U32(levelParameter(0, GL_TEXTURE_INTERNAL_FORMAT)));
    for (U32 level = 0; written && level < levels; ++level) {
        written = stream.write(sizes[level]);
    }
    written = written && stream.write(U32(total));
    std::vector<U8> data;
    for (U32 level = 0; written && level < levels; ++level) {
        // GL writes the whole level without knowing the buffer's length, so the buffer must first
        // have the size GL reported.
        data.resize(sizes[level]);
        glGetCompressedTexImageARB(GL_TEXTURE_2D, GLint(level), data.data());
        written = stream.writeBytes(sizes[level], data.data());
    }
    return written;
}

} // namespace

void TextureManager::writeCompressedCache(U32 levels, const GBitmap* picture, TextureEntry* entry) {
    // A single level is refused because chooseFormats asks for compression only when a picture has
    // several.
    if (!smPreferences.enableRawTextures || levels <= 1 || !entry->name ||
        picture->isCompressed() || stringFindSubstring(entry->name, SmallFolder) ||
        !compressionUsable() || !canCallGL() || !ResManager::get()) {
        return;
    }
    glBindTexture(GL_TEXTURE_2D, entry->glName);
    char path[ResManager::PathBufferSize];
    if (formatBuffer(path, sizeof(path), "dc/cache/%s.dbmc", entry->name) < 0 ||
        isRegularFile(path)) {
        return;
    }
    FileStream stream;
    // The manager's path check refuses names that would leave the cache folder.
    if (!ResManager::get()->createFileForWrite(stream, path, File::Write)) {
        Con::logError("Could not write to %s for writing.", path);
        return;
    }
    // A generic compressed format is a request the driver may decline, so the stored result is
    // checked, not the format asked for.
    if (!levelParameter(0, GL_TEXTURE_COMPRESSED_ARB)) {
        Con::logError("Only compressed textures supported for saving. Format found: 0x%05x "
                      "Texture name: %s",
                      U32(levelParameter(0, GL_TEXTURE_INTERNAL_FORMAT)), entry->name);
        discardFile(stream, path);
        return;
    }
    if (!writeFromGL(stream, levels, picture->internalFormat) || !stream.close()) {
        Con::logError("Could not write out %s.", path);
        discardFile(stream, path);
    }
}

// The stream is closed before the deletion because some platforms refuse to delete an open file.
void TextureManager::discardFile(FileStream& stream, const char* path) {
    stream.close();
    deleteFile(path);
    ResManager::get()->removeFile(path);
}
