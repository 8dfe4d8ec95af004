// spkStaticShapeData and spkStaticShape: a static shape placed by an effect. It plays one
// sequence, can ignore or replace the scene's ambient light, hides while its effect is out of
// scope, and its ghosts can name themselves as a constraint source of their choreographer on
// the client.
//
// spkStaticShapeData stream, after StaticShapeData's: sequence (sized string);
// ignoreSceneAmbient (bit); useCustomSceneAmbient (bit) and, only when set,
// customSceneAmbient (colour, its fourth component 1).
#pragma once

#include "game/staticShape.h"
#include "math/mColor.h"

class spkStaticShapeData : public StaticShapeData {
public:
    DECLARE_CONOBJECT(spkStaticShapeData, StaticShapeData);

    spkStaticShapeData() = default;
    static void registerFields();
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;

    StringTableEntry sequence = nullptr;
    bool ignoreSceneAmbient = false;
    bool useCustomSceneAmbient = false;
    // Script sets red, green and blue ("TypePoint3F"); alpha stays 1.
    ColorF customSceneAmbient = ColorF(0.5f, 0.5f, 0.5f, 1.0f);
};

DECLARE_DATABLOCK_PTR_TYPE(spkStaticShapeData);
