// GuiFilterCtrl and GuiGraphCtrl: the filter's points through script, the wanted count, points
// dragged through the canvas, its drawing on Mesa; the graph's samples, errors, scales,
// auto-plots and the vertices each graph type draws.
#include "canvasInput.h"
#include "guiGLSupport.h"

#include "console/sim.h"
#include "console/simEvent.h"
#include "gui/guiFilterCtrl.h"
#include "gui/guiGraphCtrl.h"
#include "math/mPoint.h"
#include "support/capturedLog.h"

#include <string>
#include <vector>

namespace {

// The vertices of every glBegin/glEnd drawn while it lives, by primitive.
class PrimitiveCalls {
public:
    // One glBegin and the vertices sent after it, in drawing order and at full float precision, so
    // exact x and y values can be compared.
    struct Primitive {
        GLenum mode;
        std::vector<Point2F> vertices;
    };

    // Swaps the table entries for hooks that record and then call the driver, so the frame still
    // reaches the window. The hooks capture nothing, as a plain function pointer requires, and
    // reach the recorder through gCalls. One recorder may therefore live at a time.
    PrimitiveCalls()
        : mBegin(gGLEntries.glBegin.activePointer), mEnd(gGLEntries.glEnd.activePointer),
          mVertex(gGLEntries.glVertex2f.activePointer) {
        // Set before the hooks go in, since they dereference it without a check.
        gCalls = this;
        gGLEntries.glBegin.activePointer = [](GLenum mode) {
            gCalls->primitives.push_back({mode, {}});
            gGLEntries.glBegin.driverPointer(mode);
        };
        gGLEntries.glEnd.activePointer = [] { gGLEntries.glEnd.driverPointer(); };
        gGLEntries.glVertex2f.activePointer = [](GLfloat x, GLfloat y) {
            // A vertex with no glBegin recorded yet has no primitive to join, and back() on an
            // empty vector would be undefined. It is only passed on.
            if (!gCalls->primitives.empty()) {
                gCalls->primitives.back().vertices.push_back(Point2F(x, y));
            }
            gGLEntries.glVertex2f.driverPointer(x, y);
        };
    }
    // Puts back the entries found at construction before clearing gCalls, so no hook can run with
    // a null recorder.
    ~PrimitiveCalls() {
        gGLEntries.glBegin.activePointer = mBegin;
        gGLEntries.glEnd.activePointer = mEnd;
        gGLEntries.glVertex2f.activePointer = mVertex;
        gCalls = nullptr;
    }
    // A copy would restore the entries and clear gCalls a second time, while the other recorder
    // might still be hooked in.
    PrimitiveCalls(const PrimitiveCalls&) = delete;
    PrimitiveCalls& operator=(const PrimitiveCalls&) = delete;

    // The last primitive of the mode whose first vertex has that x.
    const Primitive* find(GLenum mode, F32 x) const {
        const Primitive* found = nullptr;
        for (const Primitive& p : primitives) {
            // The exact float comparison works because callers pass whole pixel positions. Empty
            // primitives are skipped before front() is read.
            if (p.mode == mode && !p.vertices.empty() && p.vertices.front().x == x) {
                found = &p;
            }
        }
        return found;
    }

    // find returns pointers into this vector, so they hold only until the next glBegin makes it
    // grow.
    std::vector<Primitive> primitives;

private:
    static PrimitiveCalls* gCalls;
    decltype(gGLEntries.glBegin.activePointer) mBegin;
    decltype(gGLEntries.glEnd.activePointer) mEnd;
    decltype(gGLEntries.glVertex2f.activePointer) mVertex;
};

PrimitiveCalls* PrimitiveCalls::gCalls = nullptr;

class FilterGraphTest : public GuiGLTest {
protected:
    // Builds the controls by script and fetches them by name. The filter's extent of 104 by 54
    // leaves 100 by 50 inside a 2 pixel inset, which gives the drawing test round positions.
    void SetUp() override {
        GuiGLTest::SetUp();
        mCanvas = makeCanvas();
        eval("new GuiControl(Holder) { extent = \"640 480\"; };"
             "new GuiFilterCtrl(Curve) { position = \"10 10\"; extent = \"104 54\"; };"
             "new GuiGraphCtrl(Graph) { position = \"200 10\"; extent = \"100 50\"; };"
             "Holder.add(Curve); Holder.add(Graph);");
        mCanvas->setContent(dynamic_cast<GuiControl*>(Sim::lookupObject("Holder")));
        mFilter = dynamic_cast<GuiFilterCtrl*>(Sim::lookupObject("Curve"));
        mGraph = dynamic_cast<GuiGraphCtrl*>(Sim::lookupObject("Graph"));
    }
    void frame() {
        clearWindow();
        mCanvas->renderScreen(false);
    }

