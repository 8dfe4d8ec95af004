// GuiGraphCtrl: samples entering at the front, auto-plots from globals, drawing by graph type
// and the script methods.
#include "gui/guiGraphCtrl.h"

#include "console/consoleFunctions.h"
#include "console/consoleVariables.h"
#include "console/simEvent.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "dgl/draw2D.h"
#include "gui/guiControlProfile.h"
#include "platform/glEntryTable.h"
#include "platform/platformString.h"

#include <algorithm>

// Keeps a short history of numbers for each plot and draws the plots over one another in the
// control's rectangle. Values reach a plot through addDatum, called by script or by samplePlot,
// which reads and clears a script global once its interval has passed. Sampling happens inside
// render, so an auto-plot collects nothing while the control is not drawn. drawPlot scales each
// plot by its own maximum, which addDatum only raises and matchScale can level between plots. The
// C++ methods index the plots unchecked; the script methods test the id first with plotIdOf.
IMPLEMENT_CONOBJECT(GuiGraphCtrl);

namespace {

const ColorF PlotColors[GuiGraphCtrl::PlotCount] = {
    ColorF(1.0f, 1.0f, 1.0f), ColorF(1.0f, 0.0f, 0.0f), ColorF(0.0f, 1.0f, 0.0f),
    ColorF(0.0f, 0.0f, 1.0f), ColorF(0.0f, 1.0f, 1.0f), ColorF(0.0f, 0.0f, 0.0f),
};

} // namespace

GuiGraphCtrl::GuiGraphCtrl() {
    for (S32 i = 0; i < PlotCount; ++i) {
        mPlots[i].color = PlotColors[i];
        // The history starts at full length and filled with zeros, so a new plot draws as a flat
        // line and every later sample pushes an old one out.
        mPlots[i].samples.setSize(SampleCount);
        std::fill(mPlots[i].samples.begin(), mPlots[i].samples.end(), 0.0f);
    }
}

bool GuiGraphCtrl::onWake() {
    if (!Parent::onWake()) {
        return false;
    }
    setActive(true);
    return true;
}

// The caller must pass a valid id. The maximum never falls here: after 5, 20 and 3 it stays at 20,
// even once the 20 has scrolled out of the history.
void GuiGraphCtrl::addDatum(S32 id, F32 value) {
    GraphPlot& p = mPlots[id];
    p.samples.insertAt(0, value);
    if (p.samples.size() > SampleCount) {
        p.samples.popBack();
    }
    if (value > p.maximum) {
        p.maximum = value;
    }
}

// The name is interned because the plot keeps the pointer after the caller's text is gone. Setting
// the global to 0 drops whatever it held before, so the first sample covers only what script
// writes from now on.
void GuiGraphCtrl::addAutoPlot(S32 id, const char* variable, S32 interval) {
    mPlots[id].variable = internString(variable, false);
    mPlots[id].updateInterval = interval;
    Con::setVariableInt(variable, 0);
}

// ---- Drawing -------------------------------------------------------------------------------

void GuiGraphCtrl::samplePlot(S32 id) {
    GraphPlot& p = mPlots[id];
    if (!p.variable) {
        return;
    }
    const U32 now = Sim::currentTime();
    // The unsigned difference stays right when the clock wraps. With a last sample at 1000 and an
    // interval of 100, time 1100 is still too early and 1101 takes the sample.
    if (now - p.lastSampleTime > U32(p.updateInterval)) {
        p.lastSampleTime = now;
        addDatum(id, Con::getVariableFloat(p.variable, 0.0f));
        // Clearing after the read makes a global that script counts up give a count per interval
        // instead of a running total.
        Con::setVariableInt(p.variable, 0);
    }
}

void GuiGraphCtrl::drawPlot(const GraphPlot& p, const Point2I& offset) const {
    const S32 w = mBounds.extent.x;
    const S32 h = mBounds.extent.y;
    const S32 count = S32(p.samples.size());
    if (count == 0) {
        return;
    }
    // The 1.05 leaves some room above the highest value: a height of 210 and a maximum of 100 give
    // about 2 pixels per unit. The maximum starts at 1 and neither addDatum nor matchScale takes
    // it lower, which keeps the divisor above zero.
    const F32 scale = F32(h) / (p.maximum * 1.05f);
    const S32 drawn = std::min(w, count);
    // A control wider than the history spreads the samples out: 400 pixels for 200 samples puts
    // them 2 pixels apart. A narrower one gives each sample one pixel and shows only the newest,
    // so 100 pixels show samples 0 to 99.
    auto x = [&](S32 j) { return count < w ? S32(F32(w) / F32(count) * F32(j)) : j; };
    auto y = [&](S32 j) { return offset.y + h - S32(p.samples[U32(j)] * scale); };
    auto vertex = [](S32 vx, S32 vy) { glVertex2f(F32(vx), F32(vy)); };
    const S32 base = offset.y + h;
    const F32 rgb[3] = {p.color.red, p.color.green, p.color.blue};
    glColor3fv(rgb);
    switch (p.graphType) {
    case Point:
    case Polyline:
        glBegin(p.graphType == Point ? GL_POINTS : GL_LINE_STRIP);
        for (S32 j = 0; j < drawn; ++j) {
            vertex(offset.x + x(j), y(j));
        }
        glEnd();
        break;
    case Filled:
        glBegin(GL_QUADS);
        // Each quad joins a sample to the next one, so the loop stops one short of the last
        // sample.
        for (S32 j = 0; j + 1 < drawn; ++j) {
            vertex(offset.x + x(j), y(j));
            vertex(offset.x + x(j + 1), y(j + 1));
            vertex(offset.x + x(j + 1), base);
            vertex(offset.x + x(j), base);
        }
        glEnd();
        break;
    case Bar:
        glBegin(GL_QUADS);
        for (S32 j = 0; j < drawn; ++j) {
            // A bar reaches from the previous sample's x to its own. Sample 0 has no predecessor
            // and takes the control's left edge.
            const S32 left = offset.x + (j == 0 ? 0 : x(j - 1));
            const S32 right = offset.x + x(j);
            vertex(left, y(j));
            vertex(right, y(j));
            vertex(right, base);
            vertex(left, base);
        }
        glEnd();
        break;
    default:
        break;
    }
}

