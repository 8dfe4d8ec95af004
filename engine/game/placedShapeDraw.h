// The drawing and ray test of a shape instance that a scene object places with its render
// transform and scale (static mission shapes, client models): the detail for the distance
// through the render-quality manager, an opaque and a translucent image, each drawing only
// its own meshes with the object's lights and the fog of the distance.
#pragma once

#include "platform/types.h"

class SceneObject;
class SceneRenderImage;
class SceneRenderPass;
class ShapeInstanceDetail;
class TSShapeInstance;
struct Point3F;
struct RayHitInfo;

namespace PlacedShapeDraw {

// Nothing when the scene fogs the object out at its distance or no detail is chosen; the
// images carry sortKey.
void queueImages(SceneObject* object, ShapeInstanceDetail& detail, SceneRenderPass* pass,
                 U32 sortKey);
// Nothing when the render-quality manager declines the shape this frame.
void drawImage(SceneObject* object, ShapeInstanceDetail& detail, SceneRenderPass* pass,
               SceneRenderImage* image);
// The nearest hit on the details that are not -1, each brought up to date first; the
// normal in world space.
bool rayTestDetails(SceneObject* object, TSShapeInstance* instance, const S32* details,
                    U32 count, const Point3F& start, const Point3F& end, RayHitInfo* info);

} // namespace PlacedShapeDraw
