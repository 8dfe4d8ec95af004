// Catalogue-item texture swapping: the sku pairs (base <- active) a placed interior keeps,
// checked and replicated by the server; each client turns the difference from its last list
// into texture swaps on its own materials. Also the skin-name swap and the base lists.
#include "interior/interiorInstance.h"

#include "console/callStack.h"
#include "console/consoleCall.h"
#include "console/stringStack.h"
#include "core/log.h"
#include "dgl/materialList.h"
#include "interior/interiorSkuHooks.h"
#include "platform/platformString.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

namespace {

// The limit counts single numbers, not pairs, so 31 whole pairs fit.
constexpr U32 MaxSkuEntries = 63; // the update carries the count in 6 bits

// Without hooks no sku is known, and setActiveSkus then drops every pair it is given.
bool knownSku(S32 sku) {
    const InteriorSkuHooks* hooks = interiorSkuHooks();
    return hooks && hooks->isKnownSku && hooks->isKnownSku(sku);
}

StringTableEntry firstTexture(S32 sku) {
    const InteriorSkuHooks* hooks = interiorSkuHooks();
    return hooks && hooks->firstTextureOf ? hooks->firstTextureOf(sku) : nullptr;
}

// The pairs of from (base above 0) that keep, by the test, no pair of against.
template <class Matches>
Vector<std::pair<S32, S32>> pairsMissingFrom(const Vector<S32>& from, const Vector<S32>& against,
                                             Matches matches) {
    Vector<std::pair<S32, S32>> out;
    // Steps pair by pair; a lone number at the end is ignored.
    for (size_t i = 0; i + 1 < from.size(); i += 2) {
        if (from[i] <= 0) {
            continue;
        }
        bool found = false;
        for (size_t j = 0; j + 1 < against.size() && !found; j += 2) {
            found = matches(from[i], from[i + 1], against[j], against[j + 1]);
        }
        if (!found) {
            out.pushBack(std::make_pair(from[i], from[i + 1]));
        }
    }
    return out;
}

void cutPictureExtension(std::string& name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) {
        return;
    }
    // Only these endings are cut, in upper or lower case: "base_wall.PNG" becomes "base_wall",
    // while "base_wall.old" keeps its dot and what follows.
    for (const char* known : {".jpg", ".jpeg", ".bmp", ".png"}) {
        if (stringCompareNoCase(name.c_str() + dot, known) == 0) {
            name.erase(dot);
            return;
        }
    }
}

} // namespace

void InteriorInstance::setActiveSkuPairsString(const char* text) {
    if (!text) {
        Con::logErrorIn(Con::LogSystem::Wardrobe, "setActiveSkuPairsString got NULL string.");
        return;
    }
    Vector<S32> skus;
    // Each turn takes the characters up to the next space and then skips the whole run of spaces,
    // so leading or doubled spaces add no entries. "3 11  7 20" gives 3, 11, 7, 20, and an empty
    // text gives an empty list, which removes all pairs.
    for (const char* word = text; *word;) {
        const size_t length = std::strcspn(word, " ");
        if (length > 0) {
            skus.pushBack(stringToInt(std::string(word, length).c_str()));
        }
        word += length;
        word += std::strspn(word, " ");
    }
    setActiveSkus(skus);
}

