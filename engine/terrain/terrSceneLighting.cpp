// Mission lighting of terrain blocks: the static lights' texel map, the terrain proxy of
// scene lighting with its sun sweep and shadow squares, and the light-map sample that
// objects standing on the terrain take.
#include "terrain/terrSceneLighting.h"

#include "console/consoleVariables.h"
#include "dgl/gBitmap.h"
#include "interior/interiorSceneLighting.h"
#include "lighting/kvLightingModel.h"
#include "platform/platformTime.h"
#include "sceneGraph/lightManager.h"
#include "sim/container.h"
#include "sim/objectTypes.h"
#include "sim/rayHitInfo.h"
#include "terrain/terrData.h"

#include <algorithm>
#include <cmath>

namespace {

// Sums the light falling on a terrain block as floating-point colours, one per light-map texel,
// and packs them into the block's 16-bit map at the last light. Two sums stay apart until then:
// the sun's sweep fills mStockColours, while static lights pass through TerrainLightPass and a
// temporary kvTerrainLightMap into mAddOnColours. For each light prepareLight must run before
// light, since it registers static lights and clears the shadow squares. During the sweep,
// interiors and shapes first mark the squares their shadows reach and put occluders into mTree;
// texelLitFraction then reads both.
constexpr U32 MapSide = TerrainLightMapSide;
// A terrain triangle faces the light when n . direction is below this.
const F32 TriangleFacingLimit = -0.01f;

Point3F blockOrigin(const TerrainBlock& block) {
    Point3F origin;
    block.getTransform().getColumn(3, origin);
    return origin;
}

// Alpha counts like the other channels, so a colour with nothing but alpha above the level still
// passes.
bool anyChannelAbove(const ColorF& c, F32 level) {
    return c.red > level || c.green > level || c.blue > level || c.alpha > level;
}

void addColour(ColorF& to, const ColorF& c) {
    to.red += c.red;
    to.green += c.green;
    to.blue += c.blue;
    to.alpha += c.alpha;
}

SceneLighting::ObjectProxy* createTerrainProxy(SceneObject* object) {
    return new SceneLighting::TerrainProxy(object);
}

bool sampleTerrainHook(const RayHitInfo& hit, ColorF& out) {
    const TerrainBlock* block = dynamic_cast<const TerrainBlock*>(hit.object);
    const GBitmap* map = block ? block->getLightMap() : nullptr;
    // The pixels are read as U16 on a fixed 512 x 512 grid below, so a map of another size or
    // depth is refused, and out stays as the caller left it.
    if (!map || map->width != MapSide || map->height != MapSide || map->bytesPerPixel != 2) {
        return false;
    }
    // Half a square is the texel size here, because the map has two texels along each side of a
    // square.
    out = sampleTerrainLightMap(reinterpret_cast<const U16*>(map->pixelAddress(0, 0)), hit.point,
                                blockOrigin(*block), F32(block->getSquareSize()) * 0.5f);
    return true;
}

} // namespace

// ---- kvTerrainLightMap ----------------------------------------------------------------------

kvTerrainLightMap::kvTerrainLightMap(TerrainBlock* terrain)
    : kvLightMap(MapSide, MapSide), block(terrain) {
    owner = terrain;
    if (terrain) {
        // With 256 squares of size 8 along a side, a texel is 256 * 8 / 512 = 4 units wide.
        // Without a terrain the default of 1 stays, and processLight returns before using it.
        texelSize = F32(TerrainFile::BlockSize) * F32(terrain->getSquareSize()) / F32(MapSide);
        origin = blockOrigin(*terrain);
        stepS.set(texelSize, 0.0f, 0.0f);
        stepT.set(0.0f, texelSize, 0.0f);
    }
}

