// The adapters over the pack's own objects: the model's fades, rate and residue, the light's
// intensity and scope, the static shape's constraint source and own fading, the mooring's
// sides and source, and projectiles launched by the projectile and machine-gun adapters.
#include "spk/spkChoreographer.h"
#include "spk/spkConstraintMgr.h"
#include "spk/spkEA_Actions.h"
#include "spk/spkEA_Objects.h"
#include "spk/spkEffectWrapperData.h"
#include "spk/spkProjectile.h"
#include "spk/spkResidueMgr.h"
#include "spk/spkStaticShape.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "console/simObjectPtr.h"
#include "game/gameConnection.h"
#include "support/capturedLog.h"
#include "content/shapeFiles.h"
#include "support/scriptRun.h"
#include "support/workingFolder.h"
#include "core/resManager.h"
#include "ts/tsShape.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Each test gets its own choreographer, whose constraint manager knows two fixed points, and a
// GameConnection that stands as the connection to the server. A test declares an effect through
// script with declare(), makes and starts its wrapper with started(), then moves time on by hand
// with update(). The datablocks use the fixed names FxTest and FxAction, so one declaration is
// live at a time.
class spkEffectObjectAdapterTest : public testing::Test {
protected:
    void SetUp() override {
        mManager = &mChoreographer.constraintManager();
        mManager->defineConstraint(spkConstraintMgr::PredefPoint, internString("spot"));
        mManager->defineConstraint(spkConstraintMgr::PredefPoint, internString("goal"));
        std::vector<spkConstraintSpec> definitions;
        for (const char* name : {"spot", "goal"}) {
            spkConstraintSpec definition;
            definition.parse(name, true, true);
            definitions.push_back(definition);
        }
        mManager->initConstraintDefs(definitions, true);
        // From spot to goal is (0, 3, 4), a distance of 5, so the unit direction is (0, 0.6, 0.8).
        // The velocity expected in the projectile test follows from these two points.
        mManager->setReferencePoint(internString("spot"), Point3F(10, 0, 0));
        mManager->setReferencePoint(internString("goal"), Point3F(10, 3, 4));
        mConnection = new GameConnection;
        mConnection->setConnectionFlag(NetConnection::ConnectionToServer, true);
        ASSERT_TRUE(mConnection->addToSim());
        NetConnection::setConnectionToServer(mConnection);
    }
    void TearDown() override {
        // The global pointer is cleared before the connection is deleted, so it does not point at
        // a dead object in between.
        NetConnection::setConnectionToServer(nullptr);
        mConnection->deleteSelf();
        // The isObject checks let this run after tests that made just some of these objects. The
        // wrapper datablock goes before the effect datablock it refers to.
        run("if (isObject(FxTest)) FxTest.delete(); if (isObject(FxAction)) FxAction.delete();"
            "if (isObject(FxShot)) FxShot.delete();");
    }
    // Takes the effect as the head and body of a datablock, such as "spkModelData(FxAction) { ...
    // }", without the closing semicolon; each entry in fields needs its own. The previous pair is
    // deleted first so that loops can reuse the names, which means a pointer from an earlier call
    // is dead after the next one. The result is null if the script did not produce a wrapper
    // datablock.
    static spkEffectWrapperData* declare(const std::string& effect, const std::string& fields) {
        run("if (isObject(FxTest)) FxTest.delete(); if (isObject(FxAction)) FxAction.delete();"
            "datablock " +
            effect + "; datablock spkEffectWrapperData(FxTest) { effect = FxAction; " + fields +
            " };");
        return dynamic_cast<spkEffectWrapperData*>(Sim::lookupObject("FxTest"));
    }
    // Runs the steps in the order create, prepTiming, start, with the effect's clock at 0. The
    // caller owns the wrapper. If create gives null, mStarted keeps the value of an earlier call,
    // so the pointer has to be checked as well.
    std::unique_ptr<spkEffectWrapper> started(spkEffectWrapperData* data, F32 timeFactor = 1) {
        std::unique_ptr<spkEffectWrapper> wrapper(
            spkEffectWrapper::create(&mChoreographer, data, mManager, timeFactor));
        if (wrapper) {
            wrapper->prepTiming();
            mStarted = wrapper->start(0.0f);
        }
        return wrapper;
    }

