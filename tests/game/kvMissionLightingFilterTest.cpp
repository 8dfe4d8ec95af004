// The mission lighting filter object: its datablock's fields and stream, the ghost's
// membership of "kvMissionLightingFilterSet", and its transform update.
#include "game/kvMissionLightingFilter.h"

#include "console/sim.h"
#include "console/simSet.h"
#include "core/bitStream.h"
#include "game/fxLightData.h"
#include "sim/netConnection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// One datablock is registered per test and shared by the filters that make() builds. The fixture
// remembers those filters so that TearDown can delete them before the datablock they point at.
class kvMissionLightingFilterTest : public testing::Test {
protected:
    void SetUp() override {
        mData = new kvMissionLightingFilterData;
        // The && fixes the order: the datablock gets its id first, and is added only if that
        // worked.
        ASSERT_TRUE(mData->assignDataBlockId() && mData->addToSim());
    }
    void TearDown() override {
        for (SimObject* object : mObjects) {
            object->deleteSelf();
        }
        mData->deleteSelf();
    }
    kvMissionLightingFilter* make(bool ghost, GameBaseData* data) {
        auto* filter = new kvMissionLightingFilter;
        // The ghost flag has to be set before addToSim, since a filter joins the set as it is
        // added and only if it is a ghost.
        if (ghost) {
            filter->setNetFlags(NetObject::IsGhost);
        }
        // EXPECT is used because gtest's ASSERT macros return without a value, which a function
        // returning a pointer cannot do.
        EXPECT_TRUE(filter->setDataBlock(data));
        EXPECT_TRUE(filter->addToSim());
        mObjects.push_back(filter);
        return filter;
    }

    kvMissionLightingFilterData* mData = nullptr;
    std::vector<SimObject*> mObjects;
};

} // namespace

TEST_F(kvMissionLightingFilterTest, DatablockFieldsTravelInTheirStream) {
    struct Field {
        const char* name;
        const char* value;
    };
    const Field fields[] = {
        {"LightingIntensity", "0.5"},
        {"LightingFilter", "1 0.5 0 1"},
        {"CinematicFilter", "1"},
        {"CinematicFilterAmount", "3"},
        {"CinematicFilterReferenceIntensity", "0.25"},
        {"CinematicFilterReferenceColor", "0 0 1 1"},
    };
    for (const Field& f : fields) {
        mData->assignFieldByName(f.name, f.value);
    }
    std::vector<U8> buffer(512);
    BitStream out(buffer.data(), U32(buffer.size()));
    mData->packToStream(&out);
    kvMissionLightingFilterData got;
    BitStream in(buffer.data(), U32(buffer.size()));
    got.unpackFromStream(&in);
    EXPECT_FALSE(in.hasError());
    // Equal positions show that the reader took exactly the bits the writer produced. A field
    // missing on one side, or read with another width, would move one of them.
    EXPECT_EQ(in.getBitPosition(), out.getBitPosition());
    const MissionLightingFilterSettings& s = got.settings;
    EXPECT_FLOAT_EQ(s.lightingIntensity, 0.5f);
    // The tolerance is one step of an 8-bit channel: 0.5 may come back as 127/255 (0.498) or
    // 128/255 (0.502). The values 0 and 1 have exact steps, so blue and red are compared exactly.
    EXPECT_NEAR(s.lightingFilter.green, 0.5f, 1.0f / 255.0f);
    EXPECT_EQ(s.lightingFilter.blue, 0.0f);
    EXPECT_TRUE(s.cinematicFilter);
    EXPECT_FLOAT_EQ(s.cinematicFilterAmount, 3.0f);
    EXPECT_FLOAT_EQ(s.cinematicFilterReferenceIntensity, 0.25f);
    EXPECT_EQ(s.cinematicFilterReferenceColor.red, 0.0f);
    EXPECT_EQ(s.cinematicFilterReferenceColor.blue, 1.0f);
}

// Only ghosts join the set, and they leave it when removed.
TEST_F(kvMissionLightingFilterTest, GhostsJoinTheFilterSetWhileAdded) {
    SimSet* set = Sim::kvMissionLightingFilterSet();
    ASSERT_NE(set, nullptr);
    const U32 before = set->size();
    kvMissionLightingFilter* server = make(false, mData);
    kvMissionLightingFilter* ghost = make(true, mData);
    EXPECT_FALSE(set->isMember(server));
    EXPECT_TRUE(set->isMember(ghost));
    EXPECT_EQ(ghost->filterSettings(), &mData->settings);
    // The removed ghost stays in mObjects, so TearDown still deletes it.
    ghost->removeFromSim();
    EXPECT_FALSE(set->isMember(ghost));
    EXPECT_EQ(set->size(), before);
}

// A datablock of another class gives the filter no settings.
TEST_F(kvMissionLightingFilterTest, ADatablockOfAnotherClassGivesNoSettings) {
    auto* other = new fxLightData;
    ASSERT_TRUE(other->assignDataBlockId() && other->addToSim());
    kvMissionLightingFilter filter;
    filter.setNetFlags(NetObject::IsGhost);
    // Both outcomes are accepted here. If the filter refuses the datablock there is nothing more
    // to check; if it takes it, both getters have to give null.
    if (filter.setDataBlock(other)) {
        EXPECT_EQ(filter.filterData(), nullptr);
        EXPECT_EQ(filter.filterSettings(), nullptr);
    }
    other->deleteSelf();
}

// The update carries the transform; one that is not finite is a packet error.
TEST_F(kvMissionLightingFilterTest, UpdateCarriesTheTransform) {
    kvMissionLightingFilter* server = make(false, mData);
    Matrix44F moved(true);
    moved.setColumn(3, Point3F(4.0f, 5.0f, 6.0f));
    server->setTransform(moved);
    kvMissionLightingFilter* ghost = make(true, mData);
    // The order matters: the finite pass puts the ghost at x = 4, and the second pass then sends a
    // NaN position to that same ghost.
    for (bool finite : {true, false}) {
        SCOPED_TRACE(finite);
        std::vector<U8> buffer(512);
        BitStream out(buffer.data(), U32(buffer.size()));
        if (!finite) {
            Matrix44F broken(true);
            broken.setColumn(3, Point3F(std::numeric_limits<F32>::quiet_NaN(), 0.0f, 0.0f));
            server->setTransform(broken);
        }
        server->packUpdate(nullptr, 0xffffffffu, &out);
        BitStream in(buffer.data(), U32(buffer.size()));
        // The packet error belongs to the process, not to a stream, so text left from earlier
        // would be taken for this update's.
        NetConnection::clearPacketError();
        ghost->unpackUpdate(nullptr, &in);
        EXPECT_EQ(NetConnection::getPacketError()[0] == '\0', finite);
        NetConnection::clearPacketError();
        // Holds in both passes: the first moves the ghost to 4, and the refused update must leave
        // it there.
        EXPECT_EQ(ghost->getPosition().x, 4.0f);
    }
}
