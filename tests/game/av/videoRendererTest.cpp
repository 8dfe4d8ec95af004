// VideoRenderer: the settings on the network through a real bit stream, the draw rule, the
// script methods, and what the screen shows on Mesa: the static picture until the first
// frame and for sound alone, then the frame at the texture's extent.
#include "mediaTestSupport.h"
#include "screenDrawSupport.h"

#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "console/simGroup.h"
#include "core/bitStream.h"
#include "dgl/textureManager.h"
#include "game/av/avProducer.h"
#include "game/gameBase.h"
#include "sim/objectTypes.h"
#include "support/windowPixels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <string>

namespace {

// Checks a screen from several sides: what its settings become after a trip through a bit stream,
// how scripts reach them, when it counts as drawn and which pixels it leaves in the window. The
// network tests pair a server screen with a ghost; send() packs from the first and unpacks into
// the second, so the ghost's fields show what a mask carried. The drawing tests load a screen with
// test media, run a few frames so that the load can finish, then draw the quad and read the window
// back.
class VideoRendererUpdate : public testing::Test {
protected:
    void SetUp() override {
        TextureManager::init();
        TextureManager::smPreferences.delayLoadTextures = false; // world textures at once
        clearTrace();
        mServer = new TestScreen;
        ASSERT_TRUE(mServer->addToSim());
        mGhost = new TestScreen;
        mGhost->setNetFlags(NetObject::IsGhost);
        ASSERT_TRUE(mGhost->addToSim());
    }
    void TearDown() override {
        mServer->deleteSelf();
        mGhost->deleteSelf();
        TextureManager::shutdown();
    }
    // Both streams start at the buffer's first bit, so the unpacking must take the fields in just
    // the order and widths the packing wrote them; one field too many or too few shifts what
    // follows. A failed ASSERT leaves this helper but not the calling test, which goes on to its
    // own checks.
    void send(U32 mask) {
        U8 buffer[2048] = {};
        BitStream out(buffer, sizeof(buffer));
        mServer->packUpdate(nullptr, mask, &out);
        BitStream in(buffer, sizeof(buffer));
        mGhost->unpackUpdate(nullptr, &in);
        ASSERT_FALSE(in.hasError());
    }

