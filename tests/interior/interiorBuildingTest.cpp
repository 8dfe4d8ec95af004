// Buildings made by the building builder, read by the interior reader and asked the engine's
// questions: which zone holds a point, where rays stop and on which material, which rooms are
// seen from a point through the portals, what the baked light maps hold, that neighbouring
// surfaces share their corners, and that the hulls are the solid space.
#include "content/buildingBuilder.h"
#include "interiorFrameSupport.h"
#include "interiorQueryTestSupport.h"
#include "sim/rayHitInfo.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using BuildingBuilder::Description;

// The low corner comes first, then the high one; nothing here sorts them.
Box3F box(F32 x0, F32 y0, F32 z0, F32 x1, F32 y1, F32 z1) {
    return Box3F(Point3F(x0, y0, z0), Point3F(x1, y1, z1));
}

// Two rooms of 3 high, walls 0.3 thick, floor and roof 0.3: the hall (zone 1) over x in
// [0, 6] and y in [0, 8], the parlour (zone 2) over x in [6.3, 10]; the front door in the
// hall's south wall at x in [2, 3.5], a doorway between the rooms at y in [3, 5], a window in
// the parlour's east wall at y in [3, 5], z in [1, 2].
Description twoRooms() {
    Description d;
    // The boxes are the air of the rooms, not their walls: the gap from x = 6 to 6.3 is the wall
    // between them. The tests expect zones in this order, hall 1 and parlour 2, with 0 for the
    // outside.
    d.rooms = {{box(0, 0, 0, 6, 8, 3)}, {box(6.3f, 0, 0, 10, 8, 3)}};
    // Each opening reaches past both faces of the wall it pierces. The front door runs from y =
    // -0.5 to 0.2 through a wall from -0.3 to 0, and the window from x = 9.9 to 10.5 through one
    // from 10 to 10.3.
    d.openings = {{box(2, -0.5f, 0, 3.5f, 0.2f, 2.2f)},
                  {box(5.9f, 3, 0, 6.4f, 5, 2.2f)},
                  {box(9.9f, 3, 1, 10.5f, 5, 2)}};
    d.lighting.lamps = {{Point3F(3, 4, 2.5f), ColorF(0.5f, 0.4f, 0.3f), 4.0f}};
    return d;
}

// One closed room under a sun from straight above the south, with one lamp.
Description closedRoom() {
    Description d;
    d.rooms = {{box(0, 0, 0, 4, 4, 3)}};
    // A unit vector that points towards the sun: the south wall, whose normal is (0, -1, 0), is
    // lit, and the north wall isn't.
    d.lighting.sunDirection = Point3F(0, -0.6f, 0.8f);
    d.lighting.sunColor = ColorF(0.5f, 0.5f, 0.5f);
    d.lighting.outsideAmbient = ColorF(0.2f, 0.2f, 0.2f);
    d.lighting.insideAmbient = ColorF(0.1f, 0.1f, 0.1f);
    // The lamp hangs 2 units above the floor and reaches 3, so part of the room lies beyond it.
    // The light-map test needs both kinds of place.
    d.lighting.lamps = {{Point3F(1, 2, 2), ColorF(0.6f, 0.4f, 0.2f), 3.0f}};
    return d;
}

class BuildingTest : public InteriorQueryTest {
protected:
    // The building as the reader takes its whole file; its only detail level.
    Interior* load(const Description& building) {
        // The level handed back belongs to mResource. Another load in the same test replaces the
        // resource, so pointers into the earlier level must not be used after it.
        mResource = readFile(BuildingBuilder::buildResource(building));
        // An ASSERT can't be used in a function that returns a value, so a failure is recorded
        // here, and callers stop on the null pointer.
        EXPECT_NE(mResource, nullptr);
        if (!mResource || mResource->getNumDetailLevels() != 1) {
            return nullptr;
        }
        return mResource->getDetailLevel(0);
    }

