// Frame-rate independent fading for animated objects, measured by the main loop's average
// real frame time.
#pragma once

#include "platform/types.h"

// base raised to (average real frame time / periodSeconds): what a value that falls to
// base in one period keeps over one frame; 0 when periodSeconds is not above 0. -1 when
// fewer than minFrames frames passed since the frame count held in stamp (a null stamp
// holds 0); otherwise the current frame count is stored in stamp.
F32 frameDecayFactor(F32 base, F32 periodSeconds, U32 minFrames, U32* stamp);
