// The terrain editor over a local pair and a real terrain block: attachment, brushes and the
// selection's hash, every action on real squares, strokes from the mouse with their 30 ms
// repeats, undo and redo, mirroring, the material slots, and the selection drawn on Mesa.
#include "editorTestSupport.h"
#include "gameViewTestSupport.h"
#include "support/capturedLog.h"

#include "console/sim.h"
#include "console/simEvent.h"
#include "editor/terrainActions.h"
#include "editor/terrainEditor.h"
#include "terrain/terrData.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// Squares are 8 m; the block's grid (0, 0) is at world (-1024, -1024).
constexpr F32 Square = 8.0f;
// A grid coordinate g lies at world Corner + Square * g, so grid 128 is world 0 and grid 70 is
// -464. The camera and ray positions in the last two tests rely on this.
constexpr F32 Corner = -1024.0f;

// Each test starts with ground at 50 m except the single square (100, 100) at 60 m. That one bump
// is what gives averages, caps and undo something to show, so many expected numbers below depend
// on it.
class TerrainEditorTest : public GameViewTest {
protected:
    void SetUp() override {
        GameViewTest::SetUp();
        // Heights are stored in steps of 1/32 m: 50 m is written as 1600 and 60 m as 1920.
        writeTerrain(mFolder, "terrains/flat.ter", [](U32 x, U32 y) {
            return U16(x == 100 && y == 100 ? 60 * 32 : 50 * 32);
        });
        // The block has to sit inside MissionGroup, because attachTerrain without an argument
        // looks for it there. With the block taken out of the group, the same call reports that no
        // TerrainBlock was found.
        eval("new GuiCursor(EditorArrowCursor);"
             "new SimGroup(MissionGroup) {"
             "  new TerrainBlock(Terrain) { terrainFile = \"terrains/flat.ter\"; }; };");
        exchange(10);
        mBlock = dynamic_cast<TerrainBlock*>(Sim::lookupObject("Terrain"));
        ASSERT_TRUE(mBlock && mBlock->getFile());
        mEditor = static_cast<TerrainEditor*>(
            makeView("TEditor", "TerrainEditor", RectI(0, 0, 320, 240)));
        ASSERT_NE(mEditor, nullptr);
        eval("TEditor.attachTerrain();");
        ASSERT_EQ(mEditor->getTerrainBlock(), mBlock);
    }
    void TearDown() override {
        // Deleting the group deletes the block in it, so a test that takes Terrain out of
        // MissionGroup must put it back before it ends. The isObject check keeps this harmless
        // when SetUp stopped early.
        eval("if (isObject(MissionGroup)) MissionGroup.delete();");
        GameViewTest::TearDown();
    }
    F32 height(S32 x, S32 y) {
        return F32(mBlock->getFile()->height(x, y)) / TerrainFile::HeightScale;
    }
    U16 flags(S32 x, S32 y) {
        return mBlock->getFile()->squareFlags[TerrainFile::squareIndex(x, y)];
    }
    // Squares x0..x1, y0..y1 into the current selection, with the weight.
    void select(S32 x0, S32 y0, S32 x1, S32 y1, F32 weight = 1.0f, bool primary = true) {
        // Both ends are included, so select(10, 10, 12, 11) offers six squares. Each GridInfo is a
        // copy of the square as it is at this moment; only the weight and the primary mark are
        // replaced. A position that is already selected is refused by add.
        for (S32 y = y0; y <= y1; ++y) {
            for (S32 x = x0; x <= x1; ++x) {
                GridInfo info;
                mEditor->getGridInfo(Point2I(x, y), info);
                info.weight = weight;
                info.primarySelect = primary ? 1 : 0;
                mEditor->currentSelection().add(info);
            }
        }
    }
    // Straight down onto the centre of grid square (x, y).
    static EditorMouseEvent3D eventOver(S32 x, S32 y, U8 modifier = 0) {
        EditorMouseEvent3D event;
        event.modifier = modifier;
        // The ray starts at 500 m, above the ground used here, and x and y go straight through the
        // grid-to-world formula: (70, 70) becomes (-464, -464).
        event.pos.set(Corner + Square * F32(x), Corner + Square * F32(y), 500.0f);
        event.vec.set(0.0f, 0.0f, -1.0f);
        return event;
    }
    // One stroke of the current action at (x, y).
    void stroke(S32 x, S32 y) {
        // The move has to come first, since it is what places the brush on the square. The down
        // event then begins the stroke and the up event ends it and its repeats.
        mEditor->mouseMove3D(eventOver(x, y));
        mEditor->mouseDown3D(eventOver(x, y));
        mEditor->mouseUp3D(eventOver(x, y));
    }

    // Borrowed from the simulation and not cleared when a script deletes Terrain, so a test that
    // does so must not touch mBlock afterwards.
    TerrainBlock* mBlock = nullptr;
    TerrainEditor* mEditor = nullptr;
};

} // namespace

