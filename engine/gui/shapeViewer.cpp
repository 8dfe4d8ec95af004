// Registration of the shape viewer's variables.
#include "gui/shapeViewer.h"

#include "core/log.h"

void registerShapeViewerVariables() {
    Con::logDebugIn(Con::LogSystem::Initialization, "registerShapeViewerVariables");
}
