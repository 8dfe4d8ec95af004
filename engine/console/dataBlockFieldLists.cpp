// The counted lists and arrays of a datablock's field list: ids, names, floats, points, the
// floats that go with points, and records sent by a list of their own.
#include "console/dataBlockFieldPass.h"

#include "console/simObject.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "core/vector.h"
#include "math/mPoint.h"
#include "platform/platformAssert.h"

#include <vector>

namespace DataBlockFieldPass {

namespace {

// The count goes first as a full U32, then the ids in order, so unpackIdList knows how many to
// read. An empty list still sends its count of 0.
void packIdList(const DataBlockField& field, const void* block, BitStream* stream) {
    const auto& ids = fieldMember<std::vector<SimObjectId>>(block, field);
    stream->write(U32(ids.size()));
    for (SimObjectId id : ids) {
        stream->write(U32(id));
    }
}

// A count above the field's limit is a broken stream: the list is left empty.
void unpackIdList(const DataBlockField& field, void* block, BitStream* stream) {
    auto& ids = fieldMember<std::vector<SimObjectId>>(block, field);
    ids.clear();
    U32 count = 0;
    stream->read(&count);
    // A rangeMax of 0 or less means the field has no limit. With a rangeMax of 64, a count of 64
    // is read and 65 is logged and dropped before any id is read.
    if (field.rangeMax > 0.0f && F32(count) > field.rangeMax) {
        Con::logError("unpackDataBlockFields: bad id count %d", S32(count));
        return;
    }
    // The error test ends the loop once the stream has failed, so a large count on a field without
    // a limit does not run on to its end.
    for (U32 i = 0; i < count && !stream->hasError(); ++i) {
        U32 id = 0;
        if (stream->read(&id)) {
            ids.push_back(SimObjectId(id));
        }
    }
}

// The leading names of an array, up to the first empty one.
U32 leadingNames(const DataBlockField& field, const void* block) {
    U32 named = 0;
    // The bound is tested before the slot is touched, so a full array never reads past its last
    // element. A null and an empty text both end the run: "a", "b", "", "c" gives 2, and "c" is
    // not counted.
    while (named < field.count && fieldMember<StringTableEntry>(block, field, named) &&
           fieldMember<StringTableEntry>(block, field, named)[0]) {
        ++named;
    }
    return named;
}

// Only the leading names are sent, so a name behind a gap does not travel. The count takes
// field.bits bits, which must be wide enough for field.count itself: 8 slots need 4 bits, since a
// full array sends 8.
void packTextList(const DataBlockField& field, const void* block, BitStream* stream) {
    const U32 named = leadingNames(field, block);
    stream->writeUnsigned(named, field.bits);
    for (U32 i = 0; i < named; ++i) {
        stream->writeSizedString(fieldMember<StringTableEntry>(block, field, i));
    }
}

// Names past the slots are read and dropped; the slots past the names hold none.
void unpackTextList(const DataBlockField& field, void* block, BitStream* stream) {
    const U32 named = stream->readUnsigned(field.bits);
    for (U32 i = 0; i < named; ++i) {
        // Each name sent is read even when there is no slot for it, because the next field starts
        // right behind the last name.
        const StringTableEntry text = readFieldText(stream, true);
        if (i < field.count) {
            fieldMember<StringTableEntry>(block, field, i) = text;
        }
    }
    // With 2 names received for 4 slots this clears slots 2 and 3, so no name from before the read
    // survives. When the names fill or exceed the slots, the loop does not run.
    for (U32 i = named; i < field.count; ++i) {
        fieldMember<StringTableEntry>(block, field, i) = nullptr;
    }
}

// The element count is written before the values, and the first failed write ends the loop with a
// log line that gives the field's label and the element.
void packFloatArray(const DataBlockField& field, const void* block, BitStream* stream) {
    const auto& values = fieldMember<Vector<F32>>(block, field);
    stream->write(U32(values.size()));
    for (U32 i = 0; i < values.size(); ++i) {
        if (!stream->write(values[i])) {
            Con::logError("vec write error (%s) on elem %d", field.label, S32(i));
            break;
        }
    }
}

void unpackFloatArray(const DataBlockField& field, void* block, BitStream* stream) {
    auto& values = fieldMember<Vector<F32>>(block, field);
    values.clear();
    U32 count = 0;
    stream->read(&count);
    // The count is not checked beforehand; the first failed read ends the loop. Values read up to
    // then stay in the array, and space grows with the values that arrived, not with the count
    // claimed.
    for (U32 i = 0; i < count; ++i) {
        F32 value = 0.0f;
        if (!stream->read(&value)) {
            Con::logError("math vec read error (%s) on elem %d", field.label, S32(i));
            break;
        }
        values.pushBack(value);
    }
}

void packPointArray(const DataBlockField& field, const void* block, BitStream* stream) {
    const auto& points = fieldMember<Vector<Point3F>>(block, field);
    stream->write(U32(points.size()));
    for (U32 i = 0; i < points.size(); ++i) {
        stream->writePoint3F(points[i]);
    }
}

void unpackPointArray(const DataBlockField& field, void* block, BitStream* stream) {
    auto& points = fieldMember<Vector<Point3F>>(block, field);
    points.clear();
    U32 count = 0;
    stream->read(&count);
    // Points are appended one at a time and the stream is tested before each, so a count beyond
    // the data stops soon after the stream reports an error.
    for (U32 i = 0; i < count && !stream->hasError(); ++i) {
        Point3F point(0.0f, 0.0f, 0.0f);
        stream->readPoint3F(&point);
        points.pushBack(point);
    }
}

// The points of the PointVector a MatchingFloats pairs with.
template <class Block>
auto& pointsMatched(const DataBlockFieldList& list, Block* block, const DataBlockField& floats) {
    // The lengthStep of the floats holds the step of their points field. Both packing and
    // unpacking come through here; a const block yields const points.
    const DataBlockField* points = fieldAtStep(list, floats.lengthStep);
    AssertFatal(points && points->wire == Wire::PointVector, "matching floats without points");
    return fieldMember<std::vector<Point3F>>(block, *points);
}

void packPointVector(const DataBlockField& field, const void* block, BitStream* stream) {
    const auto& points = fieldMember<std::vector<Point3F>>(block, field);
    stream->write(U32(points.size()));
    for (const Point3F& point : points) {
        stream->writePoint3F(point);
    }
}

void packMatchingFloats(const DataBlockFieldList& list, const DataBlockField& field,
                        const void* block, BitStream* stream) {
    const auto& values = fieldMember<std::vector<F32>>(block, field);
    // Floats are sent only when there is one for each point. With 3 points and 2 floats the count
    // sent is 0 and no values follow, which unpackMatchingFloats turns into an empty list.
    const bool matches = values.size() == pointsMatched(list, block, field).size();
    stream->write(U32(matches ? values.size() : 0));
    if (matches) {
        for (F32 value : values) {
            stream->write(value);
        }
    }
}

// A count the rest of the stream cannot hold, bytesEach bytes to an entry, is refused.
bool countFits(const DataBlockField& field, const void* block, BitStream* stream, U32 count,
               U32 bytesEach) {
    const S32 left = stream->bytesLeft();
    // Dividing the bytes left avoids the overflow that multiplying the count could cause:
    // 357913942 entries of 12 bytes would wrap to 8 in 32 bits. With 100 bytes left and 12 to an
    // entry, 8 entries fit and 9 are refused. A negative bytesLeft refuses every count, even 0.
    if (left >= 0 && count <= U32(left) / bytesEach) {
        return true;
    }
    // The refused callback is optional; it gets the block and the count that did not fit.
    if (field.refused) {
        field.refused(block, count);
    }
    return false;
}

// The floats paired with the points go with the points they had.
bool unpackPointVector(const DataBlockFieldList& list, const DataBlockField& field, void* block,
                       BitStream* stream) {
    auto& points = fieldMember<std::vector<Point3F>>(block, field);
    points.clear();
    // Paired floats are cleared before the count is read, so a refused count leaves both lists
    // empty and old floats are never paired with new points. It also means the points must be
    // unpacked before their floats, or the floats just read would be lost.
    for (U32 i = 0; i < list.count; ++i) {
        const DataBlockField& floats = list.fields[i];
        if (floats.wire == Wire::MatchingFloats && floats.lengthStep == field.step) {
            fieldMember<std::vector<F32>>(block, floats).clear();
        }
    }
    U32 count = 0;
    stream->read(&count);
    if (!countFits(field, block, stream, count, sizeof(F32) * 3)) {
        return false;
    }
    // Resizing to the full count is acceptable only after countFits, which bounds the allocation
    // by what the stream still holds.
    points.resize(count);
    for (Point3F& point : points) {
        stream->readPoint3F(&point);
    }
    return true;
}

bool unpackMatchingFloats(const DataBlockFieldList& list, const DataBlockField& field,
                          void* block, BitStream* stream) {
    auto& values = fieldMember<std::vector<F32>>(block, field);
    values.clear();
    U32 count = 0;
    stream->read(&count);
    if (!countFits(field, block, stream, count, sizeof(F32))) {
        return false;
    }
    // The values go to a separate vector first, so the stream moves past all of them even when
    // they turn out not to match the points.
    std::vector<F32> received(count, 0.0f);
    for (F32& value : received) {
        stream->read(&value);
    }
    // The comparison uses the points now in the block, so these must already have been unpacked. A
    // different count leaves the floats empty but still returns true: only a count that does not
    // fit is a refusal.
    if (count == pointsMatched(list, block, field).size()) {
        values.swap(received);
    }
    return true;
}

// Records lie inside the block itself, recordSize bytes apart from the field's offset: with offset
// 40 and size 24, record 2 starts at byte 88.
const void* recordAt(const DataBlockField& field, const void* block, U32 index) {
    return static_cast<const U8*>(block) + field.offset + index * field.record->recordSize;
}

void* recordAt(const DataBlockField& field, void* block, U32 index) {
    return static_cast<U8*>(block) + field.offset + index * field.record->recordSize;
}

// Whether the record's text at the first step of its list is not empty.
bool recordNamed(const DataBlockFieldList& list, const void* record) {
    // Step 1 of a record's list must be a text field, since that text decides whether the record
    // is sent at all.
    const DataBlockField* name = fieldAtStep(list, 1);
    AssertFatal(name && (name->wire == Wire::Text || name->wire == Wire::TextAnyCase),
                "a record's list does not start with its name");
    const StringTableEntry text = fieldMember<StringTableEntry>(record, *name);
    return text && text[0];
}

// Every slot sends a flag, and its fields follow only when the record is named. An unnamed record
// between two named ones thus costs just its flag, and the others keep their positions.
void packRecords(const DataBlockField& field, const void* block, BitStream* stream) {
    for (U32 i = 0; i < field.count; ++i) {
        const void* record = recordAt(field, block, i);
        if (stream->writeBool(recordNamed(*field.record, record))) {
            packDataBlockFields(*field.record, record, stream);
        }
    }
}

// A record that refuses what it read leaves the records after it as they were.
bool unpackRecords(const DataBlockField& field, void* block, BitStream* stream) {
    for (U32 i = 0; i < field.count; ++i) {
        void* record = recordAt(field, block, i);
        // The reset comes before the flag is read, so a record that was not sent ends in its reset
        // state and one that was sent starts from it, without values from an earlier read.
        field.record->reset(record);
        // The fields are read only behind a set flag. A refusal inside the record's own list
        // passes up as false, and the loop stops there.
        if (stream->readBool() && !unpackDataBlockFields(*field.record, record, stream)) {
            return false;
        }
    }
    return true;
}

} // namespace

// Both switches must handle the same forms, each pair agreeing on count width and order. The pass
// is needed only by the matching floats, which find their points through its list.
void packList(const DataBlockField& field, const void* block, BitStream* stream,
              const ListPass& pass) {
    switch (field.wire) {
    case Wire::IdList:
        packIdList(field, block, stream);
        break;
    case Wire::TextList:
        packTextList(field, block, stream);
        break;
    case Wire::FloatArray:
        packFloatArray(field, block, stream);
        break;
    case Wire::PointArray:
        packPointArray(field, block, stream);
        break;
    case Wire::PointVector:
        packPointVector(field, block, stream);
        break;
    case Wire::MatchingFloats:
        packMatchingFloats(pass.list, field, block, stream);
        break;
    case Wire::Records:
        packRecords(field, block, stream);
        break;
    default:
        AssertFatal(false, "a datablock field is no list");
    }
}

// Only point vectors, matching floats and records can return false; the other forms deal with a
// bad or short read themselves and return true.
bool unpackList(const DataBlockField& field, void* block, BitStream* stream, const ListPass& pass) {
    switch (field.wire) {
    case Wire::IdList:
        unpackIdList(field, block, stream);
        return true;
    case Wire::TextList:
        unpackTextList(field, block, stream);
        return true;
    case Wire::FloatArray:
        unpackFloatArray(field, block, stream);
        return true;
    case Wire::PointArray:
        unpackPointArray(field, block, stream);
        return true;
    case Wire::PointVector:
        return unpackPointVector(pass.list, field, block, stream);
    case Wire::MatchingFloats:
        return unpackMatchingFloats(pass.list, field, block, stream);
    case Wire::Records:
        return unpackRecords(field, block, stream);
    default:
        AssertFatal(false, "a datablock field is no list");
        return true;
    }
}

} // namespace DataBlockFieldPass
