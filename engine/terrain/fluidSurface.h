// FluidSurface: the liquid surface of one water block, a rectangle on the terrain's 8-unit
// grid that repeats every 2048 units like the terrain. Its coverage (which 32- or 64-unit
// blocks hold liquid) follows the terrain's shore; each frame it is tessellated from a quad
// tree of those blocks, full detail within 150 units of the eye, into one vertex and index
// buffer shared by every surface, which the drawing passes send to the GL. It works in
// terrain-relative coordinates: world x and y plus 1024.
#pragma once

#include "dgl/shaderManager.h"
#include "dgl/textureHandle.h"
#include "math/mColor.h"
#include "math/mPlane.h"
#include "math/mPoint.h"

#include <functional>
#include <vector>

class SceneRenderPass;

class FluidSurface {
public:
    // The nine textures, in the order setTextures takes them.
    enum Texture : U32 {
        SurfaceTexture,
        EnvMapOverTexture,
        EnvMapUnderTexture,
        ShoreTexture,
        DepthMapA,
        DepthMapB,
        SpecularMaskTexture,
        NormalMapTexture,
        ReflectionCubeMap,
        TextureCount,
    };

    // One vertex of the shared buffer (92 bytes).
    struct Vertex {
        Point3F position;
        F32 surface[2];
        F32 shore[2];
        ColorF color; // 1, 1, 1 and the reflection alpha
        F32 reflection[2];
        ColorF fog; // fog colour and the fog amount as alpha
        F32 depth[2];
        ColorF specular;
    };

    // What the block hands the surface besides its place and size.
    struct Settings {
        F32 surfaceHeight = 0.0f;
        F32 waveMagnitude = 1.0f;
        F32 surfaceOpacity = 0.75f;
        F32 reflectionIntensity = 0.4f;
        bool removeWetEdges = false;
        bool depthMask = true;
        F32 surfaceRepeats = 50.0f;
        F32 shoreRepeats = 60.0f;
        F32 parallax = 0.5f;
        F32 flowAngle = 0.0f;
        F32 flowRate = 0.0f;
        F32 distortionScale = 0.1f;
        F32 distortionMagnitude = 0.05f;
        F32 distortionTime = 0.5f;
        ColorF specularColor = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
        F32 specularPower = 6.0f;
        bool specularOn = true;
    };

    typedef std::function<F32(F32 distance, F32 heightDifference)> FogCallback;

    static constexpr U32 MaskBytes = 172;
    static constexpr U32 MaxBlocks = 32;
    // 16-bit indices: one tessellation holds at most this many vertices.
    static constexpr U32 MaxVertices = 65536;

    FluidSurface();
    ~FluidSurface();
    FluidSurface(const FluidSurface&) = delete;
    FluidSurface& operator=(const FluidSurface&) = delete;

    // Snaps the place (x, y, surface coordinates) and size to the grid and hands them back,
    // then rebuilds the coverage.
    void setup(F32& x, F32& y, F32& width, F32& height, const Settings& settings);
    // 256 x 256 raw terrain heights (value / 32 is the height), kept by the caller; null for
    // none. Rebuilds the coverage.
    void setTerrainHeights(const U16* heights);
    bool hasTerrainHeights() const { return mTerrainHeights != nullptr; }
    void setTextures(const TextureHandle textures[TextureCount]);
    const TextureHandle& texture(Texture which) const { return mTextures[which]; }
    void setEyePosition(const Point3F& eye) { mEye = eye; }
    // The first five planes are pushed out by half the wave magnitude.
    void setFrustumPlanes(const Plane3F planes[6]);
    void setFog(const ColorF& color, F32 farDistance);
    void setFogCallback(FogCallback callback) { mFogCallback = std::move(callback); }

    // Whether the block under the point (surface coordinates) holds liquid.
    bool isWaterAt(F32 x, F32 y) const;

    // Seconds since the surface was made, from the system's millisecond clock.
    void updateTime();
    void setTime(F32 seconds) { mTime = seconds; }
    F32 time() const { return mTime; }
    // Tessellates for this frame into the shared buffers; whether the eye is under the
    // surface.
    bool runQuadTree();
    // The specular colour of every indexed vertex from the sun's direction.
    void computeSpecular();

    // ---- Drawing (fluidRender.cpp, fluidShader.cpp) ----
    // The fixed-function passes; sets whether the eye is under the surface.
    void renderFixed(bool& eyeUnder, SceneRenderPass* pass);
    // One draw per pass of the effect; sets whether the eye is under the surface.
    void renderShader(bool& eyeUnder, ShaderManager::ShaderEffect* effect, SceneRenderPass* pass);
    // The texture drift of this frame, also stored while the depth mask is on.
    Point2F computeDrift();

