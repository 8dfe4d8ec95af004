// DecalManager drawing on Mesa (SDL's offscreen driver), read back: each decal a quad of
// its corners at its alpha, the GL state left as found.
#include "game/decalManager.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "game/decalData.h"
#include "platform/glEntryTable.h"
#include "support/offscreenGL.h"

#include <gtest/gtest.h>

namespace {

// The view covers world x and y 0..20 at this many pixels a unit, looking down.
constexpr S32 DecalPixelsPerUnit = 4;
// Twenty units at 4 pixels each give an 80 by 80 pixel viewport, which fits the 100 pixel side of
// the offscreen surface.
constexpr S32 DecalViewUnits = 20;

class DecalManagerDrawTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(openOffscreenGL(201, 100)); }

    void SetUp() override {
        // The manager must exist before a test asks for its instance; TearDown destroys it, so no
        // decal carries over.
        DecalManager::create();
        Con::evaluateScript("new DecalData(DrawnPrint) { textureName = \"marks/none\";"
                            "sizeX = 2; sizeY = 2; LifeSpan = 4000; };",
                            false, nullptr);
        mPrint = asDecalData(Sim::lookupObject("DrawnPrint"));
        ASSERT_NE(mPrint, nullptr);
    }
    void TearDown() override {
        Con::evaluateScript("DrawnPrint.delete();", false, nullptr);
        DecalManager::destroy();
    }

    // Runs before each draw so a case reads only its own pixels. Black makes the red read back
    // equal the decal's own share.
    static void clear() {
        glViewport(0, 0, DecalViewUnits * DecalPixelsPerUnit, DecalViewUnits * DecalPixelsPerUnit);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, DecalViewUnits, 0, DecalViewUnits, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    // Truncates to one pixel: (11.5, 8.5) reads pixel (46, 34). GL counts rows from the bottom, as
    // the projection does, so y needs no flip.
    static U8 redAt(F32 x, F32 y) {
        U8 pixel[4] = {};
        glReadPixels(S32(x * DecalPixelsPerUnit), S32(y * DecalPixelsPerUnit), 1, 1, GL_RGBA,
                     GL_UNSIGNED_BYTE, pixel);
        return pixel[0];
    }

    DecalData* mPrint = nullptr;
};

} // namespace

TEST_F(DecalManagerDrawTest, DecalsDrawAtTheirAlpha) {
    DecalManager* manager = DecalManager::instance();
    // The sizes act as half extents, so this quad spans 8 to 12 on both axes.
    manager->addDecal(Point3F(10, 10, 0), Point3F(0, 0, 1), mPrint);
    const U32 born = manager->liveAt(0).creationTimeMs;
    struct Case {
        U32 ageMs;
        U8 low, high; // red at the centre
    };
    // Life is 4000 ms and the fade takes its last 1000. At 3500 the alpha is 500 / 1000 = 0.5, so
    // red lands near 128; the band allows for rounding.
    const Case cases[] = {{1000, 250, 255}, {3500, 120, 136}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ageMs);
        manager->ageDecals(born + c.ageMs);
        clear();
        manager->drawDecals();
        EXPECT_GE(redAt(10, 10), c.low);
        EXPECT_LE(redAt(10, 10), c.high);
        EXPECT_GE(redAt(11.5f, 8.5f), c.low);
        // Half a unit beyond the right edge, and below it the same past the lower one, must stay
        // black.
        EXPECT_EQ(redAt(12.5f, 10), 0);
        EXPECT_EQ(redAt(10, 7.5f), 0);
    }
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}
