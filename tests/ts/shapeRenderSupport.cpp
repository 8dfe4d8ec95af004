// The shape drawing tests' GL context, pictures, camera, read-back and GL call recorder.
#include "shapeRenderSupport.h"

#include "core/fileStream.h"
#include "dgl/gBitmap.h"
#include "dgl/textureManager.h"
#include "dgl/viewGL.h"
#include "platform/glCapabilities.h"
#include "support/offscreenGL.h"
#include "ts/tsDecalMesh.h"
#include "ts/tsShapeInstance.h"

#include <cstdlib>

namespace {

// Two recorders here work by swapping function pointers in the shared gGLEntries table: the
// constructor saves what is there and installs plain functions, and the destructor puts the saved
// values back. Those functions carry no object, so they reach the live recorder through a
// file-level pointer, which limits a test to one recorder of a kind at a time. The GLStateCalls
// wrappers pass their calls on to the driver, while the vertex-buffer fakes answer by themselves.
// Around them, the fixture starts the texture manager after the resource manager and shuts it down
// last. A drawing test calls beginFrame, draws, then reads one pixel with centre.
GLStateCalls* gRecorder = nullptr;

// Three capabilities get words; another one is written as its decimal value, so enabling
// GL_DEPTH_TEST (0x0B71) is recorded as "enable 2929".
std::string capName(GLenum cap) {
    switch (cap) {
    case GL_BLEND:
        return "blend";
    case GL_TEXTURE_2D:
        return "texture";
    case GL_LIGHTING:
        return "lighting";
    default:
        return std::to_string(cap);
    }
}

} // namespace

// Static, so a test can set it before or during a recorder's life. The destructor sets it back to
// 0, which keeps one test's value out of the next.
GLint GLStateCalls::reportedUnits = 0;

namespace {

// The driver's functions, kept while a recorder lives.
struct Driver {
    // decltype takes the pointer type from the table, calling convention included. The fields are
    // filled by position in the GLStateCalls constructor, so their order must match the list
    // there: enable and disable take the same arguments, and swapping them could compile
    // unnoticed.
    decltype(gGLEntries.glBindTexture.activePointer) bind;
    decltype(gGLEntries.glEnable.activePointer) enable;
    decltype(gGLEntries.glDisable.activePointer) disable;
    decltype(gGLEntries.glDepthMask.activePointer) depthMask;
    decltype(gGLEntries.glBlendFunc.activePointer) blendFunc;
    decltype(gGLEntries.glGetIntegerv.activePointer) getIntegerv;
    decltype(gGLEntries.glTexImage2D.activePointer) texImage;
    decltype(gGLEntries.glTexSubImage2D.activePointer) texSubImage;
    decltype(gGLEntries.glDrawElements.activePointer) drawElements;
    decltype(gGLEntries.glLockArraysEXT.activePointer) lockArrays;
    decltype(gGLEntries.glColor4fv.activePointer) color;
    decltype(gGLEntries.glLineWidth.activePointer) lineWidth;
    decltype(gGLEntries.glPointSize.activePointer) pointSize;
} gDriver;

// Uses gRecorder unchecked: the wrappers are in the table only while it is set, because the
// constructor sets it before installing them and the destructor clears it after removing them.
void record(const std::string& text) {
    gRecorder->calls.push_back(text);
}

// Binds to other targets reach the driver without leaving a text.
void recordBind(GLenum target, GLuint texture) {
    if (target == GL_TEXTURE_2D) {
        record("bind " + std::to_string(texture));
    }
    gDriver.bind(target, texture);
}
void recordEnable(GLenum cap) {
    record("enable " + capName(cap));
    gDriver.enable(cap);
}
void recordDisable(GLenum cap) {
    record("disable " + capName(cap));
    gDriver.disable(cap);
}
// GL_FALSE gives "depthMask 0", GL_TRUE "depthMask 1".
void recordDepthMask(GLboolean flag) {
    record("depthMask " + std::to_string(S32(flag)));
    gDriver.depthMask(flag);
}
// The factors are written in decimal: GL_SRC_ALPHA with GL_ONE gives "blend 770 1".
void recordBlendFunc(GLenum source, GLenum destination) {
    record("blend " + std::to_string(source) + " " + std::to_string(destination));
    gDriver.blendFunc(source, destination);
}
// Queries leave no text in calls. The driver answers first, and its unit count is then overwritten
// when reportedUnits is positive, so code under test can be led down the path for fewer or more
// texture units.
void recordGetIntegerv(GLenum name, GLint* values) {
    gDriver.getIntegerv(name, values);
    if (name == GL_MAX_TEXTURE_UNITS_ARB && GLStateCalls::reportedUnits > 0) {
        *values = GLStateCalls::reportedUnits;
    }
}
// A full upload and a partial one leave the same text, so a test can count uploads without knowing
// which call made them. A mipmapped texture adds one per level sent.
void recordTexImage(GLenum target, GLint level, GLint format, GLsizei width, GLsizei height,
                    GLint border, GLenum pixelFormat, GLenum type, const GLvoid* pixels) {
    record("upload");
    gDriver.texImage(target, level, format, width, height, border, pixelFormat, type, pixels);
}
void recordTexSubImage(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height,
                       GLenum format, GLenum type, const GLvoid* pixels) {
    record("upload");
    gDriver.texSubImage(target, level, x, y, width, height, format, type, pixels);
}
void recordDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices) {
    record("draw");
    gDriver.drawElements(mode, count, type, indices);
}
// Keeps the vertex count and drops the first index.
void recordLockArrays(GLint first, GLsizei count) {
    record("lock " + std::to_string(count));
    gDriver.lockArrays(first, count);
}
// The text tells that a colour was set, not which one.
void recordColor(const GLfloat* color) {
    record("color");
    gDriver.color(color);
}
// The cast cuts the fraction off: a width of 2.5 is recorded as "lineWidth 2".
void recordLineWidth(GLfloat width) {
    record("lineWidth " + std::to_string(S32(width)));
    gDriver.lineWidth(width);
}
void recordPointSize(GLfloat size) {
    record("pointSize " + std::to_string(S32(size)));
    gDriver.pointSize(size);
}

} // namespace

