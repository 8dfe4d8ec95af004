// The splash window: a borderless, always-on-top X11 window of its own connection, centred
// on the screen and sized to the picture, painted with the picture's own alpha where the
// screen offers a 32-bit visual.
#pragma once

#include "platform/platformSplash.h"
#include "platform/types.h"

class GBitmap;

// The picture file shown by the program's splash, beside the executable.
constexpr const char* SplashPictureName = "splash.png";

// Decodes the picture (PNG); false, with a log line, when it is missing or cannot be read.
bool loadSplashPicture(const char* path, GBitmap& picture);

// Starts the splash once, showing the picture file (an empty, transparent window when it
// cannot be read) on the display named (the DISPLAY setting when null). False when a
// splash thread already exists.
bool startSplashThread(const char* picturePath, const char* displayName = nullptr);
// The picture beside the executable, unless the command line words ask for no splash
// ("-nosplash", "-nodisplay", "-compile") or the program runs as a dedicated server.
void startProgramSplash(S32 argc, const char** argv, bool dedicated);

bool isSplashThreadRunning();
// How long the window fades out after closeSplash (2000 ms unless changed).
void setSplashFadeMs(U32 milliseconds);
