// Mark-up speed: stripping and laying out a 64 KB text dense with tags (styles, colours,
// links, bitmaps that are not there, tabs and line ends).
#include "textureWorld.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "core/resManager.h"
#include "dgl/gFont.h"
#include "gui/guiMLTags.h"
#include "gui/guiMLTextCtrl.h"
#include "platform/platformFont.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Only whole pieces are added, so the text stops at or just under 65,536 bytes and never ends
// inside a tag.
std::string tagDenseText() {
    const std::string piece = "<spush><color:ff8000>word <b>bold</b> <a:tip hi:http://x.y>link</a>"
                              "<spop> http://a.b/c <shadow:1:1><tip:t>x<bitmap:none:1:top>\t"
                              "<font:Arial:12>y<just:center><tag:1>z<br>\n";
    std::string text;
    while (text.size() + piece.size() <= 65536) {
        text += piece;
    }
    return text;
}

void BM_StripTagDenseText(benchmark::State& state) {
    const std::string text = tagDenseText();
    // Allocated once outside the loop, so that the timing holds the stripping and no allocation of
    // the output.
    std::vector<char> out(text.size() + 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            MLTags::stripInto(MLTags::Text{text.data(), U32(text.size())}, true, out.data()));
    }
    state.SetBytesProcessed(state.iterations() * S64(text.size()));
}
BENCHMARK(BM_StripTagDenseText)->Unit(benchmark::kMicrosecond);

void BM_LayOutTagDenseText(benchmark::State& state) {
    // Checked before anything is created, so a skipped run leaves nothing to tear down.
    if (!textureWorldReady()) {
        state.SkipWithError("no GL context");
        return;
    }
    ResManager::get()->setCreateFunction(".gft", constructFont);
    initFontRasterizer();
    // The groups outlive this function, and the benchmark library may call it several times while
    // it settles on an iteration count, so they are made only when absent.
    if (!Sim::rootGroup()) {
        Sim::createStandardGroups();
    }
    // The profile is created before the control that names it, and the font cache folder is set
    // ahead of both.
    Con::evaluateScript("$GUI::fontCacheDirectory = \"cache/fonts\";"
                        "new GuiControlProfile(MarkupBenchProfile) { fontType = \"DejaVu Sans\"; };"
                        "new GuiMLTextCtrl(MarkupBenchText) { profile = MarkupBenchProfile; "
                        "extent = \"400 20\"; };",
                        false, nullptr);
    auto* control = dynamic_cast<GuiMLTextCtrl*>(Sim::lookupObject("MarkupBenchText"));
    // The cast gives null both when the script made no such object and when the name belongs to an
    // object of another class.
    if (!control) {
        state.SkipWithError("no mark-up control");
        return;
    }
    const std::string text = tagDenseText();
    // The text is set once, before timing starts, so each iteration lays out the same unchanged
    // text.
    control->setText(text.data(), U32(text.size()), true);
    for (auto _ : state) {
        control->layoutText();
    }
    state.SetBytesProcessed(state.iterations() * S64(text.size()));
    // The control goes before the profile it refers to, and both go before the fonts are purged
    // and the rasterizer shuts down.
    control->deleteSelf();
    Sim::lookupObject("MarkupBenchProfile")->deleteSelf();
    // The fonts' sheets are textures: they go while the texture manager is still there.
    ResManager::get()->purgeAll();
    shutdownFontRasterizer();
}
BENCHMARK(BM_LayOutTagDenseText)->Unit(benchmark::kMillisecond);

} // namespace