void InteriorInstance::setActiveSkus(const Vector<S32>& skus) {
    if (skus.size() % 2 != 0) {
        Con::logError("Odd number of skus sent to setActiveSkus()! dropping last. %d %s %s",
                      S32(skus.size()), debugString(), Con::getCallStackString(-1, nullptr, 0));
    }
    // The first pair for a base wins; the map walks the bases in ascending order.
    std::map<S32, S32> byBase;
    for (size_t i = 0; i + 1 < skus.size(); i += 2) {
        // emplace leaves an existing entry alone. The list 7, 20, 3, 11, 7, 30 ends as 3 <- 11 and
        // 7 <- 20, and the second pair for 7 is only logged.
        if (!byBase.emplace(skus[i], skus[i + 1]).second) {
            Con::logErrorIn(Con::LogSystem::Wardrobe,
                            "Duplicate active sku: %d <- %d on InteriorInstance %s", skus[i],
                            skus[i + 1], debugString());
        }
    }
    Vector<S32> pairs;
    for (const auto& [base, active] : byBase) {
        // Both skus of a pair must exist, as either one alone gives no swap. A bad pair is dropped
        // and the others stay.
        if (knownSku(base) && knownSku(active)) {
            pairs.pushBack(base);
            pairs.pushBack(active);
        } else {
            Con::logErrorIn(Con::LogSystem::Wardrobe,
                            "%s - At least one sku doesn't exist: %5d <- %5d  %s", debugString(),
                            base, active, Con::getCallStackString(-1, nullptr, 0));
        }
    }
    if (pairs.size() > MaxSkuEntries) {
        Con::logErrorIn(Con::LogSystem::Wardrobe,
                        "setActiveSKUs: too many SKUs. Max is %d, got %d. Truncating.",
                        S32(MaxSkuEntries), S32(pairs.size()));
        pairs.setSize(MaxSkuEntries);
    }
    // A ghost changes its materials now, by comparing with the list it still holds; the server has
    // no materials and marks the list for sending instead.
    if (isGhost()) {
        applySkuPairs(pairs, mSkuPairs);
    } else {
        markDirty(SkuMask);
    }
    // Must come after applySkuPairs, which needs the old list: stored earlier, the two lists would
    // be equal and no texture would change.
    mSkuPairs = pairs;
}

// Works out the smallest set of swaps between two lists. From 3 <- 11, 7 <- 20 to 3 <- 12, base 7
// is gone and goes back to its own texture, base 3 gets the texture of 12, and an unchanged pair
// would cause no work.
void InteriorInstance::applySkuPairs(const Vector<S32>& pairs, const Vector<S32>& previous) {
    // Reverts compare bases only: a base that merely changes its active sku is not reverted, since
    // its new swap replaces the old one anyway.
    const auto sameBase = [](S32 a, S32, S32 b, S32) { return a == b; };
    const auto samePair = [](S32 a, S32 x, S32 b, S32 y) { return a == b && x == y; };
    const Vector<std::pair<S32, S32>> reverts = pairsMissingFrom(previous, pairs, sameBase);
    const Vector<std::pair<S32, S32>> applies = pairsMissingFrom(pairs, previous, samePair);
    // Original texture -> new texture; a later entry for one original replaces an earlier.
    std::map<StringTableEntry, StringTableEntry> swaps;
    // Reverts are entered before the new swaps, so when two bases share a first texture the new
    // swap wins over the revert.
    for (const auto& [base, active] : reverts) {
        if (!knownSku(base)) {
            continue;
        }
        if (StringTableEntry texture = firstTexture(base)) {
            // Swapping a texture for itself is how the original look is brought back.
            swaps[texture] = texture;
        } else {
            Con::logError("InteriorInstance::applySkuPairs() - textureless sku: %d", base);
        }
    }
    for (const auto& [base, active] : applies) {
        if (!knownSku(base) || !knownSku(active)) {
            continue;
        }
        StringTableEntry from = firstTexture(base);
        StringTableEntry to = firstTexture(active);
        if (!from) {
            Con::logError("InteriorInstance::applySkuPairs() - textureless org sku: %d", base);
        } else if (!to) {
            Con::logError("InteriorInstance::applySkuPairs() - textureless new sku: %d", active);
        } else {
            swaps[from] = to;
        }
    }
    const char* folder = smPreferences.swatchTextureFolder ? smPreferences.swatchTextureFolder : "";
    for (const auto& [original, replacement] : swaps) {
        // No separator is added between folder and name, so the folder setting has to end with its
        // own slash. Reverted textures get the folder in front as well.
        std::string path = std::string(folder) + replacement;
        // Paths are cut to 1023 characters, which leaves room for the end mark in a 1024 byte
        // buffer.
        path.resize(std::min<size_t>(path.size(), 1023));
        setTargetTexture(original, path.c_str());
    }
}

