// The effect objects on shapes written into a working folder: the mooring's networking modes,
// ghost update and constraint source waiting for its choreographer; the static shape's
// sequence, scene ambient and source record; the projectile set up from code; the light's
// submitted description; the model's sequence start, rate, material flags, detail lists and
// ray test, and the client-only objects refused without a server connection.
#include "spk/sparkwork.h"
#include "spk/spkActionData.h"
#include "spk/spkChoreographer.h"
#include "spk/spkChoreographerData.h"
#include "spk/spkConstraint.h"
#include "spk/spkConstraintSpec.h"
#include "spk/spkLight.h"
#include "spk/spkModel.h"
#include "spk/spkMooring.h"
#include "spk/spkProjectile.h"
#include "spk/spkStaticShape.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "core/resManager.h"
#include "game/gameConnection.h"
#include "math/mQuat.h"
#include "sceneGraph/lightManager.h"
#include "sim/netConnection.h"
#include "sim/rayHitInfo.h"
#include "content/shapeFiles.h"
#include "support/scriptRun.h"
#include "support/workingFolder.h"
#include "ts/tsMaterialList.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Packs the parts of the object that mask selects, with no connection, and returns the bytes used.
// The bit count is rounded up, so 13 bits give (13 + 7) / 8 = 2 bytes; the zeroed buffer keeps the
// spare bits of the last byte at 0.
std::string packedObjectUpdate(NetObject& object, U32 mask) {
    U8 packet[BitStream::PacketSizeBytes] = {};
    BitStream stream(packet, sizeof(packet));
    object.packUpdate(nullptr, mask, &stream);
    return std::string(reinterpret_cast<const char*>(packet), (stream.getBitPosition() + 7) / 8);
}

// The counterpart of packedObjectUpdate: feeds its bytes to a ghost. The stream needs a writable
// buffer, hence the copy. A read past the end, as when pack and unpack disagree on the layout,
// shows as a stream error.
void readObjectUpdate(NetObject& ghost, const std::string& bytes) {
    std::string copy = bytes;
    BitStream stream(copy.data(), U32(copy.size()));
    // The packet error is shared by all connections, so one left from earlier is cleared before
    // reading.
    NetConnection::clearPacketError();
    ghost.unpackUpdate(nullptr, &stream);
    EXPECT_FALSE(stream.hasError());
}

Matrix44F placed(const Point3F& position, F32 turnAboutZ) {
    Matrix44F transform;
    AngleAxis4F(Point3F(0, 0, 1), turnAboutZ).toMatrix(transform);
    // The position goes in after the rotation, so that filling the matrix does not overwrite it.
    transform.setColumn(3, position);
    return transform;
}

// Columns 0 to 2 are the object's axes and column 3 its position.
Point3F column(const Matrix44F& m, U32 index) {
    Point3F axis;
    m.getColumn(index, axis);
    return axis;
}

// The skeleton with extra details named as given, in order after its own.
ShapeFiles::ShapeDescription skeletonWithDetails(const std::vector<std::string>& names) {
    ShapeFiles::ShapeDescription shape = ShapeFiles::skeletonShape();
    for (const std::string& name : names) {
        // A detail refers to its name by index, so the name is added to the shape first. With the
        // skeleton's own detail at index 0, names[i] becomes detail i + 1.
        shape.details.push_back(ShapeFiles::detail(ShapeFiles::addName(shape, name), 0, 0, 1));
    }
    return shape;
}

// Each test gets a fresh resource manager serving shape files from a working folder, and a
// registered server connection for the client-only objects. declare() makes and preloads a
// datablock under the fixed name FxBlock, and clientChoreographer() with boundSource() sets up and
// inspects the binding of a ghosted constraint source.
class spkEffectObjectTest : public testing::Test {
protected:
    void SetUp() override {
        // The manager and its .dts loader come first, because writeShape registers its files with
        // them.
        ResManager::create(false);
        ResManager::get()->setCreateFunction(".dts", constructTSShape);
        writeShape("fx/skeleton.dts", ShapeFiles::skeletonShape());
        writeShape("fx/cube.dts", ShapeFiles::cubeShape());
        mConnection = new GameConnection;
        mConnection->setConnectionFlag(NetConnection::ConnectionToServer, true);
        ASSERT_TRUE(mConnection->addToSim());
        NetConnection::setConnectionToServer(mConnection);
    }
    void TearDown() override {
        // Cleared first, so that nothing finds the connection through the global while it is being
        // deleted.
        NetConnection::setConnectionToServer(nullptr);
        mConnection->deleteSelf(); // the client objects in its group go with it
        // The choreographer goes before its datablock. A name the test did not use is passed over.
        // The resource manager is destroyed last, after the datablocks that hold shapes from it.
        for (const char* name : {"FxChoreo", "FxChoreoData", "FxShot", "FxBlock", "FxProp"}) {
            if (SimObject* object = Sim::lookupObject(name)) {
                object->deleteSelf();
            }
        }
        ResManager::destroy();
    }

