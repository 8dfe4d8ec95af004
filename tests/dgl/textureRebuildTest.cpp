// Losing the rendering context: zombify releases the GL names in one call, resurrect rebuilds
// each entry once, the owners hear both events in order, and the rebuild survives files that
// are gone, placeholders and anonymous textures; the cube-map pair touches cube maps alone.
#include "textureTestSupport.h"

#include "bitmapFixtures.h"
#include "support/capturedLog.h"

#include <algorithm>
#include <string>

namespace {

// Takes the texture table through losing and regaining its GL names, and checks the outcome from
// three sides: the entries, the recorded GL calls and the events the callbacks hear. The fixture
// writes the pictures, then each test binds its handles, notes their state and runs zombify with
// resurrect, reloadAll or the cube-map pair. This list gathers the events in the order they
// arrive; it outlives a test, so SetUp has to clear it.
std::vector<std::string> gEvents;

// The user pointer is a plain C string that labels the listener, so one function can serve several
// registrations and an event reads as "second 1".
void noteFirst(U32 code, void* user) {
    gEvents.push_back(std::string(static_cast<const char*>(user)) + " " + std::to_string(code));
}

// An owner of an anonymous texture: lets it go before the context goes, remakes it after.
struct Owner {
    TextureHandle texture;
    static void onEvent(U32 code, void* user) {
        Owner* owner = static_cast<Owner*>(user);
        if (code == TextureManager::EventZombify) {
            owner->texture = TextureHandle();
        } else {
            owner->texture = TextureHandle(
                nullptr, solid(4, 4, GBitmap::RGB, ColorI(3, 3, 3)).release(), KindBitmap);
        }
    }
};

class RebuildTest : public TextureTest {
protected:
    void SetUp() override {
        // The base goes first, because addSolid registers its files with the resource manager
        // created there.
        TextureTest::SetUp();
        gEvents.clear();
        for (U32 i = 1; i <= 6; ++i) {
            // Red tells the faces apart: file 1 has 40 and file 6 has 240, which still fits a
            // byte.
            addSolid("art/env_" + std::to_string(i) + ".png", 4, 4, ColorI(U8(40 * i), 0, 0));
        }
        addSolid("art/plain.png", 8, 8, ColorI(0, 120, 0));
        addSolid("art/mesh.png", 16, 16, ColorI(0, 0, 120));
        addSolid("art/bump.png", 8, 8, ColorI(0xC8, 0xC8, 0xC8));
    }
};

// Works on its own copy, so lists can be compared without regard to the order in which names were
// released.
std::vector<GLuint> sorted(std::vector<GLuint> names) {
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST_F(RebuildTest, ZombifyReleasesAllButLightMapsAtOnceAndResurrectRebuildsEachOnce) {
    TextureHandle plain("art/plain");
    TextureHandle mesh("art/mesh", KindMesh);
    TextureHandle bump("art/bump", KindBumpInverted);
    TextureHandle cube("art/env", KindCubeMap);
    TextureHandle missing("art/missing");
    // No file art/adopted exists, so the rebuild can only draw on the bitmap handed over here.
    TextureHandle adopted(TextureManager::registerBitmap(
        "art/adopted", solid(8, 8, GBitmap::RGB, ColorI(9, 9, 9)).release(), false));
    TextureHandle lightMap("art/lm", solid(8, 8, GBitmap::RGB, ColorI(1, 1, 1)).release(),
                           KindBitmapDeferred);
    ASSERT_TRUE(lightMap.reuploadBitmap());
    std::unique_ptr<GBitmap> transientPicture = solid(4, 4, GBitmap::RGB, ColorI(5, 5, 5));
    TextureHandle transient(nullptr, transientPicture.get(), KindTransient);
    std::unique_ptr<GBitmap> mips = patterned(64, 64, GBitmap::RGB);
    mips->buildMipChain(false);
    ASSERT_TRUE(mesh.reuploadFrom(mips.get())); // a reduced copy as well
    // The file's 0xC8 (200) inverts to 55 and halves to 27. Running the transform again over those
    // bytes would give 114, so an equal value after the rebuild shows it started from
    // untransformed bytes.
    const U8 bumpBefore = texel(bump.glName(), 1, 1).red;

    const S32 first = TextureManager::addEventCallback(noteFirst, const_cast<char*>("first"));
    TextureManager::addEventCallback(noteFirst, const_cast<char*>("second"));
    const S32 removed = TextureManager::addEventCallback(noteFirst, const_cast<char*>("removed"));
    // Removed before any event is sent, so its label must not turn up in gEvents.
    TextureManager::removeEventCallback(removed);

    // Collected beforehand, since zombify sets these fields to zero. The mesh entry contributes
    // two names, its full texture and its reduced copy.
    std::vector<GLuint> live;
    for (TextureEntry* entry = TextureManager::firstEntry(); entry; entry = entry->next) {
        for (U32 name : {entry->glName, entry->glNameReduced}) {
            if (name && entry->kind != KindBitmapDeferred) {
                live.push_back(name);
            }
        }
    }
    const U32 lightMapName = lightMap.glName();
    {
        GLTextureCalls calls;
        TextureManager::zombify();
        TextureManager::zombify(); // once is enough
        // Two zombify calls must leave a single list. The assertion stops the test before the next
        // line indexes an empty vector.
        ASSERT_EQ(calls.deletions.size(), 1u);
        EXPECT_EQ(sorted(calls.deletions[0]), sorted(live));
    }
    EXPECT_TRUE(TextureManager::isZombified());
    EXPECT_EQ(gEvents, (std::vector<std::string>{"first 0", "second 0"}));
    for (TextureEntry* entry = TextureManager::firstEntry(); entry; entry = entry->next) {
        SCOPED_TRACE(entry->name ? entry->name : "(anonymous)");
        EXPECT_EQ(entry->glName, entry->kind == KindBitmapDeferred ? lightMapName : 0u);
        EXPECT_EQ(entry->glNameReduced, 0u);
    }

    {
        GLTextureCalls calls;
        TextureManager::resurrect();
        // plain, mesh, bump, cube, missing and adopted; not the light map or the transient.
        EXPECT_EQ(calls.generated, 6u);
        EXPECT_TRUE(calls.deletions.empty());
        TextureManager::resurrect(); // not zombified: nothing
        EXPECT_EQ(calls.generated, 6u);
    }
    EXPECT_FALSE(TextureManager::isZombified());
    EXPECT_FALSE(TextureManager::isResurrecting());
    EXPECT_EQ(gEvents, (std::vector<std::string>{"first 0", "second 0", "first 1", "second 1"}));
    EXPECT_EQ(texel(plain.glName(), 3, 3).green, 120);
    EXPECT_EQ(texel(bump.glName(), 1, 1).red, bumpBefore); // transformed once, from the file
    EXPECT_EQ(texel(adopted.glName(), 3, 3).red, 9);
    EXPECT_EQ(lightMap.glName(), lightMapName);
    // The caller kept this bitmap, so the entry has nothing of its own to rebuild from and stays
    // without a name.
    EXPECT_EQ(transient.glName(), 0u);
    EXPECT_STREQ(missing.getEntry()->placeholderFile, TextureManager::BlankPicture);
    EXPECT_NE(missing.glName(), 0u);
    EXPECT_NE(cube.glName(), 0u);
    TextureManager::removeEventCallback(first);
}

TEST_F(RebuildTest, AFileGoneSinceShowsTheNoTexturePictureAndOwnersRemakeTheirs) {
    TextureHandle gone("art/plain");
    TextureHandle retained("art/mesh", KindBitmapRetained);
    const GBitmap* oldBitmap = retained.getEntry()->bitmaps[0];
    ASSERT_NE(oldBitmap, nullptr);
    Owner owner;
    // Called by hand to make the owner's first texture by the same path that later remakes it.
    Owner::onEvent(TextureManager::EventResurrect, &owner);
    TextureManager::addEventCallback(Owner::onEvent, &owner);
    removeFile("art/plain.png");

    CapturedLog log;
    TextureManager::reloadAll();
    EXPECT_EQ(log.containing("Error resurrecting the texture cache.").size(), 1u);
    const ColorI shown = texel(gone.glName(), 1, 1);
    EXPECT_EQ(shown.red, 255);
    // The no-texture picture is red and blue without green. The blank placeholder is white, so
    // zero green tells the two apart.
    EXPECT_EQ(shown.green, 0);
    EXPECT_EQ(gone.getEntry()->placeholderFile, nullptr); // the file is tried again next time
    ASSERT_NE(retained.getEntry()->bitmaps[0], nullptr);
    EXPECT_EQ(texel(retained.glName(), 1, 1).blue, 120);
    // This texture has no name to load a file by; it is back because the owner heard the events
    // during reloadAll.
    EXPECT_NE(owner.texture.glName(), 0u);
}

TEST_F(RebuildTest, TheCubeMapPairRebuildsCubeMapsAlone) {
    TextureHandle plain("art/plain");
    TextureHandle cube("art/env", KindCubeMap);
    const U32 plainName = plain.glName();
    const U32 cubeName = cube.glName();
    {
        GLTextureCalls calls;
        TextureManager::suspendCubeMaps();
        ASSERT_EQ(calls.deletions.size(), 1u);
        EXPECT_EQ(calls.deletions[0], std::vector<GLuint>{cubeName});
        EXPECT_EQ(cube.glName(), 0u);
        EXPECT_EQ(plain.glName(), plainName);
        TextureManager::resurrectCubeMaps();
        EXPECT_EQ(calls.generated, 1u);
    }
    // The pair works apart from the zombify state, so the flag has to be clear after it.
    EXPECT_FALSE(TextureManager::isZombified());
    ASSERT_NE(cube.glName(), 0u);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube.glName());
    U8 texels[4 * 4 * 4] = {};
    glGetTexImage(GL_TEXTURE_CUBE_MAP_POSITIVE_X, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    // GL's +X face comes from file 2, hence 40 x 2 = 80.
    EXPECT_EQ(texels[0], 80);

    removeFile("art/env_3.png");
    CapturedLog log;
    TextureManager::suspendCubeMaps();
    TextureManager::resurrectCubeMaps();
    EXPECT_EQ(log.containing("Error resurrecting the texture cache.").size(), 1u);
    // One lost face of six fails the whole cube map. Its name stays zero and no substitute picture
    // is shown, unlike the flat texture in the test before.
    EXPECT_EQ(cube.glName(), 0u);
}
