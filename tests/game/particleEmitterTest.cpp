// ParticleEmitter: emission timing along a segment, bursts at a point, the sprinkler and
// shaped directions, aging with the colour and size keys, the pool, deletion once empty and
// the emitter's place in the client world; every draw from the emitters' own generator.
#include "game/particleEmitter.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "console/simObjectPtr.h"
#include "game/particleData.h"
#include "game/particleEmitterData.h"
#include "math/mQuat.h"
#include "math/mRandom.h"
#include "sim/container.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Also passed wherever a test needs a zero vector, such as a zero normal.
const Point3F Origin(0.0f, 0.0f, 0.0f);
const Point3F EmitterUp(0.0f, 0.0f, 1.0f);

class ParticleEmitterTest : public testing::Test {
protected:
    // Emitters go before the datablock they use, and the datablock before the particle kind it
    // names. Tests that loop over cases also call this between them, so it must cope with running
    // twice: deleted emitters read as null and names that no longer exist are skipped.
    void TearDown() override {
        for (SimObjectPtr<ParticleEmitter>& emitter : mEmitters) {
            if (emitter) {
                emitter->deleteSelf();
            }
        }
        for (const char* name : {"TestEmitterData", "TestParticle", "OtherParticle"}) {
            if (SimObject* object = Sim::lookupObject(name)) {
                object->deleteSelf();
            }
        }
    }

    // Declares the particle kind and the emitter datablock from their bodies.
    ParticleEmitterData* declare(const std::string& particle, const std::string& emitter) {
        // The particle kind must exist before the emitter datablock that names it. Both bodies are
        // pasted in as script, so each field in them needs its own semicolon. The names are fixed,
        // so a second call in one test needs a TearDown first.
        run("new ParticleData(TestParticle) {" + particle + "};");
        run("new ParticleEmitterData(TestEmitterData) { particles = \"TestParticle\";" + emitter +
            "};");
        return asParticleEmitterData(Sim::lookupObject("TestEmitterData"));
    }

    // The datablock is set before addToSim. The emitter is remembered for TearDown, so a test may
    // delete it early or leave it alive.
    ParticleEmitter* makeEmitter(ParticleEmitterData* data) {
        ParticleEmitter* emitter = new ParticleEmitter;
        EXPECT_TRUE(emitter->setDataBlock(data));
        EXPECT_TRUE(emitter->addToSim());
        mEmitters.push_back(emitter);
        return emitter;
    }

    // Collects the emitter's linked list in order. The pointers are borrowed: a particle that dies
    // or is deleted goes back to the pool, so the list is good only until the emitter next ages or
    // clears its particles.
    static std::vector<const Particle*> particles(const ParticleEmitter& emitter) {
        std::vector<const Particle*> list;
        for (const Particle* p = emitter.firstParticle(); p; p = p->next) {
            list.push_back(p);
        }
        return list;
    }

    std::vector<SimObjectPtr<ParticleEmitter>> mEmitters;
};

} // namespace

TEST_F(ParticleEmitterTest, PeriodsCarryOverBetweenSteps) {
    ParticleEmitterData* data = declare("lifetimeMS = 5000;", "ejectionPeriodMS = 100;");
    ASSERT_NE(data, nullptr);
    ParticleEmitter* emitter = makeEmitter(data);
    struct Step {
        U32 particles;
        U32 nextMs;
        U32 clockMs;
    };
    // The countdown starts at a full period of 100 ms and loses 30 per step: 70, 40, 10. The
    // fourth step spends 10 ms reaching zero, emits, and takes its other 20 ms from the new
    // period, leaving 80.
    const Step steps[] = {{0, 70, 30}, {0, 40, 60}, {0, 10, 90}, {1, 80, 120}, {1, 50, 150}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.clockMs);
        emitter->emitParticles(Origin, Point3F(3, 0, 0), EmitterUp, Origin, 30);
        EXPECT_EQ(emitter->particleCount(), step.particles);
        EXPECT_EQ(emitter->nextParticleTimeMs(), step.nextMs);
        EXPECT_EQ(emitter->internalClockMs(), step.clockMs);
    }
    // Born 10 ms into the fourth step, a third of the way along, aged to its end.
    const Particle* born = emitter->firstParticle();
    ASSERT_NE(born, nullptr);
    // The age is 120 - 100 = 20 ms and still holds after the fifth step, because emitParticles
    // doesn't age particles born in earlier steps; advanceFrame does that.
    EXPECT_EQ(born->age, 20u);
}

