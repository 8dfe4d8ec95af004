// Modifiers that fit an effect to the world: to one face of its constrained object's box,
// down (or up) onto the ground below it, and onto a node of an image mounted on the
// constrained shape.
//
// Streams, after the parent's: box conform boxAlignment (32 bits); ground conform height
// (f32), conformToTerrain, conformToInteriors, conformOrientation (bytes); mounted image
// node imageSlot (32 bits), nodeName (string of at most 255).
#pragma once

#include "console/simObjectPtr.h"
#include "spk/spkXM_Base.h"

class Container;
class ShapeBase;

class spkXM_BoxConformData : public spkXM_BaseData {
public:
    DECLARE_CONOBJECT(spkXM_BoxConformData, spkXM_BaseData);
    enum Alignment : S32 { PosX, NegX, PosY, NegY, PosZ, NegZ };

    static void registerFields();
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;
    spkXM_Base* createModifier(spkEffectWrapper* wrapper, bool onServer) override;

    S32 boxAlignment = NegZ;
};

class spkXM_GroundConformData : public spkXM_WeightedBaseData {
public:
    DECLARE_CONOBJECT(spkXM_GroundConformData, spkXM_WeightedBaseData);
    static void registerFields();
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;
    spkXM_Base* createModifier(spkEffectWrapper* wrapper, bool onServer) override;

    F32 height = 0.0f;
    bool conformToTerrain = true;
    bool conformToInteriors = true;
    bool conformOrientation = false;
};

class spkXM_MountedImageNodeData : public spkXM_BaseData {
public:
    DECLARE_CONOBJECT(spkXM_MountedImageNodeData, spkXM_BaseData);
    static void registerFields();
    bool onAdd() override;
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;
    spkXM_Base* createModifier(spkEffectWrapper* wrapper, bool onServer) override;

    U32 imageSlot = 0;
    StringTableEntry nodeName = nullptr;
};

class spkXM_BoxConform : public spkXM_Base {
public:
    spkXM_BoxConform(spkEffectWrapper* wrapper, spkXM_BoxConformData* data)
        : spkXM_Base(wrapper, data), mAlignment(data->boxAlignment) {}
    void applyModifier(F32 dt, F32 elapsed, Point3F& position, Matrix44F& orientation,
                       Point3F& aimPosition, Point3F& scale) override;

private:
    S32 mAlignment;
};

class spkXM_GroundConform : public spkXM_WeightedBase {
public:
    // Rays go into the server's container on the server, else into the client's.
    spkXM_GroundConform(spkEffectWrapper* wrapper, spkXM_GroundConformData* data, bool onServer);
    void applyModifier(F32 dt, F32 elapsed, Point3F& position, Matrix44F& orientation,
                       Point3F& aimPosition, Point3F& scale) override;

private:
    spkXM_GroundConformData* mBlock;
    Container* mContainer;
};

class spkXM_MountedImageNode : public spkXM_Base {
public:
    spkXM_MountedImageNode(spkEffectWrapper* wrapper, spkXM_MountedImageNodeData* data)
        : spkXM_Base(wrapper, data), mBlock(data) {}
    // Chooses the constraint whose object is a shape: orientation first, then position.
    void start(F32 startTime) override;
    void applyModifier(F32 dt, F32 elapsed, Point3F& position, Matrix44F& orientation,
                       Point3F& aimPosition, Point3F& scale) override;

private:
    spkXM_MountedImageNodeData* mBlock;
    spkConstraint* mSource = nullptr;
    SimObjectPtr<ShapeBase> mShape;
    S32 mNode = -1;
};
