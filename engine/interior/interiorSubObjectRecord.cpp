// Sub-object records: the keyed reader and the mirror's eight fields.
#include "interior/interiorSubObjectRecord.h"

#include "core/log.h"
#include "core/stream.h"

// Reads and writes sub-object records, each kind recognised by a key ahead of its fields.
// readKeyed consumes the key, creates the matching record and lets it read itself; the base
// versions only check that the stream is still good.
bool InteriorSubObjectRecord::readFromStream(Stream& stream) {
    return stream.getStatus() == IoStatus::Ok;
}

bool InteriorSubObjectRecord::writeToStream(Stream& stream) const {
    return stream.getStatus() == IoStatus::Ok;
}

// Null stands for a failed key read, an unknown key or failed fields; a half-read record is freed
// on return.
std::unique_ptr<InteriorSubObjectRecord> InteriorSubObjectRecord::readKeyed(Stream& stream) {
    U32 key = 0;
    if (!stream.read(&key)) {
        return nullptr;
    }
    if (key != MirrorKey) {
        // The record carries no length: nothing after an unknown kind can be found.
        Con::logError("Bad key in subObject stream!");
        return nullptr;
    }
    std::unique_ptr<InteriorSubObjectRecord> subObject(new MirrorSubObjectRecord);
    if (!subObject->readFromStream(stream)) {
        return nullptr;
    }
    return subObject;
}

// Single reads are not checked; the stream's status after the last one decides, so on false the
// fields may be partly filled.
bool MirrorSubObjectRecord::readFromStream(Stream& stream) {
    if (!InteriorSubObjectRecord::readFromStream(stream)) {
        return false;
    }
    stream.read(&detailLevel);
    stream.read(&zone);
    stream.read(&alphaLevel);
    stream.read(&surfaceCount);
    stream.read(&surfaceStart);
    stream.read(&centroidX);
    stream.read(&centroidY);
    stream.read(&centroidZ);
    return stream.getStatus() == IoStatus::Ok;
}

// The order has to match readFromStream field by field, as nothing in the stream names them. The
// key is not written here.
bool MirrorSubObjectRecord::writeToStream(Stream& stream) const {
    if (!InteriorSubObjectRecord::writeToStream(stream)) {
        return false;
    }
    stream.write(detailLevel);
    stream.write(zone);
    stream.write(alphaLevel);
    stream.write(surfaceCount);
    stream.write(surfaceStart);
    stream.write(centroidX);
    stream.write(centroidY);
    stream.write(centroidZ);
    return stream.getStatus() == IoStatus::Ok;
}
