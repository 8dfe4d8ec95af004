// The shape layer's start-up and shutdown calls.
#include "ts/tsShapeInstance.h"

#include "core/log.h"

void TSShapeInstance::registerPreferences() {
    Con::logDebugIn(Con::LogSystem::Initialization, "TSShapeInstance::registerPreferences");
}

void TSShapeInstance::releaseSharedTexture() {
    Con::logDebugIn(Con::LogSystem::Initialization, "TSShapeInstance::releaseSharedTexture");
}
