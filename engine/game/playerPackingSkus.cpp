// Player: the worn catalogue items the ghost update carries, kept without duplicates, in
// ascending order and at most 63; clients apply them to their shape.
#include "game/player.h"

#include "console/consoleCall.h"
#include "core/log.h"
#include "game/playerNetState.h"
#include "game/skuManager.h"

#include <set>
#include <string>

namespace {

// The words of the text, cut apart in place at runs of spaces.
Vector<const char*> wordsOf(std::string& text) {
    Vector<const char*> words;
    for (U32 i = 0; i < text.size(); ++i) {
        if (text[i] == ' ') {
            text[i] = '\0';
        } else if (i == 0 || text[i - 1] == '\0') {
            words.pushBack(&text[i]);
        }
    }
    return words;
}

} // namespace

void Player::setActiveSKUs(const Vector<S32>& skus, bool fromNetwork) {
    std::set<S32> collected;
    for (U32 i = skus.size(); i-- > 0;) {
        if (!collected.insert(skus[i]).second) {
            Con::logErrorIn(Con::LogSystem::Wardrobe, "Duplicate active sku: %d on player %s",
                            skus[i], debugString());
        }
    }
    if (collected.size() > PlayerNet::MaxActiveSkus) {
        Con::logErrorIn(Con::LogSystem::Wardrobe,
                        "setActiveSKUs: too many SKUs. Max is %d, got %d. Truncating.",
                        S32(PlayerNet::MaxActiveSkus), S32(collected.size()));
    }
    mActiveSKUs.clear();
    for (S32 sku : collected) {
        if (mActiveSKUs.size() == PlayerNet::MaxActiveSkus) {
            break;
        }
        mActiveSKUs.pushBack(sku);
    }
    if (isGhost()) {
        applySkuList(mActiveSKUs, fromNetwork);
        return;
    }
    markDirty(ActiveSkusMask);
    Con::executeObjectMethod(this, 1, "activeSkusCallback");
}

void Player::setActiveSKUsString(const char* text) {
    if (!text) {
        Con::logErrorIn(Con::LogSystem::Wardrobe, "setActiveSKUsString got NULL string.");
        return;
    }
    if (!text[0]) {
        Con::logWarningIn(Con::LogSystem::Wardrobe, "setActiveSKUsString got empty string.");
    }
    std::string words(text);
    setActiveSKUs(SkuManager::textListToInts(wordsOf(words)), false);
}
