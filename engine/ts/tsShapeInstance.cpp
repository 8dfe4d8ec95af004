// The shape layer's settings, start-up and shutdown calls.
#include "ts/tsShapeInstance.h"

#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "core/log.h"
#include "ts/tsMesh.h"

S32 TSShapeInstance::smSkipLoadDLs = 0;

void TSShapeInstance::registerPreferences() {
    Con::logDebugIn(Con::LogSystem::Initialization, "TSShapeInstance::registerPreferences");
    Con::bindNativeVariable("$pref::TS::skipLoadDLs", TypeS32, &smSkipLoadDLs);
    Con::bindNativeVariable("$pref::TS::UseTriangles", TypeBool, &TSMesh::smUseTriangles);
}

void TSShapeInstance::releaseSharedTexture() {
    Con::logDebugIn(Con::LogSystem::Initialization, "TSShapeInstance::releaseSharedTexture");
}
