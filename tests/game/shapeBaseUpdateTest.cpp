// ShapeBase ghost updates: over an established game connection pair into fresh ghosts
// (damage, threads, sounds, name, skins, cloak; a mount that waits for its mount's ghost and
// an unmount), bit-exact forms of the small updates, fades, and the refused packets.
#include "game/shapeBase.h"

#include "audio/audioProfile.h"
#include "console/consoleCall.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "core/memStream.h"
#include "dgl/gBitmap.h"
#include "dgl/textureManager.h"
#include "game/debris.h"
#include "game/explosion.h"
#include "game/shapeImage.h"
#include "gameTestConnections.h"
#include "platform/platformTime.h"
#include "sceneGraph/renderQualityManager.h"
#include "shapeBaseTestSupport.h"
#include "sim/netObject.h"
#include "sim/taggedStringTable.h"
#include "support/capturedLog.h"
#include "ts/tsMaterialList.h"
#include "ts/tsShapeInstance.h"
#include "ts/tsShapePart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// Two ways of carrying an update are tested here. Most tests change objects on the server
// connection's side, call pump and read the ghost that ghostOf finds; the others write or pack the
// bits themselves and give them to unpackUpdate, so they can pin exact lengths or send values a
// server object would not write. Both ways use the one datablock made in SetUp, whose maximum
// damage of 2 scales the expected damage levels. A ghost has to arrive through pump before ghostOf
// can return it, and refusals are read from the packet error, which is shared by all connections
// and therefore cleared around crafted updates.
class ShapeGhostTest : public GhostPairTest {
protected:
    void SetUp() override {
        GhostPairTest::SetUp();
        ResManager::get()->setCreateFunction(".dts", constructTSShape);
        ShapeTestFiles::writeShape(mWorking, "shapes/body.dts", ShapeTestFiles::skeletonWith({}));
        mData = new ShapeBaseData;
        mData->shapeFile = internString("shapes/body.dts");
        mData->maxDamage = 2.0f;
        ASSERT_TRUE(mData->assignDataBlockId() && mData->addToSim());
        char error[256] = {};
        ASSERT_TRUE(mData->preloadResources(true, error, sizeof(error))) << error;
    }
    // Each object is deleted here exactly once, before the base fixture is torn down, so a test
    // must not delete an object it got from makeObject.
    void TearDown() override {
        for (ShapeBase* object : mObjects) {
            object->deleteSelf();
        }
        GhostPairTest::TearDown();
    }

    // A server object; a scoped one is in the tree the camera sees.
    ShapeBase* makeObject(bool scoped = true) {
        ShapeBase* object = new ShapeBase;
        // These are EXPECT and not ASSERT because googletest allows its fatal checks only in
        // functions that return void. A failure here is reported, but the test runs on with the
        // object.
        EXPECT_TRUE(object->setDataBlock(mData));
        EXPECT_TRUE(object->addToSim());
        // An object left out of the root group is registered but gets no ghost from pump. Tests
        // use this to hold a ghost back, or to pack an object by hand without involving the
        // connections.
        if (scoped) {
            Sim::rootGroup()->addObject(object);
        }
        mObjects.push_back(object);
        return object;
    }
    S32 ghostIndexOf(ShapeBase* object) const {
        // The index is the number under which the server connection knows the object, and it is
        // what a mount block carries. It exists once the object has been ghosted; before that the
        // result is -1, so call pump first.
        const GhostInfo* record = mServer->findGhostRecord(object);
        return record ? S32(record->index) : -1;
    }
    // A fresh client-side object bound to the datablock, not registered.
    void makeGhost(ShapeBase& ghost) {
        // The flag is set before the datablock is given, so the object is already a ghost when
        // setDataBlock runs. A failed ASSERT leaves just this helper, not the calling test.
        ghost.setNetFlags(NetObject::IsGhost);
        ASSERT_TRUE(ghost.setDataBlock(mData));
    }

    ShapeBaseData* mData = nullptr;
    std::vector<ShapeBase*> mObjects;
};

const char* tagText(U32 tag) {
    const char* text = TaggedStringTable::get()->textOf(tag);
    return text ? text : "";
}

// One update: the ghost-update part of GameBase (no bits), then what write adds.
struct CraftedUpdate {
    U8 buffer[512] = {};
    U32 bits = 0;

