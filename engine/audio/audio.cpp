// Opening and closing the audio layer.
#include "audio/audio.h"

#include "core/log.h"

void audioStartup() {
    Con::logDebugIn(Con::LogSystem::Initialization, "audioStartup");
}

void audioShutdown() {
    Con::logDebugIn(Con::LogSystem::Initialization, "audioShutdown");
}
