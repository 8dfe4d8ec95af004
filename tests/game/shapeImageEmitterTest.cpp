// The particle emissions image states start on a client ghost: one per emitter and node,
// lengthened when a state starts it again; a fourth replaces the one closest to finishing;
// each frame they emit at their node of the drawn image until their time runs out, and
// they go with the image. The server starts none. A state's sound follows the drawn object.
#include "game/shapeBase.h"

#include "audio/audio.h"
#include "audio/audioBuffer.h"
#include "audio/audioProfile.h"
#include "audio/soundFixtures.h"
#include "console/consoleCall.h"
#include "console/sim.h"
#include "game/particleEmitter.h"
#include "game/particleEmitterData.h"
#include "game/tickList.h"
#include "heldItemTestSupport.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The tests enter states directly with setImageState and read the running emissions back through
// emissions(). They work on slot 0 and drive time with advanceFrame, so no tick or trigger
// interferes with the remaining times they compare.
class ImageEmitterTest : public testing::Test {
protected:
    // Used both as the particles' lifetime and as the time TearDown lets pass, so the two stay in
    // step when it is changed.
    static constexpr U32 ParticleLifetimeMs = 5000;

    void SetUp() override {
        ShapeTestFiles::startResources();
        ShapeTestFiles::writeShape(mWorking, "shapes/body.dts", ShapeTestFiles::skeletonWith({}));
        ShapeTestFiles::writeShape(mWorking, "shapes/item.dts", HeldItem::itemShape());
        // Still particles born where the emitter stands.
        std::string script = "new ParticleData(Spark) { lifetimeMS = " +
                             std::to_string(ParticleLifetimeMs) + ";"
                             "gravityCoefficient = 0; inheritedVelFactor = 0; };";
        // A period of 10 ms without variance fits several births into one test frame of 62.5 ms.
        // With no velocity a particle stays where it was born, which is what lets a test read the
        // emitter's place from its first particle.
        for (const char* name : {"SparksA", "SparksB", "SparksC", "SparksD"}) {
            script += std::string("new ParticleEmitterData(") + name +
                      ") { particles = \"Spark\"; ejectionPeriodMS = 10; periodVarianceMS = 0;"
                      "ejectionVelocity = 0; velocityVariance = 0; };";
        }
        script += "datablock ShapeBaseData(EmitterBody) { shapeFile = \"shapes/body.dts\"; };";
        run(script);
        mBody = asShapeBaseData(Sim::lookupObject("EmitterBody"));
        char error[256] = {};
        ASSERT_TRUE(mBody && mBody->preloadResources(true, error, sizeof(error))) << error;
    }
    void TearDown() override {
        // The pointers are weak: a shape that a test has already deleted reads as null here and is
        // skipped instead of being deleted twice.
        for (SimObjectPtr<ShapeBase>& shape : mShapes) {
            if (shape) {
                shape->deleteSelf();
            }
        }
        // An emission outlives its shape until its particles die: let them die, as the
        // client's frames would, before their datablocks go.
        TickList::client().advanceClientTime(ParticleLifetimeMs + TickList::TickMs, true);
        // Datablocks go before the ones they refer to: the image first, then the body and the
        // emitters, and Spark last. Sparkler needs the check because a test may have deleted it
        // itself.
        run("if (isObject(Sparkler)) Sparkler.delete(); EmitterBody.delete();"
            "SparksA.delete(); SparksB.delete(); SparksC.delete(); SparksD.delete();"
            "Spark.delete();");
        ResManager::destroy();
    }