TEST(TerrainSelection, TheHashFindsEverySquareThroughAddsAndRemoves) {
    Selection selection;
    std::vector<Point2I> positions;
    for (S32 i = 0; i < 3000; ++i) {
        // No position occurs twice. x repeats after 300 steps and y after 280, so a pair repeats
        // only after 4200, more than the 3000 made here. The check of odd and even entries below
        // needs this: a duplicate could be removed under one index and expected under another. The
        // offsets bring in negative coordinates too.
        positions.emplace_back((i * 37) % 300 - 20, (i * 53) % 280 - 10);
    }
    U32 added = 0;
    for (const Point2I& p : positions) {
        GridInfo info;
        info.gridPos = p;
        // The height encodes the position, so finding the wrong square shows up as a wrong height.
        // y spans fewer than 1000 values, which keeps the codes distinct, and the largest, 279269,
        // is still exact in an F32.
        info.height = F32(p.x * 1000 + p.y);
        added += selection.add(info) ? 1 : 0;
    }
    EXPECT_EQ(selection.size(), added);
    GridInfo again;
    again.gridPos = positions[5];
    EXPECT_FALSE(selection.add(again)) << "a position is held once";
    // Taking out every second entry leaves removed and kept squares mixed throughout the hash, so
    // a chain broken by a removal would lose one of the odd entries checked below.
    for (size_t i = 0; i < positions.size(); i += 2) {
        selection.remove(positions[i]);
    }
    EXPECT_FALSE(selection.remove(positions[0]));
    for (size_t i = 0; i < positions.size(); ++i) {
        GridInfo found;
        const bool present = selection.getInfo(positions[i], found);
        if (i % 2 == 0) {
            EXPECT_FALSE(present) << i;
        } else {
            ASSERT_TRUE(present) << i;
            EXPECT_EQ(found.height, F32(positions[i].x * 1000 + positions[i].y));
        }
    }
    // setInfo keeps the chain: the square stays findable with its new values.
    GridInfo changed;
    ASSERT_TRUE(selection.getInfo(positions[1], changed));
    changed.weight = 0.25f;
    // The caller's links are deliberately nonsense. If setInfo stored them, later lookups would
    // follow index 12345 instead of the chain.
    changed.next = changed.prev = 12345;
    ASSERT_TRUE(selection.setInfo(changed));
    ASSERT_TRUE(selection.getInfo(positions[1], changed));
    EXPECT_EQ(changed.weight, 0.25f);
    EXPECT_GE(selection.indexOf(positions[3]), 0);
    selection.reset();
    EXPECT_TRUE(selection.empty());
    EXPECT_EQ(selection.indexOf(positions[1]), -1);
    // An empty selection answers 0 and does not divide by its size.
    EXPECT_EQ(selection.averageHeight(), 0.0f);
}

// The order of the names is part of what is tested, since scripts reach them by index; index 17,
// one past the end, gives an empty string. Names are matched without regard to case, and an
// unknown name leaves the current action as it was.
TEST_F(TerrainEditorTest, NamesSeventeenActionsAndPicksThemByName) {
    EXPECT_EQ(eval("return TEditor.getNumActions();"), "17");
    const char* names[] = {"select", "softSelect", "outlineSelect", "paintMaterial",
                           "raiseHeight", "lowerHeight", "setHeight", "setEmpty", "clearEmpty",
                           "scaleHeight", "brushAdjustHeight", "adjustHeight", "flattenHeight",
                           "smoothHeight", "setMaterialGroup", "setModified", "clearModified"};
    for (U32 i = 0; i < 17; ++i) {
        EXPECT_EQ(eval("return TEditor.getActionName(" + std::to_string(i) + ");"), names[i]);
    }
    EXPECT_EQ(eval("return TEditor.getActionName(17);"), "");
    EXPECT_EQ(eval("return TEditor.getCurrentAction();"), "select");
    eval("TEditor.setAction(RAISEHEIGHT);");
    EXPECT_EQ(eval("return TEditor.getCurrentAction();"), "raiseHeight");
    eval("TEditor.setAction(flyAway);");
    EXPECT_EQ(eval("return TEditor.getCurrentAction();"), "raiseHeight");
    CapturedLog log;
    eval("TEditor.processAction(flyAway);");
    EXPECT_FALSE(log.containing("TerrainEditor::cProcessAction: invalid action name 'flyAway'.")
                     .empty());
}