void kvTerrainLightMap::processLight(LightDescription* light) {
    if (!block || !light || !block->getFile()) {
        return;
    }
    bool diffuse = false;
    bool ambient = false;
    // The terrain takes its share as zone 0: the flag is true when either of the light's first two
    // zone entries is 0.
    lightZoneShares(*light, light->zone[0] == 0 || light->zone[1] == 0, diffuse, ambient);
    if (!diffuse && !ambient) {
        return;
    }
    const U32 started = getRealMilliseconds();
    kvLightingModel* model = kvLightingModel::findByName(light->kvLightingModelName);
    // The model keeps the light as state, so setLight has to come before the preparation, the
    // range and the per-point calls, and resetLight ends its use after the loops.
    model->setLight(light);
    model->prepareStaticLighting();
    const F32 range = model->rangeOf(false, false);
    // First texel index of the range on one axis, limited to 0..511. With texels of 4 units, a
    // light 100 units from the origin and a range of 30 give trunc(70 / 4) = 17.
    const auto first = [&](F32 centre) {
        const F32 value = std::trunc((centre - range) / texelSize);
        return value < 1.0f ? 0u : U32(std::min(value, F32(MapSide - 1)));
    };
    // End index, which the loops exclude. The same light gives trunc(130 / 4) = 32, so texels 17
    // to 31 are lit. Both functions clamp to 0..511, so with a range of zero or more the end is
    // never below the start and the unsigned texel count further down can't wrap.
    const auto last = [&](F32 centre) {
        const F32 value = std::trunc((centre + range) / texelSize);
        return value > F32(MapSide - 1) ? MapSide - 1 : value < 0.0f ? 0u : U32(value);
    };
    const U32 x0 = first(light->position.x - origin.x);
    const U32 x1 = last(light->position.x - origin.x);
    const U32 y0 = first(light->position.y - origin.y);
    const U32 y1 = last(light->position.y - origin.y);
    const bool shadows = light->kvCastsShadows && lightingShadowsAllowed();
    const bool sun = light->type == LightDescription::Vector;
    Container* container = block->getContainer();
    for (U32 y = y0; y < y1; ++y) {
        for (U32 x = x0; x < x1; ++x) {
            Point3F normal(0.0f, 0.0f, 1.0f);
            F32 height = 0.0f;
            // The lookup takes block-local coordinates, while the point built from it adds the
            // origin. The sample lies on the texel's low corner, not its centre as in
            // texelLitFraction.
            block->normalAndHeightAt(Point2F(F32(x) * texelSize, F32(y) * texelSize), &normal,
                                     &height);
            const Point3F point(origin.x + F32(x) * texelSize, origin.y + F32(y) * texelSize,
                                origin.z + height);
            ColorF colour;
            ColorF ambientShare;
            Point3F toLight;
            model->lightingAtPoint(point, normal, colour, ambientShare, toLight);
            ColorF& out = texel(x, y);
            if (diffuse && anyChannelAbove(colour, VisibleLightLevel)) {
                bool blocked = false;
                // A block that is in no container has nothing to cast rays against, so its texels
                // are lit without shadows.
                if (shadows && container) {
                    // A sun has no usable position, so its ray starts 100 times the direction
                    // vector back from the point. The ray's end is moved by half of toLight, which
                    // keeps it off the terrain point itself. Casters hide the diffuse share only;
                    // the ambient share is added even where the ray is blocked.
                    const Point3F from = sun ? point - light->direction * 100.0f : light->position;
                    RayHitInfo hit;
                    hit.clearForCast();
                    blocked = container->rayCast(from, point + toLight * 0.5f,
                                                 StaticShadowCasterObjectType, &hit);
                }
                if (!blocked) {
                    addColour(out, colour);
                }
            }
            if (ambient && (ambientShare.red > 0.0f || ambientShare.green > 0.0f ||
                            ambientShare.blue > 0.0f)) {
                // The ambient share's own alpha is not used: each light that adds ambient colour
                // here raises the texel's alpha by exactly 1.
                out.red += ambientShare.red;
                out.green += ambientShare.green;
                out.blue += ambientShare.blue;
                out.alpha += 1.0f;
            }
        }
    }
    model->resetLight();
    SceneLighting::smStatistics.terrainLexelCount += S32((x1 - x0) * (y1 - y0));
    SceneLighting::smStatistics.terrainLexelTime += F32(getRealMilliseconds() - started);
}

void TerrainLightPass::light(TerrainBlock* block, LightDescription* light, ColorF* out) {
    // Only lights handed to addLight earlier are accepted; for any other light out is left
    // unchanged.
    if (!block || !light || !out ||
        std::find(mLights.begin(), mLights.end(), light) == mLights.end()) {
        return;
    }
    // A new map for each call keeps the filter to this light's texels. With a shared map, the
    // colours of earlier lights would be filtered and added to out again.
    kvTerrainLightMap map(block);
    map.processLight(light);
    addFilteredTerrainGrid(map.texels.data(), out);
}

