// What the interior query tests share: row buildings read from the bytes the file writer
// makes, with the scratch block the queries take their temporary space from.
#pragma once

#include "interiorTestBuildings.h"
#include "interiorTestFiles.h"
#include "platform/scratchBlock.h"

#include <memory>
#include <vector>

// Makes each zone's portal list again from the portals.
inline void relistPortals(InteriorFiles::InteriorDescription& d) {
    std::vector<std::vector<U16>> lists(d.zones.size());
    for (U32 p = 0; p < d.portals.size(); ++p) {
        lists[d.portals[p].frontZone].push_back(U16(p));
        lists[d.portals[p].backZone].push_back(U16(p));
    }
    d.zonePortals.clear();
    for (U32 z = 0; z < d.zones.size(); ++z) {
        d.zones[z].portalStart = U16(d.zonePortals.size());
        d.zones[z].portalCount = U16(lists[z].size());
        d.zonePortals.insert(d.zonePortals.end(), lists[z].begin(), lists[z].end());
    }
}

// Twelve rooms, each pair joined by a portal on the plane x = 10: from a point on that
// plane every order of the rooms is a path of a portal walk.
inline InteriorFiles::InteriorDescription roomsJoinedOnOnePlane() {
    TestBuildings::RowOptions options;
    options.rooms = 12;
    InteriorFiles::InteriorDescription d = TestBuildings::roomRow(options);
    const Interior::Portal first = d.portals[0];
    for (U16 a = 1; a <= 12; ++a) {
        for (U16 b = a + 1; b <= 12; ++b) {
            Interior::Portal portal = first;
            portal.frontZone = a;
            portal.backZone = b;
            d.portals.push_back(portal);
        }
    }
    relistPortals(d);
    return d;
}

// Holds all the scratch block's free room while it lives, so that takes of it fail.
class ScratchExhausted {
public:
    ScratchExhausted() : mBytes(ScratchBlock::bytesFree() & ~7u) { ScratchBlock::take(mBytes); }
    ~ScratchExhausted() { ScratchBlock::giveBack(mBytes); }
    ScratchExhausted(const ScratchExhausted&) = delete;
    ScratchExhausted& operator=(const ScratchExhausted&) = delete;

private:
    U32 mBytes;
};

class InteriorQueryTest : public InteriorFileTest {
protected:
    void SetUp() override {
        InteriorFileTest::SetUp();
        ScratchBlock::create();
    }

    // The row building of the options, loaded; fails the test when it is refused.
    static std::unique_ptr<Interior> loadRow(const TestBuildings::RowOptions& options) {
        std::unique_ptr<Interior> interior = readRecord(TestBuildings::roomRow(options));
        EXPECT_NE(interior, nullptr);
        return interior;
    }
    static std::unique_ptr<Interior> loadRow(U32 rooms = 3, bool flipped = false) {
        TestBuildings::RowOptions options;
        options.rooms = rooms;
        options.flipped = flipped;
        return loadRow(options);
    }
};
