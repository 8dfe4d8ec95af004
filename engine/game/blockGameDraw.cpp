// BlockGameBase: how a ghost draws its game over the station shape each frame: the panel,
// the cells with the falling piece merged in, the next piece and the text, all in the
// play-field frame (cell (x, y) at (x * cellStep.x, 0, y * cellStep.z)).
#include "game/blockGameBase.h"

#include "console/consoleVariables.h"
#include "core/log.h"
#include "dgl/draw2D.h"
#include "dgl/gFont.h"
#include "dgl/viewGL.h"
#include "game/blockGamePlayField.h"
#include "platform/glEntryTable.h"
#include "platform/platformTime.h"
#include "ts/tsShapeInstance.h"

#include <string>

namespace {

// The GL constant, which the shared GL type list does not carry yet.
constexpr GLenum LineStrip = 0x0003;
constexpr const char* FontFace = "Arial";
constexpr F32 BlinkDarkAlpha = 0.3f;
constexpr F32 HiddenColourScale = 0.9f;
constexpr F32 HiddenAlphaScale = 0.1f;

void setColor(const ColorF& colour) {
    glColor4f(colour.red, colour.green, colour.blue, colour.alpha);
}

ColorF times(const ColorF& a, const ColorF& b) {
    return ColorF(a.red * b.red, a.green * b.green, a.blue * b.blue, a.alpha * b.alpha);
}

// The cell's quad at (x, z) in the field, skewed sideways by shift at its far edge.
void cellCorners(const Point3F& size, F32 shift, bool textured, F32 x, F32 z) {
    // The corners start at the lower left, and only the upper two take the shift, so the cell
    // leans while its base stays put. The v coordinate runs opposite to z, with 1 at the lower
    // edge.
    const F32 corners[4][2] = {{0.0f, 0.0f}, {size.x, 0.0f}, {size.x + shift, size.z},
                               {shift, size.z}};
    const F32 uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (U32 i = 0; i < 4; ++i) {
        if (textured) {
            glTexCoord2f(uv[i][0], uv[i][1]);
        }
        glVertex3f(x + corners[i][0], 0.0f, z + corners[i][1]);
    }
}

} // namespace

// The two flags are shared by all shapes, so they are saved, cleared for this one call so that the
// station draws its opaque and translucent parts together, and then put back. The panel follows,
// so that it blends over the finished station.
void BlockGameBase::drawShape(SceneRenderPass* pass, SceneRenderImage* image) {
    const bool opaqueOnly = TSShapeInstance::renderOpaqueOnly;
    const bool translucentOnly = TSShapeInstance::renderTranslucentOnly;
    TSShapeInstance::renderOpaqueOnly = false;
    TSShapeInstance::renderTranslucentOnly = false;
    StaticShape::drawShape(pass, image);
    TSShapeInstance::renderOpaqueOnly = opaqueOnly;
    TSShapeInstance::renderTranslucentOnly = translucentOnly;

    // Must come before the drawing below: renderBackground and renderCells both read the
    // multipliers and the skew it sets, and one call here keeps them in step.
    updateFlicker();
    // With alpha 0 the panel's fill stays invisible whatever the flicker multiplies it by; only
    // the game-over colours give it any alpha.
    ColorF fillColor(0.0f, 0.8f, 1.0f, 0.0f);
    ColorF borderColor(0.5f, 0.5f, 0.5f, 0.4f);
    if (isGameOver()) {
        fillColor = ColorF(0.4f, 0.8f, 1.0f, 0.1f);
        borderColor = ColorF(1.0f, 0.1f, 0.1f, 0.8f);
    } else if (mState == Playing) {
        borderColor = ColorF(0.5f, 1.0f, 0.5f, 0.4f);
    }
    renderBackground(*mField, fillColor, borderColor, Point2I(0, 0));

    // The piece is merged into a copy, so the field itself is left unchanged. The frame's offset
    // is cleared just as BlockGameMateriel::finishCurrentPiece does, so the piece is drawn by the
    // same placement it lands with. If there is no piece, takeFrame fails and the field is drawn
    // alone.
    PlayField merged = *mField;
    PlayField frame;
    if (mPiece->takeFrame(frame)) {
        frame.setOffset(0, 0);
        merged.overlay(frame, Point2I(mPiece->x, mPiece->y), false, PlayField::ColorMask);
    }
    renderCells(merged, true, Point2I(0, 0));
    // The preview starts three columns past the grid's width: for a field 10 cells wide, at column
    // 13.
    const Point2I nextAt(S32(mField->width()) + 3, mNextPiece->y - 1);
    renderPiece(*mNextPiece, &nextAt);
    renderText();
}