// ---- TerrainProxy ---------------------------------------------------------------------------

void SceneLighting::TerrainProxy::install() {
    SceneLighting::environment().createTerrainProxy = createTerrainProxy;
    // The current hooks are read, changed in one entry and written back, so entries set by other
    // code survive.
    SceneObject::LightingHooks hooks = SceneObject::lightingHooks();
    hooks.sampleTerrainLightMap = sampleTerrainHook;
    SceneObject::setLightingHooks(hooks);
}

SceneLighting::TerrainProxy::TerrainProxy(SceneObject* object) : ObjectProxy(object) {}

TerrainBlock* SceneLighting::TerrainProxy::block() const {
    return dynamic_cast<TerrainBlock*>(getObject());
}

U32 SceneLighting::TerrainProxy::resourceCRC() {
    TerrainBlock* terrain = block();
    return terrain ? terrain->getCRC() : 0;
}

// Sets both sums back to black, so calling it between lights would drop what was gathered. The
// squares take one bit each: 256 * 256 / 8 = 8192 bytes.
void SceneLighting::TerrainProxy::init() {
    mStockColours.assign(size_t(MapSide) * MapSide, ColorF(0.0f, 0.0f, 0.0f, 0.0f));
    mAddOnColours.assign(size_t(MapSide) * MapSide, ColorF(0.0f, 0.0f, 0.0f, 0.0f));
    mShadowSquares.assign(SquareSide * SquareSide / 8, 0);
}

bool SceneLighting::TerrainProxy::prepareLight(LightDescription* light) {
    if (!light) {
        return false;
    }
    // The static test comes first here and in light(), so a static light of type Vector goes to
    // the pass and not to the sun's sweep. Lights that are neither static nor Vector are turned
    // down.
    if (isStaticLight(*light)) {
        mPass.addLight(light);
    } else if (light->type != LightDescription::Vector) {
        return false;
    }
    // The marks belong to one light. If old ones stayed, markSquaresInRegion would report no new
    // squares for them, and lightWithSun would leave out the occluders of that object.
    std::fill(mShadowSquares.begin(), mShadowSquares.end(), 0);
    return true;
}

void SceneLighting::TerrainProxy::light(LightDescription* light) {
    TerrainBlock* terrain = block();
    if (!terrain || !light) {
        return;
    }
    // The sums are indexed without further checks later on, so they must have their full size
    // before either branch runs.
    if (mStockColours.empty()) {
        init();
    }
    if (isStaticLight(*light)) {
        mPass.light(terrain, light, mAddOnColours.data());
    } else if (light->type == LightDescription::Vector) {
        // With no lighting pass running the list is empty: interiors then cast no shadows on the
        // terrain, but static shapes still can.
        SceneLighting* pass = SceneLighting::running();
        lightWithSun(light, pass ? pass->mCurrentObjects : ::Vector<ObjectProxy*>());
    }
}

void SceneLighting::TerrainProxy::finishLight(bool lastLight) {
    TerrainBlock* terrain = block();
    // The float sums are packed once, after the last light, so rounding to 16 bits doesn't build
    // up from light to light.
    if (!lastLight || !terrain || mStockColours.empty()) {
        return;
    }
    GBitmap* map = terrain->getLightMap();
    if (map && map->width == MapSide && map->height == MapSide && map->bytesPerPixel == 2) {
        packTerrainLightMap(mStockColours.data(), mAddOnColours.data(),
                            reinterpret_cast<U16*>(map->pixelAddress(0, 0)));
        // The material textures are refreshed after the new light map is in place, not before.
        terrain->refreshMaterialTextures();
    }
}

bool SceneLighting::TerrainProxy::squareMarked(U32 x, U32 y) const {
    // Coordinates wrap at 256, so square 256 reads as square 0. Square (5, 2) is bit 2 * 256 + 5 =
    // 517, which is bit 5 of byte 64.
    const U32 bit = (y & (SquareSide - 1)) * SquareSide + (x & (SquareSide - 1));
    return !mShadowSquares.empty() && (mShadowSquares[bit >> 3] & (1u << (bit & 7))) != 0;
}

