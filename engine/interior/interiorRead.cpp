// Reading a detail-level record: its 48 fields in file order, the surface record with its
// light-map coordinate generation, and the vehicle collision section.
#include "interior/interior.h"

#include "core/log.h"
#include "core/stream.h"
#include "dgl/materialList.h"
#include "interior/interiorStreamRead.h"

using InteriorStreamRead::readCount;
using InteriorStreamRead::readNumbers;
using InteriorStreamRead::readPlane;
using InteriorStreamRead::readPoint;
using InteriorStreamRead::readTable;

namespace {

// Goes to the shared table readers as the name to report under and prefixes the message in
// readByteBlock. readVehicleCollision passes it too, so errors in that section carry the same
// name.
const char* const InteriorReadOwner = "Interior::read";
const char* const VersionMessage = "Interior::read: incompatible file version found.";

// The least bytes an element takes in the file, for the count checks.
constexpr U32 TexGenBytes = 32;
// Three 16-bit fields: the plane reference and the two child references.
constexpr U32 BSPNodeBytes = 6;
constexpr U32 SolidLeafBytes = 6;
constexpr U32 WindingSpanBytes = 8;
constexpr U32 ZoneBytes = 12;
constexpr U32 PortalBytes = 12;
// The size of a surface without the translucent fields, which are in the file only when
// FlagTranslucent is set. A larger value here could refuse a valid count near the end of the
// stream.
constexpr U32 SurfaceBytes = 38;
constexpr U32 HiddenSurfaceBytes = 8;
// A PNG signature, its header and end chunks, and the keep byte.
constexpr U32 LightMapBytes = 8 + 25 + 12 + 1;
constexpr U32 AnimatedLightBytes = 16;
constexpr U32 LightStateBytes = 13;
constexpr U32 LightStateDataBytes = 10;
constexpr U32 SubObjectBytes = 4 + 32;
// The six float bounds take 24 of these bytes and the eight integers of readHull the other 28.
constexpr U32 HullBytes = 52;
constexpr U32 PlaneBytes = 16;

// Two planes of PlaneBytes each make up the 32 bytes of TexGenBytes.
bool readTexGen(Stream& stream, Interior::TexGenPlanes& texGen) {
    return readPlane(stream, texGen.planeX) && readPlane(stream, texGen.planeY);
}

bool readWindingSpan(Stream& stream, Interior::WindingSpan& span) {
    return stream.read(&span.windingStart) && stream.read(&span.windingCount);
}

// The operands run left to right, so their order is the order of the fields in the file and must
// not change. Both the ordinary and the vehicle hidden surfaces are read this way.
bool readHiddenSurface(Stream& stream, Interior::HiddenSurface& surface) {
    return stream.read(&surface.windingStart) && stream.read(&surface.planeRef) &&
           stream.read(&surface.surfaceFlags) && stream.read(&surface.windingCount);
}

// The single reads are not tested; the stream's status after the last field decides the result. A
// hull that returned false may therefore be partly filled.
bool readHull(Stream& stream, Interior::ConvexHull& hull) {
    stream.read(&hull.hullStart);
    stream.read(&hull.hullCount);
    // The file holds the bounds axis by axis, minimum before maximum, not as two corner points.
    for (F32* bound : {&hull.minX, &hull.maxX, &hull.minY, &hull.maxY, &hull.minZ, &hull.maxZ}) {
        stream.read(bound);
    }
    stream.read(&hull.surfaceStart);
    stream.read(&hull.surfaceCount);
    stream.read(&hull.planeStart);
    stream.read(&hull.polyListPlaneStart);
    stream.read(&hull.polyListPointStart);
    stream.read(&hull.polyListStringStart);
    return stream.getStatus() == IoStatus::Ok;
}

// A block of bytes after its u32 size (stateDataBuffer, nameBuffer); skipWords u32 words
// between the size and the bytes are read and dropped.
template <class T>
bool readByteBlock(Stream& stream, const char* table, U32 skipWords, Vector<T>& out) {
    // The size read from the file counts bytes but is also used as the element count for setSize,
    // so the two agree only for one-byte elements.
    static_assert(sizeof(T) == 1, "byte blocks");
    out.clear();
    U32 size = 0;
    if (!stream.read(&size)) {
        return false;
    }
    for (U32 i = 0; i < skipWords; ++i) {
        U32 ignored = 0;
        if (!stream.read(&ignored)) {
            return false;
        }
    }
    // Measured after the skipped words, so that it covers just the bytes the block itself can use.
    const U32 left = InteriorStreamRead::bytesLeft(stream);
    // Tested before setSize, so a damaged size such as 0xFFFFFFFF ends in a message and not in a
    // huge allocation. A block that exactly reaches the end of the stream passes.
    if (size > left) {
        Con::logError("%s: %u bytes of %s cannot fit in the %u bytes left", InteriorReadOwner, size,
                      table, left);
        return false;
    }
    out.setSize(size);
    // An empty block succeeds without a read, so the data pointer of an empty vector is not used.
    return size == 0 || stream.readBytes(size, out.data());
}

// Bits 13-15 of a light-map coordinate encoding: the axes of planeX and planeY.
struct AxisPair {
    // Axis numbers as setAxis takes them: 0 is x, 1 is y and 2 is z.
    U32 first;
    U32 second;
};
// Indexed by the three-bit axis code. The six entries are the ordered pairs of two different axes;
// code 3, for example, takes planeX along y and planeY along z.
const AxisPair LightMapAxes[] = {{0, 1}, {0, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 1}};

// The axis is not checked here; it has to be 0, 1 or 2, which holds for the entries of
// LightMapAxes.
void setAxis(Plane3F& plane, U32 axis, F32 value) {
    F32* const axes[] = {&plane.x, &plane.y, &plane.z};
    *axes[axis] = value;
}

} // namespace