// Each call needs a matching endFieldDrawing, which pops the matrix pushed here and turns depth
// writes back on. The panel and the cells share the plane y = 0, so depth writes are off to keep
// one layer from hiding the next. Culling is off so that the picture shows from both sides.
void BlockGameBase::beginFieldDrawing() {
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    ViewGL::multiplyCurrentMatrix(getRenderTransform());
    const Point3F& scale = getScale();
    glScalef(scale.x, scale.y, scale.z);
    // A player is at the station while a game runs or has just ended.
    if (mState == Playing || mState == GameOverAfterGame) {
        ViewGL::multiplyCurrentMatrix(playFieldTransform);
    } else {
        // The scale is applied outside the transform, so it changes the transform's translation as
        // well as the size of the picture.
        glScalef(playFieldScaleNoPlayer, playFieldScaleNoPlayer, playFieldScaleNoPlayer);
        ViewGL::multiplyCurrentMatrix(playFieldTransformNoPlayer);
    }
}

void BlockGameBase::endFieldDrawing() {
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glDepthMask(GL_TRUE);
}

void BlockGameBase::renderBackground(const PlayField& grid, const ColorF& fillColor,
                                     const ColorF& borderColor, const Point2I& origin) {
    beginFieldDrawing();
    glTranslatef(F32(origin.x) * cellStep.x, 0.0f, F32(origin.y) * cellStep.z);
    // The panel starts one cell gap before the first cell. With cellSize 0.9 and cellStep 1.0, x0
    // is -0.1; ten columns give x1 = 10 while the last cell ends at 9.9, so the margin is 0.1 on
    // both sides.
    const F32 x0 = cellSize.x - cellStep.x;
    const F32 z0 = cellSize.z - cellStep.z;
    const F32 x1 = F32(grid.visibleRect().width) * cellStep.x;
    const F32 z1 = F32(grid.visibleRect().height) * cellStep.z;
    const bool modeTwo = mGameData && mGameData->flickerMode == 2;
    // Only the upper corners get the skew. On a panel 10 wide an offset of 0.3 moves them 0.15 in
    // the ordinary mode, while an offset of 1 in mode 2 moves them the full 10.
    const F32 skew = x1 * mFlickerOffset * (modeTwo ? 1.0f : 0.05f);
    const F32 corners[4][2] = {{x0, z0}, {x1, z0}, {x1 + skew, z1}, {x0 + skew, z1}};
    const F32 uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

    setColor(times(fillColor, mFlicker));
    glBegin(GL_QUADS);
    for (U32 i = 0; i < 4; ++i) {
        glTexCoord2f(uv[i][0], uv[i][1]);
        glVertex3f(corners[i][0], 0.0f, corners[i][1]);
    }
    glEnd();
    setColor(times(borderColor, mFlicker));
    glBegin(GL_LINE_LOOP);
    for (U32 i = 0; i < 4; ++i) {
        glVertex3f(corners[i][0], 0.0f, corners[i][1]);
    }
    glEnd();
    endFieldDrawing();
}

