// spkZodiacList: this frame's zodiac ground decals, one list for the terrain and one for the
// interiors, and the terrain's polygons under them. Client main thread only; the game's step
// empties the lists before time advances, effects and residues refill them while they advance,
// and the terrain and interior renderers draw them.
#pragma once

#include "math/mBox.h"
#include "math/mColor.h"
#include "math/mMatrix.h"
#include "math/mPoint.h"
#include "platform/types.h"

class Interior;
class SceneObject;
class TextureHandle;
struct ZodiacMask;

// The flag word of a zodiac, as its datablock computes it.
namespace spkZodiacFlags {
constexpr U32 BlendMask = 0x3; // 0 normal, 1 additive, 2 subtractive
constexpr U32 BlendNormal = 0;
constexpr U32 BlendAdditive = 1;
constexpr U32 BlendSubtractive = 2;
constexpr U32 showOnTerrain = 0x04;
constexpr U32 showOnInteriors = 0x08;
constexpr U32 trackOrientConstraint = 0x40;
constexpr U32 scaleVerticalRange = 0x80;
constexpr U32 interiorIgnoreVertical = 0x100;
constexpr U32 interiorHorizontalOnly = 0x200;
constexpr U32 interiorIgnoreBackfaces = 0x400;
constexpr U32 interiorIgnoreOpaque = 0x800;
constexpr U32 interiorIgnoreTransparent = 0x1000;
constexpr U32 InteriorFilters = 0x1F00;
} // namespace spkZodiacFlags

struct spkZodiacEntry {
    Point3F centre;
    F32 radius = 0.0f;
    Point2F verticalRange; // below and above the centre
    ColorI colour;
    F32 angle = 0.0f; // radians
    U32 flags = 0;
    const TextureHandle* texture = nullptr;
    // Terrain list only: under the current terrain block.
    Point3F localCentre;
    F32 cosAngle = 1.0f;
    F32 sinAngle = 0.0f;
};

// One triangle under a terrain zodiac, taken from the scratch block.
struct spkZodiacPoly {
    struct Vertex {
        Point2F texCoord;
        Point3F position;
    };
    ColorI colour;
    Vertex vertices[3];
    U32 flags = 0;
    const TextureHandle* texture = nullptr;
    spkZodiacPoly* next = nullptr;
};

class spkZodiacList {
public:
    static constexpr U32 MaxPerList = 256;

    // Lists the zodiac on the terrain and on interiors as its flags ask, while each list
    // has room; the texture must outlive the frame.
    static void add(const Point3F& centre, F32 radius, const Point2F& verticalRange,
                    const ColorF& colour, F32 angleDegrees, const TextureHandle* texture,
                    U32 flags);
    // Empties this frame's lists before the effects refill them.
    static void clear();

    // The terrain renderer's feed: the terrain list under a block's world-to-object
    // transform, the bits of zodiacs that miss a square, room for a batch's triangles and one
    // triangle of a zodiac, then the triangles drawn once after the terrain.
    static void updateAngles(const Matrix44F& blockWorldToObject);
    static U32 terrainCount();
    static void clipToTerrainBlock(F32 x, F32 y, F32 size, ZodiacMask& mask);
    static void reservePolys(U32 count);
    static void addTriangle(const Point3F& a, const Point3F& b, const Point3F& c, U32 zodiac);
    static void renderPolys();

    // Draws this frame's interior zodiacs onto one detail level of a placed interior.
    static void renderOnInterior(SceneObject* interior, const Matrix44F& worldToObject,
                                 const Point3F& scale, const Box3F& objectBox,
                                 const Interior* level);
    // Draws one zodiac on the listed surfaces: centre in object space, total angle in
    // radians, scale the instance's x scale.
    static void renderInteriorZodiac(const Interior& level, const U32* surfaceList, U32 count,
                                     const spkZodiacEntry& zodiac, const Point3F& centre,
                                     F32 angle, F32 scale);

    static U32 interiorCount();
    static const spkZodiacEntry& terrainEntry(U32 index);
    static const spkZodiacEntry& interiorEntry(U32 index);
    // The chain of terrain polygons gathered since the angles were last updated.
    static const spkZodiacPoly* firstPoly();

    // Heading of a world-to-object transform about z, in 0..2 pi.
    static F32 heading(const Matrix44F& worldToObject);
    // Binds a zodiac's texture (its reduced copy while small textures are used), noted as
    // in view for delayed loading.
    static void bindTexture(const TextureHandle* texture);

    // Installs and removes the renderers' hooks.
    static void installHooks();
    static void removeHooks();
};
