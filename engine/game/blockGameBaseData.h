// BlockGameBaseData: the datablock of the falling-block game stations: the eight cell
// colours and how the cells flicker.
#pragma once

#include "game/staticShapeData.h"
#include "math/mColor.h"

class BlockGameBaseData : public StaticShapeData {
public:
    DECLARE_CONOBJECT(BlockGameBaseData, StaticShapeData);

    static constexpr U32 ColorCount = 8;
    static constexpr U32 FlickerModeBits = 2;

    BlockGameBaseData();
    static void registerFields();
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;

    virtual void setDefaultColors();

    // Colour index 0 is the empty cell.
    ColorF blockColor[ColorCount];
    U32 flickerMode = 1;
};