TEST_F(ParticleEmitterTest, AStepOfNothingNeitherEmitsNorAges) {
    ParticleEmitterData* data = declare("lifetimeMS = 5000;", "ejectionPeriodMS = 10;");
    ParticleEmitter* emitter = makeEmitter(data);
    // Births fall at 10 and 20 ms, which leaves 5 ms of the third period to run.
    emitter->emitParticles(Origin, Origin, EmitterUp, Origin, 25);
    ASSERT_EQ(emitter->particleCount(), 2u);
    const U32 age = emitter->firstParticle()->age;
    // A step of zero must leave the countdown at 5 as well as the count and ages.
    emitter->emitParticles(Origin, Origin, EmitterUp, Origin, 0);
    emitter->advanceFrame(0.0f);
    EXPECT_EQ(emitter->particleCount(), 2u);
    EXPECT_EQ(emitter->firstParticle()->age, age);
    EXPECT_EQ(emitter->nextParticleTimeMs(), 5u);
}

TEST_F(ParticleEmitterTest, ALimitedEmitterStopsButItsParticlesAge) {
    // The two lifetimes are separate: 5000 ms for each particle and 500 ms for the emitter. No
    // particle dies during the test, so the count changes only through emission.
    ParticleEmitterData* data =
        declare("lifetimeMS = 5000;", "ejectionPeriodMS = 100; lifetimeMS = 500;");
    ParticleEmitter* emitter = makeEmitter(data);
    EXPECT_EQ(emitter->lifetimeMs(), 500);
    // Each round emits before it advances the emitter's age, so the five emissions happen at ages
    // 0 to 400 ms and the loop ends at 500.
    for (U32 frame = 0; frame < 5; ++frame) {
        emitter->emitParticles(Origin, Origin, EmitterUp, Origin, 100);
        emitter->advanceFrame(0.1f);
    }
    EXPECT_EQ(emitter->particleCount(), 5u);
    // 500 ms have passed, which is not more than the lifetime.
    emitter->emitParticles(Origin, Origin, EmitterUp, Origin, 100);
    EXPECT_EQ(emitter->particleCount(), 6u);
    // One more millisecond makes the age 501, which is past the limit.
    emitter->advanceFrame(0.001f);
    const U32 age = emitter->firstParticle()->age;
    emitter->emitParticles(Origin, Origin, EmitterUp, Origin, 100);
    // The limit must hold for bursts as well as for timed emission.
    emitter->emitAtPoint(Origin, EmitterUp, 1.0f, Origin, 5);
    EXPECT_EQ(emitter->particleCount(), 6u);
    emitter->advanceFrame(0.1f);
    // The count hasn't changed, so this is the same particle as before, and it has aged by the
    // full 100 ms.
    EXPECT_EQ(emitter->firstParticle()->age, age + 100);
}

TEST_F(ParticleEmitterTest, SprinklerDirectionsLieBetweenTheThetaBounds) {
    struct Case {
        Point3F axis;
        F32 theta;
    };
    // An axis along z builds its perpendicular from y; the others from z.
    const Case cases[] = {
        {Point3F(0, 0, 1), 90.0f}, {Point3F(0, 0, 1), 30.0f}, {Point3F(1, 0, 0), 45.0f},
        {Point3F(0, 0.6f, 0.8f), 60.0f}, {Point3F(0, 0, -1), 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.theta);
        const std::string theta = std::to_string(c.theta);
        // Equal theta bounds leave only the turn around the axis to chance, so each direction must
        // stand at exactly theta from it. With no variance the speed must be 2.
        ParticleEmitterData* data =
            declare("lifetimeMS = 5000;", "ejectionPeriodMS = 10; velocityVariance = 0;"
                                          "ejectionVelocity = 2; thetaMin = " +
                                              theta + "; thetaMax = " + theta + ";");
        ParticleEmitter* emitter = makeEmitter(data);
        emitter->emitParticles(Origin, Origin, c.axis, Origin, 100);
        ASSERT_EQ(emitter->particleCount(), 10u);
        for (const Particle* p : particles(*emitter)) {
            EXPECT_NEAR(p->ejectionDirection.length(), 1.0f, 1e-4f);
            // The dot product is the cosine of the angle because both vectors have unit length.
            const F32 angle = std::acos(mDot(p->ejectionDirection, c.axis)) * 180.0f / 3.14159265f;
            // Near zero degrees acos magnifies rounding: a dot product 1e-7 short of 1 already
            // reads as about 0.026 degrees, so the tolerance can't be much tighter.
            EXPECT_NEAR(angle, c.theta, 0.05f);
            EXPECT_NEAR(p->velocity.length(), 2.0f, 1e-3f);
        }
        // The next case declares the same two names, so this case's objects have to go first.
        // Clearing the list drops the pointers that are now null.
        TearDown();
        mEmitters.clear();
    }
}