    // The projectiles registered since the id was next: launched shots fly on by themselves,
    // so tests clear them away (checking where they started).
    static U32 clearProjectilesFrom(SimObjectId firstId, const Point3F& start) {
        U32 count = 0;
        // Walks the ids handed out since firstId, the next unused id being the open end. Going by
        // id rather than through a container means that deleting a shot does not disturb the loop.
        for (SimObjectId id = firstId; id < Sim::peekNextObjectId(); ++id) {
            if (auto* shot = dynamic_cast<spkProjectile*>(Sim::lookupObjectById(id))) {
                // No simulation time passes in these tests between launch and check, so a shot is
                // still exactly where it was launched.
                EXPECT_EQ(shot->currentPosition(), start);
                ++count;
                shot->deleteSelf();
            }
        }
        return count;
    }

    spkChoreographer mChoreographer;
    spkConstraintMgr* mManager = nullptr;
    GameConnection* mConnection = nullptr;
    // The result of the last start() made through started().
    bool mStarted = false;
};

} // namespace

// The fade the model gets is fadeFactor times the fade-in progress. In the second case 0.8 s of a
// 2 s fade-in gives 0.4, and 0.4 * 0.5 = 0.2. The other two cases have no fade-in, so the factor
// arrives unchanged even with a step of zero.
TEST_F(spkEffectObjectAdapterTest, TheModelFadesByItsFadeFactor) {
    const struct {
        const char* fields;
        F32 step;
        F32 fade;
    } cases[] = {
        {"fadeFactor = 0.5;", 0.0f, 0.5f},
        {"fadeFactor = 0.5; fadeInTime = 2; lifetime = 5;", 0.8f, 0.2f},
        {"fadeFactor = 1;", 0.0f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        spkEffectWrapperData* data = declare("spkModelData(FxAction) { category = \"test\"; }",
                                             std::string("posConstraint = \"spot\"; ") + c.fields);
        ASSERT_NE(data, nullptr);
        std::unique_ptr<spkEffectWrapper> wrapper = started(data);
        ASSERT_TRUE(mStarted);
        auto* adapter = dynamic_cast<spkEA_Model*>(wrapper.get());
        ASSERT_NE(adapter, nullptr);
        ASSERT_NE(adapter->model(), nullptr);
        wrapper->update(c.step);
        EXPECT_FLOAT_EQ(adapter->model()->fadeValue, c.fade);
        Point3F position;
        // Column 3 of the transform holds the translation, which must be the spot constraint's
        // position.
        adapter->model()->getTransform().getColumn(3, position);
        EXPECT_EQ(position, Point3F(10, 0, 0));
    }
}

TEST_F(spkEffectObjectAdapterTest, TheModelTakesRateAndPriorityAndGoesOnAsResidueOnlyInScope) {
    // The fixture does not create the residue manager, so the test stops here if there is none to
    // count in.
    ASSERT_NE(spkResidueMgr::instance(), nullptr);
    for (bool inScope : {true, false}) {
        SCOPED_TRACE(inScope ? "in scope" : "out of scope");
        spkEffectWrapperData* data =
            declare("spkModelData(FxAction) { category = \"test\"; }",
                    "posConstraint = \"spot\"; residueLifetime = 3; fadeOutTime = 1;"
                    "rateFactor = 3; propagateTimeFactor = true; sortPriority = 2;");
        ASSERT_NE(data, nullptr);
        std::unique_ptr<spkEffectWrapper> wrapper = started(data, 2.0f);
        auto* adapter = dynamic_cast<spkEA_Model*>(wrapper.get());
        ASSERT_NE(adapter, nullptr);
        // A SimObjectPtr turns null when its object is deleted. It therefore tells a model handed
        // on as residue from one destroyed, after the adapter has let go of both.
        SimObjectPtr<spkModel> model(adapter->model());
        ASSERT_TRUE(model);
        EXPECT_FLOAT_EQ(model->rateFactor(), 1.5f) << "3 over the time factor 2";
        EXPECT_EQ(model->sortPriority, 2);
        wrapper->setInScope(inScope);
        EXPECT_EQ(model->visible, inScope);
        // Counted just before finish(), so residue left from elsewhere does not upset the
        // comparison.
        const U32 before = spkResidueMgr::instance()->residueCount();
        wrapper->finish();
        EXPECT_EQ(adapter->model(), nullptr);
        EXPECT_EQ(bool(model), inScope);
        EXPECT_EQ(spkResidueMgr::instance()->residueCount(), before + (inScope ? 1 : 0));
        // In the in-scope pass the model lives on with the residue manager; it is removed here so
        // that it does not linger into the next pass.
        if (model) {
            model->deleteSelf();
        }
    }
}

TEST_F(spkEffectObjectAdapterTest, AModelDeletedElsewhereIsForgotten) {
    spkEffectWrapperData* data =
        declare("spkModelData(FxAction) { category = \"test\"; }", "posConstraint = \"spot\";");
    std::unique_ptr<spkEffectWrapper> wrapper = started(data);
    auto* adapter = dynamic_cast<spkEA_Model*>(wrapper.get());
    ASSERT_NE(adapter->model(), nullptr);
    // The adapter does not get told by the test: its own reference has to clear itself. The update
    // and finish that follow must then cope with having no model.
    adapter->model()->deleteSelf();
    EXPECT_EQ(adapter->model(), nullptr);
    wrapper->update(0.1f);
    EXPECT_EQ(adapter->model(), nullptr) << "nothing new is made";
    wrapper->finish();
}

// The intensity is scaleFactor times the fade. In the second case 1 s of a 2 s fade-in gives 0.5,
// and 2 * 0.5 = 1. Values above 1 reach the light uncut, as the first case shows.
TEST_F(spkEffectObjectAdapterTest, TheLightIntensityFollowsScaleAndFade) {
    const struct {
        const char* fields;
        F32 step;
        F32 intensity;
    } cases[] = {
        {"scaleFactor = 2;", 0.0f, 2.0f},
        {"scaleFactor = 2; fadeInTime = 2; lifetime = 5;", 1.0f, 1.0f},
        {"scaleFactor = 0.5;", 0.0f, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        spkEffectWrapperData* data = declare("spkLightData(FxAction) { color = \"1 1 1 1\"; }",
                                             std::string("posConstraint = \"spot\"; ") + c.fields);
        ASSERT_NE(data, nullptr);
        std::unique_ptr<spkEffectWrapper> wrapper = started(data);
        auto* adapter = dynamic_cast<spkEA_Light*>(wrapper.get());
        ASSERT_NE(adapter, nullptr);
        SimObjectPtr<spkLight> light(adapter->light());
        ASSERT_TRUE(light);
        wrapper->update(c.step);
        EXPECT_FLOAT_EQ(light->intensityFactor, c.intensity);
        // Leaving scope hides the light but keeps the object; it is finish() that deletes it.
        wrapper->setInScope(false);
        EXPECT_FALSE(light->visible);
        wrapper->finish();
        EXPECT_FALSE(light) << "deleted at release";
    }
}

// The elapsed time runs through 0.5, 3.5 and 4.5 s. The shape is handed the fade-in time at the
// start, is still not fading out at 3.5, and by 4.5 has been switched to fading out with the
// fade-out time of 0.5.
TEST_F(spkEffectObjectAdapterTest, TheStaticShapeNamesItsSourceAndFadesItself) {
    spkEffectWrapperData* data =
        declare("StaticShapeData(FxAction) { category = \"test\"; }",
                "posConstraint = \"spot\"; ghostIsConstraintSrc = true;"
                "effectName = \"Pillar\"; fadeInTime = 1; lifetime = 4; fadeOutTime = 0.5;");
    ASSERT_NE(data, nullptr);
    std::unique_ptr<spkEffectWrapper> wrapper = started(data);
    ASSERT_TRUE(mStarted);
    auto* adapter = dynamic_cast<spkEA_StaticShape*>(wrapper.get());
    ASSERT_NE(adapter, nullptr);
    SimObjectPtr<spkStaticShape> shape(adapter->shape());
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->constraintSource().choreographerId(), mChoreographer.choreographerId());
    EXPECT_STREQ(shape->constraintSource().name(), "Pillar");
    EXPECT_FALSE(shape->isFadeOut()) << "fading in";
    EXPECT_FLOAT_EQ(shape->fadeTime(), 1.0f);
    wrapper->update(0.5f);
    // Halfway through the 1 s fade-in a fading wrapper would report 0.5. It stays at 1 because the
    // shape does the fading, and both doing it would fade the shape twice.
    EXPECT_FLOAT_EQ(wrapper->fadeValue(), 1.0f) << "the wrapper itself does not fade";
    wrapper->update(3.0f);
    EXPECT_FALSE(shape->isFadeOut());
    wrapper->update(1.0f);
    EXPECT_TRUE(shape->isFadeOut()) << "past the fade-out start";
    EXPECT_FLOAT_EQ(shape->fadeTime(), 0.5f);
    wrapper->setInScope(false);
    EXPECT_FALSE(shape->visible);
    wrapper->finish();
    EXPECT_FALSE(shape);
}

TEST_F(spkEffectObjectAdapterTest, TheMooringRunsOnTheSideItsNetworkingNames) {
    const struct {
        const char* networking;
        bool server;
        bool client;
    } cases[] = {{"8", false, true}, {"2", true, false}, {"1", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.networking);
        spkEffectWrapperData* data =
            declare(std::string("spkMooringData(FxAction) { networking = ") + c.networking + "; }",
                    "posConstraint = \"spot\";");
        ASSERT_NE(data, nullptr);
        // The descriptor answers from the datablock alone, so the sides can be checked without
        // creating an effect.
        EXPECT_EQ(data->adapterDesc->runsOnServer(data), c.server);
        EXPECT_EQ(data->adapterDesc->runsOnClient(data), c.client);
    }
    spkEffectWrapperData* data =
        declare("spkMooringData(FxAction) { networking = 2; }",
                "posConstraint = \"spot\"; ghostIsConstraintSrc = true; effectName = \"Post\";");
    std::unique_ptr<spkEffectWrapper> wrapper = started(data);
    auto* adapter = dynamic_cast<spkEA_Mooring*>(wrapper.get());
    ASSERT_NE(adapter, nullptr);
    // Watched through a SimObjectPtr because, unlike the light and the static shape, the mooring
    // outlives finish() and goes when the wrapper is destroyed.
    SimObjectPtr<spkMooring> mooring(adapter->mooring());
    ASSERT_TRUE(mooring);
    EXPECT_STREQ(mooring->constraintSource().name(), "Post");
    Point3F position;
    mooring->getTransform().getColumn(3, position);
    EXPECT_EQ(position, Point3F(10, 0, 0));
    wrapper->finish();
    EXPECT_TRUE(mooring) << "kept until the effect is deleted";
    wrapper.reset();
    EXPECT_FALSE(mooring);
}

TEST_F(spkEffectObjectAdapterTest, AProjectileFliesTowardTheAimOnlyWhenInScope) {
    spkEffectWrapperData* data = declare("ProjectileData(FxAction) { muzzleVelocity = 10; }",
                                         "posConstraint = \"spot\"; posConstraint2 = \"goal\";");
    ASSERT_NE(data, nullptr);
    // Taken before the effect starts, so that a projectile registered during start() falls into
    // the range searched below.
    const SimObjectId firstId = Sim::peekNextObjectId();
    std::unique_ptr<spkEffectWrapper> wrapper = started(data);
    ASSERT_TRUE(mStarted);
    // Launching is the whole effect, so it is done as soon as it has started, and the adapter no
    // longer holds the projectile.
    EXPECT_TRUE(wrapper->isDone());
    auto* adapter = dynamic_cast<spkEA_Projectile*>(wrapper.get());
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(adapter->pendingProjectile(), nullptr);
    EXPECT_EQ(clearProjectilesFrom(firstId, Point3F(10, 0, 0)), 1u) << "launched";

    // The launch itself: from the position toward the aim at the muzzle speed, owned by the
    // choreographer.
    auto* projectileData = dynamic_cast<ProjectileData*>(Sim::lookupObject("FxAction"));
    SimObjectPtr<spkProjectile> shot(new spkProjectile);
    shot->setDataBlock(projectileData);
    // Called directly on a projectile the test keeps hold of, since the one launched by the
    // adapter is already deleted. The direction (0, 0.6, 0.8) times the muzzle velocity 10 gives
    // (0, 6, 8).
    ASSERT_TRUE(spkLaunchProjectile(wrapper.get(), shot, projectileData, "no launch"));
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->currentPosition(), Point3F(10, 0, 0));
    const Point3F velocity = shot->getVelocity();
    EXPECT_NEAR(velocity.x, 0.0f, 1e-5f);
    EXPECT_NEAR(velocity.y, 6.0f, 1e-5f);
    EXPECT_NEAR(velocity.z, 8.0f, 1e-5f);
    // The owner is stored as a dynamic field, so the id is compared as text.
    EXPECT_STREQ(shot->getFieldByName(internString("spkOwner"), nullptr),
                 std::to_string(mChoreographer.getId()).c_str());
    // The shot goes before the next declare() deletes its datablock.
    shot->deleteSelf();

    spkEffectWrapperData* nowhere =
        declare("ProjectileData(FxAction) { muzzleVelocity = 10; }", "posConstraint2 = \"goal\";");
    // With no posConstraint there is no place to launch from. The effect still counts as done, but
    // the adapter keeps the projectile, which has not been registered.
    std::unique_ptr<spkEffectWrapper> unseen = started(nowhere);
    auto* unseenAdapter = dynamic_cast<spkEA_Projectile*>(unseen.get());
    EXPECT_TRUE(unseen->isDone());
    ASSERT_NE(unseenAdapter->pendingProjectile(), nullptr);
    EXPECT_FALSE(unseenAdapter->pendingProjectile()->isProperlyAdded());
    unseen->finish(); // the unlaunched projectile is deleted, not leaked
    EXPECT_EQ(unseenAdapter->pendingProjectile(), nullptr);
}

