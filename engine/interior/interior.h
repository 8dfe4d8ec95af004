// Interior: one detail level of a building, shared by every placement of its ".dif" file:
// planes, points, the BSP, zones and portals, surfaces with their texture and light-map
// mappings, light animation, sub-objects, collision hulls and the optional vehicle set.
#pragma once

#include "core/vector.h"
#include "dgl/gBitmap.h"
#include "dgl/textureHandle.h"
#include "interior/interiorSubObjectRecord.h"
#include "lighting/interiorDetailMaps.h"
#include "math/mColor.h"
#include "math/mBox.h"
#include "math/mMatrix.h"
#include "math/mPlane.h"
#include "math/mPoint.h"
#include "platform/types.h"

#include <memory>

class AbstractPolyList;
class MaterialList;
struct LightDescription;
class SceneRenderPass;
class Stream;
struct RayHitInfo;

// Whether zone z of an interior is seen in this render: zone 0 by the pass's zone state
// outsideZoneState; zone z >= 1 by zone state firstZoneState + z - 1, or, with
// useInteriorResults, by the interior's own last zone walk.
struct ZoneQuery {
    bool useInteriorResults = false;
    SceneRenderPass* pass = nullptr;
    S32 firstZoneState = 0;
    S32 outsideZoneState = 0;

    bool isVisible(U32 zone) const;
};

// Merges two ascending lists into out (room for countA + countB) without repeats; the count.
U32 sortedUnion(const U16* a, U32 countA, const U16* b, U32 countB, U16* out);

// Reference encodings shared by the tables:
// - plane reference (16 bits): bits 0-14 index planes; bit 15 uses the plane flipped;
// - BSP child reference (16 bits): bit 15 clear names a node; set, a leaf: with bit 14 a
//   solid leaf (bits 0-13 index solidLeaves), else an empty leaf of the zone in bits 0-13
//   (4095: no zone; 0: the outside);
// - surface reference (32 bits): bit 31 clear indexes surfaces, set indexes hiddenSurfaces.
// Every table is read once (Interior::read) and checked against the others before the
// derived tables are built; queries may rely on every stored index lying inside its table.
class Interior {
public:
    static constexpr U16 PlaneFlipped = 0x8000;
    static constexpr U16 PlaneIndexMask = 0x7FFF;
    static constexpr U16 LeafReference = 0x8000;
    static constexpr U16 SolidLeaf = 0x4000;
    static constexpr U16 LeafIndexMask = 0x3FFF;
    static constexpr U16 NoZone = 0x0FFF;
    static constexpr U16 OutsideZone = 0;
    static constexpr U32 HiddenSurfaceReference = 0x80000000u;
    static constexpr U32 SurfaceIndexMask = 0x7FFFFFFFu;
    // terminalZone values: 0x8000 + zone, all solid, or a node over several.
    static constexpr U16 TerminalZoneFlag = 0x8000;
    static constexpr U16 TerminalSolid = 0xFFFF;
    static constexpr U16 TerminalMixed = 0;
    static constexpr U8 FlagOutsideVisible = 0x10;
    static constexpr U8 FlagTranslucent = 0x20;
    static constexpr U32 NoIntensityMap = 0xFFFFFFFFu;
    static constexpr U32 HullBinsPerSide = 16;
    static constexpr U32 HullBinCount = HullBinsPerSide * HullBinsPerSide;
    // A surface or hidden-surface winding, and a portal polygon, hold at most this many.
    static constexpr U32 MaxSurfaceWinding = 32;
    static constexpr U32 MaxPortalWinding = 127;
    static constexpr U32 FileVersion = 0;
    static constexpr S32 NoLightMapHandle = -1;

    // A vertex in a 16-byte slot: the stride of the vertex arrays; the fourth word holds the
    // point's fog value while rendering.
    struct PaddedPoint {
        Point3F point;
        F32 fogCoord = 0.0f;
    };
    static_assert(sizeof(PaddedPoint) == 16, "points are drawn with a 16-byte stride");

    // Texture-coordinate generation: s = planeX . p + planeX.d, t likewise with planeY.
    struct TexGenPlanes {
        Plane3F planeX;
        Plane3F planeY;
    };

    struct BSPNode {
        U16 planeRef = 0;
        U16 frontIndex = 0;
        U16 backIndex = 0;
        U16 terminalZone = TerminalMixed; // derived
    };

