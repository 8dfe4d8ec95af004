// The lighting add-on's static light: its ghost over an established game connection pair
// (switch, icon size, particle attenuation, an attachment that follows its object's ghost),
// which gatherings it takes part in and the description it submits, its datablock stream,
// and a static shape's light group reaching the client and lighting the shape.
#include "game/kvUniversalStaticLight.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "console/simSet.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "game/particleEmitter.h"
#include "game/particleEmitterNode.h"
#include "game/staticShape.h"
#include "gameTestConnections.h"
#include "lighting/kvLightingModel.h"
#include "lighting/lightingAddOn.h"
#include "platform/platformTime.h"
#include "sceneGraph/sceneGraph.h"
#include "shapeBaseTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// The default matrix has no rotation, so the result differs from the identity in its position
// column alone.
Matrix44F placedAt(const Point3F& position) {
    Matrix44F transform;
    transform.setColumn(3, position);
    return transform;
}

::Vector<LightDescription*> gatheredLights(LightManager& manager, bool scene) {
    // Registering comes first because getLights hands out what the last registration collected.
    // With scene true this is the scene lighting gathering, with false the ordinary one. A manager
    // can be reused: the counts of 0 and 1 expected below show that one gathering's lights do not
    // add to the next.
    manager.registerLights(scene);
    ::Vector<LightDescription*> lights;
    manager.getLights(lights);
    return lights;
}

// Server lights are made here and their ghosts appear on the client side after pump(). Tests look
// a ghost up with ghostOf() and compare it with the server object.
class StaticLightGhostTest : public GhostPairTest {
protected:
    void SetUp() override {
        GhostPairTest::SetUp();
        mData = new kvUniversalStaticLightData;
        // A light that is not static is left out of the scene gathering, which the tests of this
        // fixture use to bring ghosts up to date.
        mData->staticLight = true;
        ASSERT_TRUE(mData->assignDataBlockId() && mData->addToSim());
    }
    void TearDown() override {
        // Some tests make mClient the connection to the server. That global is cleared before the
        // base class takes its connections down, so it does not outlive them.
        NetConnection::setConnectionToServer(nullptr);
        // Deleting in reverse removes users before what they use. In the light group test the
        // shape goes first, then the lights, their group, and last the shape's datablock.
        for (auto it = mObjects.rbegin(); it != mObjects.rend(); ++it) {
            (*it)->deleteSelf();
        }
        GhostPairTest::TearDown();
    }

    // Makes a server light with the shared datablock. A name is needed just for lights that
    // another one will attach to, as attachToObject looks its object up by name.
    kvUniversalStaticLight* makeLight(const char* name = nullptr) {
        kvUniversalStaticLight* light = new kvUniversalStaticLight;
        EXPECT_TRUE(light->setDataBlock(mData));
        EXPECT_TRUE(light->addToSim());
        if (name) {
            light->setObjectName(name);
        }
        mObjects.push_back(light);
        return light;
    }

    kvUniversalStaticLightData* mData = nullptr;
    std::vector<SimObject*> mObjects;
};

TEST_F(StaticLightGhostTest, StateReachesTheGhostWhichJoinsTheLights) {
    kvUniversalStaticLight* server = makeLight();
    server->setTransform(placedAt(Point3F(1, 2, 3)));
    server->assignFieldByName("IconSize", "2.5");
    server->assignFieldByName("ParticleColorAttenuation", "0.25");
    server->inspectPostApply();
    pump();
    kvUniversalStaticLight* ghost = ghostOf(server);
    ASSERT_NE(ghost, nullptr);
    EXPECT_TRUE(ghost->getEnable());
    EXPECT_FLOAT_EQ(ghost->getIconSize(), 2.5f);
    EXPECT_FLOAT_EQ(ghost->particleColorAttenuation, 0.25f);
    EXPECT_EQ(ghost->getPosition(), Point3F(1, 2, 3));
    // -1 stands for no emitter; this light names none.
    EXPECT_EQ(ghost->emitterIndex(), -1);
    EXPECT_TRUE(Sim::lightSet()->isMember(ghost));
    EXPECT_FALSE(Sim::lightSet()->isMember(server));

    // The ghost already exists, so this second change has to arrive as an update to the same
    // object, and the old pointer is checked again.
    server->setEnable(false);
    pump();
    EXPECT_FALSE(ghost->getEnable());
    EXPECT_TRUE(mClient->errors.empty());
}

