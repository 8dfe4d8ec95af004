// NetConnection: the event section of each data packet. Unordered events first, then
// ordered ones, each with the sequence bits (a flag for "previous + 1", else 7 bits), its
// class number and what it writes; what a packet's verdict does to the events it carried;
// and the ordered stream on the receiving side.
//
// An entry that does not fit whole is taken back out of the packet and stays queued: a cut
// entry would be garbage to the peer while its sender counted it delivered.
#include "sim/netConnection.h"

#include "core/bitStream.h"
#include "core/log.h"
#include "platform/platformString.h"
#include "sim/connectionMessageEvent.h"
#include "sim/netEvent.h"

#include <cstdarg>

namespace {

// The sequence travels as its low 7 bits, 0 to 127, and widenSequence on the receiving side
// restores the rest. Both ends must use the same width.
constexpr U32 NetConnectionEventsSequenceBits = 7;
constexpr U32 NetConnectionEventsSequenceMask = (1u << NetConnectionEventsSequenceBits) - 1;
// What may follow any one entry: the ends of both event lists, the ghost section's started
// bit, width and end.
constexpr U32 PayloadTailBits = 8;
const char* const EventErrorSource = "netEvent";

// Appends at the tail of a queue given by head and tail.
void appendRecord(NetEventRecord*& head, NetEventRecord*& tail, NetEventRecord* record) {
    // The link is cleared first because a record often arrives here straight from another queue. A
    // null tail is taken to mean an empty queue, so whoever unlinks the last record must reset the
    // tail as well as the head.
    record->next = nullptr;
    if (tail) {
        tail->next = record;
    } else {
        head = record;
    }
    tail = record;
}

// Inserts into a list kept in increasing sequence order, starting the search at *from.
NetEventRecord** insertBySequence(NetEventRecord** from, NetEventRecord* record) {
    // The search stops at the first record whose sequence is not lower, so an equal one ends up
    // behind the new record; callers that must not hold repeats check before inserting. The
    // returned address is the new record's own link, from which a search for a higher sequence can
    // go on.
    NetEventRecord** at = from;
    while (*at && (*at)->sequence < record->sequence) {
        at = &(*at)->next;
    }
    record->next = *at;
    *at = record;
    return &record->next;
}

void releaseRecordList(NetEventRecord*& head) {
    // The head is a reference and ends up null, but a queue's tail is not known here, so the
    // caller has to clear it. The event is let go before its record, since the record holds the
    // pointer to it.
    while (NetEventRecord* record = head) {
        head = record->next;
        record->event->decRef();
        NetEventRecord::release(record);
    }
}

} // namespace

// ---- Posting ------------------------------------------------------------------------------

bool NetConnection::postNetEvent(NetEvent* event) {
    // Callers hand over a freshly made event and mostly ignore the result, so the reference is
    // taken before the checks and a refusal gives it back here.
    event->incRef();
    if (!mAcceptsEvents || !hasQueueRoomFor(event)) {
        event->decRef();
        return false;
    }
    // A number is used up once the event has been accepted, so a refusal leaves no gap; the
    // receiver would wait at a gap and run nothing behind it. Everything else carries -1, and a
    // negative sequence is how the rest of the code recognises an event outside the ordered
    // stream.
    if (event->guaranteeType() == NetEvent::GuaranteedOrdered) {
        appendRecord(mOrderedSendHead, mOrderedSendTail,
                     NetEventRecord::allocate(event, mNextSendEventSeq++));
    } else {
        appendRecord(mUnorderedSendHead, mUnorderedSendTail, NetEventRecord::allocate(event, -1));
    }
    countQueued(event, true);
    return true;
}

