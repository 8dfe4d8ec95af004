// The media producer's stop.
#include "game/av/avProducer.h"

#include "core/log.h"

void AVProducer::shutdown() {
    Con::logDebugIn(Con::LogSystem::Initialization, "AVProducer::shutdown");
}
