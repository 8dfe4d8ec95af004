// SkuManager: the one catalogue of the process, registered as "SkuManager". It owns every
// SkuItem and keeps, besides its member list:
//   - the sku table: for each sku number 0..131071 the member index of its item, or -1;
//   - the texture map: which sku number owns each texture name;
//   - the wardrobe's lists: body, outfit and optional drawers, wearable sku types and the
//     known mesh names.
// A member's index is its position in the member list; the table and the item keep it, and
// a member that leaves shifts those after it down by one, in both. Names are interned
// without regard to case, so every name comparison here ignores case.
#pragma once

#include "console/simGroup.h"
#include "core/vector.h"
#include "platform/types.h"

#include <map>

class SkuItem;

class SkuManager : public SimGroup {
public:
    DECLARE_CONOBJECT(SkuManager, SimGroup);

    static constexpr S32 SkuTableSize = 131072;
    static constexpr U32 MaxMembers = 65536;

    SkuManager();

    // The one manager, created and registered as "SkuManager" when missing.
    static SkuManager* instance();
    // Game start: the manager, and the shapes' known-mesh-name test.
    static void create();
    // Exit, right after the script "onExit": unregisters and deletes the manager and so
    // its items.
    static void destroyInstance();

    void onRemove() override;
    // Every way of adding admits SkuItems only, within the limits, one per sku number.
    void addObject(SimObject* object) override;
    void dropObject(SimObject* object) override;
    void appendObjectLast(SimObject* object) override;
    void addObject(SimObject* object, const char* name) override;
    void addObject(SimObject* object, SimObjectId id) override;

    // ---- Operations added by the manager, in their fixed order ----
    // The object as an item, or null (logged) for null and for other classes.
    virtual SkuItem* acceptObject(SimObject* object);
    // Admits the item within the limits, unless its number has an item already.
    virtual void addObject(SkuItem* item);

    // ---- Lookups ----
    // -1 outside 0..131071 and for numbers without item.
    S32 indexOfSku(S32 sku) const;
    SkuItem* findBySkuNumber(S32 sku) const;
    // -1 outside 0..count-1.
    S32 skuNumberAt(S32 index) const;
    // Numbers 1..131071 with an item; 0 never is.
    bool isValidSku(S32 sku) const;
    SkuItem* memberAt(U32 index) const;
    // The items of the numbers that have one, in list order.
    void itemsForSkus(const Vector<S32>& skus, Vector<SkuItem*>& items) const;

    // Each text read as a decimal integer, in order (a text that is no number reads as 0).
    static Vector<S32> textListToInts(const Vector<const char*>& texts);
    // The numbers as text separated by single spaces, in a script return buffer.
    static const char* skuListText(const Vector<S32>& skus);
    static const char* skuListText(const Vector<SkuItem*>& items);

    // Each layer sku replaces the background entries of its drawer, or is appended when
    // none has it. Returns the number of entries replaced.
    S32 overlaySkus(Vector<S32>& background, const Vector<S32>& layer) const;
    // The (first, second) pairs of a whose first number is above 0 and that match no pair of
    // b, appended to out. Pairs match on the numbers the flags select; with no flag none do.
    static void diffSkuPairs(const Vector<S32>& a, const Vector<S32>& b, Vector<S32>& out,
                             bool compareFirst, bool compareSecond);

    // ---- The wardrobe ----
    bool isBodySku(S32 sku) const;
    bool isOutfitSku(S32 sku) const;
    // False for a number without item.
    bool isWearable(S32 sku) const;
    // Asked by the shape layer for every object name of a shape it sets up, from any thread.
    static bool isKnownMeshName(StringTableEntry name);
    void addKnownMeshName(StringTableEntry name);
    // Each adds the name unless present.
    void addBodyDrawer(StringTableEntry name);
    void addOutfitDrawer(StringTableEntry name);
    void addOptionalDrawer(StringTableEntry name);
    void addWearableSkuType(StringTableEntry type);
    bool isOptionalDrawer(StringTableEntry name) const;
    bool isWearableSkuType(StringTableEntry type) const;

    // ---- Textures ----
    // The item that names a texture last owns it.
    void setTextureOwner(StringTableEntry name, S32 sku);
    // The owning sku number, 0 when none.
    S32 findByTexture(StringTableEntry name) const;
    // "%40s -> %6d" per texture, in name order.
    void dumpTexturesSkuMap() const;

    // The whole catalogue as a table, with column heads every 25 rows.
    void dumpVrn() const;

private:
    struct NameLess {
        bool operator()(StringTableEntry a, StringTableEntry b) const;
    };

    bool isDrawerSku(S32 sku, const Vector<StringTableEntry>& drawers,
                     const char* operation) const;
    // Within the limits, and the number has no item yet (refused silently).
    bool admissible(const SkuItem* item) const;
    // Gives the item the next member index and appends it.
    void enroll(SkuItem* item);
    void renumber(S32 from, S32 to);
    void followReorder() const;

    // Mutable: a lookup may find the members reordered in place and follow them.
    mutable Vector<S32> mSkuTable;
    std::map<StringTableEntry, S32, NameLess> mTextureMap;
    Vector<StringTableEntry> mBodyDrawers;
    Vector<StringTableEntry> mOutfitDrawers;
    Vector<StringTableEntry> mOptionalDrawers;
    Vector<StringTableEntry> mWearableTypes;
    Vector<StringTableEntry> mKnownMeshNames;

    static SkuManager* smInstance;
};
