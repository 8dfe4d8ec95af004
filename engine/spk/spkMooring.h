// spkMooringData and spkMooring: an invisible placeholder that other effects can be
// constrained to. Its datablock's networking mode decides whether the mooring stays on the
// server, lives on one client only, or is ghosted (always, or by scope); a ghosted mooring
// may name itself as a constraint source of its choreographer on the client.
//
// spkMooringData stream, after GameBaseData's: displayAxisMarker, trackPosOnly, networking
// (three bytes).
#pragma once

#include "game/gameBase.h"
#include "spk/spkEffectDefs.h"

class spkMooringData : public GameBaseData, public spkEffectDefs {
public:
    DECLARE_CONOBJECT(spkMooringData, GameBaseData);

    spkMooringData() = default;
    static void registerFields();
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;

    bool displayAxisMarker = false;
    bool trackPosOnly = false;
    U8 networking = SCOPE_ALWAYS; // script type S8, which stores the low 8 bits
};

DECLARE_DATABLOCK_PTR_TYPE(spkMooringData);