// Follows an attachment through its states: pending once the name is found, sent after a tick, and
// no longer pending once the packets have crossed and the ghost is attached.
TEST_F(StaticLightGhostTest, AttachmentWaitsForTheObjectsGhostAndDetachTravels) {
    kvUniversalStaticLight* target = makeLight("LampPost");
    kvUniversalStaticLight* server = makeLight();
    // Both lights get their ghosts before the attachment is made, so the client has an object for
    // it to refer to.
    pump();
    kvUniversalStaticLight* ghost = ghostOf(server);
    ASSERT_NE(ghost, nullptr);

    // A name that finds nothing must leave no attachment pending, otherwise the light would go on
    // waiting for it.
    server->attachToObject("NoSuchObject");
    EXPECT_FALSE(server->isAttachPending());
    server->attachToObject("LampPost");
    EXPECT_TRUE(server->isAttachPending());
    // The light ticks after the object it follows, so that it sees the position the object has
    // reached in that same tick.
    EXPECT_EQ(server->tickAfterObject(), target);
    server->tick(nullptr);
    EXPECT_TRUE(server->isAttachSent());
    pump();
    EXPECT_FALSE(server->isAttachPending());
    ASSERT_TRUE(ghost->isAttached());
    EXPECT_EQ(ghost->attachedObject(), ghostOf(target));

    // The ghost follows its object's ghost at the next gathering.
    ghostOf(target)->setTransform(placedAt(Point3F(7, 8, 9)));
    LightManager manager;
    gatheredLights(manager, true);
    EXPECT_EQ(ghost->lightPosition(), Point3F(7, 8, 9));

    server->detachFromObject();
    // The server drops the tick order at once, while the ghost stays attached until the packets of
    // the next pump arrive.
    EXPECT_EQ(server->tickAfterObject(), nullptr);
    pump();
    EXPECT_FALSE(ghost->isAttached());
    EXPECT_EQ(ghost->attachedObject(), nullptr);
    EXPECT_TRUE(mClient->errors.empty());
}

TEST_F(StaticLightGhostTest, DeletingTheFollowedGhostDropsTheAttachment) {
    kvUniversalStaticLight* target = makeLight("Lantern");
    kvUniversalStaticLight* server = makeLight();
    pump();
    server->attachToObject("Lantern");
    server->tick(nullptr);
    pump();
    kvUniversalStaticLight* ghost = ghostOf(server);
    ASSERT_TRUE(ghost && ghost->isAttached());
    // Just the client's copy goes. The server's target lives on in mObjects, so what is tested is
    // the ghost losing its object without any word from the server.
    ghostOf(target)->deleteSelf();
    EXPECT_FALSE(ghost->isAttached());
    EXPECT_EQ(ghost->attachedObject(), nullptr);
    LightManager manager;
    gatheredLights(manager, true); // follows nothing
}