// Walks down the file's height tree with its own stack, dropping each block that lies wholly
// behind one plane of the region. The region is the space in front of all its planes; an empty
// list visits nothing. The test is conservative: a square near an edge of the region can be
// visited although it lies just outside, because no single plane rules it out.
template <typename Visit>
void SceneLighting::TerrainProxy::visitSquaresInRegion(const std::vector<Plane3F>& region,
                                                       Visit visit) const {
    TerrainBlock* terrain = block();
    if (!terrain || !terrain->getFile() || region.empty()) {
        return;
    }
    const TerrainFile& file = *terrain->getFile();
    const F32 square = F32(terrain->getSquareSize());
    const Point3F origin = blockOrigin(*terrain);
    struct Pending {
        U32 level;
        U32 x;
        U32 y;
        std::vector<bool> tested; // planes the block lies wholly in front of
    };
    std::vector<Pending> stack;
    stack.push_back({TerrainFile::TreeLevels - 1, 0, 0, std::vector<bool>(region.size(), false)});
    while (!stack.empty()) {
        Pending item = std::move(stack.back());
        stack.pop_back();
        const U32 size = 1u << item.level;
        const GridBlock& grid = file.gridBlock(item.level, S32(item.x), S32(item.y));
        const Box3F box(Point3F(origin.x + F32(item.x) * square, origin.y + F32(item.y) * square,
                                origin.z + F32(grid.minHeight) / TerrainFile::HeightScale),
                        Point3F(origin.x + F32(item.x + size) * square,
                                origin.y + F32(item.y + size) * square,
                                origin.z + F32(grid.maxHeight) / TerrainFile::HeightScale));
        bool outside = false;
        for (size_t p = 0; p < region.size() && !outside; ++p) {
            if (item.tested[p]) {
                continue;
            }
            const Plane3F& plane = region[p];
            // The box corner farthest along the plane's normal. If even this one is behind the
            // plane, the whole box is. For a normal of (1, 0, -1) it is (max.x, max.y, min.z), and
            // near is the opposite corner.
            const Point3F far(plane.x >= 0.0f ? box.max.x : box.min.x,
                              plane.y >= 0.0f ? box.max.y : box.min.y,
                              plane.z >= 0.0f ? box.max.z : box.min.z);
            const Point3F near(plane.x >= 0.0f ? box.min.x : box.max.x,
                               plane.y >= 0.0f ? box.min.y : box.max.y,
                               plane.z >= 0.0f ? box.min.z : box.max.z);
            if (plane.distanceTo(far) < 0.0f) {
                outside = true;
            } else if (plane.distanceTo(near) >= 0.0f) {
                // A block wholly in front of a plane has its children in front too, as long as
                // their heights stay within the parent's. The flag is copied to them so that the
                // plane isn't tested again.
                item.tested[p] = true;
            }
        }
        if (outside) {
            continue;
        }
        if (item.level == 0) {
            visit(item.x, item.y);
            continue;
        }
        // The four children are the quadrants: a block of size 256 at (0, 0) gives blocks of 128
        // at (0, 0), (128, 0), (0, 128) and (128, 128).
        const U32 half = size >> 1;
        for (U32 k = 0; k < 4; ++k) {
            stack.push_back(
                {item.level - 1, item.x + (k & 1) * half, item.y + (k >> 1) * half, item.tested});
        }
    }
}

U32 SceneLighting::TerrainProxy::markSquaresInRegion(const std::vector<Plane3F>& region) {
    if (mShadowSquares.empty()) {
        mShadowSquares.assign(SquareSide * SquareSide / 8, 0);
    }
    U32 marked = 0;
    visitSquaresInRegion(region, [&](U32 x, U32 y) {
        const U32 bit = y * SquareSide + x;
        U8& byte = mShadowSquares[bit >> 3];
        // Regions of different objects can overlap, so a square that is already marked is not
        // counted again.
        if (!(byte & (1u << (bit & 7)))) {
            byte = U8(byte | (1u << (bit & 7)));
            ++marked;
        }
    });
    return marked;
}

