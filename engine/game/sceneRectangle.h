// What occluders and zone boxes share: their unit rectangle in the x-z plane (corners P0,
// P1, P2 and P1 + P2 - P0, object box (0, -1, 0) to (1, 0, 1)), the placement block of
// their ghost updates, and the translucent red rectangle they show while the world editor
// is active or the interior render mode is 1, 7 or 17.
#pragma once

#include "math/mBox.h"
#include "math/mPoint.h"
#include "platform/types.h"

class BitStream;
class SceneObject;
class SceneRenderImage;
class SceneRenderPass;

namespace SceneRectangle {

constexpr U32 PlacementMask = 0x20;
constexpr U32 NextFreeMask = 0x40;

extern const Point3F Corners[3];
const Box3F& objectBox();

// A flag for the placement bit, then the transform and the scale.
void packPlacement(SceneObject* object, U32 mask, BitStream* stream);
// Reads them and applies the scale, then the transform; false for a cut block.
bool unpackPlacement(SceneObject* object, BitStream* stream);
// Whether the rectangle shows at all.
bool isShown();
// One translucent image with its sort point.
void queueImage(SceneObject* object, SceneRenderPass* pass);
void draw(SceneObject* object, SceneRenderPass* pass);

} // namespace SceneRectangle
