// Closing the internet radio.
#include "audio/fmodRadio.h"

#include "core/log.h"

void fmodShutdown() {
    Con::logDebugIn(Con::LogSystem::Initialization, "fmodShutdown");
}
