// Reading the trigger, child, special-node and entity records and their property lists.
#include "interior/interiorResObjects.h"

#include "core/stream.h"
#include "interior/interiorStreamRead.h"
#include "interior/interiorTableCheck.h"
#include "platform/platformString.h"

using InteriorStreamRead::readNumbers;
using InteriorStreamRead::readTable;

namespace {

// A sized string cut to what a property text holds.
void readPropertyText(Stream& stream, char (&text)[PropertyDictionary::TextBufferSize]) {
    // The string is read whole into the larger buffer and cut afterwards, so the stream stands at
    // the next field even when the text is too long. A name of 40 characters keeps its first 31.
    char buffer[Stream::SizedStringBufferSize];
    stream.readSizedString(buffer);
    stringCopyN(text, buffer, PropertyDictionary::TextBufferSize - 1);
    text[PropertyDictionary::TextBufferSize - 1] = '\0';
}

// The string reads in this file are not tested one by one; the stream's status, asked after them,
// is what reports their failure.
bool statusOk(const Stream& stream) {
    return stream.getStatus() == IoStatus::Ok;
}

} // namespace

bool PropertyDictionary::read(Stream& stream) {
    // The 2 is the least size of an entry: two empty strings of one length byte each.
    return readTable(stream, 2, "PropertyDictionary::read", "properties", entries,
                     [](Stream& s, Entry& entry) {
                         readPropertyText(s, entry.name);
                         readPropertyText(s, entry.value);
                         return statusOk(s);
                     });
}

bool InteriorTriggerRecord::read(Stream& stream) {
    const char* const owner = "InteriorTriggerRecord::read";
    stream.readSizedString(name);
    datablock = stream.readInternedString(true);
    if (!properties.read(stream) ||
        !readTable(stream, 12, owner, "points", points, InteriorStreamRead::readPoint) ||
        !readTable(stream, 16, owner, "planes", planes, InteriorStreamRead::readPlane) ||
        !readTable(stream, 16, owner, "edges", edges,
                   [](Stream& s, Edge& edge) {
                       // Four 4-byte words, the 16 bytes given to readTable above.
                       return s.read(&edge.face0) && s.read(&edge.face1) && s.read(&edge.vertex0) &&
                              s.read(&edge.vertex1);
                   }) ||
        !stream.readPoint3F(&offset)) {
        return false;
    }
    // Edges can be checked only now, with both tables they point into loaded: faces index planes
    // and corners index points. With 6 planes, the valid faces are 0 to 5.
    for (U32 i = 0; i < edges.size(); ++i) {
        const Edge& edge = edges[i];
        if (!InteriorTableCheck::index(owner, "edges", i, "face", edge.face0, planes.size()) ||
            !InteriorTableCheck::index(owner, "edges", i, "face", edge.face1, planes.size()) ||
            !InteriorTableCheck::index(owner, "edges", i, "corner", edge.vertex0, points.size()) ||
            !InteriorTableCheck::index(owner, "edges", i, "corner", edge.vertex1, points.size())) {
            return false;
        }
    }
    return statusOk(stream);
}

bool InteriorChildRecord::read(Stream& stream) {
    const char* const owner = "InteriorChildRecord::read";
    name = stream.readInternedString(true);
    datablock = stream.readInternedString(true);
    stream.read(&interiorIndex);
    stream.readPoint3F(&offset);
    // The status is tested before the properties are read because the results of the four reads
    // above are ignored. The trigger ids are only stored here; InteriorResource::checkRecords
    // compares them with the trigger table.
    return statusOk(stream) && properties.read(stream) &&
           readNumbers(stream, owner, "triggerIds", triggerIds) &&
           readTable(stream, 36, owner, "wayPoints", wayPoints,
                     [](Stream& s, WayPoint& point) {
                         // Position 12 bytes, rotation 16, time 4 and smoothing type 4 add up to
                         // the 36 given above. The rotation is stored with w last.
                         return s.readPoint3F(&point.position) && s.read(&point.rotation.x) &&
                                s.read(&point.rotation.y) && s.read(&point.rotation.z) &&
                                s.read(&point.rotation.w) && s.read(&point.msToNext) &&
                                s.read(&point.smoothingType);
                     }) &&
           stream.read(&totalMilliseconds);
}

bool SpecNode::read(Stream& stream) {
    name = stream.readInternedString(true);
    // The status test also covers the name read above, whose result is not looked at.
    return stream.readPoint3F(&position) && statusOk(stream);
}

bool InteriorEntityRecord::read(Stream& stream) {
    datablock = stream.readInternedString(true);
    gameClass = stream.readInternedString(true);
    // The status is asked last so that it covers both strings as well as the fields after them.
    return stream.readPoint3F(&position) && properties.read(stream) && statusOk(stream);
}
