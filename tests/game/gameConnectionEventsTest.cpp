// The sound and mission-CRC events: a directional sound's orientation and position survive
// the trip, a sound without a cone arrives unrotated, an id that names no profile plays
// nothing, and the CRC reaches the client's connection.
#include "game/gameConnectionEvents.h"

#include "audio/audioDescription.h"
#include "audio/audioProfile.h"
#include "core/bitStream.h"
#include "game/gameConnection.h"
#include "math/mQuat.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Both objects come from new and are registered here, so the caller must delete both; the
// description is reached through the profile's mDescription.
AudioProfile* makeProfile(S32 coneInsideAngle, S32 coneOutsideAngle) {
    AudioDescription* description = new AudioDescription;
    description->mSettings.coneInsideAngle = coneInsideAngle;
    description->mSettings.coneOutsideAngle = coneOutsideAngle;
    EXPECT_TRUE(description->assignDataBlockId() && description->addToSim());
    AudioProfile* profile = new AudioProfile;
    profile->mDescription = description;
    EXPECT_TRUE(profile->assignDataBlockId() && profile->addToSim());
    return profile;
}

// What arrives of the event once written and read back.
template <class Event> void roundTrip(Event& sent, Event& received) {
    GameConnection connection;
    std::vector<U8> buffer(256);
    BitStream stream(buffer.data(), U32(buffer.size()));
    sent.write(&connection, &stream);
    // Writing left the stream at the end of the event; without going back to bit 0, unpack would
    // read the unused bytes behind it.
    stream.setBitPosition(0);
    received.unpack(&connection, &stream);
    EXPECT_FALSE(stream.hasError());
}

TEST(Sim3DAudioEvent, OrientationTravelsOnlyWithACone) {
    struct Case {
        const char* name;
        S32 coneInside, coneOutside;
        Quat4F rotation;
        bool rotated;
    };
    // Both rotations are of unit length: four times 0.25 is 1, and 0.36 + 0.64 is 1. The second
    // row has an inside angle of 0, so the outside angle alone must be enough for the orientation
    // to be sent.
    const Case cases[] = {
        {"negative components", 90, 180, Quat4F(-0.5f, -0.5f, 0.5f, -0.5f), true},
        {"outside angle only", 0, 45, Quat4F(0.0f, -0.6f, 0.0f, 0.8f), true},
        {"no cone", 0, 0, Quat4F(-0.5f, -0.5f, 0.5f, -0.5f), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioProfile* profile = makeProfile(c.coneInside, c.coneOutside);
        Matrix44F transform;
        c.rotation.toMatrix(transform);
        transform.setColumn(3, Point3F(10.5f, -3.0f, 2.0f));
        Sim3DAudioEvent sent(profile, transform);
        Sim3DAudioEvent received;
        roundTrip(sent, received);
        EXPECT_EQ(received.profile(), profile);
        // Matrices are compared, not quaternions, because a quaternion and its negation are the
        // same rotation and either sign may arrive.
        const Matrix44F expected = c.rotated ? transform : Matrix44F(true);
        for (U32 row = 0; row < 3; ++row) {
            for (U32 column = 0; column < 3; ++column) {
                EXPECT_NEAR(received.transform()(row, column), expected(row, column), 0.03f)
                    << row << "," << column;
            }
        }
        Point3F position;
        received.transform().getColumn(3, position);
        EXPECT_NEAR(position.x, 10.5f, 0.01f);
        EXPECT_NEAR(position.y, -3.0f, 0.01f);
        EXPECT_NEAR(position.z, 2.0f, 0.01f);
        // The description goes first, since it is reached only through the profile.
        profile->mDescription->deleteSelf();
        profile->deleteSelf();
    }
}

TEST(Sim2DAudioEvent, AnIdThatNamesNoProfilePlaysNothing) {
    AudioProfile* profile = makeProfile(0, 0);
    // Kept apart because the profile is deleted in mid-test and its description must still be
    // deleted at the end.
    AudioDescription* notAProfile = profile->mDescription;
    Sim2DAudioEvent sent(profile);
    Sim2DAudioEvent received;
    roundTrip(sent, received);
    EXPECT_EQ(received.profile(), profile);
    profile->deleteSelf();
    Sim2DAudioEvent stale;
    // The same event is written again after its profile is gone, so the id read back finds no
    // profile.
    roundTrip(sent, stale);
    EXPECT_EQ(stale.profile(), nullptr);
    // With neither a profile nor a connection, the check is simply that the call returns.
    stale.process(nullptr);
    notAProfile->deleteSelf();
}

TEST(SetMissionCRCEvent, TheCrcReachesTheConnection) {
    GameConnection connection;
    // The top bit is set and the four bytes differ, so a lost sign bit or swapped bytes would
    // change the result.
    SetMissionCRCEvent sent(0xDEADBEEFu);
    SetMissionCRCEvent received;
    roundTrip(sent, received);
    received.process(&connection);
    EXPECT_EQ(connection.getMissionCRC(), 0xDEADBEEFu);
}

} // namespace
