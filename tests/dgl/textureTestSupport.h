// What the texture manager's tests share: a real GL context (SDL's offscreen driver over
// Mesa), opened once per test program; a fresh working folder, resource manager and texture
// table per test; pictures written there as real files; GL read-backs; and a recorder of the
// GL calls that create and delete textures.
#pragma once

#include "dgl/gBitmap.h"
#include "dgl/textureHandle.h"
#include "dgl/textureManager.h"
#include "platform/glEntryTable.h"
#include "support/workingFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

typedef std::vector<U8> Pixels;

// A picture of one colour.
std::unique_ptr<GBitmap> solid(U32 width, U32 height, GBitmap::BitmapFormat format,
                               const ColorI& color);

class TextureTest : public testing::Test {
public:
    // The one GL context of the test program, opened by the first texture test.
    static void closeGLContext();

protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Writes the picture as PNG (".png"), JPEG (".jpg") or ".dbm" by the path's extension
    // and registers the file with the resource manager.
    void addPicture(const std::string& path, const GBitmap& picture);
    void addSolid(const std::string& path, U32 width, U32 height, const ColorI& color);
    void removeFile(const std::string& path);

    static U32 entryCount();

    WorkingFolder mFolder;
};

// Level of a 2-D texture read back from GL in the given format.
Pixels readLevel(U32 glName, U32 level, GLenum format = GL_RGBA);
GLint levelParameter(U32 glName, U32 level, GLenum name);
GLint textureParameter(U32 glName, GLenum name);
// The colour at (x, y) of level 0, read back as RGBA.
ColorI texel(U32 glName, U32 x, U32 y);

// Records the texture calls made while it lives; the driver still runs them.
class GLTextureCalls {
public:
    struct Upload {
        GLenum target;
        GLint level;
        GLsizei width;
        GLsizei height;
    };

    GLTextureCalls();
    ~GLTextureCalls();
    GLTextureCalls(const GLTextureCalls&) = delete;
    GLTextureCalls& operator=(const GLTextureCalls&) = delete;

    U32 generated = 0;
    std::vector<std::vector<GLuint>> deletions; // one list per glDeleteTextures call
    std::vector<Upload> uploads;

private:
    decltype(gGLEntries.glGenTextures.activePointer) mGen;
    decltype(gGLEntries.glDeleteTextures.activePointer) mDelete;
    decltype(gGLEntries.glTexImage2D.activePointer) mTexImage;
};
