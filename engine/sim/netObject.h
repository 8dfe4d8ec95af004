// NetObject: the base of every object a server replicates to its clients: its network
// flags, the dirty mask of state changed since the last flush with the process-wide list of
// dirty objects, and the update and scope operations its classes override.
#pragma once

#include "console/simObject.h"

class BitStream;
class NetConnection;

class NetObject : public SimObject {
public:
    DECLARE_CONOBJECT(NetObject, SimObject);

    enum NetFlag : U32 {
        IsGhost = 0x2,      // a client-side ghost
        NonCacheable = 0x4, // never stored in the mission cache
        ScopeAlways = 0x40, // ghosted to every client whatever its camera sees
        ScopeLocal = 0x80,  // ghosted only to a connection with a local peer
        Ghostable = 0x100,  // the class replicates at all
    };

    NetObject() = default;
    ~NetObject() override;

    bool isClassNetObject() const override { return true; }

    // ---- Virtual operations introduced here, in their fixed order ----
    // Whether the object is still in scope for its connections.
    virtual bool isInScope() { return true; }
    // Writes the state bits of mask the class sends; returns the bits still to send.
    virtual U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) { return 0; }
    virtual void unpackUpdate(NetConnection* connection, BitStream* stream) {}
    // The greatest distance at which the object is scoped; at most 0.00001 means no limit.
    virtual F32 maxScopeDistance() const { return -1.0f; }

    // ORs bits into the dirty mask; an object that was clean joins the dirty list.
    void markDirty(U32 bits);
    U32 dirtyMask() const { return mDirtyMask; }
    // The first object of the dirty list, newest first; null when none is dirty.
    static NetObject* firstDirtyObject() { return smDirtyList; }
    NetObject* nextDirtyObject() const { return mNextDirty; }

    U32 netFlags() const { return mNetFlags; }
    void setNetFlags(U32 bits) { mNetFlags |= bits; }
    void clearNetFlags(U32 bits) { mNetFlags &= ~bits; }
    bool isGhost() const { return (mNetFlags & IsGhost) != 0; }
    bool isServerObject() const { return !isGhost(); }
    bool isGhostable() const { return (mNetFlags & Ghostable) != 0; }
    bool isScopeAlways() const { return (mNetFlags & ScopeAlways) != 0; }
    S32 ghostIndex() const { return mGhostIndex; }

private:
    void unlinkFromDirtyList();

    static NetObject* smDirtyList;

    U32 mDirtyMask = 0;
    NetObject* mPrevDirty = nullptr;
    NetObject* mNextDirty = nullptr;
    U32 mNetFlags = 0;
    S32 mGhostIndex = -1;
};
