// The shape viewer tool's script variables.
#pragma once

// Binds "showForwardAction" and the other shape-viewer variables (game start).
void registerShapeViewerVariables();
