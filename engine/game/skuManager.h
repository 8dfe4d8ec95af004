// SkuManager: the catalogue manager, registered as "SkuManager".
#pragma once

#include "core/vector.h"
#include "platform/types.h"

class SkuManager {
public:
    // The one manager (game start) and its deletion (exit).
    static void create();
    static void destroy();

    // The sku numbers as text separated by single spaces, in a script return buffer.
    static const char* skuListText(const Vector<S32>& skus);
};