TEST_F(spkEffectObjectAdapterTest, TheMachineGunFiresOnItsScheduleAndSkipsWhatIsOutOfScope) {
    // Declared apart from declare(), which replaces FxAction and FxTest but leaves FxShot to
    // TearDown.
    run("datablock ProjectileData(FxShot) { muzzleVelocity = 10; };");
    spkEffectWrapperData* data =
        declare("spkMachineGunData(FxAction) { projectile = FxShot; roundsPerMinute = 120; }",
                "posConstraint = \"spot\"; posConstraint2 = \"goal\"; lifetime = 10;");
    ASSERT_NE(data, nullptr);
    const SimObjectId firstId = Sim::peekNextObjectId();
    std::unique_ptr<spkEffectWrapper> wrapper = started(data);
    ASSERT_TRUE(mStarted);
    auto* gun = dynamic_cast<spkEA_MachineGun*>(wrapper.get());
    ASSERT_NE(gun, nullptr);
    // 120 rounds a minute is one in 60 / 120 = 0.5 s.
    EXPECT_FLOAT_EQ(gun->shotInterval(), 0.5f);
    const struct {
        F32 dt;
        U32 shots;
    } steps[] = {{1.0f, 1}, {1.0f, 3}, {0.5f, 4}, {0.0f, 4}};
    for (const auto& step : steps) {
        wrapper->update(step.dt);
        EXPECT_EQ(gun->shotsFired(), step.shots) << "at " << wrapper->elapsed();
    }
    EXPECT_EQ(clearProjectilesFrom(firstId, Point3F(10, 0, 0)), 4u) << "every shot flew";

    // A rate far beyond what updates can follow stays bounded and on schedule.
    spkEffectWrapperData* frantic =
        declare("spkMachineGunData(FxAction) { roundsPerMinute = 600000000; }", "lifetime = 10;");
    std::unique_ptr<spkEffectWrapper> fast = started(frantic);
    auto* fastGun = dynamic_cast<spkEA_MachineGun*>(fast.get());
    fast->update(1.0f);
    // 600000000 rounds a minute is 1e7 in the one second stepped. An F32 still holds whole numbers
    // of this size exactly, so the tolerance of 2 shots means what it says. No projectile or
    // position is named, so it is the count that is tested.
    EXPECT_NEAR(F32(fastGun->shotsFired()), 1e7f, 2.0f);

    spkEffectWrapperData* defaulted =
        declare("spkMachineGunData(FxAction) { roundsPerMinute = 0; }", "lifetime = 1;");
    std::unique_ptr<spkEffectWrapper> slow = started(defaulted);
    // A rate of 0 cannot be turned into an interval; the gun falls back to 0.2 s, as at 300 rounds
    // a minute.
    EXPECT_FLOAT_EQ(dynamic_cast<spkEA_MachineGun*>(slow.get())->shotInterval(), 0.2f);
}

