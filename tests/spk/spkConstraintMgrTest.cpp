// The constraint manager with real world objects: sources built from the definitions of
// several effects, binding to points and objects, the replacement of a source's kind, the
// wait for an object known by its scope id, the lagged history kinds and the scene names
// that travel to clients.
#include "spk/spkConstraintMgr.h"
#include "spk/sparkwork.h"

#include "console/sim.h"
#include "core/bitStream.h"
#include "sim/sceneObject.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Both sides default to true, so a test spells out the flags just where the side a definition runs
// on changes what the manager makes of it.
spkConstraintSpec definitionOf(const char* text, bool onServer = true, bool onClient = true) {
    spkConstraintSpec definition;
    definition.parse(text, onServer, onClient);
    return definition;
}

// Interning gives equal text the same entry, so names obtained here can be compared with EXPECT_EQ
// against the ones a definition holds.
StringTableEntry name(const char* text) {
    return internString(text);
}

// The result of getPosition is dropped, so a caller must already know that the constraint is
// bound. A test that cares about a failed lookup, such as too long a lag, calls getPosition
// itself.
Point3F positionOf(spkConstraint& constraint, F32 lag = 0.0f) {
    Point3F position;
    constraint.getPosition(position, lag);
    return position;
}

// A registered world object at a position.
SceneObject* placeObject(const char* objectName, const Point3F& position) {
    // The caller must end the object with deleteSelf, as nothing here keeps track of it. Both
    // transforms are set because they are separate: the history test further down moves the render
    // transform alone and the constraint follows it.
    SceneObject* object = new SceneObject;
    Matrix44F transform;
    transform.setColumn(3, position);
    object->setTransform(transform);
    object->applyRenderTransform(transform);
    EXPECT_TRUE(object->addToSimNamed(objectName));
    return object;
}

} // namespace

TEST(spkConstraintMgrTest, DefinitionsOfOneSourceMakeOneSourceWithItsNodes) {
    spkConstraintMgr manager;
    manager.defineConstraint(spkConstraintMgr::PredefObject, name("caster"));
    manager.defineConstraint(spkConstraintMgr::PredefPoint, name("target"));
    // Seven definitions shrink to two sources. The four that start with "caster" share one, the
    // two for "target" differ just in their side and share the other, and "nobody" was not
    // announced with defineConstraint, so it makes none.
    manager.initConstraintDefs(
        {definitionOf("caster.#history(0.5)"), definitionOf("caster.#history(1.0/60)"),
         definitionOf("caster.mount1"), definitionOf("caster.mount0"), definitionOf("target"),
         definitionOf("target", false, true), definitionOf("nobody")},
        true);
    ASSERT_EQ(manager.sourceCount(), 2u);
    const S32 caster = manager.findSourceIndex(name("caster"));
    ASSERT_GE(caster, 0);
    ASSERT_EQ(manager.sourceSize(U32(caster)), 3u) << "the base and two nodes";
    // Position 0 of a source is its base, and the nodes come after it. The first history
    // definition asks for 0.5 s at the default rate of 30 and the second for 1 s at 60; the single
    // base has to serve both, so it ends with 1 s at 60.
    spkConstraint* base = manager.constraintAt(U32(caster), 0);
    EXPECT_EQ(base->constraintKind(), spkConstraint::ShapeKind);
    EXPECT_FLOAT_EQ(base->definition().historyTime, 1.0f);
    EXPECT_EQ(base->definition().sampleRate, 60);
    EXPECT_EQ(manager.constraintAt(U32(caster), 1)->constraintKind(), spkConstraint::ShapeNodeKind);
    // The nodes follow the base in a fixed order of their names.
    const spkConstraintId mount0 = manager.getConstraintId(definitionOf("caster.mount0"));
    const spkConstraintId mount1 = manager.getConstraintId(definitionOf("caster.mount1"));
    EXPECT_EQ(spkConstraintMgr::sourceOf(mount1), caster);
    // With three positions and the base at 0, a sum of 3 can only come from 1 and 2, so the check
    // proves that the nodes have separate places without saying which comes first.
    EXPECT_EQ(spkConstraintMgr::positionOf(mount0) + spkConstraintMgr::positionOf(mount1), 3u);
    // An id exists just for what was defined at the start. A node that no definition named gives
    // NullId even though its source exists, the same answer as for an unknown source.
    EXPECT_EQ(manager.getConstraintId(definitionOf("caster.mount7")), spkConstraintMgr::NullId);
    EXPECT_EQ(manager.getConstraintId(definitionOf("nobody")), spkConstraintMgr::NullId);
    // The id is good here, yet the lookup gives null: having an id and having a bound constraint
    // are separate states, and a caller must test the second.
    EXPECT_EQ(manager.getConstraint(manager.getConstraintId(definitionOf("caster"))), nullptr)
        << "nothing bound yet";
}

