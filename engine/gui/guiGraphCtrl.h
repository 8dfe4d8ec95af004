// GuiGraphCtrl: up to six scrolling series of numbers, fed sample by sample from script or
// sampled by the control itself from script globals while it is drawn.
#pragma once

#include "core/vector.h"
#include "gui/guiControl.h"
#include "math/mColor.h"

class GuiGraphCtrl : public GuiControl {
public:
    DECLARE_CONOBJECT(GuiGraphCtrl, GuiControl);

    static constexpr S32 PlotCount = 6;
    static constexpr U32 SampleCount = 200;

    enum GraphType { Point = 0, Polyline, Filled, Bar };

    struct GraphPlot {
        StringTableEntry variable = nullptr;
        S32 updateInterval = 0;
        U32 lastSampleTime = 0;
        ColorF color;
        // Newest first.
        Vector<F32> samples;
        F32 maximum = 1.0f;
        S32 graphType = Polyline;
    };

    GuiGraphCtrl();

    bool onWake() override;
    void render(const Point2I& offset, const RectI& updateRect) override;

    static bool isPlotId(S32 id) { return id >= 0 && id < PlotCount; }
    void addDatum(S32 plot, F32 value);
    GraphPlot& plot(S32 id) { return mPlots[id]; }
    const GraphPlot& plot(S32 id) const { return mPlots[id]; }
    void addAutoPlot(S32 plot, const char* variable, S32 interval);

private:
    void samplePlot(S32 id);
    void drawPlot(const GraphPlot& plot, const Point2I& offset) const;

    GraphPlot mPlots[PlotCount];
};