// Derives the texture to replace from the new file's name: everything before the first underscore
// becomes "base". For "skins/red_wall.jpg" the file is "red_wall.jpg" and the original is
// "base_wall". A name without an underscore gets "base" put in front, so "wall.png" replaces
// "basewall". The new texture keeps its full path and extension.
void InteriorInstance::setSkinName(const char* name) {
    const char* slash = std::strrchr(name, '/');
    const std::string file = slash ? slash + 1 : name;
    const size_t underscore = file.find('_');
    std::string original =
        "base" + (underscore == std::string::npos ? file : file.substr(underscore));
    cutPictureExtension(original);
    setTargetTexture(original.c_str(), name);
}

void InteriorInstance::onDownloadReady(const char* localFileName) {
    setSkinName(localFileName);
}

void InteriorInstance::getBaseTextureNames(Vector<StringTableEntry>& names) const {
    // Cleared before the test, so a refused call leaves an empty list and not the caller's old
    // entries.
    names.clear();
    if (!isGhost()) {
        Con::logError("InteriorInstance::getBaseTextureNames: only client objects have "
                      "materials (%s)",
                      const_cast<InteriorInstance*>(this)->debugString());
        return;
    }
    for (const std::unique_ptr<MaterialList>& list : mMaterialLists) {
        for (U32 i = 0; i < list->size(); ++i) {
            const char* material = list->getMaterialName(i);
            if (material && material[0]) {
                // Interned, so the names do not depend on the material list staying alive. A name
                // used by several materials appears once for each.
                names.pushBack(StringTable::global()->intern(material, false));
            }
        }
    }
}

const Vector<S32>& InteriorInstance::getBaseSkuList() {
    // A single -1 marks a cache that has not been filled. Any other content is returned as it is,
    // including an empty list, so an interior without catalogue textures is searched once.
    if (mBaseSkuCache.size() != 1 || mBaseSkuCache[0] != -1) {
        return mBaseSkuCache;
    }
    mBaseSkuCache.clear();
    const InteriorSkuHooks* hooks = interiorSkuHooks();
    for (const std::unique_ptr<MaterialList>& list : mMaterialLists) {
        for (U32 i = 0; i < list->size(); ++i) {
            const char* material = list->getMaterialName(i);
            if (!material || !material[0] || !hooks || !hooks->skuOwningTexture) {
                continue;
            }
            const S32 sku = hooks->skuOwningTexture(StringTable::global()->intern(material, false));
            // Owners are numbers above 0, so the -1 mark can never arise from a search. Two
            // materials of one item add its sku twice.
            if (sku > 0) {
                mBaseSkuCache.pushBack(sku);
            }
        }
    }
    return mBaseSkuCache;
}

// The update's pending sku list, applied once the whole update is read.
void InteriorInstance::cleanDirtyUnpackMasks() {
    Parent::cleanDirtyUnpackMasks();
    if (!(pendingBits() & SkuMask)) {
        return;
    }
    clearPendingBits(SkuMask);
    // The list is copied and the member emptied first, so nothing is left pending when the swaps
    // and the script callback run.
    const Vector<S32> pending = mPendingSkuPairs;
    mPendingSkuPairs.clear();
    setActiveSkus(pending);
    // Called last, so the script already finds the new pairs and textures in place.
    Con::executeObjectMethod(this, 1, "onGotSKUs");
}

// "skuPairs": written through setActiveSkuPairsString, read as the numbers of the list.
bool InteriorInstance::setSkuPairsField(ConsoleObject* object, const char* data) {
    static_cast<InteriorInstance*>(object)->setActiveSkuPairsString(data);
    return false;
}

const char* InteriorInstance::getSkuPairsField(ConsoleObject* object, const char*) {
    return static_cast<InteriorInstance*>(object)->activeSkuPairsText();
}

const char* InteriorInstance::activeSkuPairsText() const {
    return skuListText(mSkuPairs);
}

const char* InteriorInstance::skuListText(const Vector<S32>& skus) {
    std::string text;
    for (size_t i = 0; i < skus.size(); ++i) {
        text += (i ? " " : "") + std::to_string(skus[i]);
    }
    // The local text ends with this function, so it is copied into the console's return buffer,
    // with one byte more for the end mark. An empty list gives an empty text.
    char* out = Con::allocReturnString(U32(text.size() + 1));
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}