TEST(spkConstraintMgrTest, ASourceTakesTheKindOfWhatItIsBoundTo) {
    spkConstraintMgr manager;
    manager.defineConstraint(spkConstraintMgr::PredefObject, name("caster"));
    manager.initConstraintDefs({definitionOf("caster"), definitionOf("caster.mount0")}, true);
    // Both ids are taken before anything is bound. They name a source and a position rather than
    // an object in memory, so they outlast the replacements below, whereas a constraint pointer
    // has to be fetched again after a binding that changes the kind.
    const spkConstraintId id = manager.getConstraintId(definitionOf("caster"));
    const spkConstraintId node = manager.getConstraintId(definitionOf("caster.mount0"));

    // The source was defined as an object but is given a point. The manager swaps the base for one
    // of PointKind and carries the definition over, which the name check below confirms.
    EXPECT_NE(manager.setReferencePoint(name("caster"), Point3F(1, 2, 3)),
              spkConstraintMgr::NullId);
    spkConstraint* point = manager.getConstraint(id);
    ASSERT_NE(point, nullptr) << "the id held stays valid";
    EXPECT_EQ(point->constraintKind(), spkConstraint::PointKind);
    EXPECT_EQ(point->definition().name, name("caster"));
    EXPECT_EQ(positionOf(*point), Point3F(1, 2, 3));
    // The node's id is still well formed, but a point has nothing to mount on, so the lookup gives
    // null instead of a constraint at the point itself.
    EXPECT_EQ(manager.getConstraint(node), nullptr) << "a point has no nodes";

    SceneObject* object = placeObject("ConstraintRock", Point3F(5, 0, 0));
    // The same source now goes from a point to an object. The plain SceneObject is no shape, so
    // the base becomes ObjectKind, and with no damage state to report it answers -1.
    manager.setReferenceObject(name("caster"), object);
    spkConstraint* bound = manager.getConstraint(id);
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->constraintKind(), spkConstraint::ObjectKind) << "not a shape";
    EXPECT_EQ(bound->getSceneObject(), object);
    EXPECT_EQ(positionOf(*bound), Point3F(5, 0, 0));
    EXPECT_EQ(bound->getDamageState(), -1);

    // The pointer fetched before the deletion is used after it: deletion makes the constraint let
    // go of its object but leaves the constraint itself in place.
    object->deleteSelf();
    EXPECT_EQ(bound->getSceneObject(), nullptr);
    EXPECT_FALSE(bound->isValid());
    EXPECT_EQ(manager.waitingCount(), 0u) << "an object without a scope id is not waited for";
    manager.sample(0.032f, 32); // a deleted object samples nothing
    EXPECT_EQ(manager.setReferencePoint(name("nobody"), Point3F()), spkConstraintMgr::NullId);
}