void GuiGraphCtrl::render(const Point2I& offset, const RectI& updateRect) {
    GuiControlProfile* profile = getProfile();
    if (profile && profile->border) {
        Draw2D::frameRect(RectI(offset, mBounds.extent), profile->borderColor);
    }
    // A half-white wash over what lies beneath, blended by colour.
    glDisable(GL_TEXTURE_2D);
    glBlendFunc(GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR);
    glEnable(GL_BLEND);
    const F32 left = F32(updateRect.point.x);
    const F32 top = F32(updateRect.point.y);
    const F32 right = left + F32(updateRect.extent.x);
    const F32 bottom = top + F32(updateRect.extent.y);
    glColor4f(1.0f, 1.0f, 1.0f, 0.5f);
    glBegin(GL_QUADS);
    glVertex2f(left, top);
    glVertex2f(right, top);
    glVertex2f(right, bottom);
    glVertex2f(left, bottom);
    glEnd();
    glDisable(GL_BLEND);
    // Puts the blend factors back to GL's defaults; the plots are then drawn without blending.
    glBlendFunc(GL_ONE, GL_ZERO);
    for (S32 id = 0; id < PlotCount; ++id) {
        // Sampling comes before drawing so that a value due now already shows in this frame.
        samplePlot(id);
        drawPlot(mPlots[id], offset);
    }
    renderChildren(offset, updateRect);
}

// ---- Script methods ------------------------------------------------------------------------

namespace {

// The plot id of the text, or -1 after logging the error.
S32 plotIdOf(const char* text) {
    const S32 id = stringToInt(text);
    if (!GuiGraphCtrl::isPlotId(id)) {
        Con::logError("Invalid plotID.");
        return -1;
    }
    return id;
}

} // namespace

ConsoleMethod(GuiGraphCtrl, addDatum, void, 4, 4, "(plotID, value)") {
    const S32 id = plotIdOf(argv[2]);
    if (id >= 0) {
        object->addDatum(id, stringToFloat(argv[3]));
    }
}

// Sample 0 is the newest and 199 the oldest. The error result -1 can also be a real sample, so
// only the log tells the two apart.
ConsoleMethod(GuiGraphCtrl, getDatum, F32, 4, 4, "(plotID, sample)") {
    const S32 id = plotIdOf(argv[2]);
    if (id < 0) {
        return -1.0f;
    }
    const S32 sample = stringToInt(argv[3]);
    const Vector<F32>& samples = object->plot(id).samples;
    if (sample < 0 || U32(sample) >= GuiGraphCtrl::SampleCount || U32(sample) >= samples.size()) {
        Con::logError("Invalid sample.");
        return -1.0f;
    }
    return samples[U32(sample)];
}

ConsoleMethod(GuiGraphCtrl, addAutoPlot, void, 5, 5, "(plotID, variable, update)") {
    const S32 id = plotIdOf(argv[2]);
    if (id >= 0) {
        object->addAutoPlot(id, argv[3], stringToInt(argv[4]));
    }
}

// Forgetting the variable only stops the sampling; the history, the maximum and the graph type
// stay, and the plot is still drawn.
ConsoleMethod(GuiGraphCtrl, removeAutoPlot, void, 3, 3, "(plotID)") {
    const S32 id = plotIdOf(argv[2]);
    if (id >= 0) {
        object->plot(id).variable = nullptr;
    }
}

ConsoleMethod(GuiGraphCtrl, setGraphType, void, 4, 4, "(plotID, graphType)") {
    const S32 id = plotIdOf(argv[2]);
    if (id < 0) {
        return;
    }
    struct Name {
        const char* text;
        S32 type;
    };
    const Name names[] = {{"Bar", GuiGraphCtrl::Bar},
                          {"Filled", GuiGraphCtrl::Filled},
                          {"Point", GuiGraphCtrl::Point},
                          {"Polyline", GuiGraphCtrl::Polyline}};
    // Letter case does not matter. An unknown name leaves the type as it was and logs nothing.
    for (const Name& name : names) {
        if (stringCompareNoCase(argv[3], name.text) == 0) {
            object->plot(id).graphType = name.type;
            return;
        }
    }
}

// Takes one to six plot ids and gives them all the largest of their maxima, so 10 and 40 both
// become 40. A later addDatum can raise one of them alone again.
ConsoleMethod(GuiGraphCtrl, matchScale, void, 3, 8, "(plotID, ...)") {
    F32 largest = 0.0f;
    for (S32 i = 2; i < argc; ++i) {
        const S32 id = plotIdOf(argv[i]);
        if (id < 0) {
            return;
        }
        largest = std::max(largest, object->plot(id).maximum);
    }
    // Writing waits for a second pass so that one bad id leaves every plot unchanged. The first
    // pass has checked all ids, so they are only converted here.
    for (S32 i = 2; i < argc; ++i) {
        object->plot(stringToInt(argv[i])).maximum = largest;
    }
}