    struct BSPSolidLeaf {
        U32 surfaceIndex = 0; // first entry in solidLeafSurfaces
        U16 surfaceCount = 0;
    };

    struct WindingSpan {
        U32 windingStart = 0;
        U32 windingCount = 0;
    };

    struct Zone {
        U16 portalStart = 0;
        U16 portalCount = 0;
        U32 surfaceStart = 0;
        U32 planeStart = 0; // derived
        U16 surfaceCount = 0;
        U16 planeCount = 0; // derived
        U16 zoneSpare = 0;
        U16 reserved = 0;
    };

    struct Portal {
        U16 planeRef = 0;
        U16 spanCount = 0;
        U32 spanStart = 0;
        U16 frontZone = 0;
        U16 backZone = 0;
    };

    struct Surface {
        U32 windingStart = 0;
        U16 planeRef = 0;
        U16 textureIndex = 0;
        U32 texGenIndex = 0;
        U16 lightStateCount = 0;
        U8 surfaceFlags = 0;
        U8 windingCount = 0;
        U8 translucentByte = 0; // translucent surfaces only
        U32 translucentData0 = 0;
        U32 translucentData1 = 0;
        U32 fanMask = 0;
        U32 lightStateStart = 0;
        U8 lightMapOffsetX = 0;
        U8 lightMapOffsetY = 0;
        U8 lightMapSizeX = 0;
        U8 lightMapSizeY = 0;
    };

    // A polygon that collides and stops rays but is never drawn; its winding is a fan.
    struct HiddenSurface {
        U32 windingStart = 0;
        U16 planeRef = 0;
        U8 surfaceFlags = 0;
        U8 windingCount = 0;
    };

    struct LightMap {
        std::unique_ptr<GBitmap> bitmap;
        bool keep = false;
    };

    struct AnimatedLight {
        U32 nameIndex = 0; // offset into nameBuffer
        U32 stateIndex = 0;
        U16 stateCount = 0;
        U16 flags = 0;
        U32 duration = 0; // milliseconds
    };
    static constexpr U16 LightNotTriggerable = 0x1;

    struct LightState {
        U8 red = 0;
        U8 green = 0;
        U8 blue = 0;
        U32 activeTime = 0; // milliseconds
        U32 dataIndex = 0;  // first entry in lightStateData
        U16 dataCount = 0;
    };

    struct LightStateData {
        U32 surfaceIndex = 0;
        U32 mapIndex = NoIntensityMap; // offset in stateDataBuffer
        U16 lightStateIndex = 0;       // light-state entry, below lightStateEntryCount
    };

    struct ConvexHull {
        F32 minX = 0.0f;
        F32 maxX = 0.0f;
        F32 minY = 0.0f;
        F32 maxY = 0.0f;
        F32 minZ = 0.0f;
        F32 maxZ = 0.0f;
        U32 hullStart = 0;
        U32 surfaceStart = 0;
        U32 planeStart = 0;
        U16 hullCount = 0;
        U16 surfaceCount = 0;
        U32 polyListPlaneStart = 0;
        U32 polyListPointStart = 0;
        U32 polyListStringStart = 0;
        U16 searchTag = 0; // run time only
    };

    struct HullBin {
        U32 binStart = 0;
        U32 binCount = 0;
    };

    // The debug render mode (0 draws normally; 1 to 20) and the focused-debug switch,
    // both set by script.
    static constexpr S32 LastRenderMode = 20;
    static S32 smRenderMode;
    static bool smFocusedDebug;

    Interior();
    ~Interior();
    Interior(const Interior&) = delete;
    Interior& operator=(const Interior&) = delete;

    // Reads one detail-level record, checks every stored index against its table and
    // builds the derived tables; false (with the tables left partly read) when the record
    // is refused.
    bool read(Stream& stream);
    // The vehicle collision section of detail level 0; its tables are checked as well.
    bool readVehicleCollision(Stream& stream);
    // Decodes one light-map coordinate generation into planeX and planeY.
    static bool readLMapTG(Stream& stream, Plane3F& planeX, Plane3F& planeY);

    // The oriented plane of a plane reference.
    Plane3F getPlane(U16 planeRef) const;
    bool hasVehicleCollision() const { return !vehicleHulls.empty(); }
    // Whether index names one of this level's surfaces and it is flagged as outside.
    bool isOutsideSurface(S32 index) const;

    // Readies the level for drawing once: loads its material textures from the path (kind
    // 8, not clamped), registers its light maps and loads the shared lighting textures;
    // false, unregistered, when a surface's material has no texture. Further calls after
    // a success return true at once.
    bool prepForRendering(const char* texturePath);

