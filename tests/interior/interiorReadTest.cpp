// Tests of reading detail levels: the generated building through the resource manager,
// loose and from a zip, with every table as written; light-map coordinate decoding; the
// variable-length parts of the record; the derived tables of small trees and zones.
#include "interior/interior.h"

#include "core/log.h"
#include "dgl/materialList.h"
#include "interiorTestFiles.h"
#include "support/capturedLog.h"

#include <cstring>
#include <tuple>
#include <vector>

using namespace InteriorFiles;

namespace {

// Compares two tables through fields, which turns an entry into something with == and <<-free
// printing by the test library, such as a tuple. Got and Want may be different types, so fields
// has to accept both.
template <class Got, class Want, class Fields>
void expectSameTable(const char* name, const Vector<Got>& got, const std::vector<Want>& want,
                     Fields fields) {
    SCOPED_TRACE(name);
    // A wrong size ends this function before an entry beyond the shorter table is read. The caller
    // carries on, so its later tables are still compared.
    ASSERT_EQ(got.size(), want.size());
    for (U32 i = 0; i < got.size(); ++i) {
        EXPECT_EQ(fields(got[i]), fields(want[i])) << "entry " << i;
    }
}

template <class T>
void expectSameNumbers(const char* name, const Vector<T>& got, const std::vector<T>& want) {
    // Plain numbers are their own key, so the identity function lets them share the size check and
    // the entry messages.
    expectSameTable(name, got, want, [](const T& value) { return value; });
}

// A colour as files store it: each byte / 255.
ColorF storedColor(const ColorI& c) {
    // The results are compared with ==, so the division has to be the one the reader's values come
    // from: byte 51 becomes 51 / 255 = 0.2f and 255 becomes 1.
    return ColorF(c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f, c.alpha / 255.0f);
}

auto planeFields(const Plane3F& p) {
    // Tuples compare member by member with ==, so the floats must match exactly, though 0.0 and
    // -0.0 count as equal.
    return std::make_tuple(p.x, p.y, p.z, p.d);
}
auto pointFields(const Point3F& p) {
    return std::make_tuple(p.x, p.y, p.z);
}
auto spanFields(const Interior::WindingSpan& s) {
    return std::make_tuple(s.windingStart, s.windingCount);
}
auto hiddenFields(const Interior::HiddenSurface& s) {
    // Both the main hidden surfaces and the vehicle ones go through this, so a field added here is
    // checked in both tables.
    return std::make_tuple(s.windingStart, s.planeRef, s.surfaceFlags, s.windingCount);
}
auto hullFields(const Interior::ConvexHull& h) {
    return std::make_tuple(h.minX, h.maxX, h.minY, h.maxY, h.minZ, h.maxZ, h.hullStart,
                           h.surfaceStart, h.planeStart, h.hullCount, h.surfaceCount,
                           h.polyListPlaneStart, h.polyListPointStart, h.polyListStringStart);
}
auto surfaceFields(const Interior::Surface& s) {
    // The light-map encoding and its two offsets are not part of Interior::Surface. They sit
    // beside it in the written record and are checked through the planes they decode to.
    return std::make_tuple(s.windingStart, s.planeRef, s.textureIndex, s.texGenIndex,
                           s.lightStateCount, s.surfaceFlags, s.windingCount, s.translucentByte,
                           s.translucentData0, s.translucentData1, s.fanMask, s.lightStateStart,
                           s.lightMapOffsetX, s.lightMapOffsetY, s.lightMapSizeX, s.lightMapSizeY);
}

// The planes a light-map encoding stands for, worked out by hand from its bit fields.
Interior::TexGenPlanes decodedTexGen(U16 encoding, F32 offsetX, F32 offsetY) {
    // Indexed by the top three bits of the encoding: the first number is the axis planeX scales,
    // the second the one planeY scales. Code 1 gives x and z. There are six rows, so an encoding
    // with code 6 or 7 must not be passed in.
    const U32 axes[6][2] = {{0, 1}, {0, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 1}};
    F32 x[4] = {0, 0, 0, offsetX};
    F32 y[4] = {0, 0, 0, offsetY};
    // Bits 6 to 11 hold the shift for planeX and bits 0 to 5 the one for planeY, both taken modulo
    // 32; bit 12 is not read. For 0x20C5 the axis code is 1 and the shifts are 3 and 5, so x is
    // scaled by 1/8 and z by 1/32.
    x[axes[encoding >> 13][0]] = 1.0f / F32(1u << (((encoding >> 6) & 63) % 32));
    y[axes[encoding >> 13][1]] = 1.0f / F32(1u << ((encoding & 63) % 32));
    Interior::TexGenPlanes planes;
    planes.planeX = Plane3F(x[0], x[1], x[2], x[3]);
    planes.planeY = Plane3F(y[0], y[1], y[2], y[3]);
    return planes;
}

void expectHullTables(const Interior& got, bool vehicle, const HullTables& want) {
    // An Interior holds two sets of hull tables with the same layout, and vehicle picks which set
    // is compared with want. Every line here must choose by the same flag, or a table of one set
    // would be checked against the other's data.
    expectSameTable("hulls", vehicle ? got.vehicleHulls : got.convexHulls, want.hulls, hullFields);
    expectSameNumbers("feature strings",
                      vehicle ? got.vehicleHullFeatureStrings : got.hullFeatureStrings,
                      want.featureStrings);
    expectSameNumbers("point indices", vehicle ? got.vehicleHullPointIndices : got.hullPointIndices,
                      want.pointIndices);
    expectSameNumbers("plane indices", vehicle ? got.vehicleHullPlaneIndices : got.hullPlaneIndices,
                      want.planeIndices);
    expectSameNumbers("feature string starts",
                      vehicle ? got.vehicleHullFeatureStringStarts : got.hullFeatureStringStarts,
                      want.featureStringStarts);
    expectSameNumbers("surface indices",
                      vehicle ? got.vehicleHullSurfaceIndices : got.hullSurfaceIndices,
                      want.surfaceIndices);
    expectSameNumbers("poly-list planes",
                      vehicle ? got.vehiclePolyListPlaneRefs : got.polyListPlaneRefs,
                      want.polyListPlaneRefs);
    expectSameNumbers("poly-list points",
                      vehicle ? got.vehiclePolyListPointIndices : got.polyListPointIndices,
                      want.polyListPointIndices);
    expectSameNumbers("poly-list strings",
                      vehicle ? got.vehiclePolyListStrings : got.polyListStrings,
                      want.polyListStrings);
}

void expectGeometry(const Interior& got, const InteriorDescription& d) {
    // The file keeps a plane as the index of a shared normal and a distance, while the loaded
    // table holds whole planes. The expected plane therefore has to be put together before it can
    // be compared.
    ASSERT_EQ(got.planes.size(), d.planes.size());
    for (U32 i = 0; i < got.planes.size(); ++i) {
        const Point3F& n = d.normals[d.planes[i].normalIndex];
        EXPECT_EQ(planeFields(got.planes[i]), std::make_tuple(n.x, n.y, n.z, d.planes[i].distance))
            << "plane " << i;
    }
    // The loaded points are bare Point3F values, but the description wraps them in a record with a
    // point member. The generic lambda is compiled once for each type, and if constexpr drops the
    // branch that would not compile for it.
    expectSameTable("points", got.points, d.points, [](const auto& p) {
        if constexpr (std::is_same<std::decay_t<decltype(p)>, Point3F>::value) {
            return pointFields(p);
        } else {
            return pointFields(p.point);
        }
    });
    expectSameNumbers("pointVisibility", got.pointVisibility, d.pointVisibility);
    expectSameTable("texGenEquations", got.texGenEquations, d.texGenEquations,
                    [](const Interior::TexGenPlanes& t) {
                        return std::make_tuple(planeFields(t.planeX), planeFields(t.planeY));
                    });
    // terminalZone is left out because it is worked out on loading and has no counterpart in the
    // description; the tests of derived tables check it.
    expectSameTable("bspNodes", got.bspNodes, d.bspNodes, [](const Interior::BSPNode& n) {
        return std::make_tuple(n.planeRef, n.frontIndex, n.backIndex);
    });
    expectSameTable("solidLeaves", got.solidLeaves, d.solidLeaves,
                    [](const Interior::BSPSolidLeaf& l) {
                        return std::make_tuple(l.surfaceIndex, l.surfaceCount);
                    });
    // The pointer is checked before the size is asked through it. Only the number of materials is
    // compared here, not their names.
    ASSERT_NE(got.materialList, nullptr);
    ASSERT_EQ(got.materialList->size(), d.materials.size());
    expectSameNumbers("windings", got.windings, d.windings);
    expectSameTable("windingSpans", got.windingSpans, d.windingSpans, spanFields);
    // planeStart and planeCount are left out, as they are derived from the zone's surfaces and not
    // written in the file.
    expectSameTable("zones", got.zones, d.zones, [](const Interior::Zone& z) {
        return std::make_tuple(z.portalStart, z.portalCount, z.surfaceStart, z.surfaceCount,
                               z.zoneSpare);
    });
    expectSameNumbers("zoneSurfaces", got.zoneSurfaces, d.zoneSurfaces);
    expectSameNumbers("zonePortals", got.zonePortals, d.zonePortals);
    expectSameTable("portals", got.portals, d.portals, [](const Interior::Portal& p) {
        return std::make_tuple(p.planeRef, p.spanCount, p.spanStart, p.frontZone, p.backZone);
    });
}

void expectSurfacesAndLighting(const Interior& got, const InteriorDescription& d) {
    ASSERT_EQ(got.surfaces.size(), d.surfaces.size());
    // lightMapTexGens runs parallel to surfaces, one entry for each, so both sizes are checked
    // before the loop uses one index for the two.
    ASSERT_EQ(got.lightMapTexGens.size(), d.surfaces.size());
    for (U32 i = 0; i < got.surfaces.size(); ++i) {
        SCOPED_TRACE(i);
        const SurfaceRecord& want = d.surfaces[i];
        EXPECT_EQ(surfaceFields(got.surfaces[i]), surfaceFields(want.surface));
        // The expected planes come from decodedTexGen and not from Interior::readLMapTG, so a
        // mistake in the reader's decoding cannot hide in both sides of the comparison.
        const Interior::TexGenPlanes planes =
            decodedTexGen(want.lightMapEncoding, want.lightMapOffsetX, want.lightMapOffsetY);
        EXPECT_EQ(planeFields(got.lightMapTexGens[i].planeX), planeFields(planes.planeX));
        EXPECT_EQ(planeFields(got.lightMapTexGens[i].planeY), planeFields(planes.planeY));
    }
    expectSameNumbers("normalLightMapIndex", got.normalLightMapIndex, d.normalLightMapIndex);
    expectSameNumbers("alarmLightMapIndex", got.alarmLightMapIndex, d.alarmLightMapIndex);
    expectSameTable("hiddenSurfaces", got.hiddenSurfaces, d.hiddenSurfaces, hiddenFields);
    ASSERT_EQ(got.lightMaps.size(), d.lightMaps.size());
    for (U32 i = 0; i < got.lightMaps.size(); ++i) {
        const GBitmap& bitmap = *got.lightMaps[i].bitmap;
        const Picture& picture = d.lightMaps[i].picture;
        // The file holds keep as a byte, and a value other than 0 loads as true.
        EXPECT_EQ(got.lightMaps[i].keep, d.lightMaps[i].keep != 0);
        ASSERT_EQ(bitmap.width, picture.width);
        ASSERT_EQ(bitmap.height, picture.height);
        ColorI pixel;
        // One pixel stands for the whole picture: the last column of row 3. It comes out wrong if
        // rows are mixed up or the width is off, and it needs pictures at least four rows high.
        ASSERT_TRUE(bitmap.readPixel(picture.width - 1, 3, pixel));
        EXPECT_EQ(pixel, picturePixel(picture.shade, picture.width - 1, 3)) << "light map " << i;
    }
    expectSameNumbers("solidLeafSurfaces", got.solidLeafSurfaces, d.solidLeafSurfaces);
    expectSameTable("animatedLights", got.animatedLights, d.animatedLights,
                    [](const Interior::AnimatedLight& l) {
                        return std::make_tuple(l.nameIndex, l.stateIndex, l.stateCount, l.flags,
                                               l.duration);
                    });
    expectSameTable(
        "lightStates", got.lightStates, d.lightStates, [](const Interior::LightState& s) {
            return std::make_tuple(s.red, s.green, s.blue, s.activeTime, s.dataIndex, s.dataCount);
        });
    expectSameTable("lightStateData", got.lightStateData, d.lightStateData,
                    [](const Interior::LightStateData& s) {
                        return std::make_tuple(s.surfaceIndex, s.mapIndex, s.lightStateIndex);
                    });
    expectSameNumbers("stateDataBuffer", got.stateDataBuffer, d.stateDataBuffer);
    // The string is built from the buffer's whole range and not from a C string, so zero bytes
    // inside it count and the length must match too.
    EXPECT_EQ(std::string(got.nameBuffer.begin(), got.nameBuffer.end()), d.nameBuffer);
}

void expectCollision(const Interior& got, const InteriorDescription& d, bool withVehicleSet) {
    // The main hull set is compared in every case; the vehicle tables at the end are reached only
    // when the record was written with them.
    expectHullTables(got, false, d.hulls);
    // The bins are an array of fixed length, so there is no size to compare first as there is for
    // the other tables.
    for (U32 bin = 0; bin < Interior::HullBinCount; ++bin) {
        EXPECT_EQ(got.hullBins[bin].binStart, d.hullBins[bin].binStart) << bin;
        EXPECT_EQ(got.hullBins[bin].binCount, d.hullBins[bin].binCount) << bin;
    }
    expectSameNumbers("hullBinIndices", got.hullBinIndices, d.hullBinIndices);
    EXPECT_EQ(got.hullBinMode, d.hullBinMode);
    // Without a vehicle set the interior must report none, and the description's vehicle data is
    // left unread, so it need not be empty.
    if (!withVehicleSet) {
        EXPECT_FALSE(got.hasVehicleCollision());
        return;
    }
    EXPECT_TRUE(got.hasVehicleCollision());
    const VehicleCollision& v = d.vehicle;
    expectHullTables(got, true, v.hulls);
    expectSameTable("vehicleHiddenSurfaces", got.vehicleHiddenSurfaces, v.hiddenSurfaces,
                    hiddenFields);
    expectSameTable("vehiclePoints", got.vehiclePoints, v.points, pointFields);
    expectSameTable("vehiclePlanes", got.vehiclePlanes, v.planes, planeFields);
    expectSameNumbers("vehicleWindings", got.vehicleWindings, v.windings);
    expectSameTable("vehicleWindingSpans", got.vehicleWindingSpans, v.windingSpans, spanFields);
}

// Checks one loaded detail level against its description: first the single values, then the tables
// by group. withVehicleSet says whether the record was written with the vehicle collision data at
// its end.
void expectInterior(const Interior& got, const InteriorDescription& d, bool withVehicleSet) {
    EXPECT_EQ(got.detailLevel, d.detailLevel);
    EXPECT_EQ(got.minPixels, d.minPixels);
    EXPECT_EQ(pointFields(got.boundingBox.min), pointFields(d.boundsMin));
    EXPECT_EQ(pointFields(got.boundingBox.max), pointFields(d.boundsMax));
    EXPECT_EQ(pointFields(got.boundingSphereCenter), pointFields(d.sphereCenter));
    EXPECT_EQ(got.boundingSphereRadius, d.sphereRadius);
    EXPECT_EQ(got.hasAlarmState, d.alarmByte != 0);
    EXPECT_EQ(got.lightStateEntryCount, d.lightStateEntryCount);
    EXPECT_EQ(got.baseAmbientColor, storedColor(d.baseAmbient));
    EXPECT_EQ(got.alarmAmbientColor, storedColor(d.alarmAmbient));
    // The value is expected only with extension 1. For other extensions the description may still
    // hold a number, but the loaded one must be 0.
    EXPECT_EQ(got.lightMapExtensionValue, d.lightMapExtension == 1 ? d.lightMapExtensionValue : 0u);
    // The handle and the search tag below have no counterpart in the description. They must still
    // have the values a new Interior starts with.
    EXPECT_EQ(got.lightMapHandle, -1);
    EXPECT_EQ(got.hullSearchTag, 0);
    expectGeometry(got, d);
    expectSurfacesAndLighting(got, d);
    ASSERT_EQ(got.subObjects.size(), d.subObjects.size());
    for (U32 i = 0; i < got.subObjects.size(); ++i) {
        // The key has to be checked before the cast below, because static_cast does no check of
        // its own and is right only for a mirror.
        ASSERT_EQ(got.subObjects[i]->getSubObjectKey(), InteriorSubObjectRecord::MirrorKey);
        const MirrorSubObjectRecord& m = static_cast<const MirrorSubObjectRecord&>(*got.subObjects[i]);
        const MirrorSubObjectRecord& w = d.subObjects[i].mirror;
        EXPECT_EQ(std::make_tuple(m.detailLevel, m.zone, m.alphaLevel, m.surfaceCount,
                                  m.surfaceStart, m.centroidX, m.centroidY, m.centroidZ),
                  std::make_tuple(w.detailLevel, w.zone, w.alphaLevel, w.surfaceCount,
                                  w.surfaceStart, w.centroidX, w.centroidY, w.centroidZ));
    }
    expectCollision(got, d, withVehicleSet);
}

void expectText(const char* got, const std::string& want) {
    // Compares the characters and not the pointers; the text counts up to its first zero.
    EXPECT_STREQ(got, want.c_str());
}

void expectProperties(const PropertyDictionary& got, const Properties& want) {
    ASSERT_EQ(got.entries.size(), want.size());
    // Entries must come in the order they were written. Names and values are expected to be cut to
    // 31 characters: of a 40-letter value the first 31 remain.
    for (U32 i = 0; i < want.size(); ++i) {
        expectText(got.entries[i].name, want[i].first.substr(0, 31));
        expectText(got.entries[i].value, want[i].second.substr(0, 31));
    }
}

// Compares the records that stand beside the detail levels. Counts are checked first, since a
// wrong one must end the function before a record is fetched. Of each kind record 0 is compared in
// detail, so the description needs at least one of each.
void expectRecords(const InteriorResource& got, const ResourceDescription& r) {
    ASSERT_EQ(got.getNumTriggers(), r.triggers.size());
    const InteriorTriggerRecord& trigger = *got.getTrigger(0);
    expectText(trigger.name, r.triggers[0].name);
    expectText(trigger.datablock, r.triggers[0].datablock);
    expectProperties(trigger.properties, r.triggers[0].properties);
    expectSameTable("trigger points", trigger.points, r.triggers[0].points, pointFields);
    expectSameTable("trigger planes", trigger.planes, r.triggers[0].planes, planeFields);
    expectSameTable("trigger edges", trigger.edges, r.triggers[0].edges,
                    [](const InteriorTriggerRecord::Edge& e) {
                        return std::make_tuple(e.face0, e.face1, e.vertex0, e.vertex1);
                    });
    EXPECT_EQ(pointFields(trigger.offset), pointFields(r.triggers[0].offset));

    ASSERT_EQ(got.getNumChildren(), r.children.size());
    // As with the trigger, a child's texts are compared through expectText and its points through
    // pointFields; the numbers are compared directly.
    const InteriorChildRecord& child = *got.getChild(0);
    const ChildDescription& wantChild = r.children[0];
    expectText(child.name, wantChild.name);
    expectText(child.datablock, wantChild.datablock);
    EXPECT_EQ(child.interiorIndex, wantChild.interiorIndex);
    EXPECT_EQ(pointFields(child.offset), pointFields(wantChild.offset));
    expectProperties(child.properties, wantChild.properties);
    expectSameNumbers("triggerIds", child.triggerIds, wantChild.triggerIds);
    // A way point is flattened into one tuple, with the position as a nested tuple and the
    // rotation's four parts side by side, so a failure in any part shows under the same entry.
    expectSameTable("wayPoints", child.wayPoints, wantChild.wayPoints,
                    [](const InteriorChildRecord::WayPoint& p) {
                        return std::make_tuple(pointFields(p.position), p.rotation.x, p.rotation.y,
                                               p.rotation.z, p.rotation.w, p.msToNext,
                                               p.smoothingType);
                    });
    EXPECT_EQ(child.totalMilliseconds, wantChild.totalMilliseconds);

    ASSERT_EQ(got.getNumForceFields(), r.forceFields.size());
    const ForceField& field = *got.getForceField(0);
    const ForceFieldDescription& wantField = r.forceFields[0];
    expectText(field.name, wantField.name);
    ASSERT_EQ(field.triggerNames.size(), 1u);
    expectText(field.triggerNames[0], wantField.triggerNames[0]);
    EXPECT_EQ(pointFields(field.boundingBox.max), pointFields(wantField.boundsMax));
    EXPECT_EQ(field.boundingSphereRadius, wantField.sphereRadius);
    ASSERT_EQ(field.planes.size(), 2u);
    // This plane is given in numbers and not taken from the description, so the joining of normal
    // and distance is checked against a value worked out beforehand.
    EXPECT_EQ(planeFields(field.planes[1]), std::make_tuple(0.0f, 0.0f, 1.0f, -1.0f));
    expectSameTable("field points", field.points, wantField.points, pointFields);
    expectSameTable("field nodes", field.bspNodes, wantField.bspNodes,
                    [](const ForceField::BSPNode& n) {
                        return std::make_tuple(n.planeRef, n.frontIndex, n.backIndex);
                    });
    expectSameNumbers("field windings", field.windings, wantField.windings);
    expectSameTable("field surfaces", field.surfaces, wantField.surfaces,
                    [](const ForceField::Surface& s) {
                        return std::make_tuple(s.windingStart, s.windingCount, s.planeRef,
                                               s.surfaceFlags, s.fanMask);
                    });
    expectSameNumbers("field solidLeafSurfaces", field.solidLeafSurfaces,
                      wantField.solidLeafSurfaces);
    EXPECT_EQ(field.color, storedColor(wantField.color));

    ASSERT_EQ(got.getNumSpecNodes(), 1u);
    expectText(got.getSpecNode(0)->name, r.specNodes[0].name);
    EXPECT_EQ(pointFields(got.getSpecNode(0)->position), pointFields(r.specNodes[0].position));
    ASSERT_EQ(got.getNumGameEntities(), 1u);
    const InteriorEntityRecord& entity = *got.getGameEntity(0);
    expectText(entity.datablock, r.entities[0].datablock);
    expectText(entity.gameClass, r.entities[0].gameClass);
    EXPECT_EQ(pointFields(entity.position), pointFields(r.entities[0].position));
    expectProperties(entity.properties, r.entities[0].properties);
}

} // namespace

