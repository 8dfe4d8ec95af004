// Particle emitters of the "path" type over the pack's path datablocks: the paths named by
// the emitter datablock, resolved again from their ids on a client, one particle per path
// and ejection period, the path origins, and the emitter transform turning the paths.
#include "console/consoleCall.h"
#include "console/sim.h"
#include "console/simObjectPtr.h"
#include "core/bitStream.h"
#include "game/particleData.h"
#include "game/particleEmitter.h"
#include "game/particleEmitterData.h"
#include "math/mQuat.h"
#include "spk/spkPathData.h"
#include "support/capturedLog.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Checks how a path emitter turns datablock names into curves and curves into particles. Script
// objects made in SetUp are the raw material: declare() builds the emitter datablock from them,
// makeEmitter() puts an emitter using it in the sim, and emitFromTransform() then births particles
// for a given span of milliseconds, which particles() collects for checking. The datablocks are
// global and found by name, so a new declare() deletes the emitter datablock before it, and
// TearDown clears the names for the next test.
const Point3F Origin(0, 0, 0);

class ParticlePathEmitterTest : public testing::Test {
protected:
    void SetUp() override {
        run("new ParticleData(PathParticle) { lifetimeMS = 5000; windCoefficient = 0; };"
            "new spkPathData(LinePath) { points = \"0 0 0 2 0 0 4 0 0\"; mult = 2; };"
            "new spkPathData(RisePath) { points = \"0 0 1 0 0 3\"; };"
            "new spkPathData(SidePath) { points = \"0 1 0 0 5 0\"; };"
            "new ScriptObject(NotAPath);");
    }
    void TearDown() override {
        // Emitters go before the datablocks they use. A pointer that is already null is skipped.
        for (SimObjectPtr<ParticleEmitter>& emitter : mEmitters) {
            if (emitter) {
                emitter->deleteSelf();
            }
        }
        mEmitters.clear();
        for (const char* name : {"PathEmitterData", "PathParticle", "LinePath", "RisePath",
                                 "SidePath", "NotAPath"}) {
            if (SimObject* object = Sim::lookupObject(name)) {
                object->deleteSelf();
            }
        }
    }
    // The body is script text put inside the object's braces, so a field in it needs its own
    // semicolon. The result is null when the datablock is refused, and a pointer from an earlier
    // call is dead after this one.
    static ParticleEmitterData* declare(const std::string& body) {
        if (SimObject* old = Sim::lookupObject("PathEmitterData")) {
            old->deleteSelf();
        }
        run("new ParticleEmitterData(PathEmitterData) { particles = \"PathParticle\";"
            "emitterType = \"path\"; ejectionVelocity = 0; velocityVariance = 0;"
            "ejectionPeriodMS = 10;" +
            body + "};");
        return asParticleEmitterData(Sim::lookupObject("PathEmitterData"));
    }
    ParticleEmitter* makeEmitter(ParticleEmitterData* data) {
        ParticleEmitter* emitter = new ParticleEmitter;
        EXPECT_TRUE(emitter->setDataBlock(data));
        EXPECT_TRUE(emitter->addToSim());
        mEmitters.push_back(emitter);
        return emitter;
    }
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

TEST_F(ParticlePathEmitterTest, ThePathsStringNamesPathDatablocksOnly) {
    CapturedLog log;
    // Both a space and a tab separate names. Of the four, NotAPath exists but is no path and
    // Nowhere doesn't exist; both are dropped, so RisePath, third in the string, ends up at index
    // 1.
    ParticleEmitterData* data = declare("paths = \"LinePath NotAPath\tRisePath Nowhere\";");
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->paths.size(), 2u);
    EXPECT_EQ(data->paths[0], Sim::lookupObject("LinePath"));
    EXPECT_EQ(data->pathIds[1], Sim::lookupObject("RisePath")->getId());
    EXPECT_EQ(log.containing("unable to find path datablock: NotAPath").size(), 1u);
    EXPECT_EQ(log.containing("unable to find path datablock: Nowhere").size(), 1u);
    // With no usable path left the datablock isn't registered at all, so the lookup in declare()
    // finds nothing.
    EXPECT_EQ(declare("paths = \"NotAPath\";"), nullptr);
    EXPECT_EQ(log.containing("unable to find any path datablocks").size(), 1u);
}

// A client gets the ids; its preload finds the paths again, skipping one it lacks.
TEST_F(ParticlePathEmitterTest, AReceivedEmitterDatablockResolvesItsPathIds) {
    ParticleEmitterData* sent = declare("paths = \"LinePath RisePath\";");
    ASSERT_NE(sent, nullptr);
    U8 buffer[1024] = {};
    BitStream out(buffer, sizeof(buffer));
    sent->packToStream(&out);
    // Bits are rounded up to whole bytes, 17 bits giving (17 + 7) / 8 = 3, so the reader ends
    // where the writer did.
    BitStream in(buffer, (out.getBitPosition() + 7) / 8);
    ParticleEmitterData received;
    received.unpackFromStream(&in);
    EXPECT_EQ(received.pathIds, sent->pathIds);
    // Deleted after the ids were packed, so its id is still in pathIds but leads nowhere when
    // resolveIds() looks it up.
    Sim::lookupObject("RisePath")->deleteSelf();
    CapturedLog log;
    received.resolveIds();
    ASSERT_EQ(received.paths.size(), 1u);
    EXPECT_EQ(received.paths[0], Sim::lookupObject("LinePath"));
    EXPECT_EQ(log.containing("unable to find path datablock: ").size(), 1u);
}

