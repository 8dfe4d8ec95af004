// SceneRenderImage: one queued draw of a scene object in a render pass. Objects derive their
// own image kinds (shape, interior, sub-object images); the pass owns queued images and
// deletes them through the virtual destructor.
#pragma once

#include "math/mPlane.h"
#include "math/mPoint.h"
#include "platform/types.h"

class SceneObject;

struct SceneRenderImage {
    // Which list an image goes to: opaque images of every type sort by type, then texture;
    // translucent ones by their type.
    enum SortType : S32 {
        Sky = 0,
        Terrain = 1,
        Normal = 2,
        Point = 3,     // translucent, sorted by distance of poly[0]
        Plane = 4,     // translucent, a plane and four corners through the BSP
        EndSort = 5,   // lights, decal projectors, selection markers
        BeginSort = 6, // water, decals
        Precipitation = 7,
    };

    SceneRenderImage() = default;
    virtual ~SceneRenderImage() = default;

    SceneObject* obj = nullptr;
    bool isTranslucent = false;
    bool drawFirstOnTie = false;
    bool isSelectionMarker = false;
    S32 sortType = Normal;
    Plane3F plane = Plane3F(0.0f, 0.0f, 0.0f, 0.0f);
    Point3F poly[4];
    F32 planeDistance = 0.0f;
    F32 pointDistanceSq = 0.0f;
    U32 textureKey = 0;
    // The next point image of a BSP leaf.
    SceneRenderImage* nextInLeaf = nullptr;
};