    explicit CraftedUpdate(const std::function<void(BitStream&)>& write) {
        // A plain GameBase packed with an empty mask supplies the leading bits that unpackUpdate
        // reads before the ShapeBase part. Without them the bits from write would be read at the
        // wrong position.
        GameBase base;
        BitStream out(buffer, sizeof(buffer));
        base.packUpdate(nullptr, 0, &out);
        write(out);
        bits = out.getBitPosition();
    }
    void readInto(ShapeBase& ghost, NetConnection* connection = nullptr) {
        // The length is rounded up to whole bytes: 13 bits give (13 + 7) / 8 = 2 bytes. The error
        // is cleared before reading, so what a test finds afterwards comes from this update alone.
        BitStream in(buffer, (bits + 7) / 8);
        NetConnection::clearPacketError();
        ghost.unpackUpdate(connection, &in);
    }
};

// Flags for the any group and the five blocks before the mount block.
void writeNoBlocks(BitStream& out) {
    // The five false flags stand for damage, threads, sounds, images and misc, in this order. The
    // caller goes on with the mount flag, so the order and the count must match what unpackUpdate
    // reads.
    out.writeBool(true);
    for (U32 i = 0; i < 5; ++i) {
        out.writeBool(false);
    }
}

using ShapeTestFiles::PackTrip;

} // namespace

// All the state is set before the first pump, so it has to travel in the ghost's initial update.
// The second half changes the same server object again to check that later updates reach the ghost
// which already exists.
TEST_F(ShapeGhostTest, FirstUpdateBringsTheStateIntoAFreshGhost) {
    AudioProfile* profile = new AudioProfile;
    ASSERT_TRUE(profile->assignDataBlockId() && profile->addToSim());
    ShapeBase* server = makeObject();
    server->setDamageLevel(0.5f);
    server->setDamageState(ShapeBase::Disabled);
    ASSERT_TRUE(server->setThreadSequence(2, 1, true));
    server->setShapeName("Bob");
    server->setSkinName("red.body");
    server->setCloakState(true, 3);
    ASSERT_TRUE(server->startSound(1, profile));
    pump();

    ShapeBase* ghost = ghostOf(server);
    ASSERT_NE(ghost, nullptr);
    ASSERT_NE(ghost->getShapeInstance(), nullptr);
    // Damage travels as a fraction of the maximum in 63 steps, rounded down: 0.5 / 2 = 0.25, times
    // 63 is 15.75, sent as 15, which comes back as 15 / 63 * 2, about 0.476. Full damage is step
    // 63 and so returns as exactly 2 further down.
    EXPECT_FLOAT_EQ(ghost->getDamageLevel(), 15.0f / 63.0f * 2.0f);
    EXPECT_EQ(ghost->getDamageState(), ShapeBase::Disabled);
    EXPECT_EQ(ghost->scriptThread(2).sequence, 1);
    EXPECT_EQ(ghost->scriptThread(2).state, ShapeBase::Thread::Play);
    // Slot 0 was never given a sequence, so this shows that the update for slot 2 did not spill
    // into another slot.
    EXPECT_EQ(ghost->scriptThread(0).sequence, -1);
    EXPECT_STREQ(tagText(ghost->shapeNameTag()), "Bob");
    const Vector<StringTableEntry>& skins = ghost->getShapeInstance()->getBaseMaterialNames();
    ASSERT_EQ(skins.size(), 1u);
    EXPECT_STREQ(skins[0], "red.body");
    EXPECT_TRUE(ghost->isCloaked());
    EXPECT_EQ(ghost->cloakMode(), 3u);
    EXPECT_FALSE(ghost->soundSlot(0).play);
    EXPECT_TRUE(ghost->soundSlot(1).play);
    EXPECT_EQ(ghost->soundSlot(1).profile, profile);

    // Later changes reach the same ghost.
    server->setDamageLevel(2.0f);
    server->stopSound(1);
    ASSERT_TRUE(server->stopThread(2));
    pump();
    EXPECT_FLOAT_EQ(ghost->getDamageLevel(), 2.0f);
    EXPECT_FALSE(ghost->soundSlot(1).play);
    EXPECT_EQ(ghost->scriptThread(2).state, ShapeBase::Thread::Stop);
    EXPECT_TRUE(mClient->errors.empty());
}

TEST_F(ShapeGhostTest, MountWaitsForTheMountsGhostAndUnmountTravels) {
    // The mount starts outside the root group while the rider is inside it, so the first pump
    // creates a ghost for the rider alone.
    ShapeBase* mount = makeObject(false);
    ShapeBase* rider = makeObject();
    mount->mountObject(rider, 3);
    pump();
    ShapeBase* riderGhost = ghostOf(rider);
    ASSERT_NE(riderGhost, nullptr);
    EXPECT_EQ(ghostOf(mount), nullptr);
    EXPECT_EQ(riderGhost->getObjectMount(), nullptr);

    // Once the mount comes into scope its ghost is made, and the rider's mount must follow in the
    // same pump although nothing on the rider was changed again. The server therefore has to keep
    // the mount pending for as long as the mount has no ghost.
    Sim::rootGroup()->addObject(mount);
    pump();
    ASSERT_NE(ghostOf(mount), nullptr);
    EXPECT_EQ(riderGhost->getObjectMount(), ghostOf(mount));
    EXPECT_EQ(riderGhost->getMountNode(), 3);

    rider->unmount();
    pump();
    EXPECT_EQ(riderGhost->getObjectMount(), nullptr);
    EXPECT_TRUE(mClient->errors.empty());
}