    TestScreen* mServer = nullptr;
    TestScreen* mGhost = nullptr;
};

TEST_F(VideoRendererUpdate, AFullUpdateCarriesEverySettingInOrder) {
    SimGroup* group = new SimGroup;
    ASSERT_TRUE(group->addToSimNamed("AvScreenGroup"));
    group->addObject(mServer);
    mServer->setObjectName("AvLobbyScreen");
    mServer->setMediaFile("http://media.test/a.ogv");
    mServer->setTitle("Title");
    mServer->setArtist("Artist");
    mServer->setAlbum("Album");
    mServer->mLoop = false;
    mServer->mVisible = false;
    mServer->mEnabled = false;
    mServer->mHideOnDisabled = true;
    mServer->mPlayWithPlaylist = false;
    mServer->setSync(true);
    mServer->setLoadingTextureName("loading");
    mServer->setInactiveTextureName("inactive");
    mServer->mAutoStream = true;
    send(0xFFFFFFFFu);
    EXPECT_STREQ(mGhost->mMediaFileName, "http://media.test/a.ogv");
    EXPECT_STREQ(mGhost->mTitle, "Title");
    EXPECT_STREQ(mGhost->mArtist, "Artist");
    EXPECT_STREQ(mGhost->mAlbum, "Album");
    EXPECT_FALSE(mGhost->mLoop);
    EXPECT_FALSE(mGhost->mVisible);
    EXPECT_FALSE(mGhost->mEnabled);
    EXPECT_TRUE(mGhost->mHideOnDisabled);
    EXPECT_FALSE(mGhost->mPlayWithPlaylist);
    EXPECT_TRUE(mGhost->mSync);
    EXPECT_STREQ(mGhost->mAVPlayerName, "AvLobbyScreen");
    EXPECT_STREQ(mGhost->mGroupName, "AvScreenGroup");
    EXPECT_STREQ(mGhost->mLoadingTextureName, "loading");
    EXPECT_STREQ(mGhost->mInactiveTextureName, "inactive");
    EXPECT_TRUE(mGhost->mAutoStream);
    EXPECT_TRUE(tracedSteps().empty()); // reading plays nothing
    // The group takes the screen in it along, so a new one is made for TearDown to delete.
    group->deleteSelf();
    mServer = new TestScreen;
    ASSERT_TRUE(mServer->addToSim());
}

TEST_F(VideoRendererUpdate, PartialUpdatesAndWhatMarksThem) {
    struct Case {
        const char* name;
        U32 mask;
        const char* media;
        bool sync;
    };
    mServer->setMediaFile("b.ogv");
    mServer->setSync(true);
    const Case cases[] = {
        {"media alone", VideoRenderer::MediaFileMask, "b.ogv", false},
        {"sync alone", VideoRenderer::SyncMask, "", true},
        {"neither", VideoRenderer::ServerLoadMask, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The ghost's two fields are reset before each send, so a setting outside the mask shows
        // as empty or false and not as a leftover of the row before.
        mGhost->setMediaFileName("");
        mGhost->mSync = false;
        send(c.mask);
        EXPECT_STREQ(mGhost->mMediaFileName, c.media);
        EXPECT_EQ(mGhost->mSync, c.sync);
    }

    mServer->clearDirtyBits(0xFFFFFFFFu);
    // Setting the same name again marks nothing, while a change of case alone, b.ogv to B.ogv,
    // counts as a new file.
    mServer->setMediaFile("b.ogv");
    EXPECT_EQ(mServer->dirtyMask(), 0u);
    mServer->setMediaFile("B.ogv");
    EXPECT_EQ(mServer->dirtyMask(), U32(VideoRenderer::MediaFileMask));
    mGhost->clearDirtyBits(0xFFFFFFFFu);
    // A ghost takes the new name but marks no bit, since changes travel from the server to it.
    mGhost->setMediaFile("c.ogv");
    EXPECT_EQ(mGhost->dirtyMask(), 0u);
    EXPECT_STREQ(mGhost->mMediaFileName, "c.ogv");
}

TEST_F(VideoRendererUpdate, AnUnnamedScreenSendsAnEmptyName) {
    mGhost->setAVPlayerName("old");
    send(0xFFFFFFFFu);
    EXPECT_STREQ(mGhost->mAVPlayerName, "");
}

TEST_F(VideoRendererUpdate, ScriptMethodsReadAndSetTheSettings) {
    struct Case {
        const char* call;
        const char* result;
    };
    // The rows run in order on one screen, so a getter answers with what an earlier row set:
    // setSync(true) turns the getSync() answer from 0 to 1, and the second setMediaFile turns
    // isBrackenloftSite() from 1 to 0. A setter returns an empty string.
    const Case cases[] = {
        {"setMediaFile(\"http://www.brackenloft.com/v.ogv\")", ""},
        {"getMediaFile()", "http://www.brackenloft.com/v.ogv"},
        {"isBrackenloftSite()", "1"},
        {"setTitle(\"T\")", ""},
        {"getTitle()", "T"},
        {"seek(2.5)", ""},
        {"getSeek()", "2.5"},
        {"setEnabled(false)", ""},
        {"getEnabled()", "0"},
        {"setSyncStartTime(1234)", ""},
        {"getSyncStartTime()", "1234"},
        {"getPlayIndex()", "0"},
        {"getPlaylistSize()", "0"},
        {"getDuration()", "0"},
        {"getSync()", "0"},
        {"setSync(true)", ""},
        {"getSync()", "1"},
        {"setMediaFile(\"http://elsewhere.test/v.ogv\")", ""},
        {"isBrackenloftSite()", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_STREQ(Con::evaluateFormatted("return %u.%s;", mServer->getId(), c.call),
                     c.result);
    }
    EXPECT_TRUE(mServer->dirtyMask() & VideoRenderer::SyncMask);
    // The @ operator joins the three answers as text: 1, 1 and 0 give 110, so FFmpeg and Theora
    // are reported and DShow is not.
    EXPECT_STREQ(Con::evaluateFormatted("return Using_FFMPEG() @ Using_Theora() @ Using_DShow();"),
                 "110");
}

TEST_F(VideoRendererUpdate, ServerLoadMarksOnlyForAShape) {
    mServer->clearDirtyBits(0xFFFFFFFFu);
    mServer->serverLoad(std::to_string(mGhost->getId()).c_str()); // a screen, not a shape
    mServer->serverUnload("NoSuchObject");
    EXPECT_EQ(mServer->dirtyMask(), 0u);
}

TEST(VideoRendererRule, DrawnWhileVisibleAndEnabledOrDisabledScreensShow) {
    struct Case {
        bool visible, enabled, hideOnDisabled, drawn;
    };
    // The rows amount to visible and (enabled or not hideOnDisabled). A disabled screen stays
    // drawn at {true, false, false} and goes at {true, false, true}; an invisible one is not drawn
    // in either of its rows.
    const Case cases[] = {
        {true, true, false, true},   {true, true, true, true},  {true, false, false, true},
        {true, false, true, false},  {false, true, false, false}, {false, false, true, false},
    };
    VideoRenderer screen;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.visible << c.enabled << c.hideOnDisabled);
        screen.mVisible = c.visible;
        screen.mEnabled = c.enabled;
        screen.mHideOnDisabled = c.hideOnDisabled;
        EXPECT_EQ(screen.isDrawn(), c.drawn);
    }
}

class VideoRendererDraw : public ScreenDrawTest {
protected:
    void SetUp() override {
        ScreenDrawTest::SetUp();
        // SDL reads the driver's name when its audio starts, so it is set before
        // AVProducer::init(); the dummy driver needs no sound card.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        AVProducer::init();
        resetTestMedia();
        clearTrace();
    }
    void TearDown() override {
        runFrames(1);
        AVProducer::shutdown();
        unsetenv("SDL_AUDIODRIVER");
        ScreenDrawTest::TearDown();
    }
    // A ghost screen with the four-colour picture, its media loaded at the given size.
    TestScreen* loadedScreen(S32 width, S32 height, bool audioOnly) {
        // The media's size and kind are set before load(), and four frames are then enough for the
        // load to reach its onLoad callback.
        testMedia().width = width;
        testMedia().height = height;
        testMedia().audioOnly = audioOnly;
        TestScreen* screen = newClientScreen();
        screen->setTextureFile(FourColours);
        screen->load();
        runFrames(4);
        EXPECT_EQ(tracedSteps().back(), "onLoad");
        return screen;
    }
    ColorI pixel(TestScreen* screen, S32 x, S32 y) {
        beginDraw();
        screen->drawQuad();
        return WindowPixels().at(x, y);
    }
};

TEST_F(VideoRendererDraw, TheStaticPictureShowsUntilTheFirstFrameThenTheFrameWithoutPadding) {
    TestScreen* screen = loadedScreen(100, 60, false);
    TestTexture* texture = screen->testTexture();
    const S32 low = WindowSide / 4;
    EXPECT_PRED2(near, pixel(screen, low, low), ColorI(0, 255, 0, 255)); // the picture
    EXPECT_FLOAT_EQ(screen->texExtentU(), 1.0f);

    texture->showFrame(ColorI(255, 0, 0, 255), ColorI(0, 0, 255, 255));
    // The 100 x 60 frame lies in a texture of 128 x 64, the next powers of two, so the quad may
    // reach only 100/128 = 0.78125 across and 60/64 = 0.9375 down. An extent of 1 would draw the
    // unused border too.
    EXPECT_FLOAT_EQ(screen->texExtentU(), 100.0f / 128.0f);
    EXPECT_FLOAT_EQ(screen->texExtentV(), 60.0f / 64.0f);
    beginDraw();
    screen->drawQuad();
    EXPECT_FALSE(texture->dirty.load()); // uploaded by the draw
    const WindowPixels pixels;
    const S32 last = WindowSide - 1;
    // Mirrored in u: the frame's right half (blue) on the left, out to every edge.
    for (S32 y : {0, WindowSide / 2, last}) {
        SCOPED_TRACE(y);
        EXPECT_PRED2(near, pixels.at(0, y), ColorI(0, 0, 255, 255));
        // The two pixels next to the seam, at WindowSide / 2 - 1 and WindowSide / 2, are left out,
        // as filtering may mix red and blue there; the points checked lie one further out on
        // either side.
        EXPECT_PRED2(near, pixels.at(WindowSide / 2 - 2, y), ColorI(0, 0, 255, 255));
        EXPECT_PRED2(near, pixels.at(WindowSide / 2 + 1, y), ColorI(255, 0, 0, 255));
        EXPECT_PRED2(near, pixels.at(last, y), ColorI(255, 0, 0, 255));
    }
    screen->deleteSelf();
}

TEST_F(VideoRendererDraw, SoundAloneKeepsTheStaticPicture) {
    TestScreen* screen = loadedScreen(100, 60, true);
    TestTexture* texture = screen->testTexture();
    EXPECT_FALSE(texture->hasTextureHandle());
    // Even a texture that calls itself ready must not replace the picture when it has no handle to
    // draw.
    texture->ready = true;
    EXPECT_PRED2(near, pixel(screen, WindowSide / 4, WindowSide / 4), ColorI(0, 255, 0, 255));
    screen->deleteSelf();
}

} // namespace