// The light is given the name of a node that does not exist yet. The node is added later, and the
// test follows the name to a ghost index on the client, then to an emitter, and finally to the
// light's colour.
TEST_F(StaticLightGhostTest, ANamedEmitterNodeColoursTheLightWithItsParticles) {
    Con::evaluateScript("datablock ParticleData(LightParticle) { lifetimeMS = 5000; };"
                        "datablock ParticleEmitterData(LightEmitter) {"
                        "  particles = \"LightParticle\"; ejectionPeriodMS = 4; };"
                        "datablock ParticleEmitterNodeData(LightNodeData) { timeMultiple = 1; };",
                        false, nullptr);
    kvUniversalStaticLight* server = makeLight();
    server->assignFieldByName("ParticleEmitterName", "TorchSmoke");
    server->assignFieldByName("ParticleColorAttenuation", "0.5");
    server->inspectPostApply();
    pump();
    kvUniversalStaticLight* ghost = ghostOf(server);
    ASSERT_NE(ghost, nullptr);
    // With no object of that name the server reports the emitter as not found and the ghost keeps
    // -1, without an error on the connection.
    EXPECT_FALSE(server->isEmitterFound());
    EXPECT_EQ(ghost->emitterIndex(), -1);

    ParticleEmitterNode* node = new ParticleEmitterNode;
    ASSERT_TRUE(node->setDataBlock(
        dynamic_cast<ParticleEmitterNodeData*>(Sim::lookupObject("LightNodeData"))));
    // The emitter is set before the node is added, so the node's first update can already carry
    // it.
    node->assignFieldByName("emitter", "LightEmitter");
    ASSERT_TRUE(node->addToSim());
    node->setObjectName("TorchSmoke");
    mObjects.push_back(node);
    // The next update finds the node; until its ghost exists the ticks ask again.
    server->markDirty(kvUniversalStaticLight::EmitterMask);
    for (U32 i = 0; i < 4; ++i) {
        server->tick(nullptr);
        pump(1);
    }
    EXPECT_TRUE(server->isEmitterFound());
    ParticleEmitterNode* nodeGhost = ghostOf(node);
    ASSERT_NE(nodeGhost, nullptr);
    // emitterIndex is a slot in the client's ghost table, not a simulation id, so it has to be
    // looked up through the client connection.
    EXPECT_EQ(mClient->clientGhostAt(ghost->emitterIndex()), nodeGhost);

    // A frame of 16 ms covers four ejection periods of 4 ms, and particles live 5000 ms, so there
    // are live particles to average when the lights are gathered.
    nodeGhost->advanceFrame(0.016f);
    ParticleEmitter* emitter = nodeGhost->emitter();
    ASSERT_NE(emitter, nullptr);
    ASSERT_GT(emitter->particleCount(), 0u);
    // The ghost holds an index into mClient's ghost table. mClient is made the connection to the
    // server before the gathering that turns the index into an emitter.
    NetConnection::setConnectionToServer(mClient);
    LightManager manager;
    gatheredLights(manager, true);
    EXPECT_EQ(ghost->emitter(), emitter);
    const ColorF mean = emitter->averageColor();
    const LightDescription& light = *ghost->light();
    EXPECT_TRUE(light.colourFromEmitter);
    // The attenuation of 0.5 multiplies the particles' mean colour, alpha included: a mean red of
    // 0.8 would give 0.4.
    EXPECT_FLOAT_EQ(light.color.red, mean.red * 0.5f);
    EXPECT_FLOAT_EQ(light.color.alpha, mean.alpha * 0.5f);
    EXPECT_TRUE(mClient->errors.empty());
}

// Eight lights named in a static shape's light group reach its ghost as seven, and those
// that are enabled, static and on light the shape while it is drawn.
TEST_F(StaticLightGhostTest, EightLightGroupNamesReachAClientAsSeven) {
    ShapeTestFiles::writeShape(mWorking, "shapes/prop.dts", ShapeFiles::cubeShape());
    // The constructor for .dts files has to be known before preloadResources loads the shape.
    ResManager::get()->setCreateFunction(".dts", constructTSShape);
    StaticShapeData* shapeData = new StaticShapeData;
    shapeData->shapeFile = internString("shapes/prop.dts");
    ASSERT_TRUE(shapeData->assignDataBlockId() && shapeData->addToSim());
    mObjects.push_back(shapeData);
    char error[256] = {};
    ASSERT_TRUE(shapeData->preloadResources(true, error, sizeof(error))) << error;

    SimSet* group = new SimSet;
    ASSERT_TRUE(group->addToSim());
    group->setObjectName("PorchLights");
    mObjects.push_back(group);
    std::vector<kvUniversalStaticLight*> lights;
    // Eight is one more than a client receives, so the last light shows what happens past the
    // limit.
    for (U32 i = 0; i < 8; ++i) {
        lights.push_back(makeLight());
        group->addObject(lights.back());
    }
    // The lights get their ghosts first. The shape's update names them by ghost index, and such an
    // index means something to the client once the ghost is there.
    pump();

    StaticShape* shape = new StaticShape;
    ASSERT_TRUE(shape->setDataBlock(shapeData));
    // The field holds several names parted by semicolons. The second finds no object and must add
    // no id, so all seven ids come from the group.
    shape->lightingProperties().lightGroupName = internString("PorchLights;NotALight");
    ASSERT_TRUE(shape->addToSim());
    mObjects.push_back(shape);
    Sim::rootGroup()->addObject(shape);
    pump();
    StaticShape* shapeGhost = ghostOf(shape);
    ASSERT_NE(shapeGhost, nullptr);
    const ::Vector<S32>& ids = shapeGhost->lightingProperties().lightGroupIds;
    ASSERT_EQ(ids.size(), 7u);
    for (U32 i = 0; i < 7; ++i) {
        // The ids keep the order of the group: slot 0 is the first light added, and the eighth is
        // the one left out.
        EXPECT_EQ(mClient->clientGhostAt(ids[i]), ghostOf(lights[i])) << i;
    }

    // One of the seven is switched off on the server.
    lights[2]->setEnable(false);
    pump();
    SceneGraph graph(true);
    SceneGraph* previous = gClientSceneGraph;
    // The shape takes its lights from the client scene graph, so the local graph stands in for it.
    // The previous pointer is put back at the end, before the local graph is destroyed.
    gClientSceneGraph = &graph;
    NetConnection::setConnectionToServer(mClient);
    LightManager* manager = graph.getLightManager();
    // The manager has to hold a gathering before setupLights, which chooses the shape's lights
    // from it and marks those of the group.
    manager->registerLights(false);
    shapeGhost->setupLights();
    ::Vector<LightDescription*> installed;
    manager->getLights(installed);
    U32 inGroup = 0;
    for (U32 i = 0; i < 8; ++i) {
        LightDescription* light = ghostOf(lights[i])->light();
        // Index 7 never reached the client and index 2 is switched off, which leaves 0, 1, 3, 4, 5
        // and 6: six lights.
        const bool expected = i < 7 && i != 2;
        EXPECT_EQ(light->inLightGroup, expected) << i;
        // A light counts if it was both expected and really installed in the manager, so a mark
        // alone does not bring the sum to six.
        inGroup += std::count(installed.begin(), installed.end(), light) > 0 && expected;
    }
    EXPECT_EQ(inGroup, 6u);
    EXPECT_EQ(gLightingState.lightGroupLights.size(), 6u);

    // The marks and the global list last just for the drawing of this shape. If they stayed, the
    // next object drawn would be lit by this one's group.
    shapeGhost->resetLights();
    EXPECT_TRUE(gLightingState.lightGroupLights.empty());
    EXPECT_FALSE(ghostOf(lights[0])->light()->inLightGroup);
    gClientSceneGraph = previous;
    EXPECT_TRUE(mClient->errors.empty());
}

