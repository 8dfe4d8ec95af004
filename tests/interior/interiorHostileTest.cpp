// Hostile ".dif" files: the building cut short anywhere, every count set to 0xFFFFFFFF,
// every kind of stored index pushed past its table, BSPs with cycles, and flipped bytes.
// Each is refused with an error naming what is wrong, or loads; none reads outside its data.
#include "interior/interiorRes.h"

#include "core/log.h"
#include "interiorTestFiles.h"
#include "support/capturedLog.h"

#include <cstring>
#include <functional>

using namespace InteriorFiles;

namespace {

// Builds a sound building file, damages it and checks how the reader answers. Damage is done
// either to the finished bytes, by cutting, overwriting or flipping them, or to the description
// before buildInteriorFile turns it into bytes, which keeps the rest of the file well formed. A
// CapturedLog is opened just before the damaged read, so its lines belong to that read. Tests that
// accept any error ask loggedAnError for a line at error level, while the table-driven tests look
// for a fixed fragment that must appear in exactly one line.
bool loggedAnError(const CapturedLog& log) {
    for (const CapturedLog::Line& line : log.lines()) {
        if (line.level == Con::LevelError) {
            return true;
        }
    }
    return false;
}

// Returns the first detail level by reference, so that a case changes r in place. The resource
// must have at least one level; buildingResource has two, as the mirror cases rely on.
InteriorDescription& building(ResourceDescription& r) {
    return r.detailLevels[0];
}

} // namespace

// Tries each proper prefix, from the empty file to one byte short of the whole. Even the longest
// must fail, so the file may not end in bytes that the reader ignores.
TEST_F(InteriorFileTest, TheBuildingCutShortAnywhereIsRefused) {
    const std::string file = buildInteriorFile(buildingResource()).bytes;
    // Without this, a reader that refused every file would pass the loop.
    ASSERT_NE(readFile(file), nullptr);
    for (size_t length = 0; length < file.size(); ++length) {
        SCOPED_TRACE(length);
        CapturedLog log;
        EXPECT_EQ(readFile(file.substr(0, length)), nullptr);
        EXPECT_TRUE(loggedAnError(log));
    }
}

// The builder records where it wrote its counts, so a new table is covered here only if its count
// is entered in file.counts.
TEST_F(InteriorFileTest, EveryCountSetToAllOnesIsRefusedBeforeItIsAllocated) {
    const BuiltFile file = buildInteriorFile(buildingResource());
    // Keeps the test from passing on an empty or much shortened list of counts.
    ASSERT_GT(file.counts.size(), 100u);
    for (const CountField& count : file.counts) {
        SCOPED_TRACE(count.table);
        // A new copy for each count keeps the damage to one field at a time.
        std::string damaged = file.bytes;
        // Four bytes of 0xFF read as 0xFFFFFFFF in either byte order, and overwriting them in
        // place leaves the offsets of all other fields unchanged.
        std::memset(&damaged[count.offset], 0xFF, 4);
        CapturedLog log;
        EXPECT_EQ(readFile(damaged), nullptr);
        EXPECT_TRUE(loggedAnError(log));
    }
}

