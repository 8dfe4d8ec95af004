// The effect adapters over engine objects: which descriptor takes which datablock and what it
// answers, the start failures, and the particle-emitter, sound, debris, explosion and
// static-light adapters driving their objects.
#include "spk/spkConstraintMgr.h"
#include "spk/spkEA_Actions.h"
#include "spk/spkEA_Engine.h"
#include "spk/spkEA_Objects.h"
#include "spk/spkEffectAdapterDesc.h"
#include "spk/spkEffectWrapperData.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "console/simObjectPtr.h"
#include "game/fx/volumeLight.h"
#include "game/gameConnection.h"
#include "game/kvUniversalStaticLight.h"
#include "game/particleEmitter.h"
#include "support/capturedLog.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

namespace {

// An explosion datablock of a class that no adapter lists.
class DerivedExplosionData : public ExplosionData {};

// Fixture shared by the adapter tests. A test declares an FxTest wrapper datablock, lets started()
// build and start the effect, then looks at the engine object through the adapter. The wrappers
// are locals of the test bodies, so they are destroyed before TearDown deletes the datablocks they
// were made from.
class spkEffectAdapterTest : public testing::Test {
protected:
    // Declares through script one datablock for each kind of effect the tests name. Order inside
    // the script matters where one block names another: FxParticle comes before FxEmitter, and the
    // two AudioDescription blocks come before the profiles that use them.
    void SetUp() override {
        run("datablock ParticleData(FxParticle) { lifetimeMS = 5000; };"
            "datablock ParticleEmitterData(FxEmitter) { particles = \"FxParticle\";"
            " ejectionPeriodMS = 10; };"
            "datablock AudioDescription(FxOnce) { isLooping = false; };"
            "datablock AudioDescription(FxLoop) { isLooping = true; };"
            "datablock AudioProfile(FxOnceSound) { description = FxOnce;"
            " filename = \"once.wav\"; };"
            "datablock AudioProfile(FxLoopSound) { description = FxLoop; };"
            "datablock DebrisData(FxDebris) { lifetime = 5; };"
            "datablock ExplosionData(FxBoom) { lifetimeMS = 500; };"
            "datablock kvUniversalStaticLightData(FxLamp) { category = \"test\"; };"
            "datablock spkChoreographerData(FxForeign) { category = \"test\"; };"
            "datablock spkVolumeLightData(FxShaft) { lpDistance = 3; ShootDistance = 4;"
            " Xextent = 5; Yextent = 7; SubdivideU = 9; SubdivideV = 11;"
            " FootColour = \"1 0 0 1\"; TailColour = \"0 1 0 0.5\"; };"
            "datablock spkAnimClipData(FxClip) { clipName = \"wave\"; };"
            "datablock spkAnimLockData(FxLock) { category = \"test\"; };"
            "datablock spkCameraShakeData(FxShake) { category = \"test\"; };"
            "datablock spkScriptEventData(FxCall) { category = \"test\"; };"
            "datablock spkZodiacData(FxRing) { category = \"test\"; };"
            "datablock spkDamageData(FxHarm) { category = \"test\"; };"
            "datablock spkModelData(FxFigure) { category = \"test\"; };"
            "datablock spkLightData(FxGlow) { category = \"test\"; };"
            "datablock StaticShapeData(FxPillar) { category = \"test\"; };"
            "datablock spkStaticShapeData(FxEffectPillar) { category = \"test\"; };"
            "datablock spkMooringData(FxPost) { category = \"test\"; };"
            "datablock ProjectileData(FxDart) { category = \"test\"; };"
            "datablock spkMachineGunData(FxGun) { category = \"test\"; };");
        // Sets up "spot", the point that posConstraint = "spot" resolves to. The name is defined
        // first, then the parsed spec is handed to the manager, and the position is given last.
        // Tests that expect an object at (10, 0, 0) rely on this value.
        mManager.defineConstraint(spkConstraintMgr::PredefPoint, internString("spot"));
        spkConstraintSpec spot;
        spot.parse("spot", false, true);
        std::vector<spkConstraintSpec> definitions{spot};
        mManager.initConstraintDefs(definitions, false);
        mManager.setReferencePoint(internString("spot"), Point3F(10, 0, 0));
    }
    // Clears the global server connection before deleting the object it points to, so that nothing
    // can reach a deleted connection. FxTest goes next, ahead of the effect datablocks it refers
    // to. Looking objects up by name lets the loop pass over one that is no longer there.
    void TearDown() override {
        NetConnection::setConnectionToServer(nullptr);
        if (mConnection) {
            mConnection->deleteSelf();
        }
        run("if (isObject(FxTest)) FxTest.delete();");
        for (const char* name : {"FxEmitter", "FxParticle", "FxOnceSound", "FxLoopSound", "FxOnce",
                                 "FxLoop", "FxDebris", "FxBoom", "FxLamp", "FxForeign"}) {
            if (SimObject* object = Sim::lookupObject(name)) {
                object->deleteSelf();
            }
        }
    }
    // Replaces FxTest with a new wrapper datablock holding the given script fields. The previous
    // FxTest is deleted first, so a pointer from an earlier call must not be used after this one,
    // and an effect built on it should be finished by then. When no datablock comes out, the log
    // lines captured meanwhile are reported as test failures and the result is null.
    static spkEffectWrapperData* declare(const std::string& fields) {
        CapturedLog log;
        run("if (isObject(FxTest)) FxTest.delete();"
            "datablock spkEffectWrapperData(FxTest) { " +
            fields + " };");
        auto* data = dynamic_cast<spkEffectWrapperData*>(Sim::lookupObject("FxTest"));
        if (!data) {
            for (const auto& line : log.lines()) {
                ADD_FAILURE() << line.text;
            }
        }
        return data;
    }
    // Takes a wrapper through the order a start needs: create, prepTiming, then start at time
    // zero. It expects the start to succeed, so tests of a failing start go through these steps
    // themselves. The caller owns the wrapper, and gets null when create makes none.
    std::unique_ptr<spkEffectWrapper> started(spkEffectWrapperData* data) {
        std::unique_ptr<spkEffectWrapper> wrapper(
            spkEffectWrapper::create(nullptr, data, &mManager, 1.0f));
        if (wrapper) {
            wrapper->prepTiming();
            EXPECT_TRUE(wrapper->start(0.0f));
        }
        return wrapper;
    }
    // Gives the client a server connection, without which explosions, debris, lights and models
    // refuse to register. The fixture keeps the connection and deletes it in TearDown. The ASSERT
    // inside leaves only this helper when it fails, not the calling test.
    void connectToServer() {
        mConnection = new GameConnection;
        mConnection->setConnectionFlag(NetConnection::ConnectionToServer, true);
        ASSERT_TRUE(mConnection->addToSim());
        NetConnection::setConnectionToServer(mConnection);
    }

