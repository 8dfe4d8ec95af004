// spkChoreographerData: the datablock of every choreographer. Its ranking and level of
// detail are only stored and sent; execOnNewClients says whether a client joining while the
// choreographer runs plays its effects.
//
// Stream: the GameBaseData stream, then ranking, levelOfDetail and execOnNewClients (one
// byte each).
#pragma once

#include "console/dataBlockPtrType.h"
#include "game/gameBaseData.h"
#include "spk/spkEffectDefs.h"

class spkChoreographerData : public GameBaseData, public spkEffectDefs {
public:
    DECLARE_CONOBJECT(spkChoreographerData, GameBaseData);

    spkChoreographerData() = default;

    static void registerFields();
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;

    U8 ranking = 0;
    U8 levelOfDetail = 0;
    bool execOnNewClients = false;
};

DECLARE_DATABLOCK_PTR_TYPE(spkChoreographerData);
