// InteriorResource: the container record of ".dif" files and their create function.
#include "interior/interiorRes.h"

#include "core/log.h"
#include "core/stream.h"
#include "dgl/gBitmap.h"
#include "interior/interiorStreamRead.h"
#include "interior/interiorTableCheck.h"

namespace {

// Names the reader in the messages of the count and table checks below.
const char* const InteriorResOwner = "InteriorResource::read";

// A counted list of records, each created empty and reading itself. The records are
// appended as they are read, so a count larger than the file allocates nothing; failure
// logs failureMessage with the record's index.
template <class Record>
bool readRecords(Stream& stream, U32 leastRecordBytes, const char* table,
                 const char* failureMessage, Vector<std::unique_ptr<Record>>& out) {
    U32 count = 0;
    if (!InteriorStreamRead::readCount(stream, leastRecordBytes, InteriorResOwner, table, count)) {
        return false;
    }
    for (U32 i = 0; i < count; ++i) {
        // The pointer owns the record until it has read itself, so a refused record is freed here
        // and never reaches the list. Records read before it stay in the list.
        std::unique_ptr<Record> record(new Record);
        if (!record->read(stream)) {
            // The message is used as a format string and must hold exactly one %d, which receives
            // the index.
            Con::logError(failureMessage, S32(i));
            return false;
        }
        out.pushBack(std::move(record));
    }
    return true;
}

// The text in what completes the logged sentence, so callers pass a noun phrase such as "entity
// flag".
bool readWord(Stream& stream, const char* what, U32& word) {
    if (stream.read(&word)) {
        return true;
    }
    Con::logError("InteriorResource::read: the file ends before the %s", what);
    return false;
}

// The least bytes of each record, for the count checks.
constexpr U32 InteriorBytes = 4;
// The sum of the smallest fields: two empty strings of 1 byte each, four counts of 4 bytes
// (properties, points, planes, edges) and a 12-byte offset, 2 + 16 + 12 = 30. Change it together
// with InteriorTriggerRecord::read.
constexpr U32 TriggerBytes = 30;
// Two empty strings 2, interior index 4, offset 12, three counts 12 and the total time 4, which
// makes 34.
constexpr U32 ChildBytes = 34;
constexpr U32 ForceFieldBytes = 4;
// One empty string and a 12-byte position.
constexpr U32 SpecNodeBytes = 13;
// Two empty strings 2, a 12-byte position and the property count 4.
constexpr U32 EntityBytes = 18;

} // namespace

bool InteriorResource::read(Stream& stream) {
    U32 version = 0;
    if (!stream.read(&version) || version != FileVersion) {
        Con::logError("InteriorResource::read: incompatible file version found.");
        return false;
    }
    // The sections carry no offsets, so each reader must consume exactly its own bytes for the
    // next to start in the right place. The && chain keeps the file order and stops at the first
    // failure, leaving the lists partly filled. checkRecords comes after the tables because its
    // indices point from one table into another.
    return readPreview(stream) &&
           readRecords(stream, InteriorBytes, "detail levels",
                       "Unable to read detail level %d in interior resource", detailLevels) &&
           readRecords(stream, InteriorBytes, "subobjects",
                       "Unable to read subobject %d in interior resource", subObjectInteriors) &&
           readRecords(stream, TriggerBytes, "triggers",
                       "Unable to read trigger %d in interior resource", triggers) &&
           readRecords(stream, ChildBytes, "children",
                       "Unable to read child %d in interior resource", children) &&
           readRecords(stream, ForceFieldBytes, "force fields",
                       "Unable to read field %d in interior resource", forceFields) &&
           readRecords(stream, SpecNodeBytes, "special nodes",
                       "Unable to read SpecNode %d in interior resource", specNodes) &&
           readVehicleCollision(stream) && readEntities(stream) && checkRecords() &&
           stream.getStatus() == IoStatus::Ok;
}

bool InteriorResource::readPreview(Stream& stream) {
    U8 hasPreview = 0;
    // One byte tells whether a picture follows; a file without one is valid.
    if (!stream.read(&hasPreview) || hasPreview == 0) {
        return true;
    }
    // Nothing keeps the picture; it must still be read whole to find what follows it.
    GBitmap preview;
    if (!preview.loadPng(stream)) {
        Con::logError("InteriorResource::read: the preview picture cannot be read");
        return false;
    }
    return true;
}

