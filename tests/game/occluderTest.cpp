// Occluders and zone boxes: the occluder's five planes and which boxes they hide, from either
// side, and a shape culled behind one in a drawn frame; the placement in their updates; a
// zone box's zone and the zones of objects in and around it; when the two show themselves.
#include "game/antiPortal.h"
#include "game/sceneRectangle.h"
#include "game/zoneBox.h"

#include "collision/convexTestSupport.h"
#include "core/bitStream.h"
#include "console/consoleVariables.h"
#include "interior/interior.h"
#include "math/mathBackend.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneRoot.h"
#include "sim/netConnection.h"
#include "sim/objectTypes.h"
#include "tsStaticTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Packs the update with a null connection and returns just the bytes written. The bit position is
// rounded up to whole bytes, so 13 bits give (13 + 7) / 8 = 2 bytes. The string is built from
// pointer and length, which keeps zero bytes in the packet.
std::string packedOccluder(NetObject& object, U32 mask) {
    U8 packet[BitStream::PacketSizeBytes] = {};
    BitStream out(packet, sizeof(packet));
    object.packUpdate(nullptr, mask, &out);
    return std::string(reinterpret_cast<const char*>(packet), (out.getBitPosition() + 7) / 8);
}

// The bytes come by value, so the stream reads a copy that lives until the call ends. The packet
// error is shared state and is cleared first; an error read afterwards then belongs to this
// unpack.
void unpackOccluder(NetObject& ghost, std::string bytes) {
    BitStream in(bytes.data(), U32(bytes.size()));
    NetConnection::clearPacketError();
    ghost.unpackUpdate(nullptr, &in);
}

// Column 3 holds the translation. The rest stays as the default constructor leaves it, which the
// tests rely on being no rotation.
Matrix44F at(const Point3F& position) {
    Matrix44F transform;
    transform.setColumn(3, position);
    return transform;
}

} // namespace

