// TSMaterialList: a shape's material list, each material with its flags and the indices of
// the maps drawn with it; image-file lists expand into one material per frame.
#pragma once

#include "dgl/materialList.h"

class TSMaterialList : public MaterialList {
public:
    // Material flags; scripts see them as "$MaterialFlags::<name>".
    enum Flags : U32 {
        S_Wrap = 0x00000001,
        T_Wrap = 0x00000002,
        Translucent = 0x00000004,
        Additive = 0x00000008,
        Subtractive = 0x00000010,
        SelfIlluminating = 0x00000020,
        NeverEnvMap = 0x00000040,
        NoMipMap = 0x00000080,
        MipMap_ZeroBorder = 0x00000100,
        IflMaterial = 0x08000000,
        IflFrame = 0x10000000,
        DetailMapOnly = 0x20000000,
        BumpMapOnly = 0x40000000,
        ReflectanceMapOnly = 0x80000000,
        // Materials with any of these bits are maps of other materials, not surfaces.
        AuxiliaryMap = DetailMapOnly | BumpMapOnly | ReflectanceMapOnly,
    };

    TSMaterialList() = default;
    // Image-file-list slots of the copy start without a name: a name shown there belongs
    // to a frame of the list copied.
    TSMaterialList(const TSMaterialList& other);
    ~TSMaterialList() override;

    // The material list, then per material its flags, reflectance, bump and detail map
    // indices, detail scale and reflection amount. Image-file-list materials lose their
    // names: their frames carry the textures. False when the stream is not good after it.
    bool read(Stream& stream);

    U32 getFlags(U32 index) const { return flags[index]; }
    void setFlags(U32 index, U32 value) { flags[index] = value; }

    // Appends a material (name copied); a reflectance map of -1 names the new material.
    U32 push(const char* name, U32 materialFlags, S32 reflectanceMap, S32 bumpMap, S32 detailMap,
             F32 detailScale, F32 reflectionAmount);
    // The image-file-list slot destination shows the frame source: it takes the frame's
    // texture and shares its name (the same text, not a copy).
    void mapMaterial(U32 destination, U32 source);

    // Binds the material's texture with the kind its flags ask for: without mip levels,
    // with zero-bordered mip levels, else the kind of shape textures.
    void loadOne(U32 index, const char* baseFolder) override;

    // Forgets the shared names of image-file-list slots, empties the six arrays, then
    // releases the list.
    void release() override;

    Vector<U32> flags;
    Vector<S32> reflectanceMaps;
    Vector<S32> bumpMaps;
    Vector<S32> detailMaps;
    Vector<F32> detailScales;
    Vector<F32> reflectionAmounts;
};
