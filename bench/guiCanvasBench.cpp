// Canvas speed on Mesa: one whole frame (pre-render pass, drawing, presenting) of a content
// control holding 1,000 filled and bordered controls, ten windows of a hundred each.
#include "textureWorld.h"

#include "console/sim.h"
#include "console/simGroup.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "dgl/gFont.h"
#include "gui/guiCanvas.h"
#include "platform/glEntryTable.h"
#include "platform/platformFont.h"
#include "platform/scratchBlock.h"

#include <benchmark/benchmark.h>

namespace {

constexpr U32 Windows = 10;
constexpr U32 ControlsPerWindow = 100;

// The canvas and its tree on top of the texture world; they go before it, taking their
// profiles' fonts with them.
class CanvasWorld {
public:
    // The font create function and the rasterizer are in place before the profile that names a
    // font is added. The profile's fields are filled before addToSimNamed, and the content goes to
    // the canvas only if every registration succeeded.
    CanvasWorld() : mReady(textureWorldReady()) {
        if (!mReady) {
            return;
        }
        ResManager::get()->setCreateFunction(".gft", constructFont);
        initFontRasterizer();
        ScratchBlock::create();
        if (!Sim::rootGroup()) {
            Sim::createStandardGroups();
        }
        mProfile = new GuiControlProfile;
        mProfile->opaque = true;
        mProfile->border = 1;
        mProfile->fontType = StringTable::global()->intern("DejaVu Sans", false);
        mReady = mProfile->addToSimNamed("GuiDefaultProfile");
        mCanvas = new GuiCanvas;
        mReady = mReady && mCanvas->addToSim();
        if (mReady) {
            mCanvas->setContent(buildContent());
        }
    }
    // Takes things down in the reverse order of use: the canvas, the profile, the cached
    // resources, and last the rasterizer that fonts rely on. The null checks cover a constructor
    // that returned early.
    ~CanvasWorld() {
        if (mCanvas) {
            mCanvas->deleteSelf();
        }
        if (mProfile) {
            mProfile->deleteSelf();
        }
        if (ResManager* manager = ResManager::get()) {
            manager->purgeAll();
        }
        shutdownFontRasterizer();
    }
    bool ready() const { return mReady; }
    GuiCanvas* canvas() const { return mCanvas; }

private:
    static GuiControl* newControl(const RectI& bounds) {
        auto* control = new GuiControl;
        control->addToSim();
        control->resize(bounds.point, bounds.extent);
        return control;
    }
    // Ten windows of 64 x 120 in five columns and two rows tile the 320 x 240 content exactly.
    // Window 7, for example, is in column 2 and row 1, at (128, 120).
    static GuiControl* buildContent() {
        GuiControl* content = newControl(RectI(0, 0, 320, 240));
        for (U32 w = 0; w < Windows; ++w) {
            GuiControl* window = newControl(RectI(S32(w % 5) * 64, S32(w / 5) * 120, 64, 120));
            for (U32 i = 0; i < ControlsPerWindow; ++i) {
                // Positions are relative to the window: control 37 is in column 7 and row 3, at
                // (42, 36). Being 8 wide at a step of 6, neighbours overlap by 2, and the last
                // column ends at 62, inside the window's 64.
                window->addObject(newControl(RectI(S32(i % 10) * 6, S32(i / 10) * 12, 8, 10)));
            }
            content->addObject(window);
        }
        return content;
    }

    bool mReady;
    GuiControlProfile* mProfile = nullptr;
    GuiCanvas* mCanvas = nullptr;
};

CanvasWorld& world() {
    static CanvasWorld instance;
    return instance;
}

void BM_CanvasFrameOfThousandControls(benchmark::State& state) {
    if (!world().ready()) {
        state.SkipWithError("no GL context");
        return;
    }
    GuiCanvas* canvas = world().canvas();
    for (auto _ : state) {
        canvas->renderScreen(false);
        glFinish();
    }
    // Counts only the innermost controls, 1,000 a frame; the ten windows and the content control
    // are drawn as well but left out of the rate.
    state.SetItemsProcessed(state.iterations() * Windows * ControlsPerWindow);
}
BENCHMARK(BM_CanvasFrameOfThousandControls)->Unit(benchmark::kMillisecond);

} // namespace
