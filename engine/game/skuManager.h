// SkuManager: the catalogue manager, registered as "SkuManager".
#pragma once

class SkuManager {
public:
    // The one manager (game start) and its deletion (exit).
    static void create();
    static void destroy();
};