void SceneLighting::TerrainProxy::insertOccludersInRegion(ShadowVolumeTree& tree,
                                                          const std::vector<Plane3F>& region,
                                                          const LightDescription& light) {
    TerrainBlock* terrain = block();
    if (!terrain || !terrain->getFile()) {
        return;
    }
    const TerrainFile& file = *terrain->getFile();
    const F32 square = F32(terrain->getSquareSize());
    const Point3F origin = blockOrigin(*terrain);
    visitSquaresInRegion(region, [&](U32 x, U32 y) {
        const auto corner = [&](U32 cx, U32 cy) {
            return Point3F(origin.x + F32(cx) * square, origin.y + F32(cy) * square,
                           origin.z +
                               F32(file.height(S32(cx), S32(cy))) / TerrainFile::HeightScale);
        };
        const Point3F p00 = corner(x, y);
        const Point3F p10 = corner(x + 1, y);
        const Point3F p01 = corner(x, y + 1);
        const Point3F p11 = corner(x + 1, y + 1);
        // The flag picks the diagonal that cuts the square: p00 to p11 when set, p10 to p01
        // otherwise. The occluders must use the same cut as the terrain, or their surface would
        // differ from it on uneven squares.
        const bool splitMain =
            (file.gridBlock(0, S32(x), S32(y)).flags & GridBlock::SplitMain) != 0;
        Point3F triangles[2][3];
        if (splitMain) {
            triangles[0][0] = p00, triangles[0][1] = p10, triangles[0][2] = p11;
            triangles[1][0] = p00, triangles[1][1] = p11, triangles[1][2] = p01;
        } else {
            triangles[0][0] = p00, triangles[0][1] = p10, triangles[0][2] = p01;
            triangles[1][0] = p10, triangles[1][1] = p11, triangles[1][2] = p01;
        }
        for (const auto& triangle : triangles) {
            Point3F normal;
            mCrossProduct(triangle[1] - triangle[0], triangle[2] - triangle[0], normal);
            // The cross product's sign depends on the corner order, so the normal is turned
            // upwards before it is compared with the light.
            if (normal.z < 0.0f) {
                normal = -normal;
            }
            normal.normalizeIfLong();
            // For a unit direction (0.6, 0, -0.8), flat ground gives -0.8 and is inserted.
            // Triangles nearly edge-on to the light, and those facing away, are skipped. The
            // negated form also skips a result that is not a number.
            if (!(mDot(normal, light.direction) < TriangleFacingLimit)) {
                continue;
            }
            Plane3F plane;
            // The occluder's plane looks away from the light, opposite to the triangle's upward
            // normal.
            plane.setFromPointNormal(triangle[0], -normal);
            insertOccluder(tree, triangle, 3, plane, light);
        }
    });
}

F32 SceneLighting::TerrainProxy::texelLitFraction(U32 texelX, U32 texelY,
                                                  const LightDescription& light) {
    TerrainBlock* terrain = block();
    // Two texels span a square, so texels 10 and 11 both look up square 5. Squares no shadow
    // reaches are answered here without building a polygon.
    if (!terrain || !mTree || !mTree->root() || !squareMarked(texelX >> 1, texelY >> 1)) {
        return 1.0f;
    }
    const F32 size = F32(terrain->getSquareSize()) * 0.5f;
    const Point3F origin = blockOrigin(*terrain);
    Point3F normal(0.0f, 0.0f, 1.0f);
    terrain->normalAt(Point2F((F32(texelX) + 0.5f) * size, (F32(texelY) + 0.5f) * size), &normal);
    if (mDot(normal, light.direction) >= 0.0f) {
        return 0.0f;
    }
    if (Con::getVariableBool("$pref::sceneLighting::terrainAllowLexelSplits", false)) {
        return 1.0f;
    }
    // The texel's outline becomes a polygon from the tree's own pool. It must go back there if
    // unused, as in the zero-area case below; otherwise it is handed to litArea and not touched
    // again here.
    ShadowVolumeTree::ShadowPoly* quad = mTree->newPoly();
    quad->numPoints = 4;
    const U32 cx[4] = {0, 1, 1, 0};
    const U32 cy[4] = {0, 0, 1, 1};
    for (U32 k = 0; k < 4; ++k) {
        const F32 x = F32(texelX + cx[k]) * size;
        const F32 y = F32(texelY + cy[k]) * size;
        F32 height = 0.0f;
        terrain->heightAt(Point2F(x, y), &height);
        quad->points[k] = Point3F(origin.x + x, origin.y + y, origin.z + height);
    }
    quad->plane.setFromThreePoints(quad->points[2], quad->points[1], quad->points[0]);
    const F32 area = ShadowVolumeTree::polygonArea(quad);
    // Guards the division below and, through the negation, also catches an area that is not a
    // number.
    if (!(area > 0.0f)) {
        mTree->releasePoly(quad);
        return 1.0f;
    }
    // The share of the texel left lit: 12 lit units out of an area of 16 give 0.75. Rounding can
    // push the ratio slightly out of range, so it is limited to 0..1.
    const F32 fraction = mTree->litArea(mTree->root(), quad) / area;
    return fraction <= 0.0f ? 0.0f : std::min(fraction, 1.0f);
}

