// BlockGameBase drawing: the cells, panel and tint drawn on Mesa (SDL's offscreen driver) and
// read back, and the outline strips and skew taken from the recorded GL calls.
#include "game/blockGameBase.h"

#include "dgl/gBitmap.h"
#include "dgl/textureHandle.h"
#include "game/blockGamePlayField.h"
#include "platform/glEntryTable.h"
#include "platform/scratchBlock.h"
#include "console/consoleVariables.h"
#include "core/resManager.h"
#include "dgl/gFont.h"
#include "support/capturedLog.h"
#include "support/offscreenGL.h"
#include "support/workingFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// One unit of the play-field frame is this many pixels; the view looks down on the x-z plane.
constexpr S32 PixelsPerCell = 4;
// 25 cells of 4 pixels make the view 100 pixels each way, the height of the offscreen surface.
// With cells one unit in size, a cell's column and row give its pixels directly.
constexpr S32 ViewCells = 25;

// Opens the base's drawing steps and state to the tests, so they can set a flicker, piece or state
// by hand and run a single step such as renderCells without the rest of drawShape.
class DrawnStation : public BlockGameBase {
public:
    using BlockGameBase::renderBackground;
    using BlockGameBase::renderCellOutline;
    using BlockGameBase::renderCells;
    using BlockGameBase::mFlicker;
    using BlockGameBase::mFlickerOffset;
    using BlockGameBase::mNextPiece;
    using BlockGameBase::mPiece;
    using BlockGameBase::mState;
    using BlockGameBase::mTextures;
    using BlockGameBase::mFont;
    using BlockGameBase::renderText;
    const char* hudText() override { return text; }
    const char* text = "";
};

// The matrices multiplied in and the arrays drawn while it lives.
class RecordedText {
public:
    RecordedText() {
        // The GL entries are plain function pointers and carry no object, so the hooks find their
        // recorder through this static. It is set before the hooks go in, and only one recorder of
        // this type can be in use at a time.
        sActive = this;
        gGLEntries.glMultMatrixf.activePointer = multiply;
        gGLEntries.glDrawArrays.activePointer = draw;
    }
    ~RecordedText() {
        // The driver's functions go back in before sActive is cleared, so no hook can be called
        // without a recorder.
        gGLEntries.glMultMatrixf.activePointer = gGLEntries.glMultMatrixf.driverPointer;
        gGLEntries.glDrawArrays.activePointer = gGLEntries.glDrawArrays.driverPointer;
        sActive = nullptr;
    }
    std::vector<Point3F> translations; // of each matrix multiplied in
    U32 draws = 0;

private:
    static void multiply(const GLfloat* m) {
        // GL matrices are stored by column, which puts the translation in elements 12 to 14. What
        // is recorded is each factor by itself, not the position that results from all of them.
        sActive->translations.push_back(Point3F(m[12], m[13], m[14]));
        // Still passed on to the driver, so that drawing goes on as usual while it is recorded.
        gGLEntries.glMultMatrixf.driverPointer(m);
    }
    static void draw(GLenum mode, GLint first, GLsizei count) {
        ++sActive->draws;
        gGLEntries.glDrawArrays.driverPointer(mode, first, count);
    }
    static RecordedText* sActive;
};
RecordedText* RecordedText::sActive = nullptr;

// The primitives drawn while it lives, each with its x-z points.
class RecordedPrimitives {
public:
    struct Primitive {
        GLenum mode;
        std::vector<Point2F> points;
    };
    RecordedPrimitives() {
        // Set before the hooks are installed, as they write through it.
        sActive = this;
        gGLEntries.glBegin.activePointer = begin;
        gGLEntries.glVertex3f.activePointer = vertex;
    }
    ~RecordedPrimitives() {
        gGLEntries.glBegin.activePointer = gGLEntries.glBegin.driverPointer;
        gGLEntries.glVertex3f.activePointer = gGLEntries.glVertex3f.driverPointer;
        sActive = nullptr;
    }
    std::vector<Primitive> primitives;

private:
    static void begin(GLenum mode) {
        // Each glBegin opens a new entry and the vertices that follow are added to the last one. A
        // vertex therefore needs a glBegin recorded before it, or back() would act on an empty
        // list.
        sActive->primitives.push_back({mode, {}});
        gGLEntries.glBegin.driverPointer(mode);
    }
    static void vertex(GLfloat x, GLfloat y, GLfloat z) {
        // The y value is dropped, as the cells and panel are compared in the x-z plane.
        sActive->primitives.back().points.push_back(Point2F(x, z));
        gGLEntries.glVertex3f.driverPointer(x, y, z);
    }
    static RecordedPrimitives* sActive;
};
RecordedPrimitives* RecordedPrimitives::sActive = nullptr;