TEST_F(ParticleEmitterTest, ABurstAtAPointLiesInTheBoxOnTheNormalsSide) {
    ParticleEmitterData* data = declare("lifetimeMS = 5000;", "");
    ParticleEmitter* emitter = makeEmitter(data);
    const Point3F point(10, 20, 30);
    // A zero normal counts as straight up.
    emitter->emitAtPoint(point, Origin, 0.5f, Origin, 15);
    ASSERT_EQ(emitter->particleCount(), 15u);
    for (const Particle* p : particles(*emitter)) {
        // A burst has no step to spread its births over, so its particles start at age zero.
        EXPECT_EQ(p->age, 0u);
        const Point3F d = p->position - point;
        EXPECT_LE(std::fabs(d.x), 0.5f + 1e-4f);
        EXPECT_LE(std::fabs(d.y), 0.5f + 1e-4f);
        // Only z is bounded from below by the point itself, since the zero normal was taken as up.
        // In x and y the particles may lie on either side.
        EXPECT_GE(d.z, -1e-4f);
    }
    // The object box covers the whole cube around the point, 0.5 each way, although the particles
    // fill only its upper half. These values are exact in binary, so plain equality works.
    EXPECT_EQ(emitter->getObjBox(), Box3F(Point3F(9.5f, 19.5f, 29.5f), Point3F(10.5f, 20.5f, 30.5f)));
    EXPECT_EQ(emitter->getContainer(), &Container::clientContainer());
    EXPECT_TRUE(emitter->isTickListLinked());
}

TEST_F(ParticleEmitterTest, ColourAndSizeFollowTheKeys) {
    ParticleEmitterData* data = declare(
        "lifetimeMS = 1000; times[1] = 0.5; times[2] = 1; times[3] = 1;"
        "colors[0] = \"1 0 0 1\"; colors[1] = \"0 1 0 0.5\"; colors[2] = \"0 0 1 0\";"
        "sizes[0] = 1; sizes[1] = 3; sizes[2] = 5;",
        "ejectionPeriodMS = 1000;");
    ParticleEmitter* emitter = makeEmitter(data);
    // A radius of zero and a count of one give a single particle whose life starts at exactly 0
    // ms.
    emitter->emitAtPoint(Origin, EmitterUp, 0.0f, Origin, 1);
    struct Case {
        F32 seconds;
        ColorF color;
        F32 size;
    };
    // The steps add up, so the particle is checked at 250, 500 and 750 ms of its 1000. At 250 it
    // is halfway between the keys at 0 and 0.5: red falls from 1 to 0.5, alpha from 1 to 0.75, and
    // size rises from 1 to 2.
    const Case cases[] = {
        {0.25f, ColorF(0.5f, 0.5f, 0.0f, 0.75f), 2.0f},
        {0.25f, ColorF(0.0f, 1.0f, 0.0f, 0.5f), 3.0f}, // exactly half its life
        {0.25f, ColorF(0.0f, 0.5f, 0.5f, 0.25f), 4.0f},
    };
    for (const Case& c : cases) {
        emitter->advanceFrame(c.seconds);
        const Particle* p = emitter->firstParticle();
        ASSERT_NE(p, nullptr);
        SCOPED_TRACE(p->age);
        EXPECT_NEAR(p->color.red, c.color.red, 1e-5f);
        EXPECT_NEAR(p->color.green, c.color.green, 1e-5f);
        EXPECT_NEAR(p->color.blue, c.color.blue, 1e-5f);
        EXPECT_NEAR(p->color.alpha, c.color.alpha, 1e-5f);
        EXPECT_NEAR(p->size, c.size, 1e-5f);
    }
    // With one particle alive the mean is that particle's own colour, here the one at 750 ms.
    const ColorF mean = emitter->averageColor();
    EXPECT_NEAR(mean.blue, 0.5f, 1e-5f);
    EXPECT_NEAR(mean.alpha, 0.25f, 1e-5f);
}

