// LightingProperties: the defaults of a new scene object's lighting record.
#include "lighting/lightingProperties.h"

LightingProperties::LightingProperties()
    : customAmbientLighting(0.0f, 0.0f, 0.0f, 1.0f),
      customAmbientLightingWhenOff(0.0f, 0.0f, 0.0f, 1.0f) {}
