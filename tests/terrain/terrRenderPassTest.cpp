// The passes of a batch on recorded GL (the real driver behind a recorder): emboss, base,
// fog without multitexturing, detail; and the texture levels "pref::Terrain::texDetail"
// allows.
#include "terrainRenderSupport.h"

#include "boundTextureRecorder.h"
#include "console/consoleVariables.h"
#include "platform/glCapabilities.h"
#include "platform/glEntryTable.h"
#include "terrain/terrRender.h"
#include "terrain/terrTexCache.h"

#include <string>
#include <vector>

namespace {

// The vertex-buffer calls and draws in order, while a test fakes the extension.
std::vector<std::string> gBufferEvents;
// While set, draws are recorded but not passed to the driver, which knows nothing of the faked
// buffer.
bool gFakeBuffers = false;
TerrainVertex gBufferVertices[TerrainRenderer::VertexCapacity];

// The handle 7 is what the later events and getVertexBuffer() are checked against.
GLint fakeAllocate(GLsizei size, GLint format, GLint) {
    gBufferEvents.push_back("allocate " + std::to_string(size) + " " + std::to_string(format));
    return 7;
}
// Hands out memory only when room for a full batch is asked for; a smaller request gets null.
void* fakeLock(GLint handle, GLsizei size) {
    gBufferEvents.push_back("lock " + std::to_string(handle));
    return size >= GLsizei(TerrainRenderer::VertexCapacity) ? gBufferVertices : nullptr;
}
void fakeUnlock(GLint handle) {
    gBufferEvents.push_back("unlock " + std::to_string(handle));
}
void fakeSet(GLint handle) {
    gBufferEvents.push_back("set " + std::to_string(handle));
}
void fakeFree(GLint handle) {
    gBufferEvents.push_back("free " + std::to_string(handle));
}

void recordDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices) {
    // The bound texture is still noted, so drawnWith stays complete in either mode.
    if (gFakeBuffers) {
        // The driver has no such buffers: the draw is only recorded.
        BoundTextures::drawnWith.push_back(BoundTextures::bound[0]);
        gBufferEvents.push_back("draw");
        return;
    }
    BoundTextures::recordDrawElements(mode, count, type, indices);
}

U16 flat(U32, U32) {
    return U16(10 * 32);
}

class TerrainPassTest : public TerrainRenderTest {
protected:
    void SetUp() override {
        TerrainRenderTest::SetUp();
        // The pictures have to exist before a test's makeBlock names them as its detail and bump
        // textures.
        writePicture("detail", ColorI(128, 128, 128));
        writePicture("bump", ColorI(100, 100, 100));
        BoundTextures::start();
        // Replaces the draw entry after recording has started; outside the buffer test the calls
        // are forwarded to the usual recorder.
        gGLEntries.glDrawElements.activePointer = recordDrawElements;
    }
    void TearDown() override {
        BoundTextures::stop();
        // The capabilities, the display device and the texture detail are global, so each goes
        // back to its usual value whatever the test set.
        gGLCapabilities.disableARBMultitexture = false;
        gGLCapabilities.vertexBufferSupported = false;
        gFakeBuffers = false;
        Con::setVariableValue("$pref::Video::displayDevice", "OpenGL");
        TerrainRenderer::smTexDetail = 0;
        TerrainRenderTest::TearDown();
    }
    // The passes of the first batch holding bump and detail chunks, by texture.
    std::vector<std::string> passesOfTheNearBatch() {
        std::vector<std::string> passes;
        bool started = false;
        // Turns the draws, in order, into a list of passes. The draws base, bump, bump, base,
        // base, detail, bump become bump, base, detail.
        for (GLuint name : BoundTextures::drawnWith) {
            std::string label = "base";
            if (name == mBlock->getBumpTexture().glName()) {
                label = "bump";
            } else if (name == mBlock->getInvertedBumpTexture().glName()) {
                label = "invertedBump";
            } else if (name == mBlock->getDetailTexture().glName()) {
                label = "detail";
            } else if (name != 0 && name == mGraph->getFogTexture().glName()) {
                // Name 0 is excluded above, so a draw without a texture counts as base even when
                // the fog texture's name is 0.
                label = "fog";
            }
            // Draws before the first bump texture belong to batches without an emboss pass and are
            // skipped.
            started = started || label == "bump";
            // A pass may take several draws, for instance one for each base texture, so a repeated
            // label is added once.
            if (started && (passes.empty() || passes.back() != label)) {
                passes.push_back(label);
            }
            // Detail is the last pass of a batch; going on would mix in the passes of the next
            // one.
            if (started && label == "detail") {
                break;
            }
        }
        return passes;
    }
};

} // namespace