    // The light-map texel a point of a surface maps to, as the vertex colours read it.
    static ColorI lightAt(const Interior& level, U32 surface, const Point3F& p) {
        // The two planes turn a point into s and t, fractions of the light map's width and height.
        // The floor of s times the width is the texel column: s = 0.25 on a picture 256 wide reads
        // column 64. The point must lie on the surface, since a negative product has no valid
        // unsigned value.
        const Interior::TexGenPlanes& planes = level.lightMapTexGens[surface];
        const GBitmap& picture = *level.lightMaps[level.normalLightMapIndex[surface]].bitmap;
        const F32 s = mDot(planes.planeX.normal(), p) + planes.planeX.d;
        const F32 t = mDot(planes.planeY.normal(), p) + planes.planeY.d;
        ColorI c;
        picture.readPixel(U32(std::floor(s * picture.width)), U32(std::floor(t * picture.height)),
                          c);
        return c;
    }

    // The surface a ray meets first, and the point it meets it at.
    static S32 surfaceHit(const Interior& level, const Point3F& from, const Point3F& to,
                          Point3F* point = nullptr) {
        RayHitInfo hit;
        // A miss gives -1 and leaves the caller's point as it was, so callers check the index
        // before they use either.
        if (!level.rayCast(from, to, &hit)) {
            return -1;
        }
        if (point) {
            *point = hit.point;
        }
        return hit.surfaceIndex;
    }

    // Owns the level that load returns and has to outlive its use in a test.
    std::unique_ptr<InteriorResource> mResource;
};

