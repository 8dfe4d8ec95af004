// TerrainBlock: the networked scene object that puts one ".ter" terrain file into the world,
// centred on the origin: its height and normal queries, the empty squares (holes) sent to
// clients as runs, the material blender of its textures, the world editors' operations and
// the collision queries (terrCollision.cpp).
//
// Life: the server's onAdd loads the file, takes its checksum, joins the world and applies
// the mission's runs. A client ghost gets file name, checksum, textures and runs in its
// first update; its onAdd checks the local file against the checksum, loads the textures
// and the blender, then joins the world and applies the runs. Later updates carry only
// changed runs. The file handle is held until destruction.
#pragma once

#include "collision/convex.h"
#include "core/resManager.h"
#include "core/vector.h"
#include "dgl/textureHandle.h"
#include "math/mColor.h"
#include "math/mPoint.h"
#include "sceneGraph/sceneEnvironment.h"
#include "sim/sceneObject.h"
#include "terrain/terrFile.h"

#include <memory>
#include <string>

class GBitmap;
class MaterialBlender;

// The share (0..1) of a light-map texel that the sun reaches past other objects; asked once
// per texel a sweep lights.
typedef F32 (*TerrainLitFraction)(U32 texelX, U32 texelY, void* user);

class TerrainBlock : public SceneObject, public SceneTerrain {
public:
    DECLARE_CONOBJECT(TerrainBlock, SceneObject);

    static constexpr S32 DefaultSquareSize = 8;
    // Runs kept by packEmptySquares; more are not sent.
    static constexpr U32 MaxEmptyRunPairs = 100;
    // A received run count above this is a bad packet.
    static constexpr U32 MaxReceivedRuns = 32768;
    static constexpr U32 LightMapSize = 512;
    // Network mask bits.
    static constexpr U32 InitMask = 0x2;
    static constexpr U32 EmptySquaresMask = 0x8;
    // The vertex count of a block's vertex buffer.
    static constexpr U32 VertexBufferSize = 5225;
    static constexpr S32 VertexBufferFormat = 0x8702;

    TerrainBlock();
    ~TerrainBlock() override;

    static void registerFields();