// A peer that never acknowledges leaves everything in the queues; past the limits the
// connection takes nothing more and ends at its next send pass.
bool NetConnection::hasQueueRoomFor(const NetEvent* event) {
    if (mWriteError[0]) {
        return false;
    }
    // Both sums include the new event, so a limit of 100 takes the hundredth and refuses the next.
    // They are made in 64 bits because the 32-bit counters could wrap and slip under the limit.
    const S64 events = S64(mQueuedEventCount) + 1;
    const S64 bytes = S64(mQueuedEventBytes) + event->queuedBytes();
    if (events <= S64(smMaxQueuedEvents) && bytes <= S64(smMaxQueuedBytes)) {
        return true;
    }
    Con::logError("NetConnection::postNetEvent: %d has %u events (%u bytes) waiting; the "
                  "connection ends",
                  S32(getId()), mQueuedEventCount, mQueuedEventBytes);
    // The error also makes the test at the top refuse later events, so the overflow is logged once
    // and not for each further post.
    setWriteError("Send queue overflow.");
    return false;
}

void NetConnection::countQueued(NetEvent* event, bool entering) {
    // The size is asked for again when the event leaves, so it may differ from what was added on
    // entry. That is why the subtractions below stop at zero instead of wrapping to a huge total.
    const U32 bytes = event->queuedBytes();
    if (entering) {
        ++mQueuedEventCount;
        mQueuedEventBytes += bytes;
        return;
    }
    mQueuedEventCount = mQueuedEventCount > 0 ? mQueuedEventCount - 1 : 0;
    mQueuedEventBytes = mQueuedEventBytes > bytes ? mQueuedEventBytes - bytes : 0;
}

void NetConnection::postConnectionMessage(U32 message, U32 sequence, U32 value) {
    // The event takes the sequence before the message number, the reverse of this method's own
    // order.
    postNetEvent(new ConnectionMessageEvent(sequence, message, value));
}

// This empties the two send queues, the events received ahead of a gap and those delivered ahead
// of one. Events already written into a packet hang on that packet's notify and are not reached
// from here; the sequence counters also keep their values.
void NetConnection::clearEvents() {
    releaseRecordList(mOrderedSendHead);
    releaseRecordList(mUnorderedSendHead);
    releaseRecordList(mOrderedReceiveList);
    releaseRecordList(mOrderedDeliveryList);
    mOrderedSendTail = nullptr;
    mUnorderedSendTail = nullptr;
    mQueuedEventCount = 0;
    mQueuedEventBytes = 0;
}

U32 NetConnection::waitingOrderedEventCount() const {
    U32 count = 0;
    // These are events that arrived while an earlier number was still missing.
    for (NetEventRecord* record = mOrderedReceiveList; record; record = record->next) {
        ++count;
    }
    return count;
}

S32 NetConnection::widenSequence(U32 sequenceBits, S32 nextReceiveSeq) {
    // The bits are placed in the block of 128 that holds the next expected number, then moved one
    // block up if that falls behind it. With 300 expected the block starts at 256: bits 50 give
    // 306, while bits 5 give 261, which is too low and becomes 389. The result thus lies between
    // the expected number and 127 past it, and a number already passed cannot be expressed.
    S32 sequence = S32(sequenceBits & NetConnectionEventsSequenceMask) |
                   (nextReceiveSeq & ~S32(NetConnectionEventsSequenceMask));
    if (sequence < nextReceiveSeq) {
        sequence += S32(NetConnectionEventsSequenceMask) + 1;
    }
    return sequence;
}

// ---- Writing ------------------------------------------------------------------------------

void NetConnection::setWriteError(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    // Text in this buffer is itself the stop signal: hasQueueRoomFor refuses new events and both
    // loops of writeEvents end while it is not empty.
    formatBufferV(mWriteError, PacketErrorSize, format, arguments);
    va_end(arguments);
}