// Must not run while another recorder lives: it would save the wrappers as if they were the
// driver's functions, and a wrapper would then call itself without end.
GLStateCalls::GLStateCalls()
    : mBind(gGLEntries.glBindTexture.activePointer), mEnable(gGLEntries.glEnable.activePointer),
      mDisable(gGLEntries.glDisable.activePointer),
      mDepthMask(gGLEntries.glDepthMask.activePointer),
      mBlendFunc(gGLEntries.glBlendFunc.activePointer),
      mGetIntegerv(gGLEntries.glGetIntegerv.activePointer),
      mTexImage(gGLEntries.glTexImage2D.activePointer),
      mTexSubImage(gGLEntries.glTexSubImage2D.activePointer),
      mDrawElements(gGLEntries.glDrawElements.activePointer),
      mLockArrays(gGLEntries.glLockArraysEXT.activePointer),
      mColor(gGLEntries.glColor4fv.activePointer), mLineWidth(gGLEntries.glLineWidth.activePointer),
      mPointSize(gGLEntries.glPointSize.activePointer) {
    // The recorder and the driver's functions are in place before the first wrapper is installed,
    // since a wrapper needs both as soon as it is called.
    gRecorder = this;
    gDriver = {mBind,        mEnable,    mDisable,     mDepthMask,    mBlendFunc,
               mGetIntegerv, mTexImage,  mTexSubImage, mDrawElements, mLockArrays,
               mColor,       mLineWidth, mPointSize};
    gGLEntries.glLineWidth.activePointer = recordLineWidth;
    gGLEntries.glPointSize.activePointer = recordPointSize;
    gGLEntries.glLockArraysEXT.activePointer = recordLockArrays;
    gGLEntries.glColor4fv.activePointer = recordColor;
    gGLEntries.glBindTexture.activePointer = recordBind;
    gGLEntries.glEnable.activePointer = recordEnable;
    gGLEntries.glDisable.activePointer = recordDisable;
    gGLEntries.glDepthMask.activePointer = recordDepthMask;
    gGLEntries.glBlendFunc.activePointer = recordBlendFunc;
    gGLEntries.glGetIntegerv.activePointer = recordGetIntegerv;
    gGLEntries.glTexImage2D.activePointer = recordTexImage;
    gGLEntries.glTexSubImage2D.activePointer = recordTexSubImage;
    gGLEntries.glDrawElements.activePointer = recordDrawElements;
}