    bool onAdd() override;
    void onRemove() override;
    U32 nextFreeMask() const override { return EmptySquaresMask << 1; }
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    void setTransform(const Matrix44F& transform) override;
    // One render image of sort type 1 per render state key; drawing goes to the terrain
    // renderer.
    bool queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32 startZone,
                           bool modifyBaseState) override;
    void renderImage(SceneRenderPass* pass, SceneRenderImage* image) override;

    // ---- Collision (terrCollision.cpp) ----
    void collectConvexes(const Box3F& query, Convex* convexList) override;
    bool emitPolygons(AbstractPolyList* list, const Box3F& box, const Point3F& sphereCenter,
                      F32 sphereRadius) override;
    SplitTreeNode* buildCollisionTree(ChunkAllocator* allocator, const Box3F& box) override;
    bool testRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override;
    // The ray cast with empty squares solid or not (the terrain editor makes them solid).
    bool castRayWithEmpties(const Point3F& start, const Point3F& end, RayHitInfo* info,
                            bool emptiesSolid);

    // ---- What the scene graph asks, in world space ----
    void heightRange(U16& minimum, U16& maximum) const override;
    bool heightBelow(const Point3F& world, F32& height) const override;
    bool segmentHitsTerrain(const Point3F& start, const Point3F& end) const override;

    // ---- Queries, in object space (x and y wrap every 256 squares) ----
    bool heightAt(const Point2F& point, F32* height) const;
    bool normalAt(const Point2F& point, Point3F* normal, bool normalize = true) const;
    bool normalAndHeightAt(const Point2F& point, Point3F* normal, F32* height,
                           bool normalize = true) const;
    // A new lock on the file's resource entry; the caller releases it. Null without a file.
    ResourceObject* fileResource() const;

    // ---- Editing (square or vertex indices, wrapped) ----
    void setHeight(S32 x, S32 y, F32 height);
    void setMaterialNames(U32 count, const char* const* names);
    S32 findOrAddMaterial(const char* name);
    void getMaterialAlphas(S32 x, S32 y, U8 alphas[TerrainFile::MaterialGroups]) const;
    void setMaterialAlphas(S32 x, S32 y, const U8 alphas[TerrainFile::MaterialGroups]);
    void rebuildHeightTree();
    void updateHeightTreeRegion(S32 x0, S32 y0, S32 x1, S32 y1);
    void updateMaterialFlagsRegion(S32 x0, S32 y0, S32 x1, S32 y1);
    void rebuildEmptyFlags();
    void rebuildDetailChunk(U32 chunkX, U32 chunkY);
    void packEmptySquares();
    bool unpackEmpties();
    // False when a material texture is missing (see buildMaterialBlender); missingTexture,
    // when given, receives the path of the first one.
    bool refreshMaterialTextures(std::string* missingTexture = nullptr);
    bool buildMaterialBlender(std::string* missingTexture = nullptr);
    // Writes the terrain file; written over the block's own file, the block takes its new
    // checksum.
    bool writeFile(const char* path);
    // Recomputes the whole light map from the sun, with the heightfield's shadows
    // (terrLighting.cpp).
    void buildLightMap(const ColorF& sunColor, const ColorF& ambient, const Point3F& direction);
    // Sweeps a sun light over the heightfield at level L (0..4: 2^(L+1) samples per square,
    // 4^L per texel), adding each sample's colour (ambient in shadow, else ambient plus the
    // sun by the angle and the texel's lit fraction) into its texel of sums (LightMapSize
    // squared). False, adding nothing, for a light straight up or down.
    bool sweepSunLight(const ColorF& sunColor, const ColorF& ambient, const Point3F& direction,
                       U32 level, ColorF* sums, TerrainLitFraction fraction, void* user) const;
    // "$pref::sceneLighting::terrainGenerateLevel" held to 0..4: 2^(L+1) samples per square.
    static U32 lightMapLevel();

    // ---- State ----
    TerrainFile* getFile() const { return mFile; }
    S32 getSquareSize() const { return squareSize; }
    StringTableEntry getTerrainFileName() const { return mTerrainFileName; }
    StringTableEntry getDetailTextureName() const { return mDetailTextureName; }
    StringTableEntry getBumpTextureName() const { return mBumpTextureName; }
    F32 getBumpScale() const { return bumpScale; }
    F32 getBumpOffset() const { return bumpOffset; }
    S32 getZeroBumpScale() const { return zeroBumpScale; }
    U32 getCRC() const { return mCRC; }
    MaterialBlender* getMaterialBlender() const { return mBlender.get(); }
    GBitmap* getLightMap() const { return mLightMap.get(); }
    const TextureHandle& getDetailTexture() const { return mDetailTexture; }
    const TextureHandle& getBumpTexture() const { return mBumpTexture; }
    const TextureHandle& getInvertedBumpTexture() const { return mInvertedBumpTexture; }
    const TextureHandle& getFalloffTexture() const { return mFalloffTexture; }
    const Vector<S32>& getEmptySquareRuns() const { return emptySquares; }
    S32 materialPropertyIndex(U32 slot) const { return mMaterialPropertyIndex[slot]; }
    // The GL vertex buffer the renderer fills, or -1 without one.
    S32 getVertexBuffer() const { return mVertexBuffer; }
    // Attaches a file directly (tests and the editors' new terrains); the block takes a
    // lock on entry.
    void setFile(ResourceObject* entry);

    // The process-wide ring of live terrain convexes.
    static Convex& convexRing();

private:
    friend class TerrainConvex;

    // The height of the triangle under a point; the Empty flag is not looked at.
    void surfaceAt(const Point2F& point, Point3F* normal, F32* height, bool normalize) const;
    bool isEmptySquareInTile(S32 x, S32 y) const;
    // The square size used by every query: the field once it is checked.
    F32 squareWidth() const { return F32(squareSize); }
    void checkSquareSize();
    void takeSavedChecksum(const char* path);
    static void reportMissingFile(const char* path);
    void writeRuns(BitStream* stream) const;
    bool readRuns(BitStream* stream, Vector<S32>& runs);
    void releaseClientResources();
    static void textureEvent(U32 eventCode, void* user);
    // A vertex buffer of VertexBufferSize vertices when the GL offers them.
    void allocateVertexBuffer();
    void freeVertexBuffer();
    // Deletes this block's convexes from the ring.
    void deleteConvexes();

    // ---- Fields ----
    StringTableEntry mTerrainFileName = nullptr;
    StringTableEntry mDetailTextureName = nullptr;
    StringTableEntry mBumpTextureName = nullptr;
    S32 squareSize = DefaultSquareSize;
    Vector<S32> emptySquares;
    F32 bumpScale = 1.0f;
    F32 bumpOffset = 0.01f;
    S32 zeroBumpScale = 8;

    ResourceHandle mFileHandle;
    TerrainFile* mFile = nullptr;
    U32 mCRC = 0;
    std::unique_ptr<MaterialBlender> mBlender;
    S32 mMaterialPropertyIndex[TerrainFile::MaterialGroups];
    TextureHandle mDetailTexture;
    TextureHandle mBumpTexture;
    TextureHandle mInvertedBumpTexture;
    TextureHandle mFalloffTexture;
    std::unique_ptr<GBitmap> mLightMap;
    S32 mTextureCallbackKey = -1;
    S32 mVertexBuffer = -1;
};
