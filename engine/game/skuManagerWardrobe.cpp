// The catalogue manager's wardrobe lists, texture owners, overlays, pair differences and
// the conversions of sku lists between texts and numbers.
#include "game/skuManager.h"

#include "console/callStack.h"
#include "console/stringStack.h"
#include "core/log.h"
#include "game/skuItem.h"
#include "platform/platformString.h"

namespace {

// "-2147483648" and a separator.
constexpr U32 MaxSkuTextLength = 12;

// Wardrobe membership is decided here by looking up a sku's item and searching its drawer name or
// type in lists that scripts fill beforehand. Those lists hold each entry once, since every add
// goes through addUnique. Overlays use the same drawer names to decide which sku replaces which,
// and pair differences work on plain numbers without the catalogue. Sku lists return to scripts
// through skuListText, whose overload for items first reduces them to numbers.
void addUnique(Vector<StringTableEntry>& names, StringTableEntry name) {
    if (!names.contains(name)) {
        names.pushBack(name);
    }
}

} // namespace

bool SkuManager::NameLess::operator()(StringTableEntry a, StringTableEntry b) const {
    // Names that differ only in case compare as equal, so a container ordered by this treats "Hat"
    // and "hat" as one key.
    return stringCompareNoCase(a, b) < 0;
}

Vector<S32> SkuManager::textListToInts(const Vector<const char*>& texts) {
    Vector<S32> values;
    values.setSize(texts.size());
    for (U32 i = 0; i < texts.size(); ++i) {
        values[i] = stringToInt(texts[i]);
    }
    return values;
}

const char* SkuManager::skuListText(const Vector<S32>& skus) {
    // The worst case is reserved up front: two skus get 2 * 12 + 1 = 25 bytes, the last one for
    // the terminator. An empty list still gets one byte and returns "".
    const U32 size = skus.size() * MaxSkuTextLength + 1;
    char* text = Con::allocReturnString(size);
    U32 length = 0;
    text[0] = '\0';
    for (U32 i = 0; i < skus.size(); ++i) {
        const S32 written = formatBuffer(text + length, size - length, "%s%d", i ? " " : "",
                                         skus[i]);
        // A negative result must not reach the unsigned length, where it would wrap and move the
        // next write outside the buffer.
        length += written > 0 ? U32(written) : 0;
    }
    return text;
}

const char* SkuManager::skuListText(const Vector<SkuItem*>& items) {
    Vector<S32> skus;
    skus.setSize(items.size());
    for (U32 i = 0; i < items.size(); ++i) {
        // Items must not be null, as each one is read without a test.
        skus[i] = items[i]->mSkuNumber;
    }
    return skuListText(skus);
}

// ---- Drawers and types ----

void SkuManager::addBodyDrawer(StringTableEntry name) {
    addUnique(mBodyDrawers, name);
}

void SkuManager::addOutfitDrawer(StringTableEntry name) {
    addUnique(mOutfitDrawers, name);
}

void SkuManager::addOptionalDrawer(StringTableEntry name) {
    addUnique(mOptionalDrawers, name);
}

void SkuManager::addWearableSkuType(StringTableEntry type) {
    addUnique(mWearableTypes, type);
}

bool SkuManager::isOptionalDrawer(StringTableEntry name) const {
    return mOptionalDrawers.contains(name);
}

bool SkuManager::isWearableSkuType(StringTableEntry type) const {
    return mWearableTypes.contains(type);
}

bool SkuManager::isDrawerSku(S32 sku, const Vector<StringTableEntry>& drawers,
                             const char* operation) const {
    const SkuItem* item = findBySkuNumber(sku);
    // An unknown sku is logged with the script call stack, so the calling script can be found, and
    // counts as not in the drawers.
    if (!item) {
        Con::logError("unknown sku in %s() - %d %s", operation, sku,
                      Con::getCallStackString(-1, nullptr, 0));
        return false;
    }
    return drawers.contains(item->mDrwrName);
}

bool SkuManager::isBodySku(S32 sku) const {
    return isDrawerSku(sku, mBodyDrawers, "isBodySku");
}

bool SkuManager::isOutfitSku(S32 sku) const {
    return isDrawerSku(sku, mOutfitDrawers, "isOutfitSku");
}

bool SkuManager::isWearable(S32 sku) const {
    const SkuItem* item = findBySkuNumber(sku);
    // Unlike the drawer tests, an unknown sku gives false here without a log entry.
    return item && isWearableSkuType(item->mSkuType);
}

// ---- Textures ----

void SkuManager::setTextureOwner(StringTableEntry name, S32 sku) {
    // A texture has one owner: setting it again replaces the earlier sku.
    mTextureMap[name] = sku;
}

S32 SkuManager::findByTexture(StringTableEntry name) const {
    auto found = mTextureMap.find(name);
    // 0 stands for no owner, so an owner stored as 0 looks the same as none.
    return found == mTextureMap.end() ? 0 : found->second;
}

// ---- Lists ----

S32 SkuManager::overlaySkus(Vector<S32>& background, const Vector<S32>& layer) const {
    S32 replaced = 0;
    // Layer skus are applied in order against the background as changed so far, so of two layer
    // skus in one drawer the later wins. The two vectors must be distinct, because background can
    // grow while layer is being walked.
    for (S32 layerSku : layer) {
        const SkuItem* layerItem = findBySkuNumber(layerSku);
        if (!layerItem) {
            Con::logErrorIn(Con::LogSystem::Wardrobe,
                            "SkuManager::overlaySkus: unknown layer SKU %d", layerSku);
            continue;
        }
        bool placed = false;
        for (S32& entry : background) {
            const SkuItem* entryItem = findBySkuNumber(entry);
            if (!entryItem) {
                Con::logErrorIn(Con::LogSystem::Wardrobe,
                                "SkuManager::overlaySkus: unknown background SKU %d", entry);
                // An unknown background sku stays in the list and is reported again for every
                // known layer sku.
                continue;
            }
            // There is no break after a match, so every background entry in that drawer is
            // replaced and counted.
            if (entryItem->mDrwrName == layerItem->mDrwrName) {
                entry = layerSku;
                ++replaced;
                placed = true;
            }
        }
        if (!placed) {
            background.pushBack(layerSku);
        }
    }
    return replaced;
}

// Both lists are flat pairs, and the pairs of a without a match in b are appended to out, which is
// not cleared first. With a = 5 1 7 2 and b = 5 3, comparing only firsts appends 7 2, while
// comparing both appends 5 1 7 2.
void SkuManager::diffSkuPairs(const Vector<S32>& a, const Vector<S32>& b, Vector<S32>& out,
                              bool compareFirst, bool compareSecond) {
    // Halving drops a last number that has no partner.
    const U32 pairsA = a.size() / 2;
    const U32 pairsB = b.size() / 2;
    for (U32 i = 0; i < pairsA; ++i) {
        const S32 first = a[2 * i];
        const S32 second = a[2 * i + 1];
        if (first <= 0) {
            continue;
        }
        bool matched = false;
        // With both comparisons off the loop never runs, so every pair of a with a positive first
        // number is output.
        for (U32 j = 0; j < pairsB && !matched && (compareFirst || compareSecond); ++j) {
            matched = (!compareFirst || b[2 * j] == first) &&
                      (!compareSecond || b[2 * j + 1] == second);
        }
        if (!matched) {
            out.pushBack(first);
            out.pushBack(second);
        }
    }
}
