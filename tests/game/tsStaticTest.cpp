// TSStatic and TSDynamic: adding (shape name, loadable shape), the ghost update (placement,
// range in tenths, advert type bit, on switch), the catalogue swatch on server and ghost, the
// convexes of the collision details, and a ghost drawn under Mesa, retextured by a swatch.
#include "tsStaticTestSupport.h"

#include "collision/collisionState.h"
#include "collision/concretePolyList.h"
#include "collision/concretePolyList.h"
#include "collision/contactList.h"
#include "collision/convexTestSupport.h"
#include "game/skuItem.h"
#include "game/skuManager.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace TSStaticTests;

// Runs the three outcomes of adding through script: no name, a name with no file behind it, and a
// shape that loads. A failed add leaves no object called Prop, so makeProp returns null in the
// first two cases.
TEST_F(TSStaticTest, AddingNeedsALoadableShape) {
    struct Case { const char* fields; bool added; const char* message; };
    const Case cases[] = {
        {"", false, "TSStatic::onAdd: no shape name!"},
        {"shapeName = \"shapes/missing.dts\";", false,
         "TSStatic::onAdd: unable to load shape: shapes/missing.dts"},
        {"shapeName = \"shapes/plain.dts\";", true, "Adding static object: shapes/plain.dts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        // Capturing starts before the object is made, because the expected lines are logged while
        // it is being added. Each must appear exactly once.
        CapturedLog log;
        TSStatic* prop = makeProp("TSStatic", c.fields);
        EXPECT_EQ(prop != nullptr, c.added);
        EXPECT_EQ(log.containing(c.message).size(), 1u);
        if (prop) {
            // The cube's corner at (1, 1, 1) shows that the object's box was taken from the loaded
            // shape.
            EXPECT_EQ(prop->getObjBox().max, Point3F(1, 1, 1));
            const U32 types = StaticObjectType | StaticTSObjectType | StaticRenderedObjectType |
                              StaticShadowCasterObjectType;
            EXPECT_EQ(prop->getTypeMask() & types, types);
            EXPECT_TRUE(prop->isScopeAlways());
            EXPECT_NE(std::string(prop->debugString()).find("-plain.dts"), std::string::npos);
            // The case sets no activateRange or switch, so 5 and on are the defaults as script
            // sees them.
            EXPECT_EQ(run("return Prop.getActivationRange();"), "5");
            EXPECT_EQ(run("return Prop.getAmOn();"), "1");
            // The name Prop must be free before the next case looks it up again.
            prop->deleteSelf();
        }
    }
}

// Packs a server object and reads the bytes into a ghost built on the stack, with no connection
// involved. The ghost is never added to the simulation, so what it holds comes from its
// constructor and the updates alone.
TEST_F(TSStaticTest, TheGhostUpdateCarriesPlacementRangeAdvertAndSwitch) {
    TSStatic* prop = makeProp("TSStatic", "shapeName = \"shapes/plain.dts\"; position = \"1 2 3\";"
                                          "scale = \"2 2 2\"; activateRange = 12.34;"
                                          "advert = true;");
    ASSERT_NE(prop, nullptr);
    EXPECT_NE(prop->getTypeMask() & AdvertObjectType, 0u);
    // Creation leaves bits set, so they are cleared first and the mask below shows only what
    // setAmOn marks: every bit except the lighting one.
    prop->clearDirtyBits(~0u);
    run("Prop.setAmOn(false);");
    EXPECT_EQ(prop->dirtyMask(), ~U32(TSStatic::LightingMask));

    TSStatic ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    unpack(ghost, packed(*prop, ~0u));
    EXPECT_STREQ(NetConnection::getPacketError(), "");
    // The range is sent in tenths: 12.34 becomes 123 and comes back as 12.3, so the second decimal
    // is lost.
    EXPECT_FLOAT_EQ(ghost.activateRange(), 12.3f);
    EXPECT_EQ(ghost.getPosition(), Point3F(1, 2, 3));
    EXPECT_EQ(ghost.getScale(), Point3F(2, 2, 2));
    EXPECT_STREQ(ghost.shapeName(), "shapes/plain.dts");
    EXPECT_NE(ghost.getTypeMask() & AdvertObjectType, 0u);
    EXPECT_FALSE(ghost.getAmOn());

    run("Prop.advert = false; Prop.setAmOn(true);");
    // With a mask of 0 the advert bit and the switch still reach the ghost, so they do not depend
    // on any dirty bit. The advert type bit must also be removed from a ghost that already had it.
    unpack(ghost, packed(*prop, 0));
    EXPECT_EQ(ghost.getTypeMask() & AdvertObjectType, 0u);
    EXPECT_TRUE(ghost.getAmOn());

    // A cut update is refused whole.
    const std::string full = packed(*prop, 0);
    // A fresh ghost is used so that an empty shape name afterwards proves nothing of the cut
    // update was kept. The ghost above already holds a name.
    TSStatic cut;
    cut.setNetFlags(NetObject::IsGhost);
    unpack(cut, full.substr(0, 20));
    EXPECT_STRNE(NetConnection::getPacketError(), "");
    EXPECT_STREQ(cut.shapeName(), "");
    // The packet error is shared by the whole process and would otherwise stay set after this
    // test.
    NetConnection::clearPacketError();
}

// First checks which numbers setActiveSku accepts on a TSStatic, which stores a swatch but never
// marks it for sending. Then a TSDynamic, which does send it, passes the swatch to a ghost and
// takes it off again.
TEST_F(TSStaticTest, SwatchesAreCheckedAndOnlyDynamicShapesSendThem) {
    // The manager must exist before the script can add items to it. Item 100 names one texture,
    // matching the single material of the cube, while item 200 names two and is therefore refused.
    SkuManager::create();
    run("$swatch = new SkuItem() { skuNumber = 100; }; SkuManager.add($swatch);"
        "$swatch.setTxtrNames(\"green\");"
        "$double = new SkuItem() { skuNumber = 200; }; SkuManager.add($double);"
        "$double.setTxtrNames(\"a b\");");
    ASSERT_NE(SkuManager::instance()->findBySkuNumber(100), nullptr);

    TSStatic* prop = makeProp("TSStatic", "shapeName = \"shapes/solid.dts\";");
    ASSERT_NE(prop, nullptr);
    // The field stored is the value held after the call, so the order of the cases matters. The
    // two refusals come first and leave the initial 0, then -7 is kept although no item has that
    // number, and finally 100 replaces it.
    struct Case { S32 sku; bool accepted; S32 stored; const char* message; };
    const Case cases[] = {
        {555, false, 0, "setActiveSku(555) - invalid sku: unknown."},
        {200, false, 0, "setActiveSku(200) - invalid sku: wrong number of textures."},
        {-7, true, -7, "setActiveSku(-7) - cannot set on ghostAlways object"},
        {100, true, 100, "setActiveSku(100) - cannot set on ghostAlways object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sku);
        prop->clearDirtyBits(~0u);
        CapturedLog log;
        EXPECT_EQ(prop->setActiveSku(c.sku), c.accepted);
        EXPECT_EQ(prop->activeSku(), c.stored);
        // Accepted numbers log a line too: the value is stored, but the message says it cannot be
        // set on such an object.
        EXPECT_EQ(log.containing(c.message).size(), 1u);
        EXPECT_EQ(prop->dirtyMask(), 0u) << "a scope-always shape never sends its swatch";
    }
    EXPECT_EQ(run("return Prop.activeSku;"), "100");
    EXPECT_EQ(run("return Prop.getActiveSku();"), "100");
    prop->deleteSelf();

    TSStatic* dynamic = makeProp("TSDynamic", "shapeName = \"shapes/solid.dts\";");
    ASSERT_NE(dynamic, nullptr);
    // This is the difference that matters for swatches: a TSDynamic is not always in scope, so a
    // change to it is marked for sending.
    EXPECT_FALSE(dynamic->isScopeAlways());
    EXPECT_TRUE(dynamic->killWhenUnscoped());
    dynamic->clearDirtyBits(~0u);
    // Writing the field from script has the same effect as calling the method, and it marks the
    // swatch bit alone.
    run("Prop.activeSku = 100;");
    EXPECT_EQ(dynamic->dirtyMask(), U32(TSStatic::SkuMask));
    TSDynamic ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    unpack(ghost, packed(*dynamic, TSStatic::SkuMask));
    EXPECT_EQ(ghost.activeSku(), 100);
    // Reading the update stores the number and leaves a pending bit behind for later work on the
    // swatch.
    EXPECT_EQ(ghost.pendingBits() & TSStatic::PendingSku, TSStatic::PendingSku);
    // Zero means no swatch. It travels like any other number, but the script field then reads as
    // an empty string, not as "0".
    run("Prop.setActiveSku(0);");
    unpack(ghost, packed(*dynamic, TSStatic::SkuMask));
    EXPECT_EQ(ghost.activeSku(), 0);
    EXPECT_EQ(run("return Prop.activeSku;"), "");
    SkuManager::destroyInstance();
}

// Moves a small box close to the prop and looks at the convexes its working set collects. The
// solid shape has one collision detail and gives one convex, while the plain shape has none and
// gives none.
TEST_F(TSStaticTest, CollisionDetailsGiveOneConvexEachToAQuerier) {
    struct Case { const char* shape; U32 convexes; };
    for (const Case& c : {Case{"shapes/solid.dts", 1}, Case{"shapes/plain.dts", 0}}) {
        SCOPED_TRACE(c.shape);
        TSStatic* prop = makeProp("TSStatic", std::string("shapeName = \"") + c.shape + "\";");
        ASSERT_NE(prop, nullptr);
        ConvexTest::Mover mover(Box3F(Point3F(-0.5f, -0.5f, -0.5f), Point3F(0.5f, 0.5f, 0.5f)));
        // The mover's half height is 0.5, so at z = 1.55 its bottom is at 1.05, leaving a gap of
        // 0.05 above the cube's top at z = 1.
        mover.object.place(Point3F(0.0f, 0.0f, 1.55f));
        mover.object.suspendCollision();
        Container::serverContainer().linkObject(&mover.object);
        // Growing the box by 1 on each side takes its bottom from 1.05 down to 0.05, so that it
        // overlaps the prop.
        Box3F around = mover.object.getWorldBox();
        around.min = around.min - Point3F(1, 1, 1);
        around.max = around.max + Point3F(1, 1, 1);
        // The second round must find the convex already in the working set and not add it again.
        for (U32 round = 0; round < 2; ++round) {
            mover.convex.refreshWorkingSet(around, StaticTSObjectType);
        }
        U32 count = 0;
        // The list is circular and its head carries no convex, so the walk starts after the head
        // and ends on coming back to it.
        WorkingSetNode& head = mover.convex.workingList();
        for (WorkingSetNode* node = head.workingNext; node != &head; node = node->workingNext) {
            EXPECT_EQ(node->convex->type(), U32(StaticShapeConvexType));
            ++count;
        }
        EXPECT_EQ(count, c.convexes) << "one convex per detail, however often asked";
        if (c.convexes) {
            CollisionState* nearest = mover.convex.nearestState(mover.object.getTransform(),
                                                                mover.object.getScale(), 1.0f);
            ASSERT_NE(nearest, nullptr);
            EXPECT_NEAR(nearest->lastDistance, 0.05f, 1e-3f);
            ContactList contacts;
            // The gap of 0.05 lies within the tolerance of 0.2, so there are contacts although the
            // boxes do not touch. This is asserted because the first record is read next.
            ASSERT_TRUE(mover.convex.gatherContacts(mover.object.getTransform(),
                                                    mover.object.getScale(), &contacts, 0.2f));
            // Only the axis of the normal is checked, not which of the two objects it points to.
            EXPECT_NEAR(std::fabs(contacts.records[0].normal.z), 1.0f, 1e-3f);
        }
        // The mover is local to this pass of the loop, so the container must let go of it before
        // it is destroyed.
        Container::serverContainer().unlinkObject(&mover.object);
        prop->deleteSelf();
    }
}

TEST_F(TSStaticDrawTest, AGhostDrawsItsShapeAndWearsASwatchOnBase0) {
    // The material is in capitals while the texture file is base0.png, so both the texture lookup
    // and the swatch must cope with the difference in case.
    ShapeTestFiles::writeShape(mWorking, "shapes/capital.dts", solidCube("BASE0"));
    SkuManager::create();
    run("$swatch = new SkuItem() { skuNumber = 100; }; SkuManager.add($swatch);"
        "$swatch.setTxtrNames(\"green\");");
    // Lit by its own full ambient colour, which travels in the lighting block.
    TSStatic* server = makeProp("TSDynamic", "shapeName = \"shapes/capital.dts\";"
                                             "useCustomAmbientLighting = true;"
                                             "customAmbientLighting = \"1 1 1 1\";");
    ASSERT_NE(server, nullptr);
    placeGhost(*server);
    mGhost->setHighlighted(1); // the scene sample is found, so the custom colour lights it

    ColorI centre = centreAfterFrame();
    // The clear colour is red and blue together, so red alone would also pass on an empty frame.
    // The low blue value proves that the cube was drawn.
    EXPECT_GT(centre.red, 200) << "the shape's own red texture";
    EXPECT_LT(centre.green, 50);
    EXPECT_LT(centre.blue, 50) << "not the clear colour";

    run("Prop.setActiveSku(100);");
    // Only the swatch part is sent, so the ghost keeps its shape, placement and lighting from the
    // first update.
    unpack(*mGhost, packed(*server, TSStatic::SkuMask));
    mGhost->cleanDirtyUnpackMasks();
    centre = centreAfterFrame();
    EXPECT_GT(centre.green, 200) << "the swatch's green texture on \"BASE0\"";
    EXPECT_LT(centre.red, 50);
    EXPECT_LT(centre.blue, 50);

    run("Prop.setActiveSku(0);");
    unpack(*mGhost, packed(*server, TSStatic::SkuMask));
    mGhost->cleanDirtyUnpackMasks();
    centre = centreAfterFrame();
    EXPECT_GT(centre.red, 200) << "the shape's own texture back";
    EXPECT_LT(centre.green, 50);
    EXPECT_LT(centre.blue, 50);
    SkuManager::destroyInstance();
}

// The server object logs an error and returns nothing, while the ghost gives the name of its one
// texture. The ghost is called by its id because the name Prop stands for the server object.
TEST_F(TSStaticDrawTest, TheGhostNamesItsTexturesOnlyOnTheClient) {
    TSStatic* server = makeProp("TSDynamic", "shapeName = \"shapes/solid.dts\";");
    ASSERT_NE(server, nullptr);
    placeGhost(*server);
    CapturedLog log;
    EXPECT_EQ(run("return Prop.getBaseTextureNames();"), "");
    EXPECT_EQ(log.containing("can't be called on server-side object").size(), 1u);
    EXPECT_EQ(run("return " + std::to_string(mGhost->getId()) + ".getBaseTextureNames();"),
              "base0");
}

// Casts a ray and gathers polygons on a prop moved to x = 10, with and without a collision detail.
TEST_F(TSStaticTest, RaysAndPolygonListsUseTheCollisionDetails) {
    struct Case { const char* shape; bool solid; };
    for (const Case& c : {Case{"shapes/solid.dts", true}, Case{"shapes/plain.dts", false}}) {
        SCOPED_TRACE(c.shape);
        TSStatic* prop = makeProp("TSStatic", std::string("shapeName = \"") + c.shape +
                                                  "\"; position = \"10 0 0\";");
        ASSERT_NE(prop, nullptr);
        RayHitInfo hit;
        const bool struck = Container::serverContainer().rayCast(
            Point3F(10, -5, 0), Point3F(10, 5, 0), StaticTSObjectType, &hit);
        EXPECT_EQ(struck, c.solid) << "a shape without collision details stops no ray";
        if (struck) {
            EXPECT_EQ(hit.object, prop);
            // The ray runs from y = -5 to y = 5 and meets the face at y = -1 after 4 of its 10
            // units, so t is 0.4.
            EXPECT_NEAR(hit.t, 0.4f, 1e-4f);
            EXPECT_NEAR(hit.normal.y, -1.0f, 1e-4f);
            EXPECT_NEAR(hit.point.y, -1.0f, 1e-3f);
        }
        ConcretePolyList list;
        EXPECT_EQ(prop->emitPolygons(&list, prop->getWorldBox(), Point3F(), 0.0f), c.solid);
        // The six faces of the cube make two triangles each, 12 in all.
        EXPECT_EQ(list.polygons().size(), c.solid ? 12u : 0u);
        if (c.solid) {
            // The cube's corner at x = -1 lands at 9 once the object's position of 10 is added, so
            // the vertices are in world space.
            EXPECT_NEAR(list.vertices()[0].x, 9.0f, 1e-4f) << "placed by the object";
        }
        prop->deleteSelf();
    }
}