    // ---- Debug views (interiorDebugRender.cpp) ----
    // Draws the current debug render mode over the prepared surfaces in place of the
    // normal passes; the textured views take the placement's materials and light maps.
    void debugRender(MaterialList* materials, S32 instanceLightMapHandle);
    // One surface's outline as a line loop: position 0, odd positions ascending, even
    // positions descending.
    void debugDrawSurfaceOutline(U32 windingStart, U32 count) const;
    // Every portal polygon as a translucent fan whose colour cycles with the simulation
    // clock, outlined in blue.
    void debugDrawPortals() const;
    // Black outlines of the prepared surfaces, texturing off meanwhile.
    void debugDrawVisibleOutlines() const;
    // Every triangle of a strip as a line loop, every second one with its first two
    // corners swapped.
    void debugDrawStripTriangles(U32 windingStart, U32 count) const;

    // ---- Render preparation (main thread; results shared by every interior) ----

    // What the last preparation left for the passes.
    struct RenderFrame {
        Vector<U16> visibleSurfaces; // ascending
        Vector<U16> envMapSurfaces;  // those whose material has an environment map
        bool fogNeeded = false;
        // The drawing camera, in object space, and its matrix for the cube maps.
        Point3F cameraPosition;
        Matrix44F cameraMatrix;
        // The screen rectangle of the drawn zone: x, y, width, height.
        S32 viewport[4] = {0, 0, 0, 0};
    };
    static const RenderFrame& renderFrame();
    static void setRenderCameraPosition(const Point3F& position);
    static void setRenderCameraMatrix(const Matrix44F& matrix);
    static void setRenderViewport(S32 x, S32 y, S32 width, S32 height);
    // The facing surfaces of the visible zones, each once, the fog estimate and, when fog
    // coordinates are in use, the fog value of every point drawn. cameraPosition is in
    // object space; insideDirection stands for the view direction inside the box; a point's
    // world height is p . heightAxis + heightOffset; scale is the instance scale.
    void prepareVisibleSurfaces(const ZoneQuery& query, SceneRenderPass* pass,
                                const Point3F& cameraPosition, const Point3F& insideDirection,
                                const Point3F& heightAxis, F32 heightOffset, const Point3F& scale);
    // Hardware fog coordinates rather than textured fog.
    static bool useFogCoordinates();
    bool environmentMapsDrawn() const;
    // One colour per winding entry from the light maps of the placement (alarm colours only
    // with an alarm state); (0, 0, 0, 255) where a light map has no picture or the point
    // maps outside it.
    void fillVertexColors(S32 instanceLightMapHandle, Vector<ColorI>& normalColors,
                          Vector<ColorI>& alarmColors) const;
    void computeAverageTexelDensity();

    // ---- Render passes (interiorRender.cpp) ----
    // Draws the prepared surfaces: light-mapped when multitexturing is usable and vertex
    // lighting is off, else vertex-lit with the colours of the mode.
    void render(bool alarm, MaterialList* materials, S32 instanceLightMapHandle,
                const Vector<ColorI>& normalColors, const Vector<ColorI>& alarmColors);
    // Fog-coordinate fog around the passes, when the preparation found fog and fog
    // coordinates are in use.
    static void setupFog(const ColorF& fogColor);
    // The GL texture drawn for a material: its reduced texture when small textures are in
    // use and it has one; 0 for an empty handle. The texture is noted as drawn, which is
    // what gives a delayed texture its own picture.
    static U32 drawnTextureName(const TextureHandle& handle);
    // The GL texture of one of this level's light maps for a placement; 0 when the level,
    // the placement or the index has no light map in the registry.
    U32 lightMapName(S32 instanceLightMapHandle, U32 index) const;
    // Its picture; null where lightMapName has no texture or the picture was released.
    GBitmap* lightMapPicture(S32 instanceLightMapHandle, U32 index) const;
    static void endFog();
    // Adds one light to the listed surfaces: its falloff projected onto each surface's plane,
    // times the surface's texture at double brightness. worldToObject and scale take its
    // position into object space. Surfaces as far as its radius from it are skipped, and so
    // are those facing away from it unless the light is two-sided (kvDoubleSidedAmbient).
    bool renderDynamicLight(const LightDescription& light, const Matrix44F& worldToObject,
                            const Point3F& scale, const U32* surfaceList, U32 count);
    // The plain lit pass of moving parts: every surface (translucent ones too) under GL
    // lighting with its base texture from the level's own materials and the normal of its
    // oriented plane, one draw per surface.
    void renderLit();