// Puts the driver's pointers back before gRecorder becomes null, so no wrapper can be reached
// through the table without a recorder.
GLStateCalls::~GLStateCalls() {
    gGLEntries.glBindTexture.activePointer = mBind;
    gGLEntries.glEnable.activePointer = mEnable;
    gGLEntries.glDisable.activePointer = mDisable;
    gGLEntries.glDepthMask.activePointer = mDepthMask;
    gGLEntries.glBlendFunc.activePointer = mBlendFunc;
    gGLEntries.glGetIntegerv.activePointer = mGetIntegerv;
    gGLEntries.glTexImage2D.activePointer = mTexImage;
    gGLEntries.glTexSubImage2D.activePointer = mTexSubImage;
    gGLEntries.glDrawElements.activePointer = mDrawElements;
    gGLEntries.glLockArraysEXT.activePointer = mLockArrays;
    gGLEntries.glColor4fv.activePointer = mColor;
    gGLEntries.glLineWidth.activePointer = mLineWidth;
    gGLEntries.glPointSize.activePointer = mPointSize;
    gRecorder = nullptr;
    reportedUnits = 0;
}

// Compares channel by channel and ignores alpha. With a tolerance of 6, red 250 matches 255 (5
// apart) and 248 does not (7 apart).
bool nearColor(const ColorI& a, const ColorI& b, S32 tolerance) {
    return std::abs(S32(a.red) - S32(b.red)) <= tolerance &&
           std::abs(S32(a.green) - S32(b.green)) <= tolerance &&
           std::abs(S32(a.blue) - S32(b.blue)) <= tolerance;
}

// Runs once before the suite's first test, so its tests share one context of the size that
// beginFrame and centre count on.
void ShapeRenderTest::SetUpTestSuite() {
    ASSERT_TRUE(openOffscreenGL(Width, Height));
}

// The fixture's own tear-down leaves the context open, so this has to be called from outside once
// drawing is over.
void ShapeRenderTest::closeGLContext() {
    closeOffscreenGL();
}

// The base class creates the resource manager used on the next line, so it goes first.
// startTextures is not called here, which leaves the base's mTexturesStarted false; the shutdown
// is therefore up to this class's TearDown.
void ShapeRenderTest::SetUp() {
    ShapeInstanceTest::SetUp();
    ResManager::get()->setCreateFunction(".png", constructBitmapPNG);
    TextureManager::init();
    TextureManager::smPreferences.delayLoadTextures = false; // world textures at once
    TextureManager::smSmallTexturesMode = TextureManager::SmallNever;
}

// The order matters: the fog texture goes while the texture manager still runs, the base class
// then drops the instances and shapes that hold textures, and the manager ends last.
void ShapeRenderTest::TearDown() {
    TSShapeInstance::releaseFogTexture();
    ShapeInstanceTest::TearDown();
    TextureManager::shutdown();
}

// A failed ASSERT leaves this helper but not the calling test, which goes on with the failure
// recorded.
void ShapeRenderTest::writePicture(const std::string& name, const ColorI& color) {
    GBitmap picture(8, 8, false, GBitmap::RGBA);
    for (U32 y = 0; y < 8; ++y) {
        for (U32 x = 0; x < 8; ++x) {
            picture.writePixel(x, y, color);
        }
    }
    FileStream stream;
    // The same folder that load() writes shapes to, so a material can name the picture without a
    // path.
    const std::string path = "shapes/" + name;
    ASSERT_TRUE(ResManager::get()->createFileForWrite(stream, path.c_str(), File::Write));
    ASSERT_TRUE(picture.savePng(stream));
    stream.close();
}

