// TerrainRenderer: draws one terrain block for one render pass. The block's heightfield
// repeats without end; every repetition (tile) inside the far distance is walked down its
// grid-block tree, culled against the frustum and the far distance, textured from the
// texture cache and cut into 4 x 4-square chunks with their own level of detail and
// crack-free seams. Chunks are drawn texture by texture in batches through vertex arrays,
// with the emboss, fog, detail and dynamic-light passes. Each frame's state lives in the
// renderer object made for it; the console variables and the texture cache are the
// program's. Main thread only.
//
// Every per-frame record (corners, edges, chunks, the vertex and primitive arrays, light
// triangles) comes from the scratch block: the frame reads the top first and restores it at
// the end. The batch arrays are taken first; when a later take fails the frame stops adding
// chunks and light triangles, draws what it holds and warns once per run.
#pragma once

#include "math/mPlane.h"
#include "math/mPoint.h"
#include "platform/types.h"
#include "sceneGraph/zodiacHooks.h"

class SceneRenderPass;
class TerrainBlock;
struct TerrainTexEntry;
struct LightDescription;
struct DrawChunk;

// One element of the GL vertex array.
struct TerrainVertex {
    Point3F point;
    U8 color[4];
    // On creation t holds the camera distance; each pass writes its coordinates here.
    F32 s;
    F32 t;
    F32 fogS;
    F32 fogT;
};
static_assert(sizeof(TerrainVertex) == 32, "the vertex array's stride");

// A point shared by the blocks and chunks that meet at it.
struct CornerVertex {
    Point3F point;
    F32 distance;
    F32 fogS;
    F32 fogT;
    // The vertex index is valid while the stamp equals the batch stamp (0: never placed).
    U32 stamp;
    U16 vertexIndex;
};

struct SeamEdge;

// An edge of a block above chunk size; split at most once per frame.
struct GridEdge {
    CornerVertex* first;
    CornerVertex* second;
    CornerVertex* midpoint;
    GridEdge* firstHalf;
    GridEdge* secondHalf;
    // The halves when the edge belongs to a level-3 block.
    SeamEdge* firstSeam;
    SeamEdge* secondSeam;
};

// An interior point of a seam.
struct SeamPoint {
    Point3F point;
    F32 distance;
    F32 fogS;
    F32 fogT;
};

// An edge of a 4 x 4-square chunk. Horizontal edges run toward +x, vertical ones toward -y.
struct SeamEdge {
    CornerVertex* first;
    CornerVertex* second;
    // Square position of the first corner and the step along the edge (one square).
    S32 squareX;
    S32 squareY;
    S32 stepX;
    S32 stepY;
    U32 stamp;
    U16 firstIndex;
    // 0: no interior point, 1: the midpoint, 3: quarter points and midpoint.
    U8 mode;
    bool resolved;
    SeamPoint points[3];
    DrawChunk* chunks[2];
};

// One 4 x 4-square piece queued for drawing.
struct DrawChunk {
    enum Edge : U32 { Top = 0, Right = 1, Bottom = 2, Left = 3 };
    SeamEdge* edges[4];
    S32 x; // absolute square position
    S32 y;
    S32 localX; // 0..255
    S32 localY;
    S32 level; // -1 (full detail) .. 2
    F32 morph;
    U16 emptyMask; // bit row x 4 + column, row 0 at the lowest y
    bool farClip;
    bool detail;
    bool bump;
    U32 lightMask;
    ZodiacMask zodiacMask;
    DrawChunk* next;
};

// An entry of the traversal stack.
struct BlockVisit {
    static constexpr U32 FarBit = 0x80000000u;
    U32 clipMask;
    U32 lightMask;
    ZodiacMask zodiacMask;
    S32 x;
    S32 y;
    U32 level; // 8: the whole block .. 2: a chunk
    bool textured;
    GridEdge* edges[4]; // top, right, bottom, left (levels 3..8)
    SeamEdge* seams[4]; // the same for level 2
};

// The renderer's copy of a dynamic light, in the block's object space.
struct TerrainLightInfo {
    Point3F position;
    F32 radius;
    F32 radiusSquared;
    F32 red;
    F32 green;
    F32 blue;
};

struct LightTriangle {
    F32 red;
    F32 green;
    F32 blue;
    F32 alpha;
    F32 texCoords[3][2];
    Point3F vertices[3];
    LightTriangle* next;
    bool valid;
};

// What the last frame did, for tests and benchmarks.
struct TerrainFrameStats {
    U32 chunks = 0;
    U32 vertices = 0;
    U32 batches = 0;
    U32 textureEntries = 0;
    U32 lightTriangles = 0;
    U32 scratchPeakBytes = 0;
    bool scratchExhausted = false;
};

// One frame of one block: renderBlock makes a renderer on the stack, fills its frame state
// from the block, the pass and the GL view, draws and keeps only the frame's figures. The
// state is public for the renderer's files and their tests, which drive single steps.
class TerrainRenderer {
public:
    static constexpr U32 MaxVisits = 32;
    static constexpr U32 VertexCapacity = 5225;
    static constexpr U32 PrimitiveWords = 16384;
    static constexpr U32 BatchFillLimit = 100;
    static constexpr U32 MaxGatheredLights = 64;
    static constexpr U32 MaxMaskedLights = 32;
    static constexpr U32 PlaneCount = 4;

