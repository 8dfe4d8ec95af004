// spkEffectDefs: the pack's named constants, shared as a base by its classes. Script sees
// them as the "$spk::" and "$SPK::" globals.
#pragma once

#include "platform/types.h"

class spkEffectDefs {
public:
    // Life conditions of an effect on its life constraint's object.
    enum LifeCondition : U32 {
        DISABLED = 1,
        ENABLED = 2,
        FAILING = 4,
        DEAD = DISABLED,
        ALIVE = ENABLED,
        DYING = FAILING,
    };
    // Spell impact flags.
    enum ImpactFlags : U32 {
        IMPACTED_SOMETHING = 0x80000000u,
        IMPACTED_TARGET = 0x40000000u,
        IMPACTED_PRIMARY = 0x20000000u,
        IMPACT_IN_WATER = 0x10000000u,
        CASTER_IN_WATER = 0x08000000u,
    };
    // Networking modes of effect objects.
    enum NetworkingMode : U32 {
        SERVER_ONLY = 1,
        SCOPE_ALWAYS = 2,
        GHOSTABLE = 4,
        CLIENT_ONLY = 8,
        SERVER_AND_CLIENT = 16,
    };
    static constexpr F32 INFINITE_TIME = -1.0f;
    static constexpr S32 INFINITE_REPEATS = -1;
};