// Breaks one rule per case, reads the result and expects the one message that names the table, the
// entry and the bad value. The numbers in the messages come from the sizes in buildingResource, so
// a change to that building means going through these cases again.
TEST_F(InteriorFileTest, IndicesPastTheirTablesRefuseTheFile) {
    // A message of the form "7 of 7" gives an index and its table's size, so the index is the
    // first one past the end. A range such as "windings 40 to 48 of 47" excludes its end: start 40
    // plus count 8 gives 48, one more than the 47 entries. Most cases use the smallest value that
    // fails, which also catches a comparison that is off by one.
    struct Case {
        const char* name;
        const char* message; // a fragment of the error naming table and entry
        // Edits the description rather than the bytes, so the counts in the file follow the edit:
        // popping one light-map index writes a table of 9, and the reader can notice it only by
        // comparing with the 10 surfaces.
        std::function<void(ResourceDescription&)> damage;
    };
    // Some indices carry flags in their top bits. A BSP child with 0x8000 set is a leaf, and with
    // 0x4000 set as well a solid one: 7 is node 7, 0x8003 is zone 3 and 0xC002 is solid leaf 2. In
    // a plane reference 0x8000 is not part of the index, so 0x8007 is plane 7. In the solid leaf
    // and hull surface lists 0x80000000 selects the hidden surfaces, so 0x80000001 is hidden
    // surface 1. The checks must strip these bits before comparing.
    const Case cases[] = {
        {"plane normal", "planes entry 6 names normal 4 of 4",
         [](ResourceDescription& r) { building(r).planes[6].normalIndex = 4; }},
        {"node plane", "bspNodes entry 2 names plane 7 of 7",
         [](ResourceDescription& r) { building(r).bspNodes[2].planeRef = 0x8007; }},
        {"child node", "bspNodes entry 1 names front child 7 of 7",
         [](ResourceDescription& r) { building(r).bspNodes[1].frontIndex = 7; }},
        {"solid leaf", "bspNodes entry 4 names back child 2 of 2",
         [](ResourceDescription& r) { building(r).bspNodes[4].backIndex = 0xC002; }},
        {"leaf zone", "bspNodes entry 1 names back child 3 of 3",
         [](ResourceDescription& r) { building(r).bspNodes[1].backIndex = 0x8003; }},
        {"solid leaf surfaces", "solidLeaves entry 1 names solidLeafSurfaces 2 to 4 of 3",
         [](ResourceDescription& r) { building(r).solidLeaves[1].surfaceCount = 2; }},
        {"solid leaf surface", "solidLeafSurfaces entry 2 names surface 10 of 10",
         [](ResourceDescription& r) { building(r).solidLeafSurfaces[2] = 10; }},
        {"solid leaf hidden surface", "solidLeafSurfaces entry 1 names hidden surface 1 of 1",
         [](ResourceDescription& r) { building(r).solidLeafSurfaces[1] = 0x80000001; }},
        {"winding point", "windings entry 46 names entry 12 of 12",
         [](ResourceDescription& r) { building(r).windings[46] = 12; }},
        {"winding span", "windingSpans entry 0 names windings 40 to 48 of 47",
         [](ResourceDescription& r) { building(r).windingSpans[0].windingCount = 8; }},
        {"zone portals", "zones entry 2 names zonePortals 1 to 3 of 2",
         [](ResourceDescription& r) { building(r).zones[2].portalCount = 2; }},
        {"zone surfaces", "zones entry 2 names zoneSurfaces 5 to 11 of 10",
         [](ResourceDescription& r) { building(r).zones[2].surfaceCount = 6; }},
        {"zone surface", "zoneSurfaces entry 9 names entry 10 of 10",
         [](ResourceDescription& r) { building(r).zoneSurfaces[9] = 10; }},
        {"zone surfaces out of order", "zones entry 1 lists its surfaces out of order",
         [](ResourceDescription& r) {
             // Both entries still name existing surfaces after the swap, so only the rule on their
             // order is broken.
             std::swap(building(r).zoneSurfaces[0], building(r).zoneSurfaces[1]);
         }},
        {"zone portal", "zonePortals entry 1 names entry 1 of 1",
         [](ResourceDescription& r) { building(r).zonePortals[1] = 1; }},
        {"portal plane", "portals entry 0 names plane 9 of 7",
         [](ResourceDescription& r) { building(r).portals[0].planeRef = 9; }},
        {"portal spans", "portals entry 0 names windingSpans 0 to 2 of 1",
         [](ResourceDescription& r) { building(r).portals[0].spanCount = 2; }},
        {"portal zone", "portals entry 0 names back zone 3 of 3",
         [](ResourceDescription& r) { building(r).portals[0].backZone = 3; }},
        {"portal of 128 points", "portals entry 0 has 128 polygon points, more than 127",
         [](ResourceDescription& r) {
             // The span and the table grow together, so that 0 to 128 lies inside windings and the
             // limit of 127 polygon points is the only thing broken.
             InteriorDescription& d = building(r);
             d.windingSpans[0] = {0, 128};
             // The added entries are 0, a valid point index, so the check on winding points has
             // nothing to report.
             d.windings.resize(128, 0);
         }},
        {"surface winding", "surfaces entry 9 names windings 36 to 48 of 47",
         [](ResourceDescription& r) { building(r).surfaces[9].surface.windingCount = 12; }},
        {"surface of 33 points", "surfaces entry 0 has 33 winding points, more than 32",
         [](ResourceDescription& r) { building(r).surfaces[0].surface.windingCount = 33; }},
        {"surface plane", "surfaces entry 1 names plane 7 of 7",
         [](ResourceDescription& r) { building(r).surfaces[1].surface.planeRef = 0x8007; }},
        {"surface material", "surfaces entry 2 names material 2 of 2",
         [](ResourceDescription& r) { building(r).surfaces[2].surface.textureIndex = 2; }},
        {"surface texture generation", "surfaces entry 2 names texGenEquations entry 2 of 2",
         [](ResourceDescription& r) { building(r).surfaces[2].surface.texGenIndex = 2; }},
        {"surface light states", "surfaces entry 5 names light-state entries 1 to 3 of 2",
         [](ResourceDescription& r) { building(r).surfaces[5].surface.lightStateCount = 2; }},
        {"normal light map", "normalLightMapIndex entry 4 names light map 3 of 3",
         [](ResourceDescription& r) { building(r).normalLightMapIndex[4] = 3; }},
        {"alarm light map", "alarmLightMapIndex entry 0 names light map 9 of 3",
         [](ResourceDescription& r) { building(r).alarmLightMapIndex[0] = 9; }},
        {"light-map rectangle", "normalLightMapIndex entry 3 names light-map columns 12 to 17",
         [](ResourceDescription& r) { building(r).surfaces[3].surface.lightMapSizeX = 5; }},
        {"light-map rows", "normalLightMapIndex entry 8 names light-map rows 8 to 20 of 16",
         [](ResourceDescription& r) { building(r).surfaces[8].surface.lightMapSizeY = 12; }},
        {"too few light-map indices", "10 surfaces have 9 normal and 10 alarm light-map indices",
         [](ResourceDescription& r) { building(r).normalLightMapIndex.pop_back(); }},
        {"alarm state without alarm indices", "10 surfaces have 10 normal and 0 alarm",
         [](ResourceDescription& r) { building(r).alarmLightMapIndex.clear(); }},
        {"hidden surface winding", "hiddenSurfaces entry 0 names windings 44 to 48 of 47",
         [](ResourceDescription& r) { building(r).hiddenSurfaces[0].windingCount = 4; }},
        {"hidden surface plane", "hiddenSurfaces entry 0 names plane 8 of 7",
         [](ResourceDescription& r) { building(r).hiddenSurfaces[0].planeRef = 8; }},
        {"light name", "animatedLights entry 1 names name offset 13 of 13",
         [](ResourceDescription& r) { building(r).animatedLights[1].nameIndex = 13; }},
        {"unterminated light name", "animatedLights entry 1 has an unterminated name",
         [](ResourceDescription& r) { building(r).nameBuffer.pop_back(); }},
        {"light states", "animatedLights entry 1 names lightStates 2 to 4 of 3",
         [](ResourceDescription& r) { building(r).animatedLights[1].stateCount = 2; }},
        {"light state data", "lightStates entry 2 names lightStateData 2 to 5 of 3",
         [](ResourceDescription& r) { building(r).lightStates[2].dataCount = 3; }},
        {"state data surface", "lightStateData entry 0 names surface 10 of 10",
         [](ResourceDescription& r) { building(r).lightStateData[0].surfaceIndex = 10; }},
        {"state data entry", "lightStateData entry 1 names light-state entry 2 of 2",
         [](ResourceDescription& r) { building(r).lightStateData[1].lightStateIndex = 2; }},
        {"intensity map", "lightStateData entry 2 names intensity map bytes 17 to 33 of 32",
         [](ResourceDescription& r) { building(r).lightStateData[2].mapIndex = 17; }},
        {"mirror zone", "subObjects entry 0 names zone 3 of 3",
         [](ResourceDescription& r) { building(r).subObjects[0].mirror.zone = 3; }},
        {"mirror surfaces", "mirrors entry 0 names surfaces 10 to 11 of 10",
         [](ResourceDescription& r) { building(r).subObjects[0].mirror.surfaceStart = 10; }},
        {"mirror detail level", "mirrors entry 0 names detail level 2 of 2",
         [](ResourceDescription& r) { building(r).subObjects[0].mirror.detailLevel = 2; }},
        {"mirror of no surface", "mirrors entry 0 shows no surface",
         [](ResourceDescription& r) { building(r).subObjects[0].mirror.surfaceCount = 0; }},
        {"mirror of the coarse level", "mirrors entry 0 names surfaces 2 to 3 of 0",
         [](ResourceDescription& r) { building(r).subObjects[0].mirror.detailLevel = 1; }},
        {"hull points", "convexHulls entry 1 names hullPointIndices 8 to 17 of 16",
         [](ResourceDescription& r) { building(r).hulls.hulls[1].hullCount = 9; }},
        {"hull surfaces", "convexHulls entry 1 names hullSurfaceIndices 6 to 12 of 11",
         [](ResourceDescription& r) { building(r).hulls.hulls[1].surfaceCount = 6; }},
        {"hull planes", "convexHulls entry 0 has 11 hullPlaneIndices, more than 10",
         [](ResourceDescription& r) { building(r).hulls.hulls[0].planeStart = 11; }},
        {"hull poly-list string", "convexHulls entry 1 names polyListStrings 20 of 20",
         [](ResourceDescription& r) { building(r).hulls.hulls[1].polyListStringStart = 20; }},
        {"hull point", "hullPointIndices entry 15 names entry 12 of 12",
         [](ResourceDescription& r) { building(r).hulls.pointIndices[15] = 12; }},
        {"hull plane", "hullPlaneIndices entry 0 names plane 7 of 7",
         [](ResourceDescription& r) { building(r).hulls.planeIndices[0] = 0x8007; }},
        {"feature string", "hullFeatureStringStarts entry 3 names entry 32 of 32",
         [](ResourceDescription& r) { building(r).hulls.featureStringStarts[3] = 32; }},
        {"hull surface", "hullSurfaceIndices entry 5 names hidden surface 1 of 1",
         [](ResourceDescription& r) { building(r).hulls.surfaceIndices[5] = 0x80000001; }},
        {"poly-list plane", "polyListPlaneRefs entry 9 names plane 7 of 7",
         [](ResourceDescription& r) { building(r).hulls.polyListPlaneRefs[9] = 7; }},
        {"poly-list point", "polyListPointIndices entry 0 names entry 40 of 12",
         [](ResourceDescription& r) { building(r).hulls.polyListPointIndices[0] = 40; }},
        {"hull bin", "hullBins entry 255 names hullBinIndices 1 to 3 of 2",
         [](ResourceDescription& r) { building(r).hullBins[255].binCount = 2; }},
        {"hull bin index", "hullBinIndices entry 1 names entry 2 of 2",
         [](ResourceDescription& r) { building(r).hullBinIndices[1] = 2; }},
        {"vehicle hull points", "vehicleHulls entry 0 names vehicleHullPointIndices 0 to 5 of 4",
         [](ResourceDescription& r) { building(r).vehicle.hulls.hulls[0].hullCount = 5; }},
        {"vehicle point", "vehicleHullPointIndices entry 3 names entry 4 of 4",
         [](ResourceDescription& r) { building(r).vehicle.hulls.pointIndices[3] = 4; }},
        {"vehicle hidden surface", "vehicleHullSurfaceIndices entry 0 names hidden surface 1",
         [](ResourceDescription& r) { building(r).vehicle.hulls.surfaceIndices[0] = 0x80000001; }},
        {"vehicle poly-list plane", "vehiclePolyListPlaneRefs entry 2 names plane 7 of 7",
         [](ResourceDescription& r) { building(r).vehicle.hulls.polyListPlaneRefs[2] = 7; }},
        {"vehicle winding", "vehicleWindings entry 3 names entry 4 of 4",
         [](ResourceDescription& r) { building(r).vehicle.windings[3] = 4; }},
        {"vehicle winding span", "vehicleWindingSpans entry 0 names windings 1 to 5 of 4",
         [](ResourceDescription& r) { building(r).vehicle.windingSpans[0].windingStart = 1; }},
        {"vehicle hidden winding", "vehicleHiddenSurfaces entry 0 names windings 0 to 5 of 4",
         [](ResourceDescription& r) { building(r).vehicle.hiddenSurfaces[0].windingCount = 5; }},
        {"force-field normal", "ForceField::read: planes entry 1 names normal 1 of 1",
         [](ResourceDescription& r) { r.forceFields[0].planes[1].normalIndex = 1; }},
        {"force-field leaf", "ForceField::read: bspNodes entry 0 names front child 1 of 1",
         [](ResourceDescription& r) { r.forceFields[0].bspNodes[0].frontIndex = 0xC001; }},
        {"force-field winding", "ForceField::read: windings entry 3 names entry 4 of 4",
         [](ResourceDescription& r) { r.forceFields[0].windings[3] = 4; }},
        {"force-field surface", "ForceField::read: surfaces entry 0 names windings 1 to 5 of 4",
         [](ResourceDescription& r) { r.forceFields[0].surfaces[0].windingStart = 1; }},
        {"force-field leaf surface", "ForceField::read: solidLeafSurfaces entry 0 names entry 1",
         [](ResourceDescription& r) { r.forceFields[0].solidLeafSurfaces[0] = 1; }},
        {"child interior", "children entry 0 names subobject 1 of 1",
         [](ResourceDescription& r) { r.children[0].interiorIndex = 1; }},
        {"child trigger", "children entry 0 names trigger 1 of 1",
         [](ResourceDescription& r) { r.children[0].triggerIds.push_back(1); }},
        {"trigger edge", "InteriorTriggerRecord::read: edges entry 1 names corner 4 of 4",
         [](ResourceDescription& r) { r.triggers[0].edges[1].vertex1 = 4; }},
    };
    // Shows that the refusals below come from the damage and not from the building itself.
    ASSERT_NE(readFile(buildingResource()), nullptr) << "the undamaged building loads";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new description, so no damage carries over into the next.
        ResourceDescription r = buildingResource();
        // No case touches the preview, so the files are built without it.
        r.hasPreview = false;
        c.damage(r);
        CapturedLog log;
        EXPECT_EQ(readFile(r), nullptr);
        // One matching line means that the expected check fired and reported the fault once; a
        // refusal for another reason fails here even though the file was refused.
        EXPECT_EQ(log.containing(c.message).size(), 1u);
    }
}

