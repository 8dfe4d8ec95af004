// The engine's picture file becomes the advert screen's texture: registered with the
// resource manager, loaded on the GL test window, drawn instead of the quad's own picture.
#include "game/net/adverts/dfTextureAdvert.h"

#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "core/memStream.h"
#include "core/resManager.h"
#include "dfEngine/fakeDfEngineState.h"
#include "dgl/gBitmap.h"
#include "dgl/textureManager.h"
#include "support/offscreenGL.h"
#include "support/workingFolder.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <vector>

namespace {

// Follows a picture from a file on disk to the GL texture an advert ghost draws. One offscreen GL
// window serves the whole suite, while each test gets a fresh working folder, resource manager,
// texture manager and engine state. SetUp writes a small PNG under the path the engine's object
// resolves to and only then starts the engine, so the ghost finds its picture as soon as it is
// added.
class DFTextureCellReloadTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(openOffscreenGL(8, 8)); }
    static void TearDownTestSuite() { closeOffscreenGL(); }

    void SetUp() override {
        void* library = dlopen(FAKE_DF_ENGINE, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        ASSERT_NE(library, nullptr) << dlerror();
        state = reinterpret_cast<FakeDfStateFunction>(dlsym(library, "fakeDfState"))();
        *state = FakeDfState();
        Con::setVariableValue("Pref::DF::EngineLibrary", FAKE_DF_ENGINE);
        ResManager::create(false);
        // Without a create function for .png the resource manager could not turn the file into a
        // bitmap.
        ResManager::get()->setCreateFunction(".png", constructBitmapPNG);
        TextureManager::init();
        // Textures have to load at once, since the test asks for the GL name right after adding
        // the ghost and draws no frame in between.
        TextureManager::smPreferences.delayLoadTextures = false;
        GBitmap picture(4, 4);
        std::vector<U8> bytes(4096);
        // The 4096 bytes are only room to write in; out.tell() tells how many the PNG really took,
        // and just those go to the file.
        MemStream out(U32(bytes.size()), bytes.data(), false, true);
        ASSERT_TRUE(picture.savePng(out));
        working.folder().write("dc/df/root/billboard.png",
                               std::string(bytes.begin(), bytes.begin() + out.tell()));
        Con::evaluateScript("DFManagerInit();", false, nullptr);
    }
    // Goes against the order of SetUp: the engine stops first, then the textures go, and the
    // resource manager they load through goes last.
    void TearDown() override {
        Con::evaluateScript("DFManagerDestroy();", false, nullptr);
        TextureManager::shutdown();
        ResManager::destroy();
    }

    WorkingFolder working;
    FakeDfState* state = nullptr;
};

} // namespace

TEST_F(DFTextureCellReloadTest, TheEnginesPictureIsLoadedOnceAndDrawn) {
    {
        DFTextureAdvert ghost;
        ghost.setNetFlags(NetObject::IsGhost);
        ghost.cell().setObjectName("billboard");
        ASSERT_TRUE(ghost.addToSim());
        ASSERT_TRUE(ghost.cell().isReady());
        EXPECT_NE(ResManager::get()->findEntry("dc/df/root/billboard.png"), nullptr);
        EXPECT_FALSE(ghost.cell().getTexture().isNull());
        EXPECT_NE(ghost.getTextureHandle(), 0u);
        EXPECT_EQ(ghost.getTextureHandle(), ghost.cell().getTexture().glName());
        EXPECT_FALSE(ghost.cell().reload()) << "a file the resource manager knows is refused";
        ghost.removeFromSim();
    }
}