TEST(AntiPortal, HidesOnlyBoxesWhollyInsideItsShadowFromEitherSide) {
    // A 10 x 10 rectangle in the plane y = 0, from x = 0 to 10 and z = 0 to 10.
    AntiPortal occluder;
    occluder.setNetFlags(NetObject::IsGhost);
    occluder.setScale(Point3F(10, 1, 10));
    occluder.applyRenderTransform(at(Point3F(0, 0, 0)));
    EXPECT_NE(occluder.getTypeMask() & AntiPortalObjectType, 0u);
    EXPECT_TRUE(occluder.isActive());
    const Point3F half(1, 1, 1);
    struct Case { const char* name; Point3F camera; Point3F centre; bool hidden; };
    // From y = -20 the shadow has widened by 30 / 20 = 1.5 at y = 10 and covers x from -2.5 to
    // 12.5. A box of half size 1 at x = 11 ends at 12 and fits, even at its near side y = 9, where
    // the edge is at 12.25. Centred on 12.5 it is cut by the edge plane.
    const Case cases[] = {
        {"behind it", {5, -20, 5}, {5, 10, 5}, true},
        {"inside the shadow past the rectangle's width", {5, -20, 5}, {11, 10, 5}, true},
        {"straddling an edge plane", {5, -20, 5}, {12.5f, 10, 5}, false},
        {"between camera and face", {5, -20, 5}, {5, -5, 5}, false},
        {"beside it", {5, -20, 5}, {30, 10, 5}, false},
        {"seen from the other side", {5, 20, 5}, {5, -10, 5}, true},
        // Within 0.005 of the face nothing flips: the volume stays turned for the far side.
        {"camera just off the face", {5, -0.001f, 5}, {5, 10, 5}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The box query takes no camera, so the planes have to be rebuilt for each case before
        // asking.
        occluder.buildPlanes(c.camera);
        EXPECT_EQ(occluder.occludesBox(c.centre, Point3F(half.x, 0, 0), Point3F(0, half.y, 0),
                                       Point3F(0, 0, half.z)),
                  c.hidden);
    }
    // The same placement, camera and box as the first hidden case; the one difference is that the
    // ghost flag is not set.
    AntiPortal server;
    server.setScale(Point3F(10, 1, 10));
    server.applyRenderTransform(at(Point3F(0, 0, 0)));
    server.buildPlanes(Point3F(5, -20, 5));
    EXPECT_FALSE(server.occludesBox(Point3F(5, 10, 5), Point3F(1, 0, 0), Point3F(0, 1, 0),
                                    Point3F(0, 0, 1)))
        << "the server never culls";
}

TEST(AntiPortal, AMovedOccluderSendsItsPlacement) {
    AntiPortal server;
    server.setScale(Point3F(4, 1, 2));
    server.setTransform(at(Point3F(1, 2, 3)));
    EXPECT_NE(server.dirtyMask() & SceneRectangle::PlacementMask, 0u);
    EXPECT_EQ(server.nextFreeMask(), 0x40u);
    // The ghost has had its datablock from its first update.
    AntiPortalData data;
    AntiPortal ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    ASSERT_TRUE(ghost.setDataBlock(&data));
    // Position and scale were never set on the ghost, so one placement bit has to carry both.
    unpackOccluder(ghost, packedOccluder(server, SceneRectangle::PlacementMask));
    EXPECT_STREQ(NetConnection::getPacketError(), "");
    EXPECT_EQ(ghost.getPosition(), Point3F(1, 2, 3));
    EXPECT_EQ(ghost.getScale(), Point3F(4, 1, 2));
}

TEST(ZoneBox, ObjectsInsideAreInItsZoneOnlyAndOthersKeepTheirOuterZones) {
    SceneGraph graph(true);
    SceneRoot root;
    graph.attachObject(&root);
    ZoneBox box;
    box.setNetFlags(NetObject::IsGhost);
    EXPECT_EQ(box.netFlags() & 0x140u, 0x140u);
    box.setScale(Point3F(10, 10, 10));
    // The box reaches from its origin towards -y, so covering y 0 to 10 takes an origin at y = 10.
    box.setTransform(at(Point3F(0, 10, 0))); // x 0..10, y 0..10, z 0..10
    graph.attachObject(&box);
    // Checked before the cast below, which would turn a negative start into a huge unsigned zone
    // number. Zone 0 is also the answer for a point outside the box, so its own zone must differ
    // from that.
    ASSERT_GT(box.zoneRangeStart(), 0);
    const U32 own = U32(box.zoneRangeStart());
    struct Case { const char* name; Point3F centre; U32 count; bool outer; };
    // The object is one unit wide. Centred on x = 9.8 it spans 9.3 to 10.3 and crosses the face at
    // x = 10, so it is in the box's zone and in the outer ones too.
    const Case cases[] = {
        {"inside", {5, 5, 5}, 1, false},
        {"sticking out", {9.8f, 5, 5}, 1, true},
        {"outside", {30, 5, 5}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConvexTest::BoxObject object(Box3F(Point3F(-0.5f, -0.5f, -0.5f), Point3F(0.5f, 0.5f, 0.5f)));
        object.place(c.centre);
        U32 zones[SceneGraph::MaxZonesPerObject];
        U32 count = 0;
        // The return value says whether the object also belongs to zones outside the box; the
        // zones of the box itself come back through the array and the count.
        EXPECT_EQ(box.findOverlappingZones(&object, zones, count), c.outer);
        ASSERT_EQ(count, c.count);
        if (count) {
            EXPECT_EQ(zones[0], own);
        }
    }
    EXPECT_EQ(box.zoneOfPoint(Point3F(5, 5, 5)), own);
    EXPECT_EQ(box.zoneOfPoint(Point3F(50, 5, 5)), 0u);
    // Graph, root and box are locals, so both objects leave the graph before any of them is
    // destroyed.
    graph.detachObject(&box);
    graph.detachObject(&root);
}

TEST(SceneRectangle, ShowsOnlyInTheEditorOrTheInteriorDebugModes) {
    struct Case { bool editor; S32 mode; bool shown; };
    const Case cases[] = {{false, 0, false}, {false, 1, true},  {false, 7, true},
                          {false, 17, true}, {false, 2, false}, {true, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        NetObject::setEditorActive(c.editor);
        Interior::smRenderMode = c.mode;
        EXPECT_EQ(SceneRectangle::isShown(), c.shown);
    }
    // Both settings are global and outlast the test, so they are put back for the tests that
    // follow.
    NetObject::setEditorActive(false);
    Interior::smRenderMode = 0;
}

namespace {

class OccluderDrawTest : public TSStaticTests::TSStaticDrawTest {};

} // namespace

TEST_F(OccluderDrawTest, AShapeBehindAnOccluderIsCulledWhileOccludersAreOn) {
    TSStatic* server = makeProp("TSDynamic", "shapeName = \"shapes/solid.dts\";"
                                             "useCustomAmbientLighting = true;"
                                             "customAmbientLighting = \"1 1 1 1\";");
    ASSERT_NE(server, nullptr);
    placeGhost(*server);
    mGhost->setHighlighted(1);
    // A 10 x 10 occluder standing across the view at x = 3, between the camera and the cube.
    auto* data = new AntiPortalData;
    ASSERT_TRUE(data->assignDataBlockId() && data->addToSim());
    auto* occluder = new AntiPortal;
    occluder->setNetFlags(NetObject::IsGhost);
    ASSERT_TRUE(occluder->setDataBlock(data));
    Matrix44F turned;
    // A quarter turn about z lays the rectangle's width along y. From the corner at (3, 5, -5) its
    // ten units reach y = -5 and z = 5, which centres it on the x axis.
    MathBackend::eulerToMatrix(Point3F(0.0f, 0.0f, 1.5707963f), turned);
    turned.setColumn(3, Point3F(3.0f, 5.0f, -5.0f));
    occluder->setScale(Point3F(10, 1, 10));
    occluder->setTransform(turned);
    // The render placement is set as well as the object's own: the first test builds its planes
    // after setting that one alone.
    occluder->applyRenderTransform(turned);
    ASSERT_TRUE(occluder->addToSim());

    struct Case { bool on; bool drawn; };
    // The frame with occluders off comes first and shows that the cube is visible at all, so its
    // absence in the second frame is down to the occluder.
    for (const Case& c : {Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(c.on);
        Con::setVariableValue("$UserPref::Render::antiPortals", c.on ? "1" : "0");
        const ColorI centre = centreAfterFrame();
        // Drawn means strongly red with little blue; culled means exactly magenta. Magenta has
        // full blue, so no pixel can pass as both.
        EXPECT_EQ(centre.red > 200 && centre.blue < 50, c.drawn);
        EXPECT_EQ(centre == ColorI(255, 0, 255, 255), !c.drawn);
    }
    Con::setVariableValue("$UserPref::Render::antiPortals", "0");
    // The occluder goes before the datablock it was given.
    occluder->deleteSelf();
    data->deleteSelf();
}