TEST_F(ParticleEmitterTest, EmitterKeysFadeAndMotion) {
    // Gravity is on while drag and wind are off, so the motion can be worked out by hand.
    ParticleEmitterData* data =
        declare("lifetimeMS = 1000; gravityCoefficient = 1; dragCoefficient = 0;"
                "windCoefficient = 0;",
                "useEmitterColors = true; useEmitterSizes = true; fadeColor = true;"
                "fadeSize = true;");
    ParticleEmitter* emitter = makeEmitter(data);
    // With the emitter's keys in use these arrays replace the particle kind's own colours and
    // sizes.
    const ColorF colors[4] = {ColorF(1, 1, 1, 1), ColorF(0, 0, 0, 0), ColorF(0, 0, 0, 0),
                              ColorF(0, 0, 0, 0)};
    const F32 sizes[4] = {2.0f, 0.0f, 0.0f, 0.0f};
    emitter->setColors(colors);
    emitter->setSizes(sizes);
    emitter->setFadeAmount(0.5f);
    emitter->emitAtPoint(Origin, EmitterUp, 0.0f, Origin, 1);
    // The list is read-only to callers, so the const is cast away to replace the ejection velocity
    // with a known one. The pointer stays good because 500 ms is only half the particle's life.
    Particle* p = const_cast<Particle*>(emitter->firstParticle());
    p->velocity.set(1.0f, 0.0f, 0.0f);
    emitter->advanceFrame(0.5f);
    EXPECT_NEAR(p->color.red, 0.25f, 1e-5f); // halfway to black, then halved
    // Halfway from 2 to 0 is 1, and the fade amount of 0.5 halves it.
    EXPECT_NEAR(p->size, 0.5f, 1e-5f);
    EXPECT_NEAR(p->velocity.z, -9.81f * 0.5f, 1e-4f);
    EXPECT_NEAR(p->position.x, 0.5f, 1e-4f);
    // The velocity is updated before the position, so the whole step moves at the new speed:
    // -4.905 * 0.5 = -2.4525. Exact free fall would give half of that, and swapping the two
    // updates would give 0.
    EXPECT_NEAR(p->position.z, -9.81f * 0.25f, 1e-4f);
}

TEST_F(ParticleEmitterTest, TheSameSeedGivesTheSameParticles) {
    // Every random range here adds a draw, so a draw added, dropped or reordered between the two
    // runs would show up in the values.
    ParticleEmitterData* data = declare("lifetimeMS = 1000; lifetimeVarianceMS = 500;"
                                        "spinRandomMin = -90; spinRandomMax = 90;",
                                        "ejectionPeriodMS = 20; periodVarianceMS = 10;");
    std::vector<std::vector<F32>> runs;
    for (U32 attempt = 0; attempt < 2; ++attempt) {
        // The generator is shared by all emitters and keeps its state between them, so it has to
        // be seeded again before each attempt.
        ParticleEmitter::random().setSeed(1);
        ParticleEmitter* emitter = makeEmitter(data);
        emitter->emitParticles(Origin, Point3F(1, 1, 0), EmitterUp, Origin, 200);
        std::vector<F32> values;
        for (const Particle* p : particles(*emitter)) {
            values.insert(values.end(), {p->position.x, p->velocity.z, F32(p->totalLifetime),
                                         p->spin});
        }
        // There are four values per particle, so this asks for more than six particles. Without it
        // two empty runs would compare equal.
        EXPECT_GT(values.size(), 4u * 6u);
        runs.push_back(values);
    }
    // The same draws go through the same arithmetic, so the floats must match exactly and no
    // tolerance is needed.
    EXPECT_EQ(runs[0], runs[1]);
}

TEST_F(ParticleEmitterTest, ParticlesReturnToThePool) {
    ParticleEmitterData* data = declare("lifetimeMS = 100;", "");
    ParticlePool* pool = ParticlePool::instance();
    ASSERT_NE(pool, nullptr);
    ParticleEmitter* emitter = makeEmitter(data);
    // A burst of 600 is more than one block of the pool can hold, which forces it to grow.
    emitter->emitAtPoint(Origin, EmitterUp, 1.0f, Origin, 600);
    EXPECT_GE(pool->blockCount(), 2u);
    // Taken while all 600 are in use, so it is the base against which each later return is
    // counted.
    const U32 freeWhileAlive = pool->freeCount();
    // At 50 of 100 ms nothing may have been returned yet.
    emitter->advanceFrame(0.05f);
    EXPECT_EQ(pool->freeCount(), freeWhileAlive);
    emitter->advanceFrame(0.05f); // every particle reaches its lifetime
    EXPECT_EQ(emitter->particleCount(), 0u);
    EXPECT_EQ(pool->freeCount(), freeWhileAlive + 600);

    emitter->emitAtPoint(Origin, EmitterUp, 1.0f, Origin, 10);
    // The pool must get its particles back by each route: dying of age above, an explicit clear
    // here, and deletion of the emitter below.
    emitter->deleteParticles();
    EXPECT_EQ(pool->freeCount(), freeWhileAlive + 600);
    emitter->emitAtPoint(Origin, EmitterUp, 1.0f, Origin, 10);
    emitter->deleteSelf();
    EXPECT_EQ(pool->freeCount(), freeWhileAlive + 600);
}

