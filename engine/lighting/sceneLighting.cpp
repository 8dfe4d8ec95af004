// The request of a lighting run.
#include "lighting/sceneLighting.h"

#include "core/log.h"

bool SceneLighting::smLighting = false;

bool SceneLighting::lightScene(const char* callback, U32 flags) {
    Con::logDebugIn(Con::LogSystem::Render, "SceneLighting::lightScene(%s, %u)",
                    callback ? callback : "", flags);
    return false;
}