void ShapeRenderTest::beginFrame(const ColorI& clear) {
    // Starts from the identity, so a projection left by an earlier frame has no part in this one.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    ViewGL::setViewportRect(RectI(0, 0, Width, Height));
    // The view is as wide to each side as the distance ahead: at the shape's origin, 5 away, it
    // spans -5 to 5, or 6.4 pixels to a unit.
    ViewGL::setFrustum(-1, 1, -1, 1, 1, 100);
    glMatrixMode(GL_MODELVIEW);
    // Camera axes in shape space: x right, y forward, z up; at (0, -5, 0).
    Matrix44F cameraToShape;
    cameraToShape.setColumn(0, Point3F(1, 0, 0));
    cameraToShape.setColumn(1, Point3F(0, 1, 0));
    cameraToShape.setColumn(2, Point3F(0, 0, 1));
    cameraToShape.setColumn(3, Point3F(0, -5, 0));
    // The columns describe the camera in shape space, while drawing needs the opposite direction.
    // After the inversion the matrix, despite its name, takes shape points to the camera: the
    // origin becomes (0, 5, 0), five units ahead.
    cameraToShape.fullInverse();
    ViewGL::replaceCurrentMatrix(cameraToShape);
    // Without a depth test, later draws cover earlier ones, so clearing the colour buffer is
    // enough. Without lighting, the picture's colour is not shaded.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glClearColor(clear.red / 255.0f, clear.green / 255.0f, clear.blue / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

ColorI ShapeRenderTest::centre() const {
    glFinish();
    U8 rgba[4] = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Pixel (32, 32) lies just beside the view axis: at 5 units away its middle is about 0.08 off
    // in x and in z, so a shape must cover that spot to be seen here.
    glReadPixels(Width / 2, Height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return ColorI(rgba[0], rgba[1], rgba[2], rgba[3]);
}

// Cuts the cube shape down to one object with one mesh in one detail level, then adds the decal's
// mesh behind it. The decal's indices depend on that layout.
ShapeFiles::ShapeDescription decalCube() {
    using namespace ShapeFiles;
    ShapeDescription shape = cubeShape();
    shape.objects[0].numMeshes = 1;
    // Leaves the cube's mesh as number 0, so the decal mesh appended at the end becomes number 1,
    // the value startMeshIndex holds.
    shape.meshes.resize(1);
    shape.details.resize(1);
    shape.smallestVisibleDL = 0;
    shape.materials = {{"red.png"}, {"blue.png"}};
    TSShape::Decal decal;
    decal.nameIndex = addName(shape, "badge");
    decal.numMeshes = 1;
    decal.startMeshIndex = 1;
    decal.objectIndex = 0;
    decal.nextSibling = -1;
    shape.decals.push_back(decal);
    // The decal's starting state is frame 0, the one frame that frameStartPrimitives lists.
    shape.decalStates.push_back(0);
    shape.subShapes[0].numDecals = 1;
    Mesh mesh;
    mesh.type = TSMesh::DecalMeshType;
    // Two triangles sharing the diagonal 2-7 make up the face. The decal mesh gets no vertices of
    // its own here; the numbers are corners of the cube.
    mesh.indices = {2, 3, 7, 2, 7, 6};
    MeshPrimitive primitive;
    primitive.start = 0;
    primitive.numElements = 6;
    // Gives the kind of primitive alone; the material comes from mesh.materialIndex below.
    primitive.matIndex = MeshPrimitive::Triangles;
    mesh.primitives.push_back(primitive);
    mesh.frameStartPrimitives = {0};
    // Texture planes: s = 0.5x + 0.5 and t = 0.5z + 0.5, so x or z from -1 to 1 runs across the
    // picture from 0 to 1.
    mesh.texGenS = {Point4F(0.5f, 0, 0, 0.5f)};
    mesh.texGenT = {Point4F(0, 0, 0.5f, 0.5f)};
    mesh.materialIndex = 1;
    shape.meshes.push_back(mesh);
    return shape;
}

// ---- The vertex-buffer stand-in

namespace {

// The fakes' way to the live FakeVertexBuffers, set and cleared like gRecorder.
FakeVertexBuffers* gBuffers = nullptr;

void bufferCall(const std::string& text) {
    gBuffers->calls.push_back(text);
}

GLboolean fakeAvailable() {
    return GL_TRUE;
}
// The handle is not advanced, so repeated allocations return the same one until the test changes
// nextHandle. A failing allocation is recorded too.
GLint fakeAllocate(GLsizei size, GLint format, GLint flags) {
    bufferCall("alloc " + std::to_string(size) + " " + std::to_string(format) + " " +
               std::to_string(flags));
    return gBuffers->nextHandle;
}
// No memory stands behind a handle, so the lock gives null and nothing may be written through it.
void* fakeLock(GLint, GLsizei) {
    bufferCall("lock");
    return nullptr;
}
void fakeUnlock(GLint) {
    bufferCall("unlock");
}
void fakeSet(GLint handle) {
    bufferCall("set " + std::to_string(handle));
}
void fakeOffset(GLint, GLuint offset) {
    bufferCall("offset " + std::to_string(offset));
}
// Keeps the count alone; the vertex data is not looked at.
void fakeFill(GLint, GLint, GLsizei count) {
    bufferCall("fill " + std::to_string(count));
}
void fakeFree(GLint handle) {
    bufferCall("free " + std::to_string(handle));
}

} // namespace

// Saves whole table entries, where GLStateCalls saves just their active pointers, along with the
// capability flag. Both flag and entries are changed, so code that asks either one finds the
// extension.
FakeVertexBuffers::FakeVertexBuffers()
    : mSupported(gGLCapabilities.vertexBufferSupported),
      mAvailable(gGLEntries.glAvailableVertexBufferEXT),
      mAllocate(gGLEntries.glAllocateVertexBufferEXT), mLock(gGLEntries.glLockVertexBufferEXT),
      mUnlock(gGLEntries.glUnlockVertexBufferEXT), mSet(gGLEntries.glSetVertexBufferEXT),
      mOffset(gGLEntries.glOffsetVertexBufferEXT), mFill(gGLEntries.glFillVertexBufferEXT),
      mFree(gGLEntries.glFreeVertexBufferEXT) {
    gBuffers = this;
    gGLCapabilities.vertexBufferSupported = true;
    gGLEntries.glAvailableVertexBufferEXT.activePointer = fakeAvailable;
    gGLEntries.glAllocateVertexBufferEXT.activePointer = fakeAllocate;
    gGLEntries.glLockVertexBufferEXT.activePointer = fakeLock;
    gGLEntries.glUnlockVertexBufferEXT.activePointer = fakeUnlock;
    gGLEntries.glSetVertexBufferEXT.activePointer = fakeSet;
    gGLEntries.glOffsetVertexBufferEXT.activePointer = fakeOffset;
    gGLEntries.glFillVertexBufferEXT.activePointer = fakeFill;
    gGLEntries.glFreeVertexBufferEXT.activePointer = fakeFree;
}

// Restores the flag and entries before gBuffers is cleared, as the fakes write through it.
FakeVertexBuffers::~FakeVertexBuffers() {
    gGLCapabilities.vertexBufferSupported = mSupported;
    gGLEntries.glAvailableVertexBufferEXT = mAvailable;
    gGLEntries.glAllocateVertexBufferEXT = mAllocate;
    gGLEntries.glLockVertexBufferEXT = mLock;
    gGLEntries.glUnlockVertexBufferEXT = mUnlock;
    gGLEntries.glSetVertexBufferEXT = mSet;
    gGLEntries.glOffsetVertexBufferEXT = mOffset;
    gGLEntries.glFillVertexBufferEXT = mFill;
    gGLEntries.glFreeVertexBufferEXT = mFree;
    gBuffers = nullptr;
}