// ---- Gatherings, without a connection ------------------------------------------------------

class StaticLightTest : public testing::Test {
protected:
    void SetUp() override {
        mData = new kvUniversalStaticLightData;
        ASSERT_TRUE(mData->assignDataBlockId() && mData->addToSim());
    }
    void TearDown() override {
        // The lights use the datablock, so they are deleted before it.
        for (SimObject* object : mObjects) {
            object->deleteSelf();
        }
        mData->deleteSelf();
    }
    kvUniversalStaticLight* makeGhost() {
        kvUniversalStaticLight* light = new kvUniversalStaticLight;
        // The flag is set before adding because ghosts join the light set as they are added; a
        // server light does not, and the manager would gather nothing.
        light->setNetFlags(NetObject::IsGhost);
        EXPECT_TRUE(light->setDataBlock(mData));
        EXPECT_TRUE(light->addToSim());
        mObjects.push_back(light);
        return light;
    }
    kvUniversalStaticLightData* mData = nullptr;
    std::vector<SimObject*> mObjects;
};

// The scene gathering takes a light exactly when staticLight is set. The ordinary one takes it
// when it is not static or when effectsDTSObjects is set. The type follows staticLight and
// spotLight alone.
TEST_F(StaticLightTest, StaticAndDynamicLightsTakePartInTheirGatherings) {
    struct Case {
        bool staticLight, effectsDTS, spot;
        bool inScene, inOrdinary;
        S32 type;
    };
    const Case cases[] = {
        {true, false, false, true, false, LightDescription::KVStaticPoint},
        {true, true, false, true, true, LightDescription::KVStaticPoint},
        {true, true, true, true, true, LightDescription::KVStaticSpot},
        {false, true, false, false, true, LightDescription::Point},
        {false, false, true, false, true, LightDescription::Spot},
    };
    kvUniversalStaticLight* light = makeGhost();
    LightManager manager;
    // One light serves all cases: the datablock is changed in place, and the next gathering has to
    // see the change without the light being added again.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.staticLight << c.effectsDTS << c.spot);
        mData->staticLight = c.staticLight;
        mData->effectsDTSObjects = c.effectsDTS;
        mData->spotLight = c.spot;
        EXPECT_EQ(gatheredLights(manager, true).size(), c.inScene ? 1u : 0u);
        EXPECT_EQ(gatheredLights(manager, false).size(), c.inOrdinary ? 1u : 0u);
        EXPECT_EQ(light->light()->type, c.type);
    }
}

