// SkuItem: one catalogue entry (a piece of clothing or body part, a badge, a swatch or a
// token), filled by script and indexed by its sku number in the catalogue manager. It holds
// data only: which meshes of a shape it shows, which textures it owns, who may have it.
#pragma once

#include "console/simObject.h"
#include "console/simObjectPtr.h"
#include "core/vector.h"

class TSShape;
class TSShapeInstance;

class SkuItem : public SimObject {
public:
    DECLARE_CONOBJECT(SkuItem, SimObject);

    // Longer mesh names are cut to this many characters before they are resolved.
    static constexpr U32 MaxMeshNameLength = 127;

    SkuItem();

    bool isClassSkuItem() const override { return true; }
    static void registerFields();

    // The object indices, in the object's shape instance, of the meshes that meshName names:
    // objects of later words first and, within one word, higher indices first. Kept until
    // asked for another object, or for the same object with another shape instance. The
    // catalogue stands below the shapes, so a shape passes its instance along.
    const Vector<S32>& getMeshObjectIndices(SimObject* object, TSShapeInstance* instance);

    // The texture names become the space-separated pieces of the text, and this item owns
    // each of them in the manager's texture map.
    void setTextureNames(const char* text);
    // The texture names joined by single spaces, in a script return buffer.
    const char* joinTextureNames() const;
    const Vector<StringTableEntry>& textureNames() const { return mTextureNames; }

    // Logs the item as one row of the catalogue dump.
    void dumpRow() const;

    // The position among the manager's members, -1 outside the manager.
    S32 managerIndex() const { return mManagerIndex; }
    void setManagerIndex(S32 index) { mManagerIndex = index; }

    S32 mSkuNumber = 0;
    StringTableEntry mSkuType;
    StringTableEntry mMeshName;
    StringTableEntry mDrwrName;
    StringTableEntry mGender;
    StringTableEntry mBrand;
    StringTableEntry mStores;
    S32 mRspk = 0;
    S32 mPrice = 0;
    S32 mQtyMfr = 0;
    bool mBornWith = false;
    StringTableEntry mDescShrt;
    U32 mRolesMask = 0;
    StringTableEntry mAuthor;

private:
    void resolveMeshObjectIndices(const TSShape& shape);

    Vector<StringTableEntry> mTextureNames;
    S32 mManagerIndex = -1;

    // The mesh-index cache and what it was computed for.
    Vector<S32> mMeshObjectIndices;
    SimObjectPtr<SimObject> mMeshObject;
    const TSShapeInstance* mMeshInstance = nullptr;
};