    // An image whose state 0 does nothing and whose other states are given.
    ShapeBaseImageData* makeImage(const std::string& states) {
        // State 0 has no emitter, so mounting the image starts no emission and the count begins at
        // zero; callers number their states from 1. The datablock is called Sparkler whatever its
        // states, so a test that needs a second one deletes the first before calling this again.
        run("datablock ShapeBaseImageData(Sparkler) { shapeFile = \"shapes/item.dts\";"
            "stateName[0] = \"Idle\";" +
            states + " };");
        ShapeBaseImageData* image = asShapeBaseImageData(Sim::lookupObject("Sparkler"));
        char error[256] = {};
        EXPECT_TRUE(image && image->preloadResources(false, error, sizeof(error))) << error;
        return image;
    }
    // Creates the shape on the heap and leaves it to TearDown, unless the test deletes it first.
    // The ghost flag is set before the datablock, the simulation and the image come in, so all
    // three steps already see a ghost.
    ShapeBase* makeShape(bool ghost, ShapeBaseImageData* image) {
        ShapeBase* shape = new ShapeBase;
        if (ghost) {
            shape->setNetFlags(NetObject::IsGhost);
        }
        EXPECT_TRUE(shape->setDataBlock(mBody));
        EXPECT_TRUE(shape->addToSim());
        mShapes.emplace_back(shape);
        EXPECT_TRUE(shape->setImage(0, image, 0, true, false, false, false));
        return shape;
    }
    static ParticleEmitterData* emitterData(const char* name) {
        return asParticleEmitterData(Sim::lookupObject(name));
    }
    // The live emissions of slot 0: emitter datablock, node and time of each record.
    struct Emission {
        ParticleEmitterData* data;
        S32 node;
        F32 time;
        ParticleEmitter* emitter;
    };
    // Records whose emitter is null are skipped, so the size of the result is the number of
    // emissions running now. The emitter pointers are plain ones: a test that looks at an emitter
    // after the shape has let go of it first puts it in a SimObjectPtr.
    static std::vector<Emission> emissions(const ShapeBase& shape) {
        std::vector<Emission> live;
        for (const ShapeBase::ImageEmitter& record : shape.getImageStruct(0).emitters) {
            if (ParticleEmitter* emitter = record.emitter) {
                live.push_back({emitter->emitterData(), record.node, record.time, emitter});
            }
        }
        return live;
    }

    WorkingFolder mWorking;
    ShapeBaseData* mBody = nullptr;
    std::vector<SimObjectPtr<ShapeBase>> mShapes;
};

} // namespace

// An emission is told apart by emitter datablock and node together. Short and Long both run
// SparksA at the muzzle and so share one record, while Aside runs the same SparksA at the eject
// point and gets its own.
TEST_F(ImageEmitterTest, AStateStartedAgainLengthensItsEmissionInsteadOfAddingOne) {
    ShapeBaseImageData* image = makeImage(
        "stateName[1] = \"Short\"; stateEmitter[1] = SparksA; stateEmitterTime[1] = 0.5;"
        "stateName[2] = \"Long\"; stateEmitter[2] = SparksA; stateEmitterTime[2] = 2;"
        "stateName[3] = \"Aside\"; stateEmitter[3] = SparksA; stateEmitterTime[3] = 0.5;"
        "stateEmitterNode[3] = \"ejectPoint\";");
    ShapeBase* ghost = makeShape(true, image);
    struct Step {
        U32 state;
        U32 emissions;
        F32 muzzleTime; // of the emission from the muzzle
    };
    // State 1 starts the muzzle emission with 0.5 s, and going to state 0 does not stop it. State
    // 2 raises it to 2 s; state 1 then asks for 0.5 s again, but a longer remaining time is never
    // cut, so it stays at 2. State 3 adds the second emission. No frame passes between the steps,
    // so the times can be compared exactly.
    const Step steps[] = {
        {1, 1, 0.5f}, {0, 1, 0.5f}, {2, 1, 2.0f}, {0, 1, 2.0f}, {1, 1, 2.0f}, {3, 2, 2.0f},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.state);
        ghost->setImageState(0, step.state);
        const std::vector<Emission> live = emissions(*ghost);
        ASSERT_EQ(live.size(), step.emissions);
        for (const Emission& emission : live) {
            EXPECT_EQ(emission.data, emitterData("SparksA"));
            if (emission.node == image->muzzleNode) {
                EXPECT_EQ(emission.time, step.muzzleTime);
            } else {
                // The one emission that is not at the muzzle comes from Aside; its time is not
                // compared.
                EXPECT_EQ(emission.node, image->ejectNode);
            }
        }
    }

    // The server's machine starts no emitters.
    ShapeBase* server = makeShape(false, image);
    // The same state of the same image that started an emission on the ghost, so the missing ghost
    // flag is what makes the difference.
    server->setImageState(0, 1);
    EXPECT_TRUE(emissions(*server).empty());
}