    // Writing the file is not enough: addFile makes the path known to the resource manager, which
    // was created before the file existed.
    void writeShape(const std::string& path, const ShapeFiles::ShapeDescription& shape) {
        mWorking.folder().write(path, ShapeFiles::buildShapeFile(shape));
        ResManager::get()->addFile(path.c_str());
    }

    // Declares FxBlock from the class and body, then preloads it for the server or the client
    // side. A missing block gives null and a failed test; a block that fails to preload is still
    // returned, with the failure recorded. Since the name is fixed, loops delete the block at the
    // end of a pass before declaring the next.
    template <typename Data>
    Data* declare(const std::string& className, const std::string& body, bool server = true) {
        run("datablock " + className + "(FxBlock) { category = \"test\"; " + body + " };");
        Data* block = dynamic_cast<Data*>(Sim::lookupObject("FxBlock"));
        char error[256] = "";
        EXPECT_TRUE(block && block->preloadResources(server, error, sizeof(error))) << error;
        return block;
    }

    // A model as its adapter makes it: the datablock given, then registered.
    spkModel* addModel(spkModelData* data) {
        spkModel* model = new spkModel;
        EXPECT_TRUE(model->onNewDataBlock(data));
        // An object that failed to register does not belong to the simulation, so it is deleted
        // directly and the caller gets null.
        if (!model->addToSim()) {
            delete model;
            return nullptr;
        }
        return model;
    }

    // A client choreographer registered under the server copy's id, whose effects use the
    // named ghost source ("#ghost.<name>").
    spkChoreographer* clientChoreographer(spkChoreographer& ghost, const char* source) {
        // Builds both halves of a choreographer: the server copy through script, and the caller's
        // ghost, filled from a full update of that copy. The server copy is left to TearDown; the
        // ghost stays with the caller.
        run("datablock spkChoreographerData(FxChoreoData) { category = \"test\"; };"
            "new spkChoreographer(FxChoreo) { dataBlock = FxChoreoData; };");
        auto* server = dynamic_cast<spkChoreographer*>(Sim::lookupObject("FxChoreo"));
        EXPECT_NE(server, nullptr);
        ghost.setNetFlags(NetObject::IsGhost);
        ghost.setDataBlock(server->choreographerData());
        // The full mask makes the update carry the id, under which effects later look for the
        // ghost.
        readObjectUpdate(ghost, packedObjectUpdate(*server, ~0u));
        spkConstraintSpec definition;
        definition.parse(("#ghost." + std::string(source)).c_str(), false, true);
        // The definition must be in the manager before setupConstraints runs, and the same spec is
        // kept so that boundSource can look the constraint up again.
        ghost.constraintManager().initConstraintDefs({definition}, false);
        ghost.setupConstraints();
        mSourceSpec = definition;
        return server;
    }
    // Gives the object bound to the ghost source, or null while nothing is bound. It relies on
    // mSourceSpec, so clientChoreographer must have run first.
    SceneObject* boundSource(spkChoreographer& ghost) {
        spkConstraintMgr& manager = ghost.constraintManager();
        spkConstraint* constraint = manager.getConstraint(manager.getConstraintId(mSourceSpec));
        return constraint ? constraint->getSceneObject() : nullptr;
    }

    WorkingFolder mWorking;
    GameConnection* mConnection = nullptr;
    spkConstraintSpec mSourceSpec;
};

} // namespace

// ---- spkMooring ---------------------------------------------------------------------------

