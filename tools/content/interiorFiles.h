// A writer of ".dif" interior files for the sample world, the tests and the benchmarks:
// descriptions hold every field of the container and of each detail level as it is stored,
// and the builders write them field by field in file order, light maps and previews as PNG
// pictures. Descriptions may hold anything, also what no valid file holds (hostile files).
#pragma once

#include "interior/forceField.h"
#include "interior/interior.h"
#include "interior/interiorResObjects.h"
#include "math/mColor.h"
#include "math/mPoint.h"
#include "math/mQuat.h"
#include "platform/types.h"

#include <string>
#include <utility>
#include <vector>

namespace InteriorFiles {

// A plane as stored: an index into the normal table and a distance.
struct PlaneRecord {
    U16 normalIndex = 0;
    F32 distance = 0.0f;
};

// A surface record with its stored light-map coordinate generation.
struct SurfaceRecord {
    Interior::Surface surface;
    U16 lightMapEncoding = 0;
    F32 lightMapOffsetX = 0.0f;
    F32 lightMapOffsetY = 0.0f;
};

// An RGB picture of width x height whose pixel (x, y) is picturePixel(shade, x, y), or
// all of one colour when solid, or pixels (row by row) when they are given.
struct Picture {
    U32 width = 8;
    U32 height = 8;
    U8 shade = 0;
    bool solid = false;
    ColorI color = ColorI();
    std::vector<ColorI> pixels = {};
};
ColorI picturePixel(U8 shade, U32 x, U32 y);
// The picture's PNG bytes.
std::string pngOf(const Picture& picture);

struct LightMapRecord {
    Picture picture;
    U8 keep = 1;
};

struct SubObjectRecord {
    U32 key = InteriorSubObjectRecord::MirrorKey;
    MirrorSubObjectRecord mirror;
};

// The regular hull tables or the vehicle set's.
struct HullTables {
    std::vector<Interior::ConvexHull> hulls;
    std::vector<U8> featureStrings;
    std::vector<U32> pointIndices;
    std::vector<U16> planeIndices;
    std::vector<U32> featureStringStarts;
    std::vector<U32> surfaceIndices;
    std::vector<U16> polyListPlaneRefs;
    std::vector<U32> polyListPointIndices;
    std::vector<U8> polyListStrings;
};

struct VehicleCollision {
    U32 version = 0;
    HullTables hulls;
    std::vector<Interior::HiddenSurface> hiddenSurfaces;
    std::vector<Point3F> points;
    std::vector<Plane3F> planes;
    std::vector<U32> windings;
    std::vector<Interior::WindingSpan> windingSpans;
};

// One detail-level record. Its copies, moves and destruction are compiled once, in
// interiorFiles.cpp: inline, the fifty tables' code cost every file that copies one
// seconds of compile time.
struct InteriorDescription {
    InteriorDescription();
    InteriorDescription(const InteriorDescription& other);
    InteriorDescription(InteriorDescription&& other) noexcept;
    InteriorDescription& operator=(const InteriorDescription& other);
    InteriorDescription& operator=(InteriorDescription&& other) noexcept;
    ~InteriorDescription();

