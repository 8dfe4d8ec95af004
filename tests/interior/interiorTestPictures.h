// Pictures the interior tests write as the textures of their buildings.
#pragma once

#include "math/mColor.h"
#include "platform/types.h"

#include <string>

// Writes a PNG of one colour (with an alpha channel when the colour is not opaque) and
// makes the resource manager know it.
void writeSolidPng(const std::string& path, U32 width, U32 height, const ColorI& color);
// Writes a square PNG white inside a circle two texels within its edges and black outside:
// a light's reach.
void writeFalloffPng(const std::string& path, U32 side);