TEST_F(InteriorFileTest, BuildingLoadsLooseAndFromAZipWithEveryTableAsWritten) {
    // The file is built once and the same bytes are loaded both ways, so a difference between the
    // two rounds can only come from how the resource manager opened them.
    const ResourceDescription building = buildingResource();
    const std::string file = buildInteriorFile(building).bytes;
    for (bool fromZip : {false, true}) {
        SCOPED_TRACE(fromZip ? "zip" : "loose");
        InteriorResource* resource =
            fromZip ? loadFromZip("pack", "building.dif", file) : load("building.dif", file);
        ASSERT_NE(resource, nullptr);
        ASSERT_EQ(resource->getNumDetailLevels(), 2u);
        // Detail level 0 is the one with vehicle collision data. Level 1 and the sub-object are
        // expected to have none, which covers both endings of a record in one file.
        expectInterior(*resource->getDetailLevel(0), building.detailLevels[0], true);
        expectInterior(*resource->getDetailLevel(1), building.detailLevels[1], false);
        ASSERT_EQ(resource->getNumSubObjects(), 1u);
        expectInterior(*resource->getSubObject(0), building.subObjects[0], false);
        expectRecords(*resource, building);
    }
}

// These tables are not in the file but are worked out from the ones that are, so the expected
// values are written out by hand for the generated building.
TEST_F(InteriorFileTest, BuildingGetsItsDerivedTables) {
    std::unique_ptr<InteriorResource> resource = readFile(buildingResource());
    ASSERT_NE(resource, nullptr);
    const Interior& building = *resource->getDetailLevel(0);
    // A node whose whole subtree is one zone holds 0x8000 | zone, so 0x8002 on node 6 is zone 2.
    // 0xFFFF on node 5 means solid throughout, and 0 means the leaves below are mixed.
    const std::vector<U16> terminalZones = {0, 0, 0, 0, 0, 0xFFFF, 0x8002};
    ASSERT_EQ(building.bspNodes.size(), terminalZones.size());
    for (U32 i = 0; i < terminalZones.size(); ++i) {
        EXPECT_EQ(building.bspNodes[i].terminalZone, terminalZones[i]) << "node " << i;
    }
    // Two runs of five lie end to end, one for zone 1 and one for zone 2. Planes 3 to 6 bound both
    // zones and so stand in both runs; a plane is listed once per run, not once per table.
    expectSameNumbers("zonePlaneRefs", building.zonePlaneRefs,
                      std::vector<U16>{0, 3, 4, 5, 6, 2, 3, 4, 5, 6});
    // The pairs are planeStart and planeCount. Zone 0, the outside, has no surfaces here and gets
    // an empty run, so zone 1 also starts at 0.
    const std::vector<std::pair<U32, U16>> zonePlanes = {{0, 0}, {0, 5}, {5, 5}};
    for (U32 z = 0; z < zonePlanes.size(); ++z) {
        EXPECT_EQ(building.zones[z].planeStart, zonePlanes[z].first) << "zone " << z;
        EXPECT_EQ(building.zones[z].planeCount, zonePlanes[z].second) << "zone " << z;
    }
    // An entry is one less than the zone's index: the five surfaces of zone 1 hold 0 and those of
    // zone 2 hold 1. That leaves -1 for a surface with no such zone.
    expectSameNumbers("surfaceZones", building.surfaceZones,
                      std::vector<S32>{0, 0, 0, 0, 0, 1, 1, 1, 1, 1});
    EXPECT_EQ(building.triggerableLightCount, 1u);
    EXPECT_STREQ(building.materialList->getMaterialName(0), "brick.png");
    EXPECT_STREQ(building.materialList->getMaterialName(1), "wood");
}

