// PlaneExtractorPolyList: the distinct planes of the emitted polygons.
#include "collision/planeExtractorPolyList.h"
#include "polyListTestSupport.h"

using namespace PolyListTest;

TEST(PlaneExtractorPolyList, ABoxGivesSixPlanesHoweverOftenItIsEmitted) {
    Vector<Plane3F> planes;
    PlaneExtractorPolyList list;
    list.setPlaneList(&planes);
    list.emitBox(Box3F({-1, -1, -1}, {1, 1, 1}));
    EXPECT_EQ(planes.size(), 6u);
    // The second box brings the same six planes, which match those already in the vector, so
    // nothing is added.
    list.emitBox(Box3F({-1, -1, -1}, {1, 1, 1}));
    EXPECT_EQ(planes.size(), 6u);
    EXPECT_TRUE(list.holdsNoPolygons());
}

TEST(PlaneExtractorPolyList, PlanesWithinAHundredUnitsCountAsOne) {
    struct Case {
        F32 apart;
        U32 planes;
    };
    // The limit itself separates: 99 apart still merges, 100 apart does not.
    const Case cases[] = {{150.0f, 2}, {50.0f, 1}, {99.0f, 1}, {100.0f, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.apart);
        Vector<Plane3F> planes;
        PlaneExtractorPolyList list;
        list.setPlaneList(&planes);
        // Two squares facing +z (a - b) x (c - b), c.apart units above each other.
        for (F32 z : {0.0f, c.apart}) {
            emitPolygon(list, {{1, 0, z}, {0, 0, z}, {0, 1, z}, {1, 1, z}});
        }
        EXPECT_EQ(planes.size(), c.planes);
    }
}

TEST(PlaneExtractorPolyList, PlanesMoreThanTwentyDegreesApartStaySeparate) {
    Vector<Plane3F> planes;
    PlaneExtractorPolyList list;
    list.setPlaneList(&planes);
    list.openPolygon(0, 0);
    // The plane is given directly, so these polygons need no points.
    list.usePlane(Plane3F(0, 0, 1, 0));
    list.closePolygon();
    // 30 degrees from +z, through the origin.
    list.openPolygon(0, 0);
    // The planes all pass through the origin, so only their angle can keep them apart. The cosine
    // to +z is 0.866 here and 0.985 for the next plane; that of 20 degrees is 0.940, so this one
    // is added and the next merges with +z.
    list.usePlane(Plane3F(0.5f, 0, 0.8660254f, 0));
    list.closePolygon();
    // 10 degrees from +z.
    list.openPolygon(0, 0);
    list.usePlane(Plane3F(0.1736482f, 0, 0.9848078f, 0));
    list.closePolygon();
    EXPECT_EQ(planes.size(), 2u);
}
