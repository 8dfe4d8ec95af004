// Textures while GL cannot be called: without a rendering context uploads fail and the entries
// wait for the rebuild, which may run before the context is marked ready again; with the
// display disabled (a dedicated server) entries are made and succeed without any GL call.
#include "textureTestSupport.h"

#include "platform/platformWindow.h"

#include <unistd.h>

TEST_F(TextureTest, WithoutARenderingContextEntriesWaitForTheRebuild) {
    addSolid("art/plain.png", 8, 8, ColorI(0, 120, 0));
    addSolid("art/kept.png", 4, 4, ColorI(0, 0, 90));
    const bool renderWasEnabled = isRenderEnabled();
    pauseInputAndRendering(true);
    ASSERT_FALSE(renderContextReady());
    TextureHandle plain("art/plain");
    TextureHandle kept("art/kept", KindBitmapRetained);
    {
        GLTextureCalls calls;
        TextureHandle more("art/plain", KindMesh);
        ASSERT_NE(more.getEntry(), nullptr);
        EXPECT_EQ(more.glName(), 0u);
        EXPECT_FALSE(kept.reuploadBitmap());
        EXPECT_EQ(calls.generated, 0u);
    }
    ASSERT_NE(plain.getEntry(), nullptr);
    EXPECT_EQ(plain.glName(), 0u);
    EXPECT_EQ(plain.getEntry()->textureWidth, 8u);
    ASSERT_NE(kept.getEntry()->bitmaps[0], nullptr);

    // A device coming back rebuilds the textures before rendering resumes.
    TextureManager::reloadAll();
    resumeInputAndRendering();
    setRenderEnabled(renderWasEnabled);
    EXPECT_TRUE(renderContextReady());
    ASSERT_NE(plain.glName(), 0u);
    EXPECT_EQ(texel(plain.glName(), 1, 1).green, 120);
    EXPECT_EQ(texel(kept.glName(), 1, 1).blue, 90);
}

TEST_F(TextureTest, WithTheDisplayDisabledTexturesAreMadeWithoutGL) {
    addSolid("art/plain.png", 100, 50, ColorI(0, 120, 0));
    // Disabling the display cannot be undone: the check runs in a process of its own.
    EXPECT_EXIT(
        {
            disableDisplay();
            GLTextureCalls calls;
            TextureHandle plain("art/plain");
            TextureHandle kept("art/plain", KindBitmapRetained);
            TextureHandle made("art/made", solid(4, 4, GBitmap::RGB, ColorI()).release(), KindMesh);
            const bool headless = !plain.isNull() && plain.glName() == 0 &&
                                  plain.getEntry()->textureWidth == 128 && !kept.isNull() &&
                                  kept.getEntry()->bitmaps[0] != nullptr && !made.isNull() &&
                                  calls.generated == 0 && calls.uploads.empty();
            _exit(headless ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