class BlockGameDrawTest : public testing::Test {
protected:
    // The GL surface is opened once for all the tests here; SetUp only resets the view and the
    // station.
    static void SetUpTestSuite() { ASSERT_TRUE(openOffscreenGL(201, 100)); }

    void SetUp() override {
        TextureManager::init();
        BlockGameBase::setupPieceDictionary();
        mData.flickerMode = 0;
        for (U32 c = 0; c < BlockGameBaseData::ColorCount; ++c) {
            // Gives each index its own colour, so a cell drawn with the wrong one is noticed:
            // index 1 is (0.1, 0.5, 0.9) and index 2 is (0.2, 0.5, 0.8).
            mData.blockColor[c] = ColorF(0.1f * F32(c), 0.5f, 1.0f - 0.1f * F32(c), 1.0f);
        }
        ASSERT_TRUE(mData.assignDataBlockId() && mData.addToSim());
        mStation.setNetFlags(NetObject::IsGhost); // ghosts are what draw
        ASSERT_TRUE(mStation.setDataBlock(&mData));
        mStation.cellStep = Point3F(1.0f, 1.0f, 1.0f);
        mStation.cellSize = Point3F(1.0f, 1.0f, 1.0f);
        mStation.outline = false;
        mStation.blinkInterval = 0xFFFFFFFFu; // the blink stays in its dark half
        // A negative index stands for no piece, so nothing but the cells a test sets is drawn
        // until it chooses a piece.
        mStation.mPiece->indexInDictionary = -1;
        mStation.mNextPiece->indexInDictionary = -1;
        ASSERT_TRUE(mStation.playField().setExtent(4, 4));
        // Only three of the four rows are visible, which leaves row 3 as the hidden one used by
        // the tests.
        mStation.playField().setVisibleSize(4, 3);
        clear();
    }
    void TearDown() override {
        // The station is a member and lives on after TearDown, so its texture handles are emptied
        // here, before the texture manager they belong to is shut down.
        for (TextureHandle& texture : mStation.mTextures) {
            texture = TextureHandle();
        }
        mData.removeFromSim();
        TextureManager::shutdown();
    }