TEST_F(StaticLightTest, DescriptionTakesTheDatablocksOptions) {
    mData->spotLight = true;
    mData->spotAngle = 40.0f;
    mData->castsShadows = false;
    mData->ambientRestrictZone = true;
    mData->localAmbientAmount = 0.3f;
    mData->doubleSidedAmbient = true;
    mData->useNormals = false;
    mData->colour = ColorF(0.5f, 0.5f, 0.5f, 1.0f);
    kvUniversalStaticLight* light = makeGhost();
    light->setTransform(placedAt(Point3F(0, 0, 5)));
    LightManager manager;
    ASSERT_EQ(gatheredLights(manager, false).size(), 1u);
    // The reference is to the light's own description, which a later gathering writes again, so
    // these checks have to come before the loop over the models.
    const LightDescription& d = *light->light();
    EXPECT_EQ(d.position, Point3F(0, 0, 5));
    EXPECT_EQ(d.direction, Point3F(0, 0, -1)); // unrotated: straight down
    EXPECT_FLOAT_EQ(d.kvSpotAngle, 40.0f);
    EXPECT_FALSE(d.kvCastsShadows);
    EXPECT_TRUE(d.kvAmbientRestrictZone);
    // Only the ambient zone flag was set. The diffuse one staying false shows that the two are not
    // mixed up.
    EXPECT_FALSE(d.kvDiffuseRestrictZone);
    EXPECT_FLOAT_EQ(d.kvLocalAmbientAmount, 0.3f);
    EXPECT_TRUE(d.kvDoubleSidedAmbient);
    EXPECT_FALSE(d.kvUseNormals);
    EXPECT_FALSE(d.colourFromEmitter);
    EXPECT_EQ(d.ambientColor, ColorF(0, 0, 0, 1));
    // Neither the model name nor the advanced flag was set, so the defaults pick the advanced
    // model.
    EXPECT_EQ(d.kvLightingModelName, kvLightingModel::advancedModel()->getName());

    struct ModelCase {
        const char* name;
        bool advanced;
        StringTableEntry expected;
    };
    // With an empty name the flag decides: set gives the advanced model, clear gives the one
    // findByName(nullptr) returns. A given name is used as it stands.
    const ModelCase models[] = {
        {"", false, kvLightingModel::findByName(nullptr)->getName()},
        {"", true, kvLightingModel::advancedModel()->getName()},
        {"KV - Near Linear (Lumenset)", false, internString("KV - Near Linear (Lumenset)")},
    };
    for (const ModelCase& m : models) {
        // Names are compared as pointers, which works because equal texts in the string table
        // share one entry.
        mData->lightingModelName = internString(m.name);
        mData->advancedLightingModel = m.advanced;
        gatheredLights(manager, false);
        EXPECT_EQ(light->light()->kvLightingModelName, m.expected) << m.name;
    }

    // Pure black submits nothing.
    mData->colour = ColorF(0, 0, 0, 1);
    EXPECT_TRUE(gatheredLights(manager, false).empty());
}

// Scene lighting has to see steady values, so its gathering skips the brightness, radius and
// offset keys. The ordinary gathering of the same light then has to use them again.
TEST_F(StaticLightTest, SceneLightingUsesTheUnanimatedValues) {
    mData->staticLight = true;
    mData->animBrightness = true;
    mData->animRadius = true;
    mData->animOffsets = true;
    mData->brightnessKeys = internString("M");
    mData->radiusKeys = internString("Z");
    mData->offsetKeys = internString("Z");
    mData->brightness = 0.5f;
    mData->radius = 4.0f;
    kvUniversalStaticLight* light = makeGhost();
    LightManager manager;
    gatheredLights(manager, true);
    // 0.5 and 4.0 are the datablock's plain values, not those of the keys.
    EXPECT_FLOAT_EQ(light->light()->color.red, 0.5f);
    EXPECT_FLOAT_EQ(light->light()->radius, 4.0f);
    EXPECT_EQ(light->currentOffset(), Point3F(0, 0, 0));
    // The datablock's flags are shared by all its lights, so they must be on again, or still on,
    // when the scene gathering is over.
    EXPECT_TRUE(mData->animBrightness && mData->animRadius && mData->animOffsets);
    gatheredLights(manager, false);
    // 0.48 and 20 now come from the keys. If the scene gathering had left the animation off, 0.5
    // and 4.0 would be found here again.
    EXPECT_NEAR(light->light()->color.red, 0.48f, 1e-5f);
    EXPECT_FLOAT_EQ(light->light()->radius, 20.0f);
}