TEST(spkConstraintMgrTest, AnObjectKnownByItsScopeIdIsBoundWhenItArrivesAndAgainLater) {
    spkConstraintMgr manager;
    manager.defineConstraint(spkConstraintMgr::PredefObject, name("target"));
    // The definition carries the centre part, while the lookup below asks for plain "target" and
    // still finds it. Ids are matched by source and node, so the centre part does not have to be
    // repeated.
    manager.initConstraintDefs({definitionOf("target.#center")}, false);
    // No object with this id has arrived, so the constraint is recorded as waiting. It can be
    // fetched already, but it is not valid until restoreScopedObject brings an object whose id is
    // 77.
    manager.setReferenceObjectByScopeId(name("target"), 77, false);
    spkConstraint* constraint =
        manager.getConstraint(manager.getConstraintId(definitionOf("target")));
    ASSERT_NE(constraint, nullptr) << "defined by its scope id";
    EXPECT_FALSE(constraint->isValid());
    EXPECT_TRUE(constraint->isWaiting());
    EXPECT_EQ(manager.waitingCount(), 1u);

    SceneObject* other = placeObject("OtherGhost", Point3F(9, 9, 9));
    other->setEffectIdFromNetwork(78);
    manager.restoreScopedObject(other);
    EXPECT_EQ(manager.waitingCount(), 1u) << "another scope id";

    SceneObject* ghost = placeObject("TargetGhost", Point3F(0, 4, 0));
    ghost->setEffectIdFromNetwork(77);
    manager.restoreScopedObject(ghost);
    EXPECT_EQ(manager.waitingCount(), 0u);
    EXPECT_EQ(constraint->getSceneObject(), ghost);
    EXPECT_TRUE(constraint->isValid());
    // The position is read after a sample so that it reflects the arrived object. With the centre
    // part the expected value is the middle of the world box, not the translation of the
    // transform.
    manager.sample(0.032f, 32);
    EXPECT_EQ(positionOf(*constraint), ghost->getWorldBox().center()) << "#center";

    // Leaving scope and coming back: the constraint waits and the registry binds it.
    ghost->deleteSelf();
    EXPECT_TRUE(constraint->isWaiting());
    EXPECT_FALSE(constraint->isValid());
    SceneObject* again = placeObject("TargetGhostAgain", Point3F(0, 6, 0));
    again->setEffectIdFromNetwork(77);
    Sparkwork::registerScopeAlwaysObject(again);
    // The constraint is already waiting for 77, so asking again does not bind it, even though the
    // registry now holds a matching object. The restoreScopedObject call that follows is what ends
    // the wait.
    manager.setReferenceObjectByScopeId(name("target"), 77, false);
    EXPECT_EQ(constraint->getSceneObject(), nullptr) << "the old wait still stands";
    manager.restoreScopedObject(again);
    EXPECT_EQ(constraint->getSceneObject(), again);
    // The registry is reached through static calls and outlives this test, so the object is taken
    // out before it is deleted.
    Sparkwork::unregisterScopeAlwaysObject(again);
    again->deleteSelf();
    other->deleteSelf();
}

TEST(spkConstraintMgrTest, AWaitingConstraintFindsAnObjectRegisteredAlready) {
    SceneObject* ghost = placeObject("EarlyGhost", Point3F(3, 0, 0));
    ghost->setEffectIdFromNetwork(91);
    // Here the object is registered before the manager exists. Asking for id 91 finds it at once,
    // so the constraint is bound without restoreScopedObject and the waiting count stays at 0.
    Sparkwork::registerScopeAlwaysObject(ghost);
    spkConstraintMgr manager;
    manager.defineConstraint(spkConstraintMgr::PredefObject, name("target"));
    manager.initConstraintDefs({definitionOf("target")}, false);
    manager.setReferenceObjectByScopeId(name("target"), 91, false);
    spkConstraint* constraint =
        manager.getConstraint(manager.getConstraintId(definitionOf("target")));
    ASSERT_NE(constraint, nullptr);
    EXPECT_EQ(constraint->getSceneObject(), ghost);
    EXPECT_EQ(manager.waitingCount(), 0u);
    Sparkwork::unregisterScopeAlwaysObject(ghost);
    ghost->deleteSelf();
}

