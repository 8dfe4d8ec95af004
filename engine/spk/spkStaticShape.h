// spkStaticShapeData and spkStaticShape: a static shape placed by an effect. It plays one
// sequence, can ignore or replace the scene's ambient light, hides while its effect is out of
// scope, and its ghosts can name themselves as a constraint source of their choreographer on
// the client.
//
// spkStaticShapeData stream, after StaticShapeData's: sequence (sized string);
// ignoreSceneAmbient (bit); useCustomSceneAmbient (bit) and, only when set,
// customSceneAmbient (colour, its fourth component 1).
//
// spkStaticShape ghost update, after StaticShape's: the constraint-source record (first
// update).
#pragma once

#include "game/staticShape.h"
#include "math/mColor.h"
#include "spk/spkGhostConstraintSource.h"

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

class spkStaticShape : public StaticShape {
public:
    DECLARE_CONOBJECT(spkStaticShape, StaticShape);

    spkStaticShape() = default;
    static void registerFields();

    // Before registration: the choreographer and source name its ghosts register as.
    void setConstraintSource(U32 choreographerId, StringTableEntry name);

    bool onNewDataBlock(GameBaseData* dataBlock) override;
    void advanceFrame(F32 seconds) override;
    bool sampleSceneLighting(ColorF& out) override;
    bool queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32 startZone,
                           bool modifyBaseState) override;
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;

    // Null unless the datablock is a spkStaticShapeData.
    spkStaticShapeData* effectData() const { return mEffectData; }
    const spkGhostConstraintSource& constraintSource() const { return mConstraintSource; }

    // Set by the adapter while the effect is in scope; a hidden shape queues no images.
    bool visible = true;

private:
    void startSequence(const char* name);

    spkStaticShapeData* mEffectData = nullptr;
    spkGhostConstraintSource mConstraintSource;
};
