// The ".dif" writer of the tests: every field little-endian in file order, as the engine's
// reader takes it, and the sample buildings.
#include "content/interiorFiles.h"

#include "content/pictureBytes.h"
#include "dgl/gBitmap.h"

#include <cstring>

namespace InteriorFiles {

// Turns plain description structs into the bytes of an interior file, kept in a BuiltFile beside
// the offsets of its table counts. The two build functions each put a FileWriter over a fresh
// BuiltFile and hand it down through the write functions. Those only append, so the order of the
// calls is the file layout, and moving, adding or dropping one shifts everything after it. The
// writer also carries a label prefix, which is set before a section and cleared after it. Indices,
// starts and flags go out as the description holds them, unchecked against the tables they refer
// to.
InteriorDescription::InteriorDescription() = default;
InteriorDescription::InteriorDescription(const InteriorDescription& other) = default;
// Because the move is noexcept, a growing std::vector of detail levels moves its elements instead
// of copying all their tables.
InteriorDescription::InteriorDescription(InteriorDescription&& other) noexcept = default;
InteriorDescription& InteriorDescription::operator=(const InteriorDescription& other) = default;
InteriorDescription& InteriorDescription::operator=(InteriorDescription&& other) noexcept = default;
InteriorDescription::~InteriorDescription() = default;

ResourceDescription::ResourceDescription() = default;
ResourceDescription::ResourceDescription(const ResourceDescription& other) = default;
ResourceDescription::ResourceDescription(ResourceDescription&& other) noexcept = default;
ResourceDescription& ResourceDescription::operator=(const ResourceDescription& other) = default;
ResourceDescription& ResourceDescription::operator=(ResourceDescription&& other) noexcept = default;
ResourceDescription::~ResourceDescription() = default;

namespace {

// Appends to a BuiltFile it holds by reference, so that file must outlive the writer. The
// multi-byte writers end in u8, which keeps the byte order the same on any host.
class FileWriter {
public:
    explicit FileWriter(BuiltFile& out) : mOut(out) {}

    void u8(U8 value) { mOut.bytes += char(value); }
    // Low byte first: 0x1234 becomes 34 12. The casts cut off the higher bits.
    void u16(U16 value) {
        u8(U8(value));
        u8(U8(value >> 8));
    }
    void u32(U32 value) {
        u16(U16(value));
        u16(U16(value >> 16));
    }
    // memcpy takes the float's bit pattern without breaking the aliasing rules, so 1.0f goes out
    // as 00 00 80 3F and NaN or infinity pass through as well.
    void f32(F32 value) {
        U32 bits = 0;
        std::memcpy(&bits, &value, 4);
        u32(bits);
    }
    void point(const Point3F& p) {
        f32(p.x);
        f32(p.y);
        f32(p.z);
    }
    void plane(const Plane3F& p) {
        f32(p.x);
        f32(p.y);
        f32(p.z);
        f32(p.d);
    }
    void color(const ColorI& c) {
        u8(c.red);
        u8(c.green);
        u8(c.blue);
        u8(c.alpha);
    }
    // One length byte, then the characters with no terminator: "door" is 04 and four letters, and
    // an empty string is a single zero byte. The length byte holds for strings of at most 255
    // characters.
    void text(const std::string& value) {
        u8(U8(value.size()));
        mOut.bytes += value;
    }
    // Bytes without any length; where one is needed the caller writes it first.
    void raw(const std::string& value) { mOut.bytes += value; }
    // A count word, remembered with the table it counts.
    void count(const std::string& table, size_t n) {
        // The offset is taken before the word is appended, so it points at the count's first byte.
        // In a file without a preview, "detailLevels" is noted at 5, after the 4-byte version and
        // the preview byte.
        mOut.counts.push_back({mPrefix + table, U32(mOut.bytes.size())});
        u32(U32(n));
    }
    // Stays in force for each later count until the next call, so a section that sets it has to
    // clear it again.
    void setPrefix(const std::string& prefix) { mPrefix = prefix; }