    static void clear() {
        glViewport(0, 0, ViewCells * PixelsPerCell, ViewCells * PixelsPerCell);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // Without the depth test, what is drawn later covers what came before, so the order of
        // drawing decides the pixels read back.
        glDisable(GL_DEPTH_TEST);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // One unit is one cell, and the view starts at the origin. After the turn below the
        // field's y axis is the depth, for which -10 to 10 leaves room.
        glOrtho(0, ViewCells, 0, ViewCells, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glRotatef(-90.0f, 1.0f, 0.0f, 0.0f); // z of the field runs up the screen
    }
    // The centre pixel of cell (x, y) of a field drawn at the origin.
    static ColorI cellPixel(S32 x, S32 y) {
        U8 pixel[4] = {};
        // Cell (1, 0) is read at pixel (6, 2), as 1 * 4 + 2 = 6. The middle keeps clear of the
        // edges, where a neighbour or the border could show.
        glReadPixels(x * PixelsPerCell + PixelsPerCell / 2, y * PixelsPerCell + PixelsPerCell / 2,
                     1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        return ColorI(pixel[0], pixel[1], pixel[2], 255);
    }
    // Over the black background, blending leaves colour times alpha: blue 0.8 at alpha 0.3 gives
    // 0.24, read back as 61. The clamp matters for tinted colours, which can exceed 1.
    static ColorI expected(const ColorF& colour) {
        auto channel = [&](F32 value) {
            return U8(std::clamp(value * colour.alpha, 0.0f, 1.0f) * 255 + 0.5f);
        };
        return ColorI(channel(colour.red), channel(colour.green), channel(colour.blue), 255);
    }
    void expectCell(S32 x, S32 y, const ColorF& colour) {
        const ColorI want = expected(colour);
        const ColorI got = cellPixel(x, y);
        SCOPED_TRACE(testing::Message() << "cell " << x << "," << y);
        // A difference of 2 out of 255 is accepted for rounding in the blending and the read back.
        EXPECT_NEAR(got.red, want.red, 2);
        EXPECT_NEAR(got.green, want.green, 2);
        EXPECT_NEAR(got.blue, want.blue, 2);
    }
    static ColorF scaled(const ColorF& colour, F32 rgb, F32 alpha) {
        return ColorF(colour.red * rgb, colour.green * rgb, colour.blue * rgb, colour.alpha * alpha);
    }

    BlockGameBaseData mData;
    DrawnStation mStation;
};

} // namespace

TEST_F(BlockGameDrawTest, CellsTakeTheirColourDimmedAboveTheVisibleRowsAndBlinking) {
    BlockGameBase::PlayField& field = mStation.playField();
    field.setCell(1, 0, 1);
    // The mark shares the cell's value with the colour number, so this cell keeps colour 2 while
    // it blinks.
    field.setCell(2, 0, 2 | BlockGameBase::PlayField::MarkedMask);
    field.setCell(1, 3, 3); // a hidden spawn row
    const ColorF none(0, 0, 0, 0);
    struct Case {
        S32 x, y;
        ColorF withEmpty, withoutEmpty;
    };
    // In the dark half of the blink a marked cell keeps its colour at alpha 0.3. A filled cell
    // above the visible rows gets 0.9 of its colour at alpha 0.1, so blue 0.7 comes out as 0.063,
    // or 16 of 255.
    const Case cases[] = {
        {1, 0, mData.blockColor[1], mData.blockColor[1]},
        {0, 0, mData.blockColor[0], none},
        {2, 0, scaled(mData.blockColor[2], 1.0f, 0.3f), scaled(mData.blockColor[2], 1.0f, 0.3f)},
        {1, 3, scaled(mData.blockColor[3], 0.9f, 0.1f), scaled(mData.blockColor[3], 0.9f, 0.1f)},
        {0, 3, none, none}, // empty cells above the visible rows are never drawn
    };
    for (bool drawEmpty : {true, false}) {
        // Cleared for each pass, as translucent cells would otherwise blend with those of the pass
        // before, and empty cells drawn then would still be seen.
        clear();
        mStation.renderCells(field, drawEmpty, Point2I(0, 0));
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "drawEmpty " << drawEmpty);
            expectCell(c.x, c.y, drawEmpty ? c.withEmpty : c.withoutEmpty);
        }
    }
    // A zero blink interval draws without dividing by it.
    mStation.blinkInterval = 0;
    clear();
    mStation.renderCells(field, true, Point2I(0, 0));
    expectCell(1, 0, mData.blockColor[1]);
}

TEST_F(BlockGameDrawTest, FlickerTintsColoursButNotTexturesOrEmptyCells) {
    GBitmap* picture = new GBitmap(4, 4, false, GBitmap::RGB);
    for (U32 y = 0; y < 4; ++y) {
        for (U32 x = 0; x < 4; ++x) {
            // The picture has a single colour, so the pixel read does not depend on where in the
            // texture it was sampled.
            picture->writePixel(x, y, ColorI(200, 100, 50, 255));
        }
    }
    mStation.mTextures[4] = TextureHandle("cellTexture4", picture, KindMesh);
    ASSERT_NE(mStation.mTextures[4].glName(), 0u);
    // Set by hand and followed by renderCells alone, so the values used are exactly these.
    mStation.mFlicker = ColorF(2.0f, 0.5f, 0.25f, 1.0f);
    BlockGameBase::PlayField& field = mStation.playField();
    field.setCell(0, 0, 1);
    field.setCell(1, 0, 4);
    field.setCell(2, 3, 4); // textured, above the visible rows: not dimmed
    mStation.renderCells(field, true, Point2I(0, 0));

    const ColorF& one = mData.blockColor[1];
    // Colour 1, (0.1, 0.5, 0.9), becomes (0.2, 0.25, 0.225). The empty cell checked next keeps
    // colour 0 as it is.
    expectCell(0, 0, ColorF(one.red * 2.0f, one.green * 0.5f, one.blue * 0.25f, 1.0f));
    expectCell(3, 0, mData.blockColor[0]);
    const ColorF texel(200 / 255.0f, 100 / 255.0f, 50 / 255.0f, 1.0f);
    // A textured cell shows the picture's own colour, neither mixed with blockColor 4 nor
    // multiplied by the flicker.
    expectCell(1, 0, texel);
    expectCell(2, 3, texel);
}