TEST(InteriorPlaneReferences, BitFifteenFlipsThePlane) {
    Interior interior;
    // Four entries are enough for index 3 to exist; the other three are not read.
    interior.planes.setSize(4);
    interior.planes[3] = Plane3F(0.0f, 1.0f, 0.0f, -2.0f);
    EXPECT_EQ(planeFields(interior.getPlane(3)), std::make_tuple(0.0f, 1.0f, 0.0f, -2.0f));
    // The low bits still pick plane 3, and the flip negates the distance along with the normal.
    // The -0.0f entries match 0.0f as well, since the two compare equal.
    EXPECT_EQ(planeFields(interior.getPlane(0x8003)), std::make_tuple(-0.0f, -1.0f, -0.0f, 2.0f));
}

TEST(InteriorLightMapTexGen, EncodingsGiveTheirPlanes) {
    // The expected planes are given as x, y, z and d. The scale stands at the axis that the
    // encoding selects, and d is the offset read after it.
    struct Case {
        const char* name;
        U16 encoding;
        F32 planeX[4];
        F32 planeY[4];
    };
    // Offsets 0.25 and 0.5 throughout.
    const Case cases[] = {
        {"axis 1, shifts 3 and 5", 0x20C5, {0.125f, 0, 0, 0.25f}, {0, 0, 0.03125f, 0.5f}},
        {"axis 0: x, y", 0x0000, {1, 0, 0, 0.25f}, {0, 1, 0, 0.5f}},
        {"axis 2: y, x", 0x4041, {0, 0.5f, 0, 0.25f}, {0.5f, 0, 0, 0.5f}},
        {"axis 3: y, z", 0x6000, {0, 1, 0, 0.25f}, {0, 0, 1, 0.5f}},
        {"axis 4: z, x", 0x8000, {0, 0, 1, 0.25f}, {1, 0, 0, 0.5f}},
        {"axis 5: z, y", 0xA000, {0, 0, 1, 0.25f}, {0, 1, 0, 0.5f}},
        {"bit 12 ignored", 0x1000 | 0x20C5, {0.125f, 0, 0, 0.25f}, {0, 0, 0.03125f, 0.5f}},
        {"shift 33 halves", U16((33 << 6) | 33), {0.5f, 0, 0, 0.25f}, {0, 0.5f, 0, 0.5f}},
        {"shift 63 is 31",
         U16((63 << 6) | 32),
         {1.0f / 2147483648.0f, 0, 0, 0.25f},
         {0, 1, 0, 0.5f}},
    };
    // Two cases traced: 0x4041 has axis code 2 and both shifts 1, so planeX scales y and planeY
    // scales x, each by 0.5. With (63 << 6) | 32 the shifts wrap to 31 and 0, giving 1 /
    // 2147483648 and 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string data;
        // The encoding is laid down low byte first, followed by the two offsets as they lie in
        // memory: ten bytes in all for one call of the reader.
        data += char(c.encoding & 0xFF);
        data += char(c.encoding >> 8);
        const F32 offsets[] = {0.25f, 0.5f};
        data.append(reinterpret_cast<const char*>(offsets), 8);
        MemStream stream(U32(data.size()), data.data(), true, false);
        Plane3F planeX;
        Plane3F planeY;
        ASSERT_TRUE(Interior::readLMapTG(stream, planeX, planeY));
        // Exact comparison works because the scales are powers of two and the offsets 0.25 and 0.5
        // have exact float values.
        EXPECT_EQ(planeFields(planeX),
                  std::make_tuple(c.planeX[0], c.planeX[1], c.planeX[2], c.planeX[3]));
        EXPECT_EQ(planeFields(planeY),
                  std::make_tuple(c.planeY[0], c.planeY[1], c.planeY[2], c.planeY[3]));
    }
}

