// DecalData: the datablock of a decal laid on surfaces (footprints, marks): its quad's half
// sizes, texture, blend and lifetime.
#pragma once

#include "console/dataBlockPtrType.h"
#include "dgl/textureHandle.h"
#include "game/gameBaseData.h"

class DecalData : public GameBaseData {
public:
    DECLARE_CONOBJECT(DecalData, GameBaseData);

    DecalData();

    void onRemove() override;
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;
    bool preloadResources(bool server, char* errorText, U32 errorTextSize) override;

    static void registerFields();
    // The decal preferences; the manager is no script class, so its datablock binds them.
    static void registerGlobals();

    F32 sizeX = 1.0f;
    F32 sizeY = 1.0f;
    StringTableEntry textureName = nullptr;
    bool selfIlluminated = false;
    S32 lifeSpan = 0; // ms of simulation time
    TextureHandle texture;

    // "$pref::decalsOn", "$pref::Decal::maxNumDecals", "$pref::Decal::decalTimeout".
    static bool smDecalsOn;
    static S32 smMaxNumDecals;
    static S32 smDecalTimeout;
};

DECLARE_DATABLOCK_PTR_TYPE(DecalData);

// The object as a DecalData, or null when it is none (or null).
DecalData* asDecalData(SimObject* object);
