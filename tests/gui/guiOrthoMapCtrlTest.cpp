// GuiOrthoMapCtrl: markers moved to their objects' map points, turned with their heading and
// faded with the height against the reference object; degenerate corners and untied markers.
#include "guiGLSupport.h"

#include "console/sim.h"
#include "gui/guiBitmapCtrl.h"
#include "gui/guiOrthoMapCtrl.h"
#include "sim/sceneObject.h"

#include <string>
#include <vector>

namespace {

// Renders a map control with one bitmap marker and checks where the marker lands, how far it is
// turned and how strongly it is tinted. A test makes scene objects with makeThing, ties the marker
// to one through worldObject and calls frame before reading the marker back. Expected positions
// follow from the 200 by 100 map and the 10 by 6 marker.
class OrthoMapTest : public GuiGLTest {
protected:
    void SetUp() override {
        GuiGLTest::SetUp();
        mCanvas = makeCanvas();
        eval("new GuiControl(Holder) { extent = \"640 480\"; };"
             "new GuiOrthoMapCtrl(Map) { extent = \"200 100\"; }; Holder.add(Map);"
             "new GuiBitmapCtrl(Marker) { extent = \"10 6\"; }; Map.add(Marker);");
        mCanvas->setContent(dynamic_cast<GuiControl*>(Sim::lookupObject("Holder")));
        mMarker = dynamic_cast<GuiBitmapCtrl*>(Sim::lookupObject("Marker"));
    }
    void TearDown() override {
        // The scene objects are not part of the control tree, so they are deleted here. A test
        // must not delete one itself, or it would be deleted twice.
        for (SceneObject* thing : mThings) {
            thing->deleteSelf();
        }
        GuiGLTest::TearDown();
    }
    S32 makeThing(const Point3F& position) {
        auto* thing = new SceneObject;
        EXPECT_TRUE(thing->addToSim());
        Matrix44F transform;
        transform.setColumn(3, position);
        thing->setTransform(transform);
        mThings.push_back(thing);
        return S32(thing->getId());
    }
    void frame() {
        clearWindow();
        mCanvas->renderScreen(false);
    }

    GuiCanvas* mCanvas = nullptr;
    GuiBitmapCtrl* mMarker = nullptr;
    std::vector<SceneObject*> mThings;
};

} // namespace

TEST_F(OrthoMapTest, AMarkerCentresOnItsObjectsMapPoint) {
    const S32 id = makeThing(Point3F(0.5f, 0.5f, 0.0f));
    eval("Marker.worldObject = " + std::to_string(id) + ";");
    frame();
    // The object is at the map's middle, pixel (100, 50); half the marker's size off that gives 95
    // 47.
    EXPECT_EQ(eval("return Marker.position;"), "95 47");
    // Facing +y, along the map's downward edge: half a turn.
    EXPECT_NEAR(mMarker->getRotRadians(), F32(M_PI), 1e-5f);
    // Coinciding corners leave it where it is.
    eval("Map.upperRight = \"0 0 0\"; Marker.position = \"3 4\";");
    frame();
    EXPECT_EQ(eval("return Marker.position;"), "3 4");
}

TEST_F(OrthoMapTest, HeightShiftsTheMapPointAndTheHeadingTurnsTheMarker) {
    const S32 id = makeThing(Point3F(0.3f, 0.5f, 2.0f));
    // A quarter turn to the left: forward is -x.
    auto* thing = dynamic_cast<SceneObject*>(Sim::lookupObjectById(SimObjectId(id)));
    Matrix44F transform = thing->getTransform();
    // The right and forward axes change together, so the matrix stays a plain rotation.
    transform.setColumn(0, Point3F(0.0f, 1.0f, 0.0f));
    transform.setColumn(1, Point3F(-1.0f, 0.0f, 0.0f));
    thing->setTransform(transform);
    // Height 2 at 0.1 a unit shifts x from 0.3 to 0.5, the middle again. The left turn adds a
    // quarter to the half turn of an object facing +y, hence 1.5 pi.
    eval("Map.unitAltitudeOffset = \"0.1 0 0\"; Marker.worldObject = " + std::to_string(id) +
         ";");
    frame();
    EXPECT_EQ(eval("return Marker.position;"), "95 47");
    EXPECT_NEAR(mMarker->getRotRadians(), F32(1.5 * M_PI), 1e-5f);
}

TEST_F(OrthoMapTest, UntiedMarkersOrOnesWhoseObjectIsGoneStay) {
    eval("Marker.position = \"7 8\";");
    frame();
    EXPECT_EQ(eval("return Marker.position;"), "7 8");
    eval("Marker.worldObject = 999999;");
    frame();
    EXPECT_EQ(eval("return Marker.position;"), "7 8");
}

TEST_F(OrthoMapTest, BitmapMarkersFadeWithHeightAgainstTheReference) {
    const S32 reference = makeThing(Point3F(0.0f, 0.0f, 10.0f));
    EXPECT_EQ(eval("return Map.getReferenceObj();"), "0");
    eval("Map.setReferenceObject(" + std::to_string(reference) + ");");
    EXPECT_EQ(evalInt("return Map.getReferenceObj();"), reference);
    struct Case {
        F32 z;
        U8 channel;
    };
    // The reference is at height 10. Gaps of 0.5 and 0.8 keep the full 255, a gap of 3 dims to
    // 173, and gaps of 20 above and 30 below both stop at 51, a fifth of 255.
    const Case cases[] = {{13.0f, 173}, {10.5f, 255}, {9.2f, 255}, {30.0f, 51}, {-20.0f, 51}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        const S32 id = makeThing(Point3F(0.2f, 0.2f, c.z));
        eval("Marker.worldObject = " + std::to_string(id) + ";");
        frame();
        // Alpha fades along with the colour channels.
        EXPECT_EQ(mMarker->getModulationColor(),
                  ColorI(c.channel, c.channel, c.channel, c.channel));
    }
}