bool InteriorResource::readVehicleCollision(Stream& stream) {
    U32 flag = 0;
    if (!readWord(stream, "vehicle-collision flag", flag)) {
        return false;
    }
    // The section belongs to the first detail level, so the list must be known to hold one before
    // element 0 is used.
    if (flag != VehicleCollisionPresent || detailLevels.empty()) {
        return true;
    }
    if (!detailLevels[0]->readVehicleCollision(stream)) {
        Con::logError("InteriorResource::read: the vehicle collision section cannot be read");
        return false;
    }
    return true;
}

bool InteriorResource::readEntities(Stream& stream) {
    U32 flag = 0;
    if (!readWord(stream, "entity flag", flag)) {
        return false;
    }
    // With another flag value neither the records nor the word after them are read.
    if (flag != EntitiesPresent) {
        return true;
    }
    // Only the presence of this word matters: its value is dropped, but a file that ends before it
    // is refused.
    U32 ignored = 0;
    return readRecords(stream, EntityBytes, "entities",
                       "Unable to read entity %d in interior resource", gameEntities) &&
           readWord(stream, "word after the entities", ignored);
}

// Runs once all the tables are loaded, since a mirror in one detail level may name a level that
// was read later. With two subobjects, for instance, a child may name 0 or 1, and 2 is refused.
bool InteriorResource::checkRecords() const {
    for (U32 i = 0; i < children.size(); ++i) {
        if (!InteriorTableCheck::index(InteriorResOwner, "children", i, "subobject",
                                       children[i]->interiorIndex, subObjectInteriors.size())) {
            return false;
        }
        // The moving part's triggers are made from these records.
        for (U32 id : children[i]->triggerIds) {
            if (!InteriorTableCheck::index(InteriorResOwner, "children", i, "trigger", id,
                                           triggers.size())) {
                return false;
            }
        }
    }
    for (U32 level = 0; level < detailLevels.size(); ++level) {
        if (!checkMirrors(*detailLevels[level], true)) {
            return false;
        }
    }
    for (U32 i = 0; i < subObjectInteriors.size(); ++i) {
        if (!checkMirrors(*subObjectInteriors[i], false)) {
            return false;
        }
    }
    return true;
}

// Looks only at the mirrors among the interior's subobjects and passes over the other kinds. The
// log gives the position in the whole subobject list, not a count of mirrors.
bool InteriorResource::checkMirrors(const Interior& interior, bool isDetailLevel) const {
    const Vector<std::unique_ptr<InteriorSubObjectRecord>>& parts = interior.subObjects;
    for (U32 i = 0; i < parts.size(); ++i) {
        if (parts[i]->getSubObjectKey() != InteriorSubObjectRecord::MirrorKey) {
            continue;
        }
        // The cast has no run-time check; it relies on the key test above, so only mirror records
        // may return MirrorKey.
        const MirrorSubObjectRecord& mirror = static_cast<const MirrorSubObjectRecord&>(*parts[i]);
        // A detail level's mirror shows surfaces of the detail level it names; a moving
        // part's, its own.
        if (isDetailLevel &&
            !InteriorTableCheck::index(InteriorResOwner, "mirrors", i, "detail level",
                                       mirror.detailLevel, detailLevels.size())) {
            return false;
        }
        // For a detail level the mirror's index must have passed the check above before it is used
        // here.
        const Interior& shown = isDetailLevel ? *detailLevels[mirror.detailLevel] : interior;
        // An empty run is refused separately from the range check. A run starting at surface 10
        // with 4 surfaces needs a level of at least 14.
        if (mirror.surfaceCount == 0) {
            Con::logError("%s: mirrors entry %u shows no surface", InteriorResOwner, i);
            return false;
        }
        if (!InteriorTableCheck::range(InteriorResOwner, "mirrors", i, "surfaces",
                                       mirror.surfaceStart, mirror.surfaceCount,
                                       shown.surfaces.size())) {
            return false;
        }
    }
    return true;
}

ResourceInstance* constructInteriorDIF(Stream& stream) {
    // Owns the resource while it reads, so a refused file frees everything loaded so far. On
    // success release passes ownership to the caller.
    std::unique_ptr<InteriorResource> resource(new InteriorResource);
    if (!resource->read(stream)) {
        return nullptr;
    }
    return resource.release();
}