TEST_F(spkEffectObjectTest, AMooringIsSharedAsItsNetworkingModeSays) {
    struct Case {
        U32 networking;
        U32 flags;
    };
    const Case cases[] = {
        {spkEffectDefs::SERVER_ONLY, 0},
        {spkEffectDefs::SCOPE_ALWAYS, NetObject::ScopeAlways | NetObject::Ghostable},
        {spkEffectDefs::GHOSTABLE, NetObject::Ghostable},
        {spkEffectDefs::CLIENT_ONLY, NetObject::IsGhost},
        {spkEffectDefs::SERVER_AND_CLIENT, NetObject::IsGhost},
        {spkEffectDefs::SCOPE_ALWAYS | spkEffectDefs::GHOSTABLE,
         NetObject::ScopeAlways | NetObject::Ghostable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.networking);
        spkMooring mooring(c.networking, 0, nullptr);
        // Just the low nine flag bits are compared; the object may set others above them.
        EXPECT_EQ(mooring.netFlags() & 0x1FF, c.flags);
    }
    // The default constructor, which the ghosts in the tests below use, sets flags of its own
    // instead of going by a networking mode.
    spkMooring ghost;
    EXPECT_EQ(ghost.netFlags() & 0x1FF, 0x144u);
    EXPECT_TRUE(ghost.isNonCacheable());
}

TEST_F(spkEffectObjectTest, AMooringGhostFollowsThePositionOrTheWholeTransform) {
    for (const char* trackPosOnly : {"0", "1"}) {
        SCOPED_TRACE(trackPosOnly);
        auto* data = declare<spkMooringData>("spkMooringData",
                                             std::string("trackPosOnly = ") + trackPosOnly + ";");
        ASSERT_NE(data, nullptr);
        spkMooring server(spkEffectDefs::SCOPE_ALWAYS, 0, nullptr);
        ASSERT_TRUE(server.setDataBlock(data));
        ASSERT_TRUE(server.addToSim());
        // Registration and the datablock may leave bits set; clearing them shows that the move
        // alone marks TransformMask and nothing else.
        server.clearDirtyBits(~0u);
        server.setTransform(placed(Point3F(4, 5, 6), 1.0f));
        EXPECT_EQ(server.dirtyMask(), U32(spkMooring::TransformMask));

        spkMooring ghost;
        ghost.setNetFlags(NetObject::IsGhost);
        ASSERT_TRUE(ghost.setDataBlock(data));
        readObjectUpdate(ghost, packedObjectUpdate(server, spkMooring::TransformMask));
        EXPECT_EQ(ghost.getPosition(), Point3F(4, 5, 6));
        // The turn shows in the x axis: after 1 radian about z its y part has the size sin 1,
        // about 0.84, while an unturned ghost keeps (1, 0, 0).
        const Point3F xAxis = column(ghost.getTransform(), 0);
        if (data->trackPosOnly) {
            EXPECT_EQ(xAxis, Point3F(1, 0, 0)) << "the turn stays on the server";
        } else {
            const Point3F turned = column(server.getTransform(), 0);
            // Makes sure that the server copy did turn, as otherwise an unturned ghost would match
            // it too.
            ASSERT_GT(std::fabs(turned.y), 0.5f);
            EXPECT_NEAR((xAxis - turned).length(), 0.0f, 1e-4f);
            // The render transform has to follow at once, without waiting for a frame.
            EXPECT_NEAR((column(ghost.getRenderTransform(), 0) - turned).length(), 0.0f, 1e-4f);
        }
        // The server copy is a local, so it must leave the simulation before it goes out of scope.
        // Deleting the datablock frees its name for the next pass.
        server.removeFromSim();
        data->deleteSelf();
    }
}