// The cells are placed by their vertices rather than by a matrix a cell, and the texture
// state changes only between cells of different textures: every change of matrix or state
// ends the driver's batch of immediate-mode quads.
void BlockGameBase::renderCells(const PlayField& grid, bool drawEmpty, const Point2I& origin) {
    beginFieldDrawing();
    glTranslatef(F32(origin.x) * cellStep.x, 0.0f, F32(origin.y) * cellStep.z);
    const F32 shift = mFlickerOffset * cellSize.x;
    // An interval of 0 would divide by zero; it blinks every millisecond instead.
    const U32 interval = blinkInterval == 0 ? 1 : blinkInterval;
    // Read once a call, so all marked cells blink together. With an interval of 250, milliseconds
    // 0 to 249 are dark and 250 to 499 bright.
    const bool blinkDark = (getRealMilliseconds() / interval) % 2 == 0;
    const PlayField::Rect& visible = grid.visibleRect();
    U32 boundTexture = 0;
    bool texturing = false;
    for (S32 y = 0; y < S32(grid.height()); ++y) {
        const F32 cellZ = F32(y) * cellStep.z;
        for (S32 x = 0; x < S32(grid.width()); ++x) {
            const F32 cellX = F32(x) * cellStep.x;
            const U32 cell = grid.getCell(x, y);
            const U32 c = cell & PlayField::ColorMask;
            const bool dark = (cell & PlayField::MarkedMask) != 0 && blinkDark;
            const bool inside = x >= visible.x && x < visible.x + visible.width &&
                                y >= visible.y && y < visible.y + visible.height;
            ColorF colour = mGameData ? mGameData->blockColor[c] : ColorF(1, 1, 1, 1);
            if (dark) {
                colour.alpha *= BlinkDarkAlpha;
            }
            if (c != 0) {
                colour = times(colour, mFlicker);
            }
            if (!inside) {
                colour = times(colour, ColorF(HiddenColourScale, HiddenColourScale,
                                              HiddenColourScale, HiddenAlphaScale));
            }
            const U32 texture = mTextures[c].glName();
            // Empty cells are painted only inside the visible area and on request: drawShape asks
            // for them in the field, while renderPiece does not, so no empty squares surround the
            // next piece.
            if (fill && (c != 0 || (inside && drawEmpty))) {
                if (texture != 0) {
                    if (!texturing) {
                        glEnable(GL_TEXTURE_2D);
                        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
                        texturing = true;
                    }
                    if (texture != boundTexture) {
                        glBindTexture(GL_TEXTURE_2D, texture);
                        boundTexture = texture;
                    }
                    // White leaves the texture's own colours unchanged under GL_MODULATE, so a
                    // textured cell takes just the blink, through the alpha.
                    glColor4f(1.0f, 1.0f, 1.0f, dark ? BlinkDarkAlpha : 1.0f);
                } else {
                    if (texturing) {
                        glDisable(GL_TEXTURE_2D);
                        texturing = false;
                    }
                    setColor(colour);
                }
                glBegin(GL_QUADS);
                cellCorners(cellSize, shift, true, cellX, cellZ);
                glEnd();
            }
            // Texturing is already off here: a filled cell without a texture has just switched it
            // off, and with fill unset nothing has switched it on. The line's alpha is raised
            // towards 1, so a fill of 0.4 gets a line of 0.55.
            if (outline && c != 0 && texture == 0) {
                setColor(ColorF(colour.red, colour.green, colour.blue,
                                colour.alpha * 0.75f + 0.25f));
                glBegin(GL_LINE_LOOP);
                cellCorners(cellSize, shift, false, cellX, cellZ);
                glEnd();
            }
            // The segments are plain coloured lines, so texturing has to be off, and the flag must
            // follow it or the next textured cell would skip glEnable.
            if ((cell & PlayField::OutlineMask) != 0 && texturing) {
                glDisable(GL_TEXTURE_2D);
                texturing = false;
            }
            renderCellOutline(cell & PlayField::OutlineMask, Point2F(cellX, cellZ));
        }
    }
    if (texturing) {
        glDisable(GL_TEXTURE_2D);
    }
    endFieldDrawing();
}