    GuiCanvas* mCanvas = nullptr;
    GuiFilterCtrl* mFilter = nullptr;
    GuiGraphCtrl* mGraph = nullptr;
};

} // namespace

// Seven points from 0 to 1 are i / 6 apart, so point 1 is 0.16667. getValue prints five decimals
// and ends with a space.
TEST_F(FilterGraphTest, ANewFilterIsTheSevenPointRamp) {
    EXPECT_EQ(eval("return Curve.getValue();"),
              "0.00000 0.16667 0.33333 0.50000 0.66667 0.83333 1.00000 ");
    EXPECT_EQ(eval("return Curve.controlPoints;"), "7");
}

// Follows the point count through setValue, the field and identity: setValue takes its count from
// the values given, in one string or as separate arguments.
TEST_F(FilterGraphTest, SetValueKeepsItsPointsAcrossFramesWhileANewCountResetsThem) {
    eval("Curve.setValue(\"0 1 0\");");
    EXPECT_EQ(eval("return Curve.controlPoints;"), "3");
    frame();
    EXPECT_EQ(eval("return Curve.getValue();"), "0.00000 1.00000 0.00000 ");
    // With three points the middle one stands at 0.5, so the sample there is its value of 1.
    EXPECT_FLOAT_EQ(mFilter->getFilter().sample(0.5f), 1.0f);
    eval("Curve.setValue(0.2, 0.4, 0.9, 1);");
    EXPECT_EQ(eval("return Curve.getValue();"), "0.20000 0.40000 0.90000 1.00000 ");
    // Only the field is written here. The frame is drawn before reading, and the points are then
    // the ramp i / 4.
    eval("Curve.controlPoints = 5;");
    frame();
    EXPECT_EQ(eval("return Curve.getValue();"), "0.00000 0.25000 0.50000 0.75000 1.00000 ");
    // identity keeps the count of three that setValue has just made and resets the values to 0,
    // 0.5 and 1.
    eval("Curve.setValue(\"1 1 0\"); Curve.identity();");
    EXPECT_EQ(eval("return Curve.getValue();"), "0.00000 0.50000 1.00000 ");
}

TEST_F(FilterGraphTest, DraggingMovesTheNearestPointOnlyAndReleaseRunsTheCommand) {
    // Width 100 between the insets: the five points stand 25 pixels apart.
    eval("Curve.controlPoints = 5; Curve.command = \"$curveDone++;\"; $curveDone = 0;");
    frame();
    CanvasInput input(mCanvas);
    // Point 1 stands at x 2 + 25 = 27 and point 2 at 52, so 36 is nearer to point 1.
    input.moveTo(mFilter->toCanvasPoint(Point2I(36, 27)));
    input.press();
    // Dragged far right and above the top: still point 1, at 1.
    input.moveTo(mFilter->toCanvasPoint(Point2I(90, 27)));
    // By its x alone 90 would belong to point 4 at 102, but the point is chosen at the press. The
    // height above the control is limited to the value 1.
    input.moveTo(mFilter->toCanvasPoint(Point2I(90, -20)));
    EXPECT_EQ(evalInt("return $curveDone;"), 0);
    input.release();
    EXPECT_EQ(evalInt("return $curveDone;"), 1);
    EXPECT_EQ(eval("return Curve.getValue();"), "0.00000 1.00000 0.50000 0.75000 1.00000 ");
    // A press alone sets the nearest point: column 2 at the top, then column 4 near the foot.
    input.click(mFilter->toCanvasPoint(Point2I(40, 0)));
    // The value comes from the full height of 54, not the 50 between the insets: 1 - 53 / 54 =
    // 0.01852.
    input.click(mFilter->toCanvasPoint(Point2I(103, 53)));
    EXPECT_EQ(eval("return Curve.getValue();"), "0.00000 1.00000 1.00000 0.75000 0.01852 ");
    // One release after the drag and one for each of the two clicks.
    EXPECT_EQ(evalInt("return $curveDone;"), 3);
}