TEST_F(BlockGameDrawTest, DrawnCellTexturesAreNotedForDelayedLoading) {
    // A cell texture still waiting for its picture, as a delayed bind leaves it.
    GBitmap* picture = new GBitmap(4, 4, false, GBitmap::RGB);
    mStation.mTextures[4] = TextureHandle("cellTexture4", picture, KindMesh);
    mStation.mTextures[4].getEntry()->realLoaded = false;
    BlockGameBase::PlayField& field = mStation.playField();
    field.setCell(1, 0, 4);
    field.setCell(2, 1, 4);
    field.setCell(0, 0, 1); // untextured
    mStation.renderCells(field, true, Point2I(0, 0));
    // Noted once for each cell drawn, not once for each texture: two cells share texture 4 and
    // both count, while the untextured cell adds nothing.
    EXPECT_EQ(TextureManager::notedInViewCount(), 2u);
    TextureManager::endDelayedLoading();
}

TEST_F(BlockGameDrawTest, GameOverTurnsTheStationRedWithThePieceMerged) {
    mStation.mState = BlockGameBase::GameOverWhileIdle;
    mData.blockColor[1] = ColorF(0.5f, 0.5f, 0.5f, 1.0f);
    mStation.playField().setCell(3, 0, 1);
    // The piece is not written into the field by the test, so the red cells at (1, 0) and (2, 1)
    // show that drawShape merges it for drawing.
    mStation.mPiece->indexInDictionary = 0; // the square, colour index 1
    mStation.mPiece->x = 0;
    mStation.mPiece->y = -1; // its filled rows 1 and 2 land on field rows 0 and 1
    mStation.drawShape(nullptr, nullptr);

    // The game over tint multiplies by 100, 0.5 and 0.5, so the grey of 0.5 gives a red of 50,
    // clamped to 1, and 0.25 for green and blue.
    const ColorF red(1.0f, 0.25f, 0.25f, 1.0f);
    for (const Point2I& at : {Point2I(3, 0), Point2I(1, 0), Point2I(2, 1)}) {
        expectCell(at.x, at.y, red);
    }
    // The empty cells show blockColor0, untinted, over the red-tinted panel.
    expectCell(0, 2, mData.blockColor[0]);
    EXPECT_EQ(mStation.flickerMultipliers().red, 100.0f);
}

TEST_F(BlockGameDrawTest, TheNextPieceIsDrawnBesideTheFieldWithoutItsEmptyCells) {
    mStation.mNextPiece->indexInDictionary = 0; // the square, filled in frame rows 1 and 2
    mStation.mNextPiece->colorNumber = 0;
    // Row y - 1 is 0 and the first column is 4 + 3 = 7, so the square, in frame columns and rows 1
    // and 2, lands on columns 8 and 9 and rows 1 and 2.
    mStation.mNextPiece->y = 1;
    mStation.drawShape(nullptr, nullptr);
    // At column width + 3 and row y - 1.
    for (const Point2I& at : {Point2I(8, 1), Point2I(9, 1), Point2I(8, 2), Point2I(9, 2)}) {
        expectCell(at.x, at.y, mData.blockColor[1]);
    }
    // These points lie inside the piece's frame, where the square has no cell. They stay black,
    // unlike empty cells of the field, which show blockColor 0.
    for (const Point2I& at : {Point2I(7, 0), Point2I(7, 1), Point2I(10, 3)}) {
        expectCell(at.x, at.y, ColorF(0, 0, 0, 0));
    }

    CapturedLog log;
    // The dictionary ends at index 6. An index past it is reported, once for the whole drawShape
    // call, and the log is captured from just before that call.
    mStation.mNextPiece->indexInDictionary = 9;
    mStation.drawShape(nullptr, nullptr);
    EXPECT_EQ(log.containing("BlockGameBase::renderPiece() - invalid piece; "
                             "indexInDictionary = 9, max is 6.")
                  .size(),
              1u);
}

TEST_F(BlockGameDrawTest, OutlineSegmentsAreStripsAroundTheCell) {
    mStation.cellSize = Point3F(2.0f, 2.0f, 2.0f);
    RecordedPrimitives recorded;
    // Three bits give three strips. With a cell size of 2 the strips bend or end at a quarter and
    // three quarters of the side, 0.5 and 1.5: first the upper left corner, then the middle of the
    // bottom edge, then the middle of the left edge.
    mStation.renderCellOutline(0x10 | 0x200 | 0x800);
    // An empty mask draws nothing, so the count below stays at three.
    mStation.renderCellOutline(0);
    ASSERT_EQ(recorded.primitives.size(), 3u);
    const std::vector<std::vector<Point2F>> want = {
        {Point2F(0, 1.5f), Point2F(0, 2), Point2F(0.5f, 2)},
        {Point2F(1.5f, 0), Point2F(0.5f, 0)},
        {Point2F(0, 0.5f), Point2F(0, 1.5f)},
    };
    for (U32 i = 0; i < want.size(); ++i) {
        EXPECT_EQ(recorded.primitives[i].mode, 0x0003u); // line strip
        EXPECT_EQ(recorded.primitives[i].points, want[i]);
    }
}

