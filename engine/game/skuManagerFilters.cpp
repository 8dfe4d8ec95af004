// The catalogue manager's list queries: the members by drawer, type and gender, the filters
// over sku lists, the sort by member order and the avatars that wear given items. A filter
// drops numbers without item silently and keeps the order of its input.
#include "game/skuManager.h"

#include "console/callStack.h"
#include "console/consoleFunctions.h"
#include "console/sim.h"
#include "console/stringStack.h"
#include "core/log.h"
#include "core/stringSplit.h"
#include "core/stringTable.h"
#include "game/avatarFacts.h"
#include "game/skuItem.h"
#include "platform/platformString.h"

#include <algorithm>

namespace {

// Answers script queries over the catalogue, with sku lists passed in and out as space-separated
// text. skuList splits the text into numbers, a template applies the method's predicate, and
// skuListText joins the survivors. keptMembers walks the whole catalogue, keptItems looks up the
// listed numbers and passes on the items found, keptNumbers judges the bare numbers, and
// passingPlayers reads its list as object ids. Names from script are interned before they are
// compared, so the predicates compare pointers and case does not matter.
Vector<S32> skuList(const char* text) {
    Vector<S32> skus;
    explodeStringToVector(skus, text, ' ');
    return skus;
}

// The listed items that keep accepts, as a sku list.
template <class Keep> const char* keptItems(const SkuManager* manager, const char* list,
                                            Keep keep) {
    // Numbers without an item are gone after this lookup, so keep can rely on a real item. A
    // number listed twice stays twice.
    Vector<SkuItem*> items;
    manager->itemsForSkus(skuList(list), items);
    Vector<S32> kept;
    // Sized for the case that everything passes, then cut to count once the loop is done.
    kept.setSize(items.size());
    U32 count = 0;
    for (const SkuItem* item : items) {
        if (keep(*item)) {
            kept[count++] = item->mSkuNumber;
        }
    }
    kept.setSize(count);
    return SkuManager::skuListText(kept);
}

// The listed numbers that keep accepts, items or not.
template <class Keep> const char* keptNumbers(const char* list, Keep keep) {
    // Filtered in place: count never runs ahead of the element being read, so no unread number is
    // overwritten.
    Vector<S32> kept = skuList(list);
    U32 count = 0;
    for (S32 sku : kept) {
        if (keep(sku)) {
            kept[count++] = sku;
        }
    }
    kept.setSize(count);
    return SkuManager::skuListText(kept);
}

// The members that keep accepts, in member order.
template <class Keep> const char* keptMembers(const SkuManager* manager, Keep keep) {
    Vector<S32> kept;
    kept.setSize(manager->size());
    U32 count = 0;
    for (U32 i = 0; i < manager->size(); ++i) {
        const SkuItem* item = manager->memberAt(i);
        if (keep(*item)) {
            kept[count++] = item->mSkuNumber;
        }
    }
    kept.setSize(count);
    return SkuManager::skuListText(kept);
}

// The ids of the listed avatars whose worn items pass, in the reverse of the list's order.
template <class Pass> const char* passingPlayers(const char* ids, Pass pass) {
    // The result size is not known to the caller, so ids are appended as they pass.
    Vector<S32> passed;
    const Vector<S32> list = skuList(ids);
    // The index is unsigned, so the test compares before it decrements; the body sees size - 1
    // down to 0, and an empty list is skipped.
    for (U32 i = list.size(); i-- > 0;) {
        // An id that names no object, or an object that is not a player, is dropped without a
        // message.
        SimObject* object = Sim::lookupObjectById(SimObjectId(list[i]));
        const AvatarFacts* avatar =
            object && object->isClassPlayer() ? dynamic_cast<const AvatarFacts*>(object) : nullptr;
        if (avatar && pass(*avatar)) {
            passed.pushBack(list[i]);
        }
    }
    return SkuManager::skuListText(passed);
}

} // namespace

ConsoleMethod(SkuManager, getSkus, const char*, 2, 2, "") {
    return keptMembers(object, [](const SkuItem&) { return true; });
}

ConsoleMethod(SkuManager, getSkusDrwr, const char*, 3, 3, "") {
    // Interning gives the same pointer as the one stored in the item for equal names, which is
    // what lets the predicate use ==.
    StringTableEntry drawer = internString(argv[2]);
    return keptMembers(object, [&](const SkuItem& item) { return item.mDrwrName == drawer; });
}

ConsoleMethod(SkuManager, getSkusType, const char*, 3, 3, "") {
    StringTableEntry type = internString(argv[2]);
    return keptMembers(object, [&](const SkuItem& item) { return item.mSkuType == type; });
}