TEST_F(TerrainEditorTest, AttachingNeedsAServerBlockUnderTheMissionGroup) {
    TerrainBlock* client = mEditor->getClientTerrain();
    ASSERT_NE(client, nullptr);
    eval("new SimObject(NotTerrain);");
    struct Case {
        std::string script;
        const char* message;
        bool attached;
    };
    // The cases run in order and lean on each other. A failed attach also drops the block attached
    // before, which is why good and bad attempts alternate. The undo and mirror cases need the
    // detached state left by the case that empties the group, and the last case puts the block
    // back for TearDown.
    const Case cases[] = {
        {"TEditor.attachTerrain(NotTerrain);",
         "TerrainEditor::attach: failed to attach to object 'NotTerrain'", false},
        {"TEditor.attachTerrain(Terrain);", nullptr, true},
        {"TEditor.attachTerrain(" + std::to_string(client->getId()) + ");",
         "TerrainEditor::attach: cannot attach to client TerrainBlock", false},
        {"TEditor.attachTerrain();", nullptr, true},
        {"MissionGroup.remove(Terrain); TEditor.attachTerrain();",
         "TerrainEditor::attach: no TerrainBlock objects found!", false},
        {"TEditor.undo();", "TerrainEditor::undoAction: not attached to a terrain block!", false},
        {"TEditor.mirrorTerrain(2);", "TerrainEditor::mirrorTerrain: not attached", false},
        {"MissionGroup.add(Terrain); TEditor.attachTerrain();", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        CapturedLog log;
        eval(c.script);
        // A null message marks a case that should succeed; its log is not examined.
        if (c.message) {
            EXPECT_FALSE(log.containing(c.message).empty());
        }
        EXPECT_EQ(mEditor->getTerrainBlock(), c.attached ? mBlock : nullptr);
    }
    // This object was made outside MissionGroup, so TearDown would not remove it.
    eval("NotTerrain.delete();");
    // Deleting the block detaches it.
    eval("Terrain.delete();");
    EXPECT_EQ(mEditor->getTerrainBlock(), nullptr);
}

TEST_F(TerrainEditorTest, BrushesCoverTheirShapesWithSoftWeights) {
    struct Case {
        const char* type;
        S32 width, height;
        bool soft;
        U32 squares;
        F32 centreWeight;
    };
    // The ellipse counts are the full box without its four corners: 16 - 4 = 12 and 25 - 4 = 21.
    // The selection kind holds no squares of its own, so its centre weight is never compared.
    const Case cases[] = {
        {"box", 1, 1, true, 1, 1.0f},      {"box", 5, 5, true, 25, 1.0f},
        {"box", 5, 5, false, 25, 1.0f},    {"ellipse", 4, 4, false, 12, 1.0f},
        {"ellipse", 5, 5, true, 21, 1.0f}, {"selection", 5, 5, false, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.width));
        eval(std::string("TEditor.enableSoftBrushes = ") + (c.soft ? "1" : "0") + ";");
        eval(std::string("TEditor.setBrushType(") + c.type + "); TEditor.setBrushSize(" +
             std::to_string(c.width) + ", " + std::to_string(c.height) +
             "); TEditor.setBrushPos(\"50 60\");");
        Brush& brush = mEditor->brush();
        EXPECT_EQ(brush.size(), c.squares);
        // Starting at 1 means that an empty brush leaves the value untouched, and only a weight
        // below 1 can change it.
        F32 lowest = 1.0f;
        for (U32 i = 0; i < brush.size(); ++i) {
            lowest = std::min(lowest, brush[i].weight);
            if (brush[i].gridPos.x == 50 && brush[i].gridPos.y == 60) {
                EXPECT_FLOAT_EQ(brush[i].weight, c.centreWeight);
            }
        }
        // Soft rims fall below 1; hard brushes stay at 1.
        if (c.soft && c.squares > 1) {
            // A soft brush of a single square has no rim, so it goes to the other branch and must
            // keep the weight 1.
            EXPECT_LT(lowest, 1.0f);
        } else if (c.squares > 0) {
            EXPECT_EQ(lowest, 1.0f);
        }
    }
    EXPECT_EQ(eval("return TEditor.getBrushPos();"), "50 60");
    eval("TEditor.setBrushPos(7, 9);");
    EXPECT_EQ(eval("return TEditor.getBrushPos();"), "7 9");
    // Sizes outside 1..40 and unknown kinds change nothing.
    eval("TEditor.setBrushType(box); TEditor.setBrushSize(3, 3);");
    for (const char* script : {"TEditor.setBrushSize(41, 5);", "TEditor.setBrushSize(0, 5);"}) {
        SCOPED_TRACE(script);
        CapturedLog log;
        eval(script);
        EXPECT_FALSE(
            log.containing("TerrainEditor::cSetBrushSize: invalid brush dimension. [1-40].")
                .empty());
        EXPECT_EQ(mEditor->getBrushSize(), Point2I(3, 3));
    }
    eval("TEditor.setBrushType(circle); TEditor.setBrushPos(1, 1);");
    // Nine squares are the 3 x 3 box set above, so neither the refused sizes nor the unknown kind
    // has altered the brush.
    EXPECT_EQ(mEditor->brush().size(), 9u);
}