TEST(InteriorLightMapTexGen, AxisCodesSixAndSevenAreRefused) {
    for (U16 encoding : {U16(0xC000), U16(0xE0C5)}) {
        SCOPED_TRACE(encoding);
        std::string data(10, '\0');
        // The axis code is in the top three bits, so the high byte alone decides it: 0xC0 >> 5 is
        // 6 and 0xE0 >> 5 is 7. The other nine bytes stay zero.
        data[1] = char(encoding >> 8);
        MemStream stream(U32(data.size()), data.data(), true, false);
        // The log has to be captured before the call that writes to it. A new one for each
        // encoding lets the check below expect exactly one message.
        CapturedLog log;
        Plane3F planeX;
        Plane3F planeY;
        EXPECT_FALSE(Interior::readLMapTG(stream, planeX, planeY));
        EXPECT_EQ(log.containing("Invalid st coord encoding in Interior::readLMapTG").size(), 1u);
    }
}

// The byte and the two data values of a translucent surface are written only when its flags ask
// for them. The test measures that in the size of the record and then checks that the reader
// leaves them out as well.
TEST_F(InteriorFileTest, TranslucentSurfacesCarryNineMoreBytes) {
    InteriorDescription building = twoRoomBuilding();
    const size_t withGlass = buildInteriorRecord(building).bytes.size();
    // With the flags cleared, surface 3 no longer carries the extra fields. Their values are
    // zeroed too, so that the description matches what the record holds.
    building.surfaces[3].surface.surfaceFlags = 0;
    building.surfaces[3].surface.translucentByte = 0;
    building.surfaces[3].surface.translucentData0 = 0;
    building.surfaces[3].surface.translucentData1 = 0;
    EXPECT_EQ(withGlass, buildInteriorRecord(building).bytes.size() + 9);
    std::unique_ptr<Interior> interior = readRecord(building);
    ASSERT_NE(interior, nullptr);
    // Surface 4 follows the changed one in the record. Had the reader still taken nine bytes for
    // surface 3, this one would be read from the wrong place.
    EXPECT_EQ(surfaceFields(interior->surfaces[4]), surfaceFields(building.surfaces[4].surface));
}

