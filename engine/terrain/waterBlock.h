// WaterBlock: the scene object of a body of liquid, a box whose top face (z = 1 in object
// space, scaled by the object's scale) is the surface. So far it places itself in the world
// and answers its surface height, its liquid's kind, density and viscosity and the
// reflection settings; its liquid surface, drawing and network state are still to come.
#pragma once

#include "dgl/textureHandle.h"
#include "sim/sceneObject.h"

class WaterBlock : public SceneObject {
public:
    DECLARE_CONOBJECT(WaterBlock, SceneObject);
    // Binds "$pref::Water::RenderSpecular" and "$pref::Water::DynamicReflections".
    static void registerGlobals();
    // The "Fluid" group: liquidType, density, viscosity.
    static void registerFields();

    WaterBlock();

    bool onAdd() override;
    void onRemove() override;
    // A ray meets the block where it enters its box.
    bool testRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override {
        return testRayBox(start, end, info);
    }

    // World z of the surface: the transform's z plus the scale's.
    F32 getSurfaceHeight() const;
    // 0 to 3 water, 4 to 6 lava, 7 quicksand.
    S32 liquidType() const { return mLiquidType; }
    bool isWater() const { return mLiquidType >= 0 && mLiquidType <= 3; }
    // The world point lies in the block's box (its upper faces excluded).
    bool containsPoint(const Point3F& point) const;
    F32 density() const { return mDensity; }
    F32 viscosity() const { return mViscosity; }

    // Shader effects are enabled and "$pref::Water::DynamicReflections" is set.
    static bool dynamicReflectionsActive();

    static bool smRenderSpecular;
    static bool smDynamicReflections;
    // Set by the liquid renderer when it finds the camera under a block's surface, with that
    // block's liquid type; the game view reads and clears them each frame.
    static bool smCameraInLiquid;
    static S32 smCameraLiquidType;
    // The two submerge textures every water block shares; empty until a block loads them.
    static TextureHandle smSubmergeTextures[2];

private:
    S32 mLiquidType = 1;
    F32 mDensity = 1.0f;
    F32 mViscosity = 15.0f;
};
