// ShapeShadow: one shape's dynamic shadow for one light, and the global shadow detail that
// decides how far shadows reach, how finely they are drawn and how steeply they fall.
#pragma once

#include "platform/types.h"

class GBitmap;

// The shadow values derived from the shadow detail level (0..1).
struct ShadowDetail {
    F32 shadowLevel = 1.0f;
    F32 shadowSizeFactor = 1.0f;
    S32 shadowMaxDetail = 2;
    F32 shadowMinProjectedSize = 6.0f;
    F32 shadowDirectionPull = 0.0f;
    F32 shadowLengthCut = 0.0f;
};

extern ShadowDetail gShadowDetail;

// Derives every shadow detail value from the level, taken as given (callers clamp it).
void setShadowDetail(F32 level);

// One row of a shadow detail table; a generic row draws the shared blob instead.
struct ShadowDetailRow {
    F32 minProjectedSize;
    U32 updateIntervalMs;
    U32 textureSize;
    bool blur;
    bool generic;
};

class ShapeShadow {
public:
    static constexpr U32 DetailTableCount = 7;
    static constexpr U32 DetailRowCount = 4;
    static constexpr F32 genericShadowScale = 0.4f;
    static constexpr U32 GenericTextureSize = 32;

    // The first row of the table (clamped into 0..6) whose minimum the projected size
    // reaches; the last row for anything smaller.
    static const ShadowDetailRow& detailRow(S32 table, F32 projectedSize);
    // The pull towards a steep shadow and the cut of its length at a camera distance,
    // interpolated in the distance table and held past its ends.
    static void distanceFactors(F32 distance, F32& pull, F32& lengthCut);
    // The shared blob: a 32 x 32 luminance bitmap, brightest at the centre, 0 outside a
    // circle of radius 16; the caller owns it.
    static GBitmap* buildGenericBitmap();

    // Refresh flags, set by the owning shape: a shadow whose shape does not move keeps its
    // polygons, one whose shape does not animate keeps its texture.
    bool movementFrozen = false;
    bool animationFrozen = false;
    // The shape's datablock draws a generic blob at the current shadow level.
    bool beyondLevel = false;
};
