// The effects pack's start and shutdown.
#include "spk/sparkwork.h"

#include "core/log.h"

void Sparkwork::init() {
    Con::logDebugIn(Con::LogSystem::Initialization, "Sparkwork::init");
}

void Sparkwork::shutdown() {
    Con::logDebugIn(Con::LogSystem::Initialization, "Sparkwork::shutdown");
}
