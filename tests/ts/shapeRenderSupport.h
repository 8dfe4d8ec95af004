// What the shape drawing tests share: one GL context (SDL's offscreen driver over Mesa),
// textures of one colour written as PNG beside the shapes, a camera looking at the shape
// from in front, frames read back, and a recorder of the GL state calls of one draw.
#pragma once

#include "math/mColor.h"
#include "platform/glEntryTable.h"
#include "shapeInstanceTestFiles.h"

#include <string>
#include <vector>

class ShapeRenderTest : public ShapeInstanceTest {
public:
    // Ends the context and the driver's threads before the program exits.
    static void closeGLContext();

protected:
    static constexpr S32 Width = 64;
    static constexpr S32 Height = 64;

    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // shapes/<name> of one colour.
    void writePicture(const std::string& name, const ColorI& color);
    // The projection and a camera at (0, -5, 0) looking along +y, on the clear colour.
    void beginFrame(const ColorI& clear = ColorI(0, 0, 0));
    // The pixel at the middle of the frame.
    ColorI centre() const;
};

// The GL state calls made while it lives, in order, as short texts ("bind 3", "enable
// blend", "depthMask 0", "blend 770 1", "lock 4", "color", "lineWidth 4", "pointSize 6"); the
// driver still runs them.
class GLStateCalls {
public:
    GLStateCalls();
    ~GLStateCalls();
    GLStateCalls(const GLStateCalls&) = delete;
    GLStateCalls& operator=(const GLStateCalls&) = delete;

    std::vector<std::string> calls;
    // The texture units glGetIntegerv reports; 0 leaves the driver's answer.
    static GLint reportedUnits;

private:
    decltype(gGLEntries.glBindTexture.activePointer) mBind;
    decltype(gGLEntries.glEnable.activePointer) mEnable;
    decltype(gGLEntries.glDisable.activePointer) mDisable;
    decltype(gGLEntries.glDepthMask.activePointer) mDepthMask;
    decltype(gGLEntries.glBlendFunc.activePointer) mBlendFunc;
    decltype(gGLEntries.glGetIntegerv.activePointer) mGetIntegerv;
    decltype(gGLEntries.glTexImage2D.activePointer) mTexImage;
    decltype(gGLEntries.glTexSubImage2D.activePointer) mTexSubImage;
    decltype(gGLEntries.glDrawElements.activePointer) mDrawElements;
    decltype(gGLEntries.glLockArraysEXT.activePointer) mLockArrays;
    decltype(gGLEntries.glColor4fv.activePointer) mColor;
    decltype(gGLEntries.glLineWidth.activePointer) mLineWidth;
    decltype(gGLEntries.glPointSize.activePointer) mPointSize;
};

bool nearColor(const ColorI& a, const ColorI& b, S32 tolerance = 6);

// The unit cube (material 0, red) with one decal on it: one mesh covering the face the camera
// sees (y = 1, corners 2, 3, 7, 6) in material 1 (blue), one decal frame.
ShapeFiles::ShapeDescription decalCube();

// A stand-in for the vertex-buffer extension the GL table reports absent on Mesa: it
// records allocations, locks, offsets, fills, selections and frees as texts ("alloc 8
// 34563 1", "offset 6", "fill 2", "set 1", "free 1") and reports the extension present
// while it lives.
class FakeVertexBuffers {
public:
    FakeVertexBuffers();
    ~FakeVertexBuffers();
    FakeVertexBuffers(const FakeVertexBuffers&) = delete;
    FakeVertexBuffers& operator=(const FakeVertexBuffers&) = delete;

    std::vector<std::string> calls;
    GLint nextHandle = 1; // 0 makes allocations fail

private:
    bool mSupported;
    decltype(gGLEntries.glAvailableVertexBufferEXT) mAvailable;
    decltype(gGLEntries.glAllocateVertexBufferEXT) mAllocate;
    decltype(gGLEntries.glLockVertexBufferEXT) mLock;
    decltype(gGLEntries.glUnlockVertexBufferEXT) mUnlock;
    decltype(gGLEntries.glSetVertexBufferEXT) mSet;
    decltype(gGLEntries.glOffsetVertexBufferEXT) mOffset;
    decltype(gGLEntries.glFillVertexBufferEXT) mFill;
    decltype(gGLEntries.glFreeVertexBufferEXT) mFree;
};
