// The lighting add-on's GL set-ups that the shape, interior and terrain renderers and the
// volume light call: the doubled texture combines and their resets, the colour of each
// shape material (self-illuminated ones follow the scene's sun colour when the object asks),
// the terrain's grey-interpolated detail blend, and the colour-graded slabs of light shafts.
#pragma once

#include "math/mColor.h"
#include "math/mPoint.h"
#include "platform/types.h"

// The material flag of self-illuminated materials.
constexpr U32 SelfIlluminatedMaterialFlag = 0x20;

// Self-illuminated: with adaptive self-illumination GL lighting off and the recorded sun
// colour, else white, both with alpha. Others: (0.5, 0.5, 0.5, alpha) unless lit, which
// the doubled combine brings back to the plain texture.
void applySelfIllumination(U32 materialFlags, bool lit, F32 alpha);
// The active unit back to GL_REPLACE at scale 1, when multitexturing is usable.
void resetTextureCombine();
// The active unit: colour = texture x previous x 2, alpha = texture x previous.
void setupOverbrightModulate();

// The active unit back to scale 1, leaving its mode.
void resetTextureRgbScale();
// The active unit: colour = texture x previous x 2 (alpha left as it is); the doubled
// modulate every add-on combine of a texture over what the units before it made shares.
void setupDoubledModulate();
// The terrain's doubled modulate.
void setupTerrainModulate2x();
// The active unit: the texture interpolated toward grey (0.5) by the primary colour's alpha,
// at scale 1, blended onto the frame as dst x src x 2 so grey leaves the frame unchanged.
void setupTerrainDetailBlend();

// A light shaft's slab across x at extent.x: two quads from the foot line (y from -extent.y
// to extent.y, z = 0) to the tail points, foot colour at the light end and tail colour at
// the far end; s is texCoord, t runs 0..0.5 and 0.5..1. tail1 and tail2 are the far ends of
// (extent.x, -extent.y) and (extent.x, extent.y). drawShaftSlabY is the same across y at
// extent.y, with t fixed and s running 0..1.
void drawShaftSlabX(const Point2F& extent, const Point3F& tail1, const Point3F& tail2,
                    const ColorF& footColour, const ColorF& tailColour, F32 texCoord);
void drawShaftSlabY(const Point2F& extent, const Point3F& tail1, const Point3F& tail2,
                    const ColorF& footColour, const ColorF& tailColour, F32 texCoord);
