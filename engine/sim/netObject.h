// NetObject: the base of every object a server replicates to its clients: its network
// flags, the dirty mask of state changed since the last flush with the process-wide list of
// dirty objects, its ghost records on the connections that scope it, the scope-always set,
// effect ids, and the update and scope operations its classes override.
#pragma once

#include "console/simObject.h"
#include "console/simObjectPtr.h"
#include "core/vector.h"
#include "math/mPoint.h"

class BitStream;
class NetConnection;
class NetObject;
struct GhostInfo;

// What a connection's scope object is asked to fill: where its camera is and how far it
// sees. The ghost manager prepares it with these defaults before every scope pass.
struct CameraScopeQuery {
    NetObject* camera = nullptr;
    Point3F position = Point3F(0.0f, 0.0f, 0.0f);
    Point3F orientation = Point3F(0.0f, 1.0f, 0.0f);
    F32 fov = 0.785375f;
    F32 sinFov = 0.7071f;
    F32 visibleDistance = 1.0f;
    F32 visibleDistanceSquared = 0.0f;
    F32 inverseVisibleDistanceSquared = 0.0f;
};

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
    // The most members the ghost-always set takes.
    static constexpr U32 MaxGhostAlwaysObjects = 16384;

    NetObject() = default;
    ~NetObject() override;

    bool isClassNetObject() const override { return true; }
    bool onAdd() override;
    void onRemove() override;
    // The object's text with "-c" for a ghost, "-s" for a server object.
    const char* debugString() override;

    // ---- Virtual operations introduced here, in their fixed order ----
    // How urgent this packet's update is: the larger, the earlier.
    virtual F32 updatePriority(CameraScopeQuery* query, U32 updateMask, S32 skipCount);
    // Whether the object is still in scope for its connections.
    virtual bool isInScope() { return true; }
    // Writes the state bits of mask the class sends; returns the bits still to send.
    virtual U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream);
    virtual void unpackUpdate(NetConnection* connection, BitStream* stream) {}
    // Names the objects the connection's camera sees (NetConnection::scopeObject).
    virtual void cameraScopeQuery(NetConnection* connection, CameraScopeQuery* query);
    virtual void cleanDirtyUnpackMasks();
    // The greatest distance at which the object is scoped; at most 0.00001 means no limit.
    virtual F32 maxScopeDistance() const { return -1.0f; }
    virtual void onEffectIdChanged() {}

    // ---- Dirty state ----
    // ORs bits into the dirty mask; an object that was clean joins the dirty list.
    void markDirty(U32 bits);
    // Takes the bits out of the dirty mask and out of what each ghost record has pending.
    void clearDirtyBits(U32 bits);
    U32 dirtyMask() const { return mDirtyMask; }
    // The first object of the dirty list, newest first; null when none is dirty.
    static NetObject* firstDirtyObject() { return smDirtyList; }
    NetObject* nextDirtyObject() const { return mNextDirty; }
    // Before every round of packet sending: each dirty object's mask goes to its ghost
    // records, and the list is emptied.
    static void flushDirtyObjects();

    // ---- Scope ----
    // Makes a ghostable server object scope-always: it joins the ghost-always set (unless
    // that is full) and is scoped at once on every client already ghosting.
    void setScopeAlways();
    void clearScopeAlways();
    // Marks every ghost record of the object for removal, on every connection.
    void removeAllGhosts();
    U32 ghostRecordCount() const { return mGhostRecords.size(); }
    void attachGhostRecord(GhostInfo* record);
    void detachGhostRecord(GhostInfo* record);

    // ---- Effect ids ----
    U16 acquireEffectId();
    void releaseEffectId();
    U16 effectId() const { return mEffectId; }
    U16 effectIdRefCount() const { return mEffectIdCount; }
    // A ghost takes the id its server object sent, with no reference of its own.
    void setEffectIdFromNetwork(U16 id) {
        mEffectId = id;
        mEffectIdCount = 0;
    }
    // Whether the object is registered with the effects pack.
    bool isEffectsPackRegistered() const { return mEffectsPackRegistered; }
    void setEffectsPackRegistered(bool on) { mEffectsPackRegistered = on; }

    // ---- Flags ----
    U32 netFlags() const { return mNetFlags; }
    void setNetFlags(U32 bits) { mNetFlags |= bits; }
    void clearNetFlags(U32 bits) { mNetFlags &= ~bits; }
    bool isGhost() const { return (mNetFlags & IsGhost) != 0; }
    bool isServerObject() const { return !isGhost(); }
    bool isGhostable() const { return (mNetFlags & Ghostable) != 0; }
    bool isScopeAlways() const { return (mNetFlags & ScopeAlways) != 0; }
    bool isScopeLocal() const { return (mNetFlags & ScopeLocal) != 0; }
    bool isNonCacheable() const { return (mNetFlags & NonCacheable) != 0; }
    S32 ghostIndex() const { return mGhostIndex; }
    void setGhostIndex(S32 index) { mGhostIndex = index; }
    bool killWhenUnscoped() const { return mKillWhenUnscoped; }
    void setKillWhenUnscoped(bool on) { mKillWhenUnscoped = on; }
    U32 pendingBits() const { return mPendingBits; }
    void clearPendingBits(U32 bits) { mPendingBits &= ~bits; }
    // On a ghost of a local connection: the server object of the same ghost index.
    NetObject* serverObject() const { return mServerObject.getObject(); }
    void setServerObject(NetObject* object) { mServerObject = object; }

    // The world editor's state: while it is active, scope-always objects may change after
    // the ghost-always phase without a warning.
    static void setEditorActive(bool on) { smEditorActive = on; }
    static bool isEditorActive() { return smEditorActive; }

    static void registerFields();

protected:
    U32 mPendingBits = 0;
    bool mKillWhenUnscoped = false;

private:
    void unlinkFromDirtyList();

    static NetObject* smDirtyList;
    static bool smEditorActive;

    U32 mDirtyMask = 0;
    NetObject* mPrevDirty = nullptr;
    NetObject* mNextDirty = nullptr;
    SimObjectPtr<NetObject> mServerObject;
    U32 mNetFlags = 0;
    S32 mGhostIndex = -1;
    // In an array rather than a chain through the records, which lie in every connection's
    // own table: handing a changed state to hundreds of connections then reads the records
    // side by side instead of one cache miss after another.
    Vector<GhostInfo*> mGhostRecords;
    U16 mEffectId = 0;
    U16 mEffectIdCount = 0;
    bool mEffectsPackRegistered = false;
};
