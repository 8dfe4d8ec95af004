// The shape instances' part of the lighting add-on's shadows (lighting/shapeShadow.h).
#pragma once

// Installs the shapes' mask renderer into the shadows; called at game start.
void installShadowMaskRenderer();
