// What the GUI drawing tests add: one real GL context (SDL's offscreen driver over Mesa) for
// the test program, the window's pixels read back, and recorders of the lines and text
// quads drawn while they live.
#pragma once

#include "guiTestSupport.h"
#include "math/mColor.h"
#include "math/mRect.h"
#include "support/windowPixels.h"
#include "platform/glEntryTable.h"

#include <vector>

class GuiGLTest : public GuiTest {
public:
    static void closeGLContext();

protected:
    static void SetUpTestSuite();
    // The whole window cleared to black, the view set to all of it.
    static void clearWindow();
};

// The lines drawn (GL_LINES pairs and GL_LINE_LOOP corners), as the pixels their ends pass
// through, with the colour each was drawn in.
class LineCalls {
public:
    struct Line {
        ColorI color;
        Point2I from, to;
        bool operator==(const Line& other) const {
            return color == other.color && from == other.from && to == other.to;
        }
    };

    LineCalls();
    ~LineCalls();
    LineCalls(const LineCalls&) = delete;
    LineCalls& operator=(const LineCalls&) = delete;

    std::vector<Line> lines;
    std::vector<std::vector<Point2I>> loops;

    // Recording state, used by the GL hooks.
    GLenum primitive = 0;
    ColorI color;
    std::vector<Point2I> points;

private:
    decltype(gGLEntries.glBegin.activePointer) mBegin;
    decltype(gGLEntries.glEnd.activePointer) mEnd;
    decltype(gGLEntries.glVertex2f.activePointer) mVertex;
    decltype(gGLEntries.glColor4ub.activePointer) mColor;
};

// The top-left corner of the quads of each text draw.
class TextCalls {
public:
    TextCalls();
    ~TextCalls();
    TextCalls(const TextCalls&) = delete;
    TextCalls& operator=(const TextCalls&) = delete;

    std::vector<Point2F> corners;

    // Recording state, used by the GL hooks.
    const U8* vertices = nullptr;
    GLsizei stride = 0;

private:
    decltype(gGLEntries.glVertexPointer.activePointer) mPointer;
    decltype(gGLEntries.glDrawArrays.activePointer) mDraw;
};
