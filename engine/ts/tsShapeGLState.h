// The GL state that drawing shapes leaves behind, reset once their meshes are drawn.
#pragma once

// Turns off texturing, blending, culling and the vertex arrays, lets depth be written
// again, and clears texture unit 1 (its coordinate generation and texture matrix), leaving
// unit 0 selected and the model-view matrix current.
void restoreShapeGLState();