TEST_F(FilterGraphTest, TheFilterDrawsItsFrameCurveAndPoints) {
    eval("Curve.controlPoints = 3;");
    frame();
    WindowPixels pixels;
    const ColorI red(255, 0, 0, 255);
    // Points at x 0, 50, 100 of the offset, rows 50 - 50 * value.
    EXPECT_EQ(pixels.at(10 + 2, 10 + 50 + 2), red);
    // The middle point has the value 0.5, so its row is 50 - 25 = 25, moved by the control's
    // position of 10 and the inset of 2.
    EXPECT_EQ(pixels.at(10 + 50 + 2, 10 + 25 + 2), red);
    EXPECT_EQ(pixels.at(10 + 100 + 2, 10 + 2), red);
    EXPECT_EQ(pixels.at(10, 30), ColorI(0, 0, 0, 255));
    // Column 30 near the top lies well above the rising curve, so the background shows.
    EXPECT_EQ(pixels.at(10 + 30, 10 + 5), ColorI(255, 255, 255, 255));
    // The curve of the ramp lies on its diagonal, drawn in dark grey.
    EXPECT_GT(pixels.countOf(ColorI(102, 102, 102, 255), RectI(12, 12, 100, 50)), 80u);
}

// Sample 0 is the newest. After the values 0 to 249, sample 199 is 249 - 199 = 50 and the first
// fifty are gone.
TEST_F(FilterGraphTest, TheGraphKeepsTheNewestTwoHundredSamples) {
    eval("for ($gi = 0; $gi < 250; $gi++) Graph.addDatum(2, $gi);");
    EXPECT_EQ(evalInt("return Graph.getDatum(2, 0);"), 249);
    EXPECT_EQ(evalInt("return Graph.getDatum(2, 199);"), 50);
    EXPECT_EQ(mGraph->plot(2).samples.size(), 200u);
    EXPECT_FLOAT_EQ(mGraph->plot(2).maximum, 249.0f);
    // A plot that never got a sample reads 0 for a valid index, without being treated as an error.
    EXPECT_EQ(evalInt("return Graph.getDatum(3, 0);"), 0);
}