bool NetConnection::writeEventEntry(BitStream& stream, NetEventRecord* record, S32 previousSequence,
                                    bool packetEmpty) {
    NetEvent* event = record->event;
    AbstractClassRep* rep = event->getClassRep();
    const U32 group = mNetClassGroup;
    const U32 start = stream.getBitPosition();
    stream.writeBool(true);
    if (record->sequence >= 0) {
        // One set bit stands for "previous + 1"; otherwise a clear bit and the low 7 bits follow.
        // After 135, event 136 costs a single bit, while after 130 it is sent as 136 & 127 = 8.
        if (!stream.writeBool(record->sequence == previousSequence + 1)) {
            stream.writeUnsigned(U32(record->sequence) & NetConnectionEventsSequenceMask,
                                 NetConnectionEventsSequenceBits);
        }
    }
    stream.writeClassNumber(U32(rep ? rep->classId(group) : 0),
                            AbstractClassRep::classIdBits(group, AbstractClassRep::EventClass));
    // The event is written before its size is known, and the same event may be written again after
    // a rewind or a lost packet. Its write must therefore not treat being called as having been
    // sent.
    event->write(this, &stream);
    if (entryFits(stream, PayloadTailBits)) {
        return true;
    }
    // Going back to the start also removes the leading "one more entry" flag, so the caller can
    // still close the list with a clear bit.
    stream.rewindTo(start);
    // If no event went in before this one, a later packet is unlikely to offer more room, and the
    // entry would hold up everything queued behind it. It is therefore made an error instead of
    // being retried.
    if (packetEmpty) {
        setWriteError("Event %s (%s) does not fit in an empty packet", rep ? rep->className() : "?",
                      event->debugName());
    }
    return false;
}

void NetConnection::writeEvents(BitStream& stream, PacketNotify* notify) {
    NetEventRecord* packetHead = nullptr;
    NetEventRecord* packetTail = nullptr;
    while (mUnorderedSendHead && !hasPassedEnd(stream) && !mWriteError[0]) {
        NetEventRecord* record = mUnorderedSendHead;
        // The -2 has no effect here, as entries with a negative sequence write no sequence bits.
        if (!writeEventEntry(stream, record, -2, packetHead == nullptr)) {
            break;
        }
        // The queue has to move on before appendRecord, which clears the record's link. The same
        // order is kept in the ordered loop below.
        mUnorderedSendHead = record->next;
        if (!mUnorderedSendHead) {
            mUnorderedSendTail = nullptr;
        }
        countQueued(record->event, false);
        appendRecord(packetHead, packetTail, record);
    }
    stream.writeBool(false);

    // From -2 the "previous + 1" test compares with -1, which no ordered event carries, so the
    // first ordered entry of each packet spells out its 7 bits. A packet can then be read without
    // knowing what an earlier, perhaps lost, one held.
    S32 previousSequence = -2;
    // The queue is in rising order, so checking its head is enough to hold back everything past
    // the window. The window moves when eventsDelivered raises mLastAckedEventSeq, and it limits
    // how far the sender runs ahead of what 7 bits can tell apart.
    while (mOrderedSendHead && !hasPassedEnd(stream) && !mWriteError[0] &&
           mOrderedSendHead->sequence <= mLastAckedEventSeq + MaxOrderedEventsInFlight) {
        NetEventRecord* record = mOrderedSendHead;
        AbstractClassRep* rep = record->event->getClassRep();
        const char* className = rep ? rep->className() : "?";
        const U32 estimate = stringCompare(className, "SimDataBlockEvent") == 0
                                 ? DataBlockEventEstimateBits
                                 : EventEstimateBits;
        // This check is made before anything is written. An event without the estimated room waits
        // for the next packet, and those behind it wait too, since the stream must keep its order.
        if (!hasRoomForBits(stream, estimate)) {
            break;
        }
        const U32 start = stream.getBitPosition();
        if (!writeEventEntry(stream, record, previousSequence, packetHead == nullptr)) {
            break;
        }
        const U32 actual = stream.getBitPosition() - start;
        // Overrunning the estimate is only reported. The entry has already passed the fit test in
        // writeEventEntry and stays in the packet.
        if (overranEstimate(stream, actual, estimate)) {
            Con::logError("Event %s (%s) too large; estimatedSize: %d, actualSize: %d.  This may "
                          "block clients from connecting.  Either increase estimatedSize or "
                          "decrease actualSize to avoid exceeding MTU.",
                          className, record->event->debugName(), S32(estimate), S32(actual));
        }
        previousSequence = record->sequence;
        mOrderedSendHead = record->next;
        if (!mOrderedSendHead) {
            mOrderedSendTail = nullptr;
        }
        countQueued(record->event, false);
        appendRecord(packetHead, packetTail, record);
    }
    // Events are told once both lists are settled, so one that was taken back out of the packet
    // gets no such call.
    for (NetEventRecord* record = packetHead; record; record = record->next) {
        record->event->notifySent(this);
    }
    // The packet's notify now holds the records and their event references, until eventsDelivered
    // or eventsDropped takes them back.
    notify->events = packetHead;
    stream.writeBool(false);
}