TEST_F(ParticlePathEmitterTest, EveryPathBirthsOneParticlePerPeriod) {
    ParticleEmitter* emitter = makeEmitter(declare("paths = \"LinePath RisePath SidePath\";"));
    EXPECT_EQ(emitter->pathCurveCount(), 3u);
    // 40 ms at one ejection per 10 ms is 4 births on each path, and 3 paths make 12.
    emitter->emitFromTransform(Matrix44F(), Origin, Origin, 40);
    EXPECT_EQ(emitter->particleCount(), 12u);
}

TEST_F(ParticlePathEmitterTest, ParticlesLieOnTheScaledPathAndLeaveAsTheOriginSays) {
    const Point3F point(1, 2, 3);
    const struct {
        const char* origin;
        const char* path;
        F32 offset;
        // The expected ejection direction; null for normalise(p).
        const Point3F* fixed;
    } cases[] = {
        {"origin", "RisePath", 0.0f, nullptr},
        {"origin", "RisePath", 0.5f, nullptr},
        {"tangent", "LinePath", 0.0f, nullptr},
        {"vector", "RisePath", 0.0f, nullptr},
        {"point", "SidePath", 0.0f, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.origin) + " " + c.path);
        ParticleEmitter* emitter = makeEmitter(
            declare(std::string("paths = \"") + c.path + "\"; pathOrigin = \"" + c.origin +
                    "\"; vector = \"1 0 0\"; ejectionOffset = " + std::to_string(c.offset) +
                    ";"));
        emitter->emitFromTransform(Matrix44F(), point, Origin, 50);
        ASSERT_EQ(emitter->particleCount(), 5u);
        for (const Particle* p : particles(*emitter)) {
            const Point3F d = p->ejectionDirection;
            // Takes the emitter position and the offset along the ejection direction away again.
            // With offset 0.5, a particle born at (0, 0, 2) on RisePath is at (1, 2, 5.5); less
            // (1, 2, 3) and (0, 0, 0.5) that is (0, 0, 2).
            const Point3F onPath = p->position - point - d * c.offset;
            const std::string origin = c.origin;
            if (std::string(c.path) == "RisePath") {
                // On the z axis between 1 and 3, leaving upward (origin) or along +x (vector).
                EXPECT_NEAR(onPath.x, 0.0f, 1e-4f);
                EXPECT_NEAR(onPath.y, 0.0f, 1e-4f);
                EXPECT_GE(onPath.z, 1.0f - 1e-4f);
                EXPECT_LE(onPath.z, 3.0f + 1e-4f);
                EXPECT_NEAR(origin == "vector" ? d.x : d.z, 1.0f, 1e-4f);
            } else if (std::string(c.path) == "LinePath") {
                // Doubled by its mult: x in 0 .. 8; the tangent runs along +x.
                EXPECT_GE(onPath.x, -1e-4f);
                EXPECT_LE(onPath.x, 8.0f + 1e-4f);
                EXPECT_NEAR(d.x, 1.0f, 1e-4f);
            } else {
                // From the frame vector (1, 0, 0) to a point (0, y, 0).
                Point3F expected = onPath - Point3F(1, 0, 0);
                expected.normalize();
                EXPECT_NEAR(d.x, expected.x, 1e-4f);
                EXPECT_NEAR(d.y, expected.y, 1e-4f);
            }
        }
        // Run by hand between cases: the emitter has to go before the next declare() deletes its
        // datablock, and SetUp must follow because TearDown also removes the particle and path
        // datablocks.
        TearDown();
        SetUp();
    }
}

TEST_F(ParticlePathEmitterTest, TheEmitterTransformTurnsThePaths) {
    ParticleEmitter* emitter =
        makeEmitter(declare("paths = \"SidePath\"; pathOrigin = \"tangent\";"));
    Matrix44F turned;
    AngleAxis4F(Point3F(0, 0, 1), 3.14159265f / 2.0f).toMatrix(turned);
    emitter->emitFromTransform(turned, Origin, Origin, 30);
    ASSERT_EQ(emitter->particleCount(), 3u);
    Point3F along;
    // The expected direction comes from the same matrix, so the test doesn't depend on which way a
    // positive angle turns.
    turned.rotateVectorTo(Point3F(0, 1, 0), along);
    for (const Particle* p : particles(*emitter)) {
        EXPECT_NEAR(p->ejectionDirection.x, along.x, 1e-4f);
        EXPECT_NEAR(p->ejectionDirection.y, along.y, 1e-4f);
        // A turn keeps lengths, so SidePath's y of 1 to 5 becomes the distance from the origin.
        const F32 distance = std::sqrt(p->position.x * p->position.x + p->position.y * p->position.y);
        EXPECT_GE(distance, 1.0f - 1e-3f);
        EXPECT_LE(distance, 5.0f + 1e-3f);
        // The 2D cross product is zero when the position lies on the line through the origin along
        // the turned path.
        EXPECT_NEAR(p->position.x * along.y - p->position.y * along.x, 0.0f, 1e-3f);
    }
}
