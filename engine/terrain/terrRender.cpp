// TerrainRenderer: start, the frame's set-up, the tiles and the block traversal.
#include "terrain/terrRender.h"

#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "core/log.h"
#include "dgl/viewGL.h"
#include "platform/glCapabilities.h"
#include "platform/glEntryTable.h"
#include "platform/scratchBlock.h"
#include "sceneGraph/kvUtil.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneRenderPass.h"
#include "sceneGraph/zodiacHooks.h"
#include "terrain/terrData.h"
#include "terrain/terrTexCache.h"

#include <algorithm>
#include <cmath>

// Draws a terrain block for one frame by walking the repeated tiles around the camera and refining
// each through the grid-block tree down to level-2 chunks. renderBlock makes a renderer per call;
// render sets up the camera, planes and lights, gathers chunks and textures through walkTiles,
// traverseTile and visitBlock, and only then draws the texture entries and light triangles.
// Neighbouring blocks share corners and edges, so a split made by one is found by the other. These
// live in the scratch block and are released together when the frame ends; once it is full,
// traversal stops and what was gathered is still drawn.
F32 TerrainRenderer::smScreenError = 4.0f;
S32 TerrainRenderer::smTexDetail = 0;
bool TerrainRenderer::smEnableDetails = true;
bool TerrainRenderer::smEnableEmbossBumps = true;
bool TerrainRenderer::smDynamicLights = true;
// Overwritten in frameSetup with the pass's visible distance, so a value set from the console
// lasts only until the next frame.
F32 TerrainRenderer::smFarDistance = 500.0f;
F32 TerrainRenderer::smScreenSize = 45.0f;

// A copy of the counters of the last completed renderBlock call, which outlives the renderer that
// gathered them.
TerrainFrameStats TerrainRenderer::smLastFrame;