ConsoleMethod(SkuManager, getSkusGender, const char*, 3, 4, "") {
    // Only "f" and "m" are accepted, in either case; anything else, "n" included, logs an error
    // with the script call stack and returns an empty list.
    if (stringCompareNoCase(argv[2], "f") != 0 && stringCompareNoCase(argv[2], "m") != 0) {
        Con::logError("getSkusGender() - invalid gender: \"%s\" %s", argv[2],
                      Con::getCallStackString(-1, nullptr, 0));
        return "";
    }
    StringTableEntry gender = internString(argv[2]);
    StringTableEntry neutral = internString("n");
    // Neutral items are included unless the optional argument is given and false: "f" alone yields
    // items marked f and n, "f" with false yields f only. Items with an empty gender are left out
    // both ways.
    const bool withNeutral = argc < 4 || stringToBool(argv[3]);
    return keptMembers(object, [&](const SkuItem& item) {
        return item.mGender == gender || (withNeutral && item.mGender == neutral);
    });
}

// The distinct drawers of the listed items, collected from the last item to the first.
ConsoleMethod(SkuManager, getSkuDrwrs, const char*, 3, 3, "") {
    Vector<SkuItem*> items;
    object->itemsForSkus(skuList(argv[2]), items);
    Vector<StringTableEntry> drawers;
    // Starts at 1 for the terminator and grows by each name and a separator, so "hat" and "shoe"
    // reserve 1 + 4 + 5 = 10 bytes.
    U32 size = 1;
    // Walking backwards decides the order of the result: items in drawers hat, hat, shoe give
    // "shoe hat".
    for (U32 i = items.size(); i-- > 0;) {
        if (!drawers.contains(items[i]->mDrwrName)) {
            drawers.pushBack(items[i]->mDrwrName);
            size += stringLength(items[i]->mDrwrName) + 1;
        }
    }
    char* text = Con::allocReturnString(size);
    U32 length = 0;
    // Keeps the result a valid empty string when no listed number has an item.
    text[0] = '\0';
    for (U32 i = 0; i < drawers.size(); ++i) {
        const S32 written =
            formatBuffer(text + length, size - length, "%s%s", i ? " " : "", drawers[i]);
        length += written > 0 ? U32(written) : 0;
    }
    return text;
}

ConsoleMethod(SkuManager, filterSkusType, const char*, 4, 4, "") {
    StringTableEntry type = internString(argv[3]);
    return keptItems(object, argv[2], [&](const SkuItem& item) { return item.mSkuType == type; });
}

ConsoleMethod(SkuManager, filterSkusDrwr, const char*, 4, 4, "") {
    StringTableEntry drawer = internString(argv[3]);
    return keptItems(object, argv[2],
                     [&](const SkuItem& item) { return item.mDrwrName == drawer; });
}

ConsoleMethod(SkuManager, filterSkusGender, const char*, 4, 4, "") {
    StringTableEntry gender = internString(argv[3]);
    StringTableEntry neutral = internString("n");
    return keptItems(object, argv[2], [&](const SkuItem& item) {
        // Unlike getSkusGender, this lets items with an empty gender through, always includes
        // neutral ones and does not check the argument.
        return item.mGender == gender || item.mGender == gInternedEmpty || item.mGender == neutral;
    });
}

// Not strict, an item for everyone (mask 0) passes; otherwise the item's mask must equal
// the given one or share a bit with it.
ConsoleMethod(SkuManager, filterSkusRoles, const char*, 4, 5, "") {
    // The mask is read as decimal text, although dumpRow prints masks in hexadecimal.
    const U32 mask = stringToUnsigned(argv[3], nullptr, 10);
    const bool strict = argc > 4 && stringToBool(argv[4]);
    return keptItems(object, argv[2], [&](const SkuItem& item) {
        if (item.mRolesMask == 0 && !strict) {
            return true;
        }
        // Equal nonzero masks share a bit anyway, so the equality decides only for 0 against 0 in
        // strict mode. With a given mask of 6, an item mask of 2 passes (6 & 2 = 2) and 8 fails (6
        // & 8 = 0).
        return item.mRolesMask == mask || (item.mRolesMask & mask) != 0;
    });
}

ConsoleMethod(SkuManager, filterSkusBrand, const char*, 4, 4, "") {
    // "*" accepts every item found, those with an empty brand included; the interned brand is then
    // not consulted.
    const bool any = stringCompare(argv[3], "*") == 0;
    StringTableEntry brand = internString(argv[3]);
    return keptItems(object, argv[2],
                     [&](const SkuItem& item) { return any || item.mBrand == brand; });
}

ConsoleMethod(SkuManager, skusHaveBrands, bool, 4, 4, "") {
    Vector<SkuItem*> items;
    object->itemsForSkus(skuList(argv[2]), items);
    // This comes before the wildcard test, so even "*" gives false when none of the listed numbers
    // has an item.
    if (items.empty()) {
        return false;
    }
    Vector<StringTableEntry> brands;
    explodeStringToStringVector(brands, argv[3], ' ', false);
    // A "*" anywhere among the brands is enough; the items are not looked at further.
    if (brands.contains(internString("*"))) {
        return true;
    }
    return std::any_of(items.begin(), items.end(),
                       [&](const SkuItem* item) { return brands.contains(item->mBrand); });
}

ConsoleMethod(SkuManager, filterSkusForBody, const char*, 3, 3, "") {
    // The numbers go to isBodySku as they are, without the item lookup that keptItems does first.
    return keptNumbers(argv[2], [&](S32 sku) { return object->isBodySku(sku); });
}