// The record comes with the ghost's first update; the ghost binds itself once its client
// choreographer exists, and only then.
TEST_F(spkEffectObjectTest, AGhostedSourceWaitsFrameByFrameForItsChoreographer) {
    auto* data = declare<spkMooringData>("spkMooringData", "");
    ASSERT_NE(data, nullptr);
    spkChoreographer client;
    spkChoreographer* server = clientChoreographer(client, "anchor");
    ASSERT_NE(server, nullptr);
    const U32 id = server->choreographerId();
    ASSERT_NE(id, 0u);

    // The id one above the server's belongs to no choreographer here, so the ghost has nothing to
    // bind to and must stay pending over several frames without giving up.
    spkMooring mooring(spkEffectDefs::SCOPE_ALWAYS, id + 1, internString("anchor"));
    ASSERT_TRUE(mooring.setDataBlock(data));
    spkMooring ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    ASSERT_TRUE(ghost.setDataBlock(data));
    readObjectUpdate(ghost, packedObjectUpdate(mooring, GameBase::InitialUpdateMask));
    EXPECT_TRUE(ghost.constraintSource().isPending());
    for (U32 frame = 0; frame < 3; ++frame) {
        ghost.advanceFrame(0.032f);
    }
    EXPECT_TRUE(ghost.constraintSource().isPending()) << "no choreographer has that id";
    EXPECT_EQ(boundSource(client), nullptr);

    // The same again with the right id: the first frame after the update finds the client
    // choreographer, ends the wait and binds the ghost, not the server's mooring.
    spkMooring second(spkEffectDefs::SCOPE_ALWAYS, id, internString("anchor"));
    ASSERT_TRUE(second.setDataBlock(data));
    spkMooring secondGhost;
    secondGhost.setNetFlags(NetObject::IsGhost);
    ASSERT_TRUE(secondGhost.setDataBlock(data));
    readObjectUpdate(secondGhost, packedObjectUpdate(second, GameBase::InitialUpdateMask));
    secondGhost.advanceFrame(0.032f);
    EXPECT_FALSE(secondGhost.constraintSource().isPending());
    EXPECT_EQ(boundSource(client), &secondGhost);

    // Later updates carry no record; neither does one without a name.
    spkMooring unnamed(spkEffectDefs::SCOPE_ALWAYS, id, nullptr);
    ASSERT_TRUE(unnamed.setDataBlock(data));
    spkMooring unnamedGhost;
    unnamedGhost.setNetFlags(NetObject::IsGhost);
    ASSERT_TRUE(unnamedGhost.setDataBlock(data));
    readObjectUpdate(unnamedGhost, packedObjectUpdate(unnamed, GameBase::InitialUpdateMask));
    EXPECT_FALSE(unnamedGhost.constraintSource().isPending());
    // Packed from the mooring that does have a name, but with an empty mask, so it is the mask
    // that keeps the record out this time.
    readObjectUpdate(unnamedGhost, packedObjectUpdate(second, 0));
    EXPECT_FALSE(unnamedGhost.constraintSource().isPending());
}

// onNewDataBlock checks the type of the datablock and refuses one that is not for moorings.
TEST_F(spkEffectObjectTest, AMooringRefusesAnotherDatablock) {
    auto* data = declare<spkDamageData>("spkDamageData", "");
    ASSERT_NE(data, nullptr);
    spkMooring mooring(spkEffectDefs::SCOPE_ALWAYS, 0, nullptr);
    EXPECT_FALSE(mooring.onNewDataBlock(data));
}

// ---- spkStaticShape -----------------------------------------------------------------------

// A ghost plays its effect datablock's sequence; the server plays the one a plain static
// shape datablock names in a dynamic field.
TEST_F(spkEffectObjectTest, AStaticShapePlaysTheSequenceItsSideReads) {
    struct Case {
        const char* className;
        bool ghost;
        S32 sequence; // of the skeleton: 0 "run", 1 "wave"
    };
    const Case cases[] = {
        {"spkStaticShapeData", true, 1},
        {"spkStaticShapeData", false, -1},
        {"StaticShapeData", false, 1},
        {"StaticShapeData", true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.className << (c.ghost ? " ghost" : " server"));
        // Fetched as StaticShapeData, which serves both classes in the table.
        auto* data = declare<StaticShapeData>(
            c.className, "shapeFile = \"fx/skeleton.dts\"; sequence = \"wave\";");
        ASSERT_NE(data, nullptr);
        spkStaticShape shape;
        if (c.ghost) {
            shape.setNetFlags(NetObject::IsGhost);
        }
        ASSERT_TRUE(shape.setDataBlock(data));
        // Called directly because the shape is not registered here; the instance and its thread
        // must exist from this call alone.
        ASSERT_TRUE(shape.onNewDataBlock(data));
        ASSERT_NE(shape.getShapeInstance(), nullptr);
        // Here -1 means that script thread 0 has no sequence, which is the result when the
        // sequence is named in the place meant for the other side.
        EXPECT_EQ(shape.scriptThread(0).sequence, c.sequence);
        data->deleteSelf();
    }
}