namespace {

// Set on the first frame drawn, and keeps fillPool to a single call.
bool gPoolFilled = false;
bool gScratchWarned = false;

// The number of bits needed to write n: 0 gives 0, 127 gives 7 and 128 gives 8.
U32 bitLength(U32 n) {
    U32 bits = 0;
    while (n) {
        ++bits;
        n >>= 1;
    }
    return bits;
}

// Distance from the point to the box: zero along an axis inside its range.
F32 boxDistance(const Point3F& p, const Point3F& lo, const Point3F& hi) {
    const F32 dx = p.x < lo.x ? lo.x - p.x : (p.x > hi.x ? p.x - hi.x : 0.0f);
    const F32 dy = p.y < lo.y ? lo.y - p.y : (p.y > hi.y ? p.y - hi.y : 0.0f);
    const F32 dz = p.z < lo.z ? lo.z - p.z : (p.z > hi.z ? p.z - hi.z : 0.0f);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

} // namespace

void TerrainRenderer::init() {
    Con::logDebugIn(Con::LogSystem::Initialization, "TerrainRenderer::init");
    // The defaults are set again here, so a second call brings the settings back to them before
    // the variables are bound.
    smScreenError = 4.0f;
    smTexDetail = 0;
    smEnableDetails = true;
    smEnableEmbossBumps = true;
    smDynamicLights = true;
    smFarDistance = 500.0f;
    smScreenSize = 45.0f;
    TerrainTextureCache::smCacheSize = TerrainTextureCache::DefaultCacheSize;
    Con::bindNativeVariable("pref::Terrain::screenError", TypeF32, &smScreenError);
    Con::bindNativeVariable("pref::Terrain::texDetail", TypeS32, &smTexDetail);
    Con::bindNativeVariable("pref::Terrain::enableDetails", TypeBool, &smEnableDetails);
    Con::bindNativeVariable("pref::Terrain::enableEmbossBumps", TypeBool, &smEnableEmbossBumps);
    Con::bindNativeVariable("pref::Terrain::dynamicLights", TypeBool, &smDynamicLights);
    Con::bindNativeVariable("pref::Terrain::textureCacheSize", TypeS32,
                            &TerrainTextureCache::smCacheSize);
    Con::bindNativeVariable("farDistance", TypeF32, &smFarDistance);
    Con::bindNativeVariable("screenSize", TypeF32, &smScreenSize);
    Con::bindNativeVariable("Pell::dynamicTextureCount", TypeS32,
                            &TerrainTextureCache::smDynamicTextureCount);
    Con::bindNativeVariable("Pell::staticTextureCount", TypeS32,
                            &TerrainTextureCache::smStaticTextureCount);
    TerrainTextureCache::init();
}

// Once a request fails, all later ones in the frame fail too, even small ones that would fit. The
// loops test the same flag, so the traversal ends instead of going on with gaps. Callers must
// check for null.
void* TerrainRenderer::takeScratch(U32 sizeBytes) {
    if (mStats.scratchExhausted) {
        return nullptr;
    }
    void* bytes = ScratchBlock::take(sizeBytes);
    if (!bytes) {
        mStats.scratchExhausted = true;
        // The warning is given once per run, not once per frame.
        if (!gScratchWarned) {
            gScratchWarned = true;
            Con::logWarning("TerrainRenderer::renderBlock: the scratch block is full; the "
                            "terrain is drawn without its farthest parts");
        }
        return nullptr;
    }
    return bytes;
}

// ---- Frame -------------------------------------------------------------------------------------

void TerrainRenderer::renderBlock(TerrainBlock* block, SceneRenderPass* pass) {
    if (!block || !pass || !block->getFile()) {
        return;
    }
    TerrainRenderer frame;
    frame.render(block, pass);
    smLastFrame = frame.mStats;
}

void TerrainRenderer::render(TerrainBlock* block, SceneRenderPass* pass) {
    // The texture pool is filled when the first block is drawn, not in init.
    if (!gPoolFilled) {
        gPoolFilled = true;
        TerrainTextureCache::fillPool();
    }
    // Everything taken from the scratch block below is released by going back to this mark, so no
    // pointer from this frame may be kept after render returns.
    const U32 savedTop = ScratchBlock::top();
    gGLCapabilities.metricsBucket = 1;
    frameSetup(block, pass);
    const ZodiacHooks* zodiacs = zodiacHooks();
    if (zodiacs) {
        zodiacs->updateAngles(block->getRenderWorldTransform());
    }
    // The batch arrays first, so that chunks can always be drawn.
    mVertices = static_cast<TerrainVertex*>(takeScratch(VertexCapacity * sizeof(TerrainVertex)));
    mPrimitives = static_cast<U16*>(takeScratch(PrimitiveWords * sizeof(U16)));
    mBumpColors = static_cast<U8*>(takeScratch(VertexCapacity * 4));
    // Without all three arrays nothing is walked or drawn, but the clean-up below still runs.
    if (mVertices && mPrimitives && mBumpColors) {
        walkTiles();
        // Eviction waits until the walk has acquired every entry this frame wants, and comes
        // before the entries are drawn.
        TerrainTextureCache::evict();
        mStats.scratchPeakBytes = ScratchBlock::top() - savedTop;
        drawTextureEntries();
        drawLightTriangles();
        if (zodiacs) {
            zodiacs->renderPolys();
        }
    }
    // Measured again because drawing may take scratch too, and also to cover the case where the
    // walk was skipped.
    mStats.scratchPeakBytes = std::max(mStats.scratchPeakBytes, ScratchBlock::top() - savedTop);
    glDisable(GL_CULL_FACE);
    ScratchBlock::restoreTop(savedTop);
    gGLCapabilities.metricsBucket = 0;
}

void TerrainRenderer::frameSetup(TerrainBlock* block, SceneRenderPass* pass) {
    mBlock = block;
    mPass = pass;
    smFarDistance = pass->visibleDistance();
    mFarDistance = smFarDistance;
    mSquareSize = F32(block->getSquareSize());

    Matrix44F cameraToObject;
    ViewGL::readModelview(cameraToObject);
    // The inverse modelview maps camera space to the block's space, so its last column is the
    // camera position in the coordinates that the tiles and boxes use.
    cameraToObject.fullInverse();
    cameraToObject.getColumn(3, mCamera);

    mFogVisibleDistance = pass->visibleDistance() * pass->visibleDistanceMod();
    mInvFogRange = pass->invFogRange();
    mFogHeightOffset = gClientSceneGraph ? gClientSceneGraph->fogHeightMin() : 0.0f;
    mInvFogHeightRange = gClientSceneGraph ? gClientSceneGraph->invFogHeightRange() : 0.0f;

    // The height that covers smScreenError pixels, per unit of distance. If size on screen falls
    // in proportion to distance and a unit object at distance 1 covers 800 pixels, an error of 4
    // gives 1 / 200 = 0.005, so at distance 100 a height of 0.5 is 4 pixels.
    mErrorScale =
        smScreenError >= 0.001f ? 1.0f / ViewGL::projectedSize(smScreenError, 1.0f) : 0.000001f;
    // A zero or broken projection would give infinity or NaN and spoil the widened culling boxes;
    // the tiny value leaves them practically unwidened.
    if (!std::isfinite(mErrorScale) || mErrorScale <= 0.0f) {
        mErrorScale = 0.000001f;
    }
    // Has to follow the camera set-up, because the planes are made from mCamera.
    buildClipPlanes();
    gatherLights();

    const F32 p = ViewGL::projectedSize(1.0f, 1.0f);
    const F32 half = std::floor(mSquareSize / 2.0f);
    // The distance at which one square covers 64 pixels, less half a square. With p = 800 and
    // squares 8 wide it is 100 - 4 = 96. A negative result switches the layer off, as no block
    // distance is below it.
    mDetailDistance = p * mSquareSize / 64.0f - half;
    mBumpDistance = p * mSquareSize / std::pow(2.0f, F32(block->getZeroBumpScale())) - half;
    mDetailOn = smEnableDetails && block->getDetailTexture().glName() != 0;
    // Embossing needs both the bump texture and its inverted partner; with either one missing it
    // is off for the frame.
    mBumpOn = smEnableEmbossBumps && block->getBumpTexture().glName() != 0 &&
              block->getInvertedBumpTexture().glName() != 0;
}

void TerrainRenderer::buildClipPlanes() {
    F64 left, right, bottom, top, nearDistance, farDistance;
    ViewGL::getFrustum(&left, &right, &bottom, &top, &nearDistance, &farDistance);
    Matrix44F cameraToObject;
    ViewGL::readModelview(cameraToObject);
    cameraToObject.fullInverse();
    Plane3F planes[5];
    KVUtil::objectSpaceFrustumPlanes(left, right, bottom, top, nearDistance, farDistance,
                                     cameraToObject, mCamera, planes);
    // The four sides, then the near plane (never used for culling). The planes are turned to
    // face into the view when they are made, so a mirrored pass needs no turning round.
    for (U32 i = 0; i < 4; ++i) {
        // The first of the five planes returned is left out.
        mPlanes[i] = planes[i + 1];
    }
    Point3F forward;
    cameraToObject.getColumn(1, forward);
    forward.normalizeIfLong();
    // The near plane is made here from the camera's forward axis, column 1, and a point that far
    // ahead of the camera.
    const Point3F nearPoint = mCamera + forward * F32(nearDistance);
    mPlanes[4].setFromPointNormal(nearPoint, forward);
}

// ---- Tiles -------------------------------------------------------------------------------------

void TerrainRenderer::walkTiles() {
    const F32 tile = mSquareSize * TerrainFile::BlockSize;
    // Covers the square of side twice the far distance around the camera. With tiles 2048 wide,
    // the camera at x = 100 and a distance of 500, the columns run from floor(-0.2) = -1 up to,
    // but not including, ceil(0.29) = 1, which makes two.
    const S32 col0 = S32(std::floor((mCamera.x - mFarDistance) / tile));
    const S32 col1 = S32(std::ceil((mCamera.x + mFarDistance) / tile));
    const S32 row0 = S32(std::floor((mCamera.y - mFarDistance) / tile));
    const S32 row1 = S32(std::ceil((mCamera.y + mFarDistance) / tile));
    const S32 columns = col1 - col0;
    const S32 rows = row1 - row0;
    // Besides empty ranges this rejects huge ones, which keeps the corner and edge counts below
    // well within 32 bits.
    if (columns <= 0 || rows <= 0 || columns > 1024 || rows > 1024) {
        return;
    }
    // Corners and edges are shared between tiles: 2 x 2 tiles have 9 corners and 6 + 6 edges, not
    // 16 of each. Both sides of a border then use the same midpoints, and no crack opens between
    // them.
    const U32 cornerCount = U32((columns + 1) * (rows + 1));
    const U32 horizontal = U32(columns * (rows + 1));
    const U32 vertical = U32((columns + 1) * rows);
    auto* corners = static_cast<CornerVertex**>(takeScratch(cornerCount * sizeof(void*)));
    auto* edges = static_cast<GridEdge*>(takeScratch((horizontal + vertical) * sizeof(GridEdge)));
    if (!corners || !edges) {
        return;
    }
    for (S32 r = 0; r <= rows; ++r) {
        for (S32 c = 0; c <= columns; ++c) {
            // Every tile corner is square (0, 0) of the repeated field.
            const Point3F point((col0 + c) * tile, (row0 + r) * tile, gridHeight(0, 0));
            corners[r * (columns + 1) + c] = newCorner(point);
            if (!corners[r * (columns + 1) + c]) {
                return;
            }
        }
    }
    auto corner = [&](S32 c, S32 r) { return corners[r * (columns + 1) + c]; };
    GridEdge* horizontalEdges = edges;
    GridEdge* verticalEdges = edges + horizontal;
    for (S32 r = 0; r <= rows; ++r) {
        for (S32 c = 0; c < columns; ++c) {
            horizontalEdges[r * columns + c] = {corner(c, r), corner(c + 1, r), nullptr, nullptr,
                                                nullptr, nullptr, nullptr};
        }
    }
    for (S32 r = 0; r < rows; ++r) {
        for (S32 c = 0; c <= columns; ++c) {
            // Vertical edges run from the upper corner down.
            verticalEdges[r * (columns + 1) + c] = {corner(c, r + 1), corner(c, r), nullptr,
                                                    nullptr, nullptr, nullptr, nullptr};
        }
    }
    for (S32 r = 0; r < rows && !mStats.scratchExhausted; ++r) {
        for (S32 c = 0; c < columns && !mStats.scratchExhausted; ++c) {
            // The origin is the tile's position in world units and the offset is the same in
            // squares; both must be set before traverseTile, which reads them for each block.
            mTileOriginX = (col0 + c) * tile;
            mTileOriginY = (row0 + r) * tile;
            mTileOffsetX = (col0 + c) * S32(TerrainFile::BlockSize);
            mTileOffsetY = (row0 + r) * S32(TerrainFile::BlockSize);
            // Top, right, bottom, left: the order in which visitBlock indexes edges. Row r + 1 is
            // the top because y grows upwards.
            GridEdge* tileEdges[4] = {&horizontalEdges[(r + 1) * columns + c],
                                      &verticalEdges[r * (columns + 1) + c + 1],
                                      &horizontalEdges[r * columns + c],
                                      &verticalEdges[r * (columns + 1) + c]};
            traverseTile(tileEdges);
        }
    }
}

// ---- Traversal ---------------------------------------------------------------------------------

void TerrainRenderer::traverseTile(GridEdge* edges[4]) {
    // Visits use an explicit stack. Each split replaces one block with four, and the levels 8 down
    // to 3 split, so at most 1 + 6 x 3 = 19 entries wait at once.
    BlockVisit stack[MaxVisits];
    U32 depth = 1;
    BlockVisit& root = stack[0];
    // A set bit means the block may still cross that plane or the far limit. Blocks clear bits as
    // they prove to be inside, and their children inherit the shorter list of tests.
    root.clipMask = ((1u << PlaneCount) - 1) | BlockVisit::FarBit;
    const U32 masked = std::min(mLightCount, MaxMaskedLights);
    // Shifting a 32-bit value by 32 is undefined, so a full mask is written out. Three lights give
    // the mask 7.
    root.lightMask = masked >= 32 ? 0xFFFFFFFFu : (1u << masked) - 1;
    const ZodiacHooks* zodiacs = zodiacHooks();
    const U32 zodiacCount = zodiacs ? zodiacs->terrainZodiacCount() : 0;
    root.zodiacMask.setFirst(zodiacCount);
    mTileZodiacs = zodiacCount != 0;
    root.x = 0;
    root.y = 0;
    root.level = TerrainFile::TreeLevels - 1;
    root.textured = false;
    for (U32 i = 0; i < 4; ++i) {
        root.edges[i] = edges[i];
        // Seams are made only when a level-3 block splits, so the larger blocks have none.
        root.seams[i] = nullptr;
    }
    while (depth > 0 && !mStats.scratchExhausted) {
        visitBlock(stack, depth);
    }
}

void TerrainRenderer::visitBlock(BlockVisit* stack, U32& depth) {
    // Worked on in its slot, which is free now: the children of a split block take it over.
    BlockVisit& visit = stack[--depth];
    const TerrainFile* file = mBlock->getFile();
    const GridBlock& grid = file->gridBlock(visit.level, visit.x, visit.y);
    // Holes belong to the block's own tile; the repeats around it are solid, just as they are for
    // the ray cast.
    const bool firstTile = mTileOffsetX == 0 && mTileOffsetY == 0;
    if ((grid.flags & GridBlock::AllEmpty) && firstTile) {
        return;
    }
    const F32 size = mSquareSize * F32(1u << visit.level);
    Point3F lo(visit.x * mSquareSize + mTileOriginX, visit.y * mSquareSize + mTileOriginY,
               grid.minHeight / TerrainFile::HeightScale);
    Point3F hi(lo.x + size, lo.y + size, grid.maxHeight / TerrainFile::HeightScale);
    // Zero when the camera is inside the box, which makes the block pass each distance test below.
    const F32 d = boxDistance(mCamera, lo, hi);

    if (visit.clipMask) {
        if (visit.clipMask & BlockVisit::FarBit) {
            if (mFarDistance <= d) {
                return;
            }
            // Twice the size plus the height range is more than the box's diagonal, so when this
            // sum is within the far distance the whole block is. For a size of 32, heights 10
            // apart and d = 100 the sum is 174, and with a far distance of 500 the test is dropped
            // for all descendants.
            if (!(mFarDistance < 2.0f * size + (hi.z - lo.z) + d)) {
                visit.clipMask &= ~BlockVisit::FarBit;
            }
        }
        // The box grows up and down by the height error that the frame tolerates at this distance.
        const F32 widen = d * mErrorScale;
        const Point3F testLo(lo.x, lo.y, lo.z - widen);
        const Point3F testHi(hi.x, hi.y, hi.z + widen);
        for (U32 i = 0; i < PlaneCount; ++i) {
            if (!(visit.clipMask & (1u << i))) {
                continue;
            }
            const Plane3F& plane = mPlanes[i];
            const Point3F nearCorner(plane.x > 0 ? testLo.x : testHi.x,
                                     plane.y > 0 ? testLo.y : testHi.y,
                                     plane.z > 0 ? testLo.z : testHi.z);
            const Point3F farCorner(plane.x > 0 ? testHi.x : testLo.x,
                                    plane.y > 0 ? testHi.y : testLo.y,
                                    plane.z > 0 ? testHi.z : testLo.z);
            // The corner farthest along the plane's inward normal is the last to leave the view.
            // The block is dropped only when even that one is a full square outside.
            if (plane.distanceTo(farCorner) <= -mSquareSize) {
                return;
            }
            // If the opposite corner is inside as well, the whole box is, and the descendants need
            // not test this plane.
            if (plane.distanceTo(nearCorner) >= 0.0f) {
                visit.clipMask &= ~(1u << i);
            }
        }
    }

    // The first block on the way down that qualifies gets the entry, and its descendants inherit
    // the textured flag so that they do not ask again.
    if (!visit.textured && visit.level <= TerrainTextureCache::MaxLevel) {
        // Level 2 always qualifies, so every chunk has a texture entry.
        bool choose = S32(visit.level) <= std::max(smTexDetail, 0) + 2;
        // The distance test keeps blocks that contain the camera from being chosen by their screen
        // size.
        if (!choose && d > 0.001f) {
            const F32 pixels = std::trunc(ViewGL::projectedSize(d + size / 2.0f, size));
            // At most 7 bits means at most 127 after the scaling: 170 pixels give 127 and qualify,
            // while 171 give 128 and go on to smaller blocks.
            choose = bitLength(U32(std::trunc(pixels * 0.75f))) <= 7;
        }
        if (choose) {
            TerrainTextureCache::acquire(visit.x, visit.y, mTileOffsetX, mTileOffsetY, visit.level,
                                         d);
            visit.textured = true;
        }
    }
    if (visit.lightMask) {
        // The narrowed mask is stored in the visit, so the children test only the lights that
        // reach this block.
        visit.lightMask = blockLightMask(visit.lightMask, lo, hi);
    }
    if (mTileZodiacs && visit.zodiacMask.any()) {
        if (const ZodiacHooks* zodiacs = zodiacHooks()) {
            zodiacs->clipToTerrainBlock(lo.x, lo.y, size, visit.zodiacMask);
        }
    }

    // Four squares a side is the smallest block drawn, so the tree's two finest levels are not
    // visited. A far bit still set tells addChunk that the chunk may cross the far limit.
    if (visit.level == 2) {
        addChunk(visit, d, visit.lightMask, (visit.clipMask & BlockVisit::FarBit) != 0,
                 mDetailOn && d < mDetailDistance, mBumpOn && d < mBumpDistance);
        return;
    }
    const S32 half = S32(1) << (visit.level - 1);
    const S32 x = visit.x;
    const S32 y = visit.y;
    // The children of a level-3 block are chunks, which are joined along seams four squares long.
    const bool seams = visit.level == 3;
    GridEdge* top = visit.edges[DrawChunk::Top];
    GridEdge* right = visit.edges[DrawChunk::Right];
    GridEdge* bottom = visit.edges[DrawChunk::Bottom];
    GridEdge* left = visit.edges[DrawChunk::Left];
    // An edge on a border may already have been split by the neighbour, in which case its midpoint
    // and halves are reused.
    splitEdge(top, x + half, y + 2 * half, seams);
    splitEdge(right, x + 2 * half, y + half, seams);
    splitEdge(bottom, x + half, y, seams);
    splitEdge(left, x, y + half, seams);
    CornerVertex* centre = newGridCorner(x + half, y + half);
    // A failed split can leave midpoints or halves null, and these are read from here on.
    if (mStats.scratchExhausted) {
        return;
    }
    // Inner edges: top midpoint to centre, centre to right midpoint, centre to bottom
    // midpoint, left midpoint to centre.
    GridEdge inner[4] = {{top->midpoint, centre, nullptr, nullptr, nullptr, nullptr, nullptr},
                         {centre, right->midpoint, nullptr, nullptr, nullptr, nullptr, nullptr},
                         {centre, bottom->midpoint, nullptr, nullptr, nullptr, nullptr, nullptr},
                         {left->midpoint, centre, nullptr, nullptr, nullptr, nullptr, nullptr}};
    GridEdge* innerEdges[4];
    // Copied to scratch memory because the children keep pointers to these edges after this call
    // has returned.
    for (U32 i = 0; i < 4; ++i) {
        innerEdges[i] = static_cast<GridEdge*>(takeScratch(sizeof(GridEdge)));
        if (!innerEdges[i]) {
            return;
        }
        *innerEdges[i] = inner[i];
    }
    SeamEdge* innerSeams[4] = {};
    if (seams) {
        // Start square and step of each inner seam, in the same order and direction as the inner
        // edges.
        const S32 steps[4][4] = {{x + half, y + 2 * half, 0, -1},
                                 {x + half, y + half, 1, 0},
                                 {x + half, y + half, 0, -1},
                                 {x, y + half, 1, 0}};
        for (U32 i = 0; i < 4; ++i) {
            innerSeams[i] = static_cast<SeamEdge*>(takeScratch(sizeof(SeamEdge)));
            if (!innerSeams[i]) {
                return;
            }
            *innerSeams[i] = SeamEdge{inner[i].first, inner[i].second, steps[i][0], steps[i][1],
                                      steps[i][2], steps[i][3], 0, 0, 0, false, {}, {}};
        }
    }
    // Quadrants: top-left, top-right, bottom-right, bottom-left; each bounded by (top,
    // right, bottom, left).
    struct Quadrant {
        S32 x, y;
        U32 edges[4]; // 0..7: outer halves (top1, top2, right1, right2, ...), 8..11: inner
    };
    // The edge numbers index both tables below. Numbers 6 and 7 are the lower and upper half of
    // the left edge, so the top-left child takes 7 and the bottom-left child takes 6. Inner edge 8
    // is the right side of one child and the left side of the next.
    const Quadrant quadrants[4] = {
        {x, y + half, {0, 8, 11, 7}},
        {x + half, y + half, {1, 2, 9, 8}},
        {x + half, y, {9, 3, 5, 10}},
        {x, y, {11, 10, 4, 6}},
    };
    GridEdge* grids[12] = {top->firstHalf,    top->secondHalf,    right->firstHalf,
                           right->secondHalf, bottom->firstHalf,  bottom->secondHalf,
                           left->secondHalf,  left->firstHalf,    innerEdges[0],
                           innerEdges[1],     innerEdges[2],      innerEdges[3]};
    // Must keep the order of grids, as one number picks both the edge and its seam. The entries
    // are null above level 3.
    SeamEdge* seamEdges[12] = {top->firstSeam,    top->secondSeam,    right->firstSeam,
                               right->secondSeam, bottom->firstSeam,  bottom->secondSeam,
                               left->secondSeam,  left->firstSeam,    innerSeams[0],
                               innerSeams[1],     innerSeams[2],      innerSeams[3]};
    // The children share the block's masks; the first takes over its slot, so they are read
    // first. The depth is in a local: the children's word stores could otherwise alias it.
    const U32 clipMask = visit.clipMask;
    const U32 lightMask = visit.lightMask;
    const ZodiacMask zodiacMask = visit.zodiacMask;
    const bool textured = visit.textured;
    const U32 childLevel = visit.level - 1;
    U32 pushed = depth;
    // The quadrant pushed last, the bottom-left one, is visited first, and its whole subtree is
    // finished before the others start.
    for (const Quadrant& q : quadrants) {
        if (pushed >= MaxVisits) {
            break;
        }
        BlockVisit& child = stack[pushed++];
        child.clipMask = clipMask;
        child.lightMask = lightMask;
        child.zodiacMask = zodiacMask;
        child.x = q.x;
        child.y = q.y;
        child.level = childLevel;
        child.textured = textured;
        for (U32 i = 0; i < 4; ++i) {
            child.edges[i] = grids[q.edges[i]];
            child.seams[i] = seamEdges[q.edges[i]];
        }
    }
    depth = pushed;
}

// Gives an edge its midpoint and two halves the first time a block asks. Edges are shared only by
// blocks of equal size, so a second caller wants the same split and the same seams.
void TerrainRenderer::splitEdge(GridEdge* edge, S32 midX, S32 midY, bool makeSeams) {
    if (edge->midpoint) {
        return;
    }
    CornerVertex* mid = newGridCorner(midX, midY);
    auto* halves = static_cast<GridEdge*>(takeScratch(2 * sizeof(GridEdge)));
    // Nothing is stored on the edge unless both the corner and the halves exist, so a set midpoint
    // means that the halves are there too. The caller learns of a failure from the scratch flag.
    if (!mid || !halves) {
        return;
    }
    edge->midpoint = mid;
    halves[0] = {edge->first, mid, nullptr, nullptr, nullptr, nullptr, nullptr};
    halves[1] = {mid, edge->second, nullptr, nullptr, nullptr, nullptr, nullptr};
    edge->firstHalf = &halves[0];
    edge->secondHalf = &halves[1];
    if (!makeSeams) {
        return;
    }
    auto* seams = static_cast<SeamEdge*>(takeScratch(2 * sizeof(SeamEdge)));
    if (!seams) {
        return;
    }
    // Horizontal edges have equal y at both ends; the first corner is the -x (or +y) end.
    const bool horizontal = edge->first->point.y == edge->second->point.y;
    const S32 stepX = horizontal ? 1 : 0;
    const S32 stepY = horizontal ? 0 : -1;
    // The edge is eight squares long when seams are made, so the first seam begins four squares
    // before the middle. For a top edge with its middle at (4, 8) the seams start at (0, 8) and
    // (4, 8) and step in +x; for a right edge with its middle at (8, 4) they start at (8, 8) and
    // (8, 4) and step in -y.
    const S32 firstX = horizontal ? midX - 4 : midX;
    const S32 firstY = horizontal ? midY : midY + 4;
    seams[0] = SeamEdge{edge->first, mid, firstX, firstY, stepX, stepY, 0, 0, 0, false, {}, {}};
    seams[1] = SeamEdge{mid, edge->second, midX, midY, stepX, stepY, 0, 0, 0, false, {}, {}};
    edge->firstSeam = &seams[0];
    edge->secondSeam = &seams[1];
}
