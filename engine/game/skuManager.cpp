// Creation and deletion of the catalogue manager, and its sku list text.
#include "game/skuManager.h"

#include "console/stringStack.h"
#include "core/log.h"
#include "platform/platformString.h"

namespace {

// "-2147483648" and a separator.
constexpr U32 MaxSkuTextLength = 12;

} // namespace

void SkuManager::create() {
    Con::logDebugIn(Con::LogSystem::Initialization, "SkuManager::create");
}

void SkuManager::destroy() {
    Con::logDebugIn(Con::LogSystem::Initialization, "SkuManager::destroy");
}

const char* SkuManager::skuListText(const Vector<S32>& skus) {
    const U32 size = skus.size() * MaxSkuTextLength + 1;
    char* text = Con::allocReturnString(size);
    U32 length = 0;
    text[0] = '\0';
    for (U32 i = 0; i < skus.size(); ++i) {
        const S32 written = formatBuffer(text + length, size - length, i ? " %d" : "%d", skus[i]);
        length += written > 0 ? U32(written) : 0;
    }
    return text;
}
