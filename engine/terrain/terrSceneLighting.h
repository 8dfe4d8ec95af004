// The mission lighting of a terrain block: the sun's sweep over the heightfield with the
// shadows of interiors and static shapes (the stock stage), the add-on's static lights over
// its 512 x 512 light map (kvTerrainLightMap, TerrainLightPass), and the packing of both
// into the block's 16-bit light map.
#pragma once

#include "lighting/sceneLighting.h"
#include "lighting/staticLightMaps.h"
#include "lighting/stockLighting.h"

#include <memory>
#include <vector>

class TerrainBlock;

// The add-on's static lights on the terrain's light-map texels.
class kvTerrainLightMap : public kvLightMap {
public:
    explicit kvTerrainLightMap(TerrainBlock* block);

    // Lights the texels within the light's range (never column and row 511 directly).
    void processLight(LightDescription* light) override;

    TerrainBlock* block;
    F32 texelSize = 1.0f;
};

class TerrainLightPass {
public:
    void addLight(LightDescription* light) { mLights.pushBack(light); }
    // Lights the terrain with one taken light into a 512 x 512 map and adds its filtered
    // colours into out.
    void light(TerrainBlock* block, LightDescription* light, ColorF* out);
    U32 lightCount() const { return mLights.size(); }

private:
    ::Vector<LightDescription*> mLights;
};

class SceneLighting::TerrainProxy : public SceneLighting::ObjectProxy, public StockOccluderSource {
public:
    static constexpr U32 SquareSide = 256;

    explicit TerrainProxy(SceneObject* object);

    bool loadResources() override { return true; }
    void init() override;
    bool prepareLight(LightDescription* light) override;
    void light(LightDescription* light) override;
    void finishLight(bool lastLight) override;
    U32 resourceCRC() override;

    // The block's triangles facing the light in the squares inside the region.
    void insertOccludersInRegion(ShadowVolumeTree& tree, const std::vector<Plane3F>& region,
                                 const LightDescription& light) override;
    // Marks the squares inside the region in shadowSquares; how many were newly marked.
    U32 markSquaresInRegion(const std::vector<Plane3F>& region);
    bool squareMarked(U32 x, U32 y) const;

    TerrainBlock* block() const;
    const std::vector<ColorF>& stockColours() const { return mStockColours; }
    const std::vector<ColorF>& addOnColours() const { return mAddOnColours; }

    // Makes scene lighting create these proxies for terrain blocks, and scene objects
    // sample the terrain light map; called at game start.
    static void install();

    // The sun's sweep with the shadows of the other objects lit with it.
    void lightWithSun(LightDescription* light, const ::Vector<ObjectProxy*>& current);

private:
    // Calls visit for each square (x, y) whose column of height lies in the region.
    template <typename Visit>
    void visitSquaresInRegion(const std::vector<Plane3F>& region, Visit visit) const;
    F32 texelLitFraction(U32 texelX, U32 texelY, const LightDescription& light);

    std::vector<ColorF> mStockColours;
    std::vector<ColorF> mAddOnColours;
    std::vector<U8> mShadowSquares;
    TerrainLightPass mPass;
    std::unique_ptr<ShadowVolumeTree> mTree;
};