// The bins are written between the polyListStrings table and the count of hullBinIndices. Their
// size is found from the places of those two counts, which the file builder notes down by table
// name.
TEST_F(InteriorFileTest, HullBinsAreExactly2048BytesWithoutACount) {
    const BuiltFile file = buildInteriorRecord(twoRoomBuilding());
    // If a name is not found its offset stays 0, and the unsigned difference below cannot then
    // come out as 2048.
    U32 stringsCount = 0;
    U32 binIndicesCount = 0;
    for (const CountField& count : file.counts) {
        if (count.table == "polyListStrings") {
            stringsCount = count.offset;
        } else if (count.table == "hullBinIndices") {
            binIndicesCount = count.offset;
        }
    }
    // The bins are taken to start after the four bytes of the strings' count and the 20 bytes that
    // follow it. The 20 depends on twoRoomBuilding, so it must change along with the strings of
    // that building.
    EXPECT_EQ(binIndicesCount - (stringsCount + 4 + 20), 2048u);
    std::unique_ptr<Interior> interior = readRecord(twoRoomBuilding());
    ASSERT_NE(interior, nullptr);
    EXPECT_EQ(interior->hullBins[255].binStart, 1u);
    EXPECT_EQ(interior->hullBins[127].binStart, 0u);
}

TEST_F(InteriorFileTest, ExtensionAndReservedWordsEndTheRecord) {
    // value is compared only when loads is true, so the refused cases leave it at 0.
    struct Case {
        const char* name;
        U32 extension;
        U32 tail;
        U32 reserved[3];
        bool loads;
        U32 value;
    };
    const Case cases[] = {
        {"no extension", 0, 0, {0, 0, 0}, true, 0},
        {"extension 2 ends the record", 2, 0, {0, 0, 0}, true, 0},
        {"extension 1 with its value", 1, 0, {0, 0, 0}, true, 77},
        {"extension 1 with a non-zero tail", 1, 5, {0, 0, 0}, false, 0},
        {"first reserved word set", 0, 0, {1, 0, 0}, false, 0},
        {"last reserved word set", 0, 0, {0, 0, 9}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InteriorDescription d = emptyInterior();
        d.lightMapExtension = c.extension;
        // 77 is set in every case. The cases that expect 0 therefore show that the value is not
        // taken from the record unless the extension is 1.
        d.lightMapExtensionValue = 77;
        d.lightMapExtensionTail = c.tail;
        // The copy takes its size from the description, so the three words in Case must match that
        // array in length and type.
        std::memcpy(d.reserved, c.reserved, sizeof(d.reserved));
        CapturedLog log;
        std::unique_ptr<Interior> interior = readRecord(d);
        EXPECT_EQ(interior != nullptr, c.loads);
        if (interior) {
            EXPECT_EQ(interior->lightMapExtensionValue, c.value);
        } else {
            // Refused without a message of its own.
            for (const CapturedLog::Line& line : log.lines()) {
                // Only messages at error level fail the test; lines of other levels may be in the
                // log.
                EXPECT_NE(line.level, U32(Con::LevelError)) << line.text;
            }
        }
    }
}

// A new interior must be usable before a read: the tables are empty, the handle is -1 for none,
// and the two ambient colours are opaque.
TEST(InteriorConstruction, NewInteriorsHoldNoTables) {
    Interior interior;
    EXPECT_EQ(interior.lightMapHandle, -1);
    EXPECT_EQ(interior.baseAmbientColor.alpha, 1.0f);
    EXPECT_EQ(interior.alarmAmbientColor.alpha, 1.0f);
    EXPECT_FALSE(interior.hasAlarmState);
    EXPECT_EQ(interior.hullSearchTag, 0);
    EXPECT_TRUE(interior.planes.empty());
    EXPECT_FALSE(interior.hasVehicleCollision());
}

namespace {

// A detail level of one plane, three zones and one solid leaf around the given nodes.
InteriorDescription treeOf(const std::vector<Interior::BSPNode>& nodes) {
    // The nodes passed in may refer to zones 0 to 2 and to solid leaf 0, since that is what the
    // tables below provide. With no surfaces in the description, the tree is what the test varies.
    InteriorDescription d = emptyInterior();
    d.normals = {{0, 0, 1}};
    d.planes = {{0, 0.0f}};
    d.zones.resize(3);
    d.solidLeaves = {{0, 0}};
    d.bspNodes = nodes;
    return d;
}

// A child with the top bit clear is the index of another node. 0x8000 | n is zone n, so 0x8001 is
// zone 1, and 0xC000 | n is solid leaf n. planeRef keeps the value a new node has.
Interior::BSPNode link(U16 front, U16 back) {
    Interior::BSPNode n;
    n.frontIndex = front;
    n.backIndex = back;
    return n;
}

// A chain of count nodes, each the front child of the one before; backs and the last
// node's front as given.
std::vector<Interior::BSPNode> chain(U32 count, U16 back, U16 lastFront) {
    // The last node gets lastFront on both sides, so it is of one kind throughout. chain(3,
    // 0xC000, 0x8001) gives (1, 0xC000), (2, 0xC000) and (0x8001, 0x8001). count must stay below
    // 32768, because a larger child index would have its top bit set and read as a leaf.
    std::vector<Interior::BSPNode> nodes;
    for (U32 i = 0; i < count; ++i) {
        nodes.push_back(
            link(i + 1 < count ? U16(i + 1) : lastFront, i + 1 < count ? back : lastFront));
    }
    return nodes;
}

// count terminal zones, all 0 but one.
std::vector<U16> withValueAt(U32 count, U32 index, U16 value) {
    // index must be less than count, as the write is not checked.
    std::vector<U16> values(count, 0);
    values[index] = value;
    return values;
}

} // namespace

// A node gets a value when every leaf below it is the same; otherwise it holds 0. Solid beside a
// zone counts as mixed and is not passed over. Once a node has a value the search stops there, so
// its children keep 0 even if they would have had one.
TEST_F(InteriorFileTest, TerminalZonesOfSmallTrees) {
    struct Case {
        const char* name;
        std::vector<Interior::BSPNode> nodes;
        std::vector<U16> expected;
    };
    // In the chain of one zone the root gets 0x8001 and the 29999 nodes below it stay 0. In the
    // mixed chain the solid backs leave 0 on all but the last node, index 29999. Both are 30000
    // levels deep, so a walk that called itself for each node would need that much stack.
    const Case cases[] = {
        {"two zones", {link(0x8001, 0x8002)}, {0}},
        {"one zone on both sides", {link(0x8001, 0x8001)}, {0x8001}},
        {"all solid", {link(0xC000, 0xC000)}, {0xFFFF}},
        {"outside on both sides", {link(0x8000, 0x8000)}, {0x8000}},
        {"no zone on both sides", {link(0x8FFF, 0x8FFF)}, {0x8FFF}},
        {"solid beside a zone", {link(0xC000, 0x8001)}, {0}},
        {"one zone below a mixed root", {link(1, 0xC000), link(0x8002, 0x8002)}, {0, 0x8002}},
        {"nodes below a resolved node are not visited",
         {link(1, 0x8001), link(0x8001, 0x8001)},
         {0x8001, 0}},
        {"back branch resolves",
         {link(0x8001, 1), link(2, 0x8001), link(0xC000, 0xC000)},
         {0, 0, 0xFFFF}},
        {"a chain of 30000 of one zone", chain(30000, 0x8001, 0x8001),
         withValueAt(30000, 0, 0x8001)},
        {"a mixed chain of 30000", chain(30000, 0xC000, 0x8001), withValueAt(30000, 29999, 0x8001)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Interior> interior = readRecord(treeOf(c.nodes));
        ASSERT_NE(interior, nullptr);
        ASSERT_EQ(interior->bspNodes.size(), c.expected.size());
        for (U32 i = 0; i < interior->bspNodes.size(); ++i) {
            // The first wrong node is reported and the loop ends, since a long chain could
            // otherwise print up to 30000 failures.
            if (interior->bspNodes[i].terminalZone != c.expected[i]) {
                ADD_FAILURE() << "node " << i << " has " << interior->bspNodes[i].terminalZone;
                break;
            }
        }
    }
}

TEST_F(InteriorFileTest, ZonePlanesAndSurfaceZones) {
    // surfacePlanes has one plane reference for each surface. zoneRuns lists the surfaces of each
    // zone, starting with zone 0, and expectedPlanes follows the same order.
    struct Case {
        const char* name;
        std::vector<U16> surfacePlanes;
        std::vector<std::vector<U16>> zoneRuns;
        std::vector<std::vector<U16>> expectedPlanes;
        std::vector<S32> expectedSurfaceZones;
    };
    // Planes 2, 0, 0x8002 and 1 give the run 0, 1, 2: the flip bit is dropped, repeats fall away
    // and the rest is sorted. Surface 1 in zones 1 and 2 ends with 1, the later zone's value, and
    // a surface in no zone has -1. Zone 0 gets its planes listed, yet its surfaces also have -1.
    const Case cases[] = {
        {"all on one plane", {1, 1, 0x8001}, {{}, {0, 1, 2}}, {{}, {1}}, {0, 0, 0}},
        {"no surfaces", {}, {{}, {}}, {{}, {}}, {}},
        {"ascending without repeats",
         {2, 0, 0x8002, 1},
         {{}, {0, 1, 2, 3}},
         {{}, {0, 1, 2}},
         {0, 0, 0, 0}},
        {"a surface in two zones and one in none",
         {2, 0, 1, 2},
         {{}, {0, 1}, {1, 2}},
         {{}, {0, 2}, {0, 1}},
         {0, 1, 1, -1}},
        {"surfaces of the outside zone", {0, 1}, {{0, 1}, {}}, {{0, 1}, {}}, {-1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InteriorDescription d = emptyInterior();
        d.normals = {{0, 0, 1}};
        // Three planes share normal 0 at distances 0, 1 and 2, enough for the highest index in the
        // cases. One material, one texture equation and one light map stand ready for the surfaces
        // to refer to.
        d.planes = {{0, 0.0f}, {0, 1.0f}, {0, 2.0f}};
        d.materials = {"stone"};
        d.texGenEquations.resize(1);
        d.lightMaps = {{{4, 4, 0}, 1}};
        for (U16 plane : c.surfacePlanes) {
            SurfaceRecord surface;
            surface.surface.planeRef = plane;
            d.surfaces.push_back(surface);
            // normalLightMapIndex runs parallel to surfaces, so it grows by one entry with each of
            // them.
            d.normalLightMapIndex.push_back(0);
        }
        for (const std::vector<U16>& run : c.zoneRuns) {
            Interior::Zone zone;
            // The start has to be taken before the run is appended, because the table's size is
            // then where the run will begin. Runs of 2 and 2 surfaces after an empty one start at
            // 0, 0 and 2.
            zone.surfaceStart = U32(d.zoneSurfaces.size());
            zone.surfaceCount = U16(run.size());
            d.zones.push_back(zone);
            d.zoneSurfaces.insert(d.zoneSurfaces.end(), run.begin(), run.end());
        }
        std::unique_ptr<Interior> interior = readRecord(d);
        ASSERT_NE(interior, nullptr);
        for (U32 z = 0; z < c.expectedPlanes.size(); ++z) {
            const Interior::Zone& zone = interior->zones[z];
            // Cuts the zone's own run out of the table that all zones share; an empty run gives an
            // empty vector, which is what the cases expect for zones without surfaces.
            std::vector<U16> planes(interior->zonePlaneRefs.begin() + zone.planeStart,
                                    interior->zonePlaneRefs.begin() + zone.planeStart +
                                        zone.planeCount);
            EXPECT_EQ(planes, c.expectedPlanes[z]) << "zone " << z;
        }
        // This table has one entry for each surface and not for each zone, so it is compared once,
        // after the loop over the zones.
        expectSameNumbers("surfaceZones", interior->surfaceZones, c.expectedSurfaceZones);
    }
}