// ---- Reading ------------------------------------------------------------------------------

// The event of the next class number, unpacked; null with the packet error set when the
// class, its direction or the event itself is not acceptable.
NetEvent* NetConnection::readEventEntry(BitStream& stream) {
    S32 classId = -1;
    ConsoleObject* made = readClassInstance(stream, AbstractClassRep::EventClass, EventErrorSource,
                                            __LINE__, classId);
    if (classId < 0) {
        return nullptr;
    }
    // The instance may be missing or of another kind; the cast gives null in both cases, and
    // deleting a null pointer does nothing.
    NetEvent* event = dynamic_cast<NetEvent*>(made);
    if (!event) {
        delete made;
        setPacketErrorAt(EventErrorSource, __LINE__);
        return nullptr;
    }
    const S32 direction = event->getClassRep()->eventDirection();
    // The direction is checked before unpacking, so an event sent the wrong way never reads its
    // contents. For example, a ServerToClient event is refused on a connection that does not lead
    // to a server.
    if ((direction == AbstractClassRep::ServerToClient && !isConnectionToServer()) ||
        (direction == AbstractClassRep::ClientToServer && isConnectionToServer())) {
        delete event;
        setPacketErrorAt(EventErrorSource, __LINE__);
        return nullptr;
    }
    event->setSourceConnection(getId());
    event->unpack(this, &stream);
    // An error set by unpack itself is kept, as it says more; a stream error is recorded only when
    // there is none.
    if (!getPacketError()[0] && stream.hasError()) {
        setPacketErrorAt(EventErrorSource, __LINE__);
    }
    if (getPacketError()[0]) {
        // Nobody has taken a reference yet, so a plain delete is right here, as it is for a repeat
        // in readEvents.
        delete event;
        return nullptr;
    }
    return event;
}

void NetConnection::readEvents(BitStream& stream) {
    // Processing an event can delete this connection. The guard then reads null, and the loop must
    // end.
    SimObjectPtr<NetConnection> guard(this);
    bool unordered = true;
    S32 previousSequence = -2;
    NetEventRecord** insertFrom = &mOrderedReceiveList;
    S32 lastInserted = -1;
    for (;;) {
        // One flag precedes each entry. The first clear flag ends the unordered list, and the flag
        // read right after it already belongs to the ordered list, so a section with no events is
        // two clear bits.
        bool more = stream.readBool();
        if (unordered && !more) {
            unordered = false;
            more = stream.readBool();
        }
        if (!more) {
            break;
        }
        S32 sequence = -1;
        if (!unordered) {
            if (stream.readBool()) {
                // Only the low 7 bits are tracked while reading, so 127 is followed by 0; the full
                // number is worked out after the event has been unpacked.
                sequence = (previousSequence + 1) & S32(NetConnectionEventsSequenceMask);
            } else {
                sequence = S32(stream.readUnsigned(NetConnectionEventsSequenceBits));
            }
            previousSequence = sequence;
        }
        if (stream.hasError()) {
            setPacketErrorAt(EventErrorSource, __LINE__);
            return;
        }
        NetEvent* event = readEventEntry(stream);
        if (!event) {
            return;
        }
        if (unordered) {
            // An unordered event runs at once, while later entries of the packet are still unread.
            // The pair of calls around it holds the event for the length of process and then gives
            // it up.
            event->incRef();
            event->process(this);
            event->decRef();
            if (getPacketError()[0] || guard.isNull()) {
                return;
            }
            continue;
        }
        sequence = widenSequence(U32(sequence), mNextReceiveEventSeq);
        // A packet's events come in rising order; anything else is looked up from the start.
        if (sequence <= lastInserted) {
            insertFrom = &mOrderedReceiveList;
        }
        NetEventRecord** at = insertFrom;
        while (*at && (*at)->sequence < sequence) {
            at = &(*at)->next;
        }
        // A repeat of an event already waiting runs once.
        if (*at && (*at)->sequence == sequence) {
            delete event;
            continue;
        }
        event->incRef();
        // The next search starts behind the record just placed, which spares walking the list for
        // each entry. The pointer stays good because no event runs between ordered insertions.
        insertFrom = insertBySequence(at, NetEventRecord::allocate(event, sequence));
        lastInserted = sequence;
    }
    // Ordered events run after the whole section has been read. A section that fails halfway
    // returns earlier, and what it had already inserted stays in the waiting list.
    processWaitingEvents();
}