TEST_F(spkEffectObjectTest, AStaticShapeCanIgnoreOrReplaceTheSceneAmbient) {
    auto* data = declare<spkStaticShapeData>(
        "spkStaticShapeData", "shapeFile = \"fx/cube.dts\"; customSceneAmbient = \"0.1 0.2 0.3\";");
    ASSERT_NE(data, nullptr);
    spkStaticShape shape;
    ASSERT_TRUE(shape.setDataBlock(data));
    ASSERT_TRUE(shape.onNewDataBlock(data));
    // Set after the shape took its datablock, so the shape has to read the flag at sampling time
    // and not keep a copy.
    data->useCustomSceneAmbient = true;
    // The 9s stand out against the custom colour, so they show whether the sample was written. The
    // custom ambient names three components and its alpha becomes 1.
    ColorF sample(9, 9, 9, 9);
    EXPECT_TRUE(shape.sampleSceneLighting(sample));
    EXPECT_EQ(sample.red, 0.1f);
    EXPECT_EQ(sample.blue, 0.3f);
    EXPECT_EQ(sample.alpha, 1.0f);
    // Ignoring wins over the custom colour, which is still switched on: the call returns false and
    // leaves the sample as it was.
    data->ignoreSceneAmbient = true;
    sample = ColorF(9, 9, 9, 9);
    EXPECT_FALSE(shape.sampleSceneLighting(sample));
    EXPECT_EQ(sample.red, 9.0f);
}

TEST_F(spkEffectObjectTest, AStaticShapeGhostRegistersAsItsChoreographersSource) {
    auto* data = declare<spkStaticShapeData>("spkStaticShapeData", "shapeFile = \"fx/cube.dts\";");
    ASSERT_NE(data, nullptr);
    spkChoreographer client;
    spkChoreographer* server = clientChoreographer(client, "pillar");
    ASSERT_NE(server, nullptr);
    spkStaticShape shape;
    // The record is set before registration with the server's real id, then travels in the full
    // update. As with the mooring, the ghost holds it as pending and binds on its first frame.
    shape.setConstraintSource(server->choreographerId(), internString("pillar"));
    ASSERT_TRUE(shape.setDataBlock(data));
    ASSERT_TRUE(shape.addToSim());
    spkStaticShape ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    ASSERT_TRUE(ghost.setDataBlock(data));
    readObjectUpdate(ghost, packedObjectUpdate(shape, ~0u));
    EXPECT_TRUE(ghost.constraintSource().isPending());
    ghost.advanceFrame(0.032f);
    EXPECT_EQ(boundSource(client), &ghost);
    shape.removeFromSim();
}

// ---- spkProjectile ------------------------------------------------------------------------

TEST_F(spkEffectObjectTest, AProjectileStartsWhereItsEffectPutsIt) {
    run("datablock ProjectileData(FxShot) { category = \"test\"; };");
    auto* data = dynamic_cast<ProjectileData*>(Sim::lookupObject("FxShot"));
    ASSERT_NE(data, nullptr);
    spkProjectile projectile;
    ASSERT_TRUE(projectile.setDataBlock(data));
    // With no source object, the source id is -1 and the slot 0. Position and velocity are set
    // before registration, and the check after addToSim shows that registering does not reset the
    // position.
    projectile.init(Point3F(1, 2, 3), Point3F(0, 10, 0), nullptr);
    EXPECT_EQ(projectile.currentPosition(), Point3F(1, 2, 3));
    EXPECT_EQ(projectile.getVelocity(), Point3F(0, 10, 0));
    EXPECT_EQ(projectile.sourceObjectId(), -1);
    EXPECT_EQ(projectile.sourceSlot(), 0);
    ASSERT_TRUE(projectile.addToSim());
    EXPECT_EQ(projectile.currentPosition(), Point3F(1, 2, 3));
    projectile.removeFromSim();
}

// ---- spkLight -----------------------------------------------------------------------------

