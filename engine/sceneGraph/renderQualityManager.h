// RenderQualityManager: level-of-detail preferences and the frame-rate measurement.
#pragma once

class RenderQualityManager {
public:
    // The one manager (game start) and its deletion (exit).
    static void create();
    static void destroy();
};