void NetConnection::processWaitingEvents() {
    SimObjectPtr<NetConnection> guard(this);
    // The run stops at the first gap. With 10 expected and 10, 11 and 13 waiting, 10 and 11 run,
    // 12 becomes the expected number and 13 stays.
    while (mOrderedReceiveList && mOrderedReceiveList->sequence == mNextReceiveEventSeq) {
        NetEventRecord* record = mOrderedReceiveList;
        // The record is unlinked and the counter raised before process, so anything the event sets
        // off finds the list already past it.
        mOrderedReceiveList = record->next;
        ++mNextReceiveEventSeq;
        record->event->process(this);
        record->event->decRef();
        NetEventRecord::release(record);
        if (getPacketError()[0] || guard.isNull()) {
            return;
        }
    }
}

// ---- Verdicts -----------------------------------------------------------------------------

void NetConnection::eventsDelivered(PacketNotify* notify) {
    NetEventRecord* record = notify->events;
    notify->events = nullptr;
    while (record) {
        // The successor is saved first because inserting the record into the other list overwrites
        // its link.
        NetEventRecord* next = record->next;
        if (record->sequence < 0) {
            record->event->notifyDelivered(this, true);
            record->event->decRef();
            NetEventRecord::release(record);
        } else {
            insertBySequence(&mOrderedDeliveryList, record);
        }
        record = next;
    }
    // Events learn of their delivery in stream order, whatever order the packets were confirmed
    // in. If 3 was the last and 5 is confirmed first, 5 waits here; once 4 is confirmed, both are
    // told and the counter ends at 5.
    while (mOrderedDeliveryList && mOrderedDeliveryList->sequence == mLastAckedEventSeq + 1) {
        NetEventRecord* delivered = mOrderedDeliveryList;
        mOrderedDeliveryList = delivered->next;
        ++mLastAckedEventSeq;
        delivered->event->notifyDelivered(this, true);
        delivered->event->decRef();
        NetEventRecord::release(delivered);
    }
}

// Ordered events go back at their place in the stream, so they leave again before later
// ones; guaranteed ones go to the front of their queue.
void NetConnection::eventsDropped(PacketNotify* notify) {
    NetEventRecord* record = notify->events;
    notify->events = nullptr;
    while (record) {
        NetEventRecord* next = record->next;
        if (record->sequence >= 0) {
            insertBySequence(&mOrderedSendHead, record);
            // No successor means the record is now the last one, so the tail has to follow or the
            // next post would be linked behind the wrong record.
            if (!record->next) {
                mOrderedSendTail = record;
            }
            // Returning events are counted without a limit check, since they were accepted once
            // already. They can push the totals past the limit, and the next post then fails.
            countQueued(record->event, true);
        } else if (record->event->guaranteeType() == NetEvent::Guaranteed) {
            // Putting each one in front reverses the events of one packet: A then B goes back as
            // B, A. That is acceptable because these events promise arrival, not order.
            record->next = mUnorderedSendHead;
            mUnorderedSendHead = record;
            if (!mUnorderedSendTail) {
                mUnorderedSendTail = record;
            }
            countQueued(record->event, true);
        } else {
            // An event without a guarantee is not sent again; it is told that it was lost and then
            // released.
            record->event->notifyDelivered(this, false);
            record->event->decRef();
            NetEventRecord::release(record);
        }
        record = next;
    }
}