TEST_F(TerrainEditorTest, SquareActionsChangeTheSelectionAndUndoRestoresIt) {
    select(10, 10, 12, 11);
    struct Case {
        const char* setup;
        const char* action;
        F32 height;
        U16 flagsSet;
    };
    // The selection starts at 50 m, so a scale of 0.5 gives 25 m. Setting a material group also
    // marks the square as Modified, which is why the last two cases expect the same flag.
    const Case cases[] = {
        {"TEditor.setHeightVal = 70;", "setHeight", 70.0f, 0},
        {"TEditor.scaleVal = 0.5;", "scaleHeight", 25.0f, 0},
        {"", "setEmpty", 50.0f, TerrainFile::Empty},
        {"", "setModified", 50.0f, TerrainFile::Modified},
        {"TEditor.materialGroup = 3;", "setMaterialGroup", 50.0f, TerrainFile::Modified},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        eval(c.setup);
        const U32 undoBefore = mEditor->undoCount();
        eval(std::string("TEditor.processAction(") + c.action + ");");
        EXPECT_FLOAT_EQ(height(11, 11), c.height);
        EXPECT_EQ(flags(11, 11) & (TerrainFile::Empty | TerrainFile::Modified), c.flagsSet);
        EXPECT_FLOAT_EQ(height(13, 11), 50.0f) << "outside the selection";
        // One action files one record however many squares it changes. The undo, redo and undo
        // that follow bring the count back, so each case starts from untouched ground.
        EXPECT_EQ(mEditor->undoCount(), undoBefore + 1);
        eval("TEditor.undo();");
        EXPECT_FLOAT_EQ(height(11, 11), 50.0f);
        EXPECT_EQ(flags(11, 11), 0);
        eval("TEditor.redo();");
        EXPECT_FLOAT_EQ(height(11, 11), c.height);
        eval("TEditor.undo();");
        // The selection keeps the squares as they were read.
        mEditor->currentSelection().reset();
        select(10, 10, 12, 11);
    }
    // All the changes above have been undone by now, yet both flags are still set: undo does not
    // make the terrain count as unchanged.
    EXPECT_EQ(eval("return TEditor.isDirty;"), "1");
    EXPECT_EQ(eval("return TEditor.isMissionDirty;"), "1");
    // Empty squares reach the block's runs.
    eval("TEditor.processAction(setEmpty);");
    EXPECT_FALSE(mBlock->getEmptySquareRuns().empty());
    eval("TEditor.processAction(clearEmpty);");
    EXPECT_TRUE(mBlock->getEmptySquareRuns().empty());
    eval("TEditor.processAction(setModified); TEditor.clearModifiedFlags();");
    EXPECT_EQ(flags(11, 11), 0);
}

TEST_F(TerrainEditorTest, FlattenAndSmoothPullTowardsTheMean) {
    // Primary squares at 50 and one at 60; a fringe square of weight 0.5.
    select(99, 100, 100, 100);
    select(101, 100, 101, 100, 0.5f, false);
    GridInfo fringe;
    mEditor->currentSelection().getInfo(Point2I(101, 100), fringe);
    // Only the selection's copy says 80; the terrain there is at 50. The mean comes from the
    // primary squares alone, (50 + 60) / 2 = 55, and weight 0.5 moves the fringe halfway from its
    // copied height: 80 + (55 - 80) * 0.5 = 67.5. Starting from the terrain would give 52.5.
    fringe.height = 80.0f;
    mEditor->currentSelection().setInfo(fringe);
    eval("TEditor.processAction(flattenHeight);");
    EXPECT_FLOAT_EQ(height(99, 100), 55.0f);
    EXPECT_FLOAT_EQ(height(100, 100), 55.0f);
    EXPECT_FLOAT_EQ(height(101, 100), 67.5f);
    eval("TEditor.undo(); TEditor.clearSelection();");
    // A factor of 5 is held to 1 and moves weight-1 squares onto the mean.
    select(99, 100, 100, 100);
    eval("TEditor.smoothFactor = 5; TEditor.processAction(smoothHeight);");
    EXPECT_EQ(eval("return TEditor.smoothFactor;"), "1");
    EXPECT_FLOAT_EQ(height(99, 100), 55.0f);
    EXPECT_FLOAT_EQ(height(100, 100), 55.0f);
    // Without a primary square flatten leaves everything alone.
    eval("TEditor.undo(); TEditor.clearSelection();");
    // With no primary square there is no mean to move towards, so the 60 m square has to stay
    // where it is.
    select(99, 100, 100, 100, 1.0f, false);
    eval("TEditor.processAction(flattenHeight);");
    EXPECT_FLOAT_EQ(height(100, 100), 60.0f);
}

