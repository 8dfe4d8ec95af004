// "panoramaScreenShot" over the world view "PlayGui" on Mesa: each file holds the view
// turned about the vertical axis by three quarters of the field of view from the last.
#include "gameViewTestSupport.h"

#include "core/fileStream.h"
#include "dgl/gBitmap.h"
#include "gui/gameTSCtrl.h"
#include "support/workingFolder.h"

#include <cmath>
#include <string>

namespace {

class PanoramaTest : public GameViewTest {
protected:
    // The centre pixel of the picture in the file; black when it does not read.
    static ColorI centreOf(const char* file) {
        FileStream stream;
        GBitmap picture;
        if (!stream.open(file, File::Read) || !picture.loadPng(stream)) {
            return ColorI(0, 0, 0, 0);
        }
        const U8* pixel = picture.pixelAddress(picture.width / 2, picture.height / 2);
        return ColorI(pixel[0], pixel[1], pixel[2], 255);
    }
    // A box ten units away along the view turned by degrees about the vertical axis.
    void addBoxTowards(F32 degrees, const ColorF& color) {
        const F32 radians = degrees * 3.14159265f / 180.0f;
        const Point3F at(std::sin(radians) * 10.0f, std::cos(radians) * 10.0f, 0.0f);
        addBox(Box3F(Point3F(at.x - 1, at.y - 1, -1), Point3F(at.x + 1, at.y + 1, 1)), color);
    }
};

} // namespace

TEST_F(PanoramaTest, ThreeShotsTurnByThreeQuartersOfTheFieldOfView) {
    WorkingFolder working;
    eval("if (!isObject(GameTSProfile)) new GuiControlProfile(GameTSProfile);");
    makeView("PlayGui", "GameTSCtrl", RectI(0, 0, 320, 240));
    // A narrow view, so that each turned view meets its box face on.
    mClient->setControlCameraFov(20.0f);
    F32 fov = 0.0f;
    ASSERT_TRUE(mClient->getControlCameraFov(&fov));
    ASSERT_LT(fov, 40.0f);
    const F32 step = fov * 0.75f;
    addBoxTowards(-step, ColorF(1, 0, 0, 1));
    addBoxTowards(0.0f, ColorF(0, 1, 0, 1));
    addBoxTowards(step, ColorF(0, 0, 1, 1));

    eval("panoramaScreenShot(\"pano\", 3);");
    EXPECT_EQ(centreOf("pano-0.png"), ColorI(255, 0, 0, 255));
    EXPECT_EQ(centreOf("pano-1.png"), ColorI(0, 255, 0, 255));
    EXPECT_EQ(centreOf("pano-2.png"), ColorI(0, 0, 255, 255));
    EXPECT_FALSE(FileStream().open("pano-3.png", File::Read));

    // A file that cannot be written ends the series there.
    eval("panoramaScreenShot(\"../outside\", 2);");
    EXPECT_FALSE(FileStream().open("../outside-0.png", File::Read));
}
