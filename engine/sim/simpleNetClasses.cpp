// SimpleMessageEvent and SimpleNetObject: their wire forms and script entries.
#include "sim/simpleNetClasses.h"

#include "console/consoleFunctions.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "sim/netConnection.h"

#include <algorithm>
#include <cstring>

// Carries short texts across a connection in two ways, as a single event and as the state of a
// replicated object. The event owns a heap copy of its text, which passes through write, unpack
// and process. The object keeps its text in a fixed array: setMessage changes it and marks it
// dirty, packUpdate sends it whole and unpackUpdate replaces the receiver's copy.
IMPLEMENT_CO_NETEVENT(SimpleMessageEvent);
IMPLEMENT_CO_NETOBJECT(SimpleNetObject);

SimpleMessageEvent::SimpleMessageEvent(const char* text) {
    setText(text);
}

SimpleMessageEvent::~SimpleMessageEvent() {
    delete[] mText;
}

void SimpleMessageEvent::setText(const char* text) {
    // The old text goes before the new one is copied, so the argument must not point into mText.
    // Clearing the pointer keeps the destructor from freeing the old text again when text is null.
    delete[] mText;
    mText = nullptr;
    if (text) {
        const size_t length = std::strlen(text);
        mText = new char[length + 1];
        std::memcpy(mText, text, length + 1);
    }
}

void SimpleMessageEvent::write(NetConnection* connection, BitStream* stream) {
    stream->writeSizedString(mText, Stream::MaxSizedStringLength);
}

void SimpleMessageEvent::unpack(NetConnection* connection, BitStream* stream) {
    char buffer[Stream::SizedStringBufferSize];
    stream->readSizedString(buffer);
    setText(buffer);
}

void SimpleMessageEvent::process(NetConnection* connection) {
    // Without a connection the message is still logged, under id 0.
    if (connection && !connection->isConnectionToServer()) {
        connection->countRefusal(PeerRefusals::Kind::MessageEvent);
        return;
    }
    Con::logInfo("RMSG %d  %s", connection ? S32(connection->getId()) : 0, text());
}

U32 SimpleMessageEvent::queuedBytes() const {
    // The terminator is counted as well, so "abc" adds 4 bytes to the base.
    return QueuedBytesBase + (mText ? U32(std::strlen(mText)) + 1 : 0);
}

SimpleNetObject::SimpleNetObject() {
    setNetFlags(Ghostable | ScopeAlways);
    std::strcpy(mMessage, "Hello World!");
}

void SimpleNetObject::setMessage(const char* text) {
    markDirty(MessageMask);
    // A null text becomes an empty message. The array is one longer than the limit, which leaves
    // room for the terminator after a full-length text.
    const size_t length = text ? std::min<size_t>(std::strlen(text), MaxMessageLength) : 0;
    std::memcpy(mMessage, text ? text : "", length);
    mMessage[length] = '\0';
}

// Whatever the mask, the whole message goes.
U32 SimpleNetObject::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    stream->writeSizedString(mMessage, MaxMessageLength);
    return 0;
}

void SimpleNetObject::unpackUpdate(NetConnection* connection, BitStream* stream) {
    char buffer[Stream::SizedStringBufferSize];
    stream->readSizedString(buffer);
    // A failed read leaves the earlier message in place.
    if (stream->hasError()) {
        return;
    }
    std::strcpy(mMessage, buffer);
    Con::logInfo("Got message: %s", mMessage);
}

ConsoleFunction(msg, void, 3, 3, "(connection, text)") {
    SimObject* object = Sim::lookupObject(argv[1]);
    // The class test guards the static_cast below.
    if (!object || !object->isClassNetConnection()) {
        return;
    }
    static_cast<NetConnection*>(object)->postNetEvent(new SimpleMessageEvent(argv[2]));
}

ConsoleMethod(SimpleNetObject, setMessage, void, 3, 3, "(text)") {
    object->setMessage(argv[2]);
}
