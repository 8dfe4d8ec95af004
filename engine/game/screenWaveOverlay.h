// ScreenWaveOverlay: the full-screen effect while the camera is inside lava. The water
// blocks' two submerge textures are laid over the view at half opacity on a fine grid whose
// texture coordinates ripple with sine waves moving over time.
#pragma once

#include "platform/types.h"

class ScreenWaveOverlay {
public:
    // Draws over the current viewport: the first layer, then the second a wave phase later;
    // an empty texture's layer is left out.
    static void render();

private:
    // The per-draw set-up from the viewport and the simulation clock.
    void update();
    // One horizontal triangle strip of the grid: row `row` of `rowDivisor`, columns 0 to
    // `columnDivisor`.
    void drawStrip(U32 row, U32 rowDivisor, U32 columnDivisor) const;
    void drawLayer() const;

    F32 mAspect = 0.0f;
    F32 mVScale = 0.0f;
    U32 mColumns = 0;
    U32 mRows = 0;
    F32 mFrequency = 0.0f;
    F32 mAmplitude = 0.0f;
    F32 mPhase = 0.0f;
    F32 mDrift = 0.0f;
};
