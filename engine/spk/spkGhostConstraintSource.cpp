// spkGhostConstraintSource: the record in the ghost update and the client-side binding.
#include "spk/spkGhostConstraintSource.h"

#include "spk/sparkwork.h"
#include "spk/spkChoreographer.h"
#include "spk/spkDataStream.h"

#include "core/bitStream.h"

// Hands a choreographer id and a source name from a server object to its ghost, and there uses
// them to bind the ghost's scene object. The pair set on the server goes out in an initial update;
// unpack marks it pending if the id is non-zero and the name is not empty. registerWhenReady then
// retries until the choreographer is found.
void spkGhostConstraintSource::set(U32 choreographerId, StringTableEntry name) {
    mChoreographerId = choreographerId;
    mName = name;
}

void spkGhostConstraintSource::pack(bool initialUpdate, BitStream* stream) const {
    if (stream->writeBool(initialUpdate)) {
        stream->write(mChoreographerId);
        spkWriteText(stream, mName);
    }
}

void spkGhostConstraintSource::unpack(BitStream* stream) {
    if (!stream->readBool()) {
        return;
    }
    U32 id = 0;
    stream->read(&id);
    StringTableEntry name = spkReadText(stream);
    // Tested before the members change, so a record cut short leaves the earlier id, name and
    // pending mark as they were.
    if (stream->hasError()) {
        return;
    }
    mChoreographerId = id;
    mName = name;
    mPending = id != 0 && name && name[0];
}

void spkGhostConstraintSource::registerWhenReady(SceneObject* object) {
    if (!mPending) {
        return;
    }
    spkChoreographer* choreographer = Sparkwork::findClientChoreographer(mChoreographerId);
    if (!choreographer) {
        return;
    }
    choreographer->setGhostConstraintObject(object, mName);
    mPending = false;
}
