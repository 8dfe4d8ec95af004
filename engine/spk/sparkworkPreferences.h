// The pack's preferences ("$pref::SPK::...") and the "$SPK::" constants script reads.
#pragma once

#include "platform/types.h"

struct SparkworkPreferences {
    S32 targetSelectionMask = 16384;
    F32 targetSelectionRange = 200.0f;
    S32 targetSelectionTimeoutMS = 500;
    // The collision mask new missile datablocks start with.
    S32 missileCollisionMask = 16385;
    bool clickToTargetSelf = false;

    // Binds the preferences and sets the constants; pack start-up calls it.
    static void bind();
};

extern SparkworkPreferences gSparkworkPreferences;