TEST_F(spkEffectObjectTest, ALightDimsBelowFullIntensityAndTurnsAimedKinds) {
    // The colour is scaled by the intensity, capped at 1: 0.5 halves it and 2 leaves it at 1.
    // Alpha and the ambient colour are scaled in the same way.
    struct Case {
        const char* type;
        F32 intensity;
        F32 colour;
        bool aimed; // the datablock's direction 0 1 0 turns with the object
    };
    const Case cases[] = {
        {"Point", 0.5f, 0.5f, false},       {"Point", 2.0f, 1.0f, false},
        {"Spot", 1.0f, 1.0f, true},         {"Vector", 0.25f, 0.25f, true},
        {"KVStaticSpot", 1.0f, 1.0f, true}, {"KVStaticPoint", 1.0f, 1.0f, false},
    };
    // One manager serves all the cases, so each pass takes its light out again before it ends.
    LightManager manager;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.intensity);
        auto* data = declare<spkLightData>("spkLightData",
                                           std::string("type = ") + c.type +
                                               "; color = \"1 1 1 1\"; ambientColor = \"1 1 1 1\";"
                                               "direction = \"0 1 0\"; radius = 5;");
        ASSERT_NE(data, nullptr);
        spkLight* light = new spkLight;
        ASSERT_TRUE(light->onNewDataBlock(data));
        ASSERT_TRUE(light->addToSim());
        EXPECT_TRUE(Sim::lightSet()->isMember(light));
        // A quarter turn about z, which puts the object's y axis along the x axis. Lights are
        // placed by the render transform, so it is applied as well.
        light->setTransform(placed(Point3F(7, 8, 9), 1.5707964f));
        light->applyRenderTransform(light->getTransform());
        light->intensityFactor = c.intensity;
        ::Vector<LightDescription*> submitted;
        light->registerLights(&manager, true);
        manager.getLights(submitted);
        EXPECT_TRUE(submitted.empty()) << "nothing while the scene is lit";
        light->registerLights(&manager, false);
        manager.getLights(submitted);
        ASSERT_EQ(submitted.size(), 1u);
        const LightDescription& sent = *submitted[0];
        EXPECT_EQ(sent.position, Point3F(7, 8, 9));
        EXPECT_FLOAT_EQ(sent.color.red, c.colour);
        EXPECT_FLOAT_EQ(sent.color.alpha, c.colour);
        EXPECT_FLOAT_EQ(sent.ambientColor.green, c.colour);
        EXPECT_EQ(sent.radius, 5.0f);
        // Column 1 is where the datablock's direction 0 1 0 ends up after the turn. The kinds that
        // are not aimed keep the direction as declared.
        const Point3F direction =
            c.aimed ? column(light->getRenderTransform(), 1) : Point3F(0, 1, 0);
        // Makes sure that the turn took effect; without it the two directions would be equal and
        // the check below could not tell the kinds apart.
        EXPECT_GT(std::fabs(column(light->getRenderTransform(), 1).x), 0.99f);
        EXPECT_NEAR((sent.direction - direction).length(), 0.0f, 1e-5f);
        EXPECT_EQ(data->light.color.red, 1.0f) << "the datablock keeps its colour";
        // Removed so that an empty list after the next call means that the hidden light submitted
        // nothing, not that the manager was already holding it.
        manager.removeLight(submitted[0]);
        light->visible = false;
        light->registerLights(&manager, false);
        manager.getLights(submitted);
        EXPECT_TRUE(submitted.empty()) << "nothing while hidden";
        light->deleteSelf();
        data->deleteSelf();
    }
}

TEST_F(spkEffectObjectTest, ClientOnlyObjectsNeedAServerConnection) {
    // Preloaded for the client side, hence the false. Taking the datablock works without a
    // connection; it is registering the object that fails.
    auto* lightData = declare<spkLightData>("spkLightData", "", false);
    ASSERT_NE(lightData, nullptr);
    NetConnection::setConnectionToServer(nullptr);
    spkLight light;
    ASSERT_TRUE(light.onNewDataBlock(lightData));
    EXPECT_FALSE(light.addToSim());
    lightData->deleteSelf();
    auto* modelData = declare<spkModelData>("spkModelData", "", false);
    ASSERT_NE(modelData, nullptr);
    spkModel model;
    ASSERT_TRUE(model.onNewDataBlock(modelData));
    EXPECT_FALSE(model.addToSim());
    // A model refuses a light's datablock. The new one is never registered, so a plain delete
    // disposes of it.
    EXPECT_FALSE(model.onNewDataBlock(lightData = new spkLightData));
    delete lightData;
}