namespace {

TEST(VideoRendererKinds, TypeBitsNetFlagAndStreams) {
    FFMPEGRenderer ffmpeg;
    TheoraRenderer theora;
    for (const VideoRenderer* screen : {static_cast<VideoRenderer*>(&ffmpeg),
                                        static_cast<VideoRenderer*>(&theora)}) {
        EXPECT_TRUE(screen->isGhostable());
        EXPECT_TRUE(screen->isClassQuadRenderer());
        const U32 quadBits = StaticObjectType | StaticTSObjectType | StaticRenderedObjectType;
        // Comparing with quadBits demands the three bits together; a bare test of the AND would
        // pass with any one of them.
        EXPECT_EQ(screen->getTypeMask() & quadBits, quadBits);
    }
    EXPECT_TRUE(ffmpeg.getTypeMask() & UsableObjectType);
    EXPECT_FALSE(theora.getTypeMask() & UsableObjectType);

    // Kind codes answered through the object base: a media screen is not taken for a
    // plain quad, and a quad not for an object of the game family.
    QuadRenderer quad;
    GameBase game;
    const std::pair<const SimObject*, U32> kinds[] = {
        {&ffmpeg, 512}, {&theora, 512}, {&quad, 16}, {&game, 32}};
    for (const auto& [object, kind] : kinds) {
        EXPECT_EQ(object->getKindCode(), kind);
    }

    struct Case {
        const char* media;
        bool stream;
    };
    const Case cases[] = {{"HTTP://a.test/v", true}, {"https://a.test/v", true},
                          {"mms://a.test/v", true},  {"video/clip.ogv", false},
                          {"ftp://a.test/v", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.media);
        theora.setMediaFileName(c.media);
        EXPECT_EQ(theora.isStream(), c.stream);
    }
}

} // namespace
