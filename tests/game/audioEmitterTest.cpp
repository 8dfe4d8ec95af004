// Sound emitters: the server's validation, the ghost update (defaults left out, only the
// transform after a move, edits as changed fields, received values held to their ranges),
// and the client's sound through the recording OpenAL: its restart after a random gap, the
// count of repetitions, parameters set on a playing sound, and the failures.
#include "game/audioEmitter.h"

#include "audio/alxState.h"
#include "audio/audio.h"
#include "audio/audioBuffer.h"
#include "audio/audioDescription.h"
#include "audio/audioProfile.h"
#include "console/consoleCall.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "fakeOpenAL.h"
#include "math/mathBackend.h"
#include "shapeBaseTestSupport.h"
#include "sim/netConnection.h"
#include "soundFixtures.h"
#include "support/offscreenGL.h"
#include "platform/glEntryTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The tests play both ends of the network in one process: a server emitter packs its update into a
// buffer, a ghost reads it back through deliver(), and the ghost's sound then reaches the
// recording OpenAL, where calls and source states can be looked at. SetUp makes the bell sound
// known to the resource manager before it opens the device, so a ghost can play as soon as it is
// added. Loop events come due when a test calls Sim::advanceBy().
class AudioEmitterTest : public testing::Test {
protected:
    void SetUp() override {
        // The order counts: the resource manager must be running before it can take the .wav
        // reader, and the file must be written and registered before an emitter asks for it by
        // name.
        ShapeTestFiles::startResources();
        ResManager::get()->setCreateFunction(".wav", constructWavResource);
        // One second of 16-bit mono at 22050 Hz.
        mWorking.folder().write("sounds/bell.wav", SoundFixtures::pcmWav(1, 22050, 16, 44100));
        ResManager::get()->addFile("sounds/bell.wav");
        ASSERT_TRUE(Alx::openAudioDevice());
    }
    void TearDown() override {
        // Emitters leave the sim while the audio system and the resources still exist, since one
        // of them may still hold a sound handle and a waiting loop event. The isProperlyAdded()
        // check passes over emitters that were refused, or that a test only unpacked into.
        for (auto& emitter : mEmitters) {
            if (emitter->isProperlyAdded()) {
                emitter->removeFromSim();
            }
        }
        mEmitters.clear();
        audioShutdown();
        ResManager::destroy();
    }
    AudioEmitter* make(bool ghost = false) {
        // mEmitters owns the object. The raw pointer handed back stays good when the vector grows,
        // because only the unique_ptrs move, and it ends at TearDown, so tests must not delete
        // emitters themselves.
        mEmitters.push_back(std::make_unique<AudioEmitter>());
        AudioEmitter* emitter = mEmitters.back().get();
        emitter->setModStaticFields(true); // as script's new does
        if (ghost) {
            emitter->setNetFlags(NetObject::IsGhost);
        }
        return emitter;
    }
    AudioEmitter* addServer(const char* fileName = "sounds/bell.wav") {
        AudioEmitter* emitter = make();
        emitter->assignFieldByName("fileName", fileName);
        // EXPECT and not ASSERT: gtest's fatal checks return without a value, so they cannot be
        // used in a function that returns a pointer.
        EXPECT_TRUE(emitter->addToSim());
        return emitter;
    }
    // The server's update for mask read by the ghost; false when the read failed.
    bool deliver(AudioEmitter* from, AudioEmitter* to, U32 mask) {
        U8 buffer[1024] = {};
        BitStream out(buffer, sizeof(buffer));
        from->packUpdate(nullptr, mask, &out);
        // The reader gets only the bytes that were written, rounded up: 17 bits give (17 + 7) / 8
        // = 3 bytes. A ghost that reads past the last of them runs off the end of the stream,
        // where the zeroed rest of the buffer would have hidden the mismatch.
        BitStream in(buffer, (out.getBitPosition() + 7) / 8);
        // The packet error is shared static state. It is cleared before the read to keep an older
        // error out of the result, and again afterwards to keep this one out of the next read.
        NetConnection::clearPacketError();
        to->unpackUpdate(nullptr, &in);
        const bool good = !in.hasError() && NetConnection::getPacketError()[0] == '\0';
        NetConnection::clearPacketError();
        return good;
    }
    // A ghost made from the server emitter's first update and added.
    AudioEmitter* ghostOf(AudioEmitter* server) {
        AudioEmitter* ghost = make(true);
        // The update goes in before the add, because adding starts the client's sound and needs
        // the file name and settings by then. The mask ~0u asks for all parts of the update.
        EXPECT_TRUE(deliver(server, ghost, ~0u));
        EXPECT_TRUE(ghost->addToSim());
        return ghost;
    }
    // Holds the plays recorded since the last mOpenAL.clearCalls(), so a test that clears first
    // can read an empty list as a sound that was not restarted.
    std::vector<std::string> plays() const { return mOpenAL.callsOf("alSourcePlay"); }

