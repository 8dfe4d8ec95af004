// The zodiac lists and the terrain's zodiac polygons: filling, culling per terrain square,
// texture coordinates and the one drawing pass after the terrain.
#include "spk/spkZodiacList.h"

#include "dgl/textureHandle.h"
#include "math/mScalar.h"
#include "platform/glEntryTable.h"
#include "platform/scratchBlock.h"
#include "sceneGraph/zodiacHooks.h"

#include <cmath>
#include <vector>

namespace {

// Keeps the frame's zodiacs and turns those on the terrain into textured triangles. Zodiacs enter
// through add, which copies them into the terrain list, the interior list or both. For the
// terrain, updateAngles must come first: it places the entries in block space and starts an empty
// polygon chain. Squares are then culled against the entries, room is reserved, triangles are
// added, and renderPolys draws the whole chain. This table hands those steps to the renderers; its
// entries are positional and must follow the order of ZodiacHooks.
const ZodiacHooks gHooks = {&spkZodiacList::renderOnInterior,   &spkZodiacList::updateAngles,
                            &spkZodiacList::renderPolys,        &spkZodiacList::terrainCount,
                            &spkZodiacList::clipToTerrainBlock, &spkZodiacList::reservePolys,
                            &spkZodiacList::addTriangle};

// A position in this list is the zodiac's number in the mask bits and in addTriangle, so the list
// must not change between culling and adding triangles.
std::vector<spkZodiacEntry> gTerrainList;
std::vector<spkZodiacEntry> gInteriorList;

// The polygon chain of this terrain frame, and the latest reservation in it.
struct PolyPool {
    // head and tail span all batches of the chain; reserved, capacity and count describe the
    // latest batch alone.
    spkZodiacPoly* head = nullptr;
    spkZodiacPoly* tail = nullptr;
    spkZodiacPoly* reserved = nullptr;
    U32 capacity = 0;
    U32 count = 0;
};
PolyPool gPool;

void addTo(std::vector<spkZodiacEntry>& list, const spkZodiacEntry& entry) {
    if (list.size() < spkZodiacList::MaxPerList) {
        list.push_back(entry);
    }
}

// Distance along one axis from c to the span [start, start + size]; 0 inside it.
F32 spanGap(F32 start, F32 size, F32 c) {
    // For the span from 8 to 16, a centre at 5 gives 3, one at 12 gives 0 and one at 18 gives 2.
    if (start > c) {
        return start - c;
    }
    if (start + size < c) {
        return c - (start + size);
    }
    return 0.0f;
}

void setBlend(U32 blend) {
    switch (blend) {
    case spkZodiacFlags::BlendNormal:
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case spkZodiacFlags::BlendAdditive:
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        break;
    case spkZodiacFlags::BlendSubtractive:
        glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
        break;
    default:
        break; // blend value 3 keeps the previous function
    }
}

} // namespace

F32 spkZodiacList::heading(const Matrix44F& worldToObject) {
    // atan2 gives -pi to pi, so a negative heading needs one full turn added: -pi/2 becomes 3
    // pi/2.
    F32 heading = std::atan2(worldToObject.m[1], worldToObject.m[5]);
    while (heading < 0.0f) {
        heading += Math::TwoPi;
    }
    return heading;
}

void spkZodiacList::bindTexture(const TextureHandle* texture) {
    // Name 0 is GL's default texture, so a zodiac without one does not inherit the texture bound
    // before it.
    if (!texture) {
        glBindTexture(GL_TEXTURE_2D, 0);
        return;
    }
    texture->noteInView();
    glBindTexture(GL_TEXTURE_2D, texture->glName());
}

void spkZodiacList::add(const Point3F& centre, F32 radius, const Point2F& verticalRange,
                        const ColorF& colour, F32 angleDegrees, const TextureHandle* texture,
                        U32 flags) {
    spkZodiacEntry entry;
    entry.centre = centre;
    entry.radius = radius;
    entry.verticalRange = verticalRange;
    // Clamped before the conversion to bytes, so that a channel above 1 ends at full strength. The
    // caller's colour is left as it was.
    ColorF clamped = colour;
    clamped.clampToUnit();
    entry.colour = clamped.toColorI();
    entry.angle = angleDegrees * Math::Pi / 180.0f;
    entry.flags = flags;
    entry.texture = texture;
    if (flags & spkZodiacFlags::showOnTerrain) {
        addTo(gTerrainList, entry);
    }
    if (flags & spkZodiacFlags::showOnInteriors) {
        addTo(gInteriorList, entry);
    }
}

// The polygon chain is not touched here; it lasts until updateAngles starts a new one.
void spkZodiacList::clear() {
    gTerrainList.clear();
    gInteriorList.clear();
}

void spkZodiacList::updateAngles(const Matrix44F& blockWorldToObject) {
    const F32 turn = heading(blockWorldToObject);
    for (spkZodiacEntry& entry : gTerrainList) {
        blockWorldToObject.transformPointTo(entry.centre, entry.localCentre);
        entry.cosAngle = std::cos(turn + entry.angle);
        entry.sinAngle = std::sin(turn + entry.angle);
    }
    // Forgets the chain without freeing it, as its memory belongs to the scratch block. Polygons
    // gathered before this call are no longer drawn.
    gPool = PolyPool();
}

U32 spkZodiacList::terrainCount() {
    return U32(gTerrainList.size());
}

