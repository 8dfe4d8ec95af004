/*
 * Builds flat one-zone levels and draws them with some GL entry points swapped for functions that
 * write a line of text per call. A test gets a level, which is built and prepared in one go, draws
 * it through a fresh pass, and then reads the recorded calls, either whole or reduced to the draw
 * calls. The swap happens in SetUp after the real tables have been saved, and TearDown puts them
 * back before it frees levels and shuts the managers down.
 */
#include "interiorPassFixture.h"

#include "interiorGLContext.h"

#include "dgl/textureManager.h"
#include "interior/interiorLMManager.h"
#include "sceneGraph/sceneRenderPass.h"

// Emptied once per test by SetUp; several draws in one test add up here.
std::vector<std::string> gCalls;

namespace {

void recordDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid*) {
    gCalls.push_back("draw " + std::to_string(count));
}
void recordBegin(GLenum mode) {
    gCalls.push_back("begin");
}
void recordActiveTexture(GLenum unit) {
    // Recorded relative to the first unit, so GL_TEXTURE1_ARB reads "unit 1".
    gCalls.push_back("unit " + std::to_string(unit - GL_TEXTURE0_ARB));
}
void ignoreFogPointer(GLenum, GLsizei, const GLvoid*) {}
void ignoreUnit(GLenum) {}

} // namespace

std::unique_ptr<Interior> floorStrips(const std::vector<U32>& counts) {
    auto level = std::make_unique<Interior>();
    level->planes.pushBack(Plane3F(0, 0, 1, 0));
    level->texGenEquations.pushBack(Interior::TexGenPlanes());
    level->boundingBox = Box3F(Point3F(0, 0, 0), Point3F(300, 1, 0));
    Interior::Zone zone;
    zone.planeStart = 0;
    zone.planeCount = 1;
    zone.surfaceStart = 0;
    zone.surfaceCount = U16(counts.size());
    level->zones.pushBack(zone);
    level->zonePlaneRefs.pushBack(0);
    for (U32 s = 0; s < counts.size(); ++s) {
        Interior::Surface surface;
        // Taken before the loop adds this surface's points, so it marks the first of them.
        surface.windingStart = level->windings.size();
        surface.windingCount = U8(counts[s]);
        for (U32 k = 0; k < counts[s]; ++k) {
            level->windings.pushBack(level->points.size());
            Interior::PaddedPoint p;
            // Zigzags between y = 0 and y = 1 as a triangle strip does: (0,0), (0,1), (1,0),
            // (1,1).
            p.point = Point3F(F32(k / 2), F32(k % 2), 0);
            level->points.pushBack(p);
        }
        level->surfaces.pushBack(surface);
        // These lists run parallel to the surfaces and need one entry for each.
        level->lightMapTexGens.pushBack(Interior::TexGenPlanes());
        level->normalLightMapIndex.pushBack(0);
        level->zoneSurfaces.pushBack(U16(s));
    }
    return level;
}

void InteriorRenderPassTest::SetUp() {
    openInteriorGLContext();
    TextureManager::init();
    TextureManager::smPreferences.delayLoadTextures = false; // world textures at once
    InteriorLMManager::init();
    mSavedEntries = gGLEntries;
    mSavedCapabilities = gGLCapabilities;
    mSavedPreferences = InteriorInstance::smPreferences;
    gCalls.clear();
    gGLEntries.glDrawElements.activePointer = recordDrawElements;
    gGLEntries.glBegin.activePointer = recordBegin;
    gGLEntries.glActiveTextureARB.activePointer = recordActiveTexture;
    gGLEntries.glClientActiveTextureARB.activePointer = ignoreUnit;
    gGLEntries.glFogCoordPointerEXT.activePointer = ignoreFogPointer;
    // Switched off so that the recorded calls do not depend on the driver at hand.
    gGLCapabilities.fogCoordSupported = false;
    InteriorInstance::smPreferences.lockArrays = false;
}

void InteriorRenderPassTest::TearDown() {
    gGLEntries = mSavedEntries;
    gGLCapabilities = mSavedCapabilities;
    InteriorInstance::smPreferences = mSavedPreferences;
    // Levels are freed while both managers are still up; these then close in reverse order of
    // their start.
    mLevels.clear();
    InteriorLMManager::shutdown();
    TextureManager::shutdown();
}

Interior& InteriorRenderPassTest::level(const std::vector<U32>& counts) {
    mLevels.push_back(floorStrips(counts));
    EXPECT_TRUE(mLevels.back()->prepForRendering(""));
    // The level is held by pointer, so the reference stays good when later levels make the list
    // grow.
    return *mLevels.back();
}

void InteriorRenderPassTest::draw(Interior& level, const Vector<ColorI>& colors,
                                  MaterialList* materials, S32 instanceLightMapHandle) {
    SceneRenderPass::Setup setup;
    setup.zoneCount = 1;
    SceneRenderPass pass(nullptr, setup);
    pass.zoneState(0).render = true;
    ZoneQuery query;
    query.pass = &pass;
    query.outsideZoneState = 0;
    // The eye is 5 above the floor, on the side its normal faces. This has to come before render,
    // which draws the surfaces prepared here.
    level.prepareVisibleSurfaces(query, &pass, Point3F(0, 0, 5), Point3F(1, 0, 0), Point3F(0, 0, 1),
                                 0.0f, Point3F(1, 1, 1));
    level.render(false, materials, instanceLightMapHandle, colors, colors);
}

std::vector<std::string> InteriorRenderPassTest::draws() {
    std::vector<std::string> out;
    for (const std::string& call : gCalls) {
        // Searching backwards from position 0 tests only for a leading "draw".
        if (call.rfind("draw", 0) == 0) {
            out.push_back(call);
        }
    }
    return out;
}
