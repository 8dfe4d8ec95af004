// spkConstraintSpec: one parsed constraint definition of an effect datablock, such as
// "caster.mount0", "#scene.Gate.mount0", "#effect.Shield", "#ghost.target.#center" or
// "caster.#history(0.5/20)": the kind of source, its name and node, an optional time lag
// with its sample rate, and whether the object's box centre stands for its position.
#pragma once

#include "core/stringTable.h"
#include "platform/types.h"

struct spkConstraintSpec {
    enum Kind : S32 {
        Undefined = 0,
        Object = 1, // a source the choreographer predefines by name
        Scene = 2,  // "#scene": a world object found by name
        Effect = 3, // "#effect": another running effect
        Ghost = 4,  // "#ghost": an object known to clients only
    };

    S32 kind = Undefined;
    StringTableEntry name = internString("");
    StringTableEntry nodeName = internString("");
    F32 historyTime = 0.0f;
    U8 sampleRate = 30;
    bool runsOnServer = false;
    bool runsOnClient = false;
    bool useBoxCenter = false;

    bool isDefined() const { return kind != Undefined; }

    // Parses text; empty text or text breaking the grammar leaves the kind undefined (the
    // lag, rate and box-centre flag keep what was read). runsOnServer and runsOnClient are
    // the effect's answers; a "#ghost" source is refused for an effect that runs on the server.
    void parse(const char* text, bool runsOnServer, bool runsOnClient);
};