TEST_F(TerrainPassTest, EachBatchDrawsEmbossBaseFogAndDetailInOrder) {
    struct Case {
        const char* device;
        bool multitexture;
        std::vector<std::string> passes;
    };
    // Emboss takes one pass on OpenGL with multitexturing and two otherwise, bump and then
    // inverted bump. Fog has a pass of its own only without multitexturing, although the fog
    // texture is made for all three cases.
    const Case cases[] = {
        {"OpenGL", true, {"bump", "base", "detail"}},
        {"D3D", true, {"bump", "invertedBump", "base", "detail"}},
        {"OpenGL", false, {"bump", "invertedBump", "base", "fog", "detail"}},
    };
    ASSERT_TRUE(makeBlock(flat, {{"green", ColorI(0, 200, 0), [](U32, U32) { return 255; }}},
                          "terrains/detail", "terrains/bump"));
    // A texture that failed to load would have name 0 and be confused with draws that bind none,
    // so both are checked before labels are trusted.
    ASSERT_NE(mBlock->getBumpTexture().glName(), 0u);
    ASSERT_NE(mBlock->getDetailTexture().glName(), 0u);
    mGraph->attachObject(mBlock);
    mMakeFogTexture = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.device << " " << c.multitexture);
        Con::setVariableValue("$pref::Video::displayDevice", c.device);
        gGLCapabilities.disableARBMultitexture = !c.multitexture;
        // Each case must see only its own frame, as the search stops at the first detail pass.
        BoundTextures::drawnWith.clear();
        // Half a unit above the ground: the chunk below is within the bump distance.
        renderFrame(Point3F(1030, 1030, 10.5f), Point3F(0, 0, -1), 300);
        EXPECT_EQ(passesOfTheNearBatch(), c.passes);
    }
}

TEST_F(TerrainPassTest, TexDetailFourTexturesTheWholeBlockAtLevelSix) {
    ASSERT_TRUE(makeBlock(flat, {{"green", ColorI(0, 200, 0), [](U32, U32) { return 255; }}}));
    struct Case {
        S32 texDetail;
        F32 height;
        bool onlyLevelSix;
    };
    const Case cases[] = {{0, 60, false}, {4, 60, true}, {5, 60, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.texDetail << " " << c.height);
        // Entries left by the previous case would otherwise be counted in this one.
        TerrainTextureCache::flush();
        TerrainRenderer::smTexDetail = c.texDetail;
        renderFrame(Point3F(1024, 1024, 10 + c.height), Point3F(0, 0, -1), 400);
        // Compares two truths, so it fails both when finer textures appear at 4 or 5 and when none
        // appear at 0.
        EXPECT_EQ(TerrainTextureCache::recentCount() == 0, c.onlyLevelSix);
        // Without this, a frame that textured nothing would pass as using level 6 alone.
        EXPECT_GT(TerrainTextureCache::coarseCount() + TerrainTextureCache::recentCount(), 0u);
    }
    // From high above, the first tile fills the view: its 16 level-6 blocks, nothing else.
    TerrainTextureCache::flush();
    TerrainRenderer::smTexDetail = 4;
    // The camera is 700 above the ground, so the view reaches 700 units to the sides and 525 up
    // and down. A level-6 block is 64 squares, or 512 units, so the view just passes the inner
    // blocks and touches all 4 x 4 of them. Its corners are about 1120 away, within the far
    // distance of 1200.
    renderFrame(Point3F(1024, 1024, 710), Point3F(0, 0, -1), 1200);
    EXPECT_EQ(TerrainRenderer::lastFrame().textureEntries, 16u);
    EXPECT_EQ(TerrainTextureCache::coarseCount(), 16u);
    EXPECT_EQ(TerrainTextureCache::recentCount(), 0u);
}

TEST_F(TerrainPassTest, AVertexBufferIsFilledLockedAndDrawnUnlocked) {
    gFakeBuffers = true;
    gBufferEvents.clear();
    // Support and entry points must be in place before makeBlock, because the block allocates its
    // buffer there.
    gGLCapabilities.vertexBufferSupported = true;
    gGLEntries.glAllocateVertexBufferEXT.activePointer = fakeAllocate;
    gGLEntries.glLockVertexBufferEXT.activePointer = fakeLock;
    gGLEntries.glUnlockVertexBufferEXT.activePointer = fakeUnlock;
    gGLEntries.glSetVertexBufferEXT.activePointer = fakeSet;
    gGLEntries.glFreeVertexBufferEXT.activePointer = fakeFree;
    ASSERT_TRUE(makeBlock(flat, {{"green", ColorI(0, 200, 0), [](U32, U32) { return 255; }}}));
    ASSERT_EQ(gBufferEvents, std::vector<std::string>{"allocate 5225 34562"});
    EXPECT_EQ(mBlock->getVertexBuffer(), 7);

    // Dropping the allocation leaves only the frame's own events for the order check.
    gBufferEvents.clear();
    renderFrame(Point3F(1024, 1024, 60), Point3F(0, 0, -1), 300);
    U32 locks = 0, draws = 0;
    bool locked = false;
    bool set = false;
    // Follows the buffer's state through the events: locks and unlocks alternate, and a draw needs
    // the buffer unlocked and set at least once before it.
    for (const std::string& event : gBufferEvents) {
        SCOPED_TRACE(event);
        if (event == "lock 7") {
            EXPECT_FALSE(locked);
            locked = true;
            ++locks;
        } else if (event == "unlock 7") {
            EXPECT_TRUE(locked);
            locked = false;
        } else if (event == "set 7") {
            set = true;
        } else if (event == "draw") {
            EXPECT_FALSE(locked);
            EXPECT_TRUE(set);
            ++draws;
        }
    }
    EXPECT_FALSE(locked);
    // Each batch needs a lock of its own to write its vertices; more locks than batches are
    // allowed.
    EXPECT_GE(locks, TerrainRenderer::lastFrame().batches);
    EXPECT_GT(draws, 0u);
    // The batch was written into the buffer, not the scratch array.
    EXPECT_EQ(gBufferVertices[0].point.z, 10.0f);

    // With the list emptied, the comparison below proves that deleting the block frees its buffer
    // exactly once and does nothing else to it.
    gBufferEvents.clear();
    mBlock->deleteSelf();
    mBlock = nullptr;
    EXPECT_EQ(gBufferEvents, std::vector<std::string>{"free 7"});
}