// The 3 x 3 brush covers columns 98 to 100 and rows 99 to 101, so it includes the 60 m square. The
// cap is taken afresh from the centre each time: 50 gives 51, then 51 gives 52. A square already
// above the cap is not pulled down to it.
TEST_F(TerrainEditorTest, RaiseAndLowerStepTowardsTheCentresCap) {
    eval("TEditor.processUsesBrush = 1; TEditor.adjustHeightVal = 30;"
         "TEditor.setBrushSize(3, 3); TEditor.setBrushPos(99, 100);");
    // The centre (99, 100) is at 50: cap 51; the 60 m square stays.
    eval("TEditor.processAction(raiseHeight);");
    EXPECT_FLOAT_EQ(height(99, 100), 51.0f);
    EXPECT_FLOAT_EQ(height(98, 99), 51.0f);
    EXPECT_FLOAT_EQ(height(100, 100), 60.0f);
    eval("TEditor.processAction(raiseHeight);");
    EXPECT_FLOAT_EQ(height(99, 100), 52.0f);
    // Lowering near the ground stops at 0.
    eval("TEditor.setHeightVal = 0.5; TEditor.processAction(setHeight);"
         "TEditor.processAction(lowerHeight);");
    // From 0.5 m a full step of 1 m would go below zero. Heights are stored unsigned, so without
    // the stop at 0 the result would wrap round to a very high value.
    EXPECT_FLOAT_EQ(height(99, 100), 0.0f);
    EXPECT_FLOAT_EQ(height(98, 101), 0.0f);
    eval("TEditor.processAction(lowerHeight);");
    EXPECT_FLOAT_EQ(height(98, 101), 0.0f);
    // On the selection (not a brush) they do nothing.
    eval("TEditor.processUsesBrush = 0;");
    select(20, 20, 20, 20);
    eval("TEditor.processAction(raiseHeight);");
    EXPECT_FLOAT_EQ(height(20, 20), 50.0f);
}

TEST_F(TerrainEditorTest, PaintingTakesASlotAndSharesTheRestOfTheAlpha) {
    TerrainFile& file = *mBlock->getFile();
    file.materialNames[0] = StringTable::global()->intern("grass", true);
    ASSERT_TRUE(file.ensureAlphaMap(0));
    std::fill(file.alphaMaps[0], file.alphaMaps[0] + TerrainFile::SquareCount, U8(255));
    select(5, 5, 5, 5, 1.0f);
    select(6, 5, 6, 5, 0.5f);
    // The drawn terrain's per-square material bits follow the paint and its undo.
    TerrainFile& drawn = *mEditor->getClientTerrain()->getFile();
    // A square's flags hold one bit for each material slot, counted up from MaterialShift. Rock
    // takes slot 1, the first free one after grass, so its bit is one place higher than the shift.
    const U16 rockBit = U16(1u << (GridBlock::MaterialShift + 1));
    eval("TEditor.paintMaterial = \"rock\"; TEditor.processAction(paintMaterial);");
    EXPECT_NE(drawn.gridBlock(0, 6, 5).flags & rockBit, 0);
    EXPECT_STREQ(file.materialNames[1], "rock");
    U8 alphas[TerrainFile::MaterialGroups];
    mBlock->getMaterialAlphas(5, 5, alphas);
    EXPECT_EQ(alphas[1], 255);
    EXPECT_EQ(alphas[0], 0);
    mBlock->getMaterialAlphas(6, 5, alphas);
    // Half of 255 is 127.5, cut down to 127. Grass gets the remaining 128, so the alphas of a
    // square still add up to 255.
    EXPECT_EQ(alphas[1], 127);
    EXPECT_EQ(alphas[0], 128);
    // Undo takes the paint off again.
    eval("TEditor.undo();");
    mBlock->getMaterialAlphas(6, 5, alphas);
    EXPECT_EQ(alphas[0], 255);
    EXPECT_EQ(alphas[1], 0);
    EXPECT_EQ(drawn.gridBlock(0, 6, 5).flags & rockBit, 0);
    EXPECT_EQ(eval("return TEditor.getNumTextures();"), "2");
    EXPECT_EQ(eval("return TEditor.getTextureName(1);"), "rock");
    EXPECT_EQ(eval("return TEditor.getTextureName(2);"), "");
    // With all eight slots named otherwise nothing is painted.
    eval("TEditor.setTerrainMaterials(\"a\\nb\\nc\\nd\\ne\\nf\\ng\\nh\");"
         "TEditor.paintMaterial = \"rock\"; TEditor.processAction(paintMaterial);");
    EXPECT_EQ(mEditor->undoCount(), 0u) << "a stroke that paints nothing files nothing";
    // The waiting record is the rock stroke undone above. A stroke that paints nothing must not
    // clear it, and neither must the change of material names.
    EXPECT_EQ(mEditor->redoCount(), 1u);
}

