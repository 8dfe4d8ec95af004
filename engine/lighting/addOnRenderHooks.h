// The lighting add-on's GL set-ups that the shape mesh renderer calls: the doubled texture
// combine of the base unit, its reset, and the colour of each material, where
// self-illuminated materials follow the scene's sun colour when the object asks for it.
#pragma once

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