TEST_F(ParticleEmitterTest, DeleteWhenEmptyWaitsForTheLastParticle) {
    ParticleEmitterData* data = declare("lifetimeMS = 100;", "");
    // The emitter deletes itself during this test, and a raw pointer couldn't show that.
    SimObjectPtr<ParticleEmitter> emitter = makeEmitter(data);
    emitter->emitAtPoint(Origin, EmitterUp, 1.0f, Origin, 3);
    emitter->deleteWhenEmpty();
    emitter->advanceFrame(0.05f);
    // A tick while particles are still alive must not delete the emitter.
    emitter->tick(nullptr);
    ASSERT_TRUE(emitter);
    EXPECT_FALSE(emitter->isDead());
    emitter->advanceFrame(0.05f);
    ASSERT_TRUE(emitter);
    // The frame that kills the last particle only marks the emitter dead. The object itself lasts
    // until the next tick, so code running between the two can still reach it.
    EXPECT_TRUE(emitter->isDead());
    emitter->tick(nullptr);
    EXPECT_FALSE(emitter);

    // One that never emitted goes at once.
    SimObjectPtr<ParticleEmitter> idle = makeEmitter(data);
    idle->deleteWhenEmpty();
    EXPECT_FALSE(idle);
}

TEST_F(ParticleEmitterTest, TheTickRefilesAMovedBox) {
    ParticleEmitterData* data = declare("lifetimeMS = 5000;", "ejectionPeriodMS = 10;");
    ParticleEmitter* emitter = makeEmitter(data);
    // One period of 10 ms emits one particle at (5, 5, 5), which moves the box and marks it dirty.
    emitter->emitParticles(Point3F(5, 5, 5), Point3F(5, 5, 5), EmitterUp, Origin, 10);
    EXPECT_TRUE(emitter->isBoxDirty());
    // The box is brought up to date by the tick and not by the emission, so several emissions
    // between ticks cost one refiling.
    emitter->tick(nullptr);
    EXPECT_FALSE(emitter->isBoxDirty());
    const Box3F box = emitter->getWorldBox();
    // The world box should reach about 0.5 to each side of the particle at 5.
    EXPECT_NEAR(box.min.x, 4.5f, 0.1f);
    EXPECT_NEAR(box.max.x, 5.5f, 0.1f);
}

// As on a client whose preload resolved none of the datablock's kinds.
TEST_F(ParticleEmitterTest, AnEmitterWithoutKindsEmitsNothing) {
    ParticleEmitterData* data = declare("", "");
    // The list is emptied after the datablock has been added, so the declaration itself goes
    // through normally and only the emitter meets the empty list.
    data->dataBlocks.clear();
    ParticleEmitter* emitter = makeEmitter(data);
    // Both ways of emitting must cope with having no kind to choose from, here over 1000 ms of
    // timed emission and then a burst of 10.
    emitter->emitParticles(Origin, Origin, EmitterUp, Origin, 1000);
    emitter->emitAtPoint(Origin, EmitterUp, 1.0f, Origin, 10);
    EXPECT_EQ(emitter->particleCount(), 0u);
}

// ---- Shaped emission ----------------------------------------------------------------------

TEST_F(ParticleEmitterTest, ConeFramesTurnOntoTheFrameVector) {
    struct Case {
        const char* vector;
        F32 expectedZ; // of every direction: along +z, flipped, or sideways
    };
    // The opposite vector is the special case: its cross product with +z is zero, so it gives no
    // axis to turn about.
    const Case cases[] = {{"0 0 1", 1.0f}, {"0 0 -1", -1.0f}, {"1 0 0", 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vector);
        // With no spread the cone shrinks to a line, so each direction must equal the frame vector
        // itself.
        ParticleEmitterData* data = declare(
            "lifetimeMS = 5000;", std::string("emitterType = \"cone\"; spreadMin = 0;"
                                              "spreadMax = 0; ejectionPeriodMS = 10;"
                                              "vector = \"") +
                                      c.vector + "\";");
        ASSERT_NE(data, nullptr);
        ParticleEmitter* emitter = makeEmitter(data);
        emitter->emitFromTransform(Matrix44F(), Origin, Origin, 50);
        ASSERT_EQ(emitter->particleCount(), 5u);
        for (const Particle* p : particles(*emitter)) {
            EXPECT_NEAR(p->ejectionDirection.z, c.expectedZ, 1e-4f);
            // A z of zero would fit any sideways direction, so x has to be checked too.
            if (c.expectedZ == 0.0f) {
                EXPECT_NEAR(p->ejectionDirection.x, 1.0f, 1e-4f);
            }
        }
        TearDown();
        mEmitters.clear();
    }
}

