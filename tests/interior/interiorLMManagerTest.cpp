// The light-map registry: handles renumbered on removal, private copies made once, keep
// flags, the texture events, light maps read back from GL after a lost context, and the
// shared vertex buffers on a faked extension.
#include "interiorGLContext.h"

#include "core/resManager.h"
#include "dgl/gBitmap.h"
#include "dgl/textureManager.h"
#include "interior/interior.h"
#include "interior/interiorLMManager.h"
#include "platform/glCapabilities.h"
#include "platform/glEntryTable.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Red carries the shade, green the column and blue the row, so a picture that is shifted, mirrored
// or transposed fails the comparison as surely as one of the wrong shade. Pixel (3, 1) of shade 20
// is (20, 90, 30).
ColorI pixelOf(U32 shade, U32 x, U32 y) {
    return ColorI(U8(shade), U8(x * 30), U8(y * 30));
}

// Returns a raw pointer that the caller must own; levelWithLightMaps hands it straight to the
// light map's bitmap holder.
GBitmap* picture(U32 shade) {
    auto* bitmap = new GBitmap(4, 4, false, GBitmap::RGB);
    for (U32 y = 0; y < 4; ++y) {
        for (U32 x = 0; x < 4; ++x) {
            bitmap->writePixel(x, y, pixelOf(shade, x, y));
        }
    }
    return bitmap;
}

// A detail level holding only light maps, shaded 10, 20, ... with the keep flags given.
std::unique_ptr<Interior> levelWithLightMaps(const std::vector<bool>& keep) {
    std::unique_ptr<Interior> level(new Interior);
    for (U32 i = 0; i < keep.size(); ++i) {
        level->lightMaps.pushBack(Interior::LightMap());
        level->lightMaps.last().bitmap.reset(picture(10 * (i + 1)));
        level->lightMaps.last().keep = keep[i];
    }
    return level;
}

// The bitmap must not be null. A pixel that can't be read counts as a mismatch.
bool samePixels(const GBitmap* bitmap, U32 shade) {
    for (U32 y = 0; y < 4; ++y) {
        for (U32 x = 0; x < 4; ++x) {
            ColorI color;
            const ColorI want = pixelOf(shade, x, y);
            if (!bitmap->readPixel(x, y, color) || color.red != want.red ||
                color.green != want.green || color.blue != want.blue) {
                return false;
            }
        }
    }
    return true;
}

// Level 0 of the GL texture equals the picture of that shade.
bool textureShows(U32 glName, U32 shade) {
    std::vector<U8> pixels(4 * 4 * 3);
    glBindTexture(GL_TEXTURE_2D, glName);
    // Rows must come back unpadded, since the buffer holds exactly 48 bytes and is indexed without
    // gaps. With an alignment of 8 left over from other code, each 12-byte row would start 16
    // bytes after the last and the read would overrun the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    for (U32 y = 0; y < 4; ++y) {
        for (U32 x = 0; x < 4; ++x) {
            const ColorI want = pixelOf(shade, x, y);
            // Pixel (1, 2) starts at byte (2 * 4 + 1) * 3 = 27.
            const U8* p = &pixels[(y * 4 + x) * 3];
            if (p[0] != want.red || p[1] != want.green || p[2] != want.blue) {
                return false;
            }
        }
    }
    return true;
}

class LightMapManagerTest : public testing::Test {
protected:
    void SetUp() override {
        openInteriorGLContext();
        ResManager::create(false);
        TextureManager::init();
        TextureManager::smPreferences.delayLoadTextures = false; // world textures at once
        InteriorLMManager::init();
    }
    void TearDown() override {
        // The levels go while the manager that holds their handles is still running.
        mLevels.clear();
        InteriorLMManager::shutdown();
        TextureManager::shutdown();
        ResManager::destroy();
    }

    // Registers a new level through prepForRendering, which gives it its lightMapHandle. The
    // reference stays good when later calls grow mLevels, because the vector holds pointers and
    // the levels themselves don't move.
    Interior& addLevel(const std::vector<bool>& keep) {
        mLevels.push_back(levelWithLightMaps(keep));
        Interior& level = *mLevels.back();
        EXPECT_TRUE(level.prepForRendering("interiors"));
        return level;
    }

    std::vector<std::unique_ptr<Interior>> mLevels;
};

} // namespace

