// RenderPassClock: the charges of the frame in progress, on the monotonic clock.
#include "dgl/renderPassClock.h"

#include "platform/glEntryTable.h"

#include <chrono>

namespace RenderPassClock {

bool finishPasses = false;

namespace {

using Clock = std::chrono::steady_clock;
constexpr U32 NoPass = PassCount;

struct FrameCharges {
    U32 current = NoPass;
    Clock::time_point mark;
    F64 frameMs[PassCount] = {};
    F32 lastMs[PassCount + 1] = {};
};

FrameCharges& charges() {
    static FrameCharges state;
    return state;
}

// Charges the pass in progress up to now and makes next the one in progress.
void switchTo(U32 next) {
    FrameCharges& state = charges();
    if (state.current == next) {
        return;
    }
    if (finishPasses && state.current != NoPass) {
        glFinish();
    }
    const Clock::time_point now = Clock::now();
    if (state.current != NoPass) {
        state.frameMs[state.current] +=
            std::chrono::duration<F64, std::milli>(now - state.mark).count();
    }
    state.current = next;
    state.mark = now;
}

} // namespace

Scope::Scope(Pass pass) : mPrevious(charges().current) {
    switchTo(pass);
}

Scope::~Scope() {
    switchTo(mPrevious);
}

void endFrame() {
    FrameCharges& state = charges();
    switchTo(NoPass);
    F64 total = 0.0;
    for (U32 pass = 0; pass < PassCount; ++pass) {
        state.lastMs[pass] = F32(state.frameMs[pass]);
        total += state.frameMs[pass];
        state.frameMs[pass] = 0.0;
    }
    state.lastMs[PassCount] = F32(total);
}

F32 lastFrameMs(U32 pass) {
    return pass <= PassCount ? charges().lastMs[pass] : 0.0f;
}

} // namespace RenderPassClock
