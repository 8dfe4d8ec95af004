// What the font and drawing tests share: the texture tests' GL context and folders with the
// ".gft" create function, the font rasterizer and the scratch block; fonts of solid blocks
// built glyph by glyph; the window's pixels read back; and a recorder of the array draws.
#pragma once

#include "dgl/gFont.h"
#include "math/mRect.h"
#include "support/windowPixels.h"
#include "textureTestSupport.h"

#include <memory>
#include <vector>

class FontTest : public TextureTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

// One solid glyph of the block font: its character, size and metrics.
struct BlockGlyph {
    U8 character;
    U32 width;
    U32 height;
    S32 xOrigin;
    S32 yOrigin;
    S32 xIncrement;
};

// A packed font whose glyphs are fully covered blocks; the space is 4 wide without a bitmap.
std::unique_ptr<GFont> blockFont(const std::vector<BlockGlyph>& glyphs, U32 height = 16,
                                 U32 baseline = 12);
// Glyphs of 20 x 20 pixels for the first count characters from 32 up.
std::unique_ptr<GFont> squareFont(U32 count);

// Clears the window to opaque black and sets the view area to all of it.
void clearWindow();

// Records glDrawArrays calls (mode, count and the texture bound) while it lives.
class DrawArrayCalls {
public:
    struct Draw {
        GLenum mode;
        GLsizei count;
        GLuint texture;
    };
    DrawArrayCalls();
    ~DrawArrayCalls();
    DrawArrayCalls(const DrawArrayCalls&) = delete;
    DrawArrayCalls& operator=(const DrawArrayCalls&) = delete;

    std::vector<Draw> draws;
    GLuint bound = 0;

private:
    decltype(gGLEntries.glDrawArrays.activePointer) mDraw;
    decltype(gGLEntries.glBindTexture.activePointer) mBind;
};

// Records the points given to glVertex2f while it lives.
class VertexCalls {
public:
    VertexCalls();
    ~VertexCalls();
    VertexCalls(const VertexCalls&) = delete;
    VertexCalls& operator=(const VertexCalls&) = delete;

    std::vector<std::pair<F32, F32>> points;

private:
    decltype(gGLEntries.glVertex2f.activePointer) mVertex;
};

// Records the points given to glVertex3f and the primitives begun while it lives.
class Vertex3Calls {
public:
    Vertex3Calls();
    ~Vertex3Calls();
    Vertex3Calls(const Vertex3Calls&) = delete;
    Vertex3Calls& operator=(const Vertex3Calls&) = delete;

    std::vector<Point3F> points;
    std::vector<GLenum> primitives;

private:
    decltype(gGLEntries.glVertex3f.activePointer) mVertex;
    decltype(gGLEntries.glBegin.activePointer) mBegin;
};