// Every index in these cases is within its table, so the range checks pass and only the shape of
// the node graph is wrong.
TEST_F(InteriorFileTest, BSPsThatAreNotTreesAreRefused) {
    struct Case {
        const char* name;
        const char* message;
        // Gets just the node list of the first detail level, which holds nodes 0 to 6 before the
        // damage.
        std::function<void(std::vector<Interior::BSPNode>&)> damage;
    };
    // Nodes 3 and 6 each have a parent already, so one more link to them, even from node 6 to
    // itself, makes a second parent. The root needs its own check, since in a sound tree no node
    // names it as a child.
    const Case cases[] = {
        {"a child naming the root", "bspNodes entry 3 names the root as its back child",
         [](std::vector<Interior::BSPNode>& n) { n[3].backIndex = 0; }},
        {"a node below two", "bspNodes entry 3 is the child of two nodes",
         [](std::vector<Interior::BSPNode>& n) { n[4].frontIndex = 3; }},
        {"a node below itself", "bspNodes entry 6 is the child of two nodes",
         [](std::vector<Interior::BSPNode>& n) { n[6].frontIndex = 6; }},
        {"a cycle apart from the tree", "lies on a cycle",
         [](std::vector<Interior::BSPNode>& n) {
             // The two new nodes become 7 and 8 and name each other as front child. Each has
             // exactly one parent and neither is the root, so the other checks let them pass and
             // only a search for cycles finds them. The indices 8 and 7 hold only while the
             // building has seven nodes.
             Interior::BSPNode a;
             a.frontIndex = 8;
             // This is solid leaf 0, a valid child, so the back links add no fault of their own.
             a.backIndex = 0xC000;
             Interior::BSPNode b;
             b.frontIndex = 7;
             b.backIndex = 0xC000;
             n.push_back(a);
             n.push_back(b);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResourceDescription r = buildingResource();
        c.damage(building(r).bspNodes);
        CapturedLog log;
        EXPECT_EQ(readFile(r), nullptr);
        EXPECT_EQ(log.containing(c.message).size(), 1u);
    }
    // A node that is nobody's child is harmless: no walk from the root reaches it.
    ResourceDescription r = buildingResource();
    // The copy must be of a node whose children are both leaves. Copying a node with a child node
    // would give that child a second parent, and the file would be refused as in the cases above.
    building(r).bspNodes.push_back(building(r).bspNodes[5]);
    EXPECT_NE(readFile(r), nullptr);
}

// Cuts the file inside a chosen record and expects the error to name the record's kind and its
// index.
TEST_F(InteriorFileTest, RecordsCutShortNameThemselves) {
    struct Case {
        const char* name;
        std::function<void(ResourceDescription&)> change;
        // Number of bytes dropped from the end of the file. It must land inside the record under
        // test, so it has to be counted anew if anything is added behind that record.
        U32 cutFromEnd;
        const char* message;
    };
    const Case cases[] = {
        {"special node",
         [](ResourceDescription& r) {
             // With both flags at zero the file ends earlier, so that 12 bytes from its end fall
             // within special node 0 rather than in later data.
             r.vehicleFlag = 0;
             r.entityFlag = 0;
         },
         12, "Unable to read SpecNode 0 in interior resource"},
        {"entity", [](ResourceDescription&) {}, 10, "Unable to read entity 0 in interior resource"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResourceDescription r = buildingResource();
        c.change(r);
        const std::string file = buildInteriorFile(r).bytes;
        CapturedLog log;
        // The cut is measured from the end because the length of the file differs between the
        // cases.
        EXPECT_EQ(readFile(file.substr(0, file.size() - c.cutFromEnd)), nullptr);
        // Some error would be logged for any cut, so the exact text is what shows that the right
        // record was being read.
        EXPECT_EQ(log.containing(c.message).size(), 1u);
    }
}

// Damages one byte at a time throughout the file. Loading is an accepted result, since a changed
// coordinate or colour can still be a valid value; a refusal must come with an error in the log.
TEST_F(InteriorFileTest, FlippedBytesLoadOrAreRefused) {
    ResourceDescription r = buildingResource();
    // There is one build of the file but one read for each of its bytes, so a smaller file
    // shortens the loop twice over.
    r.hasPreview = false;
    const std::string good = buildInteriorFile(r).bytes;
    U32 refused = 0;
    for (size_t offset = 0; offset < good.size(); ++offset) {
        SCOPED_TRACE(offset);
        std::string file = good;
        // Inverts all eight bits, so the byte is certain to change: 0x07 becomes 0xF8. The cast is
        // needed because the exclusive or yields an int.
        file[offset] = char(file[offset] ^ 0xFF);
        CapturedLog log;
        if (!readFile(file)) {
            ++refused;
            EXPECT_TRUE(loggedAnError(log));
        }
    }
    // If no flip at all were refused, the loop would have checked nothing, as its only expectation
    // sits in the refusal branch.
    EXPECT_GT(refused, 0u);
}
