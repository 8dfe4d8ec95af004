// The interior zodiacs: each listed zodiac whose box reaches a placed interior is drawn on the
// interior's surfaces inside the box, through that zodiac's surface filters.
#include "spk/spkZodiacList.h"

#include "dgl/textureHandle.h"
#include "interior/interior.h"
#include "interior/interiorGL.h"
#include "interior/interiorScratch.h"
#include "platform/glCapabilities.h"
#include "platform/glEntryTable.h"

#include <cmath>

namespace {

// Draws the frame's interior zodiacs as decals over an interior's own surfaces. For each list
// entry, renderOnInterior moves the centre into the interior's unscaled object space, builds a box
// around it and asks the detail level which surfaces the box meets. renderInteriorZodiac then
// redraws those surfaces with the zodiac's texture projected along the object's z axis, after
// surfaceAlphaFactor has rejected or dimmed them. The blend, depth and offset state it sets is put
// back when the zodiac is done.
constexpr F32 TranslucentAlphaFactor = 0.3f;

void setInteriorBlend(U32 blend) {
    if (blend == spkZodiacFlags::BlendAdditive) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    } else if (blend == spkZodiacFlags::BlendSubtractive) {
        // Darkens what is already drawn by the source colour. Source alpha plays no part in this
        // function, so the surface factor can skip a surface here but not dim it.
        glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
    } else {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
}

// The alpha factor the zodiac gets on a surface, 0 when its filters skip the surface.
F32 surfaceAlphaFactor(const Interior& level, const Interior::Surface& surface, U32 flags,
                       const Point3F& centre) {
    const bool translucent = (surface.surfaceFlags & Interior::FlagTranslucent) != 0;
    // With no filter bit set the plane is not looked up at all; translucency alone sets the
    // strength.
    if (!(flags & spkZodiacFlags::InteriorFilters)) {
        return translucent ? TranslucentAlphaFactor : 1.0f;
    }
    if (translucent && (flags & spkZodiacFlags::interiorIgnoreTransparent)) {
        return 0.0f;
    }
    if (!translucent && (flags & spkZodiacFlags::interiorIgnoreOpaque)) {
        return 0.0f;
    }
    const Plane3F& plane = level.planes[surface.planeRef & Interior::PlaneIndexMask];
    // An exact test: a floor or ceiling passes, the slightest slope does not.
    const bool level2D = plane.x == 0.0f && plane.y == 0.0f;
    // This filter wins over interiorIgnoreVertical, which would have nothing left to reject, since
    // a vertical surface is not level.
    if (flags & spkZodiacFlags::interiorHorizontalOnly) {
        if (!level2D) {
            return 0.0f;
        }
    } else if ((flags & spkZodiacFlags::interiorIgnoreVertical) && !level2D && plane.z == 0.0f) {
        return 0.0f;
    }
    if ((flags & spkZodiacFlags::interiorIgnoreBackfaces) && plane.classifyPoint(centre) < 0) {
        return 0.0f;
    }
    return translucent ? TranslucentAlphaFactor : 1.0f;
}

} // namespace

void spkZodiacList::renderOnInterior(SceneObject*, const Matrix44F& worldToObject,
                                     const Point3F& scale, const Box3F& objectBox,
                                     const Interior* level) {
    if (!level || interiorCount() == 0) {
        return;
    }
    // The interior's own turn is added to each zodiac's angle, so the decal keeps its world
    // orientation on a rotated interior.
    const F32 turn = heading(worldToObject);
    const bool scaled = scale.x != 1.0f || scale.y != 1.0f || scale.z != 1.0f;
    for (U32 i = 0; i < interiorCount(); ++i) {
        const spkZodiacEntry& entry = interiorEntry(i);
        Point3F c;
        worldToObject.transformPointTo(entry.centre, c);
        // The transform leaves the instance's scale in place, while the level's points are
        // unscaled, so it is divided out here.
        if (scaled) {
            c.set(c.x / scale.x, c.y / scale.y, c.z / scale.z);
        }
        const F32 h = entry.radius / scale.x;
        Box3F box;
        box.min.set(c.x - h, c.y - h, c.z - entry.verticalRange.x);
        box.max.set(c.x + h, c.y + h, c.z + entry.verticalRange.y);
        if (!box.overlapsBox(objectBox)) {
            continue;
        }
        // The level is the same for every entry, so there is nothing to gain from trying the next
        // one.
        if (level->surfaces.empty()) {
            return;
        }
        // The query appends each surface it finds once.
        ScratchArray<U32> found(U32(level->surfaces.size()));
        U32 count = 0;
        if (level->surfacesInBox(box, found.data(), count)) {
            renderInteriorZodiac(*level, found.data(), count, entry, c, entry.angle + turn,
                                 scale.x);
        }
    }
}

void spkZodiacList::renderInteriorZodiac(const Interior& level, const U32* surfaceList,
                                         U32 count, const spkZodiacEntry& zodiac,
                                         const Point3F& centre, F32 angle, F32 scale) {
    // Turns texturing off on the second unit, so that it adds nothing to the decal, and leaves the
    // first unit active for the calls below.
    if (gGLCapabilities.multitextureSupported && !gGLCapabilities.disableARBMultitexture) {
        glActiveTextureARB(GL_TEXTURE1_ARB);
        glDisable(GL_TEXTURE_2D);
        glActiveTextureARB(GL_TEXTURE0_ARB);
    }
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_BLEND);
    // The decal lies on surfaces already drawn, so it leaves the depth buffer alone; the polygon
    // offset below pulls it towards the viewer so that it does not flicker against them.
    glDepthMask(GL_FALSE);
    setInteriorBlend(zodiac.flags & spkZodiacFlags::BlendMask);
    bindTexture(zodiac.texture);
    glEnable(InteriorGL::PolygonOffsetFill);
    glPolygonOffset(-1.0f, -1.0f);
    const F32 cosA = std::cos(angle);
    const F32 sinA = std::sin(angle);
    // Turns object units into fractions of the radius. With radius 6 and scale 2 it is 1/3, so a
    // point 3 object units from the centre lands at 1, the disc's edge.
    const F32 reach = scale / zodiac.radius;
    for (U32 i = 0; i < count; ++i) {
        if (surfaceList[i] >= level.surfaces.size()) {
            continue;
        }
        const Interior::Surface& surface = level.surfaces[surfaceList[i]];
        const F32 factor = surfaceAlphaFactor(level, surface, zodiac.flags, centre);
        if (factor == 0.0f) {
            continue;
        }
        // Adding 0.5 rounds to the nearest byte: alpha 200 on a translucent surface gives 60.
        glColor4ub(zodiac.colour.red, zodiac.colour.green, zodiac.colour.blue,
                   U8(F32(zodiac.colour.alpha) * factor + 0.5f));
        glBegin(GL_TRIANGLE_STRIP);
        // The whole surface is drawn, not just the part inside the box, so texture coordinates can
        // run outside 0..1. The winding is already in strip order.
        for (U32 k = 0; k < surface.windingCount; ++k) {
            const Point3F& p = level.points[level.windings[surface.windingStart + k]].point;
            const F32 dx = (p.x - centre.x) * reach;
            const F32 dy = (p.y - centre.y) * reach;
            glTexCoord2f((cosA * dx - sinA * dy + 1.0f) / 2.0f,
                         1.0f - (sinA * dx + cosA * dy + 1.0f) / 2.0f);
            glVertex3f(p.x, p.y, p.z);
        }
        glEnd();
    }
    glDepthMask(GL_TRUE);
    glDisable(InteriorGL::PolygonOffsetFill);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
}
