// LightningStrikeEvent: the server's word that a Lightning struck: the two fractions of
// its box's width and depth, and the target when one was hit. Every client builds the
// strike itself from these.
//
// Wire form: flag (the Lightning has a ghost here; nothing follows when clear), its ghost
// index in 15 bits, x and y as unit floats of 10 bits, flag (a target with a ghost here),
// the target's ghost index in 15 bits.
#pragma once

#include "console/simObjectPtr.h"
#include "sim/netEvent.h"

class Lightning;
class SceneObject;

class LightningStrikeEvent : public NetEvent {
public:
    DECLARE_CONOBJECT(LightningStrikeEvent, NetEvent);

    static constexpr U32 GhostBits = 15;
    static constexpr U32 FractionBits = 10;

    void write(NetConnection*, BitStream*) override {}
    void pack(NetConnection* connection, BitStream* stream) override;
    void unpack(NetConnection* connection, BitStream* stream) override;
    void process(NetConnection* connection) override;

    SimObjectPtr<Lightning> lightning;
    F32 x = 0.0f;
    F32 y = 0.0f;
    SimObjectPtr<SceneObject> target;
};