void spkZodiacList::clipToTerrainBlock(F32 x0, F32 y0, F32 size, ZodiacMask& mask) {
    const U32 count = std::min<U32>(U32(gTerrainList.size()), ZodiacMask::Bits);
    for (U32 i = 0; i < count; ++i) {
        // Bits already cleared stay cleared, so a mask can be narrowed again and again from a
        // large square to the smaller ones within it.
        if (!mask.test(i)) {
            continue;
        }
        const spkZodiacEntry& entry = gTerrainList[i];
        const F32 dx = spanGap(x0, size, entry.localCentre.x);
        const F32 dy = spanGap(y0, size, entry.localCentre.y);
        // Measures from the centre to the nearest point of the square, ignoring height. For a
        // square at 8, 8 of size 8 and a centre at 5, 12, the distance is 3, so a radius of 2
        // clears the bit. A circle that just touches the square stays.
        if (std::sqrt(dx * dx + dy * dy) > entry.radius) {
            mask.clear(i);
        }
    }
}

void spkZodiacList::reservePolys(U32 count) {
    // Reset before anything can fail, so that after an empty or refused reservation addTriangle
    // ignores its input instead of writing into the previous batch.
    gPool.capacity = 0;
    gPool.count = 0;
    gPool.reserved = nullptr;
    if (count == 0) {
        return;
    }
    // A full scratch block drops the batch: its zodiac triangles are not drawn this frame.
    auto* polys = reinterpret_cast<spkZodiacPoly*>(ScratchBlock::take(count * sizeof(spkZodiacPoly)));
    if (!polys) {
        return;
    }
    for (U32 i = 0; i < count; ++i) {
        // The scratch memory is raw. Constructing each slot sets its flags to 0, which renderPolys
        // relies on to pass over slots left unfilled.
        new (&polys[i]) spkZodiacPoly();
        polys[i].next = i + 1 < count ? &polys[i + 1] : nullptr;
    }
    // Appends to the earlier batches, so one renderPolys call draws them all. The tail moves only
    // once memory was obtained, which keeps the chain whole after a refused batch.
    if (gPool.tail) {
        gPool.tail->next = polys;
    } else {
        gPool.head = polys;
    }
    gPool.tail = &polys[count - 1];
    gPool.reserved = polys;
    gPool.capacity = count;
}

void spkZodiacList::addTriangle(const Point3F& a, const Point3F& b, const Point3F& c,
                                U32 zodiac) {
    if (!gPool.reserved || gPool.count >= gPool.capacity || zodiac >= gTerrainList.size()) {
        return;
    }
    const spkZodiacEntry& entry = gTerrainList[zodiac];
    spkZodiacPoly& poly = gPool.reserved[gPool.count++];
    poly.colour = entry.colour;
    poly.flags = entry.flags;
    poly.texture = entry.texture;
    const Point3F* corners[3] = {&a, &b, &c};
    for (U32 k = 0; k < 3; ++k) {
        const Point3F& p = *corners[k];
        // Offsets become fractions of the radius, are rotated, and are mapped from -1..1 to 0..1
        // with v flipped. With centre 10, 10, radius 4 and no turn, a corner at 12, 10 gets
        // texture coordinates 0.75, 0.5.
        const F32 dx = (p.x - entry.localCentre.x) / entry.radius;
        const F32 dy = (p.y - entry.localCentre.y) / entry.radius;
        poly.vertices[k].position = p;
        poly.vertices[k].texCoord.x = (entry.cosAngle * dx - entry.sinAngle * dy + 1.0f) / 2.0f;
        poly.vertices[k].texCoord.y =
            1.0f - (entry.sinAngle * dx + entry.cosAngle * dy + 1.0f) / 2.0f;
    }
}

void spkZodiacList::renderPolys() {
    if (!gPool.head) {
        return;
    }
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_BLEND);
    const spkZodiacPoly* previous = nullptr;
    for (const spkZodiacPoly* poly = gPool.head; poly; poly = poly->next) {
        // Every terrain zodiac shows on the terrain, so flags 0 marks a reserved slot that no
        // triangle filled.
        if (poly->flags == 0) {
            continue;
        }
        const U32 blend = poly->flags & spkZodiacFlags::BlendMask;
        // GL allows no texture or blend change between glBegin and glEnd, so a new group starts
        // when either differs from the last drawn polygon. Colour may change inside a group.
        if (!previous || previous->texture != poly->texture ||
            (previous->flags & spkZodiacFlags::BlendMask) != blend) {
            if (previous) {
                glEnd();
            }
            setBlend(blend);
            bindTexture(poly->texture);
            glBegin(GL_TRIANGLES);
        }
        glColor4ub(poly->colour.red, poly->colour.green, poly->colour.blue, poly->colour.alpha);
        for (const spkZodiacPoly::Vertex& v : poly->vertices) {
            glTexCoord2f(v.texCoord.x, v.texCoord.y);
            glVertex3f(v.position.x, v.position.y, v.position.z);
        }
        previous = poly;
    }
    if (previous) {
        glEnd();
    }
    glBlendFunc(GL_ONE, GL_ZERO);
    glDisable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glDisable(GL_BLEND);
}

U32 spkZodiacList::interiorCount() {
    return U32(gInteriorList.size());
}

// The index is not checked, and the reference holds only until the list is next filled or cleared.
const spkZodiacEntry& spkZodiacList::terrainEntry(U32 index) {
    return gTerrainList[index];
}

const spkZodiacPoly* spkZodiacList::firstPoly() {
    return gPool.head;
}

const spkZodiacEntry& spkZodiacList::interiorEntry(U32 index) {
    return gInteriorList[index];
}

// The table has static storage, so the pointer stays valid for as long as the hooks are installed.
void spkZodiacList::installHooks() {
    setZodiacHooks(&gHooks);
}

void spkZodiacList::removeHooks() {
    setZodiacHooks(nullptr);
}
