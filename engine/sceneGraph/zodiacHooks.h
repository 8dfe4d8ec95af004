// ZodiacHooks: how the renderers below the effects pack reach its zodiac decals. The pack
// installs them at its start and removes them at its shutdown; without them no zodiac is
// drawn.
#pragma once

#include "math/mBox.h"
#include "math/mMatrix.h"
#include "math/mPoint.h"
#include "platform/types.h"

class Interior;
class SceneObject;

// One bit per zodiac of this frame's terrain list, which holds at most 256.
struct ZodiacMask {
    static constexpr U32 Bits = 256;
    U32 words[Bits / 32] = {};

    // Bits 0 to count - 1 set, the rest clear.
    void setFirst(U32 count) {
        for (U32 w = 0; w < Bits / 32; ++w) {
            const U32 from = w * 32;
            words[w] = count >= from + 32 ? 0xFFFFFFFFu
                       : count > from     ? (1u << (count - from)) - 1
                                          : 0u;
        }
    }
    bool any() const {
        for (const U32 word : words) {
            if (word) {
                return true;
            }
        }
        return false;
    }
    bool test(U32 bit) const { return (words[bit / 32] >> (bit % 32)) & 1u; }
    void clear(U32 bit) { words[bit / 32] &= ~(1u << (bit % 32)); }
};

struct ZodiacHooks {
    // Draws this frame's interior zodiacs onto one detail level of a placed interior.
    void (*renderOnInterior)(SceneObject* interior, const Matrix44F& worldToObject,
                             const Point3F& scale, const Box3F& objectBox, const Interior* level);
    // The terrain renderer's: this frame's angles under a block's world-to-object
    // transform, then, once after the terrain, the zodiac triangles gathered.
    void (*updateAngles)(const Matrix44F& blockWorldToObject);
    void (*renderPolys)();
    // The terrain zodiacs of this frame: each terrain tile starts with one bit per zodiac;
    // a block (its square of side `size` from (x, y) in the terrain's object space) clears
    // the bits of zodiacs that miss it; every triangle drawn under a zodiac's bit is added
    // to it after room for the batch's triangles is reserved.
    U32 (*terrainZodiacCount)();
    void (*clipToTerrainBlock)(F32 x, F32 y, F32 size, ZodiacMask& mask);
    void (*reservePolys)(U32 count);
    void (*addTriangle)(const Point3F& a, const Point3F& b, const Point3F& c, U32 zodiac);
};

// Null removes the hooks; the hooks must outlive their installation.
void setZodiacHooks(const ZodiacHooks* hooks);
const ZodiacHooks* zodiacHooks();