    // A counted table written element by element.
    template <class T, class WriteElement>
    void table(const std::string& name, const std::vector<T>& items, WriteElement write) {
        // An empty table is still written, as a zero count word. Tables nested in an element note
        // their counts under the same label once per element, so labels are not unique and the
        // order in counts tells them apart.
        count(name, items.size());
        for (const T& item : items) {
            write(item);
        }
    }
    // This overload and the two below fix the stored width by the element type; changing a
    // vector's type in a description therefore changes the file format.
    void table(const std::string& name, const std::vector<U8>& items) {
        table(name, items, [this](U8 v) { u8(v); });
    }
    void table(const std::string& name, const std::vector<U16>& items) {
        table(name, items, [this](U16 v) { u16(v); });
    }
    void table(const std::string& name, const std::vector<U32>& items) {
        table(name, items, [this](U32 v) { u32(v); });
    }

private:
    BuiltFile& mOut;
    std::string mPrefix;
};

void writeSharedNormalPlanes(FileWriter& w, const std::vector<Point3F>& normals,
                             const std::vector<PlaneRecord>& planes) {
    w.table("normals", normals, [&](const Point3F& n) { w.point(n); });
    // Six bytes per plane, in contrast to FileWriter::plane, which stores the whole normal and
    // takes sixteen.
    w.table("planes", planes, [&](const PlaneRecord& p) {
        w.u16(p.normalIndex);
        w.f32(p.distance);
    });
}

void writeHidden(FileWriter& w, const std::string& name,
                 const std::vector<Interior::HiddenSurface>& surfaces) {
    w.table(name, surfaces, [&](const Interior::HiddenSurface& s) {
        w.u32(s.windingStart);
        w.u16(s.planeRef);
        w.u8(s.surfaceFlags);
        w.u8(s.windingCount);
    });
}

void writeSpans(FileWriter& w, const std::string& name,
                const std::vector<Interior::WindingSpan>& spans) {
    w.table(name, spans, [&](const Interior::WindingSpan& s) {
        w.u32(s.windingStart);
        w.u32(s.windingCount);
    });
}

// Serves both the detail level and its vehicle set. The table names are the same in both, so only
// the prefix separates "detail 0: hulls" from "vehicle: hulls".
void writeHullTables(FileWriter& w, const HullTables& t) {
    w.table("hulls", t.hulls, [&](const Interior::ConvexHull& h) {
        w.u32(h.hullStart);
        w.u16(h.hullCount);
        // Minimum and maximum alternate axis by axis here, unlike the interior's bounds, which are
        // a whole minimum point and then a whole maximum point.
        for (F32 bound : {h.minX, h.maxX, h.minY, h.maxY, h.minZ, h.maxZ}) {
            w.f32(bound);
        }
        w.u32(h.surfaceStart);
        w.u16(h.surfaceCount);
        w.u32(h.planeStart);
        w.u32(h.polyListPlaneStart);
        w.u32(h.polyListPointStart);
        w.u32(h.polyListStringStart);
    });
    w.table("hullFeatureStrings", t.featureStrings);
    w.table("hullPointIndices", t.pointIndices);
    w.table("hullPlaneIndices", t.planeIndices);
    w.table("hullFeatureStringStarts", t.featureStringStarts);
    w.table("hullSurfaceIndices", t.surfaceIndices);
    w.table("polyListPlaneRefs", t.polyListPlaneRefs);
    w.table("polyListPointIndices", t.polyListPointIndices);
    w.table("polyListStrings", t.polyListStrings);
}

void writeSurface(FileWriter& w, const SurfaceRecord& record) {
    const Interior::Surface& s = record.surface;
    w.u32(s.windingStart);
    w.u8(s.windingCount);
    w.u16(s.planeRef);
    w.u16(s.textureIndex);
    w.u32(s.texGenIndex);
    w.u8(s.surfaceFlags);
    // The flags byte just written tells a reader whether these nine bytes follow. A plain surface
    // takes 38 bytes and a translucent one 47, so surface records can't be found by multiplying an
    // index by a fixed size.
    if (s.surfaceFlags & Interior::FlagTranslucent) {
        w.u8(s.translucentByte);
        w.u32(s.translucentData0);
        w.u32(s.translucentData1);
    }
    w.u32(s.fanMask);
    w.u16(record.lightMapEncoding);
    // These two floats belong to the stored coordinate generation in SurfaceRecord; the byte
    // offsets of the same name further down come from the Interior::Surface and are separate
    // fields.
    w.f32(record.lightMapOffsetX);
    w.f32(record.lightMapOffsetY);
    w.u16(s.lightStateCount);
    w.u32(s.lightStateStart);
    w.u8(s.lightMapOffsetX);
    w.u8(s.lightMapOffsetY);
    w.u8(s.lightMapSizeX);
    w.u8(s.lightMapSizeY);
}

void writeGeometry(FileWriter& w, const InteriorDescription& d) {
    writeSharedNormalPlanes(w, d.normals, d.planes);
    w.table("points", d.points, [&](const Point3F& p) { w.point(p); });
    w.table("pointVisibility", d.pointVisibility);
    w.table("texGenEquations", d.texGenEquations, [&](const Interior::TexGenPlanes& t) {
        w.plane(t.planeX);
        w.plane(t.planeY);
    });
    w.table("bspNodes", d.bspNodes, [&](const Interior::BSPNode& n) {
        w.u16(n.planeRef);
        w.u16(n.frontIndex);
        w.u16(n.backIndex);
    });
    w.table("solidLeaves", d.solidLeaves, [&](const Interior::BSPSolidLeaf& l) {
        w.u32(l.surfaceIndex);
        w.u16(l.surfaceCount);
    });
    // A lone byte between two tables, written even when there are no materials.
    w.u8(d.materialListVersion);
    w.table("materials", d.materials, [&](const std::string& name) { w.text(name); });
    w.table("windings", d.windings);
    writeSpans(w, "windingSpans", d.windingSpans);
    w.table("zones", d.zones, [&](const Interior::Zone& z) {
        w.u16(z.portalStart);
        w.u16(z.portalCount);
        w.u32(z.surfaceStart);
        w.u16(z.surfaceCount);
        w.u16(z.zoneSpare);
    });
    w.table("zoneSurfaces", d.zoneSurfaces);
    w.table("zonePortals", d.zonePortals);
    w.table("portals", d.portals, [&](const Interior::Portal& p) {
        w.u16(p.planeRef);
        w.u16(p.spanCount);
        w.u32(p.spanStart);
        w.u16(p.frontZone);
        w.u16(p.backZone);
    });
    w.table("surfaces", d.surfaces, [&](const SurfaceRecord& s) { writeSurface(w, s); });
    w.table("normalLightMapIndex", d.normalLightMapIndex);
    w.table("alarmLightMapIndex", d.alarmLightMapIndex);
    writeHidden(w, "hiddenSurfaces", d.hiddenSurfaces);
}

void writeLighting(FileWriter& w, const InteriorDescription& d) {
    w.table("lightMaps", d.lightMaps, [&](const LightMapRecord& l) {
        // No length goes before the picture, so a reader finds the keep byte only by following the
        // PNG's own chunks to their end.
        w.raw(pngOf(l.picture));
        w.u8(l.keep);
    });
    w.table("solidLeafSurfaces", d.solidLeafSurfaces);
    w.table("animatedLights", d.animatedLights, [&](const Interior::AnimatedLight& l) {
        w.u32(l.nameIndex);
        w.u32(l.stateIndex);
        w.u16(l.stateCount);
        w.u16(l.flags);
        w.u32(l.duration);
    });
    w.table("lightStates", d.lightStates, [&](const Interior::LightState& s) {
        w.u8(s.red);
        w.u8(s.green);
        w.u8(s.blue);
        w.u32(s.activeTime);
        w.u32(s.dataIndex);
        w.u16(s.dataCount);
    });
    w.table("lightStateData", d.lightStateData, [&](const Interior::LightStateData& s) {
        w.u32(s.surfaceIndex);
        w.u32(s.mapIndex);
        w.u16(s.lightStateIndex);
    });
    // The flags word sits between the count and the bytes it counts, which is why this buffer
    // can't go through table(). The count doesn't include the flags word.
    w.count("stateDataBuffer", d.stateDataBuffer.size());
    w.u32(d.stateDataFlags);
    w.raw(std::string(d.stateDataBuffer.begin(), d.stateDataBuffer.end()));
    // The count is a full 32-bit word, unlike the length byte of text(), and covers the embedded
    // NULs too.
    w.count("nameBuffer", d.nameBuffer.size());
    w.raw(d.nameBuffer);
}

// Writes one detail level or sub-object interior. The description's vehicle set is left out, since
// it belongs behind the container's records.
void writeInterior(FileWriter& w, const InteriorDescription& d) {
    w.u32(d.version);
    w.u32(d.detailLevel);
    w.u32(d.minPixels);
    w.point(d.boundsMin);
    w.point(d.boundsMax);
    w.point(d.sphereCenter);
    w.f32(d.sphereRadius);
    w.u8(d.alarmByte);
    w.u32(d.lightStateEntryCount);
    writeGeometry(w, d);
    writeLighting(w, d);
    w.table("subObjects", d.subObjects, [&](const SubObjectRecord& s) {
        // The key doesn't choose the layout: the mirror fields follow whatever its value is.
        w.u32(s.key);
        const MirrorSubObjectRecord& m = s.mirror;
        w.u32(m.detailLevel);
        w.u32(m.zone);
        w.f32(m.alphaLevel);
        w.u32(m.surfaceCount);
        w.u32(m.surfaceStart);
        w.f32(m.centroidX);
        w.f32(m.centroidY);
        w.f32(m.centroidZ);
    });
    writeHullTables(w, d.hulls);
    // The bins have no count word in the file. The default of 256 entries gives 2048 bytes, and a
    // vector of another size shifts every field after it.
    for (const Interior::HullBin& bin : d.hullBins) {
        w.u32(bin.binStart);
        w.u32(bin.binCount);
    }
    w.table("hullBinIndices", d.hullBinIndices);
    w.u32(d.hullBinMode);
    w.color(d.baseAmbient);
    w.color(d.alarmAmbient);
    for (U32 word : d.reserved) {
        w.u32(word);
    }
    w.u32(d.lightMapExtension);
    // Only the value 1 brings the two further words; with any other value the record ends at the
    // extension word.
    if (d.lightMapExtension == 1) {
        w.u32(d.lightMapExtensionValue);
        w.u32(d.lightMapExtensionTail);
    }
}

// The names carry "vehicle" where the tables are written here, while those from writeHullTables
// rely on the caller's prefix.
void writeVehicle(FileWriter& w, const VehicleCollision& v) {
    w.u32(v.version);
    writeHullTables(w, v.hulls);
    writeHidden(w, "vehicleHiddenSurfaces", v.hiddenSurfaces);
    w.table("vehiclePoints", v.points, [&](const Point3F& p) { w.point(p); });
    w.table("vehiclePlanes", v.planes, [&](const Plane3F& p) { w.plane(p); });
    w.table("vehicleWindings", v.windings);
    writeSpans(w, "vehicleWindingSpans", v.windingSpans);
}

// Keys and values are both text(), so each is limited to 255 characters. Order and duplicate keys
// are kept.
void writeProperties(FileWriter& w, const Properties& properties) {
    w.table("properties", properties, [&](const std::pair<std::string, std::string>& p) {
        w.text(p.first);
        w.text(p.second);
    });
}

// Shares the normal and plane layout with the interior, but its surfaces are a shorter record of
// twelve bytes with no texture or light-map fields.
void writeForceField(FileWriter& w, const ForceFieldDescription& f) {
    w.u32(f.version);
    w.text(f.name);
    w.table("triggerNames", f.triggerNames, [&](const std::string& name) { w.text(name); });
    w.point(f.boundsMin);
    w.point(f.boundsMax);
    w.point(f.sphereCenter);
    w.f32(f.sphereRadius);
    writeSharedNormalPlanes(w, f.normals, f.planes);
    w.table("points", f.points, [&](const Point3F& p) { w.point(p); });
    w.table("bspNodes", f.bspNodes, [&](const ForceField::BSPNode& n) {
        w.u16(n.planeRef);
        w.u16(n.frontIndex);
        w.u16(n.backIndex);
    });
    w.table("solidLeaves", f.solidLeaves, [&](const ForceField::BSPSolidLeaf& l) {
        w.u32(l.surfaceIndex);
        w.u16(l.surfaceCount);
    });
    w.table("windings", f.windings);
    w.table("surfaces", f.surfaces, [&](const ForceField::Surface& s) {
        w.u32(s.windingStart);
        w.u8(s.windingCount);
        w.u16(s.planeRef);
        w.u8(s.surfaceFlags);
        w.u32(s.fanMask);
    });
    w.table("solidLeafSurfaces", f.solidLeafSurfaces);
    w.color(f.color);
}

// Triggers, children, force fields and special nodes follow each other with no tag between them,
// so each of the four counts is written even when its table is empty.
void writeRecords(FileWriter& w, const ResourceDescription& r) {
    w.table("triggers", r.triggers, [&](const TriggerDescription& t) {
        w.text(t.name);
        w.text(t.datablock);
        writeProperties(w, t.properties);
        w.table("trigger points", t.points, [&](const Point3F& p) { w.point(p); });
        w.table("trigger planes", t.planes, [&](const Plane3F& p) { w.plane(p); });
        w.table("trigger edges", t.edges, [&](const InteriorTriggerRecord::Edge& e) {
            w.u32(e.face0);
            w.u32(e.face1);
            w.u32(e.vertex0);
            w.u32(e.vertex1);
        });
        w.point(t.offset);
    });
    w.table("children", r.children, [&](const ChildDescription& c) {
        w.text(c.name);
        w.text(c.datablock);
        w.u32(c.interiorIndex);
        w.point(c.offset);
        writeProperties(w, c.properties);
        w.table("triggerIds", c.triggerIds);
        w.table("wayPoints", c.wayPoints, [&](const InteriorChildRecord::WayPoint& p) {
            w.point(p.position);
            w.f32(p.rotation.x);
            w.f32(p.rotation.y);
            w.f32(p.rotation.z);
            w.f32(p.rotation.w);
            w.u32(p.msToNext);
            w.u32(p.smoothingType);
        });
        w.u32(c.totalMilliseconds);
    });
    // Set before the table call, so the count of the force fields themselves is labelled "force
    // field: forceFields". The prefix holds no index, so the tables of several fields share their
    // labels.
    w.setPrefix("force field: ");
    w.table("forceFields", r.forceFields,
            [&](const ForceFieldDescription& f) { writeForceField(w, f); });
    w.setPrefix("");
    w.table("specNodes", r.specNodes, [&](const SpecNodeDescription& s) {
        w.text(s.name);
        w.point(s.position);
    });
}

} // namespace

// The casts wrap at 256, so any coordinate is allowed. Shade 10 at (2, 3) gives red 10 + 26 = 36,
// green 51 and blue 10 ^ 5 = 15; shade 0 at x = 20 gives red 260 - 256 = 4.
ColorI picturePixel(U8 shade, U32 x, U32 y) {
    return ColorI(U8(shade + x * 13), U8(y * 17), U8(shade ^ (x + y)), 255);
}

std::string pngOf(const Picture& picture) {
    GBitmap bitmap(picture.width, picture.height, false, GBitmap::RGB);
    // Pixels count as given only when their number matches the size exactly, and then win over
    // solid; otherwise they are ignored and the colour or the pattern is used. The cast makes the
    // product size_t wide.
    const bool given = picture.pixels.size() == size_t(picture.width) * picture.height;
    for (U32 y = 0; y < picture.height; ++y) {
        for (U32 x = 0; x < picture.width; ++x) {
            bitmap.writePixel(x, y,
                              given           ? picture.pixels[y * picture.width + x]
                              : picture.solid ? picture.color
                                              : picturePixel(picture.shade, x, y));
        }
    }
    return PictureBytes::pngOf(bitmap);
}

// No prefix is set, so labels are bare table names, and offsets count from the start of the record
// rather than of a container.
BuiltFile buildInteriorRecord(const InteriorDescription& interior) {
    BuiltFile file;
    FileWriter writer(file);
    writeInterior(writer, interior);
    return file;
}

BuiltFile buildInteriorFile(const ResourceDescription& r) {
    BuiltFile file;
    FileWriter w(file);
    w.u32(r.version);
    w.u8(r.hasPreview ? 1 : 0);
    if (r.hasPreview) {
        w.raw(pngOf(r.preview));
    }
    // Written with count() and a loop instead of table(), because the prefix has to carry each
    // level's index, as in "detail 1: points".
    w.count("detailLevels", r.detailLevels.size());
    for (size_t i = 0; i < r.detailLevels.size(); ++i) {
        w.setPrefix("detail " + std::to_string(i) + ": ");
        writeInterior(w, r.detailLevels[i]);
    }
    w.setPrefix("");
    w.count("subObjects", r.subObjects.size());
    for (size_t i = 0; i < r.subObjects.size(); ++i) {
        w.setPrefix("subobject " + std::to_string(i) + ": ");
        writeInterior(w, r.subObjects[i]);
    }
    w.setPrefix("");
    writeRecords(w, r);
    w.u32(r.vehicleFlag);
    // The flag word is written in any case. The second condition guards detailLevels[0], so a flag
    // of 1 without detail levels adds nothing after the word.
    if (r.vehicleFlag == 1 && !r.detailLevels.empty()) {
        w.setPrefix("vehicle: ");
        writeVehicle(w, r.detailLevels[0].vehicle);
        w.setPrefix("");
    }
    w.u32(r.entityFlag);
    // With any flag but 2 the file ends at the flag word, and both the entities and the trailer
    // are left out even if the description holds them.
    if (r.entityFlag == 2) {
        w.table("entities", r.entities, [&](const EntityDescription& e) {
            w.text(e.datablock);
            w.text(e.gameClass);
            w.point(e.position);
            writeProperties(w, e.properties);
        });
        w.u32(r.entityTrailer);
    }
    return file;
}

} // namespace InteriorFiles