// ---- spkModel -----------------------------------------------------------------------------

TEST_F(spkEffectObjectTest, AModelStartsItsSequenceAtAnOffsetInsideIt) {
    // The offset counts if it lies from 0 up to, but not including, the end of the sequence. For
    // the one-second "run", 0.25 is kept while 1.0 and 2.0 start at 0, and so does the negative
    // offset on "wave".
    struct Case {
        const char* sequence;
        F32 offset;
        F32 position;
        bool visibility;
    };
    const Case cases[] = {
        {"run", 0.25f, 0.25f, true}, // one second long; it animates the flag's visibility
        {"run", 2.0f, 0.0f, true},    {"run", 1.0f, 0.0f, true},
        {"wave", -0.5f, 0.0f, false}, {"wave", 0.5f, 0.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sequence << " " << c.offset);
        auto* data = declare<spkModelData>(
            "spkModelData",
            std::string("shapeFile = \"fx/skeleton.dts\"; sequence = \"") + c.sequence +
                "\"; sequenceRate = 1.5; sequenceOffset = " + std::to_string(c.offset) + ";",
            false);
        ASSERT_NE(data, nullptr);
        spkModel* model = addModel(data);
        ASSERT_NE(model, nullptr);
        TSShapeInstance* instance = model->shapeInstance();
        ASSERT_NE(instance, nullptr);
        ASSERT_NE(model->animThread(), nullptr);
        EXPECT_NEAR(instance->threadPosition(model->animThread()), c.position, 1e-5f);
        EXPECT_FLOAT_EQ(instance->threadRate(model->animThread()), 1.5f);
        EXPECT_EQ(model->sequenceAnimatesVisibility(), c.visibility);
        // The factor multiplies the datablock's rate: 1.5 * 2 = 3. The running thread takes the
        // new rate at once.
        model->setRateFactor(2.0f);
        EXPECT_FLOAT_EQ(instance->threadRate(model->animThread()), 3.0f);
        model->deleteSelf();
        data->deleteSelf();
    }
}

// Two ways to lack something: a sequence name that the shape does not have leaves the model
// without a thread, and no shape at all leaves it without an instance. Both still register.
TEST_F(spkEffectObjectTest, AModelWithoutShapeOrSequenceStillAppears) {
    auto* data = declare<spkModelData>(
        "spkModelData", "shapeFile = \"fx/skeleton.dts\"; sequence = \"dance\";", false);
    ASSERT_NE(data, nullptr);
    spkModel* model = addModel(data);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->animThread(), nullptr);
    EXPECT_TRUE(mConnection->isMember(model)) << "it goes with the server connection";
    model->deleteSelf();
    data->deleteSelf();

    data = declare<spkModelData>("spkModelData", "", false);
    model = addModel(data);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->shapeInstance(), nullptr);
    // Without a shape the box falls back to one unit each way from the origin. The ray below
    // passes right through that box and still misses, as there is no geometry to hit.
    EXPECT_EQ(model->getObjBox().min, Point3F(-1, -1, -1));
    EXPECT_EQ(model->getObjBox().max, Point3F(1, 1, 1));
    RayHitInfo hit;
    EXPECT_FALSE(model->testRay(Point3F(-5, 0, 0), Point3F(5, 0, 0), &hit));
    model->deleteSelf();
}