    // Program start: console variables and their defaults, the texture cache.
    static void init();
    // Draws the block with the GL model-view already set to its transform.
    static void renderBlock(TerrainBlock* block, SceneRenderPass* pass);
    // What the last frame drawn did.
    static const TerrainFrameStats& lastFrame() { return smLastFrame; }

    // ---- Level of detail (chunk geometry) ----
    // The level -1..2 and morph 0..1 of a chunk with errors e at distance d, for error
    // scale k.
    static void chunkDetail(const U16 errors[3], F32 distance, F32 errorScale, S32* level,
                            F32* morph);

    // ---- Console variables ----
    static F32 smScreenError;
    static S32 smTexDetail;
    static bool smEnableDetails;
    static bool smEnableEmbossBumps;
    static bool smDynamicLights;
    // Scripts read the far distance of the last pass drawn here.
    static F32 smFarDistance;
    static F32 smScreenSize;

    // ---- The frame's state ----
    TerrainBlock* mBlock = nullptr;
    SceneRenderPass* mPass = nullptr;
    Point3F mCamera;
    F32 mFarDistance = 0.0f;
    F32 mErrorScale = 1.0f;
    F32 mSquareSize = 8.0f;
    Plane3F mPlanes[5];
    F32 mTileOriginX = 0.0f;
    F32 mTileOriginY = 0.0f;
    S32 mTileOffsetX = 0;
    S32 mTileOffsetY = 0;
    F32 mDetailDistance = 0.0f;
    F32 mBumpDistance = 0.0f;
    bool mDetailOn = false;
    bool mBumpOn = false;
    F32 mFogHeightOffset = 0.0f;
    F32 mInvFogHeightRange = 0.0f;
    F32 mFogVisibleDistance = 0.0f;
    F32 mInvFogRange = 0.0f;

    // The batch.
    TerrainVertex* mVertices = nullptr;
    U32 mVertexCount = 0;
    U16* mPrimitives = nullptr;
    U32 mPrimitiveLength = 0;
    U32 mBatchStamp = 0;
    U8* mBumpColors = nullptr;
    U16 mTriangleListStart = 0xFFFF; // word index of the open triangle list, or 0xFFFF

    // Whether the tile being walked has terrain zodiacs: without any, every block's zodiac
    // mask is empty and is not looked at.
    bool mTileZodiacs = false;

    // Dynamic lights.
    TerrainLightInfo mLights[MaxGatheredLights];
    U32 mLightCount = 0;
    LightTriangle* mLightTriangles = nullptr;

    TerrainFrameStats mStats;

    // ---- Scratch ----
    // Bytes from the scratch block; null (and the frame marked exhausted) when none are
    // left.
    void* takeScratch(U32 sizeBytes);
    bool scratchExhausted() const { return mStats.scratchExhausted; }

    // ---- Traversal (terrRender.cpp) ----
    void buildClipPlanes();
    void traverseTile(GridEdge* edges[4]);
    void splitEdge(GridEdge* edge, S32 midX, S32 midY, bool makeSeams);

    // ---- Chunks (terrRenderChunk.cpp) ----
    void addChunk(const BlockVisit& visit, F32 distance, U32 lightMask, bool farClip, bool detail,
                  bool bump);
    void resolveSeamEdge(SeamEdge* edge);
    // Puts the edge's interior points into the batch once: the second chunk of an edge
    // finds them placed without a call.
    void emitSeamPoints(SeamEdge* edge) {
        if (edge->stamp != mBatchStamp) {
            placeSeamPoints(edge);
        }
    }
    void placeSeamPoints(SeamEdge* edge);
    void emitChunk(DrawChunk* chunk);
    // Emits the fan (centre first, then the ring) clipped to the far sphere.
    void clipFanToFarDistance(const U16* fan, U32 count);
    CornerVertex* newCorner(const Point3F& point);
    CornerVertex* newGridCorner(S32 squareX, S32 squareY);
    U16 addGridVertex(S32 squareX, S32 squareY);
    U16 addMorphedVertex(S32 squareX, S32 squareY, const Point3F& toward, F32 morph);
    U16 vertexAtDistance(U16 a, U16 b, F32 distance);
    void addTriangle(U16 a, U16 b, U16 c);
    // A point's camera distance and fog coordinates.
    void pointFog(const Point3F& point, F32* distance, F32* fogS, F32* fogT) const;
    F32 gridHeight(S32 squareX, S32 squareY) const;

    // ---- Lighting (terrLighting.cpp) ----
    void gatherLights();
    U32 blockLightMask(U32 mask, const Point3F& boxMin, const Point3F& boxMax) const;
    void buildLightTriangle(const TerrainLightInfo& light, const Point3F& a, const Point3F& b,
                            const Point3F& c);
    void drawLightTriangles();

    // ---- Drawing (terrRenderDraw.cpp) ----
    void drawTextureEntries();

private:
    static TerrainFrameStats smLastFrame;

    void render(TerrainBlock* block, SceneRenderPass* pass);
    void frameSetup(TerrainBlock* block, SceneRenderPass* pass);
    void walkTiles();
    void visitBlock(BlockVisit* stack, U32& depth);
};
