// Datablock ids, modification keys, field lists and "deleteDataBlocks".
#include "console/simDatablock.h"

#include "console/consoleFunctions.h"
#include "console/dataBlockFields.h"
#include "console/sim.h"
#include "console/simGroup.h"
#include "core/log.h"

// Gives datablocks their ids and modification keys, groups them, deletes them together and turns a
// field list into declared fields. Two process-wide counters drive it, one for keys and one for
// ids, and deleteAllDataBlocks resets both. An id has to be assigned before registration, since
// onAdd puts a datablock into the group only if its id is in the datablock range.
IMPLEMENT_CO_DATABLOCK(SimDataBlock);

U32 SimDataBlock::smNextModifiedKey = 0;
SimObjectId SimDataBlock::smNextDataBlockId = SimDataBlock::FirstId;

SimDataBlock::SimDataBlock() {
    setModStaticFields(true);
    setModDynamicFields(true);
}

bool SimDataBlock::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    // Taken after the parent accepts the object, so a refused registration uses up no key.
    mModifiedKey = smNextModifiedKey++;
    if (isDataBlockId(getId()) && Sim::dataBlockGroup()) {
        Sim::dataBlockGroup()->addObject(this);
    }
    return true;
}

void SimDataBlock::onStaticModified(StringTableEntry fieldName) {
    // The field does not matter: with the counter at 7 the datablock gets key 7 and the next
    // change anywhere gets 8.
    mModifiedKey = smNextModifiedKey++;
}

// Ids are handed out in order, skipping ids taken explicitly; once the counter has passed
// the last id, ids that deleted datablocks left free are used again.
SimObjectId SimDataBlock::findFreeId() {
    while (smNextDataBlockId <= LastId) {
        SimObjectId id = smNextDataBlockId++;
        if (!Sim::lookupObjectById(id)) {
            return id;
        }
    }
    // This scan reserves nothing. An id counts as taken once its object is registered, so register
    // it before asking for another.
    for (SimObjectId id = FirstId; id <= LastId; ++id) {
        if (!Sim::lookupObjectById(id)) {
            return id;
        }
    }
    // 0 lies below FirstId, so it can stand for "none free".
    return 0;
}

bool SimDataBlock::assignDataBlockId() {
    if (isDataBlockId(getId())) {
        return true;
    }
    SimObjectId id = findFreeId();
    if (id == 0) {
        Con::logError("SimDataBlock::assignDataBlockId: all %u datablock ids are taken; %s "
                      "gets none",
                      IdCount, getObjectName() ? getObjectName() : getClassRep()->className());
        return false;
    }
    setId(id);
    return true;
}

void SimDataBlock::deleteAllDataBlocks() {
    if (SimGroup* group = Sim::dataBlockGroup()) {
        Vector<SimObjectPtr<SimObject>> members;
        // Deleting members changes the group, so the loop walks a copy. A deletion may take other
        // members with it; their pointers then read null and are skipped.
        group->snapshotMembers(members);
        for (U32 i = members.size(); i-- > 0;) {
            if (SimObject* member = members[i]) {
                member->deleteSelf();
            }
        }
    }
    smNextModifiedKey = 0;
    smNextDataBlockId = FirstId;
}

void SimDataBlock::declareFieldList(const DataBlockFieldList& list) {
    for (U32 i = 0; i < list.count; ++i) {
        const DataBlockField& field = list.fields[i];
        switch (field.kind) {
        case DataBlockField::Kind::Field:
            // A validator wins over a setter when a field has both. The element count and enum
            // table are passed on for plain fields alone.
            if (field.validator) {
                declareValidatedField(field.name, *field.type, field.offset, field.validator,
                                      field.docs);
            } else if (field.setter) {
                declareAccessorField(field.name, *field.type, field.offset, field.setter, nullptr,
                                     field.docs);
            } else {
                declareField(field.name, *field.type, field.offset, S32(field.count),
                             field.enumTable, field.docs);
            }
            break;
        case DataBlockField::Kind::BeginGroup:
            beginFieldGroup(field.name, field.docs);
            break;
        case DataBlockField::Kind::EndGroup:
            endFieldGroup(field.name);
            break;
        // Declares nothing, so script cannot reach such an entry as a field through this list.
        case DataBlockField::Kind::WireOnly:
            break;
        }
    }
}

ConsoleFunction(deleteDataBlocks, void, 1, 1, "deleteDataBlocks()") {
    SimDataBlock::deleteAllDataBlocks();
}