// Expands a packed encoding and two offsets into two planes, each with one axis coefficient that
// is a power of two. Encoding 0x2147 has axis code 1, shiftX 5 and shiftY 7, so planeX gets 1/32
// on x and planeY gets 1/128 on z. The planes are left untouched when the read fails or the code
// is invalid.
bool Interior::readLMapTG(Stream& stream, Plane3F& planeX, Plane3F& planeY) {
    U16 encoding = 0;
    F32 offsetX = 0.0f;
    F32 offsetY = 0.0f;
    if (!stream.read(&encoding) || !stream.read(&offsetX) || !stream.read(&offsetY)) {
        return false;
    }
    const U32 axisCode = encoding >> 13;
    // Three bits can hold 0 to 7 but the table ends at 5, so codes 6 and 7 must be turned away
    // before it is indexed.
    if (axisCode >= sizeof(LightMapAxes) / sizeof(LightMapAxes[0])) {
        Con::logError("Invalid st coord encoding in Interior::readLMapTG");
        return false;
    }
    // All three coefficients are cleared first because setAxis writes just one of them.
    planeX.set(0.0f, 0.0f, 0.0f, offsetX);
    planeY.set(0.0f, 0.0f, 0.0f, offsetY);
    // The 6-bit shifts are taken modulo 32, as 32-bit shifts are.
    const U32 shiftX = ((encoding >> 6) & 63) % 32;
    const U32 shiftY = (encoding & 63) % 32;
    // A shift of 0 to 31 keeps 1u << shift defined and above zero, so the scale runs from 1 down
    // to 1/2^31.
    setAxis(planeX, LightMapAxes[axisCode].first, 1.0f / F32(1u << shiftX));
    setAxis(planeY, LightMapAxes[axisCode].second, 1.0f / F32(1u << shiftY));
    return true;
}

// Runs the steps in file order, since no field has a position of its own: each starts where the
// one before it ended. The first failure stops the read, and the tables filled up to then keep
// their contents, so a level that returned false must not be used.
bool Interior::read(Stream& stream) {
    typedef bool (Interior::*ReadStep)(Stream&);
    const struct {
        const char* what;
        ReadStep step;
    } steps[] = {
        {"the header", &Interior::readHeader},
        {"the planes", &Interior::readPlanes},
        {"the points", &Interior::readPoints},
        {"the BSP", &Interior::readBSP},
        {"the material list", &Interior::readMaterialList},
        {"the zones and portals", &Interior::readZonesAndPortals},
        {"the surfaces", &Interior::readSurfaces},
        {"the light maps", &Interior::readLightMaps},
        {"the light animation", &Interior::readLightAnimation},
        {"the sub-objects", &Interior::readSubObjects},
        {"the hulls and hull bins", &Interior::readHulls},
        {"the ambient colours and extension words", &Interior::readTrailer},
    };
    for (const auto& entry : steps) {
        if (!(this->*entry.step)(stream)) {
            Con::logDebug("Interior::read: %s cannot be read", entry.what);
            return false;
        }
    }
    // Indices in one table can point into a table that comes later in the file, as solidLeaves
    // points into solidLeafSurfaces, so the check has to wait for the last step. It comes before
    // the build calls, which work on the tables just read.
    if (!checkTables()) {
        return false;
    }
    buildZonePlanes();
    buildTerminalZones();
    buildSurfaceZones();
    return stream.getStatus() == IoStatus::Ok;
}

