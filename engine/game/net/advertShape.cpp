// AdvertShape: its fields, their replication and the ghost's callback.
#include "game/net/advertShape.h"

#include "console/consoleCall.h"
#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "sim/netConnection.h"
#include "sim/objectTypes.h"

// Carries three interned texts and a flag from the server's shape to its ghosts. A setter stores
// its value and marks AdvertMask, packUpdate writes the four values as one group, and unpackUpdate
// reads them back in the same order. Unpacking only notes the arrival; cleanDirtyUnpackMasks makes
// the script call later.
IMPLEMENT_CO_NETOBJECT(AdvertShape);

typedef AdvertShape A;

AdvertShape::AdvertShape() {
    addTypeMask(AdvertObjectType);
}

bool AdvertShape::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    // Must follow the parent's onAdd, which can clear the bit that the constructor set.
    addTypeMask(AdvertObjectType);
    return true;
}

void AdvertShape::registerFields() {
    Parent::registerFields();
    beginFieldGroup("Advert");
    declareScalarField("title", TypeString, Offset(mTitle, A));
    declareScalarField("basicURL", TypeString, Offset(mBasicURL, A));
    declareScalarField("imageURL", TypeString, Offset(mImageURL, A));
    declareScalarField("appendInfo", TypeBool, Offset(mAppendInfo, A));
    endFieldGroup("Advert");
}

void AdvertShape::setTitle(const char* text) {
    mTitle = internString(text);
    markDirty(AdvertMask);
}

void AdvertShape::setBasicURL(const char* text) {
    mBasicURL = internString(text);
    markDirty(AdvertMask);
}

void AdvertShape::setImageURL(const char* text) {
    mImageURL = internString(text);
    markDirty(AdvertMask);
}

void AdvertShape::setAppendInfo(bool on) {
    mAppendInfo = on;
    markDirty(AdvertMask);
}

U32 AdvertShape::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    const U32 retained = Parent::packUpdate(connection, mask, stream);
    const bool anySet = mTitle || mBasicURL || mImageURL || mAppendInfo;
    // This bit is written even when nothing follows, because the ghost reads it to learn whether
    // the texts are there.
    if (stream->writeBool((mask & AdvertMask) != 0 && anySet)) {
        stream->writeSizedString(getTitle(), MaxTextChars);
        stream->writeSizedString(getBasicURL(), MaxTextChars);
        stream->writeSizedString(getImageURL(), MaxTextChars);
        stream->writeBool(mAppendInfo);
    }
    return retained;
}

void AdvertShape::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    if (stream->hasError() || NetConnection::getPacketError()[0]) {
        return;
    }
    if (!stream->readBool()) {
        return;
    }
    // One buffer serves all three texts, so each must be interned before the next read overwrites
    // it.
    char text[Stream::SizedStringBufferSize];
    stream->readSizedString(text);
    mTitle = internString(text);
    stream->readSizedString(text);
    mBasicURL = internString(text);
    stream->readSizedString(text);
    mImageURL = internString(text);
    mAppendInfo = stream->readBool();
    mImageArrived = true;
}

void AdvertShape::cleanDirtyUnpackMasks() {
    Parent::cleanDirtyUnpackMasks();
    if (mImageArrived) {
        // Cleared before the call, so that script leading back here does not hear of the same
        // arrival twice.
        mImageArrived = false;
        Con::executeObjectMethod(this, 1, "onGotImageURL");
    }
}