    WorkingFolder mWorking;
    FakeOpenAL mOpenAL;
    std::vector<std::unique_ptr<AudioEmitter>> mEmitters;
};

// Values are assigned before addToSim() and read back after it as text, so the expected results
// are written the way the field system prints them.
TEST_F(AudioEmitterTest, TheServerHoldsTheFieldsToTheirRanges) {
    struct Case {
        const char* field;
        const char* value;
        const char* check; // another field that validation changes, and its result
        const char* checkValue;
    };
    // Validation can reach past the field that was set: a minLoopGap of 500 alone lifts maxLoopGap
    // to 500. An outside cone angle of 10 comes back as 360 while the inside angle is still at its
    // default, and the cone vector is scaled to length one, 0 0 5 giving 0 0 1.
    const Case cases[] = {
        {"minLoopGap", "500", "maxLoopGap", "500"},
        {"volume", "2", "volume", "1"},
        {"loopCount", "-7", "loopCount", "-1"},
        {"ReferenceDistance", "-3", "ReferenceDistance", "0"},
        {"maxDistance", "0.5", "maxDistance", "1.01"},
        {"coneInsideAngle", "400", "coneInsideAngle", "360"},
        {"coneOutsideAngle", "10", "coneOutsideAngle", "360"},
        {"coneOutsideVolume", "-1", "coneOutsideVolume", "0"},
        {"coneVector", "0 0 5", "coneVector", "0 0 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        AudioEmitter* emitter = make();
        emitter->assignFieldByName(c.field, c.value);
        ASSERT_TRUE(emitter->addToSim());
        EXPECT_STREQ(emitter->getFieldByName(internString(c.check), nullptr), c.checkValue);
    }
    // The gaps are put in order.
    AudioEmitter* gaps = make();
    gaps->assignFieldByName("minLoopGap", "500");
    gaps->assignFieldByName("maxLoopGap", "200");
    ASSERT_TRUE(gaps->addToSim());
    // The two gaps change places, 500 and 200 becoming 200 and 500; neither value is lost.
    EXPECT_EQ(gaps->settings().minLoopGap, 200);
    EXPECT_EQ(gaps->settings().maxLoopGap, 500);
}

TEST_F(AudioEmitterTest, TheFirstUpdateLeavesOutDefaultsAndCarriesOutsideAmbient) {
    AudioEmitter* server = addServer();
    AudioEmitter* ghost = make(true);
    ASSERT_TRUE(deliver(server, ghost, ~0u));
    // This ghost is never added, so the bits noted while unpacking are still there to compare; an
    // added ghost has used them up and shows zero. The comparison is exact, so a default value
    // that was sent after all would appear as an extra bit.
    EXPECT_EQ(ghost->dirtyFields(),
              U32(AudioEmitter::FileNameBit | AudioEmitter::TransformBit));

    AudioEmitter* outside = addServer();
    outside->assignFieldByName("outsideAmbient", "1");
    outside->assignFieldByName("volume", "0.5");
    AudioEmitter* outsideGhost = make(true);
    ASSERT_TRUE(deliver(outside, outsideGhost, ~0u));
    EXPECT_TRUE(outsideGhost->isOutsideAmbient());
    EXPECT_EQ(outsideGhost->settings().volume, 0.5f);
    EXPECT_NE(outsideGhost->dirtyFields() & AudioEmitter::OutsideAmbientBit, 0u);
}

TEST_F(AudioEmitterTest, TheClientPlaysItsSoundAndFollowsAMove) {
    AudioEmitter* server = addServer();
    AudioEmitter* ghost = ghostOf(server);
    ASSERT_NE(ghost->audioHandle(), 0u);
    EXPECT_EQ(plays().size(), 1u);
    EXPECT_EQ(ghost->dirtyFields(), 0u);

    // A turned emitter points its cone along its new forward axis; only the transform goes.
    Matrix44F turned;
    // A quarter turn about z, 1.5707963 being pi / 2 radians, with the new position in column 3.
    // Column 1 is the forward axis, which the server's coneVector must equal after setTransform().
    MathBackend::eulerToMatrix(Point3F(0, 0, 1.5707963f), turned);
    turned.setColumn(3, Point3F(5, 6, 7));
    server->setTransform(turned);
    Point3F forward;
    turned.getColumn(1, forward);
    EXPECT_EQ(server->settings().coneVector, forward);
    mOpenAL.clearCalls();
    ASSERT_TRUE(deliver(server, ghost, AudioEmitter::TransformUpdateMask));
    EXPECT_TRUE(plays().empty()); // the same sound, moved
    EXPECT_EQ(ghost->getPosition(), Point3F(5, 6, 7));
    ASSERT_FALSE(mOpenAL.sources.empty());
    // The cone vector itself was not sent, so the ghost has to work out the sound's direction from
    // its new matrix. The tolerance allows for float arithmetic on the way.
    const Point3F direction = mOpenAL.sources.begin()->second.vectors[AL_DIRECTION];
    EXPECT_NEAR(direction.x, forward.x, 1e-5f);
    EXPECT_NEAR(direction.y, forward.y, 1e-5f);
}

TEST_F(AudioEmitterTest, AnEditSendsOnlyTheChangedFields) {
    AudioEmitter* server = addServer();
    AudioEmitter* ghost = ghostOf(server);
    // Placed, its cone points along its forward axis already.
    server->setTransform(Matrix44F());
    // The two inspect calls bracket the edit: the first keeps the state before it, the second
    // turns the difference into dirtyFields() and sets the edit bit of the dirty mask. With only
    // the volume assigned in between, VolumeBit must stand alone.
    server->inspectPreApply();
    server->assignFieldByName("volume", "0.25");
    server->inspectPostApply();
    EXPECT_EQ(server->dirtyFields(), U32(AudioEmitter::VolumeBit));
    EXPECT_NE(server->dirtyMask() & AudioEmitter::EditUpdateMask, 0u);
    mOpenAL.clearCalls();
    ASSERT_TRUE(deliver(server, ghost, AudioEmitter::EditUpdateMask));
    EXPECT_EQ(ghost->settings().volume, 0.25f);
    EXPECT_TRUE(plays().empty()); // a volume change keeps the sound
    EXPECT_EQ(ghost->dirtyFields(), 0u);

    // The record stays for a second connection that has not had the edit yet.
    AudioEmitter* second = ghostOf(server);
    ASSERT_TRUE(deliver(server, second, AudioEmitter::EditUpdateMask));
    EXPECT_EQ(second->settings().volume, 0.25f);
}

TEST_F(AudioEmitterTest, AProfileOrDescriptionTakesThePlaceOfTheOwnRecord) {
    AudioDescription* description = new AudioDescription;
    description->mSettings.is3D = true;
    ASSERT_TRUE(description->assignDataBlockId() && description->addToSim());
    AudioProfile* profile = new AudioProfile;
    profile->mFilename = internString("sounds/bell.wav");
    profile->mDescription = description;
    ASSERT_TRUE(profile->assignDataBlockId() && profile->addToSim());
    // The cases below keep only character pointers, so these two strings must live until the loop
    // has ended. The ids exist by now because the datablocks were given theirs before they were
    // added.
    const std::string profileId = std::to_string(profile->getId());
    const std::string descriptionId = std::to_string(description->getId());
    struct Case {
        const char* name;
        const char* profile;
        const char* description;
        bool useProfileDescription;
        bool kept; // useProfileDescription after the update
    };
    const Case cases[] = {
        {"profile's own description", profileId.c_str(), "", true, true},
        {"no profile to take it from", "", "", true, false},
        {"a description datablock", profileId.c_str(), descriptionId.c_str(), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioEmitter* server = make();
        server->assignFieldByName("profile", c.profile);
        server->assignFieldByName("description", c.description);
        server->assignFieldByName("useProfileDescription", c.useProfileDescription ? "1" : "0");
        server->assignFieldByName("volume", "0.5"); // not the default
        ASSERT_TRUE(server->addToSim());
        AudioEmitter* ghost = make(true);
        ASSERT_TRUE(deliver(server, ghost, ~0u));
        // Traced through the cases: the first keeps the profile's description, so own is false;
        // the second loses the flag for want of a profile and names no description, so own is
        // true; the third names a datablock, so own is false again. A volume other than the
        // default makes VolumeBit a sign that the record was sent.
        const bool own = !c.kept && !c.description[0];
        // The own record travels only when neither the profile's nor a datablock's is used.
        EXPECT_EQ((ghost->dirtyFields() & AudioEmitter::VolumeBit) != 0, own);
        ASSERT_TRUE(ghost->addToSim());
        // The second case has neither a profile nor a file name and so nothing to play; it is
        // still added, with a handle of 0.
        EXPECT_EQ(ghost->audioHandle() != 0, c.profile[0] != 0);
    }
    profile->deleteSelf();
    description->deleteSelf();
}

TEST_F(AudioEmitterTest, AReceivedChannelOutOfRangeBecomesZero) {
    AudioEmitter* server = addServer();
    server->assignFieldByName("type", "40");
    AudioEmitter* ghost = make(true);
    // The update is accepted as a whole although the channel is bad, and the ghost falls back to
    // channel 0 instead of stopping at an upper limit.
    ASSERT_TRUE(deliver(server, ghost, ~0u));
    EXPECT_EQ(ghost->settings().type, 0);
}

TEST_F(AudioEmitterTest, ARepeatingSoundRestartsAfterItsLengthAndARandomGap) {
    AudioEmitter* server = addServer();
    server->assignFieldByName("minLoopGap", "100");
    server->assignFieldByName("maxLoopGap", "300");
    // Twenty new ghosts give twenty draws of the random gap, so that the bounds are tried with
    // more than one value.
    for (U32 i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        AudioEmitter* ghost = ghostOf(server);
        ASSERT_NE(ghost->loopEventId(), 0u);
        const S32 wait = Sim::getEventTimeLeft(ghost->loopEventId());
        // The sound lasts 1000 ms. The minimum gap of 100 added to a gap between 100 and 300 gives
        // 200 to 400 more, hence 1200 to 1400.
        EXPECT_GE(wait, 1200);
        EXPECT_LE(wait, 1400);
        ghost->removeFromSim();
        // Removal must cancel the loop event, or it would come due for an emitter that is no
        // longer in the sim.
        EXPECT_FALSE(Sim::isEventPending(ghost->loopEventId()));
    }
}

TEST_F(AudioEmitterTest, ALoopCountGivesThatManyRestarts) {
    AudioEmitter* server = addServer();
    server->assignFieldByName("loopCount", "3");
    server->assignFieldByName("maxLoopGap", "10");
    AudioEmitter* ghost = ghostOf(server);
    EXPECT_EQ(ghost->loopsRemaining(), 3);
    // A hundred steps of 100 ms make 10 seconds, while the first play and three restarts need only
    // about 4, so a restart too many would have time to show. Steps much shorter than the sound
    // also make sure that a restarted source is marked stopped again before its own loop event
    // comes.
    for (U32 step = 0; step < 100; ++step) {
        // Every sound has ended when its loop event comes.
        for (auto& [name, source] : mOpenAL.sources) {
            source.state = AL_STOPPED;
        }
        Sim::advanceBy(100);
    }
    EXPECT_EQ(plays().size(), 4u); // the first play and three restarts
    EXPECT_EQ(ghost->loopsRemaining(), 0);
}

TEST_F(AudioEmitterTest, AStillPlayingSoundIsPolledAndEachPollUsesALoop) {
    AudioEmitter* server = addServer();
    server->assignFieldByName("loopCount", "5");
    server->assignFieldByName("maxLoopGap", "10");
    AudioEmitter* ghost = ghostOf(server);
    for (auto& [name, source] : mOpenAL.sources) {
        source.state = AL_PLAYING;
    }
    Sim::advanceBy(1020); // the first loop event, after 1000 to 1010 ms, finds it playing
    EXPECT_EQ(ghost->loopsRemaining(), 4);
    // The first event falls between 1000 and 1010 ms and the next poll comes LoopPollMs later.
    // Looking at 1020 and at 1020 + LoopPollMs catches one event and then two, as long as
    // LoopPollMs is above 20, so the count goes 5, 4, 3 while the first play goes on.
    Sim::advanceBy(AudioEmitter::LoopPollMs);
    EXPECT_EQ(ghost->loopsRemaining(), 3);
    EXPECT_EQ(plays().size(), 1u);
}

TEST_F(AudioEmitterTest, AGhostWithoutAFileIsAddedButAClientOnlyEmitterIsRefused) {
    AudioEmitter* server = addServer("");
    AudioEmitter* ghost = ghostOf(server);
    EXPECT_TRUE(ghost->isProperlyAdded());
    EXPECT_EQ(ghost->audioHandle(), 0u);

    // The constructor argument makes a client-only emitter, which make() cannot build. With no
    // sound named, addToSim() refuses it; the same kind with a file name is added below and plays
    // at once.
    mEmitters.push_back(std::make_unique<AudioEmitter>(true));
    AudioEmitter* local = mEmitters.back().get();
    EXPECT_FALSE(local->isGhostable());
    EXPECT_FALSE(local->addToSim());

    mEmitters.push_back(std::make_unique<AudioEmitter>(true));
    AudioEmitter* playing = mEmitters.back().get();
    playing->setModStaticFields(true);
    playing->assignFieldByName("fileName", "sounds/bell.wav");
    EXPECT_TRUE(playing->addToSim());
    EXPECT_NE(playing->audioHandle(), 0u);
}

TEST_F(AudioEmitterTest, AShortUpdateChangesNothing) {
    AudioEmitter* server = addServer();
    server->assignFieldByName("volume", "0.5");
    U8 buffer[1024] = {};
    BitStream out(buffer, sizeof(buffer));
    server->packUpdate(nullptr, ~0u, &out);
    AudioEmitter* ghost = make(true);
    // Two bytes are taken off the rounded length, so reading breaks off near the end of the
    // update. deliver() cannot be used for this, as it hands over the whole of it.
    BitStream in(buffer, (out.getBitPosition() + 7) / 8 - 2);
    ghost->unpackUpdate(nullptr, &in);
    NetConnection::clearPacketError();
    // The volume is still the default 1.0 and no field is marked. A ghost must therefore not take
    // over values one by one while it reads, but only after the whole update has proved good.
    EXPECT_EQ(ghost->settings().volume, 1.0f);
    EXPECT_EQ(ghost->dirtyFields(), 0u);
}

} // namespace

namespace {

// The editor's picture seen from above: world x and y 0..20 at this many pixels a unit.
constexpr S32 PixelsPerUnit = 4;
// The view is 20 * 4 = 80 pixels square, which fits the 201 by 100 window opened below. World
// point (10, 10) is its middle, pixel (40, 40).
constexpr S32 ViewUnits = 20;

class AudioEmitterDrawTest : public AudioEmitterTest {
protected:
    // Every drawing test opens the same window size; the first one opened stays.
    static void SetUpTestSuite() { ASSERT_TRUE(openOffscreenGL(201, 100)); }

    // Sets the GL state again before a drawing, so nothing from an earlier case shows through. The
    // grey background matches neither the box nor the cone colours tested for, and with depth test
    // and blending off an opaque pixel shows what was drawn last.
    static void clear() {
        glViewport(0, 0, ViewUnits * PixelsPerUnit, ViewUnits * PixelsPerUnit);
        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, ViewUnits, 0, ViewUnits, -200, 200);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    // The colour at the world point (x, y).
    static void colourAt(F32 x, F32 y, U8 rgba[4]) {
        glReadPixels(S32(x * PixelsPerUnit), S32(y * PixelsPerUnit), 1, 1, GL_RGBA,
                     GL_UNSIGNED_BYTE, rgba);
    }
    // Whether a pixel within one of the world point is mostly red.
    static bool redNear(F32 x, F32 y) {
        // A line may be rasterised a pixel off the exact point, so a 3 by 3 block is searched:
        // (10, 18) covers pixels 39 to 41 by 71 to 73. Rows of 12 bytes already meet OpenGL's
        // default pack alignment of 4, so the array needs no padding. The grey background, about
        // 128 in red, stays below the limit of 200.
        U8 pixels[3 * 3 * 4] = {};
        glReadPixels(S32(x * PixelsPerUnit) - 1, S32(y * PixelsPerUnit) - 1, 3, 3, GL_RGBA,
                     GL_UNSIGNED_BYTE, pixels);
        for (U32 i = 0; i < 9; ++i) {
            if (pixels[i * 4] > 200 && pixels[i * 4 + 1] < 60) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(AudioEmitterDrawTest, TheBoxTurnsGreenWhileHeardAndTheConeLiesAlongTheForwardAxis) {
    AudioEmitter* server = addServer();
    // With both distances at 8, the cone's ray runs from the emitter at (10, 10) to (10, 18),
    // which is still inside the 20-unit view.
    server->assignFieldByName("ReferenceDistance", "8");
    server->assignFieldByName("maxDistance", "8");
    server->assignFieldByName("coneInsideAngle", "60");
    server->assignFieldByName("coneOutsideAngle", "90");
    server->assignFieldByName("coneOutsideVolume", "0");
    Matrix44F placed;
    placed.setColumn(3, Point3F(10, 10, 0));
    server->setTransform(placed);
    AudioEmitter* ghost = ghostOf(server);
    struct Case {
        const char* name;
        bool playing;
        F32 listenerX; // the listener stands at (x, 10, 0)
        U8 green;
    };
    // The emitter stands at x = 10 and reaches 8 units: 12 is 2 away and heard, 30 is 20 away and
    // not. In the last case the listener stands on the emitter itself, so only the stopped source
    // can keep the box dark.
    const Case cases[] = {
        {"heard", true, 12.0f, 255},
        {"out of range", true, 30.0f, 0},
        {"silent", false, 10.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto& [name, source] : mOpenAL.sources) {
            source.state = c.playing ? AL_PLAYING : AL_STOPPED;
        }
        mOpenAL.listenerPosition = Point3F(c.listenerX, 10, 0);
        clear();
        ghost->renderImage(nullptr, nullptr);
        U8 centre[4] = {};
        colourAt(10.0f, 10.0f, centre);
        EXPECT_EQ(centre[1], c.green);
        // Red 51, a fifth of 255, goes with full green as the colour of a heard box; an unheard
        // box has neither red nor green at its centre.
        EXPECT_EQ(centre[0], c.green ? 51 : 0);
        // The cone's axis ray reaches the far distance along +y, not along -y.
        EXPECT_TRUE(redNear(10.0f, 18.0f));
        EXPECT_FALSE(redNear(10.0f, 2.0f));
    }
    // A flat sound has no cone.
    ghost->assignFieldByName("is3D", "0");
    clear();
    ghost->renderImage(nullptr, nullptr);
    EXPECT_FALSE(redNear(10.0f, 18.0f));
}

} // namespace

namespace {

TEST_F(AudioEmitterTest, AnOutsideEmitterFollowsTheOutsideScaleWhileItLives) {
    AudioEmitter* server = addServer();
    server->assignFieldByName("outsideAmbient", "1");
    server->assignFieldByName("volume", "0.5");
    AudioEmitter* ghost = ghostOf(server);
    ASSERT_NE(ghost->audioHandle(), 0u);
    AmbientPlace outdoors;
    outdoors.outsideScale = 0.5f;
    // The ambient manager is a global that reaches the playing ghost without a network update: a
    // volume of 0.5 times an outside scale of 0.5 gives the gain of 0.25 read back below.
    gAmbientAudioManager.applyPlace(true, outdoors);
    F32 gain = 0.0f;
    alxGetSourcef(ghost->audioHandle(), AL_GAIN_LINEAR, &gain);
    EXPECT_NEAR(gain, 0.25f, 0.01f);
    // A removed emitter is no longer scaled.
    ghost->removeFromSim();
    outdoors.outsideScale = 1.0f;
    // Coming after the removal, this call runs the manager without the emitter in the sim. It also
    // puts the global scale back to 1.0 for later tests.
    gAmbientAudioManager.applyPlace(true, outdoors);
}

} // namespace