TEST(spkConstraintMgrTest, AHistorySourceIsSeenWithItsLag) {
    spkConstraintMgr manager;
    manager.defineConstraint(spkConstraintMgr::PredefObject, name("caster"));
    // Half a second at 10 samples a second makes each sample cover 100 ms, which is the step of
    // the loop below, so every pass records one new position.
    manager.initConstraintDefs({definitionOf("caster.#history(0.5/10)")}, true);
    SceneObject* object = placeObject("MovingRock", Point3F(0, 0, 0));
    // The start time equals the time of the first sample, so the history begins at 1000 with
    // nothing older behind it.
    manager.setStartTime(1000);
    manager.setReferenceObject(name("caster"), object);
    spkConstraint* constraint =
        manager.getConstraint(manager.getConstraintId(definitionOf("caster")));
    ASSERT_NE(constraint, nullptr);
    for (U32 ms = 1000; ms <= 1400; ms += 100) {
        Matrix44F transform;
        // The x position is the number of 100 ms steps taken: 0 at 1000 and 4 at 1400. A lag of
        // 0.2 s from 1400 looks at 1200, where x was 2; a lag of 0.5 s looks at 900, before the
        // first sample, and fails.
        transform.setColumn(3, Point3F(F32(ms - 1000) / 100.0f, 0, 0));
        object->applyRenderTransform(transform);
        manager.sample(0.1f, ms);
    }
    Point3F position;
    EXPECT_TRUE(constraint->getPosition(position, 0.2f));
    EXPECT_FLOAT_EQ(position.x, 2.0f);
    EXPECT_FALSE(constraint->getPosition(position, 0.5f)) << "not that much history";
    object->deleteSelf();
}

TEST(spkConstraintMgrTest, SceneNamesTravelWithTheirGhostIndexes) {
    SceneObject* gate = placeObject("Gate", Point3F(0, 0, 7));
    spkConstraintMgr server;
    // Each definition tests one rule. Gate runs on both sides, Door and the Gate node on the
    // client alone, and ServerOnly names no object that exists. The server therefore builds one
    // source, and the client-side names are Gate and Door, with Gate listed once although two
    // definitions use it.
    server.initConstraintDefs({definitionOf("#scene.Gate", true, true),
                               definitionOf("#scene.Door", false, true),
                               definitionOf("#scene.Gate.mount0", false, true),
                               definitionOf("#scene.ServerOnly", true, false)},
                              true);
    ASSERT_EQ(server.sourceCount(), 1u) << "the gate runs on the server; it is no shape";
    EXPECT_EQ(server.constraintAt(0, 0)->getSceneObject(), gate);
    ASSERT_EQ(server.sceneNames().size(), 2u) << "each client-side name once";

    U8 packet[512] = {};
    BitStream out(packet, sizeof(packet));
    // Without a connection there is no ghost index to send with a name. The names still travel, so
    // the client knows "Gate" but finds no object for it.
    server.packConstraintNames(nullptr, &out);
    BitStream in(packet, sizeof(packet));
    spkConstraintMgr client;
    client.unpackConstraintNames(&in);
    EXPECT_FALSE(in.hasError());
    ASSERT_EQ(client.sceneNames().size(), 2u);
    EXPECT_EQ(client.findSceneObject(name("Gate")), nullptr) << "sent without a ghost";
    EXPECT_EQ(client.findSceneObject(name("ConstraintNone")), nullptr);

    // The log is captured from before the definitions are built, because the message for a scene
    // name without an object is written during that call.
    CapturedLog log;
    client.initConstraintDefs({definitionOf("#scene.Door", false, true)}, false);
    EXPECT_EQ(client.sourceCount(), 0u);
    EXPECT_EQ(log.containing("failed to find scene constraint source, \"Door\" on client.").size(),
              1u);

    // A count larger than the names sent stops at the end of the stream.
    U8 lying[16] = {};
    BitStream forged(lying, sizeof(lying));
    forged.writeBool(true);
    // The flag takes 1 bit and the count 32 of the 128 bits, which leaves 95 zero bits for names.
    // The reader has to stop on running out of data; looping or reserving by the count would mean
    // over four thousand million entries.
    forged.write(U32(0xFFFFFFFF));
    BitStream read(lying, sizeof(lying));
    client.unpackConstraintNames(&read);
    EXPECT_LE(client.sceneNames().size(), 16u);
    gate->deleteSelf();
}
