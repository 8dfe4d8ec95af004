// spkEffectList: the effect lists of the choreographer datablocks (effectron, spell and
// selectron) on the wire: a 10-bit count, then per entry a present bit and, when set, the
// effect datablock's id - 3 in 12 bits, sent by the owner's field list. A client reads ids,
// which preload turns into the effect datablocks.
#pragma once

#include "console/dataBlockFields.h"
#include "console/dataBlockReferenceList.h"
#include "platform/types.h"

#include <vector>

class spkEffectWrapperData;
struct spkConstraintSpec;

// Travels as its owner's field list sends a ReferenceList in CountBits.
class spkEffectList final : public DataBlockReferenceList {
public:
    static constexpr U32 CountBits = 10;

    // The owner's field-list entry for the list at this offset in the owner, sent at step.
    static DataBlockField listField(U32 offset, U8 step) {
        return dataBlockWireOnly(offset)
            .sent(DataBlockField::Wire::ReferenceList, step)
            .inBits(CountBits);
    }

    void add(spkEffectWrapperData* effect) { mEffects.push_back(effect); }
    void reset() { mEffects.clear(); }
    const std::vector<spkEffectWrapperData*>& effects() const { return mEffects; }

    // The ids read while they wait for resolveIds, the effects' otherwise.
    U32 sentCount() const override;
    SimObjectId sentId(U32 index) const override;
    // The list waits for resolveIds.
    void receive(const std::vector<SimObjectId>& ids) override;
    // Turns ids read into the effect datablocks; an id that names none logs
    // "<owner> -- bad datablockId: 0x%x" (with " (<list>)" when a list name is given) and
    // leaves an empty entry.
    void resolveIds(const char* owner, const char* listName);
    void gatherConstraintDefs(std::vector<spkConstraintSpec>& definitions) const;

private:
    std::vector<spkEffectWrapperData*> mEffects;
    std::vector<SimObjectId> mIds; // object ids, 0 for an empty entry
    bool mIdsPending = false;
};