TEST_F(StaticLightTest, MovingTheLightLooksItsZoneUpAgain) {
    SceneGraph graph(true);
    SceneGraph* previous = gClientSceneGraph;
    // The zone is looked up in the client scene graph, so one must be in place before the
    // gathering.
    gClientSceneGraph = &graph;
    kvUniversalStaticLight* light = makeGhost();
    LightManager manager;
    gatheredLights(manager, false);
    EXPECT_EQ(light->cachedZone(), 0);
    EXPECT_EQ(light->light()->zone[0], 0);
    light->setTransform(placedAt(Point3F(3, 0, 0)));
    // -1 marks a zone not looked up since the move. Zone 0 is a real answer, so it could not serve
    // as the mark.
    EXPECT_EQ(light->cachedZone(), -1);
    gClientSceneGraph = previous;
}

TEST_F(StaticLightTest, RefusesADatablockOfAnotherClass) {
    fxLightData* other = new fxLightData;
    ASSERT_TRUE(other->assignDataBlockId() && other->addToSim());
    kvUniversalStaticLight* light = new kvUniversalStaticLight;
    light->setNetFlags(NetObject::IsGhost);
    light->setDataBlock(other);
    // The refusal is tested at adding, whatever setDataBlock answered. The light never enters the
    // simulation, so it is freed with plain delete and not with deleteSelf.
    EXPECT_FALSE(light->addToSim());
    delete light;
    other->deleteSelf();
}

// Two fields that are not set here, effectsDTSObjects and doubleSidedAmbient, are checked as well:
// their defaults, true and false, have to come through beside the changed ones.
TEST(StaticLightDataTest, StreamCarriesItsFieldsAfterTheAnimatedLights) {
    kvUniversalStaticLightData sent;
    sent.radius = 6.0f;
    sent.staticLight = true;
    sent.spotLight = true;
    sent.spotAngle = 33.0f;
    sent.advancedLightingModel = false;
    sent.diffuseRestrictZone = true;
    sent.localAmbientAmount = 0.75f;
    sent.smoothSpotLight = true;
    sent.lightingModelName = internString("KV - Inverse Square (Lumenset)");
    sent.useNormals = false;
    sent.mountPoint = 5;
    sent.mountMatrix.setColumn(3, Point3F(1, 2, 3));
    std::vector<U8> buffer(2048);
    BitStream out(buffer.data(), U32(buffer.size()));
    sent.packToStream(&out);
    kvUniversalStaticLightData got;
    BitStream in(buffer.data(), U32(buffer.size()));
    got.unpackFromStream(&in);
    // A reader that ended short of the writer, or past it, would misread whatever follows this
    // datablock in a packet.
    EXPECT_EQ(in.getBitPosition(), out.getBitPosition());
    EXPECT_FLOAT_EQ(got.radius, 6.0f);
    EXPECT_TRUE(got.staticLight);
    EXPECT_TRUE(got.spotLight);
    EXPECT_FLOAT_EQ(got.spotAngle, 33.0f);
    EXPECT_FALSE(got.advancedLightingModel);
    EXPECT_TRUE(got.effectsDTSObjects);
    EXPECT_TRUE(got.diffuseRestrictZone);
    EXPECT_FLOAT_EQ(got.localAmbientAmount, 0.75f);
    EXPECT_TRUE(got.smoothSpotLight);
    EXPECT_FALSE(got.doubleSidedAmbient);
    EXPECT_STREQ(got.lightingModelName, "KV - Inverse Square (Lumenset)");
    EXPECT_FALSE(got.useNormals);
    EXPECT_EQ(got.mountPoint, 5);
    Point3F position;
    got.mountMatrix.getColumn(3, position);
    // The tolerance leaves room for rounding in the way the matrix is sent; 2 is the y of the
    // position (1, 2, 3).
    EXPECT_NEAR(position.y, 2.0f, 1e-3f);
}

} // namespace
