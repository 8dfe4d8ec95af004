// A datablock's member that lists other datablocks: what the ReferenceList wire form sends
// (a count, then a reference each) and what it hands over as it reads. The member keeps the
// ids read until it resolves them itself, in its own way.
#pragma once

#include "console/simObject.h"

#include <vector>

class DataBlockReferenceList {
public:
    // The entries sent, and the id each sends (0, or one no client knows, for none).
    virtual U32 sentCount() const = 0;
    virtual SimObjectId sentId(U32 index) const = 0;
    // The ids read, in order, 0 for an entry sent as none.
    virtual void receive(const std::vector<SimObjectId>& ids) = 0;

protected:
    ~DataBlockReferenceList() = default;
};
