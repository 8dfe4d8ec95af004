// spkGhostConstraintSource: how a ghosted effect object names itself as a constraint source
// of its choreographer on the client. The server object holds the choreographer's id and the
// source name and sends both with the ghost's first update; the ghost binds itself once that
// client choreographer exists, trying again each frame until it does.
//
// Record in a ghost update: a flag (the first update), then the choreographer id (32 bits)
// and the name (sized string of at most 255).
#pragma once

#include "core/stringTable.h"
#include "platform/types.h"

class BitStream;
class SceneObject;

class spkGhostConstraintSource {
public:
    void set(U32 choreographerId, StringTableEntry name);
    U32 choreographerId() const { return mChoreographerId; }
    StringTableEntry name() const { return mName; }
    bool isPending() const { return mPending; }

    void pack(bool initialUpdate, BitStream* stream) const;
    void unpack(BitStream* stream);
    // While pending: binds the object on the client choreographer once it is there.
    void registerWhenReady(SceneObject* object);

private:
    U32 mChoreographerId = 0;
    StringTableEntry mName = nullptr;
    bool mPending = false;
};