// The slot has room for three emissions. Three different emitters fill it, so none of them merges
// with another, and the fourth has to push one out.
TEST_F(ImageEmitterTest, AFourthEmissionReplacesTheOneClosestToFinishing) {
    struct Case {
        const char* name;
        const char* times[3]; // of SparksA, SparksB, SparksC
        const char* replaced;
    };
    // With 3, 1 and 2 seconds SparksB has the least time left and goes. With 2, 1 and 1 seconds
    // SparksB and SparksC tie, and the one expected to go is SparksC, which was started after
    // SparksB.
    const Case cases[] = {
        {"the shortest", {"3", "1", "2"}, "SparksB"},
        {"the earlier of two equal", {"2", "1", "1"}, "SparksC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string states;
        const char* names[] = {"SparksA", "SparksB", "SparksC", "SparksD"};
        // States 1 to 4 start SparksA to SparksD in that order. The first three take their times
        // from the case; the fourth gets 5 seconds, longer than any of them.
        for (U32 i = 0; i < 4; ++i) {
            const std::string n = std::to_string(i + 1);
            states += "stateName[" + n + "] = \"S" + n + "\"; stateEmitter[" + n + "] = " +
                      names[i] + "; stateEmitterTime[" + n + "] = " + (i < 3 ? c.times[i] : "5") +
                      ";";
        }
        ShapeBaseImageData* image = makeImage(states);
        ShapeBase* ghost = makeShape(true, image);
        for (U32 state = 1; state <= 3; ++state) {
            ghost->setImageState(0, state);
        }
        // The frame takes the same 0.0625 s from all three, so their order by remaining time does
        // not change. Living particles are needed because an emitter that has been let go lasts
        // only as long as it has some, and the replaced one is looked at afterwards.
        ghost->advanceFrame(0.0625f); // each has particles now
        // A weak pointer, so that the later checks can tell an emitter that is still alive from
        // one already deleted.
        SimObjectPtr<ParticleEmitter> replaced;
        for (const Emission& emission : emissions(*ghost)) {
            if (emission.data == emitterData(c.replaced)) {
                replaced = emission.emitter;
            }
        }
        ASSERT_FALSE(replaced.isNull());
        ghost->setImageState(0, 4);
        std::vector<ParticleEmitterData*> running;
        for (const Emission& emission : emissions(*ghost)) {
            running.push_back(emission.data);
        }
        ASSERT_EQ(running.size(), 3u);
        EXPECT_EQ(std::count(running.begin(), running.end(), emitterData(c.replaced)), 0);
        EXPECT_EQ(std::count(running.begin(), running.end(), emitterData("SparksD")), 1);
        // The replaced emitter is fed no more and goes once its particles have died.
        ASSERT_FALSE(replaced.isNull());
        EXPECT_TRUE(replaced->isDeleteWhenEmpty());
        // The shape goes before the image it has mounted, and the image goes so that the next case
        // can define Sparkler anew.
        ghost->deleteSelf();
        run("Sparkler.delete();");
    }
}

// The time of 0.125 s is exactly two frames of 0.0625 s. Both are exact binary fractions, so the
// remaining time can be compared without a tolerance.
TEST_F(ImageEmitterTest, AnEmissionFollowsItsNodeUntilItsTimeRunsOut) {
    ShapeBaseImageData* image =
        makeImage("stateName[1] = \"Burst\"; stateEmitter[1] = SparksA; stateEmitterTime[1] = 0.125;");
    ShapeBase* ghost = makeShape(true, image);
    Matrix44F placed;
    placed.setColumn(3, Point3F(4, 5, 6));
    ghost->setTransform(placed);
    ghost->setImageState(0, 1);
    ASSERT_EQ(emissions(*ghost).size(), 1u);
    ParticleEmitter* emitter = emissions(*ghost)[0].emitter;
    SimObjectPtr<ParticleEmitter> alive(emitter);
    // The shape was moved to (4, 5, 6) before the state started, so particles born in this frame
    // show that the emitter stands at the placed muzzle and not at the world's origin.
    ghost->advanceFrame(0.0625f);
    ASSERT_GT(emitter->particleCount(), 0u);
    // The shape has no mount nodes: the item hangs from the shape's origin by its mount
    // point (0, -0.2, 0), so its muzzle (0, 0.6, 0) is 0.8 ahead of the origin.
    expectNear(emitter->firstParticle()->position, Point3F(4, 5.8f, 6), 1e-3f);
    EXPECT_EQ(emissions(*ghost)[0].time, 0.0625f);

    // This frame uses up the last 0.0625 s, yet the record is still there afterwards. An emission
    // is dropped by the frame that finds no time left, not by the one that spends it.
    ghost->advanceFrame(0.0625f);
    EXPECT_EQ(emissions(*ghost).size(), 1u);
    ghost->advanceFrame(0.0625f); // its time is up: this frame lets it go
    EXPECT_TRUE(emissions(*ghost).empty());
    // Must come before the next check, which goes through the plain pointer. The emitter still
    // exists because its particles live for 5 seconds.
    ASSERT_FALSE(alive.isNull());
    EXPECT_TRUE(emitter->isDeleteWhenEmpty());
}

// Takes the image away in two ways, by unmounting it and by deleting the shape. The emission would
// last 5 seconds and the frames add up to far less, so its end cannot come from its time running
// out.
TEST_F(ImageEmitterTest, EmissionsGoWithTheImage) {
    ShapeBaseImageData* image =
        makeImage("stateName[1] = \"Burst\"; stateEmitter[1] = SparksA; stateEmitterTime[1] = 5;");
    ShapeBase* ghost = makeShape(true, image);
    ghost->setImageState(0, 1);
    ASSERT_EQ(emissions(*ghost).size(), 1u);
    SimObjectPtr<ParticleEmitter> emitter(emissions(*ghost)[0].emitter);
    // Gives the emitter particles, so that it outlives the unmounting and its flag can still be
    // read.
    ghost->advanceFrame(0.0625f);
    ASSERT_TRUE(ghost->unmountImage(0));
    EXPECT_TRUE(emissions(*ghost).empty());
    ASSERT_FALSE(emitter.isNull());
    EXPECT_TRUE(emitter->isDeleteWhenEmpty());

    ASSERT_TRUE(ghost->setImage(0, image, 0, true, false, false, false));
    ghost->setImageState(0, 1);
    SimObjectPtr<ParticleEmitter> second(emissions(*ghost)[0].emitter);
    ghost->advanceFrame(0.0625f);
    ghost->deleteSelf();
    // The shape is gone by now but its emitter is not: it has left the slot's care and waits for
    // its own particles to die.
    ASSERT_FALSE(second.isNull());
    EXPECT_TRUE(second->isDeleteWhenEmpty());
}

namespace {

// Adds a running audio system and a looping sound to the emitter fixture, whose shapes and image
// builder it reuses.
class ImageSoundTest : public ImageEmitterTest {
protected:
    void SetUp() override {
        // Makes OpenAL Soft use its null output, so the test needs no sound device. It has to be
        // set before audioStartup opens the device.
        setenv("ALSOFT_DRIVERS", "null", 1);
        ImageEmitterTest::SetUp();
        ResManager::get()->setCreateFunction(".wav", constructWavResource);
        mWorking.folder().write("sounds/hum.wav", SoundFixtures::pcmWav(1, 22050, 16, 44100));
        ResManager::get()->addFile("sounds/hum.wav");
        ASSERT_TRUE(audioStartup());
        // The sound loops so that its source is still there when the test asks for its position,
        // however long the frame takes.
        run("datablock AudioDescription(HumLoop) { isLooping = true; };"
            "datablock AudioProfile(Hum) { filename = \"sounds/hum.wav\";"
            "description = HumLoop; preload = false; };");
    }
    // The shapes go first, because an image may still be playing Hum, and then the sound
    // datablocks and the audio system. The base class comes last since it destroys the resource
    // manager; it finds the shape pointers null and passes over them.
    void TearDown() override {
        for (SimObjectPtr<ShapeBase>& shape : mShapes) {
            if (shape) {
                shape->deleteSelf();
            }
        }
        run("Hum.delete(); HumLoop.delete();");
        audioShutdown();
        ImageEmitterTest::TearDown();
    }
};

} // namespace

TEST_F(ImageSoundTest, AStatesSoundFollowsTheDrawnObject) {
    ShapeBaseImageData* image = makeImage("stateName[1] = \"Hum\"; stateSound[1] = Hum;");
    ShapeBase* ghost = makeShape(true, image);
    ghost->setImageState(0, 1);
    const U32 handle = ghost->getImageStruct(0).soundHandle;
    ASSERT_NE(handle, 0u);
    Matrix44F moved;
    moved.setColumn(3, Point3F(7, 8, 9));
    ghost->setTransform(moved);
    // The position is read after a frame because the sound follows the object as drawn, which a
    // frame brings up to date.
    ghost->advanceFrame(0.016f);
    Point3F position;
    alxGetSource3f(handle, AL_POSITION, &position.x, &position.y, &position.z);
    // The sound sits at the shape's own position, without the offset of 0.8 that the muzzle has
    // from it.
    expectNear(position, Point3F(7, 8, 9));
}