// An image that fires while the trigger is down: Ready, then Fire for four ticks.
ShapeBaseImageData* makeFiringImage() {
    ShapeBaseImageData* image = new ShapeBaseImageData;
    image->shapeFile = internString("shapes/body.dts");
    image->stateName[0] = internString("Ready", true);
    image->stateTransitionTriggerDown[0] = internString("Fire");
    image->stateName[1] = internString("Fire", true);
    image->stateFire[1] = true;
    // With this time-out the state ends on the fourth tick, which is why the test using the image
    // runs four ticks. Changing the value changes that number as well.
    image->stateTimeoutValue[1] = 0.1f;
    image->stateTransitionTimeout[1] = internString("Ready");
    // A failed registration returns null, which the caller must check, since a fatal googletest
    // check cannot be used in a function returning a pointer.
    if (!image->assignDataBlockId() || !image->addToSim()) {
        return nullptr;
    }
    char error[256] = {};
    EXPECT_TRUE(image->preloadResources(true, error, sizeof(error))) << error;
    return image;
}

// Server and ghost each run the image's states on their own ticks. Only the server starts a new
// shot from the trigger; the ghost starts one when the fire counter it receives differs from its
// own.
TEST_F(ShapeGhostTest, ImagesReachTheGhostWithTheirSkinAndReplayEachFiring) {
    ShapeBaseImageData* image = makeFiringImage();
    ASSERT_NE(image, nullptr);
    const U32 red = TaggedStringTable::get()->intern("red");
    ShapeBase* server = makeObject();
    ASSERT_TRUE(server->mountImage(image, 1, true, red));
    server->setImageTrigger(1, true);
    ASSERT_TRUE(server->isImageFiring(1));
    pump();

    // A fresh ghost of a firing image starts in its fire state.
    ShapeBase* ghost = ghostOf(server);
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->getMountedImage(1), image);
    EXPECT_EQ(ghost->getMountedImage(0), nullptr);
    EXPECT_STREQ(tagText(ghost->getImageSkinTag(1)), "red");
    EXPECT_TRUE(ghost->isImageFiring(1));
    EXPECT_EQ(ghost->getImageStruct(1).fireCount, 1u);

    // The server fires again after the time-out; the ghost replays it from the counter.
    for (U32 i = 0; i < 4; ++i) {
        // The trigger is still down, so on the fourth tick the server goes from Fire through Ready
        // into Fire again, and its counter goes from 1 to 2. The ghost gets the same ticks but no
        // update in between, so it stops in Ready.
        server->tick(nullptr);
        ghost->tick(nullptr);
    }
    ASSERT_EQ(server->getImageStruct(1).fireCount, 2u);
    EXPECT_FALSE(ghost->isImageFiring(1)); // back in Ready: it waits for the counter
    pump();
    EXPECT_TRUE(ghost->isImageFiring(1));
    EXPECT_EQ(ghost->getImageStruct(1).fireCount, 2u);

    // The image is unmounted and the change pumped before the datablock is deleted at the end, so
    // neither the server object nor the ghost still has it mounted then.
    ASSERT_TRUE(server->unmountImage(1));
    pump();
    EXPECT_EQ(ghost->getMountedImage(1), nullptr);
    EXPECT_TRUE(mClient->errors.empty());
    TaggedStringTable::get()->release(red, false);
    image->deleteSelf();
}