    U32 version = 0;
    U32 detailLevel = 0;
    U32 minPixels = 0;
    Point3F boundsMin;
    Point3F boundsMax;
    Point3F sphereCenter;
    F32 sphereRadius = 0.0f;
    U8 alarmByte = 0;
    U32 lightStateEntryCount = 0;
    std::vector<Point3F> normals;
    std::vector<PlaneRecord> planes;
    std::vector<Point3F> points;
    std::vector<U8> pointVisibility;
    std::vector<Interior::TexGenPlanes> texGenEquations;
    std::vector<Interior::BSPNode> bspNodes; // terminalZone is not written
    std::vector<Interior::BSPSolidLeaf> solidLeaves;
    U8 materialListVersion = 1;
    std::vector<std::string> materials;
    std::vector<U32> windings;
    std::vector<Interior::WindingSpan> windingSpans;
    std::vector<Interior::Zone> zones; // planeStart, planeCount and reserved are not written
    std::vector<U16> zoneSurfaces;
    std::vector<U16> zonePortals;
    std::vector<Interior::Portal> portals;
    std::vector<SurfaceRecord> surfaces;
    std::vector<U8> normalLightMapIndex;
    std::vector<U8> alarmLightMapIndex;
    std::vector<Interior::HiddenSurface> hiddenSurfaces;
    std::vector<LightMapRecord> lightMaps;
    std::vector<U32> solidLeafSurfaces;
    std::vector<Interior::AnimatedLight> animatedLights;
    std::vector<Interior::LightState> lightStates;
    std::vector<Interior::LightStateData> lightStateData;
    U32 stateDataFlags = 0;
    std::vector<U8> stateDataBuffer;
    std::string nameBuffer; // the NULs included
    std::vector<SubObjectRecord> subObjects;
    HullTables hulls;
    std::vector<Interior::HullBin> hullBins = std::vector<Interior::HullBin>(256);
    std::vector<U16> hullBinIndices;
    U32 hullBinMode = 0;
    ColorI baseAmbient = ColorI(0, 0, 0, 255);
    ColorI alarmAmbient = ColorI(0, 0, 0, 255);
    U32 reserved[3] = {0, 0, 0};
    U32 lightMapExtension = 0;
    U32 lightMapExtensionValue = 0;
    U32 lightMapExtensionTail = 0;
    // Written after the container's records when the vehicle flag is 1 (detail 0 only).
    VehicleCollision vehicle;
};

using Properties = std::vector<std::pair<std::string, std::string>>;

struct TriggerDescription {
    std::string name;
    std::string datablock;
    Properties properties;
    std::vector<Point3F> points;
    std::vector<Plane3F> planes;
    std::vector<InteriorTriggerRecord::Edge> edges;
    Point3F offset;
};

struct ChildDescription {
    std::string name;
    std::string datablock;
    U32 interiorIndex = 0;
    Point3F offset;
    Properties properties;
    std::vector<U32> triggerIds;
    std::vector<InteriorChildRecord::WayPoint> wayPoints;
    U32 totalMilliseconds = 0;
};

struct ForceFieldDescription {
    U32 version = 0;
    std::string name;
    std::vector<std::string> triggerNames;
    Point3F boundsMin;
    Point3F boundsMax;
    Point3F sphereCenter;
    F32 sphereRadius = 0.0f;
    std::vector<Point3F> normals;
    std::vector<PlaneRecord> planes;
    std::vector<Point3F> points;
    std::vector<ForceField::BSPNode> bspNodes;
    std::vector<ForceField::BSPSolidLeaf> solidLeaves;
    std::vector<U32> windings;
    std::vector<ForceField::Surface> surfaces;
    std::vector<U32> solidLeafSurfaces;
    ColorI color;
};

struct SpecNodeDescription {
    std::string name;
    Point3F position;
};

struct EntityDescription {
    std::string datablock;
    std::string gameClass;
    Point3F position;
    Properties properties;
};

// Copied, moved and destroyed out of line, as InteriorDescription is.
struct ResourceDescription {
    ResourceDescription();
    ResourceDescription(const ResourceDescription& other);
    ResourceDescription(ResourceDescription&& other) noexcept;
    ResourceDescription& operator=(const ResourceDescription& other);
    ResourceDescription& operator=(ResourceDescription&& other) noexcept;
    ~ResourceDescription();

    U32 version = 44;
    bool hasPreview = false;
    Picture preview;
    std::vector<InteriorDescription> detailLevels;
    std::vector<InteriorDescription> subObjects;
    std::vector<TriggerDescription> triggers;
    std::vector<ChildDescription> children;
    std::vector<ForceFieldDescription> forceFields;
    std::vector<SpecNodeDescription> specNodes;
    U32 vehicleFlag = 0;
    U32 entityFlag = 0;
    std::vector<EntityDescription> entities;
    U32 entityTrailer = 0;
};

// Where a count word lies in a built file, and what it counts.
struct CountField {
    std::string table;
    U32 offset;
};

struct BuiltFile {
    std::string bytes;
    std::vector<CountField> counts;
};

BuiltFile buildInteriorFile(const ResourceDescription& resource);
// One detail-level record, as Interior::read takes it.
BuiltFile buildInteriorRecord(const InteriorDescription& interior);

// A detail level without geometry that loads.
InteriorDescription emptyInterior();
// A two-room building: zones 1 and 2 joined by a portal, a BSP with solid, zone and
// outside leaves, surfaces with normal and alarm light maps (one translucent), a hidden
// surface, a flickering light, a mirror, binned hulls and a vehicle collision set.
InteriorDescription twoRoomBuilding();
// A file holding the building and every record kind: a preview, a second detail level, a
// moving part with its interior, a trigger, a force field, a special node, the vehicle set
// and an entity.
ResourceDescription buildingResource();
// A building of about nodeCount BSP nodes and surfaceCount surfaces, for load benchmarks.
ResourceDescription largeBuilding(U32 nodeCount, U32 surfaceCount);

} // namespace InteriorFiles
