// Game connection packets built by the tests themselves, field by field, so a test can play
// a peer that sends what it likes: the connection header, the game part a side writes when
// it has nothing to tell, an ordered event's framing, a ghost-always object and a ghost
// creation, each naming its class by name.
#pragma once

#include "console/consoleObject.h"
#include "core/bitStream.h"
#include "sim/netConnection.h"

#include <cstring>
#include <string>

namespace GamePackets {

constexpr U32 SequenceBits = 9;
constexpr U32 EventSequenceBits = 7;
constexpr U32 MoveIdBits = 32;
constexpr U32 MoveCountBits = 5;
constexpr U32 ChecksumBits = 32;
constexpr U32 IndexWidthBits = 4;
constexpr U32 MinIndexBits = 3;

// A data packet's header: the connection-packet mark, the parity of the handshake sequence,
// its own 9-bit sequence, the newest sequence received from the peer, type 0 and no
// acknowledgement mask.
inline void writeDataHeader(BitStream& stream, U32 connectSeq, U32 sequence, U32 acknowledged) {
    stream.writeBool(true);
    stream.writeBool((connectSeq & 1) != 0);
    stream.writeUnsigned(sequence, SequenceBits);
    stream.writeUnsigned(acknowledged, SequenceBits);
    stream.writeUnsigned(0, 2);
    stream.writeUnsigned(0, 3);
}

// A client's game part without moves: the camera flag, a zero checksum, an empty move block
// and no field of view.
inline void writeIdleClientPart(BitStream& stream) {
    stream.writeBool(false);
    stream.writeUnsigned(0, ChecksumBits);
    stream.writeUnsigned(0, MoveIdBits);
    stream.writeUnsigned(0, MoveCountBits);
    stream.writeBool(false);
}

// A server's game part: no moves acknowledged, no screen effects, no control object, no
// camera and no field of view.
inline void writeIdleServerPart(BitStream& stream) {
    stream.writeUnsigned(0, MoveIdBits);
    stream.writeBool(false);
    stream.writeBool(false);
    stream.writeBool(false);
    stream.writeBool(false);
}

inline const AbstractClassRep* classNamed(const char* className) {
    for (const AbstractClassRep* rep = AbstractClassRep::classList(); rep; rep = rep->nextClass()) {
        if (std::strcmp(rep->className(), className) == 0) {
            return rep;
        }
    }
    return nullptr;
}

// The class number of the named class in group 0, in its table's width (0 for a name no
// class has).
inline void writeClassOf(BitStream& stream, const char* className, U32 classType) {
    const AbstractClassRep* rep = classNamed(className);
    stream.writeClassNumber(rep ? U32(rep->classId(0)) : 0u,
                            AbstractClassRep::classIdBits(0, classType));
}

// The end of the unordered events, then one ordered event with its sequence in full and its
// class number; the event's own bits follow, then the caller ends the events with a clear bit.
inline void writeOrderedEventStart(BitStream& stream, U32 sequence, const char* className) {
    stream.writeBool(false);
    stream.writeBool(true);
    stream.writeBool(false);
    stream.writeUnsigned(sequence, EventSequenceBits);
    writeClassOf(stream, className, AbstractClassRep::EventClass);
}

// A GhostAlwaysObjectEvent's bits up to the object's update: its ghost index, the object
// present, cacheable, and the object's class.
inline void writeGhostAlwaysObjectStart(BitStream& stream, U32 ghostIndex, const char* className) {
    stream.writeUnsigned(ghostIndex, NetConnection::GhostIndexBits);
    stream.writeBool(true);
    stream.writeBool(false);
    writeClassOf(stream, className, AbstractClassRep::ObjectClass);
}

// A ghost section whose first entry creates a ghost of the class at the index, up to the
// object's update: ghosting started, 14-bit indices, the entry, no removal, the class.
inline void writeGhostCreationStart(BitStream& stream, U32 ghostIndex, const char* className) {
    stream.writeBool(true);
    stream.writeUnsigned(NetConnection::GhostIndexBits - MinIndexBits, IndexWidthBits);
    stream.writeBool(true);
    stream.writeUnsigned(ghostIndex, NetConnection::GhostIndexBits);
    stream.writeBool(false);
    writeClassOf(stream, className, AbstractClassRep::ObjectClass);
}

inline std::string bytesOf(const BitStream& stream) {
    return std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.tell());
}

} // namespace GamePackets