// The version is tested before any member is written, so a record of another version leaves the
// header fields as they were.
bool Interior::readHeader(Stream& stream) {
    if (!InteriorStreamRead::readVersion(stream, FileVersion, VersionMessage)) {
        return false;
    }
    stream.read(&detailLevel);
    stream.read(&minPixels);
    stream.readPoint3F(&boundingBox.min);
    stream.readPoint3F(&boundingBox.max);
    stream.readPoint3F(&boundingSphereCenter);
    stream.read(&boundingSphereRadius);
    U8 alarm = 0;
    // Any nonzero byte counts as true. The flag keeps its former value when the byte cannot be
    // read.
    if (stream.read(&alarm)) {
        hasAlarmState = alarm != 0;
    }
    stream.read(&lightStateEntryCount);
    return stream.getStatus() == IoStatus::Ok;
}

bool Interior::readPlanes(Stream& stream) {
    return InteriorStreamRead::readSharedNormalPlanes(stream, InteriorReadOwner, planes);
}

// A point takes 12 bytes in the file although PaddedPoint is larger: its fogCoord, which the
// render passes read, is not filled here.
bool Interior::readPoints(Stream& stream) {
    return readTable(stream, 12, InteriorReadOwner, "points", points,
                     [](Stream& s, PaddedPoint& p) { return readPoint(s, p.point); }) &&
           readNumbers(stream, InteriorReadOwner, "pointVisibility", pointVisibility) &&
           readTable(stream, TexGenBytes, InteriorReadOwner, "texGenEquations", texGenEquations,
                     readTexGen);
}

// The child references are stored as read, flag bits included. The ray cast tests LeafReference
// and SolidLeaf on them and masks out the leaf index itself.
bool Interior::readBSP(Stream& stream) {
    return readTable(stream, BSPNodeBytes, InteriorReadOwner, "bspNodes", bspNodes,
                     [](Stream& s, BSPNode& node) {
                         return s.read(&node.planeRef) && s.read(&node.frontIndex) &&
                                s.read(&node.backIndex);
                     }) &&
           readTable(stream, SolidLeafBytes, InteriorReadOwner, "solidLeaves", solidLeaves,
                     [](Stream& s, BSPSolidLeaf& leaf) {
                         return s.read(&leaf.surfaceIndex) && s.read(&leaf.surfaceCount);
                     });
}

bool Interior::readMaterialList(Stream& stream) {
    // A new list replaces the old one before reading, so no materials from an earlier read remain,
    // even when this read fails.
    materialList.reset(new MaterialList);
    return materialList->readFrom(stream);
}

bool Interior::readZonesAndPortals(Stream& stream) {
    return readNumbers(stream, InteriorReadOwner, "windings", windings) &&
           readTable(stream, WindingSpanBytes, InteriorReadOwner, "windingSpans", windingSpans,
                     readWindingSpan) &&
           readTable(stream, ZoneBytes, InteriorReadOwner, "zones", zones,
                     [](Stream& s, Zone& zone) {
                         return s.read(&zone.portalStart) && s.read(&zone.portalCount) &&
                                s.read(&zone.surfaceStart) && s.read(&zone.surfaceCount) &&
                                s.read(&zone.zoneSpare);
                     }) &&
           readNumbers(stream, InteriorReadOwner, "zoneSurfaces", zoneSurfaces) &&
           readNumbers(stream, InteriorReadOwner, "zonePortals", zonePortals) &&
           readTable(stream, PortalBytes, InteriorReadOwner, "portals", portals,
                     [](Stream& s, Portal& p) {
                         return s.read(&p.planeRef) && s.read(&p.spanCount) &&
                                s.read(&p.spanStart) && s.read(&p.frontZone) && s.read(&p.backZone);
                     });
}

