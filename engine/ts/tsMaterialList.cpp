// TSMaterialList: the stream form, materials added by image-file lists, texture kinds by
// flags, and release.
#include "ts/tsMaterialList.h"

#include "core/stream.h"
#include "platform/platformMemory.h"

namespace {

// Keeps six per-material arrays in step with the names and textures of the base list while
// materials are read, added, copied and released. In a slot flagged IflMaterial, mapMaterial
// stores a name that belongs to a frame, so release drops that pointer before the base list is
// released. The flags therefore decide who owns a name and must be valid as long as the names are.
template <class T> bool readArray(Stream& stream, Vector<T>& array, U32 count) {
    array.setSize(count);
    for (U32 i = 0; i < count; ++i) {
        if (!stream.read(&array[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

TSMaterialList::TSMaterialList(const TSMaterialList& other)
    : MaterialList(other), flags(other.flags), reflectanceMaps(other.reflectanceMaps),
      bumpMaps(other.bumpMaps), detailMaps(other.detailMaps), detailScales(other.detailScales),
      reflectionAmounts(other.reflectionAmounts) {
    for (U32 i = 0; i < names.size() && i < flags.size(); ++i) {
        if (flags[i] & IflMaterial) {
            // The copy's own text is freed now, since release only nulls such a slot and would
            // leak it.
            memoryFree(names[i]);
            names[i] = nullptr;
        }
    }
}

TSMaterialList::~TSMaterialList() {
    // The base destructor cannot reach this override, so the shared names have to be dropped here.
    TSMaterialList::release();
}

bool TSMaterialList::read(Stream& stream) {
    if (!readFrom(stream)) {
        return false;
    }
    const U32 count = size();
    if (!readArray(stream, flags, count)) {
        flags.clear(); // every name is still the list's own, to be freed by release
        return false;
    }
    for (U32 i = 0; i < count; ++i) {
        if (flags[i] & IflMaterial) {
            memoryFree(names[i]);
            names[i] = nullptr;
        }
    }
    // Flags and names already agree at this point, so after a failure here release still treats
    // each name correctly.
    if (!readArray(stream, reflectanceMaps, count) || !readArray(stream, bumpMaps, count) ||
        !readArray(stream, detailMaps, count) || !readArray(stream, detailScales, count) ||
        !readArray(stream, reflectionAmounts, count)) {
        return false;
    }
    return stream.getStatus() == IoStatus::Ok;
}

U32 TSMaterialList::push(const char* name, U32 materialFlags, S32 reflectanceMap, S32 bumpMap,
                         S32 detailMap, F32 detailScale, F32 reflectionAmount) {
    const U32 index = MaterialList::push(name);
    flags.pushBack(materialFlags);
    // With three materials already listed, -1 is stored as 3, the new material's own index.
    reflectanceMaps.pushBack(reflectanceMap == -1 ? S32(index) : reflectanceMap);
    bumpMaps.pushBack(bumpMap);
    detailMaps.pushBack(detailMap);
    detailScales.pushBack(detailScale);
    reflectionAmounts.pushBack(reflectionAmount);
    return index;
}

void TSMaterialList::mapMaterial(U32 destination, U32 source) {
    handles[destination] = handles[source];
    // The old pointer is overwritten without being freed, and destination must carry IflMaterial,
    // or release would leave the shared name to be freed twice.
    names[destination] = names[source];
}

void TSMaterialList::loadOne(U32 index, const char* baseFolder) {
    if (index >= flags.size()) {
        return;
    }
    // NoMipMap wins when both flags are set; the kind must be stored before the base call that
    // loads the texture.
    if (flags[index] & NoMipMap) {
        textureKind = KindBitmap;
    } else if (flags[index] & MipMap_ZeroBorder) {
        textureKind = KindBorderedMips;
    } else {
        textureKind = KindMesh;
    }
    MaterialList::loadOne(index, baseFolder);
}

void TSMaterialList::release() {
    // Has to run before flags is cleared, as only the flags tell shared names from owned ones.
    for (U32 i = 0; i < names.size() && i < flags.size(); ++i) {
        if (flags[i] & IflMaterial) {
            names[i] = nullptr;
        }
    }
    flags.clear();
    reflectanceMaps.clear();
    bumpMaps.clear();
    detailMaps.clear();
    reflectionAmounts.clear();
    detailScales.clear();
    MaterialList::release();
}
