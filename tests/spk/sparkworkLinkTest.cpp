// The game objects' link to the pack: a ghost with an effect id joins the pack's registry
// when it is added and leaves it when removed; the client frame's zone-in step and the
// link itself come and go with the pack's start and shutdown.
#include "spk/sparkwork.h"

#include "console/sim.h"
#include "game/effectsPackLink.h"
#include "game/gameBase.h"

#include <gtest/gtest.h>

namespace {

class LinkTestObject : public GameBase {
public:
    DECLARE_CONOBJECT(LinkTestObject, GameBase);
    void makeGhost() { setNetFlags(IsGhost); }
};
IMPLEMENT_CO_NETOBJECT(LinkTestObject);

} // namespace

TEST(SparkworkLink, AGhostWithAnEffectIdJoinsThePackWhileItLives) {
    GameBaseData* dataBlock = new GameBaseData;
    ASSERT_TRUE(dataBlock->addToSim());
    struct Case {
        U16 effectId;
        bool ghost;
        bool joins;
    };
    const Case cases[] = {{12, true, true}, {0, true, false}, {13, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "effect id " << c.effectId << " ghost " << c.ghost);
        LinkTestObject* object = new LinkTestObject;
        if (c.ghost) {
            object->makeGhost();
        }
        object->setEffectIdFromNetwork(c.effectId);
        object->setDataBlock(dataBlock);
        ASSERT_TRUE(object->addToSim());
        EXPECT_EQ(Sparkwork::isRegistered(object), c.joins);
        EXPECT_EQ(object->isEffectsPackRegistered(), c.joins);
        if (c.joins) {
            EXPECT_EQ(Sparkwork::findScopeAlwaysObject(c.effectId), object);
        }
        object->deleteSelf();
        EXPECT_FALSE(Sparkwork::isRegistered(object));
    }
    dataBlock->deleteSelf();
}

TEST(SparkworkLink, ThePackInstallsTheLinkAtItsStartAndTakesItAway) {
    ASSERT_NE(effectsPackLink(), nullptr);
    Sparkwork::shutdown();
    EXPECT_EQ(effectsPackLink(), nullptr);
    LinkTestObject* ghost = new LinkTestObject;
    ghost->makeGhost();
    ghost->setEffectIdFromNetwork(14);
    GameBaseData* dataBlock = new GameBaseData;
    ASSERT_TRUE(dataBlock->addToSim());
    ghost->setDataBlock(dataBlock);
    ASSERT_TRUE(ghost->addToSim());
    EXPECT_FALSE(ghost->isEffectsPackRegistered()) << "no pack to follow it";
    ghost->deleteSelf();
    Sparkwork::init();
    EXPECT_NE(effectsPackLink(), nullptr);
    dataBlock->deleteSelf();
}
