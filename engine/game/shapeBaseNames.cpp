// ShapeBase: the shape name shown over an object, its skins and the skin hash that keys
// its render images.
#include "game/shapeBase.h"

#include "core/stringTable.h"
#include "sim/taggedStringTable.h"
#include "ts/tsShapeInstance.h"

namespace {

// The tag a script text names, one reference taken: none for a text beginning with byte 0
// (or a tagged text whose string is gone), the id of a tagged text, else a new tag.
U32 takeTagOf(TaggedStringTable& table, const char* text) {
    if (!text || !text[0]) {
        return 0;
    }
    if (text[0] == TaggedStringTable::TagMarker) {
        const U32 tag = TaggedStringTable::parseTag(text, false);
        if (!table.isLive(tag)) {
            return 0;
        }
        table.addRef(tag);
        return tag;
    }
    return table.intern(text);
}

} // namespace

void ShapeBase::setShapeName(const char* name) {
    TaggedStringTable* table = TaggedStringTable::get();
    if (!table) {
        return;
    }
    const U32 tag = takeTagOf(*table, name);
    table->release(mShapeNameTag, false);
    mShapeNameTag = tag;
    markDirty(NameMask);
}

void ShapeBase::setSkinName(const char* name) {
    if (!name) {
        return;
    }
    if (isGhost() && mShapeInstance) {
        mShapeInstance->setSkin(name);
        recomputeSkinHash();
        return;
    }
    TaggedStringTable* table = TaggedStringTable::get();
    if (!table) {
        return;
    }
    const U32 tag = takeTagOf(*table, name);
    table->release(mSkinNameTag, false);
    mSkinNameTag = tag;
    const char* skin = table->textOf(tag);
    if (mShapeInstance && skin) {
        mShapeInstance->setSkin(skin);
    }
    recomputeSkinHash();
    if (!isGhost()) {
        markDirty(SkinMask);
    }
}

void ShapeBase::recomputeSkinHash() {
    mSkinHash = 0;
    if (!mShapeInstance) {
        return;
    }
    for (StringTableEntry name : mShapeInstance->getBaseMaterialNames()) {
        mSkinHash ^= stringTableHash(name);
    }
}