TEST_F(BlockGameDrawTest, TheFlickerOffsetSkewsThePanelAndCells) {
    mStation.mFlickerOffset = 0.5f;
    mStation.playField().setCell(0, 0, 1);
    struct Case {
        U32 flickerMode;
        F32 panelSkew; // visible width 4 x offset, times 0.05 but in mode 2
    };
    // The top edge of the panel moves by 0.1 in mode 1 and by 2 in mode 2, while its base stays in
    // place.
    for (const Case& c : {Case{1, 4 * 0.5f * 0.05f}, Case{2, 4 * 0.5f}}) {
        SCOPED_TRACE(c.flickerMode);
        mData.flickerMode = c.flickerMode;
        RecordedPrimitives recorded;
        mStation.renderBackground(mStation.playField(), ColorF(1, 1, 1, 1), ColorF(1, 1, 1, 1),
                                  Point2I(0, 0));
        // Empty cells are left out, so the one filled cell adds a single primitive after the
        // panel's two.
        mStation.renderCells(mStation.playField(), false, Point2I(0, 0));
        ASSERT_EQ(recorded.primitives.size(), 3u); // fill, border, one cell
        const std::vector<Point2F> panel = {Point2F(0, 0), Point2F(4, 0),
                                            Point2F(4 + c.panelSkew, 3), Point2F(c.panelSkew, 3)};
        EXPECT_EQ(recorded.primitives[0].points, panel);
        EXPECT_EQ(recorded.primitives[1].points, panel);
        // A cell's top edge moves by the whole offset of 0.5 in both modes; the factor of 0.05
        // applies to the panel alone.
        const std::vector<Point2F> cell = {Point2F(0, 0), Point2F(1, 0), Point2F(1.5f, 1),
                                           Point2F(0.5f, 1)};
        EXPECT_EQ(recorded.primitives[2].points, cell);
    }
}

TEST_F(BlockGameDrawTest, TextLinesAreDrawnOneLineFeedApart) {
    WorkingFolder working;
    // The fixture starts no resource manager, so this test creates its own and has to destroy it
    // at the end.
    ResManager::create(false);
    ScratchBlock::create(); // the text's vertices
    // The cached face the station asks for: solid 2 x 2 glyphs for the letters.
    Con::setVariableValue("$GUI::fontCacheDirectory", "fonts");
    GFont* font = new GFont;
    const U8 pixels[4] = {255, 255, 255, 255};
    for (U32 letter = 'a'; letter <= 'z'; ++letter) {
        font->insertBitmap(letter, pixels, 2, 2, 2, 0, 2, 3);
    }
    font->pack(2, 2);
    // Registered under the name of the cached face, so the station finds this font there. Its
    // solid glyphs cover only the small letters, which is all the text below needs.
    ASSERT_TRUE(ResManager::get()->registerInstance("fonts/Arial_48.gft", font, false));
    mStation.text = "one\ntwo\nthree";
    // Column 3 of the transform is the translation. Each matrix has its own distinct one, so the
    // recorded list shows which were applied and in what order.
    mStation.textTransform.setColumn(3, Point3F(5.0f, 0.0f, 0.0f));
    mStation.lineFeedTransform.setColumn(3, Point3F(0.0f, 0.0f, -7.0f));
    {
        RecordedText recorded;
        mStation.renderText();
        EXPECT_EQ(recorded.draws, 3u);
        // Station, field, text, then one line feed after each line.
        const std::vector<Point3F> want = {Point3F(0, 0, 0), Point3F(0, 0, 0), Point3F(5, 0, 0),
                                           Point3F(0, 0, -7), Point3F(0, 0, -7),
                                           Point3F(0, 0, -7)};
        // The third line feed is applied as well, although no line follows it: three lines give
        // three draws and three feeds.
        EXPECT_EQ(recorded.translations, want);
    }
    // The station outlives the test body, so its font is let go here, while the resource manager
    // that holds it still exists and before it is purged.
    mStation.mFont.release();
    ResManager::get()->purgeAll();
    ResManager::destroy();
    ScratchBlock::destroy();
}