ConsoleMethod(SkuManager, filterSkusForClothing, const char*, 3, 3, "") {
    return keptNumbers(argv[2], [&](S32 sku) { return object->isOutfitSku(sku); });
}

ConsoleMethod(SkuManager, filterSkusBornWith, const char*, 4, 4, "") {
    // The flag selects a side rather than switching the filter on: false returns the items that
    // are not born with.
    const bool bornWith = stringToBool(argv[3]);
    return keptItems(object, argv[2],
                     [&](const SkuItem& item) { return item.mBornWith == bornWith; });
}

ConsoleMethod(SkuManager, filterSkusRespekt, const char*, 5, 5, "") {
    const S32 level = stringToInt(argv[3]);
    const Vector<S32> exempt = skuList(argv[4]);
    return keptItems(object, argv[2], [&](const SkuItem& item) {
        // The level is inclusive, and a number on the exempt list passes whatever its level: with
        // level 3 and exempt "20", an item at 3 passes, one at 4 fails, and item 20 passes at 4.
        return item.mRspk <= level || exempt.contains(item.mSkuNumber);
    });
}

ConsoleMethod(SkuManager, filterSkusNonZeroManufactured, const char*, 3, 3, "") {
    // Any nonzero quantity passes, a negative one too.
    return keptItems(object, argv[2], [](const SkuItem& item) { return item.mQtyMfr != 0; });
}

ConsoleMethod(SkuManager, filterSkusWearable, const char*, 4, 4, "") {
    const bool wearable = stringToBool(argv[3]);
    // isWearable is false for a number without an item, so asking for the items that are not
    // wearable also returns numbers the catalogue does not know.
    return keptNumbers(argv[2], [&](S32 sku) { return object->isWearable(sku) == wearable; });
}

ConsoleMethod(SkuManager, filterSkusAuthor, const char*, 4, 4, "") {
    StringTableEntry author = internString(argv[3]);
    return keptItems(object, argv[2], [&](const SkuItem& item) { return item.mAuthor == author; });
}

ConsoleMethod(SkuManager, filterPlayersWithSku, const char*, 4, 4, "") {
    const S32 sku = stringToInt(argv[3]);
    return passingPlayers(argv[2],
                          [&](const AvatarFacts& player) { return player.hasActiveSKU(sku); });
}

ConsoleMethod(SkuManager, filterPlayersWithAllSkus, const char*, 4, 4, "") {
    const Vector<S32> skus = skuList(argv[3]);
    return passingPlayers(argv[2], [&](const AvatarFacts& player) {
        // With an empty sku list all_of is true, so every listed avatar passes.
        return std::all_of(skus.begin(), skus.end(),
                           [&](S32 sku) { return player.hasActiveSKU(sku); });
    });
}

ConsoleMethod(SkuManager, filterPlayersWithAnySkus, const char*, 4, 4, "") {
    const Vector<S32> skus = skuList(argv[3]);
    return passingPlayers(argv[2], [&](const AvatarFacts& player) {
        // With an empty sku list any_of is false, so no avatar passes, the reverse of
        // filterPlayersWithAllSkus.
        return std::any_of(skus.begin(), skus.end(),
                           [&](S32 sku) { return player.hasActiveSKU(sku); });
    });
}

// Ordered by member index (-1, for numbers without item, first); of numbers with one key
// only the last in the input stays.
ConsoleMethod(SkuManager, sortSkusBySkuOrder, const char*, 3, 3, "") {
    struct Keyed {
        S32 key;
        U32 position;
        S32 sku;
    };
    Vector<S32> skus = skuList(argv[2]);
    Vector<Keyed> keyed;
    keyed.setSize(skus.size());
    for (U32 i = 0; i < skus.size(); ++i) {
        // The input position is kept because std::sort is not stable and the tie-break below
        // depends on it.
        keyed[i] = {object->indexOfSku(skus[i]), i, skus[i]};
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        // Among equal keys the later position sorts first, which makes it the one the loop below
        // keeps.
        return a.key != b.key ? a.key < b.key : a.position > b.position;
    });
    U32 count = 0;
    for (U32 i = 0; i < keyed.size(); ++i) {
        // Equal keys are adjacent after the sort, so comparing with the previous entry finds all
        // duplicates. If 10 has index 2, 7 has index 0, and 99 and 98 have no item, "10 7 99 98"
        // becomes "98 7 10": the two unknown numbers share key -1 and only the later stays.
        if (i == 0 || keyed[i].key != keyed[i - 1].key) {
            // Overwriting skus is fine here, as each number was copied into keyed beforehand.
            skus[count++] = keyed[i].sku;
        }
    }
    skus.setSize(count);
    return SkuManager::skuListText(skus);
}

ConsoleMethod(SkuManager, skuListHasDrawer, bool, 4, 4, "") {
    Vector<SkuItem*> items;
    object->itemsForSkus(skuList(argv[2]), items);
    StringTableEntry drawer = internString(argv[3]);
    // A list that is empty or holds only numbers without an item gives false.
    return std::any_of(items.begin(), items.end(),
                       [&](const SkuItem* item) { return item->mDrwrName == drawer; });
}