// A direct caller must make sure that the proxy has a terrain block and that init() has run, since
// neither is checked here; light() sees to both.
void SceneLighting::TerrainProxy::lightWithSun(LightDescription* light,
                                               const ::Vector<ObjectProxy*>& current) {
    TerrainBlock* terrain = block();
    const Point3F& direction = light->direction;
    if (direction.x == 0.0f && direction.y == 0.0f) {
        return;
    }
    // With shadows switched off the tree stays null, and texelLitFraction then returns 1 for every
    // texel.
    mTree.reset();
    if (lightingShadowsAllowed()) {
        mTree.reset(new ShadowVolumeTree);
        std::vector<Plane3F> region;
        for (ObjectProxy* proxy : current) {
            InteriorProxy* interior = dynamic_cast<InteriorProxy*>(proxy);
            if (!interior || !interior->getObject() || !interior->hull().built()) {
                continue;
            }
            interior->hull().shadowHull(region);
            if (markSquaresInRegion(region) > 0) {
                interior->insertOutsideOccluders(*mTree, *light);
            }
        }
        std::vector<SceneObject*> shapes;
        staticShapeShadowCasters(std::vector<Plane3F>(), shapes);
        for (SceneObject* shape : shapes) {
            BoxLightHull hull;
            // The box is already in world space, so it goes in with a default matrix and unit
            // scale.
            hull.build(shape->getWorldBox(), Matrix44F(), Point3F(1.0f, 1.0f, 1.0f), *light);
            hull.shadowHull(region);
            if (markSquaresInRegion(region) > 0) {
                insertShapeOccluders(*mTree, shape, *light);
            }
        }
    }
    const S32 requested = Con::getVariableInt("$pref::sceneLighting::terrainGenerateLevel", 0);
    // Each level doubles the samples along both axes, so the sums are divided by 4 to the power of
    // the level: level 2 gives a scale of 1/16. A setting of 9 is cut to 4, which gives 1/256.
    const U32 level = U32(std::clamp(requested, 0, 4));
    std::vector<ColorF> sums(size_t(MapSide) * MapSide, ColorF(0.0f, 0.0f, 0.0f, 0.0f));
    struct Context {
        TerrainProxy* proxy;
        const LightDescription* light;
    } context{this, light};
    // The callback captures nothing and reaches the proxy and the light through the user pointer.
    // The context lives on this stack frame, so it is valid for the duration of the sweep only.
    terrain->sweepSunLight(
        light->color, light->ambientColor, direction, level, sums.data(),
        [](U32 x, U32 y, void* user) {
            Context& c = *static_cast<Context*>(user);
            return c.proxy->texelLitFraction(x, y, *c.light);
        },
        &context);
    // Each light's samples are averaged on their own; earlier lights keep their share.
    const F32 scale = 1.0f / F32(1u << (2 * level));
    for (size_t i = 0; i < sums.size(); ++i) {
        ColorF& total = mStockColours[i];
        // The total is clamped after each light, so any excess from one sun isn't carried into the
        // next addition.
        total = clampColour(
            ColorF(total.red + sums[i].red * scale, total.green + sums[i].green * scale,
                   total.blue + sums[i].blue * scale, total.alpha + sums[i].alpha * scale));
    }
    mTree.reset();
}