TEST_F(ParticleEmitterTest, DiscParticlesLieOnTheRing) {
    // Equal radii turn the disc into a ring, and with no ejection speed the particles stay where
    // they were born.
    ParticleEmitterData* data =
        declare("lifetimeMS = 5000;", "emitterType = \"disc\"; radiusMin = 2; radiusMax = 2;"
                                      "ejectionVelocity = 0; velocityVariance = 0;"
                                      "ejectionPeriodMS = 10; ejectionOffset = 0.5;"
                                      "vector = \"0 0 1\";");
    ParticleEmitter* emitter = makeEmitter(data);
    const Point3F point(1, 2, 3);
    emitter->emitFromTransform(Matrix44F(), point, Origin, 100);
    ASSERT_EQ(emitter->particleCount(), 10u);
    for (const Particle* p : particles(*emitter)) {
        const Point3F d = p->position - point;
        EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y), 2.0f, 1e-3f);
        // The ejection offset moves each particle 0.5 along the vector, which is +z here, so it
        // shows in z and leaves the ring's radius alone.
        EXPECT_NEAR(d.z, 0.5f, 1e-3f);
        EXPECT_EQ(p->ejectionDirection, EmitterUp);
    }
}

TEST_F(ParticleEmitterTest, VectorAndSprinklerFollowTheTransform) {
    Matrix44F turned;
    // A quarter turn about y. The expected direction comes from the same matrix, so the test
    // doesn't depend on which way a positive angle turns.
    AngleAxis4F(Point3F(0, 1, 0), 3.14159265f / 2.0f).toMatrix(turned);
    Point3F expected;
    turned.rotateVectorTo(EmitterUp, expected);
    for (const char* type : {"vector", "sprinkler"}) {
        SCOPED_TRACE(type);
        // A thetaMax of 0 narrows the sprinkler to its axis, so both types must give the same
        // single direction.
        ParticleEmitterData* data = declare(
            "lifetimeMS = 5000;", std::string("emitterType = \"") + type +
                                      "\"; vector = \"0 0 1\"; thetaMax = 0;"
                                      "ejectionPeriodMS = 10;");
        ParticleEmitter* emitter = makeEmitter(data);
        emitter->emitFromTransform(turned, Origin, Origin, 30);
        ASSERT_EQ(emitter->particleCount(), 3u);
        for (const Particle* p : particles(*emitter)) {
            EXPECT_NEAR(p->ejectionDirection.x, expected.x, 1e-4f);
            EXPECT_NEAR(p->ejectionDirection.z, expected.z, 1e-4f);
        }
        TearDown();
        mEmitters.clear();
    }
}

TEST_F(ParticleEmitterTest, EmitterRelativeParticlesFollowTheEmitPoint) {
    ParticleEmitterData* data =
        declare("lifetimeMS = 5000; constrainPos = true; windCoefficient = 0;",
                "emitterType = \"vector\"; vector = \"0 0 1\"; ejectionVelocity = 0;"
                "velocityVariance = 0; ejectionPeriodMS = 10; overrideAdvance = true;");
    ParticleEmitter* emitter = makeEmitter(data);
    emitter->emitFromTransform(Matrix44F(), Point3F(1, 0, 0), Origin, 10);
    ASSERT_EQ(emitter->particleCount(), 1u);
    // Only 1 ms of the second 10 ms period passes, so nothing new is born, but the emit point
    // moves from x = 1 to x = 5.
    emitter->emitFromTransform(Matrix44F(), Point3F(5, 0, 0), Origin, 1);
    emitter->advanceFrame(0.01f);
    // With no ejection speed and no wind, only following the emit point can have taken the
    // particle from 1 to 5.
    EXPECT_NEAR(emitter->firstParticle()->position.x, 5.0f, 1e-4f);
}