// Reads one surface in file order; the light-map planes go to a separate object because the
// surface record does not hold them. As in readHull, most fields are judged by the status at the
// end.
bool Interior::readSurface(Stream& stream, Surface& surface, TexGenPlanes& lightMapTexGen) {
    stream.read(&surface.windingStart);
    stream.read(&surface.windingCount);
    stream.read(&surface.planeRef);
    stream.read(&surface.textureIndex);
    stream.read(&surface.texGenIndex);
    stream.read(&surface.surfaceFlags);
    // The flags have to be read before this point, since they tell whether these fields are in the
    // file at all. Reading or skipping them wrongly would shift every field that follows.
    if (surface.surfaceFlags & FlagTranslucent) {
        stream.read(&surface.translucentByte);
        stream.read(&surface.translucentData0);
        stream.read(&surface.translucentData1);
    }
    stream.read(&surface.fanMask);
    if (!readLMapTG(stream, lightMapTexGen.planeX, lightMapTexGen.planeY)) {
        return false;
    }
    stream.read(&surface.lightStateCount);
    stream.read(&surface.lightStateStart);
    stream.read(&surface.lightMapOffsetX);
    stream.read(&surface.lightMapOffsetY);
    stream.read(&surface.lightMapSizeX);
    stream.read(&surface.lightMapSizeY);
    return stream.getStatus() == IoStatus::Ok;
}

// Fills surfaces and lightMapTexGens side by side: entry i of one belongs to entry i of the other,
// and the light-mapped pass relies on that.
bool Interior::readSurfaces(Stream& stream) {
    U32 count = 0;
    surfaces.clear();
    lightMapTexGens.clear();
    if (!readCount(stream, SurfaceBytes, InteriorReadOwner, "surfaces", count)) {
        return false;
    }
    // Both tables are sized only once the count has been accepted, because readSurface writes into
    // existing elements.
    surfaces.setSize(count);
    lightMapTexGens.setSize(count);
    for (U32 i = 0; i < count; ++i) {
        if (!readSurface(stream, surfaces[i], lightMapTexGens[i])) {
            return false;
        }
    }
    return readNumbers(stream, InteriorReadOwner, "normalLightMapIndex", normalLightMapIndex) &&
           readNumbers(stream, InteriorReadOwner, "alarmLightMapIndex", alarmLightMapIndex) &&
           readTable(stream, HiddenSurfaceBytes, InteriorReadOwner, "hiddenSurfaces",
                     hiddenSurfaces, readHiddenSurface);
}

bool Interior::readLightMaps(Stream& stream) {
    return readTable(stream, LightMapBytes, InteriorReadOwner, "lightMaps", lightMaps,
                     [](Stream& s, LightMap& lightMap) {
                         // Each light map owns a bitmap of its own. The keep byte directly follows
                         // the picture, so loadPng has to leave the stream just behind the PNG
                         // data.
                         lightMap.bitmap.reset(new GBitmap);
                         return lightMap.bitmap->loadPng(s) && s.readBoolByte(&lightMap.keep);
                     }) &&
           readNumbers(stream, InteriorReadOwner, "solidLeafSurfaces", solidLeafSurfaces);
}

bool Interior::readLightAnimation(Stream& stream) {
    // Cleared first because the reader below adds to it light by light; a second read would
    // otherwise count on from the old total.
    triggerableLightCount = 0;
    return readTable(stream, AnimatedLightBytes, InteriorReadOwner, "animatedLights",
                     animatedLights,
                     [this](Stream& s, AnimatedLight& light) {
                         s.read(&light.nameIndex);
                         s.read(&light.stateIndex);
                         s.read(&light.stateCount);
                         s.read(&light.flags);
                         s.read(&light.duration);
                         // The flag works in the negative: a light without it is counted.
                         if (!(light.flags & LightNotTriggerable)) {
                             ++triggerableLightCount;
                         }
                         return s.getStatus() == IoStatus::Ok;
                     }) &&
           readTable(stream, LightStateBytes, InteriorReadOwner, "lightStates", lightStates,
                     [](Stream& s, LightState& state) {
                         return s.read(&state.red) && s.read(&state.green) && s.read(&state.blue) &&
                                s.read(&state.activeTime) && s.read(&state.dataIndex) &&
                                s.read(&state.dataCount);
                     }) &&
           readTable(stream, LightStateDataBytes, InteriorReadOwner, "lightStateData",
                     lightStateData,
                     [](Stream& s, LightStateData& data) {
                         return s.read(&data.surfaceIndex) && s.read(&data.mapIndex) &&
                                s.read(&data.lightStateIndex);
                     }) &&
           readByteBlock(stream, "stateDataBuffer", 1, stateDataBuffer) &&
           readByteBlock(stream, "nameBuffer", 0, nameBuffer);
}