TEST_F(ShapeGhostTest, TheVisibleMeshListHidesTheOtherObjectsOfTheGhost) {
    ShapeBase* server = makeObject();
    const TSShape* shape = mData->shape();
    Vector<S32> bodyOnly;
    bodyOnly.pushBack(shape->indexOfName(internString("body")));
    // The list is set before the first pump, so the ghost receives it with its initial state; the
    // first case then sets the same list once more.
    server->setVisibleMeshes(bodyOnly);
    EXPECT_EQ(server->meshListInitialCount(), 2); // "body" and "flag"
    pump();
    ShapeBase* ghost = ghostOf(server);
    ASSERT_NE(ghost, nullptr);
    struct Case { Vector<S32> list; bool flagShown; };
    // The list names the objects to show, and an empty list hides nothing. With the body alone
    // listed, "flag" must have visibility 0 and be forced hidden; with the empty list both objects
    // are back at 1.
    const Case cases[] = {{bodyOnly, false}, {Vector<S32>(), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list.size());
        server->setVisibleMeshes(c.list);
        pump();
        for (const TSShapeInstance::MeshObjectInstance& object :
             ghost->getShapeInstance()->meshObjects) {
            // The names are looked up in the shape, because the order of the instance's objects is
            // not something this check should depend on.
            const std::string name = shape->names[U32(object.record->nameIndex)];
            const bool shown = name == "body" || c.flagShown;
            SCOPED_TRACE(name);
            EXPECT_EQ(object.visibility, shown ? 1.0f : 0.0f);
            EXPECT_EQ(object.forceHidden, !shown);
        }
    }
    EXPECT_TRUE(mClient->errors.empty());
}

