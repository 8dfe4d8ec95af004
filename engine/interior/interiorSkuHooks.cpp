/*
 * Keeps the one installed hook table as a bare pointer, null until set.
 */
#include "interior/interiorSkuHooks.h"

namespace {

const InteriorSkuHooks* gInteriorSkuHooks = nullptr;

} // namespace

void setInteriorSkuHooks(const InteriorSkuHooks* hooks) {
    gInteriorSkuHooks = hooks;
}

const InteriorSkuHooks* interiorSkuHooks() {
    return gInteriorSkuHooks;
}
