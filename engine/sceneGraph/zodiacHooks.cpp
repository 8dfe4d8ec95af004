/*
 * Keeps one process-wide pointer to the installed hooks, null until set.
 */
#include "sceneGraph/zodiacHooks.h"

namespace {

const ZodiacHooks* gZodiacHooks = nullptr;

} // namespace

void setZodiacHooks(const ZodiacHooks* hooks) {
    gZodiacHooks = hooks;
}

const ZodiacHooks* zodiacHooks() {
    return gZodiacHooks;
}