TEST_F(ShapeGhostTest, MountBlocksNamingNoShapeGhostOrALoopAreRefused) {
    ShapeBase* mount = makeObject();
    ShapeBase* rider = makeObject();
    mount->mountObject(rider, 0);
    pump();
    ShapeBase* mountGhost = ghostOf(mount);
    ASSERT_NE(mountGhost, nullptr);
    // A valid mount is set up first, rider on mount. The mount's ghost is then told to mount its
    // own rider, which would close a loop of two.
    ASSERT_EQ(ghostOf(rider)->getObjectMount(), mountGhost);

    struct Case { const char* name; S32 index; };
    // Both indices are taken after the pump, when the server has records for the two objects. They
    // name real ghosts, so these two cases must fail because of the loop and not because the
    // lookup finds nothing.
    const Case cases[] = {
        {"no ghost", 1000},
        {"itself", ghostIndexOf(mount)},
        {"its rider", ghostIndexOf(rider)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CraftedUpdate update([&](BitStream& out) {
            writeNoBlocks(out);
            // The first flag says that a mount block follows, the second that the object is
            // mounted, so an index and a node have to come next.
            out.writeBool(true);
            out.writeBool(true);
            out.writeUnsigned(U32(c.index), ShapeBase::MountGhostBits);
            out.writeUnsigned(1, ShapeBase::MountNodeBits);
        });
        // The client connection is passed because a ghost index means something only in the
        // connection that holds the ghosts.
        update.readInto(*mountGhost, mClient);
        // Searching backwards from position 0 can match only at the start of the text, so this
        // tests the prefix and leaves the rest of the message free.
        EXPECT_EQ(std::string(NetConnection::getPacketError()).rfind("invalid packet - ", 0), 0u);
        EXPECT_EQ(mountGhost->getObjectMount(), nullptr);
    }
    NetConnection::clearPacketError();
}

TEST_F(ShapeGhostTest, SmallUpdatesHaveTheirExactForm) {
    ShapeBase* server = makeObject(false);
    GameBase base;
    struct Case { const char* name; U32 mask; U32 extraBits; };
    // The extra bits are what ShapeBase adds to GameBase. A scale change touches none of its
    // blocks and costs the one false "any" flag. An unmount costs 8: the "any" flag, five empty
    // blocks, and the two mount flags.
    const Case cases[] = {
        {"scale only", GameBase::ScaleMask, 1},
        {"unmounted, later update", ShapeBase::MountedMask, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PackTrip plain;
        // The plain object is packed with the same mask, so the base class's own bits cancel out
        // and the expected numbers hold even if that part grows.
        plain.pack(base, c.mask);
        PackTrip shape;
        shape.pack(*server, c.mask);
        EXPECT_EQ(shape.bits, plain.bits + c.extraBits);
    }
    // The unmount is written as 1, 0 at the end.
    PackTrip unmount;
    unmount.pack(*server, ShapeBase::MountedMask);
    BitStream in(unmount.buffer, sizeof(unmount.buffer));
    in.setBitPosition(unmount.bits - 2);
    EXPECT_TRUE(in.readBool());
    EXPECT_FALSE(in.readBool());
}

TEST_F(ShapeGhostTest, FadesTravelWithoutDelayAndAtMostOneSecond) {
    struct Case { F32 seconds; F32 delay; bool fadeOut; bool fading; F32 time; F32 value; };
    // A fade of 1.5 seconds must arrive as 1.0, while 0.5 stays as it is. A fade out starts at the
    // value 1 and a fade in at 0, so the ghost begins where the server began.
    const Case cases[] = {
        {1.0f, 0.0f, true, true, 1.0f, 1.0f},
        {1.5f, 0.0f, true, true, 1.0f, 1.0f},
        {0.5f, 0.0f, false, true, 0.5f, 0.0f},
        {0.5f, 2.0f, false, false, 1.0f, 0.0f}, // delay running: only the value's flag
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        ShapeBase* server = makeObject(false);
        server->startFade(c.seconds, c.delay, c.fadeOut);
        PackTrip trip;
        trip.pack(*server, ShapeBase::CloakMask);
        ShapeBase ghost;
        makeGhost(ghost);
        trip.unpack(ghost);
        EXPECT_STREQ(NetConnection::getPacketError(), "");
        EXPECT_EQ(ghost.isFading(), c.fading);
        EXPECT_NEAR(ghost.fadeTime(), c.time, 1e-4f);
        EXPECT_EQ(ghost.fadeValue(), c.value);
        // While the delay runs the ghost is not fading and receives no direction, so there is
        // nothing to compare in that case.
        if (c.fading) {
            EXPECT_EQ(ghost.isFadeOut(), c.fadeOut);
        }
    }
}

TEST_F(ShapeGhostTest, RefusedBlocksLeaveTheRestUnread) {
    struct Case {
        const char* name;
        std::function<void(BitStream&)> write;
        bool refused;
        bool cloaked; // the block after the refused one was read
    };
    // The id belongs to an existing datablock of the wrong class. Finding the id is therefore not
    // enough to accept it as an image; its type has to be checked too.
    const U32 shapeDataId = mData->getId();
    const auto threadBlock = [](U32 sequence) {
        // The inner function captures the sequence by value, because it is called long after
        // threadBlock has returned and its parameter is gone.
        return [sequence](BitStream& out) {
            out.writeBool(true);  // any
            out.writeBool(false); // damage
            out.writeBool(true);  // threads
            out.writeBool(true);
            // The shape has sequences 0 and 1, so 2 is the first one out of range. Both cases use
            // otherwise identical bits, so a different result can come only from this number.
            out.writeUnsigned(sequence, ShapeBase::SequenceBits);
            out.writeUnsigned(ShapeBase::Thread::Play, ShapeBase::ThreadStateBits);
            out.writeBool(true);
            out.writeBool(false);
            out.writeUnitFloat(0.0f, ShapeBase::PausePositionBits);
            out.writeBool(false);
            for (U32 i = 1; i < ShapeBase::MaxScriptThreads; ++i) {
                out.writeBool(false);
            }
            out.writeBool(false); // sounds
            out.writeBool(false); // images
            out.writeBool(true);  // misc: the cloak, which must not be applied after a refusal
            out.writeBool(true);
            out.writeBool(true);
            out.writeUnsigned(2, ShapeBase::CloakModeBits);
            out.writeBool(false);
            out.writeBool(false);
            out.writeBool(true);
            // The four empty parts after the cloak are name, media, skins and meshes. Each needs
            // its flag, or the mount flag would be read in the wrong place.
            for (U32 i = 0; i < 4; ++i) {
                out.writeBool(false);
            }
            out.writeBool(false); // mount
        };
    };
    const Case cases[] = {
        {"damage state 3",
         [](BitStream& out) {
             out.writeBool(true);
             out.writeBool(true);
             // The level of 0.5 is readable and comes before the refused state, yet the ghost must
             // stay at 0: nothing of a damage block is applied unless the whole block is accepted.
             out.writeUnitFloat(0.5f, ShapeBase::DamageBits);
             out.writeUnsigned(3, ShapeBase::DamageStateBits);
             out.writeDirection(Point3F(0, 0, 1), ShapeBase::DamageDirectionBits);
             out.writeBool(false);
             out.writeBool(false);
             out.writeBool(false);
             out.writeBool(false);
             out.writeBool(false);
         },
         true, false},
        {"sequence beyond the shape", threadBlock(2), true, false},
        {"sequence of the shape", threadBlock(1), false, true},
        {"image id of a shape datablock",
         [shapeDataId](BitStream& out) {
             out.writeBool(true);
             out.writeBool(false);
             out.writeBool(false);
             out.writeBool(false);
             out.writeBool(true); // images
             out.writeBool(true);
             out.writeBool(true);
             out.writeUnsigned(shapeDataId - SimDataBlock::FirstId, GameBase::DataBlockIdBits);
             out.writeBool(false);
             out.writeBool(false);
             out.writeBool(false);
             out.writeBool(false);
         },
         true, false},
        {"mount without a connection",
         [](BitStream& out) {
             writeNoBlocks(out);
             out.writeBool(true);
             out.writeBool(true);
             out.writeUnsigned(5, ShapeBase::MountGhostBits);
             out.writeUnsigned(0, ShapeBase::MountNodeBits);
         },
         true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShapeBase ghost;
        makeGhost(ghost);
        CraftedUpdate update(c.write);
        // No connection is passed, so the mount case has nothing in which its ghost index could be
        // looked up and must be refused instead of followed.
        update.readInto(ghost);
        const std::string error = NetConnection::getPacketError();
        EXPECT_EQ(error.rfind("invalid packet - ", 0) == 0, c.refused) << error;
        EXPECT_EQ(ghost.getDamageState(), ShapeBase::Enabled);
        EXPECT_EQ(ghost.getDamageLevel(), 0.0f);
        // The cloak comes after the threads, so it shows whether reading went on. It is set for
        // sequence 1 and must stay unset for sequence 2.
        EXPECT_EQ(ghost.isCloaked(), c.cloaked);
    }
    NetConnection::clearPacketError();
}

TEST_F(ShapeGhostTest, AGhostRendersOrIsUpdatedInTheCurrentFrameOnly) {
    // The quality manager is a single shared instance. The test creates it only when there is
    // none, and at the end destroys only one that it created itself.
    const bool ownQuality = RenderQualityManager::instance() == nullptr;
    if (ownQuality) {
        RenderQualityManager::create();
    }
    RenderQualityManager* quality = RenderQualityManager::instance();
    auto nextFrame = [quality] {
        quality->beginFrame();
        quality->endFrame();
    };
    ShapeBase ghost;
    makeGhost(ghost);
    // A frame passes first, so the fresh ghost is asked about a frame in which it was neither
    // drawn nor updated.
    nextFrame();
    EXPECT_FALSE(ghost.didRenderLastRender());
    CraftedUpdate update(writeNoBlocks);
    update.readInto(ghost);
    EXPECT_TRUE(ghost.didRenderLastRender());
    nextFrame();
    EXPECT_FALSE(ghost.didRenderLastRender());
    // A refused update still counts: it was read in this frame.
    CraftedUpdate refused([](BitStream& out) {
        out.writeBool(true);
        out.writeBool(true); // a damage block with the state 3
        out.writeUnitFloat(0.5f, ShapeBase::DamageBits);
        out.writeUnsigned(3, ShapeBase::DamageStateBits);
        out.writeDirection(Point3F(0, 0, 1), ShapeBase::DamageDirectionBits);
    });
    refused.readInto(ghost);
    EXPECT_TRUE(ghost.didRenderLastRender());
    if (ownQuality) {
        RenderQualityManager::destroy();
    }
}

namespace {

// Ghosts whose shape instances load their textures: skin pictures in the shape's folder.
class ShapeSkinGhostTest : public ShapeGhostTest {
protected:
    void SetUp() override {
        ShapeGhostTest::SetUp();
        ResManager::get()->setCreateFunction(".png", constructBitmapPNG);
        TextureManager::init();
        // Loading at once lets a test read the texture right after a skin change, without waiting
        // for a delayed load.
        TextureManager::smPreferences.delayLoadTextures = false; // world textures at once
        GBitmap picture(4, 4);
        std::vector<U8> bytes(4096);
        MemStream out(U32(bytes.size()), bytes.data(), false, true);
        ASSERT_TRUE(picture.savePng(out));
        for (const char* path : {"shapes/red.body.png", "shapes/blue.body.png"}) {
            // Only the bytes written so far are stored, not the whole 4096 byte buffer. Both files
            // hold the same picture, which is enough because the tests compare texture names and
            // not pixels.
            mWorking.folder().write(path, std::string(bytes.begin(), bytes.begin() + out.tell()));
            ResManager::get()->addFile(path);
        }
    }
    void TearDown() override {
        ShapeGhostTest::TearDown(); // the shapes, and the textures they hold, go first
        TextureManager::shutdown();
    }

    // A server object skinned "red.body" and its ghost, which shows that skin.
    ShapeBase* redGhost(ShapeBase*& server) {
        // The server object goes out through the reference parameter, since the return value is
        // the ghost. The ghost may be null, so callers check it before use.
        server = makeObject();
        server->setSkinName("red.body");
        pump();
        ShapeBase* ghost = ghostOf(server);
        EXPECT_TRUE(ghost && bodyTexture(ghost) == "shapes/red.body");
        return ghost;
    }
    static std::string bodyTexture(ShapeBase* object) {
        const TSMaterialList* list = object->getShapeInstance()->currentMaterialList();
        // On the server there is no material list, and an entry may lack a name. Each pointer is
        // checked before use, because building a std::string from a null pointer is undefined.
        const TextureEntry* entry = list ? list->handles[0].getEntry() : nullptr;
        return entry && entry->name ? entry->name : "";
    }
    static std::string tagged(U32 tag) {
        char text[TaggedStringTable::TagTextSize];
        TaggedStringTable::formatTag(tag, text);
        return text;
    }
};

} // namespace

TEST_F(ShapeSkinGhostTest, ASkinGivenOnTheServerRetexturesTheGhost) {
    TaggedStringTable* table = TaggedStringTable::get();
    ShapeBase* server = nullptr;
    ShapeBase* ghost = redGhost(server);
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(server->getShapeInstance()->currentMaterialList(), nullptr); // draws nothing

    // A tagged text names its string; the object holds a reference while it is the skin.
    const U32 blue = table->intern("blue.body");
    server->setSkinName(tagged(blue).c_str());
    // One reference is the test's own from intern, the other belongs to the object for its skin.
    EXPECT_EQ(table->engineRefCount(blue), 2u);
    pump();
    EXPECT_EQ(bodyTexture(ghost), "shapes/blue.body");
    const U32 blueRefs = table->engineRefCount(blue); // with the connection's

    // A tagged text whose string is gone, or byte 0, is no skin: the list stays.
    const U32 gone = table->intern("green.body");
    // Releasing the only reference drops the string, while the number still formats as a tag. This
    // gives a well-formed tagged text that names nothing.
    table->release(gone, false);
    for (const std::string& text : {tagged(gone), std::string()}) {
        server->setSkinName(text.c_str());
        pump();
        EXPECT_STREQ(server->getShapeInstance()->getBaseMaterialNames()[0], "blue.body");
        EXPECT_EQ(bodyTexture(ghost), "shapes/blue.body");
    }
    EXPECT_EQ(table->engineRefCount(blue), blueRefs - 1); // released with the skin

    // A client applies a skin at once.
    ghost->setSkinName("red.body");
    EXPECT_EQ(bodyTexture(ghost), "shapes/red.body");
    EXPECT_TRUE(mClient->errors.empty());
    table->release(blue, false);
}

// A skin is a texture below the shape's folder: names that could leave it are refused
// whether a server's update, the server's script or the client's script gives them.
TEST_F(ShapeSkinGhostTest, SkinNamesThatCouldLeaveTheShapesFolderAreRefused) {
    TaggedStringTable* table = TaggedStringTable::get();
    ShapeBase* server = nullptr;
    ShapeBase* ghost = redGhost(server);
    ASSERT_NE(ghost, nullptr);
    const char* const tricks[] = {
        "../red.body", "shapes/../../red.body", "/etc/red.body", "..\\red.body",
        "C:red.body",  "skins//red.body",       "../",           "..",
    };
    for (const char* trick : tricks) {
        SCOPED_TRACE(trick);
        // The log is captured anew for each name, so the count at the end of the loop covers this
        // name alone.
        CapturedLog log;
        // A hostile server's update: a skin block carrying the name.
        const U32 tag = table->intern(trick);
        CraftedUpdate update([&](BitStream& out) {
            out.writeBool(true); // any
            for (U32 i = 0; i < 4; ++i) {
                out.writeBool(false); // damage, threads, sounds, images
            }
            out.writeBool(true);  // misc
            out.writeBool(false); // cloak
            out.writeBool(false); // name
            out.writeBool(false); // media
            out.writeBool(true);  // skins
            out.writeUnsigned(1, ShapeBase::SkinCountBits);
            // The name is written by the server connection and read through the client connection,
            // the two ends of one pair, so the tagged string is resolved as in a real update.
            mServer->writeTaggedString(out, tag);
            out.writeBool(false); // meshes
            out.writeBool(false); // mount
        });
        update.readInto(*ghost, mClient);
        table->release(tag, false);
        EXPECT_STREQ(NetConnection::getPacketError(), "");
        Con::executeObjectMethod(ghost, 3, "setSkinName", trick);
        Con::executeObjectMethod(server, 3, "setSkinName", trick);
        pump();
        EXPECT_EQ(bodyTexture(ghost), "shapes/red.body");
        EXPECT_STREQ(ghost->getShapeInstance()->getBaseMaterialNames()[0], "red.body");
        EXPECT_STREQ(server->getShapeInstance()->getBaseMaterialNames()[0], "red.body");
        EXPECT_STREQ(ghost->getShapeInstance()->currentSkinName(), "red.body");
        // Three refusals are expected: one for the update, one for the client's script call and
        // one for the server's. A fourth would mean that the server had passed the refused name on
        // to the ghost in the pump.
        EXPECT_EQ(log.containing(std::string("TSShapeInstance::setSkin: refused skin name '") +
                                 trick + "'")
                      .size(),
                  3u);
    }
    // A name in a folder below the shape's is a skin like any other.
    ghost->setSkinName("skins/blue.body");
    // No texture of this name was written in SetUp. The name is accepted all the same, so the
    // check looks at the form of the path and not at whether a file exists.
    EXPECT_STREQ(ghost->getShapeInstance()->getBaseMaterialNames()[0], "skins/blue.body");
    EXPECT_TRUE(mClient->errors.empty());
}

TEST_F(ShapeGhostTest, ATaggedTextNamesTheShapeNamesString) {
    TaggedStringTable* table = TaggedStringTable::get();
    const U32 bob = table->intern("Bob");
    char text[TaggedStringTable::TagTextSize];
    TaggedStringTable::formatTag(bob, text);
    ShapeBase* server = makeObject();
    server->setShapeName(text);
    // The object must use the very tag it was given, not a new string holding the tag's text.
    EXPECT_EQ(server->shapeNameTag(), bob);
    pump();
    EXPECT_STREQ(tagText(ghostOf(server)->shapeNameTag()), "Bob");
    table->release(bob, false);
}

TEST_F(ShapeGhostTest, DestructionOnTheGhostExplodesAndThrowsAPiecePerObject) {
    // The skeleton's two objects, body and flag, break into two pieces.
    ShapeTestFiles::writeShape(mWorking, "shapes/wreck.dts", ShapeFiles::skeletonShape());
    mData->debrisShapeName = internString("shapes/wreck.dts");
    char error[256] = {};
    // The wreck shape was named after SetUp had already preloaded the datablock, so the resources
    // have to be loaded again here.
    ASSERT_TRUE(mData->preloadResources(false, error, sizeof(error))) << error;
    ExplosionData* boom = new ExplosionData;
    ASSERT_TRUE(boom->assignDataBlockId() && boom->addToSim());
    mData->explosion = boom;
    NetConnection* previous = NetConnection::getConnectionToServer();
    // The explosion and the debris are looked for among the members of the connection to the
    // server, so the test's client has to be that connection while the ghost is destroyed.
    NetConnection::setConnectionToServer(mClient);

    ShapeBase* server = makeObject();
    Matrix44F placed;
    placed.setColumn(3, Point3F(10, 20, 30));
    server->setTransform(placed);
    // The ghost is created while the object is still intact, so the destruction reaches it as a
    // later update.
    pump();
    ShapeBase* ghost = ghostOf(server);
    ASSERT_NE(ghost, nullptr);
    // Adding the position to the box centre is enough because the transform moves the object
    // without turning it.
    const Point3F centre = ghost->getObjBox().center() + ghost->getPosition();
    const Point3F damageDirection(1, 0, 0);
    server->setDamageDirection(damageDirection);
    server->setDamageState(ShapeBase::Destroyed);
    pump();
    ASSERT_EQ(ghost->getDamageState(), ShapeBase::Destroyed);

    std::vector<Debris*> pieces;
    U32 explosions = 0;
    for (SimObject* member : *mClient) {
        if (Debris* piece = dynamic_cast<Debris*>(member)) {
            pieces.push_back(piece);
        }
        explosions += dynamic_cast<Explosion*>(member) ? 1 : 0;
    }
    EXPECT_EQ(explosions, 1u);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_NE(pieces[0]->part(), pieces[1]->part());
    // The two pieces show different parts of one shared wreck instance, one mesh object each.
    EXPECT_EQ(pieces[0]->part()->sourceInstance, pieces[1]->part()->sourceInstance);
    for (Debris* piece : pieces) {
        ASSERT_NE(piece->part(), nullptr);
        EXPECT_EQ(piece->part()->meshObjects.size(), 1u);
        // No debris block given: the datablock's default one, kept for the next destruction.
        EXPECT_EQ(piece->debrisData(), mData->debrisForPieces());
        EXPECT_LT((piece->getPosition() - centre).length(), 0.001f);
        // Normalizing makes the dot product the cosine of the angle to the damage direction. The
        // pieces may spread by up to 50 degrees, so the value must be at least about 0.643, less a
        // small tolerance.
        Point3F velocity = piece->getVelocity();
        velocity.normalize();
        EXPECT_GE(mDot(velocity, damageDirection), std::cos(50.0f * 3.14159265f / 180.0f) - 1e-4f);
    }
    EXPECT_EQ(mData->debris, nullptr);
    // The pieces flew along x, but after the destruction the ghost holds the upward direction
    // again and no longer the one it was sent.
    EXPECT_EQ(ghost->getDamageDirection(), Point3F(0, 0, 1));
    for (Debris* piece : pieces) {
        piece->deleteSelf();
    }
    NetConnection::setConnectionToServer(previous);
    // The datablock lets go of the explosion before the explosion is deleted, so it is not left
    // with a dangling pointer.
    mData->explosion = nullptr;
    boom->deleteSelf();
}