    // ---- Queries (object space; main thread only: they share work state) ----

    // The zone holding the point; -1 in solid space or in space of no zone.
    S32 zoneOfPoint(const Point3F& point) const;
    // Appends to zones (room for count + zone count entries) each zone other than 0 that
    // box, placed by transform, reaches; true when it also reaches the outside: zone 0, or
    // no zone at all.
    bool zonesInBox(const Box3F& box, const Matrix44F& transform, U16* zones, U32& count) const;
    // Appends (room for IndexSet::Capacity entries) the drawn surfaces on the planes that
    // cut box and that bound a solid leaf inside it; true when count is non-zero.
    bool surfacesInBox(const Box3F& box, U32* surfaceList, U32& count) const;

    // Whether the segment enters solid space; hit (point, normal, surface, material, name
    // and t) is filled only then.
    bool rayCast(const Point3F& start, const Point3F& end, RayHitInfo* hit) const;
    // The walk from a BSP child reference; entryPlane is the plane reference where the
    // segment begins, 0xFFFF at the caller's start point.
    bool rayCastNode(U16 node, U16 entryPlane, const Point3F& start, const Point3F& end,
                     RayHitInfo* hit) const;

    // Appends (room for one entry per hull) the regular hulls whose boxes touch box; true
    // when count is non-zero.
    bool findHullsInBox(const Box3F& box, U16* out, U32& count);
    bool findVehicleHullsInBox(const Box3F& box, U16* out, U32& count) const;
    // The point indices of the surface's outline kept by its fan mask (at most 32).
    void surfaceOutline(U32 surfaceIndex, U32* out, U32& count) const;
    // The polygons of the hulls near box (placed by transform in the instance's axes, in
    // world units; scale is the instance scale), unless the list maps its own box; true
    // when the list holds a polygon afterwards.
    bool gatherPolygons(AbstractPolyList* list, const Box3F& box, const Matrix44F& transform,
                        const Point3F& scale);

    // One zone's answer of the last rendering walk of any interior.
    struct ZoneVisibility {
        bool visible = false;
        F64 left = 0.0;
        F64 right = 0.0;
        F64 bottom = 0.0;
        F64 top = 0.0;
        S32 viewportX = 0;
        S32 viewportY = 0;
        S32 viewportWidth = 0;
        S32 viewportHeight = 0;
    };
    // The zones seen from cameraZone through the portals, each with the window and viewport
    // that show it, starting from the pass's zone state startZoneState; the answers are
    // left in zoneVisibility(). mirrored (a mirror image's view) changes nothing: the walk's
    // frustum planes face into the view either way.
    void computeZoneVisibility(SceneRenderPass* pass, U32 startZoneState, S32 cameraZone,
                               const Matrix44F& transform, const Point3F& scale, bool mirrored);
    // The same walk, copied into the pass: zone k >= 1 into zone state firstZoneState + k - 1.
    // With either flag the walk starts from the pass's own window; with useViewAndReport
    // zone 0's answer also becomes the pass's own. Whether zone 0 is visible.
    bool prepareZoneVisibility(SceneRenderPass* pass, U32 startZoneState, S32 cameraZone,
                               U32 firstZoneState, const Matrix44F& transform, const Point3F& scale,
                               bool useViewAndReport, bool useView, bool mirrored);
    static const Vector<ZoneVisibility>& zoneVisibility();
    // Sets flags[z] (one per zone) for every zone seen from point in any direction; flags[0].
    // A start zone of -1 sets every flag.
    bool scopeZonesFromPoint(S32 startZone, const Point3F& point, U8* flags) const;