TEST_F(TerrainEditorTest, SelectionActionsFollowTheirKeysAndRadius) {
    TerrainAction* selectAction = mEditor->findAction("select");
    TerrainAction* outline = mEditor->findAction("outlineSelect");
    TerrainAction* soft = mEditor->findAction("softSelect");
    eval("TEditor.setBrushSize(2, 2); TEditor.setBrushPos(30, 30);");
    selectAction->apply(mEditor->brush(), eventOver(30, 30), true, TerrainAction::Begin);
    EXPECT_EQ(mEditor->currentSelection().size(), 4u);
    // Ctrl takes the brush squares away again; select never works on the selection itself.
    selectAction->apply(mEditor->brush(), eventOver(30, 30, 0x04), true, TerrainAction::Update);
    EXPECT_EQ(mEditor->currentSelection().size(), 0u);
    select(1, 1, 2, 2);
    // Only Begin without shift clears the selection. Begin with shift and Update both leave the
    // four squares alone, and none of these calls adds the brush's own squares.
    outline->apply(mEditor->brush(), eventOver(30, 30, 0x01), true, TerrainAction::Begin);
    EXPECT_EQ(mEditor->currentSelection().size(), 4u) << "shift keeps the selection";
    outline->apply(mEditor->brush(), eventOver(30, 30), true, TerrainAction::Update);
    EXPECT_EQ(mEditor->currentSelection().size(), 4u);
    outline->apply(mEditor->brush(), eventOver(30, 30), true, TerrainAction::Begin);
    EXPECT_EQ(mEditor->currentSelection().size(), 0u);
    // A soft radius of one square reaches the four edge neighbours only.
    select(40, 40, 40, 40);
    eval("TEditor.softSelectRadius = 0;");
    soft->apply(mEditor->currentSelection(), eventOver(0, 0), true, TerrainAction::Process);
    EXPECT_EQ(mEditor->currentSelection().size(), 1u);
    // The radius is in metres, so 8 reaches exactly one square. Edge neighbours are 8 m away and
    // join; diagonal ones are about 11.3 m away and do not. With the original square that makes
    // five.
    eval("TEditor.softSelectRadius = 8;");
    soft->apply(mEditor->currentSelection(), eventOver(0, 0), true, TerrainAction::Process);
    ASSERT_EQ(mEditor->currentSelection().size(), 5u);
    GridInfo info;
    EXPECT_TRUE(mEditor->currentSelection().getInfo(Point2I(41, 40), info));
    EXPECT_EQ(info.primarySelect, 0);
    EXPECT_NEAR(info.weight, 0.0f, 1e-6f);  // the default curve at 1
    EXPECT_FALSE(mEditor->currentSelection().getInfo(Point2I(41, 41), info));
    // Keeping only primaries resets their weights; clearing keeps all with weight 1.
    eval("TEditor.resetSelWeights(false);");
    EXPECT_EQ(mEditor->currentSelection().size(), 5u);
    eval("TEditor.resetSelWeights(true);");
    EXPECT_EQ(mEditor->currentSelection().size(), 0u) << "no primary left after clearing";
}

TEST_F(TerrainEditorTest, StrokesRepeatEvery30MsAndFillTheUndoList) {
    eval("TEditor.setAction(raiseHeight); TEditor.adjustHeightVal = 30;");
    mEditor->mouseMove3D(eventOver(70, 70));
    EXPECT_EQ(mEditor->brush().getPosition(), Point2I(70, 70));
    mEditor->mouseDown3D(eventOver(70, 70));
    EXPECT_FLOAT_EQ(height(70, 70), 51.0f);
    // The press itself has raised the ground to 51. Repeats then fall at 30, 60 and 90 ms, adding
    // 1 m each for 54; the extra 5 ms keeps the third one clear of the limit.
    Sim::advanceBy(95);  // three repeats
    EXPECT_FLOAT_EQ(height(70, 70), 54.0f);
    mEditor->mouseUp3D(eventOver(70, 70));
    const F32 after = height(70, 70);
    Sim::advanceBy(200);
    EXPECT_FLOAT_EQ(height(70, 70), after) << "mouse up ends the repeats";
    // The press and its repeats belong to one stroke and share one record, so a single undo goes
    // all the way back to 50.
    EXPECT_EQ(mEditor->undoCount(), 1u);
    eval("TEditor.undo();");
    EXPECT_FLOAT_EQ(height(70, 70), 50.0f);
    EXPECT_EQ(mEditor->redoCount(), 1u);
    // A stroke that changes nothing files nothing and keeps the redo list.
    eval("TEditor.setAction(select);");
    // Selecting squares does not alter the terrain, so this stroke has nothing to file.
    stroke(70, 70);
    EXPECT_EQ(mEditor->undoCount(), 0u);
    EXPECT_EQ(mEditor->redoCount(), 1u);
    // 25 strokes keep 19 records.
    eval("TEditor.setAction(setHeight);");
    // Strokes go to columns 10 to 34, and the last 19 of them are columns 16 to 34. Undo therefore
    // restores column 16, while column 15 keeps its 100 m. This relies on the editor's default set
    // height of 100 and on a brush that does not reach the next column.
    for (S32 i = 0; i < 25; ++i) {
        stroke(10 + i, 10);
    }
    EXPECT_EQ(mEditor->undoCount(), 19u);
    EXPECT_EQ(mEditor->redoCount(), 0u);
    // More undos than records: the surplus calls must do nothing.
    for (S32 i = 0; i < 30; ++i) {
        eval("TEditor.undo();");
    }
    EXPECT_EQ(mEditor->undoCount(), 0u);
    EXPECT_FLOAT_EQ(height(16, 10), 50.0f);
    EXPECT_FLOAT_EQ(height(15, 10), 100.0f) << "older than the kept records";
}

