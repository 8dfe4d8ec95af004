// Card profiles: the records the card-profile scripts add ("addCardProfile",
// "addOSCardProfile"), kept until the next profiling ends, and the rules that pick the
// rendering preferences and the performance script for a card.
#pragma once

#include "platform/types.h"

#include <string>

struct GLCapabilities;

struct CardProfile {
    std::string vendor;
    std::string renderer;
    bool safeMode = false;
    bool lockArray = false;
    bool subImage = false;
    bool fogTexture = false;
    bool noEnvColor = false;
    bool clipHigh = false;
    bool deleteContext = false;
    bool texCompress = false;
    bool interiorLock = false;
    bool skipFirstFog = false;
    bool only16 = false;
    bool noArraysAlpha = false;
    std::string proFile; // empty: none
};

struct OSCardProfile {
    std::string vendor;
    std::string renderer;
    bool allowOpenGL = false;
    bool allowD3D = false;
    bool preferOpenGL = false;
};

// 5 x (5 x (multitexture + 1) + 3 x compiled vertex arrays + 2 x vertex array range + FXT1 +
// S3TC + ARB texture compression + packed pixels + env combine + generate mipmap): 25..105.
U32 cardCapabilityScore(const GLCapabilities& caps);
// "LowProfile.cs" up to 33, "MediumProfile.cs" up to 66, else "HighProfile.cs", after adding
// 0, 5, 10 or 15 for a processor below 400, 600, 800 MHz or faster.
const char* performanceProfileScript(U32 score, U32 processorMhz);

// Reads the whole file from disk and evaluates it; a file that cannot be read is skipped.
void runProfileScript(const char* fileName);
