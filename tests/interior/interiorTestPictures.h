// Pictures the interior tests write as the textures of their buildings.
#pragma once

#include "math/mColor.h"
#include "platform/types.h"

#include <string>

// Writes a PNG of one colour (with an alpha channel when the colour is not opaque) and
// makes the resource manager know it.
void writeSolidPng(const std::string& path, U32 width, U32 height, const ColorI& color);