    // Header.
    U32 detailLevel = 0;
    U32 minPixels = 0;
    Box3F boundingBox;
    Point3F boundingSphereCenter;
    F32 boundingSphereRadius = 0.0f;
    bool hasAlarmState = false;
    U32 lightStateEntryCount = 0;
    ColorF baseAmbientColor = ColorF(0.0f, 0.0f, 0.0f, 1.0f);
    ColorF alarmAmbientColor = ColorF(0.0f, 0.0f, 0.0f, 1.0f);
    F32 averageTexelDensity = 0.0f;
    S32 lightMapHandle = NoLightMapHandle;
    bool prepared = false;
    U32 lightMapExtensionValue = 0;
    // Texels around each surface's light-map rectangle that static lighting also fills;
    // files store none.
    U32 lightMapBorderSize = 0;
    U32 hullBinMode = 0;
    U32 triggerableLightCount = 0;
    U16 hullSearchTag = 0;
    // Per material: its environment map and cube map (or none) and its reflectance; how
    // many materials have an environment map.
    Vector<TextureHandle> environmentMaps;
    Vector<TextureHandle> environmentCubeMaps;
    Vector<F32> environmentReflectance;
    U32 environmentMapCount = 0;
    // The lighting textures: white with and without alpha, and the dynamic-light falloff.
    TextureHandle whiteAlphaTexture;
    TextureHandle whiteNoAlphaTexture;
    TextureHandle lightFalloffTexture;
    // Each material's detail map for the light-mapped pass, made on first use.
    InteriorDetailMaps detailMaps;

    // Geometry.
    Vector<Plane3F> planes;
    Vector<PaddedPoint> points;
    Vector<U8> pointVisibility;
    Vector<TexGenPlanes> texGenEquations;
    Vector<BSPNode> bspNodes;
    Vector<BSPSolidLeaf> solidLeaves;
    std::unique_ptr<MaterialList> materialList;
    Vector<U32> windings;
    Vector<WindingSpan> windingSpans;
    Vector<Zone> zones;
    Vector<U16> zoneSurfaces;
    Vector<U16> zonePortals;
    Vector<U16> zonePlaneRefs; // derived
    Vector<Portal> portals;
    Vector<Surface> surfaces;
    Vector<TexGenPlanes> lightMapTexGens;
    Vector<U8> normalLightMapIndex;
    Vector<U8> alarmLightMapIndex;
    Vector<HiddenSurface> hiddenSurfaces;
    Vector<LightMap> lightMaps;
    Vector<U32> solidLeafSurfaces;
    Vector<S32> surfaceZones; // derived

    // Light animation.
    Vector<AnimatedLight> animatedLights;
    Vector<LightState> lightStates;
    Vector<LightStateData> lightStateData;
    Vector<U8> stateDataBuffer;
    Vector<char> nameBuffer;

    Vector<std::unique_ptr<InteriorSubObjectRecord>> subObjects;

    // Collision.
    Vector<ConvexHull> convexHulls;
    Vector<U8> hullFeatureStrings;
    Vector<U32> hullPointIndices;
    Vector<U16> hullPlaneIndices;
    Vector<U32> hullFeatureStringStarts;
    Vector<U32> hullSurfaceIndices;
    Vector<U16> polyListPlaneRefs;
    Vector<U32> polyListPointIndices;
    Vector<U8> polyListStrings;
    HullBin hullBins[HullBinCount];
    Vector<U16> hullBinIndices;

    // The vehicle set: hulls over its own points and windings; its hidden surfaces are
    // named by bit 31 of vehicleHullSurfaceIndices.
    Vector<ConvexHull> vehicleHulls;
    Vector<U8> vehicleHullFeatureStrings;
    Vector<U32> vehicleHullPointIndices;
    Vector<U16> vehicleHullPlaneIndices;
    Vector<U32> vehicleHullFeatureStringStarts;
    Vector<U32> vehicleHullSurfaceIndices;
    Vector<U16> vehiclePolyListPlaneRefs;
    Vector<U32> vehiclePolyListPointIndices;
    Vector<U8> vehiclePolyListStrings;
    Vector<HiddenSurface> vehicleHiddenSurfaces;
    Vector<Point3F> vehiclePoints;
    Vector<Plane3F> vehiclePlanes;
    Vector<U32> vehicleWindings;
    Vector<WindingSpan> vehicleWindingSpans;

private:
    // The hull tables of the regular set or of the vehicle set, read and checked alike.
    struct HullTables {
        Vector<ConvexHull>* hulls;
        Vector<U8>* featureStrings;
        Vector<U32>* pointIndices;
        Vector<U16>* planeIndices;
        Vector<U32>* featureStringStarts;
        Vector<U32>* surfaceIndices;
        Vector<U16>* polyListPlaneRefs;
        Vector<U32>* polyListPointIndices;
        Vector<U8>* polyListStrings;
        const char* const* names; // of the nine tables, for messages
    };
    HullTables hullTables(bool vehicle);
    // The same tables for the checks, which only read them.
    HullTables hullTables(bool vehicle) const {
        return const_cast<Interior*>(this)->hullTables(vehicle);
    }