    spkConstraintMgr mManager;
    // Stays null unless the test calls connectToServer, which is why TearDown checks it.
    GameConnection* mConnection = nullptr;
};

} // namespace

// Checks the choice of adapter and the descriptor's answers on wrappers that are created but never
// started, so neither a connection nor a constraint is needed here.
TEST_F(spkEffectAdapterTest, EachDescriptorTakesItsClassAndAnswersItsSides) {
    const struct {
        // Goes between the braces of the FxTest declaration, so it can set fields of the wrapper
        // as well as the effect.
        const char* fields;
        const std::type_info& adapter;
        // Expected answer of needsExplicitStop. It depends on the wrapper's fields and not on the
        // adapter alone: FxGun gives true, but false once lifetime = 3 is set, and FxDebris gives
        // false until it is made a constraint source.
        bool explicitStop;
        // The server and client answers are independent of each other: FxClip runs on both sides,
        // FxCall on the server alone and FxEmitter on the client alone.
        bool server;
        bool client;
    } cases[] = {
        {"effect = FxEmitter;", typeid(spkEA_ParticleEmitter), true, false, true},
        {"effect = FxEmitter; lifetime = 2;", typeid(spkEA_ParticleEmitter), false, false, true},
        {"effect = FxLoopSound;", typeid(spkEA_Sound), true, false, true},
        {"effect = FxOnceSound;", typeid(spkEA_Sound), false, false, true},
        {"effect = FxDebris;", typeid(spkEA_Debris), false, false, true},
        {"effect = FxDebris; isConstraintSrc = true; effectName = \"Chunk\";", typeid(spkEA_Debris),
         true, false, true},
        {"effect = FxBoom;", typeid(spkEA_Explosion), false, false, true},
        {"effect = FxLamp;", typeid(spkEA_QVLLight), true, false, true},
        // Derived from the lighting kit's light, and listed itself.
        {"effect = FxShaft;", typeid(spkEA_VolumeLight), true, false, true},
        {"effect = FxClip;", typeid(spkEA_AnimClip), true, true, true},
        {"effect = FxClip; lifetime = 1;", typeid(spkEA_AnimClip), false, true, true},
        {"effect = FxLock;", typeid(spkEA_AnimLock), true, true, true},
        {"effect = FxShake;", typeid(spkEA_CameraShake), true, false, true},
        {"effect = FxCall;", typeid(spkEA_ScriptEvent), false, true, false},
        {"effect = FxRing;", typeid(spkEA_Zodiac), true, false, true},
        {"effect = FxHarm;", typeid(spkEA_Damage), false, true, false},
        {"effect = FxFigure;", typeid(spkEA_Model), true, false, true},
        {"effect = FxGlow;", typeid(spkEA_Light), true, false, true},
        {"effect = FxPillar;", typeid(spkEA_StaticShape), true, true, false},
        {"effect = FxPost;", typeid(spkEA_Mooring), true, true, false},
        {"effect = FxDart;", typeid(spkEA_Projectile), false, true, false},
        {"effect = FxGun;", typeid(spkEA_MachineGun), true, true, false},
        {"effect = FxGun; lifetime = 3;", typeid(spkEA_MachineGun), false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        spkEffectWrapperData* data = declare(c.fields);
        ASSERT_NE(data, nullptr);
        // Declaring the datablock is enough to have its descriptor chosen; the test makes no
        // identification call of its own.
        ASSERT_NE(data->adapterDesc, nullptr);
        std::unique_ptr<spkEffectWrapper> wrapper(data->adapterDesc->createWrapper());
        // Comparing typeid of the dereferenced wrapper tests the exact dynamic class. A
        // dynamic_cast would also let through an adapter derived from the expected one.
        EXPECT_EQ(typeid(*wrapper), c.adapter);
        EXPECT_EQ(data->adapterDesc->needsExplicitStop(data), c.explicitStop);
        EXPECT_EQ(data->adapterDesc->runsOnServer(data), c.server);
        EXPECT_EQ(data->adapterDesc->runsOnClient(data), c.client);
    }
}

// Identification goes by the exact class of the effect datablock, so deriving from a class that
// has an adapter is not enough. A new datablock class needs a listing of its own, as the volume
// light has in the table above.
TEST_F(spkEffectAdapterTest, ADerivedClassIsAcceptedByNoAdapter) {
    // Declared before the wrapper datablock that points to it, and so destroyed after it.
    DerivedExplosionData derived;
    spkEffectWrapperData data;
    data.effect = &derived;
    CapturedLog log;
    EXPECT_FALSE(spkEffectAdapterDesc::identifyEffect(&data));
    // A refused effect leaves the descriptor null, so code using adapterDesc has to check it
    // first.
    EXPECT_EQ(data.adapterDesc, nullptr);
    EXPECT_EQ(log.containing("has an undefined type.").size(), 1u);

    // The pack's own static-shape datablock derives from the one the adapter takes.
    data.effect = dynamic_cast<SimDataBlock*>(Sim::lookupObject("FxEffectPillar"));
    ASSERT_NE(data.effect, nullptr);
    EXPECT_FALSE(spkEffectAdapterDesc::identifyEffect(&data));
}

// Covers the report for a sound whose end cannot be worked out. Only the combination of a
// non-looping description and no lifetime gives it; a lifetime of 3 settles the length, and a
// looping sound needs none, even though FxLoopSound names no file.
TEST_F(spkEffectAdapterTest, ANonLoopingSoundWithoutLengthIsReportedAtIdentification) {
    const struct {
        const char* fields;
        // Both messages are counted together: two lines when the length is unknown, otherwise
        // none.
        size_t lines;
    } cases[] = {
        {"effect = FxOnceSound;", 2},
        {"effect = FxOnceSound; lifetime = 3;", 0},
        {"effect = FxLoopSound;", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        // Has to exist before declare, because the report comes while the datablock is being
        // declared. The log that declare opens for itself does not keep the lines from this one.
        CapturedLog log;
        ASSERT_NE(declare(c.fields), nullptr);
        const auto first = log.containing(
            "spkEA_SoundDesc::prepEffect() -- cannot get audio length from file, (once.wav).");
        const auto second =
            log.containing("    Non-looping audio effects should set their "
                           "length explicitly in their spkEffectWrapperData block.");
        EXPECT_EQ(first.size() + second.size(), c.lines);
    }
}

// Each adapter checks the class of its datablock again in ea_start, independently of
// identification. The wrappers are therefore made directly with new, and each gets the same
// unsuitable effect.
TEST_F(spkEffectAdapterTest, AnAdapterWithoutItsDatablockRefusesToStart) {
    const struct {
        spkEffectWrapper* wrapper;
        const char* message;
    } cases[] = {
        {new spkEA_ParticleEmitter, "spkEA_ParticleEmitter::ea_start() -- missing or "
                                    "incompatible datablock."},
        {new spkEA_Sound, "spkEA_Sound::ea_start() -- missing or incompatible datablock."},
        {new spkEA_Debris, "spkEA_Debris::ea_start() -- missing or incompatible datablock."},
        {new spkEA_Explosion, "spkEA_Explosion::ea_start() -- missing or incompatible datablock."},
        {new spkEA_QVLLight, "spkEA_QVLLight::ea_start() -- missing or incompatible datablock."},
        {new spkEA_VolumeLight,
         "spkEA_VolumeLight::ea_start() -- missing or incompatible datablock."},
        {new spkEA_AnimClip, "spkEA_AnimClip::ea_start() -- missing or incompatible datablock."},
        {new spkEA_CameraShake,
         "spkEA_CameraShake::ea_start() -- missing or incompatible datablock."},
        {new spkEA_ScriptEvent,
         "spkEA_ScriptEvent::ea_start() -- missing or incompatible datablock."},
        {new spkEA_Zodiac, "spkEA_Zodiac::ea_start() -- missing or incompatible datablock."},
        {new spkEA_Damage, "spkEA_Damage::ea_start() -- missing or incompatible datablock."},
        {new spkEA_Model, "spkEA_Model::ea_start() -- missing or incompatible datablock."},
        {new spkEA_Light, "spkEA_Light::ea_start() -- missing or incompatible datablock."},
        {new spkEA_StaticShape,
         "spkEA_StaticShape::ea_start() -- missing or incompatible datablock."},
        {new spkEA_Mooring, "spkEA_Mooring::ea_start() -- missing or incompatible datablock."},
        {new spkEA_Projectile,
         "spkEA_Projectile::ea_start() -- missing or incompatible datablock."},
        {new spkEA_MachineGun,
         "spkEA_MachineGun::ea_start() -- missing or incompatible datablock."},
    };
    // A wrapper datablock whose effect some other adapter would have taken.
    spkEffectWrapperData* data = declare("effect = FxEmitter;");
    ASSERT_NE(data, nullptr);
    // The effect is swapped by plain assignment after the declaration has succeeded with
    // FxEmitter. FxForeign is a choreographer datablock, which is none of the classes the adapters
    // in the table accept, so a single wrapper datablock serves every row.
    data->effect = dynamic_cast<SimDataBlock*>(Sim::lookupObject("FxForeign"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Takes ownership of the raw pointer from the table, so each adapter is deleted at the end
        // of its own pass.
        std::unique_ptr<spkEffectWrapper> wrapper(c.wrapper);
        // A wrapper made with new has not been through create, so it is given its datablock and
        // constraint manager here, before prepTiming and start.
        wrapper->init(nullptr, data, &mManager, 1.0f);
        wrapper->prepTiming();
        CapturedLog log;
        EXPECT_FALSE(wrapper->start(0.0f));
        EXPECT_EQ(log.containing(c.message).size(), 1u);
    }
}

// Compares the two modes of forcedBBox by moving the constraint after the start. The box given in
// the datablock is relative to the effect's position, and updateForcedBBox decides whether it is
// placed once or again on update.
TEST_F(spkEffectAdapterTest, TheEmitterBoxIsForcedOnceOrFollowsTheEffect) {
    for (bool follow : {false, true}) {
        SCOPED_TRACE(follow ? "updateForcedBBox" : "once");
        // The previous pass left the spot at x = 20, so it is put back before the effect starts.
        mManager.setReferencePoint(internString("spot"), Point3F(10, 0, 0));
        spkEffectWrapperData* data =
            declare(std::string("effect = FxEmitter; posConstraint = \"spot\";"
                                "forcedBBox = \"-1 -2 -3 1 2 3\"; updateForcedBBox = ") +
                    (follow ? "true;" : "false;"));
        ASSERT_NE(data, nullptr);
        std::unique_ptr<spkEffectWrapper> wrapper = started(data);
        auto* adapter = dynamic_cast<spkEA_ParticleEmitter*>(wrapper.get());
        ASSERT_NE(adapter, nullptr);
        // A SimObjectPtr becomes null when its object is deleted, so it can show after finish()
        // whether the emitter still exists.
        SimObjectPtr<ParticleEmitter> emitter(adapter->emitter());
        ASSERT_TRUE(emitter);
        // The position (10, 0, 0) plus the offsets -1 -2 -3 and 1 2 3 gives x from 9 to 11, y from
        // -2 to 2 and z from -3 to 3.
        EXPECT_EQ(emitter->getObjBox(), Box3F(Point3F(9, -2, -3), Point3F(11, 2, 3)));

        mManager.setReferencePoint(internString("spot"), Point3F(20, 0, 0));
        wrapper->update(0.1f);
        const Box3F moved(Point3F(19, -2, -3), Point3F(21, 2, 3));
        const Box3F first(Point3F(9, -2, -3), Point3F(11, 2, 3));
        // With the spot at x = 20 a following box spans 19 to 21, while a box forced once stays at
        // 9 to 11.
        EXPECT_EQ(emitter->getObjBox(), follow ? moved : first);
        // The ejection period is 10 ms, so an update of 0.1 s is long enough to emit. These
        // particles are also what keeps the emitter alive after finish() below.
        EXPECT_GT(emitter->particleCount(), 0u);

        wrapper->finish();
        // The adapter lets go of the emitter without deleting it; from here the emitter is
        // responsible for its own end.
        EXPECT_EQ(adapter->emitter(), nullptr);
        ASSERT_TRUE(emitter) << "lives on until its particles are gone";
        EXPECT_TRUE(emitter->isDeleteWhenEmpty());
        // No ticks run in this test to age the particles away, so the emitter is deleted by hand
        // before its datablocks go in TearDown.
        emitter->deleteSelf();
    }
}

// Follows one explosion datablock through three outcomes: refused registration, a registered
// explosion, and an effect without a position. The first part has to run before connectToServer,
// since the connection then stays for the rest of the test.
TEST_F(spkEffectAdapterTest, AnExplosionRegistersOnlyWhenInScopeAndIsThenDone) {
    spkEffectWrapperData* placed = declare("effect = FxBoom; posConstraint = \"spot\";");
    ASSERT_NE(placed, nullptr);
    {
        // No connection to a server: the explosion refuses to register.
        CapturedLog log;
        std::unique_ptr<spkEffectWrapper> wrapper(
            spkEffectWrapper::create(nullptr, placed, &mManager, 1.0f));
        wrapper->prepTiming();
        // The message expected below comes from ea_update, so start() runs the first update
        // itself, and a failure there makes the start fail.
        EXPECT_FALSE(wrapper->start(0.0f));
        EXPECT_TRUE(wrapper->hasFailed());
        EXPECT_EQ(
            log.containing("spkEA_Explosion::ea_update() -- effect failed to register.").size(),
            1u);
    }
    connectToServer();
    std::unique_ptr<spkEffectWrapper> wrapper = started(placed);
    auto* adapter = dynamic_cast<spkEA_Explosion*>(wrapper.get());
    ASSERT_NE(adapter, nullptr);
    SimObjectPtr<Explosion> explosion(adapter->explosion());
    ASSERT_TRUE(explosion);
    EXPECT_TRUE(explosion->isProperlyAdded());
    Point3F position;
    // Column 3 of the transform holds the translation.
    explosion->getTransform().getColumn(3, position);
    EXPECT_EQ(position, Point3F(10, 0, 0));
    // The effect is done as soon as the explosion is registered; it does not wait for the 500 ms
    // the explosion lasts.
    EXPECT_TRUE(wrapper->isDone());
    wrapper->finish();
    // Finishing resets the answer, so isDone() has to be asked before finish() and not after it.
    EXPECT_FALSE(wrapper->isDone());
    EXPECT_TRUE(explosion) << "a registered explosion removes itself";

    // Without a position the effect is out of scope: nothing explodes, and it is done.
    spkEffectWrapperData* nowhere = declare("effect = FxBoom;");
    std::unique_ptr<spkEffectWrapper> unseen = started(nowhere);
    auto* unseenAdapter = dynamic_cast<spkEA_Explosion*>(unseen.get());
    ASSERT_NE(unseenAdapter, nullptr);
    EXPECT_TRUE(unseen->isDone());
    unseen->finish();
    EXPECT_EQ(unseenAdapter->explosion(), nullptr);
}

// Contrasts the two lifetimes of a debris effect. As a constraint source it has to remain for as
// long as others may follow the piece; otherwise its work ends with the launch.
TEST_F(spkEffectAdapterTest, DebrisThatIsAConstraintSourceLastsAsLongAsTheDebris) {
    connectToServer();
    spkEffectWrapperData* source =
        declare("effect = FxDebris; posConstraint = \"spot\"; isConstraintSrc = true;"
                "effectName = \"Chunk\";");
    ASSERT_NE(source, nullptr);
    std::unique_ptr<spkEffectWrapper> wrapper = started(source);
    auto* adapter = dynamic_cast<spkEA_Debris*>(wrapper.get());
    ASSERT_NE(adapter, nullptr);
    Debris* debris = adapter->debris();
    ASSERT_NE(debris, nullptr);
    EXPECT_TRUE(debris->isProperlyAdded());
    // The piece still exists, so the effect goes on, although no lifetime was set.
    EXPECT_FALSE(wrapper->isDone());

    // The effect's placement follows the piece.
    Matrix44F flown;
    flown.setColumn(3, Point3F(4, 5, 6));
    debris->applyRenderTransform(flown);
    // The piece's new placement reaches the effect only with an update. The result is (4, 5, 6)
    // and not the spot at (10, 0, 0), which served only to launch the piece.
    wrapper->update(0.1f);
    EXPECT_EQ(wrapper->lastPosition(), Point3F(4, 5, 6));

    debris->deleteSelf();
    // The adapter's pointer is cleared when the piece is deleted from outside, and that is what
    // makes the effect done.
    EXPECT_EQ(adapter->debris(), nullptr);
    EXPECT_TRUE(wrapper->isDone());
    wrapper->finish();

    // A plain piece is done once launched, whether or not it was in scope.
    spkEffectWrapperData* plain = declare("effect = FxDebris;");
    std::unique_ptr<spkEffectWrapper> unseen = started(plain);
    EXPECT_TRUE(unseen->isDone());
    auto* unseenAdapter = dynamic_cast<spkEA_Debris*>(unseen.get());
    ASSERT_NE(unseenAdapter->debris(), nullptr);
    // Without posConstraint the effect is out of scope: the piece is created but never added to
    // the simulation, so it cannot remove itself and finish() has to delete it.
    EXPECT_FALSE(unseenAdapter->debris()->isProperlyAdded()) << "never launched";
    unseen->finish(); // the unlaunched piece is deleted, not leaked
    EXPECT_EQ(unseenAdapter->debris(), nullptr);
}

// Unlike the explosion and the debris, the light starts without a server connection.
TEST_F(spkEffectAdapterTest, AStaticLightIsALocalObjectScaledEnabledAndDeletedByItsEffect) {
    spkEffectWrapperData* data =
        declare("effect = FxLamp; posConstraint = \"spot\"; scaleFactor = 2;");
    ASSERT_NE(data, nullptr);
    std::unique_ptr<spkEffectWrapper> wrapper = started(data);
    auto* adapter = dynamic_cast<spkEA_QVLLight*>(wrapper.get());
    ASSERT_NE(adapter, nullptr);
    SimObjectPtr<kvUniversalStaticLight> light(adapter->light());
    ASSERT_TRUE(light);
    // The light is marked as a ghost, so it counts as a client object, yet it is neither ghostable
    // nor always in scope, so it is not offered to the network.
    EXPECT_TRUE(light->isGhost());
    EXPECT_FALSE(light->isGhostable());
    EXPECT_FALSE(light->isScopeAlways());
    // The effect's scaleFactor of 2 arrives as the light's fade amount.
    EXPECT_FLOAT_EQ(light->fadeAmount, 2.0f);
    Point3F position;
    light->getTransform().getColumn(3, position);
    EXPECT_EQ(position, Point3F(10, 0, 0));

    // Leaving scope only switches the light off. The object is kept, so coming back into scope can
    // switch the same one on again.
    wrapper->setInScope(false);
    EXPECT_FALSE(light->getEnable());
    wrapper->setInScope(true);
    EXPECT_TRUE(light->getEnable());

    wrapper->finish();
    // The light is deleted at once, in contrast to the emitter, which outlives its effect until it
    // is empty.
    EXPECT_FALSE(light);
}

// The numeric fields of FxShaft all have different values, so two fields copied into each other's
// place would show up here.
TEST_F(spkEffectAdapterTest, AVolumeLightTakesTheShaftFieldsOfItsDatablock) {
    spkEffectWrapperData* data = declare("effect = FxShaft; posConstraint = \"spot\";");
    ASSERT_NE(data, nullptr);
    std::unique_ptr<spkEffectWrapper> wrapper = started(data);
    auto* adapter = dynamic_cast<spkEA_VolumeLight*>(wrapper.get());
    ASSERT_NE(adapter, nullptr);
    // The adapter hands out its light by a more general type, so the cast also proves that a
    // volumeLight was created.
    auto* shaft = dynamic_cast<volumeLight*>(adapter->light());
    ASSERT_NE(shaft, nullptr);
    EXPECT_TRUE(shaft->isGhost());
    EXPECT_FLOAT_EQ(shaft->lpDistance, 3.0f);
    EXPECT_FLOAT_EQ(shaft->shootDistance, 4.0f);
    EXPECT_FLOAT_EQ(shaft->xExtent, 5.0f);
    EXPECT_FLOAT_EQ(shaft->yExtent, 7.0f);
    EXPECT_EQ(shaft->subdivideU, 9);
    EXPECT_EQ(shaft->subdivideV, 11);
    EXPECT_EQ(shaft->footColour, ColorF(1, 0, 0, 1));
    EXPECT_EQ(shaft->tailColour, ColorF(0, 1, 0, 0.5f));
    EXPECT_EQ(shaft->staticLightData(), Sim::lookupObject("FxShaft"));
}

// Each effect is given a position on purpose. Out of scope it would not try to register at all and
// its start would succeed, as the plain debris above shows.
TEST_F(spkEffectAdapterTest, AClientObjectThatCannotRegisterFailsItsEffect) {
    // Without a connection to a server the client objects refuse to register.
    const struct {
        const char* effect;
        const char* message;
    } cases[] = {
        {"FxDebris", "spkEA_Debris::ea_update() -- effect failed to register."},
        {"FxGlow", "spkEA_Light::ea_update() -- effect failed to register."},
        {"FxFigure", "spkEA_Model::ea_update() -- effect failed to register."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.effect);
        spkEffectWrapperData* data =
            declare(std::string("effect = ") + c.effect + "; posConstraint = \"spot\";");
        ASSERT_NE(data, nullptr);
        std::unique_ptr<spkEffectWrapper> wrapper(
            spkEffectWrapper::create(nullptr, data, &mManager, 1.0f));
        wrapper->prepTiming();
        CapturedLog log;
        EXPECT_FALSE(wrapper->start(0.0f));
        EXPECT_TRUE(wrapper->hasFailed());
        EXPECT_EQ(log.containing(c.message).size(), 1u);
        // A failed effect can still be finished, which lets it drop the object that did not
        // register.
        wrapper->finish();
    }
}
