// ConnectionMessageEvent: its three words and their delivery to the connection.
#include "sim/connectionMessageEvent.h"

#include "core/bitStream.h"
#include "sim/netConnection.h"

// Carries three U32 words over the connection, read in the order they were written, and processing
// hands them to handleConnectionMessage.
IMPLEMENT_CO_NETEVENT(ConnectionMessageEvent);

ConnectionMessageEvent::ConnectionMessageEvent(U32 sequence, U32 message, U32 value)
    : mSequence(sequence), mMessage(message), mValue(value) {}

void ConnectionMessageEvent::write(NetConnection* connection, BitStream* stream) {
    stream->write(mSequence);
    stream->write(mMessage);
    stream->write(mValue);
}

void ConnectionMessageEvent::unpack(NetConnection* connection, BitStream* stream) {
    stream->read(&mSequence);
    stream->read(&mMessage);
    stream->read(&mValue);
}

void ConnectionMessageEvent::process(NetConnection* connection) {
    // The message goes first here, while the constructor and the stream start with the sequence;
    // the compiler catches no swap between U32s.
    connection->handleConnectionMessage(mMessage, mSequence, mValue);
}
