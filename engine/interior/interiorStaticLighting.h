// The lighting add-on's static light maps of a placed interior: one kvPlanarLightMap per
// surface samples the add-on's static lights over a grid of texel corners, with shadow rays
// against the static shadow casters and the interior itself, and adds the result into the
// placement's own light maps. InteriorLightPass spreads the surfaces of one placement over
// the lighting steps of its lights.
#pragma once

#include "core/vector.h"
#include "lighting/staticLightMaps.h"
#include "math/mBox.h"
#include "math/mPlane.h"
#include "math/mPoint.h"
#include "platform/types.h"

class GBitmap;
class Interior;
class InteriorInstance;
class SceneObject;
struct LightDescription;

// Object-space points and planes of a placement carried into the world (the plane's normal
// through the inverse scale), and world points back.
Point3F interiorPointToWorld(const SceneObject& object, const Point3F& point);
Plane3F interiorPlaneToWorld(const SceneObject& object, const Plane3F& plane);
Point3F worldPointToInterior(const SceneObject& object, const Point3F& point);

// The placement's own picture of a light map of a detail level (a copy of the interior's
// made on first use); null without one.
GBitmap* litLightMapPicture(InteriorInstance* instance, Interior& level, U32 mapIndex);

class kvPlanarLightMap : public kvLightMap {
public:
    struct Texel {
        F64 s = 0.0;
        F64 t = 0.0;
        Point3F position;
    };

    // Lays the grid of the surface; valid() tells whether it could be laid.
    kvPlanarLightMap(InteriorInstance* instance, Interior& level, U32 surfaceIndex);

    bool valid() const { return mValid; }
    // Whether the light, by its zones, gives diffuse and ambient light to the surface.
    void zoneShares(const LightDescription& light, bool& diffuse, bool& ambient) const;
    void processLight(LightDescription* light) override;
    // After the lights: the computed colours fill the quality profile's blocks and, when
    // something was lit, are added into the normal light map (and the alarm one when it
    // differs).
    void writeToLightMaps();

    U32 surfaceIndex;
    Point3F normal; // world space
    InteriorInstance* instance;
    Interior& interior;
    Plane3F worldPlane;
    Box3F surfaceBox;
    Vector<Texel> innerTexels;
    Vector<Texel> borderTexels;
    bool lit = false;

private:
    void buildTexels();
    // Whether the segment from the light to the texel is blocked.
    bool shadowed(const Point3F& from, const Point3F& to, bool inner);
    bool selfShadowed(const Point3F& from, const Point3F& to, bool inner);
    U32 sharedPoints(U32 otherSurface) const;

    bool mValid = false;
    S32 mPictureX = 0;
    S32 mPictureY = 0;
    U32 mStep = 1;
    Vector<U32> mOutline; // point indices of the surface
    // Surfaces sharing one point with the surface that shadowed an inner texel.
    Vector<U32> mRecordedNeighbours;
};

// The add-on's static lights of one placement, and its surfaces, lit a share per step.
class InteriorLightPass {
public:
    explicit InteriorLightPass(InteriorInstance* instance) : mInstance(instance) {}

    // Takes the light when its model can reach the placement's world box; the first taken
    // light also gathers every surface and the static shadow casters.
    void addLight(LightDescription* light);
    // Lights the next share of the surfaces with every taken light; the step of the last
    // taken light lights all that are left.
    void step(LightDescription* light);
    void lightSurface(U32 level, U32 surfaceIndex);

    U32 lightCount() const { return mLights.size(); }
    U32 surfaceCount() const { return U32(mSurfaces.size()); }
    U32 surfacesLit() const { return mNext; }

private:
    struct SurfaceRecord {
        U32 level = 0;
        U32 surface = 0;
        bool hasAlarmMap = false;
    };

    InteriorInstance* mInstance;
    ::Vector<LightDescription*> mLights;
    Vector<SurfaceRecord> mSurfaces;
    U32 mSurfacesPerStep = 0;
    U32 mNext = 0;
};
