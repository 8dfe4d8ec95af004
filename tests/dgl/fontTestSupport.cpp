// The font and drawing tests' fixture, block fonts, read-backs and draw recorder.
#include "fontTestSupport.h"

#include "dgl/draw2D.h"
#include "platform/platformFont.h"
#include "platform/platformWindow.h"
#include "platform/scratchBlock.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace {

// Prepares the font and drawing tests and records GL calls for them. A recorder object saves the
// active pointers of some gGLEntries functions and puts recording functions in their place; these
// note the arguments in the object named by a global pointer and hand the call to the driver, so
// drawing goes on. The destructor restores the saved pointers. Each recorder class has a single
// global pointer, so two objects of one class must not be alive together.
DrawArrayCalls* gDrawRecorder = nullptr;

// Mesa keeps a little memory for the whole process once it has drawn. Its modules stay mapped
// after the context closes, so that the leak check can name them (and pass them over as the
// suppressions list says) instead of seeing an unknown module.
int pinDriverModule(struct dl_phdr_info* info, size_t, void*) {
    const char* name = info->dlpi_name;
    const char* const drivers[] = {"mesa", "gallium", "dri", "glapi", "LLVM"};
    for (const char* driver : drivers) {
        if (name && std::strstr(name, driver)) {
            // RTLD_NOLOAD only finds a module that is already loaded, and RTLD_NODELETE keeps it
            // mapped from then on, so the returned handle is not needed.
            dlopen(name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            break;
        }
    }
    // Zero lets dl_iterate_phdr go on to the next module; any other value would end the walk.
    return 0;
}

void recordDraw(GLenum mode, GLint first, GLsizei count) {
    gDrawRecorder->draws.push_back({mode, count, gDrawRecorder->bound});
    // Calling through activePointer would enter recordDraw again without end, so the call goes to
    // driverPointer.
    gGLEntries.glDrawArrays.driverPointer(mode, first, count);
}

VertexCalls* gVertexRecorder = nullptr;

void recordVertex(GLfloat x, GLfloat y) {
    gVertexRecorder->points.push_back({x, y});
    gGLEntries.glVertex2f.driverPointer(x, y);
}

Vertex3Calls* gVertex3Recorder = nullptr;

void recordVertex3(GLfloat x, GLfloat y, GLfloat z) {
    gVertex3Recorder->points.push_back(Point3F(x, y, z));
    gGLEntries.glVertex3f.driverPointer(x, y, z);
}

void recordBegin(GLenum mode) {
    // Points of all primitives go into one flat list, so a reader splits them by count, as with 24
    // points in 6 loops.
    gVertex3Recorder->primitives.push_back(mode);
    gGLEntries.glBegin.driverPointer(mode);
}

void recordBind(GLenum target, GLuint texture) {
    // Only binds made while the recorder is alive are seen, whatever their target; each draw is
    // then stored with the latest one.
    gDrawRecorder->bound = texture;
    gGLEntries.glBindTexture.driverPointer(target, texture);
}

} // namespace

void FontTest::SetUp() {
    TextureTest::SetUp();
    // The context is open by now, so the driver's modules are loaded and can be found.
    dl_iterate_phdr(pinDriverModule, nullptr);
    ResManager::get()->setCreateFunction(".gft", constructFont);
    initFontRasterizer();
    ScratchBlock::create();
    // Tint and anchor outlive a test, so both start white here.
    Draw2D::clearTint();
    Draw2D::setTextAnchorColor(ColorF(1, 1, 1, 1));
}

void FontTest::TearDown() {
    // Fonts hold sheet textures: they go before the texture manager.
    ResManager::get()->purgeAll();
    ScratchBlock::destroy();
    shutdownFontRasterizer();
    TextureTest::TearDown();
}

std::unique_ptr<GFont> blockFont(const std::vector<BlockGlyph>& glyphs, U32 height, U32 baseline) {
    auto font = std::make_unique<GFont>();
    // The space has no pixels but an advance of 4, so it moves the text on without adding a quad.
    font->insertBitmap(' ', nullptr, 0, 0, 0, 0, 0, 4);
    for (const BlockGlyph& glyph : glyphs) {
        // Full coverage everywhere lets a drawn glyph show the exact text colour.
        const std::vector<U8> pixels(size_t(glyph.width) * glyph.height, 255);
        font->insertBitmap(glyph.character, pixels.data(), glyph.width, glyph.width, glyph.height,
                           glyph.xOrigin, glyph.yOrigin, glyph.xIncrement);
    }
    // The glyphs must all be inserted before pack lays them out on sheets, and the sheets must
    // exist before they are registered as textures.
    font->pack(height, baseline);
    font->registerSheets();
    return font;
}

std::unique_ptr<GFont> squareFont(U32 count) {
    auto font = std::make_unique<GFont>();
    const std::vector<U8> pixels(400, 200);
    for (U32 i = 0; i < count; ++i) {
        // Characters run upwards from the space, so more than 224 glyphs would pass 255, the
        // largest byte value.
        font->insertBitmap(32 + i, pixels.data(), 20, 20, 20, 0, 20, 20);
    }
    font->pack(20, 20);
    font->registerSheets();
    return font;
}

void clearWindow() {
    U32 width = 0;
    U32 height = 0;
    getWindowState(width, height);
    // glClear ignores the viewport, but later draws do not, so a view area left by an earlier draw
    // is replaced by the whole window.
    Draw2D::setViewArea(RectI(0, 0, S32(width), S32(height)));
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

DrawArrayCalls::DrawArrayCalls()
    : mDraw(gGLEntries.glDrawArrays.activePointer), mBind(gGLEntries.glBindTexture.activePointer) {
    // Set before the entries are swapped, because recordDraw and recordBind use this pointer
    // without checking it.
    gDrawRecorder = this;
    gGLEntries.glDrawArrays.activePointer = recordDraw;
    gGLEntries.glBindTexture.activePointer = recordBind;
}

DrawArrayCalls::~DrawArrayCalls() {
    // The entries go back first and the recorder pointer is cleared last, so no recording function
    // can run with a null recorder.
    gGLEntries.glDrawArrays.activePointer = mDraw;
    gGLEntries.glBindTexture.activePointer = mBind;
    gDrawRecorder = nullptr;
}

VertexCalls::VertexCalls() : mVertex(gGLEntries.glVertex2f.activePointer) {
    gVertexRecorder = this;
    // Only vertices sent through glVertex2f are noted; other vertex functions reach the driver
    // unseen.
    gGLEntries.glVertex2f.activePointer = recordVertex;
}

VertexCalls::~VertexCalls() {
    gGLEntries.glVertex2f.activePointer = mVertex;
    gVertexRecorder = nullptr;
}

Vertex3Calls::Vertex3Calls()
    : mVertex(gGLEntries.glVertex3f.activePointer), mBegin(gGLEntries.glBegin.activePointer) {
    gVertex3Recorder = this;
    gGLEntries.glVertex3f.activePointer = recordVertex3;
    gGLEntries.glBegin.activePointer = recordBegin;
}

Vertex3Calls::~Vertex3Calls() {
    gGLEntries.glVertex3f.activePointer = mVertex;
    gGLEntries.glBegin.activePointer = mBegin;
    gVertex3Recorder = nullptr;
}