TEST_F(spkEffectObjectTest, AModelForcesMaterialFlagsOnItsOwnCopy) {
    auto* data = declare<spkModelData>(
        "spkModelData",
        "shapeFile = \"fx/cube.dts\"; forceOnMaterialFlags = $MaterialFlags::Translucent |"
        " $MaterialFlags::Additive; forceOffMaterialFlags = $MaterialFlags::Additive |"
        " $MaterialFlags::S_Wrap;",
        false);
    ASSERT_NE(data, nullptr);
    // Read before the model exists, so that a change made to the shared list would show in the
    // last check.
    const U32 shapeFlags = data->shape()->materialList->getFlags(0);
    spkModel* model = addModel(data);
    ASSERT_NE(model, nullptr);
    const U32 flags = model->shapeInstance()->currentMaterialList()->getFlags(0);
    // The forced-on bits go in first and the forced-off bits come out afterwards, so a flag named
    // in both, here 8, ends up cleared. Shape flags of 1, for example, would give (1 | 4 | 8) &
    // ~(8 | 1) = 4.
    EXPECT_EQ(flags, ((shapeFlags | 4u | 8u) & ~(8u | 1u)));
    EXPECT_EQ(data->shape()->materialList->getFlags(0), shapeFlags) << "the shape is shared";
    model->deleteSelf();
}

// A collision detail looks for "LOS-" and its index + 9; other line-of-sight details follow.
TEST_F(spkEffectObjectTest, AModelListsItsCollisionAndLineOfSightDetails) {
    struct Case {
        std::vector<std::string> details; // after the skeleton's own detail at index 0
        std::vector<S32> collision;
        std::vector<S32> los;
    };
    // In the first case Collision-1 is detail 3, and 3 + 9 = 12 finds LOS-12 at 4. In the second
    // there is no LOS-12, so the collision detail serves for sight as well. In the third
    // COLLISION-2 is detail 1 and takes LOS-10 at 3, with the leftover los-5 at 2 listed after it;
    // letter case does not matter.
    const Case cases[] = {
        {{"detail2", "detail1", "Collision-1", "LOS-12"}, {3}, {4}},
        {{"detail2", "detail1", "Collision-1"}, {3}, {3}},
        {{"COLLISION-2", "los-5", "LOS-10"}, {1}, {3, 2}},
        {{"detail2"}, {}, {}},
    };
    U32 shapeNumber = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.details.back());
        // A file name of its own for each case, so that no case is given a shape loaded earlier.
        const std::string path = "fx/details" + std::to_string(shapeNumber++) + ".dts";
        writeShape(path, skeletonWithDetails(c.details));
        auto* data = declare<spkModelData>("spkModelData", "shapeFile = \"" + path + "\";", false);
        ASSERT_NE(data, nullptr);
        spkModel* model = addModel(data);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(
            std::vector<S32>(model->collisionDetails().begin(), model->collisionDetails().end()),
            c.collision);
        EXPECT_EQ(std::vector<S32>(model->losDetails().begin(), model->losDetails().end()), c.los);
        model->deleteSelf();
        data->deleteSelf();
    }
}

TEST_F(spkEffectObjectTest, AModelRayHitsItsCollisionShape) {
    ShapeFiles::ShapeDescription cube = ShapeFiles::cubeShape();
    // Renaming the cube's first detail makes it a collision detail while its mesh stays as it is.
    cube.names[size_t(cube.details[0].nameIndex)] = "Collision-1";
    // Rays hit faces wound clockwise seen from outside: turn each triangle over.
    std::vector<U16>& indices = cube.meshes[0].indices;
    // Swapping two corners of a triangle reverses its winding and leaves its place unchanged.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        std::swap(indices[i + 1], indices[i + 2]);
    }
    writeShape("fx/solid.dts", cube);
    auto* data = declare<spkModelData>("spkModelData", "shapeFile = \"fx/solid.dts\";", false);
    ASSERT_NE(data, nullptr);
    spkModel* model = addModel(data);
    ASSERT_NE(model, nullptr);
    RayHitInfo hit;
    // Checked before the ray, so that a miss cannot come from the detail not being recognised.
    ASSERT_EQ(model->collisionDetails().size(), 1u);
    ASSERT_TRUE(model->testRay(Point3F(-5, 0, 0), Point3F(5, 0, 0), &hit));
    // The ray runs 10 units from x = -5, so t = 0.4 is x = -1, the near face of the cube. The
    // second ray, at y = 3, passes beside it.
    EXPECT_NEAR(hit.t, 0.4f, 1e-4f);
    EXPECT_EQ(hit.object, model);
    EXPECT_FALSE(model->testRay(Point3F(-5, 3, 0), Point3F(5, 3, 0), &hit));
    model->deleteSelf();
}
