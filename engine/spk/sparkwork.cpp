// The effects pack's start and shutdown, and its effect-id counter.
#include "spk/sparkwork.h"

#include "core/log.h"

namespace {
constexpr U16 LastEffectId = 0x3FFF;
U16 gLastEffectId = 0;
} // namespace

void Sparkwork::init() {
    Con::logDebugIn(Con::LogSystem::Initialization, "Sparkwork::init");
}

void Sparkwork::shutdown() {
    Con::logDebugIn(Con::LogSystem::Initialization, "Sparkwork::shutdown");
}

U16 Sparkwork::nextEffectId() {
    gLastEffectId = gLastEffectId >= LastEffectId ? 1 : U16(gLastEffectId + 1);
    return gLastEffectId;
}