// Undo changes squares behind the brush and the selection; the next stroke, with the mouse
// where it was, or the next action on the selection starts from the terrain as it is, so
// undoing that too brings back the heights before both.
TEST_F(TerrainEditorTest, AStepAfterAnUndoStartsFromTheTerrainAsItIs) {
    struct Case {
        const char* what;
        std::function<void(const char*)> step;
    };
    const std::vector<Case> cases = {
        {"a stroke of the brush",
         [this](const char* action) {
             eval(std::string("TEditor.setAction(") + action + ");");
             // No mouse move comes before this press, on purpose: a move would place the brush
             // again and could hide squares left over from before the undo.
             mEditor->mouseDown3D(eventOver(101, 100));
             mEditor->mouseUp3D(eventOver(101, 100));
         }},
        {"the selection's action",
         [this](const char* action) {
             eval(std::string("TEditor.processAction(") + action + ");");
         }},
    };
    eval("TEditor.setBrushType(box); TEditor.setBrushSize(3, 3);");
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        eval("TEditor.clearSelection();");
        // These are the same nine squares that the 3 x 3 brush covers around (101, 100), so both
        // ways of acting must reach the same numbers.
        select(100, 99, 102, 101);
        mEditor->mouseMove3D(eventOver(101, 100));
        each.step("smoothHeight");
        ASSERT_LT(height(100, 100), 60.0f);
        eval("TEditor.undo();");
        ASSERT_FLOAT_EQ(height(100, 100), 60.0f);
        each.step("flattenHeight");
        // The mean of one square at 60 and eight at 50 is 51.11. The tolerance leaves room for
        // storage in steps of 1/32 m, about 0.03.
        EXPECT_NEAR(height(100, 100), (60.0f + 8 * 50.0f) / 9.0f, 0.05f);
        eval("TEditor.undo();");
        EXPECT_FLOAT_EQ(height(100, 100), 60.0f);
        EXPECT_FLOAT_EQ(height(101, 100), 50.0f);
    }
}