TEST_F(BuildingTest, EveryPieceOfSpaceLiesInItsZone) {
    Interior* level = load(twoRooms());
    ASSERT_NE(level, nullptr);
    // The outside counts as a zone beside the two rooms.
    EXPECT_EQ(level->zones.size(), 3u);
    struct Case {
        const char* where;
        Point3F point;
        S32 zone;
    };
    // Solid space answers -1. Coordinates such as -0.15 and 6.15 are the middle of a wall 0.3
    // thick, so the same depth is tested once inside an opening and once beside, above or below
    // it. The space within an opening belongs to a room: the doorway between the rooms counts as
    // hall, the window as parlour.
    const Case cases[] = {
        {"in the hall", {1, 1, 1}, 1},
        {"in the parlour", {8, 7, 2.5f}, 2},
        {"in the front doorway", {2.5f, -0.15f, 1}, 1},
        {"in the doorway between", {6.15f, 4, 1}, 1},
        {"in the window", {10.15f, 4, 1.5f}, 2},
        {"in the south wall", {1, -0.15f, 1}, -1},
        {"above the front door", {2.5f, -0.15f, 2.5f}, -1},
        {"in the wall between", {6.15f, 1, 1}, -1},
        {"below the window", {10.15f, 4, 0.5f}, -1},
        {"in the floor", {1, 1, -0.15f}, -1},
        {"in the roof", {8, 7, 3.15f}, -1},
        {"outside the door", {2.5f, -1, 1}, 0},
        {"under the building", {5, 4, -1}, 0},
        {"above the roof", {5, 4, 3.5f}, 0},
        {"far away", {50, -40, 7}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        EXPECT_EQ(level->zoneOfPoint(c.point), c.zone);
    }
}

TEST_F(BuildingTest, RaysStopAtTheFaceTheyMeetWithItsMaterial) {
    Interior* level = load(twoRooms());
    ASSERT_NE(level, nullptr);
    struct Case {
        const char* name;
        Point3F start;
        Point3F end;
        Point3F point;
        Point3F normal;
        const char* material;
    };
    // Expected points follow from the room boxes and the thickness of 0.3: the south wall's outer
    // face is at y = -0.3 and the roof's top at 3 + 0.3 = 3.3. The ray through both doorways runs
    // at z = 0.5, under the window's sill at 1, which is why it ends on the east wall at x = 10.
    // The last three start inside an opening and meet its sides, which carry the material "frame"
    // and not that of the wall.
    const Case cases[] = {
        {"onto the south wall", {8, -5, 1}, {8, 5, 1}, {8, -0.3f, 1}, {0, -1, 0}, "brick"},
        {"in at the door to the north wall", {2.7f, -5, 1}, {2.7f, 20, 1}, {2.7f, 8, 1},
         {0, -1, 0}, "wall"},
        {"through both doorways to the east wall", {1, 4, 0.5f}, {20, 4, 0.5f}, {10, 4, 0.5f},
         {-1, 0, 0}, "wall"},
        {"down to the hall's floor", {1, 1, 2}, {1, 1, -1}, {1, 1, 0}, {0, 0, 1}, "floor"},
        {"up to the parlour's ceiling", {8, 1, 2}, {8, 1, 5}, {8, 1, 3}, {0, 0, -1}, "ceiling"},
        {"down onto the roof", {5, 4, 10}, {5, 4, 0}, {5, 4, 3.3f}, {0, 0, 1}, "roof"},
        {"across the doorway to its side", {2.7f, -0.1f, 1}, {0, -0.1f, 1}, {2, -0.1f, 1},
         {1, 0, 0}, "frame"},
        {"up under the door's lintel", {2.7f, -0.1f, 1}, {2.7f, -0.1f, 3}, {2.7f, -0.1f, 2.2f},
         {0, 0, -1}, "frame"},
        {"onto the window sill", {10.15f, 4, 1.5f}, {10.15f, 4, 0}, {10.15f, 4, 1}, {0, 0, 1},
         "frame"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RayHitInfo hit;
        ASSERT_TRUE(level->rayCast(c.start, c.end, &hit));
        // The length of the difference bounds the error in all three axes at once.
        EXPECT_NEAR((hit.point - c.point).length(), 0.0f, 1e-4f);
        EXPECT_NEAR((hit.normal - c.normal).length(), 0.0f, 1e-5f);
        ASSERT_GE(hit.surfaceIndex, 0) << "the solid leaf lists the surface it was entered by";
        EXPECT_STREQ(hit.textureName, c.material);
    }
    RayHitInfo hit;
    // At y = 4 and z = 1.5 the ray passes through the window, which spans y from 3 to 5 and z from
    // 1 to 2, and nothing solid lies beyond it. One unit lower, the case above stopped at the
    // wall.
    EXPECT_FALSE(level->rayCast(Point3F(8, 4, 1.5f), Point3F(30, 4, 1.5f), &hit))
        << "out through the window";
}

TEST_F(BuildingTest, TheRoomsSeenFromAPointAreThoseThePortalsShow) {
    Interior* level = load(twoRooms());
    ASSERT_NE(level, nullptr);
    struct Case {
        const char* from;
        Point3F point;
        std::vector<U8> seen; // outside, hall, parlour
    };
    // The answers come from sight lines in plan. From (2.7, -4) the steepest line east passes the
    // door's edge at (3.5, 0) and is only at x = 4.5 when y = 5, so it misses the doorway at x =
    // 6. From (14, 9) a line past the window's edge at (10.3, 5) has dropped to about y = 0.7 at x
    // = 6.3, below the doorway's 3 to 5, so the hall stays hidden. North of the hall there is no
    // opening, and just the viewer's own zone is flagged.
    const Case cases[] = {
        {"outside the front door", {2.7f, -4, 1.2f}, {1, 1, 0}},
        {"outside, south of the parlour", {9, -4, 1.2f}, {1, 1, 0}},
        {"outside, north of the hall", {3, 12, 1.2f}, {1, 0, 0}},
        {"outside, east of the window, through both doorways", {14, 4, 1.5f}, {1, 1, 1}},
        {"outside, north-east, through the window only", {14, 9, 1.5f}, {1, 0, 1}},
        {"in the hall", {2, 4, 1.5f}, {1, 1, 1}},
        {"in the parlour", {8, 4, 1.5f}, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        const S32 zone = level->zoneOfPoint(c.point);
        // One flag per zone, cleared first. The vectors are compared with their lengths, so a
        // level with other than three zones fails as well.
        std::vector<U8> flags(level->zones.size(), 0);
        level->scopeZonesFromPoint(zone, c.point, flags.data());
        EXPECT_EQ(flags, c.seen);
    }
}

TEST_F(BuildingTest, TheLightMapsHoldTheAmbientLightTheSunAndTheLamps) {
    const Description d = closedRoom();
    Interior* level = load(d);
    ASSERT_NE(level, nullptr);
    struct Case {
        const char* where;
        Point3F from;
        Point3F to;
        ColorF expected;
    };
    // Cosines between the sun's direction (0, -0.6, 0.8) and the normals (0, -1, 0) and (0, 0, 1).
    const F32 southFacing = 0.6f, roofFacing = 0.8f;
    // Under the lamp at 2 of its 3 units: facing 1, falloff (1 - 2/3)^2.
    const F32 underLamp = 1.0f / 9.0f;
    // Outer faces start from the outside ambient 0.2: the south wall gets 0.2 + 0.5 * 0.6 = 0.5
    // and the roof 0.2 + 0.5 * 0.8 = 0.6. The north wall faces away, so it keeps 0.2. Inner faces
    // start from 0.1, and no sun enters, as the room has no opening. The ceiling's corner is about
    // 3.6 units from the lamp, past its reach of 3, and so stays at 0.1.
    const Case cases[] = {
        {"the sunny south wall", {2, -5, 1.5f}, {2, 0, 1.5f},
         ColorF(0.2f + 0.5f * southFacing, 0.2f + 0.5f * southFacing, 0.2f + 0.5f * southFacing)},
        {"the roof", {2, 2, 10}, {2, 2, 0}, ColorF(0.2f + 0.5f * roofFacing, 0.6f, 0.6f)},
        {"the north wall, away from the sun", {2, 9, 1.5f}, {2, 4, 1.5f}, ColorF(0.2f, 0.2f, 0.2f)},
        {"the floor under the lamp", {1, 2, 1}, {1, 2, -1},
         ColorF(0.1f + 0.6f * underLamp, 0.1f + 0.4f * underLamp, 0.1f + 0.2f * underLamp)},
        {"the ceiling's far corner, beyond the lamp's reach", {3.9f, 3.9f, 2}, {3.9f, 3.9f, 5},
         ColorF(0.1f, 0.1f, 0.1f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        Point3F point;
        // The ray supplies both the surface and the exact point on it, so the texel is read where
        // the face really is; for the north wall that is y = 4.3, not the ray's end at 4.
        const S32 surface = surfaceHit(*level, c.from, c.to, &point);
        ASSERT_GE(surface, 0);
        const ColorI texel = lightAt(*level, U32(surface), point);
        // Adding 0.5 before the cut rounds to the nearest byte: the floor's green, 0.1 + 0.4 / 9,
        // is 36.8 of 255 and becomes 37.
        const ColorI expected(U8(c.expected.red * 255 + 0.5f), U8(c.expected.green * 255 + 0.5f),
                              U8(c.expected.blue * 255 + 0.5f));
        // A texel covers a patch and not just the point, so a small difference in each channel is
        // accepted.
        EXPECT_TRUE(nearColor(texel, expected, 3))
            << int(texel.red) << " " << int(texel.green) << " " << int(texel.blue);
    }
}

TEST_F(BuildingTest, AWallCastsTheLampsShadowAcrossTheDoorway) {
    Description d = twoRooms();
    // With the inside ambient and the sun black, the lamp is the one source left for the parlour's
    // floor, and a dark texel there means shadow.
    d.lighting.lamps = {{Point3F(3, 4, 1.5f), ColorF(1, 1, 1), 8.0f}};
    d.lighting.insideAmbient = ColorF(0, 0, 0);
    d.lighting.sunColor = ColorF(0, 0, 0);
    Interior* level = load(d);
    ASSERT_NE(level, nullptr);
    struct Case {
        const char* where;
        Point3F point; // on the parlour's floor
        bool lit;
    };
    // The lamp is at (3, 4). Its line to (7.5, 1) reaches the wall at x = 6 with y = 2, and the
    // line to (7.5, 7) with y = 6, both outside the doorway's 3 to 5. The line to (7.5, 4) crosses
    // at y = 4 and z = 0.5 and gets through.
    const Case cases[] = {
        {"in line with the doorway", {7.5f, 4, 0}, true},
        {"behind the wall between", {7.5f, 1, 0}, false},
        {"behind the wall, north", {7.5f, 7, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // The floor is at z = 0, so a ray from one unit above to one below meets it at the point
        // itself.
        const S32 surface =
            surfaceHit(*level, c.point + Point3F(0, 0, 1), c.point - Point3F(0, 0, 1));
        ASSERT_GE(surface, 0);
        const ColorI texel = lightAt(*level, U32(surface), c.point);
        // The lit point is about 4.74 units from the lamp: facing 0.32 times falloff (1 - 4.74 /
        // 8)^2 gives a red near 13, not far above the limit. Moving the lamp or the points may
        // need another limit.
        EXPECT_EQ(texel.red > 10, c.lit) << int(texel.red);
    }
}

// Every corner of every surface that lies on another surface's edge is a point of that
// surface's winding, so that the drawn polygons meet without cracks; windings stay within
// their planes and within 32 points.
TEST_F(BuildingTest, NeighbouringSurfacesShareTheirCorners) {
    Description manyDoors = twoRooms();
    // The doorway between the rooms and the window go too, so just the row of doors is left.
    manyDoors.openings.clear();
    // Twenty doorways in the hall's south wall: the floor's edge along it meets 40 corners.
    for (U32 k = 0; k < 20; ++k) {
        // The last door spans x from 5.61 to 5.76, still inside the hall's 6 units, and 0.14 of
        // wall remains between neighbours. Forty corners are more than one winding may hold, so
        // the floor has to be split for the count checked below to stay in range.
        const F32 x = 0.1f + 0.29f * F32(k);
        manyDoors.openings.push_back({box(x, -0.5f, 0, x + 0.15f, 0.2f, 2)});
    }
    for (const Description& d : {twoRooms(), manyDoors}) {
        Interior* level = load(d);
        ASSERT_NE(level, nullptr);
        // Points are copied out for the whole level first, because a surface must be checked
        // against the corners of all the others, those after it included.
        std::vector<Point3F> corners;
        for (const Interior::Surface& s : level->surfaces) {
            U32 outline[Interior::MaxSurfaceWinding];
            U32 count = 0;
            // The outline is expected to hold the rectangle's own four corners, while the winding
            // read further down also holds the points that neighbours add along its edges.
            level->surfaceOutline(U32(&s - level->surfaces.data()), outline, count);
            EXPECT_EQ(count, 4u) << "a rectangle keeps its four corners";
            for (U32 k = 0; k < count; ++k) {
                corners.push_back(level->points[outline[k]].point);
            }
        }
        for (U32 i = 0; i < level->surfaces.size(); ++i) {
            const Interior::Surface& s = level->surfaces[i];
            ASSERT_LE(s.windingCount, Interior::MaxSurfaceWinding);
            const Plane3F plane = level->getPlane(s.planeRef);
            // Starting from the first winding point keeps the origin out of the box unless the
            // surface reaches it.
            Box3F extent(level->points[level->windings[s.windingStart]].point,
                         level->points[level->windings[s.windingStart]].point);
            for (U32 k = 0; k < s.windingCount; ++k) {
                const Point3F& p = level->points[level->windings[s.windingStart + k]].point;
                EXPECT_NEAR(plane.distanceTo(p), 0.0f, 1e-5f) << "surface " << i;
                extent.growToIncludePoint(p);
            }
            for (const Point3F& corner : corners) {
                // Corners off this surface's plane can't lie on its edge.
                if (std::fabs(plane.distanceTo(corner)) > 1e-5f) {
                    continue;
                }
                // On the rectangle's boundary: on one of its box's faces, within the box.
                const Point3F lo = extent.min, hi = extent.max;
                bool inside = true, onEdge = false;
                // This relies on surfaces being rectangles along the axes. Such a box is flat in
                // one axis, where lo equals hi; that axis is left out of the edge test, or each
                // corner in the plane would pass. On a floor piece with x from 0 to 6 and y from
                // 0, the door corner (2, 0, 0) counts because its y equals lo. Coordinates are
                // compared exactly, as a shared corner has to be the same point on both surfaces.
                for (U32 axis = 0; axis < 3; ++axis) {
                    inside = inside && corner[axis] >= lo[axis] && corner[axis] <= hi[axis];
                    onEdge = onEdge || (lo[axis] != hi[axis] && (corner[axis] == lo[axis] ||
                                                                 corner[axis] == hi[axis]));
                }
                if (!inside || !onEdge) {
                    continue;
                }
                bool listed = false;
                for (U32 k = 0; k < s.windingCount && !listed; ++k) {
                    // Equality without tolerance again: a point that is merely close would leave a
                    // crack.
                    listed = level->points[level->windings[s.windingStart + k]].point == corner;
                }
                EXPECT_TRUE(listed) << "surface " << i << " misses the corner " << corner.x << " "
                                    << corner.y << " " << corner.z;
            }
        }
    }
}

TEST_F(BuildingTest, TheHullsAreTheSolidSpaceAndTheBinsFindThem) {
    Interior* level = load(twoRooms());
    ASSERT_NE(level, nullptr);
    // Points over the building and around it, every 0.25 units (off the planes).
    for (F32 x = -0.9f; x < 11; x += 0.25f) {
        for (F32 y = -0.9f; y < 9; y += 0.25f) {
            for (F32 z = -0.9f; z < 4; z += 0.25f) {
                const Point3F p(x, y, z);
                const bool solid = level->zoneOfPoint(p) == -1;
                // Room for every hull of the level, the most the search can report if it lists
                // each once.
                std::vector<U16> found(level->convexHulls.size());
                U32 count = 0;
                const Point3F around(0.01f, 0.01f, 0.01f);
                level->findHullsInBox(Box3F(p - around, p + around), found.data(), count);
                bool inHull = false;
                // The search may return hulls that are merely near, so the hull's own bounds
                // decide. Bounds are enough because the hulls of this building are boxes.
                for (U32 k = 0; k < count; ++k) {
                    const Interior::ConvexHull& h = level->convexHulls[found[k]];
                    inHull = inHull || (h.minX <= x && x <= h.maxX && h.minY <= y &&
                                        y <= h.maxY && h.minZ <= z && z <= h.maxZ);
                }
                // The comparison works both ways: it fails for a hull that covers air, for solid
                // space without a hull, and for a hull that the search leaves out.
                ASSERT_EQ(inHull, solid) << x << " " << y << " " << z;
            }
        }
    }
}

TEST_F(BuildingTest, DescriptionsWithNothingToBuildGiveAnEmptyLevel) {
    Description noRooms;
    // The rooms are the ones that build well elsewhere, so the density alone makes these two
    // descriptions come out empty.
    Description oddDensity = twoRooms();
    oddDensity.luxelsPerUnit = 3;
    Description tooDense = twoRooms();
    tooDense.luxelsPerUnit = 256;
    for (const Description* d : {&noRooms, &oddDensity, &tooDense}) {
        // Called without the reader, since the empty tables themselves are what is checked.
        const InteriorFiles::InteriorDescription level = BuildingBuilder::buildInterior(*d);
        EXPECT_TRUE(level.surfaces.empty());
        EXPECT_TRUE(level.bspNodes.empty());
    }
}

TEST_F(BuildingTest, LongWallsAreCutToFitTheirLightMapBlocks) {
    Description hallway;
    // At 8 luxels a unit the 150 units make 1200 luxels, so a wall needs at least five pieces to
    // stay within 250.
    hallway.rooms = {{box(0, 0, 0, 150, 3, 3)}};
    hallway.luxelsPerUnit = 8;
    Interior* level = load(hallway);
    ASSERT_NE(level, nullptr) << "every block lies inside its light map";
    for (const Interior::Surface& s : level->surfaces) {
        EXPECT_LE(s.lightMapSizeX, 250u);
        EXPECT_LE(s.lightMapSizeY, 250u);
    }
    EXPECT_GT(level->lightMaps.size(), 1u);
    // A point near the far end is still in the room's single zone: cutting the surfaces doesn't
    // divide the space.
    EXPECT_EQ(level->zoneOfPoint(Point3F(149, 1, 1)), 1);
}

} // namespace
