// The two colours the shape tests paint their meshes in and look for in the frame.
#pragma once

#include "math/mColor.h"

inline const ColorI Red(255, 0, 0);
inline const ColorI Blue(0, 0, 255);