    void toggleWireFrame() { mWireFrame = !mWireFrame; }
    bool wireFrame() const { return mWireFrame; }

    // ---- State ----
    S32 originX() const { return mOriginX; }
    S32 originY() const { return mOriginY; }
    S32 sizeX() const { return mSizeX; }
    S32 sizeY() const { return mSizeY; }
    S32 blocksX() const { return mBlocksX; }
    S32 blocksY() const { return mBlocksY; }
    bool isFine() const { return mFine; }
    const Settings& settings() const { return mSettings; }
    const Point2F& drift() const { return mDrift; }
    // Bit (x, y) of level 0..5 of the dry or the full mask.
    bool dryBit(U32 level, U32 x, U32 y) const { return maskBit(mDry, level, x, y); }
    bool fullBit(U32 level, U32 x, U32 y) const { return maskBit(mFull, level, x, y); }

    // The shared buffers, holding the last tessellation.
    static const std::vector<Vertex>& vertices() { return smVertices; }
    static const std::vector<U16>& indices() { return smIndices; }

private:
    struct Node {
        S32 level;
        S32 blockX, blockY;
        F32 x0, y0, size;
        U32 outcodes[4];
    };

    // Places, sizes, heights and the eye come from the network, the mission and the
    // camera, and may lie anywhere: each is held to +-2^30 before it becomes a whole number
    // (truncated; not-a-number gives 0).
    static S32 boundedWhole(F32 value);
    static bool maskBit(const U8* mask, U32 level, U32 x, U32 y);
    static void setMaskBit(U8* mask, U32 level, U32 x, U32 y, bool on);
    void buildCoverage();
    void buildMaskPyramid();
    F32 waveAt(F32 x, F32 y) const;
    U32 frustumOutcode(const Point3F& point) const;
    bool dryAt(const Node& node) const;
    bool fullAt(const Node& node) const;
    void processNode(const Node& node);
    void emitNode(const Node& node);
    void emitBlock(F32 x0, F32 y0, const F32 distances[4], const F32 weights[4]);
    void emitFullBlock(F32 x0, F32 y0, const F32 distances[4], bool morph, const F32 weights[4]);
    void emitTransitionBlock(F32 x0, F32 y0, const F32 distances[4], const F32 weights[4]);
    void emitCoarseBlock(F32 x0, F32 y0, const F32 distances[4]);
    F32 eyeDistance(F32 x, F32 y) const;
    // A vertex at (x, y), its eye distance given; its index in the shared buffer.
    U32 addVertex(F32 x, F32 y, F32 distance);
    void computeVertex(Vertex& vertex, F32 x, F32 y, F32 distance) const;
    // Blends the three inner vertices of an edge towards its straight line.
    void morphEdge(U32 start, const U32 inner[3], U32 end, F32 startWeight, F32 endWeight);
    // Room for this many more vertices under the 16-bit index limit.
    bool hasRoomFor(U32 count) const;
    void addTriangle(U32 a, U32 b, U32 c);

    S32 mOriginX = 0, mOriginY = 0; // in 8-unit squares
    S32 mSizeX = 0, mSizeY = 0;     // in squares
    F32 mInverseWidth = 0.0f, mInverseHeight = 0.0f;
    S32 mBlocksX = 0, mBlocksY = 0;
    bool mFine = true;
    F32 mBlockOffsets[5] = {0.0f, 8.0f, 16.0f, 24.0f, 32.0f};
    Settings mSettings;
    F32 mQuarterWave = 0.25f;
    Plane3F mPlanes[6];
    Point3F mEye;
    F32 mEyeHeightDifference = 0.0f;
    bool mEyeUnder = false;
    F32 mTime = 0.0f;
    U32 mStartMs = 0;
    ColorF mFogColor = ColorF(0.0f, 0.0f, 0.0f, 1.0f);
    F32 mFogFar = 0.0f;
    const U16* mTerrainHeights = nullptr;
    Point2F mDrift;
    TextureHandle mTextures[TextureCount];
    bool mWireFrame = false;
    U8 mDry[MaskBytes] = {};
    U8 mFull[MaskBytes] = {};
    FogCallback mFogCallback;

    static std::vector<Vertex> smVertices;
    static std::vector<U16> smIndices;
    static U32 smInstances;
};
