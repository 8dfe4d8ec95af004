// The plain colours the drawing tests paint with and look for in the window's pixels.
#pragma once

#include "math/mColor.h"

inline const ColorI Black(0, 0, 0, 255);
inline const ColorI White(255, 255, 255, 255);
inline const ColorI Red(255, 0, 0, 255);
inline const ColorI Green(0, 255, 0, 255);
inline const ColorI Blue(0, 0, 255, 255);
inline const ColorI Yellow(255, 255, 0, 255);
