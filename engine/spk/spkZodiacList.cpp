#include "spk/spkZodiacList.h"

#include "sceneGraph/zodiacHooks.h"

namespace {

const ZodiacHooks gHooks = {&spkZodiacList::renderOnInterior,   &spkZodiacList::updateAngles,
                            &spkZodiacList::renderPolys,        &spkZodiacList::terrainCount,
                            &spkZodiacList::clipToTerrainBlock, &spkZodiacList::reservePolys,
                            &spkZodiacList::addTriangle};

} // namespace

void spkZodiacList::renderOnInterior(SceneObject*, const Matrix44F&, const Point3F&, const Box3F&,
                                     const Interior*) {
    // No zodiac is ever listed yet: nothing to draw.
}

void spkZodiacList::updateAngles(const Matrix44F&) {
    // No zodiac is ever listed yet: no angle to update.
}

void spkZodiacList::renderPolys() {
    // No zodiac triangle is ever gathered yet.
}

U32 spkZodiacList::terrainCount() {
    return 0; // no zodiac is ever listed yet
}

void spkZodiacList::clipToTerrainBlock(S32, S32, S32, ZodiacMask&) {
    // With no zodiac listed the terrain passes no bit to clear.
}

void spkZodiacList::reservePolys(U32) {
    // No zodiac triangle is ever gathered yet: nothing to make room for.
}

void spkZodiacList::addTriangle(const Point3F&, const Point3F&, const Point3F&, U32) {
    // No zodiac triangle is ever gathered yet.
}

void spkZodiacList::clear() {
    // No zodiac is ever listed yet: nothing to empty.
}

void spkZodiacList::installHooks() {
    setZodiacHooks(&gHooks);
}

void spkZodiacList::removeHooks() {
    setZodiacHooks(nullptr);
}
