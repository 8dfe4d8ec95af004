// What the scene graph asks of the terrain, the sky and anti-portals, which stand above it:
// each such object also derives from one of these, and the graph finds it when the object
// is attached.
#pragma once

#include "dgl/textureHandle.h"
#include "math/mBox.h"
#include "math/mPoint.h"
#include "platform/types.h"

class SceneObject;
class SceneRenderPass;

class SceneTerrain {
public:
    virtual ~SceneTerrain() = default;
    // The heightfield's lowest and highest values (height x 32).
    virtual void heightRange(U16& minimum, U16& maximum) const = 0;
    // The terrain's height under a world point; false off the terrain.
    virtual bool heightBelow(const Point3F& world, F32& height) const = 0;
    // Whether the terrain blocks the world segment.
    virtual bool segmentHitsTerrain(const Point3F& start, const Point3F& end) const = 0;
};

class SceneSky {
public:
    virtual ~SceneSky() = default;
    virtual TextureHandle environmentMap() const = 0;
    // The distance at which the world is fully fogged, as the mission set it.
    virtual F32 skyVisibleDistance() const = 0;
};

class SceneAntiPortal {
public:
    virtual ~SceneAntiPortal() = default;
    virtual void buildOcclusionVolume(const Point3F& camera) = 0;
    virtual bool occludes(SceneRenderPass* pass, SceneObject* object) = 0;
    void setActive(bool on) { mActive = on; }
    bool isActive() const { return mActive; }

private:
    bool mActive = false;
};