    bool readHeader(Stream& stream);
    bool readPlanes(Stream& stream);
    bool readPoints(Stream& stream);
    bool readBSP(Stream& stream);
    bool readMaterialList(Stream& stream);
    bool readZonesAndPortals(Stream& stream);
    bool readSurfaces(Stream& stream);
    bool readSurface(Stream& stream, Surface& surface, TexGenPlanes& lightMapTexGen);
    bool readLightMaps(Stream& stream);
    bool readLightAnimation(Stream& stream);
    bool readSubObjects(Stream& stream);
    bool readHullTables(Stream& stream, const HullTables& tables);
    bool readHulls(Stream& stream);
    bool readTrailer(Stream& stream);

    bool checkTables() const;
    bool checkSurfaces() const;
    bool checkZonesAndPortals() const;
    bool checkLightAnimation() const;
    bool checkSubObjects() const;
    bool checkHullTables(const HullTables& tables, U32 pointCount, U32 hiddenSurfaceCount) const;
    bool checkHullBins() const;
    bool checkHullStrings(const HullTables& tables) const;
    bool checkVehicleTables() const;

    void loadLightingTextures();
    // Whether the registry holds light map index of this level for the placement.
    bool hasLightMap(S32 instanceLightMapHandle, U32 index) const;
    void loadEnvironmentMaps();
    // The reflections over the prepared surfaces whose materials have environment maps.
    void renderEnvironmentMaps(bool fogged);
    // The visible surfaces whose flags have the bit in the colour; the others in white and
    // every outline in black unless the focused-debug switch leaves them out.
    void debugHighlightFlag(U8 flag, const ColorF& color);
    void debugDrawStrip(const Surface& surface) const;
    void debugDrawOutlines(const ColorF& color) const;
    // The visible surfaces each in the debug colour table's entry that entryOf gives.
    template <class EntryOf> void debugDrawColoured(EntryOf entryOf) const;
    void drawPolygon(U32 mode, const WindingSpan& span) const;
    // The textured views (interiorDebugTextured.cpp): light maps, base textures (tinted by
    // texture size), hidden surfaces and the translucency view.
    void debugDrawLightMaps(S32 instanceLightMapHandle) const;
    // How the base-texture views colour their textures: not at all, by the current colour,
    // or by each texture's size.
    enum class DebugTint { Replace, Modulate, BySize };
    // The visible surfaces that keep passes textured with their materials' textures.
    void debugDrawBaseTextures(MaterialList* materials, bool (*keep)(const Surface&),
                               DebugTint tint) const;
    void debugDrawTexturedStrip(const Surface& surface, const TexGenPlanes& planes) const;
    void debugDrawHiddenSurfaces() const;
    void debugDrawVehicleHiddenSurfaces() const;
    void debugDrawTranslucency(MaterialList* materials) const;
    // The structure views (interiorDebugStructure.cpp): zones from firstZone coloured from
    // the table, the visible outlines with their normals, and the collision hulls.
    void debugDrawZones(U32 firstZone, const U8 (*colors)[3]) const;
    void debugDrawNormals() const;
    void debugDrawHulls() const;
    // Points of an outline (indices into points) as one primitive.
    void drawOutline(U32 mode, const U32* outline, U32 count) const;
    void renderVertexLit(bool alarm, MaterialList* materials, const Vector<ColorI>& colors,
                         bool fogged);
    void renderLightMapped(bool alarm, MaterialList* materials, S32 instanceLightMapHandle,
                           bool fogged);
    // The common loop of both passes; step binds textures and fills pass-specific words.
    template <class SurfaceStep>
    void drawVisibleSurfaces(MaterialList* materials, SurfaceStep step);

    void buildZonePlanes();
    void buildTerminalZones();
    void buildSurfaceZones();

    // The plane reference of a surface reference (bit 31: a hidden surface).
    U16 surfacePlaneRef(U32 reference) const;
    template <class Leaf, class Terminal> void walkBox(Leaf leaf, Terminal terminal) const;
    void fillRayHit(U32 solidLeaf, U16 entryPlane, const Point3F& a, const Point3F& b,
                    RayHitInfo* hit) const;
    bool outlineContains(U32 surfaceIndex, const Point3F& point) const;
    void advanceHullSearchTag();
    void emitHullSurfaces(AbstractPolyList* list, const ConvexHull& hull) const;
};