TEST_F(FilterGraphTest, BadPlotIdsAndSamplesAreReportedAndChangeNothing) {
    eval("Graph.addDatum(0, 10); Graph.addDatum(1, 3);");
    struct Case {
        const char* script;
        const char* message;
        const char* result;
    };
    // Plot ids run from 0 to 5 and samples from 0 to 199, so 6 and 200 are the first values past
    // each range.
    const Case cases[] = {
        {"return Graph.getDatum(0, 200);", "Invalid sample.", "-1"},
        {"return Graph.getDatum(0, -1);", "Invalid sample.", "-1"},
        {"return Graph.getDatum(6, 0);", "Invalid plotID.", "-1"},
        {"Graph.addDatum(6, 50);", "Invalid plotID.", ""},
        {"Graph.matchScale(0, 9);", "Invalid plotID.", ""},
        {"Graph.setGraphType(-1, Bar);", "Invalid plotID.", ""},
        {"Graph.addAutoPlot(7, \"$x\", 10);", "Invalid plotID.", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // A new log for each case makes the count of one belong to that call alone.
        CapturedLog log;
        EXPECT_EQ(eval(c.script), c.result);
        EXPECT_EQ(log.containing(c.message).size(), 1u);
    }
    // The rejected calls left both maxima as the first two samples set them. matchScale then
    // raises plot 1 from 3 to plot 0's 10.
    EXPECT_FLOAT_EQ(mGraph->plot(0).maximum, 10.0f);
    EXPECT_FLOAT_EQ(mGraph->plot(1).maximum, 3.0f);
    eval("Graph.matchScale(0, 1);");
    EXPECT_FLOAT_EQ(mGraph->plot(1).maximum, 10.0f);
    // Unknown type names change nothing; known ones match without regard to case.
    eval("Graph.setGraphType(4, \"pie\");");
    EXPECT_EQ(mGraph->plot(4).graphType, GuiGraphCtrl::Polyline);
    eval("Graph.setGraphType(4, \"fILLed\");");
    EXPECT_EQ(mGraph->plot(4).graphType, GuiGraphCtrl::Filled);
}

// Sampling happens while a frame is drawn: it stores the global's value as a datum and sets the
// global back to 0. Each step therefore needs both a clock advance and a frame.
TEST_F(FilterGraphTest, AnAutoPlotSamplesItsGlobalOncePerIntervalWhileDrawn) {
    // Moves the clock by more than one interval first, so the first frame after adding the plot
    // takes a sample.
    Sim::advanceBy(5000);
    eval("Graph.addAutoPlot(1, \"$load\", 1000);");
    EXPECT_EQ(eval("return $load;"), "0");
    eval("$load = 7;");
    frame();
    EXPECT_EQ(evalInt("return Graph.getDatum(1, 0);"), 7);
    EXPECT_EQ(eval("return $load;"), "0");
    eval("$load = 3;");
    Sim::advanceBy(1000);
    frame();
    // Not more than the interval has passed.
    EXPECT_EQ(evalInt("return Graph.getDatum(1, 0);"), 7);
    // Exactly 1000 ms was not enough. The 1001st makes the sample due, and 7 moves to index 1.
    Sim::advanceBy(1);
    frame();
    EXPECT_EQ(evalInt("return Graph.getDatum(1, 0);"), 3);
    EXPECT_EQ(evalInt("return Graph.getDatum(1, 1);"), 7);
    // Once removed, the plot neither stores a sample nor resets the global, even after two
    // intervals.
    eval("Graph.removeAutoPlot(1); $load = 5;");
    Sim::advanceBy(2000);
    frame();
    EXPECT_EQ(evalInt("return Graph.getDatum(1, 0);"), 3);
    EXPECT_EQ(eval("return $load;"), "5");
}

TEST_F(FilterGraphTest, EachGraphTypeDrawsItsVerticesAcrossTheWidth) {
    // Plot 0 only; the others draw nothing.
    for (S32 id = 1; id < 6; ++id) {
        eval("Graph.setGraphType(" + std::to_string(id) + ", \"Point\");");
        // Written straight to the field, since setGraphType leaves the type alone for a name it
        // does not know.
        mGraph->plot(id).graphType = 9;
    }
    // Newest 2, then 1, 0.5 and zeros: scale 50 / (2 * 1.05).
    eval("Graph.addDatum(0, 0.5); Graph.addDatum(0, 1); Graph.addDatum(0, 2);");
    // The maximum of 2 gets 5 percent of headroom, so the scale is about 23.81 pixels per unit.
    const F32 scale = 50.0f / (2.0f * 1.05f);
    // The height is cut to whole pixels before it is taken from the bottom at 60: 2 gives 60 - 47
    // = 13, 1 gives 37, 0.5 gives 49 and 0 gives 60.
    auto y = [&](F32 v) { return F32(10 + 50 - S32(v * scale)); };
    struct Case {
        const char* type;
        const char* extent;
        GLenum mode;
        U32 vertices;
        std::vector<Point2F> start;
    };
    // At width 100 there is one sample per pixel, and Filled joins neighbours into 99 quads. At
    // width 400 the 200 samples stand 2 pixels apart. Bar k ends at its sample's x and starts at
    // the one before, so the first bar has no width.
    const Case cases[] = {
        {"Polyline", "100 50", GL_LINE_STRIP, 100, {{200, y(2)}, {201, y(1)}, {202, y(0.5f)}}},
        {"Point", "400 50", GL_POINTS, 200, {{200, y(2)}, {202, y(1)}, {204, y(0.5f)}}},
        {"Filled", "100 50", GL_QUADS, 4 * 99, {{200, y(2)}, {201, y(1)}, {201, 60}, {200, 60}}},
        {"Bar", "400 50", GL_QUADS, 4 * 200,
         {{200, y(2)}, {200, y(2)}, {200, 60}, {200, 60}, {200, y(1)}, {202, y(1)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        eval(std::string("Graph.extent = \"") + c.extent + "\"; Graph.setGraphType(0, " +
             c.type + ");");
        PrimitiveCalls calls;
        frame();
        // The first x of 200 is the graph's left edge, which tells its plot from what the filter
        // at x 10 draws.
        const PrimitiveCalls::Primitive* plot = calls.find(c.mode, 200.0f);
        ASSERT_NE(plot, nullptr);
        EXPECT_EQ(plot->vertices.size(), c.vertices);
        // Stops here when there are too few vertices, as the loop below indexes up to the size of
        // start.
        ASSERT_GE(plot->vertices.size(), c.start.size());
        for (size_t k = 0; k < c.start.size(); ++k) {
            EXPECT_EQ(plot->vertices[k].x, c.start[k].x) << k;
            EXPECT_EQ(plot->vertices[k].y, c.start[k].y) << k;
        }
    }
}