TEST_F(spkEffectObjectAdapterTest, TheModelLendsItsShapeAndBoxToConstraintsOnTheEffect) {
    WorkingFolder working;
    // The fixture has no resource manager, so this test makes its own. The .dts loader must be set
    // before the shape is loaded by preloadResources below.
    ResManager::create(false);
    ResManager::get()->setCreateFunction(".dts", constructTSShape);
    working.folder().write("fx/figure.dts",
                           ShapeFiles::buildShapeFile(ShapeFiles::skeletonShape()));
    ResManager::get()->addFile("fx/figure.dts");
    spkEffectWrapperData* data = declare(
        "spkModelData(FxAction) { shapeFile = \"fx/figure.dts\"; }", "posConstraint = \"spot\";");
    ASSERT_NE(data, nullptr);
    auto* modelData = dynamic_cast<spkModelData*>(data->effect);
    char error[256] = {};
    ASSERT_TRUE(modelData->preloadResources(false, error, sizeof(error))) << error;
    {
        // The inner block destroys the wrapper before the datablocks and the resource manager go.
        std::unique_ptr<spkEffectWrapper> wrapper = started(data);
        auto* adapter = dynamic_cast<spkEA_Model*>(wrapper.get());
        ASSERT_NE(adapter, nullptr);
        ASSERT_NE(adapter->model(), nullptr);
        EXPECT_NE(wrapper->effectShape(), nullptr);
        EXPECT_EQ(wrapper->effectShape(), modelData->shape());
        EXPECT_NE(wrapper->effectShapeInstance(), nullptr);
        EXPECT_EQ(wrapper->effectShapeInstance(), adapter->model()->shapeInstance());
        Point3F centre;
        wrapper->boxCenter(centre);
        EXPECT_EQ(centre, adapter->model()->getWorldBox().center());
        // Guards the check above: if the figure's box were centred on its origin, returning the
        // plain position would pass too.
        EXPECT_NE(centre, wrapper->lastPosition()) << "the box's centre, not the placement";
        wrapper->finish();
        EXPECT_EQ(wrapper->effectShapeInstance(), nullptr);
    }
    // The datablock uses the loaded shape, so it is deleted while the resource manager still
    // exists.
    run("FxTest.delete(); FxAction.delete();");
    ResManager::destroy();
}