void BlockGameBase::renderCellOutline(U32 segments, const Point2F& at) {
    if ((segments & PlayField::OutlineMask) == 0) {
        return;
    }
    struct Segment {
        U32 bit;
        U32 count;
        F32 points[3][2];
    };
    // Corners and edges of a unit square, clockwise from the upper left, one bit each. An edge
    // covers the middle half of its side and the corners the remaining quarters, so 0x10, 0x20 and
    // 0x40 together cover the whole top side.
    static const Segment table[] = {
        {0x10, 3, {{0, 0.75f}, {0, 1}, {0.25f, 1}}},
        {0x20, 2, {{0.25f, 1}, {0.75f, 1}}},
        {0x40, 3, {{0.75f, 1}, {1, 1}, {1, 0.75f}}},
        {0x80, 2, {{1, 0.75f}, {1, 0.25f}}},
        {0x100, 3, {{1, 0.25f}, {1, 0}, {0.75f, 0}}},
        {0x200, 2, {{0.75f, 0}, {0.25f, 0}}},
        {0x400, 3, {{0.25f, 0}, {0, 0}, {0, 0.25f}}},
        {0x800, 2, {{0, 0.25f}, {0, 0.75f}}},
    };
    const F32 s = cellSize.x;
    glLineWidth(2.0f);
    glColor4f(0.7f, 1.0f, 0.3f, 1.0f);
    for (const Segment& segment : table) {
        if ((segments & segment.bit) == 0) {
            continue;
        }
        glBegin(LineStrip);
        for (U32 i = 0; i < segment.count; ++i) {
            glTexCoord2f(segment.points[i][0], segment.points[i][1]);
            glVertex3f(at.x + segment.points[i][0] * s, 0.0f, at.y + segment.points[i][1] * s);
        }
        glEnd();
    }
    // Back to the default width, or the line loop of the next cell would be drawn thick too.
    glLineWidth(1.0f);
}

void BlockGameBase::renderPiece(const ActivePiece& piece, const Point2I* position) {
    // A negative index means there is no piece and is skipped silently, while an index past the
    // end is logged as an error.
    if (piece.indexInDictionary < 0) {
        return;
    }
    const S32 size = S32(pieceDictionary().size());
    if (piece.indexInDictionary >= size) {
        Con::logError("BlockGameBase::renderPiece() - invalid piece; indexInDictionary = %d, "
                      "max is %d.",
                      piece.indexInDictionary, size - 1);
        return;
    }
    PlayField frame;
    if (!piece.takeFrame(frame)) {
        Con::logError("BlockGameBase::renderPiece() - invalid piece; invalid frame. "
                      "orientation = %d",
                      piece.orientation);
        return;
    }
    renderCells(frame, false, position ? *position : Point2I(piece.x, piece.y));
}

void BlockGameBase::renderText() {
    // The font is fetched at the first draw and kept. If that fails, the next frame tries again;
    // the return below comes before beginFieldDrawing, so no matrix is left pushed.
    if (!GFont::fromEntry(mFont.getEntry())) {
        mFont.assign(GFont::acquire(FontFace, fontSize,
                                    Con::getVariableValue("$GUI::fontCacheDirectory")));
    }
    GFont* font = GFont::fromEntry(mFont.getEntry());
    if (!font) {
        return;
    }
    beginFieldDrawing();
    ViewGL::multiplyCurrentMatrix(textTransform);
    glScalef(textScale, textScale, textScale);
    Draw2D::setTint(ColorF(1.0f, 1.0f, 1.0f, 1.0f));
    const std::string text = hudText();
    size_t start = 0;
    // Each pass draws up to the next line break and then multiplies in one line feed, so the steps
    // add up. For two lines of 8 characters, 17 with the break, start goes 0, 9, 18 and the loop
    // ends.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        Draw2D::textN(font, Point2I(0, 0), text.c_str() + start, U32(end - start));
        ViewGL::multiplyCurrentMatrix(lineFeedTransform);
        start = end + 1;
    }
    endFieldDrawing();
}