// The number of bytes per sub-object is not fixed, so readKeyed builds each record from the stream
// and a null result ends the read. Records read before the failure stay in the list.
bool Interior::readSubObjects(Stream& stream) {
    subObjects.clear();
    U32 count = 0;
    if (!readCount(stream, SubObjectBytes, InteriorReadOwner, "subObjects", count)) {
        return false;
    }
    for (U32 i = 0; i < count; ++i) {
        std::unique_ptr<InteriorSubObjectRecord> subObject = InteriorSubObjectRecord::readKeyed(stream);
        if (!subObject) {
            return false;
        }
        // Ownership passes to the list; the local pointer is empty afterwards.
        subObjects.pushBack(std::move(subObject));
    }
    return true;
}

// One reader serves both the ordinary and the vehicle hulls; hullTables chooses the nine
// destinations and the names used in messages. The order of the names has to match the order of
// the calls here, which is the file's order.
bool Interior::readHullTables(Stream& stream, const HullTables& tables) {
    const char* const* names = tables.names;
    return readTable(stream, HullBytes, InteriorReadOwner, names[0], *tables.hulls, readHull) &&
           readNumbers(stream, InteriorReadOwner, names[1], *tables.featureStrings) &&
           readNumbers(stream, InteriorReadOwner, names[2], *tables.pointIndices) &&
           readNumbers(stream, InteriorReadOwner, names[3], *tables.planeIndices) &&
           readNumbers(stream, InteriorReadOwner, names[4], *tables.featureStringStarts) &&
           readNumbers(stream, InteriorReadOwner, names[5], *tables.surfaceIndices) &&
           readNumbers(stream, InteriorReadOwner, names[6], *tables.polyListPlaneRefs) &&
           readNumbers(stream, InteriorReadOwner, names[7], *tables.polyListPointIndices) &&
           readNumbers(stream, InteriorReadOwner, names[8], *tables.polyListStrings);
}

bool Interior::readHulls(Stream& stream) {
    if (!readHullTables(stream, hullTables(false))) {
        return false;
    }
    // Exactly 16 x 16 bins, without a count.
    for (HullBin& bin : hullBins) {
        stream.read(&bin.binStart);
        stream.read(&bin.binCount);
    }
    return readNumbers(stream, InteriorReadOwner, "hullBinIndices", hullBinIndices) &&
           stream.read(&hullBinMode);
}

// The two colours, three reserved words and the extension word close the record, and a nonzero
// reserved word fails the whole read.
bool Interior::readTrailer(Stream& stream) {
    if (!stream.readColorF(&baseAmbientColor) || !stream.readColorF(&alarmAmbientColor)) {
        return false;
    }
    // Reserved words: anything but 0 is a format this reader does not know.
    for (U32 i = 0; i < 3; ++i) {
        U32 reserved = 0;
        if (!stream.read(&reserved) || reserved != 0) {
            return false;
        }
    }
    U32 extension = 0;
    if (!stream.read(&extension)) {
        return false;
    }
    // Extension 1 adds two more words. Any other value, 0 included, adds nothing and leaves
    // lightMapExtensionValue as it was.
    if (extension == 1) {
        // Starts at 1 so that 0 can only be a value that came from the file.
        U32 mustBeZero = 1;
        if (!stream.read(&lightMapExtensionValue) || !stream.read(&mustBeZero) || mustBeZero != 0) {
            return false;
        }
    }
    return true;
}

// Reads a section with a version word of its own into the vehicle tables; read does not call it.
// The operands run in file order, and checkVehicleTables is reached only when every table has been
// read.
bool Interior::readVehicleCollision(Stream& stream) {
    if (!InteriorStreamRead::readVersion(stream, FileVersion, VersionMessage)) {
        return false;
    }
    return readHullTables(stream, hullTables(true)) &&
           readTable(stream, HiddenSurfaceBytes, InteriorReadOwner, "vehicleHiddenSurfaces",
                     vehicleHiddenSurfaces, readHiddenSurface) &&
           readTable(stream, 12, InteriorReadOwner, "vehiclePoints", vehiclePoints, readPoint) &&
           readTable(stream, PlaneBytes, InteriorReadOwner, "vehiclePlanes", vehiclePlanes,
                     readPlane) &&
           readNumbers(stream, InteriorReadOwner, "vehicleWindings", vehicleWindings) &&
           readTable(stream, WindingSpanBytes, InteriorReadOwner, "vehicleWindingSpans",
                     vehicleWindingSpans, readWindingSpan) &&
           checkVehicleTables();
}
