// Replicated classes for the ghosting tests: GhostTestObject, four 32-bit values, one dirty
// bit each, with a priority, a scope answer and an optional filler of any size; and
// ScopeTestCamera, a scope object that names exactly the objects a test lists.
#pragma once

#include "core/bitStream.h"
#include "sim/netConnection.h"
#include "sim/netObject.h"

#include <vector>

class GhostTestObject : public NetObject {
public:
    DECLARE_CONOBJECT(GhostTestObject, NetObject);

    static constexpr U32 ValueCount = 4;

    GhostTestObject() { setNetFlags(Ghostable); }

    void setValue(U32 which, U32 value) {
        values[which] = value;
        markDirty(1u << which);
    }

    // Ghosts note value 0 here as they are made, when a test asks.
    bool onAdd() override {
        if (isGhost() && smArrivals) {
            smArrivals->push_back(values[0]);
        }
        return Parent::onAdd();
    }

    F32 updatePriority(CameraScopeQuery*, U32, S32) override { return priority; }
    bool isInScope() override { return inScope; }

    // A flag per value; set, the value follows; then the filler's length and bits.
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override {
        for (U32 i = 0; i < ValueCount; ++i) {
            if (stream->writeBool((mask & (1u << i)) != 0)) {
                stream->write(values[i]);
            }
        }
        stream->writeUnsigned(fillerBits, 16);
        for (U32 i = 0; i < fillerBits; ++i) {
            stream->writeBool(true);
        }
        return 0;
    }

    // A cut update changes nothing.
    void unpackUpdate(NetConnection* connection, BitStream* stream) override {
        U32 read[ValueCount];
        bool present[ValueCount];
        for (U32 i = 0; i < ValueCount; ++i) {
            present[i] = stream->readBool();
            read[i] = 0;
            if (present[i]) {
                stream->read(&read[i]);
            }
        }
        const U32 filler = stream->readUnsigned(16);
        for (U32 i = 0; i < filler && !stream->hasError(); ++i) {
            stream->readBool();
        }
        if (stream->hasError()) {
            return;
        }
        for (U32 i = 0; i < ValueCount; ++i) {
            if (present[i]) {
                values[i] = read[i];
                ++updatesOf[i];
            }
        }
        ++updates;
    }

    U32 values[ValueCount] = {};
    U32 updatesOf[ValueCount] = {};
    U32 updates = 0;
    F32 priority = 1.0f;
    bool inScope = true;
    U32 fillerBits = 0;
    static std::vector<U32>* smArrivals;
};

class ScopeTestCamera : public NetObject {
public:
    DECLARE_CONOBJECT(ScopeTestCamera, NetObject);

    void cameraScopeQuery(NetConnection* connection, CameraScopeQuery* query) override {
        ++queries;
        for (NetObject* object : visible) {
            connection->scopeObject(object);
        }
    }

    std::vector<NetObject*> visible;
    U32 queries = 0;
};
