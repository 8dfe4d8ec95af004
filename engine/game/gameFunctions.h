// The game's general script functions and the helpers behind them.
#pragma once

#include "platform/types.h"

// Screenshot file kinds by the name's extension.
enum class ScreenshotFileType : U32 {
    Other = 1,
    Jpeg = 2,
    Bmp = 3,
    Png = 4,
};
// ".jpg" or ".jpeg", then ".bmp", then ".png" anywhere in the lower-cased name.
ScreenshotFileType fileTypeFromName(const char* name);

// The back (or front) buffer at the window's (the canvas's) size into the file (a writable
// path): JPEG for the format "JPEG", else PNG; one grey channel when grey. False, with
// "Failed to open file '%s'.", when the file cannot be written.
bool writeScreenshot(const char* file, const char* format, bool grey, bool front = false);

// The text without trailing spaces and underscores, into out (at least as long as text).
void stripTrailingSpaces(const char* text, char* out);
// A speed as "%g.%g": the whole part and the first decimal digit, truncated.
void formatSpeed(F32 speed, char* out, U32 size);