TEST_F(LightMapManagerTest, RemovingMovesTheLastRecordIntoTheFreedPosition) {
    struct Case {
        U32 removed;
        std::vector<S32> handlesAfter;
    };
    // Each row lists the handles of the three levels after one removal. Removing 0 moves record 2
    // into position 0, so the third level's handle goes from 2 to 0 and the second keeps 1.
    // Removing 2 frees the last position, so nothing moves.
    const Case cases[] = {{0, {-1, 1, 0}}, {1, {0, -1, 1}}, {2, {0, 1, -1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.removed);
        // Destroying the two levels still registered from the previous case must empty the
        // registry, or the handles below would not start again at 0.
        mLevels.clear();
        for (U32 i = 0; i < 3; ++i) {
            EXPECT_EQ(addLevel({true}).lightMapHandle, S32(i));
        }
        Interior* removed = mLevels[c.removed].get();
        InteriorLMManager::removeInterior(removed->lightMapHandle);
        for (U32 i = 0; i < 3; ++i) {
            EXPECT_EQ(mLevels[i]->lightMapHandle, c.handlesAfter[i]);
        }
        EXPECT_EQ(InteriorLMManager::interiorCount(), 2u);
    }
}

TEST_F(LightMapManagerTest, InstanceSetsAreRenumberedAndTheLastSetClearsItsOwner) {
    Interior& level = addLevel({true, false});
    EXPECT_TRUE(level.lightMaps.empty()); // the pictures moved into textures
    // The manager keeps the address of each handle and writes new numbers through it, so the array
    // has to stay in place while the instances are registered. Set 0 is the interior's own, which
    // is why the instances get 1, 2 and 3.
    S32 handles[3] = {-1, -1, -1};
    for (S32& handle : handles) {
        InteriorLMManager::addInstance(level.lightMapHandle, &handle, nullptr);
    }
    EXPECT_EQ(handles[0], 1);
    EXPECT_EQ(handles[2], 3);
    // Set 3 moves into the freed position 1, so handles[2] changes from 3 to 1 while handles[1]
    // stays 2. Three sets remain: the interior's own and two instances.
    InteriorLMManager::removeInstance(level.lightMapHandle, handles[0]);
    EXPECT_EQ(handles[2], 1);
    EXPECT_EQ(InteriorLMManager::instanceCount(level.lightMapHandle), 3u);

    // The interior's own set is the last to go, and with it the interior's handle.
    InteriorLMManager::removeInstance(level.lightMapHandle, handles[1]);
    // Set 2 was the last one when it was removed, so nothing moved and handles[2] is still 1 here.
    InteriorLMManager::removeInstance(level.lightMapHandle, handles[2]);
    InteriorLMManager::removeInterior(level.lightMapHandle);
    EXPECT_EQ(level.lightMapHandle, -1);
    EXPECT_EQ(InteriorLMManager::interiorCount(), 0u);
}

TEST_F(LightMapManagerTest, AnInstanceGetsOnePrivateCopyNamedWithItsHandle) {
    Interior& level = addLevel({true, true});
    S32 instance = -1;
    InteriorLMManager::addInstance(level.lightMapHandle, &instance, nullptr);
    // Until it has its own, the instance shows the interior's texture.
    EXPECT_TRUE(samePixels(InteriorLMManager::lightMapBitmap(level.lightMapHandle, instance, 1), 20));
    const TextureEntry* shared =
        InteriorLMManager::lightMapHandleFor(level.lightMapHandle, 0, 1).getEntry();
    EXPECT_EQ(InteriorLMManager::lightMapHandleFor(level.lightMapHandle, instance, 1).getEntry(),
              shared);

    // Unlike lightMapHandleFor, which only looks, lightMapTexture gives the instance its own copy
    // on first use. The second call below must return the same entry.
    TextureEntry* own =
        InteriorLMManager::lightMapTexture(level.lightMapHandle, instance, 1).getEntry();
    ASSERT_NE(own, nullptr);
    char name[64];
    // The name joins the interior's address, the instance handle and the light map index, so
    // instance 1 and map 1 end in "_1_lm_1.png". It is the key under which the texture manager
    // finds the copy.
    std::snprintf(name, sizeof(name), "%p_%d_lm_%d.png", static_cast<void*>(&level), instance, 1);
    EXPECT_EQ(own, TextureManager::find(name, KindBitmapDeferred, false));
    EXPECT_NE(own, shared);
    EXPECT_NE(own->bitmaps[0], shared->bitmaps[0]);
    EXPECT_TRUE(samePixels(own->bitmaps[0], 20));
    EXPECT_EQ(InteriorLMManager::lightMapTexture(level.lightMapHandle, instance, 1).getEntry(), own);
    EXPECT_EQ(InteriorLMManager::lightMapGLName(level.lightMapHandle, instance, 1), own->glName);
    EXPECT_TRUE(textureShows(own->glName, 20));
    // The other light map stays shared.
    EXPECT_EQ(InteriorLMManager::lightMapHandleFor(level.lightMapHandle, instance, 0).getEntry(),
              InteriorLMManager::lightMapHandleFor(level.lightMapHandle, 0, 0).getEntry());
}

TEST_F(LightMapManagerTest, DestroyingBitmapsKeepsOnlyTheMarkedPictures) {
    Interior& level = addLevel({true, false, true});
    S32 instance = -1;
    InteriorLMManager::addInstance(level.lightMapHandle, &instance, nullptr);
    // Fills the instance's set with the interior's textures, so the loop can check both sets for
    // every light map.
    InteriorLMManager::shareInteriorTextures(level.lightMapHandle, instance);
    InteriorLMManager::destroyBitmaps();
    for (U32 i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const bool kept = i != 1;
        for (S32 set : {0, instance}) {
            GBitmap* bitmap = InteriorLMManager::lightMapBitmap(level.lightMapHandle, set, i);
            EXPECT_EQ(bitmap != nullptr, kept);
            if (bitmap) {
                EXPECT_TRUE(samePixels(bitmap, 10 * (i + 1)));
            }
        }
    }
    InteriorLMManager::destroyTextures();
    EXPECT_TRUE(InteriorLMManager::lightMapHandleFor(level.lightMapHandle, instance, 0).isNull());
}

TEST_F(LightMapManagerTest, LightMapsShowTheirPicturesAgainAfterTheContextComesBack) {
    Interior& level = addLevel({true, true});
    S32 instance = -1;
    InteriorLMManager::addInstance(level.lightMapHandle, &instance, nullptr);
    InteriorLMManager::shareInteriorTextures(level.lightMapHandle, instance);
    // Map 1 gets a private copy and map 0 stays shared, so both kinds go through the lost context.
    InteriorLMManager::lightMapTexture(level.lightMapHandle, instance, 1);
    std::vector<GLuint> before;
    for (U32 i = 0; i < 2; ++i) {
        before.push_back(InteriorLMManager::lightMapGLName(level.lightMapHandle, instance, i));
        EXPECT_TRUE(textureShows(before.back(), 10 * (i + 1)));
    }

    // The capture has to start before the context goes, to catch what is logged when it returns.
    CapturedLog log;
    TextureManager::zombify();
    for (U32 i = 0; i < 2; ++i) {
        EXPECT_EQ(InteriorLMManager::lightMapGLName(level.lightMapHandle, instance, i), 0u);
        EXPECT_FALSE(glIsTexture(before[i]));
    }
    TextureManager::resurrect();
    for (U32 i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // The name is fetched again because those in before died with the old context.
        const GLuint name = InteriorLMManager::lightMapGLName(level.lightMapHandle, instance, i);
        ASSERT_NE(name, 0u);
        EXPECT_TRUE(textureShows(name, 10 * (i + 1)));
    }
    // One relight is expected for the whole return, not one for each light map or set.
    EXPECT_EQ(log.containing("SceneLighting::lightScene(, 4)").size(), 1u);
}

TEST_F(LightMapManagerTest, WithoutInteriorsTheContextComingBackLightsNothing) {
    CapturedLog log;
    TextureManager::zombify();
    TextureManager::resurrect();
    EXPECT_TRUE(log.containing("SceneLighting::lightScene").empty());
}

namespace {

// The fakes are installed as plain function pointers and can't carry state, so they record their
// calls here; the test resets both variables before use.
std::vector<std::string> gBufferCalls;
GLint gBuffersMade = 0;

GLint fakeAllocate(GLsizei size, GLint format, GLint) {
    gBufferCalls.push_back("allocate " + std::to_string(size) + " " + std::to_string(format));
    // Handles start at 1 and are not reused after a free.
    return ++gBuffersMade;
}

void fakeFree(GLint handle) {
    gBufferCalls.push_back("free " + std::to_string(handle));
}

} // namespace

TEST_F(LightMapManagerTest, SharedVertexBuffersAreMadeOncePerFormatAndFreedWithTheContext) {
    // The real capability flag and entry points are saved here and put back at the end. The checks
    // between are all EXPECT, which carries on after a failure, so the restore is still reached.
    const bool supported = gGLCapabilities.vertexBufferSupported;
    auto* allocate = gGLEntries.glAllocateVertexBufferEXT.activePointer;
    auto* release = gGLEntries.glFreeVertexBufferEXT.activePointer;
    gGLCapabilities.vertexBufferSupported = true;
    gGLEntries.glAllocateVertexBufferEXT.activePointer = fakeAllocate;
    gGLEntries.glFreeVertexBufferEXT.activePointer = fakeFree;
    gBufferCalls.clear();
    gBuffersMade = 0;

    struct Case {
        S32 format;
        S32 buffer;
    };
    // The repeated 0x8702 must return buffer 1 again without another allocation. The last two
    // formats give -1 and must not reach the allocator, so the call list below has three
    // allocations, with formats in decimal: 0x8702 is 34562.
    const Case cases[] = {{0x8702, 1}, {0x8704, 2}, {0x8702, 1}, {0x8705, 3}, {0x8703, -1}, {0, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(InteriorLMManager::sharedVertexBuffer(c.format), c.buffer) << c.format;
    }
    TextureManager::zombify();
    TextureManager::resurrect();
    EXPECT_EQ(gBufferCalls, (std::vector<std::string>{"allocate 512 34562", "allocate 512 34564",
                                                      "allocate 512 34565", "free 1", "free 2",
                                                      "free 3"}));
    // The return of the context allocated nothing; the buffer is made anew on this request. The
    // counter stood at 3, so the handle is 4 instead of the old 2.
    EXPECT_EQ(InteriorLMManager::sharedVertexBuffer(0x8704), 4);

    gGLCapabilities.vertexBufferSupported = supported;
    gGLEntries.glAllocateVertexBufferEXT.activePointer = allocate;
    gGLEntries.glFreeVertexBufferEXT.activePointer = release;
}