TEST_F(TerrainEditorTest, MirroringCopiesHalvesAndTrianglesOntoTheirImages) {
    TerrainFile& file = *mBlock->getFile();
    auto scramble = [&]() {
        for (U32 i = 0; i < TerrainFile::SquareCount; ++i) {
            // The unsigned product wraps and its top 12 bits are kept, giving scattered heights
            // from 0 to 4095. On flat ground a mirror that copied nothing, or copied the wrong
            // way, would pass unnoticed.
            file.heights[i] = U16((i * 2654435761u) >> 20);
        }
    };
    struct Case {
        S32 mode;
        // The square that must equal (x, y) afterwards, for (x, y) in the copied part.
        bool (*inSource)(S32 x, S32 y);
        Point2I (*image)(S32 x, S32 y);
    };
    // Modes four apart use the same axis but copy from opposite sides. Mode -6 must act like mode
    // 2, since modes repeat every eight. Squares on a diagonal axis are their own image: with x +
    // y = 255, (255 - y, 255 - x) is (x, y) again.
    const Case cases[] = {
        {0, [](S32, S32 y) { return y >= 128; }, [](S32 x, S32 y) { return Point2I(x, 255 - y); }},
        {1, [](S32 x, S32 y) { return x <= y; }, [](S32 x, S32 y) { return Point2I(y, x); }},
        {2, [](S32 x, S32) { return x <= 127; }, [](S32 x, S32 y) { return Point2I(255 - x, y); }},
        {3, [](S32 x, S32 y) { return x + y <= 255; },
         [](S32 x, S32 y) { return Point2I(255 - y, 255 - x); }},
        {4, [](S32, S32 y) { return y <= 127; }, [](S32 x, S32 y) { return Point2I(x, 255 - y); }},
        {5, [](S32 x, S32 y) { return x >= y; }, [](S32 x, S32 y) { return Point2I(y, x); }},
        {6, [](S32 x, S32) { return x >= 128; }, [](S32 x, S32 y) { return Point2I(255 - x, y); }},
        {7, [](S32 x, S32 y) { return x + y >= 255; },
         [](S32 x, S32 y) { return Point2I(255 - y, 255 - x); }},
        {-6, [](S32 x, S32) { return x <= 127; }, [](S32 x, S32 y) { return Point2I(255 - x, y); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        scramble();
        std::vector<U16> before(file.heights, file.heights + TerrainFile::SquareCount);
        eval("TEditor.mirrorTerrain(" + std::to_string(c.mode) + ");");
        U32 wrong = 0;
        for (S32 y = 0; y < 256; ++y) {
            for (S32 x = 0; x < 256; ++x) {
                if (!c.inSource(x, y)) {
                    continue;
                }
                const Point2I to = c.image(x, y);
                // Two things can go wrong for each source square: it may have been changed itself,
                // or its image may differ from it. Both are compared with the copy taken before,
                // because the mirroring works in place.
                wrong += file.height(x, y) != before[TerrainFile::squareIndex(x, y)] ? 1 : 0;
                wrong += file.height(to.x, to.y) != before[TerrainFile::squareIndex(x, y)] ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0u);
        // One undo restores the other side.
        eval("TEditor.undo();");
        EXPECT_TRUE(std::equal(before.begin(), before.end(), file.heights));
    }
}

TEST_F(TerrainEditorTest, MaterialNamesAndTheBaseMapRoundTrip) {
    eval("TEditor.setTerrainMaterials(\"a\\n\\nc\");");
    // Eight slots are always listed, each ended by a newline, so the empty second slot keeps its
    // place. Texture numbers skip empty slots instead: texture 1 is "c", although it sits in slot
    // 2.
    EXPECT_EQ(eval("return TEditor.getTerrainMaterials();"), "a\n\nc\n\n\n\n\n\n");
    EXPECT_EQ(eval("return TEditor.getNumTextures();"), "2");
    EXPECT_EQ(eval("return TEditor.getTextureName(1);"), "c");
    TerrainFile& file = *mBlock->getFile();
    file.materialIndex[TerrainFile::squareIndex(3, 4)] = 2;
    eval("TEditor.pushBaseMaterialInfo(); TEditor.setLoneBaseMaterial(stone);");
    EXPECT_STREQ(file.materialNames[0], "stone");
    EXPECT_EQ(file.materialIndex[TerrainFile::squareIndex(3, 4)], 0);
    // One push is followed by two pops. The first restores the names and the base map; the second
    // finds nothing saved and must leave them alone.
    eval("TEditor.popBaseMaterialInfo(); TEditor.popBaseMaterialInfo();");
    EXPECT_STREQ(file.materialNames[0], "a");
    EXPECT_EQ(file.materialIndex[TerrainFile::squareIndex(3, 4)], 2);
}

TEST_F(TerrainEditorTest, ReportsBrushAndSelectionToScript) {
    eval("$status = \"\"; function TEditor::onGuiUpdate(%this, %text) { $status = %text; }");
    eval("TEditor.setBrushSize(2, 1); TEditor.setBrushPos(100, 100);");
    select(1, 1, 1, 2);
    mEditor->reportGuiStatus();
    // The text gives the square count and average height of the brush, then of the selection. The
    // brush holds the 60 m square and one at 50 m, hence 55.
    EXPECT_EQ(eval("return $status;"), "2 55.000000 2 50.000000");
}

TEST_F(TerrainEditorTest, DrawsTheSelectionInItsWeightColours) {
    // The camera high over the block's middle, looking along +y and down.
    Matrix44F view(true);
    const F32 c = 0.70710678f;
    // Column 1 is the view direction and column 2 is up, so this looks along +y and 45 degrees
    // down. From 150 m the ray drops 100 m to the ground while moving 100 m forward from y = -100,
    // so the view centres on world (0, 0), which is grid (128, 128).
    view(1, 1) = c;
    view(2, 1) = -c;
    view(1, 2) = c;
    view(2, 2) = c;
    view.setColumn(3, Point3F(0.0f, -100.0f, 150.0f));
    mViewer->setTransform(view);
    exchange(10);
    auto redPixels = [&]() {
        WindowPixels pixels = frame();
        U32 red = 0;
        for (S32 y = 0; y < 240; y += 2) {
            // Every second pixel is sampled in both directions, so the counts are about a quarter
            // of the real area.
            for (S32 x = 0; x < 320; x += 2) {
                const ColorI p = pixels.at(x, y);
                red += p.red > 200 && p.green < 60 && p.blue < 60 ? 1 : 0;
            }
        }
        return red;
    };
    eval("TEditor.renderBorder = 0;");
    // The red already in the scene is counted first, and the later checks compare against it, so
    // the sky or ground need not be free of red.
    const U32 none = redPixels();
    // Squares around world (0, 0) and 50 m ahead, all of weight 1.
    select(120, 128, 136, 140);
    EXPECT_GT(redPixels(), none + 20);
    eval("TEditor.selectionHidden = 1;");
    // Hiding affects only the drawing: the squares are still selected, but the count has to fall
    // back to the starting value.
    EXPECT_EQ(redPixels(), none);
}

TEST_F(TerrainEditorTest, AdjustingHeightsFollowsTheMouseWithinTheHeightRange) {
    // A frame has to be drawn before the drag begins, because the drag plane is turned to face the
    // camera.
    frame();  // the editors' camera looks along +y
    TerrainAction* adjust = mEditor->findAction("brushAdjustHeight");
    eval("TEditor.setBrushSize(1, 1); TEditor.setBrushPos(128, 128);");
    // The drag plane stands upright through the hit point, facing the camera; a level ray at
    // height z meets it z - 50 above the ground.
    adjust->apply(mEditor->brush(), eventOver(128, 128), true, TerrainAction::Begin);
    auto levelRay = [](F32 z) {
        EditorMouseEvent3D event;
        event.pos.set(0.0f, -100.0f, z);
        event.vec.set(0.0f, 1.0f, 0.0f);
        return event;
    };
    const struct {
        F32 z;
        F32 height;
    } cases[] = {{80.0f, 80.0f}, {5000.0f, 2047.0f}, {-400.0f, 0.0f}, {50.0f, 50.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.z);
        adjust->apply(mEditor->brush(), levelRay(c.z), false, TerrainAction::Update);
        EXPECT_NEAR(height(128, 128), c.height, 0.05f);
    }
    adjust->apply(mEditor->brush(), levelRay(0.0f), false, TerrainAction::End);
}
