// Chat views: 1,000 chat lines pushed into a vector watched by the plain view and by the
// mark-up view (each line wrapped and scanned, respectively appended with one layout).
#include "textureWorld.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "core/resManager.h"
#include "dgl/gFont.h"
#include "gui/guiMLMessageVectorCtrl.h"
#include "gui/guiMessageVectorCtrl.h"
#include "gui/messageVector.h"
#include "platform/platformFont.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr S32 ChatLines = 1000;

// The body shared by both chat benchmarks. viewClass is pasted into the script as the class to
// create, so it must be a console class name that the attach branches below know; everything else
// is the same for both views, which keeps their figures comparable.
void pushChat(benchmark::State& state, const char* viewClass) {
    if (!textureWorldReady()) {
        state.SkipWithError("no GL context");
        return;
    }
    ResManager::get()->setCreateFunction(".gft", constructFont);
    initFontRasterizer();
    if (!Sim::rootGroup()) {
        Sim::createStandardGroups();
    }
    Con::evaluateScript((std::string("$GUI::fontCacheDirectory = \"cache/fonts\";"
                                     "new GuiControlProfile(ChatBenchProfile) {"
                                     "fontType = \"DejaVu Sans\"; };"
                                     "new ") +
                         viewClass +
                         "(ChatBenchView) { profile = ChatBenchProfile; extent = \"300 20\";"
                         "allowedMatches[0] = \"http\"; };")
                            .c_str(),
                        false, nullptr);
    // Looked up as the common base class, since waking, sleeping and deleting are the same for
    // either view.
    auto* view = dynamic_cast<GuiControl*>(Sim::lookupObject("ChatBenchView"));
    if (!view) {
        state.SkipWithError("no view");
        return;
    }
    view->awaken();
    const std::string line = "<color:ff8000>Someone:<spop> have you seen http://example.org/a "
                             "and the new place by the lake? it is a long way round";
    for (auto _ : state) {
        // A new vector for each iteration, so every pass starts from no lines instead of growing
        // the previous chat. It is attached while still empty, which makes the view take in the
        // 1,000 lines one at a time as they are pushed.
        MessageVector vector;
        // The attach calls are made on the concrete classes, so the view is cast to find which one
        // the script created.
        if (auto* plain = dynamic_cast<GuiMessageVectorCtrl*>(view)) {
            plain->attach(&vector);
        } else if (auto* marked = dynamic_cast<GuiMLMessageVectorCtrl*>(view)) {
            marked->attach(&vector);
        }
        for (S32 i = 0; i < ChatLines; ++i) {
            vector.pushBackLine(line.c_str(), i, 0);
        }
    }
    // Counts lines and not passes: 20 iterations report 20,000 items.
    state.SetItemsProcessed(state.iterations() * ChatLines);
    // Undoes the setup in reverse: the view sleeps and goes first, then its profile, then the
    // cached fonts, and the rasterizer last.
    view->sleep();
    view->deleteSelf();
    Sim::lookupObject("ChatBenchProfile")->deleteSelf();
    ResManager::get()->purgeAll();
    shutdownFontRasterizer();
}

void BM_ChatIntoPlainView(benchmark::State& state) {
    pushChat(state, "GuiMessageVectorCtrl");
}
BENCHMARK(BM_ChatIntoPlainView)->Unit(benchmark::kMillisecond);

void BM_ChatIntoMarkupView(benchmark::State& state) {
    pushChat(state, "GuiMLMessageVectorCtrl");
}
BENCHMARK(BM_ChatIntoMarkupView)->Unit(benchmark::kMillisecond);

} // namespace
