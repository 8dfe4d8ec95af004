// The placed interior: what onAdd builds and refuses, switching lights by index and name
// with their mask bits, the alarm mode, and the ghost update through a real BitStream from a
// server object to its ghost, a late joiner included. Buildings are ".dif" files written by
// the test writer into a fresh working folder: the two-room building with nine triggerable
// ramp lights and one ambient loop.
#include "interiorGLContext.h"
#include "interiorTestBuildings.h"
#include "interiorTestPictures.h"

#include "console/consoleCall.h"
#include "core/bitStream.h"
#include "core/resManager.h"
#include "dgl/gBitmap.h"
#include "dgl/materialList.h"
#include "dgl/textureHandle.h"
#include "dgl/textureManager.h"
#include "interior/interior.h"
#include "interior/interiorInstance.h"
#include "interior/interiorLMManager.h"
#include "interior/interiorRes.h"
#include "interior/interiorSceneLightingHooks.h"
#include "interior/interiorSkuHooks.h"
#include "interior/interiorTrans.h"
#include "lighting/sceneLighting.h"
#include "platform/platformString.h"
#include "sim/netConnection.h"
#include "support/capturedLog.h"
#include "support/vectorItems.h"
#include "content/interiorFiles.h"
#include "support/workingFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Light groups have eight mask bits, 0x8 to 0x400, handed out by light index modulo 8. Nine is the
// smallest count that makes two lights share one: light 8 falls on light 0's bit.
constexpr U32 TriggerableLights = 9;
// The index right after the triggerable lights, because lightBuilding() appends the ambient light
// last.
constexpr U32 AmbientLight = TriggerableLights;

// The two-room building with lights "light0" .. "light8" (ramps from state 0 to 1) and the
// ambient "lamp", a loop of its one state.
InteriorFiles::InteriorDescription lightBuilding(bool alarm) {
    // Only the lights and their names are replaced below. The light states and state data of the
    // two-room building stay, and the state indexes given here point into them.
    InteriorFiles::InteriorDescription d = InteriorFiles::twoRoomBuilding();
    // This byte is all that differs between the two buildings of the fixture. With 0 the building
    // has no alarm state and setAlarmMode() leaves it unchanged.
    d.alarmByte = alarm ? 1 : 0;
    d.animatedLights.clear();
    d.nameBuffer.clear();
    // The bound is inclusive: the extra turn, i equal to TriggerableLights, makes the ambient
    // light.
    for (U32 i = 0; i <= TriggerableLights; ++i) {
        Interior::AnimatedLight light;
        // A byte offset into the name buffer, so it has to be read before the name is appended.
        // "light0" and its terminator take 7 bytes, which puts light1 at 7, light2 at 14 and the
        // lamp at 63.
        light.nameIndex = U32(d.nameBuffer.size());
        // All nine ramps share states 0 and 1, so they differ in name and index only. State 2
        // belongs to the lamp alone.
        light.stateIndex = i < TriggerableLights ? 0 : 2;
        light.stateCount = i < TriggerableLights ? 2 : 1;
        // Type 0 is listed by echoTriggerableLights as TriggerableRamp and type 3 as
        // AmbientLooping.
        light.flags = i < TriggerableLights ? 0 : 3;
        light.duration = 1000;
        d.animatedLights.push_back(light);
        const std::string name = i < TriggerableLights ? "light" + std::to_string(i) : "lamp";
        d.nameBuffer += name;
        // Appending a std::string leaves out its terminator, so it is added by hand. Without it a
        // name read from its offset would run on into the next one.
        d.nameBuffer.push_back('\0');
    }
    return d;
}

// Binary mode keeps the bytes as they are on platforms that translate line ends. The stream is a
// temporary and closes at the end of the statement, so the file is complete before a caller
// registers it.
void writeFileInteriorInstance(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// Holds server objects and their ghosts in one process. The two sides are joined only by the
// packet buffer: pack() fills it, unpack() reads it into a ghost, and nothing replicates until a
// test calls both. The managers are created and destroyed around each test, so handles and cached
// buildings do not carry over.
class InteriorInstanceTest : public testing::Test {
protected:
    // The resource manager has to exist before its loaders and files are registered, and both
    // texture and light map managers are up before a test adds its first object.
    void SetUp() override {
        openInteriorGLContext();
        ResManager::create(false);
        // Loaders are chosen by file extension, so both have to be registered before a test loads
        // a building or a picture.
        ResManager::get()->setCreateFunction(".dif", constructInteriorDIF);
        ResManager::get()->setCreateFunction(".png", constructBitmapPNG);
        TextureManager::init();
        TextureManager::smPreferences.delayLoadTextures = false; // world textures at once
        InteriorLMManager::init();
        std::filesystem::create_directory("interiors");
        // The building's materials are brick and then wood, so the tests find the brick in slot 0
        // of a ghost's material list.
        writeSolidPng("interiors/brick.png", 4, 4, ColorI(150, 40, 30));
        writeSolidPng("interiors/wood.png", 4, 4, ColorI(120, 90, 40));
        for (bool alarm : {true, false}) {
            InteriorFiles::ResourceDescription resource;
            resource.detailLevels = {lightBuilding(alarm)};
            const std::string path = alarm ? "interiors/hall.dif" : "interiors/quiet.dif";
            writeFileInteriorInstance(path, InteriorFiles::buildInteriorFile(resource).bytes);
            // A fatal failure here makes the test framework skip the test body, while TearDown()
            // still runs.
            ASSERT_TRUE(ResManager::get()->addFile(path.c_str()));
        }
        // The packet error is static state shared by all tests, so one left by an earlier test is
        // dropped.
        NetConnection::clearPacketError();
    }
    // Tears down in dependency order: placed objects first, then the light maps, the buildings,
    // the textures and finally the resource manager.
    void TearDown() override {
        // The pointers are weak. One whose object is already gone reads as null and is skipped,
        // which prevents a second delete.
        for (SimObjectPtr<SimObject>& object : mObjects) {
            if (!object.isNull()) {
                object->deleteSelf();
            }
        }
        // Client copies hold handles into this manager, so it goes only after they are deleted.
        InteriorLMManager::shutdown();
        // The buildings hold their textures: they go before the texture manager.
        ResManager::get()->purgeAll();
        TextureManager::shutdown();
        ResManager::destroy();
    }

    // Makes a server-side object, since no ghost flag is set. The file name is assigned before
    // addToSim() because adding is what loads the building. The check is an EXPECT because an
    // ASSERT cannot be used in a function that returns a value.
    InteriorInstance* addServer(const char* file = "interiors/hall.dif") {
        auto* interior = new InteriorInstance;
        interior->assignFieldByName("interiorFile", file);
        EXPECT_TRUE(interior->addToSim());
        mObjects.emplace_back(interior);
        return interior;
    }

    // Packs the server object's update for the mask; the bits it leaves to send come back.
    U32 pack(InteriorInstance* server, U32 mask) {
        // Writing starts again at bit 0 of the shared buffer, so each update overwrites the one
        // before, and a test must unpack an update before it packs the next.
        BitStream stream(mPacket, sizeof(mPacket));
        const U32 remaining = server->packUpdate(nullptr, mask, &stream);
        // The stream ends with this function, so the length is kept for unpack(), which compares
        // it with what the ghost has read.
        mPacketBits = stream.getBitPosition();
        return remaining;
    }

    void unpack(InteriorInstance* ghost) {
        // Rounds the bit length up to whole bytes: 13 bits need (13 + 7) / 8 = 2 bytes.
        BitStream stream(mPacket, (mPacketBits + 7) / 8);
        ghost->unpackUpdate(nullptr, &stream);
        EXPECT_FALSE(stream.hasError());
        // The ghost has to read exactly the bits that were written. One bit more or less would
        // shift whatever follows this object in a real packet.
        EXPECT_EQ(stream.getBitPosition(), mPacketBits);
    }

    // A ghost made from the server object's initial block, added as the connection would.
    InteriorInstance* addGhost(InteriorInstance* server, bool expectAdded = true) {
        // The returned mask of unsent bits is dropped here. ALateJoinerSeesTheLightsThatAreOn
        // needs it and therefore builds its ghost by hand.
        pack(server, ~0u);
        auto* ghost = new InteriorInstance;
        // The flag comes before unpacking and adding, so that the object acts as a client copy in
        // both.
        ghost->setNetFlags(NetObject::IsGhost);
        // Unpacking comes before adding because the ghost gets its file name from the update
        // alone.
        unpack(ghost);
        const bool added = ghost->addToSim();
        EXPECT_EQ(added, expectAdded);
        // A refused ghost never entered the simulation and is not in mObjects, so it is deleted
        // directly. Callers that expect a refusal get null.
        if (!added) {
            delete ghost;
            return nullptr;
        }
        mObjects.emplace_back(ghost);
        return ghost;
    }

    // Looks at detail level 0 only, which is the one level these buildings have.
    static bool lightOn(InteriorInstance* interior, U32 light) {
        return interior->lightSet(0)->lights[light].active != 0;
    }

    // The first member, so it is constructed before the others and before SetUp() writes its
    // files, and it is destroyed last, after TearDown().
    WorkingFolder mFolder;
    std::vector<SimObjectPtr<SimObject>> mObjects;
    // Both ends of the imitated connection use this one buffer, one packet in size.
    U8 mPacket[BitStream::PacketSizeBytes] = {};
    U32 mPacketBits = 0;
};

} // namespace

// Both sides build the same set of lights from the building, but only the ghost takes a handle for
// light maps of its own. The server's handle stays at -1.
TEST_F(InteriorInstanceTest, AddingBuildsTheLightsOfEachSide) {
    InteriorInstance* server = addServer();
    EXPECT_EQ(server->getTypeMask(), 0x1u | 0x8u | 0x4000000u | 0x2000000u);
    EXPECT_EQ(static_cast<SimObject*>(server)->getKindCode(), 0x8000u);
    EXPECT_EQ(server->serverFileCrc(), ResManager::get()->findEntry("interiors/hall.dif")->crc);
    EXPECT_EQ(server->instanceLightMapHandle(), -1);
    InteriorInstance* ghost = addGhost(server);
    ASSERT_NE(ghost, nullptr);
    EXPECT_NE(ghost->instanceLightMapHandle(), -1);
    // The light map manager was initialised afresh in SetUp() and this is the first client copy,
    // so the building is registered under handle 0.
    EXPECT_EQ(ghost->detailInterior(0)->lightMapHandle, 0);
    for (InteriorInstance* side : {server, ghost}) {
        const InstanceLightSet& set = *side->lightSet(0);
        ASSERT_EQ(set.lights.size(), TriggerableLights + 1);
        // Triggerable lights start off; the ambient one runs on the client only.
        EXPECT_FALSE(lightOn(side, 0));
        // The expected value depends on the side: false for the server, true for the ghost.
        EXPECT_EQ(lightOn(side, AmbientLight), side == ghost);
        EXPECT_EQ(set.lights[0].color.red, 255);
        EXPECT_EQ(set.lights[0].color.alpha, 255);
        EXPECT_EQ(set.entries.size(), 2u);
        EXPECT_TRUE(set.dirtySurfaces.test(0)); // state 0's data names surface 0
    }
    // Light 8 of level 0 wraps round to the first group bit, the one that light 0 has.
    EXPECT_EQ(ghost->lightMaskBits()->maskForKey(LightMaskAllocator::keyOf(0, 8)), 0x8u);
}

// The server is added once with a good file. Each case then changes only what its next update
// carries or what the client finds locally, and the ghost's add has to fail with the matching
// packet error.
TEST_F(InteriorInstanceTest, AClientRefusesAMissingChangedOrUnsafeFile) {
    InteriorInstance* server = addServer();
    struct Case {
        const char* file;
        bool changeCrc;
        std::string error;
    };
    // Names that climb out of the folder or start at the root are answered with the same message
    // as a file that is absent.
    const Case cases[] = {
        {"interiors/missing.dif", false, "Unable to load interior: interiors/missing.dif"},
        {"interiors/hall.dif", true,
         "Local interior file 'interiors/hall.dif' does not match version on server."},
        {"../interiors/hall.dif", false, "Unable to load interior: ../interiors/hall.dif"},
        {"/interiors/hall.dif", false, "Unable to load interior: /interiors/hall.dif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        server->assignFieldByName("interiorFile", c.file);
        ResourceObject* entry = ResManager::get()->findEntry("interiors/hall.dif");
        // Both sides share one resource entry. The server recorded the checksum when it was added,
        // so flipping a bit now makes only the client's value differ from the one sent.
        const U32 crc = entry->crc;
        if (c.changeCrc) {
            entry->crc ^= 1;
        }
        // Without this, an error left by the case before could pass for this one's.
        NetConnection::clearPacketError();
        addGhost(server, false);
        EXPECT_EQ(std::string(NetConnection::getPacketError()), c.error);
        // Put back for the later cases. The EXPECT above does not leave the loop, so this line
        // runs even when it fails.
        entry->crc = crc;
    }
}

TEST_F(InteriorInstanceTest, SwitchingByNameMarksTheLightsGroupOnTheServerOnly) {
    InteriorInstance* server = addServer();
    InteriorInstance* ghost = addGhost(server);
    struct Case {
        const char* name;
        bool on;
        U32 light;
        U32 dirty; // 0: nothing changes
    };
    // The cases run in order on one server, and each starts from what the last one left. That is
    // why the second "light8" marks nothing. Names match in any letter case, light 3 has the bit
    // 0x8 << 3 = 0x40, and switching off light 5, which was never on, changes nothing.
    const Case cases[] = {
        {"LIGHT8", true, 8, 0x8},   {"light8", true, 8, 0},          {"Light0", true, 0, 0x8},
        {"light3", true, 3, 0x40},  {"lamp", true, AmbientLight, 0}, {"nothing", true, 0, 0},
        {"light3", false, 3, 0x40}, {"light5", false, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from an empty mask, so the mask read afterwards holds this case's
        // change alone.
        server->clearDirtyBits(~0u);
        // Cases that should change nothing are compared with this earlier state, since the light
        // may already be on.
        const bool before = lightOn(server, c.light);
        c.on ? server->activateLight(c.name) : server->deactivateLight(c.name);
        EXPECT_EQ(server->dirtyMask(), c.dirty);
        if (c.dirty) {
            EXPECT_EQ(lightOn(server, c.light), c.on);
        } else {
            EXPECT_EQ(lightOn(server, c.light), before);
        }
    }
    ghost->activateLight("light1");
    EXPECT_TRUE(lightOn(ghost, 1));
    // The value 0x7F8 covers the eight light group bits, 0x8 to 0x400. A ghost may switch its own
    // lights, but it marks none of these for sending.
    EXPECT_EQ(ghost->dirtyMask() & 0x7F8u, 0u);
}

// A building without an alarm state has to ignore the request fully: no change of mode and no
// dirty bit, so nothing would be sent.
TEST_F(InteriorInstanceTest, TheAlarmModeNeedsAnAlarmStateAndReplicates) {
    InteriorInstance* quiet = addServer("interiors/quiet.dif");
    quiet->clearDirtyBits(~0u);
    quiet->setAlarmMode(true);
    EXPECT_FALSE(quiet->inAlarmState());
    EXPECT_EQ(quiet->dirtyMask(), 0u);

    InteriorInstance* server = addServer();
    InteriorInstance* ghost = addGhost(server);
    server->clearDirtyBits(~0u);
    server->setAlarmMode(true);
    EXPECT_EQ(server->dirtyMask(), InteriorInstance::AlarmMask);
    // Sends only the marked bits, so the alarm bit by itself has to be enough to switch the ghost.
    pack(server, server->dirtyMask());
    unpack(ghost);
    EXPECT_TRUE(ghost->inAlarmState());
    // In the alarm state only alarm lights run: none here, so the ambient loop stands.
    ghost->lightSet(0)->lights[AmbientLight].time = 0;
    ghost->updateLights(300);
    EXPECT_EQ(ghost->lightSet(0)->lights[AmbientLight].time, 0u);
    server->setAlarmMode(false);
    pack(server, server->dirtyMask());
    unpack(ghost);
    ghost->updateLights(300);
    // The time spent in the alarm is not made up afterwards. The lamp goes on from 0 and stands at
    // 300, not 600.
    EXPECT_EQ(ghost->lightSet(0)->lights[AmbientLight].time, 300u);
}

TEST_F(InteriorInstanceTest, UpdatesCarryTheirChangesThroughABitStream) {
    InteriorInstance* server = addServer();
    InteriorInstance* ghost = addGhost(server);
    struct Step {
        const char* what;
        // Lambdas without captures convert to plain function pointers, which is why each change
        // takes the server as its argument.
        void (*change)(InteriorInstance*);
        U32 mask;
        std::vector<U32> lightsOn; // triggerable lights on the ghost afterwards
    };
    // The steps build on each other, and each lists every light that should be on afterwards.
    // Lights 0 and 8 share bit 3, so an update for that bit has to carry the state of both:
    // switching light 8 off must leave light 0 on.
    const Step steps[] = {
        {"light 8", [](InteriorInstance* s) { s->activateLight("light8"); }, 0x8, {8}},
        {"light 0 shares bit 3",
         [](InteriorInstance* s) { s->activateLight("light0"); },
         0x8,
         {0, 8}},
        {"light 7", [](InteriorInstance* s) { s->activateLight("light7"); }, 0x400, {0, 7, 8}},
        {"light 8 off", [](InteriorInstance* s) { s->deactivateLight("light8"); }, 0x8, {0, 7}},
        {"moved",
         [](InteriorInstance* s) {
             // Column 3 of the transform holds the position.
             Matrix44F transform;
             transform.setColumn(3, Point3F(5, 6, 7));
             s->setTransform(transform);
         },
         InteriorInstance::TransformMask,
         {0, 7}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        server->clearDirtyBits(~0u);
        step.change(server);
        EXPECT_EQ(server->dirtyMask(), step.mask);
        // A result of 0 means that the whole change fitted into this one update and nothing is
        // left to send.
        EXPECT_EQ(pack(server, server->dirtyMask()), 0u);
        unpack(ghost);
        std::vector<U32> on;
        for (U32 i = 0; i < TriggerableLights; ++i) {
            if (lightOn(ghost, i)) {
                on.push_back(i);
            }
        }
        EXPECT_EQ(on, step.lightsOn);
        // The positions are compared after every step, so an update that carries only lights must
        // also leave the placement alone.
        Point3F position;
        ghost->getTransform().getColumn(3, position);
        Point3F serverPosition;
        server->getTransform().getColumn(3, serverPosition);
        EXPECT_EQ(position, serverPosition);
    }
}

// A late joiner's initial block leaves the groups of lights that are on to send next.
TEST_F(InteriorInstanceTest, ALateJoinerSeesTheLightsThatAreOn) {
    // The lights are switched on before any ghost exists, so no earlier update could have told a
    // client about them.
    InteriorInstance* server = addServer();
    server->activateLight("light8");
    server->activateLight("light2");
    // Asks for everything except the light groups. The bits 0x8 for light 8 and 0x8 << 2 = 0x20
    // for light 2 have to come back as still to send.
    const U32 remaining = pack(server, ~0u & ~0x7F8u);
    EXPECT_EQ(remaining & 0x7F8u, 0x8u | 0x20u);
    auto* ghost = new InteriorInstance;
    ghost->setNetFlags(NetObject::IsGhost);
    unpack(ghost);
    // Adding comes between the two updates because it builds the ghost's light set, which the
    // second update then switches.
    ASSERT_TRUE(ghost->addToSim());
    mObjects.emplace_back(ghost);
    // The initial block alone does not turn the light on. That is left to the second update.
    EXPECT_FALSE(lightOn(ghost, 8));
    pack(server, remaining);
    unpack(ghost);
    for (U32 i = 0; i < TriggerableLights; ++i) {
        EXPECT_EQ(lightOn(ghost, i), i == 8 || i == 2) << i;
    }
}

namespace {

// A small catalogue: table index i holds sku number CatalogueSkus[i].
constexpr S32 CatalogueSkus[] = {2001, 2005, 3000};

// Gives the table index of a sku, or -1 when the catalogue does not have it: 2005 gives 1, and
// 1234 gives -1.
S32 catalogueIndexOf(S32 sku) {
    for (S32 i = 0; i < S32(std::size(CatalogueSkus)); ++i) {
        if (CatalogueSkus[i] == sku) {
            return i;
        }
    }
    return -1;
}

// The index comes out of an update and may lie beyond the client's table, so both ends are
// checked. With three entries, index 7 gives -1.
S32 catalogueSkuAt(S32 index) {
    return index >= 0 && index < S32(std::size(CatalogueSkus)) ? CatalogueSkus[index] : -1;
}

// Only the table lookups: the catalogue queries stay unset, as the code allows.
const InteriorSkuHooks CatalogueHooks = {catalogueIndexOf, catalogueSkuAt, nullptr, nullptr,
                                         nullptr};

} // namespace

// The sku pairs travel as catalogue indexes; the client turns them back into sku numbers,
// and without a catalogue knows none of them.
TEST_F(InteriorInstanceTest, SkuIndexesArriveAsSkuNumbers) {
    struct Case {
        const InteriorSkuHooks* hooks;
        std::vector<S32> expected;
    };
    // With the catalogue the indexes 2, 0, 7 and 1 become 3000, 2001, -1 and 2005. An unknown
    // index keeps its place as -1, so the values after it do not move into other pairs.
    const Case cases[] = {{&CatalogueHooks, {3000, 2001, -1, 2005}}, {nullptr, {-1, -1, -1, -1}}};
    const U32 indexes[] = {2, 0, 7, 1};
    InteriorInstance* server = addServer();
    InteriorInstance* ghost = addGhost(server);
    ASSERT_NE(ghost, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hooks ? "catalogue" : "no catalogue");
        // The hooks are global, so each case installs its own and the test clears them at the end.
        setInteriorSkuHooks(c.hooks);
        pack(server, InteriorInstance::SkuMask);
        // The update ends with an empty pair list: put four indexes in its place.
        BitStream stream(mPacket, sizeof(mPacket));
        // An empty list is just a zero count in the last SkuCountBits bits of the update. Going
        // back by that width overwrites the count, and the indexes follow it.
        stream.setBitPosition(mPacketBits - InteriorInstance::SkuCountBits);
        // The count is of single skus, not of pairs: two pairs are written as 4.
        stream.writeUnsigned(std::size(indexes), InteriorInstance::SkuCountBits);
        for (U32 index : indexes) {
            stream.writeUnsigned(index, InteriorInstance::SkuIndexBits);
        }
        // The longer length replaces the old one, so unpack() also checks that every added index
        // is read.
        mPacketBits = stream.getBitPosition();
        unpack(ghost);
        // Unpacking only stores the pairs. The textures change later, in cleanDirtyUnpackMasks().
        EXPECT_EQ(itemsOf(ghost->pendingSkuPairs()), c.expected);
    }
    setInteriorSkuHooks(nullptr);
}

// A ghost's swap binds the new picture, from the building's folder unless the name has
// one, to the first material of the original name that loads.
TEST_F(InteriorInstanceTest, ATextureSwapShowsTheNewPictureWhereItLoads) {
    // One picture lies in the building's own folder and the other in a folder that a replacement
    // name has to spell out.
    writeSolidPng("interiors/red.png", 4, 4, ColorI(200, 0, 0));
    std::filesystem::create_directory("skins");
    writeSolidPng("skins/blue.png", 4, 4, ColorI(0, 0, 200));
    // Loading the expected pictures beforehand gives their GL names. A swap that finds the same
    // picture gets the same shared texture, so comparing names is enough.
    const TextureHandle red("interiors/red", KindInterior, false);
    const TextureHandle blue("skins/blue", KindInterior, false);
    struct Case {
        const char* original;
        const char* replacement;
        const TextureHandle* shown; // null: the brick stays
        const char* logged;
    };
    // Letter case and file extension are ignored on both sides, so "skins/blue.jpeg" finds
    // blue.png. The "wood" case swaps the other material, which leaves the brick in slot 0. Names
    // with ".." or a leading slash are refused before any swap.
    const Case cases[] = {
        {"BRICK.PNG", "red.PNG", &red, nullptr},
        {"brick.png", "skins/blue.jpeg", &blue, nullptr},
        {"brick.png", "missing", nullptr, nullptr},
        {"wood", "red", nullptr, nullptr},
        {"", "red", nullptr, "NULL or empty original texture sent to"},
        {"brick.png", "../interiors/red", nullptr, "Refused texture"},
        {"brick.png", "/tmp/red", nullptr, "Refused texture"},
    };
    InteriorInstance* ghost = addGhost(addServer());
    ASSERT_NE(ghost, nullptr);
    // A copied handle keeps the brick texture loaded while its slot shows another picture, and it
    // is put back before each case.
    const TextureHandle brickTexture = ghost->materialList(0)->handles[0];
    const U32 brick = brickTexture.glName();
    // Texture name 0 means no texture in GL, so a brick that failed to load would make the
    // comparisons below worthless.
    ASSERT_NE(brick, 0u);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.original) + " -> " + c.replacement);
        ghost->materialList(0)->handles[0] = brickTexture;
        CapturedLog log;
        ghost->setTargetTexture(c.original, c.replacement);
        EXPECT_EQ(ghost->materialList(0)->handles[0].glName(), c.shown ? c.shown->glName() : brick);
        if (c.logged) {
            EXPECT_EQ(log.containing(c.logged).size(), 1u);
        }
    }
}

// Each client copy gets one object per translucent surface; it follows its owner while
// its arrays stay as first built.
TEST_F(InteriorInstanceTest, TranslucentSurfacesFollowTheirClientOwner) {
    // A triangle and a quad are the two winding sizes tried for the building's translucent
    // surface.
    for (U8 windingCount : {3, 4}) {
        SCOPED_TRACE(int(windingCount));
        InteriorFiles::InteriorDescription level = lightBuilding(false);
        // Surface 3 is the building's translucent one, and its corner count is what the built
        // object reports as its vertex count.
        level.surfaces[3].surface.windingCount = windingCount;
        InteriorFiles::ResourceDescription resource;
        resource.detailLevels = {level};
        // Each count gets its own file name, so the second pass cannot be given the building
        // already loaded in the first.
        const std::string path = "interiors/glass" + std::to_string(windingCount) + ".dif";
        writeFileInteriorInstance(path, InteriorFiles::buildInteriorFile(resource).bytes);
        ASSERT_TRUE(ResManager::get()->addFile(path.c_str()));
        InteriorInstance* server = addServer(path.c_str());
        // The server creates no such objects. They exist for drawing and belong to client copies.
        EXPECT_TRUE(server->transparentSurfaces().empty());
        InteriorInstance* ghost = addGhost(server);
        ASSERT_NE(ghost, nullptr);
        ASSERT_EQ(ghost->transparentSurfaces().size(), 1u);
        const InteriorTrans& glass = *ghost->transparentSurfaces()[0];
        EXPECT_EQ(glass.vertexCount(), windingCount);
        // A winding of n corners makes n - 2 triangles of three indices each: 3 indices for three
        // corners, 6 for four.
        EXPECT_EQ(glass.indices().size(), 3u * (windingCount - 2u));
        EXPECT_EQ(glass.alpha(), 7.0f);
        const Point3F centre = glass.centre();
        // This is a copy, not a reference, so a change made to the arrays by the move would show
        // up in the comparison.
        const Vector<InteriorRenderBatch::Vertex> built = glass.vertices();
        Matrix44F moved = ghost->getTransform();
        moved.setColumn(3, ghost->getPosition() + Point3F(10, 0, 0));
        // Only the owner is moved. The surface object's centre and position have to follow without
        // a call on it.
        ghost->setTransform(moved);
        EXPECT_FLOAT_EQ(glass.centre().x, centre.x + 10.0f);
        EXPECT_FLOAT_EQ(glass.centre().y, centre.y);
        EXPECT_FLOAT_EQ(glass.getPosition().x, ghost->getPosition().x);
        // The sizes must agree first, since the byte comparison below uses the old size for both
        // arrays.
        ASSERT_EQ(glass.vertices().size(), built.size());
        EXPECT_EQ(
            std::memcmp(glass.vertices().data(), built.data(), built.size() * sizeof(built[0])), 0);
    }
}

// Without lights only the fixed flags follow the scene object's part and the block flag.
TEST_F(InteriorInstanceTest, AnUpdateWithoutLightsCarriesOnlyItsFixedFlags) {
    // An interior without lights has no light groups to write, which leaves just the fixed part of
    // the update to measure.
    InteriorFiles::ResourceDescription resource;
    resource.detailLevels = {InteriorFiles::emptyInterior()};
    writeFileInteriorInstance("interiors/empty.dif", InteriorFiles::buildInteriorFile(resource).bytes);
    ASSERT_TRUE(ResManager::get()->addFile("interiors/empty.dif"));
    InteriorInstance* server = addServer("interiors/empty.dif");
    U8 plain[BitStream::PacketSizeBytes] = {};
    BitStream base(plain, sizeof(plain));
    // The qualified call skips the override and writes only the scene object's part, into a buffer
    // of its own. Its length is the base that the full update is measured against.
    server->SceneObject::packUpdate(nullptr, 0, &base);
    pack(server, 0);
    // Block flag, transform flag, alarm flag, then the sound, texture and sku flags.
    EXPECT_EQ(mPacketBits, base.getBitPosition() + 6);
}

TEST_F(InteriorInstanceTest, TheDebugTextNamesTheFileByItsLastComponent) {
    struct Case {
        const char* file;
        const char* ending;
    };
    // The last component is used only when more than one character follows the slash. With nothing
    // or a single character after it the whole name is shown, and an empty name gets a fixed text.
    const Case cases[] = {{"interiors/hall.dif", "-s-hall.dif"},
                          {"interiors/", "-s-interiors/"},
                          {"interiors/a", "-s-interiors/a"},
                          {"hall.dif", "-s-hall.dif"},
                          {"", "-s-no-file-name"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The object is never added to the simulation, so no file is loaded and the text depends
        // on the assigned name alone.
        InteriorInstance interior;
        interior.assignFieldByName("interiorFile", c.file);
        const std::string text = interior.debugString();
        // Checked first because the unsigned subtraction below would wrap round for a shorter text
        // and make substr() throw.
        ASSERT_GE(text.size(), std::strlen(c.ending));
        EXPECT_EQ(text.substr(text.size() - std::strlen(c.ending)), c.ending) << text;
    }
    InteriorInstance longName;
    longName.assignFieldByName("interiorFile", std::string(300, 'x').c_str());
    // A name of 300 characters has to be cut so that the whole text, prefix included, stays within
    // 126 characters.
    EXPECT_LE(std::strlen(longName.debugString()), 126u);
}

TEST_F(InteriorInstanceTest, AnEditorChangeSendsThePlacementAndChangedSounds) {
    InteriorInstance* server = addServer();
    AudioProfile* hum = new AudioProfile;
    // The profile has to be in the simulation to get the id by which the field refers to it.
    ASSERT_TRUE(hum->addToSim());
    struct Case {
        AudioProfile* profile;
        U32 mask;
    };
    // The cases follow one another on the same server. The sound bit appears only when the profile
    // differs from the one before: none to none, none to hum, then hum again without a change.
    const Case cases[] = {{nullptr, InteriorInstance::TransformMask},
                          {hum, InteriorInstance::TransformMask | InteriorInstance::AudioMask},
                          {hum, InteriorInstance::TransformMask}};
    for (const Case& c : cases) {
        server->clearDirtyBits(~0u);
        // This has to run before the field is written, because the call after the change compares
        // the sounds with those from before it.
        server->inspectPreApply();
        const std::string id = c.profile ? std::to_string(c.profile->getId()) : "";
        server->assignFieldByName("audioProfile", id.c_str());
        server->inspectPostApply();
        // Bit 0 is the scene object's own.
        EXPECT_EQ(server->dirtyMask() & ~1u, c.mask);
    }
    // The profile is not in mObjects, so TearDown() would not delete it.
    hum->deleteSelf();
}

namespace {

// A catalogue of skus 1 to 200 at table indexes 0 to 199; a few own textures, 40 has none.
StringTableEntry swatchTexture(S32 sku) {
    // Sku 10 names the building's first material, 20 a bare name that is looked up in the
    // building's folder, and 30 a name with its own folder.
    switch (sku) {
    case 10:
        return StringTable::global()->intern("brick.png", false);
    case 20:
        return StringTable::global()->intern("red", false);
    case 30:
        return StringTable::global()->intern("skins/blue", false);
    default:
        return nullptr;
    }
}

// The order is fixed by the structure: sku to index, index to sku, whether a sku exists, the
// texture of a sku, and the base sku of a texture name. The last one answers 0 for no sku, while
// the two index lookups answer -1.
const InteriorSkuHooks SwatchHooks = {
    [](S32 sku) { return sku >= 1 && sku <= 200 ? sku - 1 : -1; },
    [](S32 index) { return index >= 0 && index < 200 ? index + 1 : -1; },
    [](S32 sku) { return sku >= 1 && sku <= 200; }, swatchTexture,
    [](StringTableEntry name) { return stringCompareNoCase(name, "brick.png") == 0 ? 10 : 0; }};

} // namespace

TEST_F(InteriorInstanceTest, SkuPairsAreCheckedAgainstTheCatalogue) {
    setInteriorSkuHooks(&SwatchHooks);
    // Makes 70 numbers with distinct bases 100 to 134 and replacements 150 to 184. All are in the
    // catalogue, so only the length limit can act on them.
    std::string many;
    for (S32 i = 0; i < 35; ++i) {
        many += std::to_string(100 + i) + " " + std::to_string(150 + i) + " ";
    }
    struct Case {
        std::string text;
        std::string kept;
        const char* logged;
    };
    // A last sku without a partner is dropped. For a repeated base the first pair stays, so 5
    // keeps 6 and not 7. A pair with an unknown half goes as a whole, so 4 is lost together with
    // 300. What remains is ordered by base, and extra spaces do no harm.
    const Case cases[] = {
        {"1 2 3", "1 2", "Odd number of skus sent to setActiveSkus()! dropping last. 3"},
        {"5  6 5 7", "5 6", "Duplicate active sku: 5 <- 7 on InteriorInstance"},
        {"4 300 8 9", "8 9", "At least one sku doesn't exist:     4 <-   300"},
        {"9 8 2 1", "2 1 9 8", nullptr},
        {many, "", "setActiveSKUs: too many SKUs. Max is 63, got 70. Truncating."},
        {"", "", nullptr},
    };
    InteriorInstance* server = addServer();
    server->setModStaticFields(true); // as for an object made by script
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 20));
        CapturedLog log;
        const StringTableEntry field = StringTable::global()->intern("skuPairs", false);
        // Writes through the field, as a script would, so the text passes through all the checks.
        // Reading the field back gives the cleaned list and not the text that was given.
        server->setFieldByName(field, nullptr, c.text.c_str());
        // The overlong list is judged by its length alone, so its expected text is left empty and
        // not compared.
        if (c.text == many) {
            EXPECT_EQ(server->activeSkuPairs().size(), 63u);
        } else {
            EXPECT_EQ(std::string(server->getFieldByName(field, nullptr)), c.kept);
        }
        if (c.logged) {
            EXPECT_EQ(log.containing(c.logged).size(), 1u);
        }
    }
    setInteriorSkuHooks(nullptr);
}

// The client swaps only what changed: a new active sku replaces the old one's texture at
// once, a removed pair restores the base texture.
TEST_F(InteriorInstanceTest, AClientShowsTheActiveSkusTexturesAfterTheUpdate) {
    writeSolidPng("interiors/red.png", 4, 4, ColorI(200, 0, 0));
    std::filesystem::create_directory("skins");
    writeSolidPng("skins/blue.png", 4, 4, ColorI(0, 0, 200));
    const TextureHandle red("interiors/red", KindInterior, false);
    const TextureHandle blue("skins/blue", KindInterior, false);
    setInteriorSkuHooks(&SwatchHooks);
    InteriorInstance* server = addServer();
    InteriorInstance* ghost = addGhost(server);
    ASSERT_NE(ghost, nullptr);
    // The catalogue knows only the brick among the two materials. The wood gets 0, which is no
    // sku, and so has no entry.
    EXPECT_EQ(itemsOf(ghost->getBaseSkuList()), std::vector<S32>{10});
    // The base texture as a swap to its own name loads it: from the building's folder.
    const TextureHandle brick("interiors/brick", KindInterior, false);
    struct Case {
        const char* pairs;
        U32 shown;
    };
    // The cases run in order on one ghost. Going from 20 to 30 has to show blue although the slot
    // holds red and no longer the brick. Sku 40 has no texture, so blue stays and a message is
    // logged, and the empty list brings the brick back.
    const Case cases[] = {{"10 20", red.glName()},
                          {"10 30", blue.glName()},
                          {"10 40", blue.glName()},
                          {"", brick.glName()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pairs);
        server->setActiveSkuPairsString(c.pairs);
        pack(server, InteriorInstance::SkuMask);
        unpack(ghost);
        CapturedLog log;
        // The update only recorded the pairs, and the textures are swapped here. The log is
        // captured after unpacking, so it holds the messages of the swap alone.
        ghost->cleanDirtyUnpackMasks();
        EXPECT_EQ(std::string(ghost->activeSkuPairsText()), c.pairs);
        EXPECT_EQ(ghost->materialList(0)->handles[0].glName(), c.shown);
        if (std::string(c.pairs) == "10 40") {
            EXPECT_EQ(log.containing("textureless new sku: 40").size(), 1u);
        }
    }
    setInteriorSkuHooks(nullptr);
}

// A skin replaces "base" + its file name from the first '_'; the server keeps no materials
// to name.
TEST_F(InteriorInstanceTest, ASkinReplacesTheBaseTextureItsNameSelects) {
    InteriorFiles::InteriorDescription level = lightBuilding(false);
    // The first material is the one that a skin can select: "skins/wall_red.png" gives "_red" from
    // its first underscore on, and so "base_red".
    level.materials = {"base_red", "wood"};
    InteriorFiles::ResourceDescription resource;
    resource.detailLevels = {level};
    writeFileInteriorInstance("interiors/skinned.dif", InteriorFiles::buildInteriorFile(resource).bytes);
    ASSERT_TRUE(ResManager::get()->addFile("interiors/skinned.dif"));
    writeSolidPng("interiors/base_red.png", 4, 4, ColorI(200, 0, 0));
    std::filesystem::create_directory("skins");
    writeSolidPng("skins/wall_red.png", 4, 4, ColorI(0, 0, 200));
    writeSolidPng("skins/plain.png", 4, 4, ColorI(0, 200, 0));
    // Loaded beforehand, so the texture that the skin should bind can be recognised by its GL
    // name.
    const TextureHandle skin("skins/wall_red", KindInterior, false);
    InteriorInstance* server = addServer("interiors/skinned.dif");
    InteriorInstance* ghost = addGhost(server);
    ASSERT_NE(ghost, nullptr);
    const TextureHandle base = ghost->materialList(0)->handles[0];
    struct Case {
        const char* skin;
        U32 shown;
    };
    // "skins/plain.png" selects "baseplain", which no material is named.
    const Case cases[] = {{"skins/plain.png", base.glName()},
                          {"skins/wall_red.png", skin.glName()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skin);
        // Named by script, or the file a dynamic-content download wrote.
        for (bool downloaded : {false, true}) {
            // Puts the base texture back, so the second route cannot pass on the result of the
            // first.
            ghost->materialList(0)->handles[0] = base;
            if (downloaded) {
                ghost->onDownloadReady(c.skin);
            } else {
                ghost->setSkinName(c.skin);
            }
            EXPECT_EQ(ghost->materialList(0)->handles[0].glName(), c.shown) << downloaded;
        }
    }
    Vector<StringTableEntry> names;
    ghost->getBaseTextureNames(names);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_STREQ(names[0], "base_red");
    CapturedLog log;
    // The vector still holds the ghost's two names, so finding it empty afterwards shows that the
    // refusal also clears what the caller passed in.
    server->getBaseTextureNames(names);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(log.containing("getBaseTextureNames").size(), 1u);
}

// ---- The script face ----

namespace {

// The count includes the method name, so 1 means no arguments. The tests that pass one argument
// use 2.
std::string call(SimObject* object, const char* method) {
    return Con::executeObjectMethod(object, 1, method);
}

} // namespace

TEST_F(InteriorInstanceTest, ScriptQueriesAnswerOnEitherSide) {
    setInteriorSkuHooks(&SwatchHooks);
    InteriorInstance* server = addServer();
    InteriorInstance* ghost = addGhost(server);
    ASSERT_NE(ghost, nullptr);
    struct Case {
        const char* method;
        std::string server;
        std::string ghost;
    };
    // Only client copies hold materials, so only they have base skus.
    const Case cases[] = {
        {"getNumDetailLevels", "1", "1"},
        {"getNumZones", "3", "3"},
        {"getInteriorFileName", "interiors/hall.dif", "interiors/hall.dif"},
        {"getActiveSkuPairs", "", ""},
        {"getBaseSkus", "", "10"},
        {"hasBaseSkus", "0", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        EXPECT_EQ(call(server, c.method), c.server);
        EXPECT_EQ(call(ghost, c.method), c.ghost);
    }
    // The method takes all pairs as one text argument, which is why the count is 2 and not 5.
    Con::executeObjectMethod(server, 2, "setActiveSkuPairs", "10 20 3 4");
    EXPECT_EQ(call(server, "getActiveSkuPairs"), "3 4 10 20"); // ordered by base
    setInteriorSkuHooks(nullptr);

    Vector<StringTableEntry> names;
    ghost->getBaseTextureNames(names);
    ASSERT_EQ(names.size(), 2u);
    // Script receives the names as one text with tabs between them.
    EXPECT_EQ(call(ghost, "getBaseTextureNames"), std::string(names[0]) + "\t" + names[1]);
    CapturedLog log;
    EXPECT_EQ(call(server, "getBaseTextureNames"), "");
    EXPECT_EQ(log.containing("InteriorInstance::getBaseTextureNames() - can't be called on "
                             "server-side object.")
                  .size(),
              1u);
}

TEST_F(InteriorInstanceTest, ServerCommandsRefuseClientCopies) {
    InteriorInstance* server = addServer();
    InteriorInstance* ghost = addGhost(server);
    ASSERT_NE(ghost, nullptr);
    struct Case {
        const char* method;
        const char* argument; // null: none
    };
    // The mixed letter case of "oN" and "LIGHT3" also shows that both arguments are read without
    // regard to case.
    const Case cases[] = {
        {"setAlarmMode", "oN"}, {"activateLight", "LIGHT3"}, {"echoTriggerableLights", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        CapturedLog log;
        if (c.argument) {
            Con::executeObjectMethod(ghost, 2, c.method, c.argument);
        } else {
            Con::executeObjectMethod(ghost, 1, c.method);
        }
        EXPECT_EQ(log.containing(InteriorInstance::ClientCommandRefusal).size(), 1u);
        // The listing of lights opens with this text, so its absence shows that
        // echoTriggerableLights printed nothing for the ghost.
        EXPECT_TRUE(log.containing("Interior: ").empty());
        // No update is packed in this test, so the server's own change of state cannot reach the
        // ghost and blur these checks.
        EXPECT_FALSE(ghost->inAlarmState());
        EXPECT_FALSE(lightOn(ghost, 3));
        // The server takes the same command.
        CapturedLog serverLog;
        if (c.argument) {
            Con::executeObjectMethod(server, 2, c.method, c.argument);
        } else {
            Con::executeObjectMethod(server, 1, c.method);
        }
        EXPECT_TRUE(serverLog.containing(InteriorInstance::ClientCommandRefusal).empty());
    }
    // The loop left the server in alarm mode with light 3 on, so both commands took effect there.
    // The opposite commands below undo them.
    EXPECT_TRUE(server->inAlarmState());
    EXPECT_TRUE(lightOn(server, 3));
    Con::executeObjectMethod(server, 2, "deactivateLight", "light3");
    EXPECT_FALSE(lightOn(server, 3));
    Con::executeObjectMethod(server, 2, "setAlarmMode", "Off");
    EXPECT_FALSE(server->inAlarmState());
}

TEST_F(InteriorInstanceTest, TheTriggerableLightsAreListedWithTheirTypes) {
    InteriorInstance* server = addServer();
    // This is the loaded building itself, so the changes below are seen by everything placed from
    // it. TearDown() purges it, which keeps them out of the next test.
    Interior* level = server->detailInterior(0);
    // Every value of the type bits, on the first eight lights.
    for (U16 type = 0; type < 8; ++type) {
        // Light 8 is left out and keeps type 0, and light 0 is given type 0 again, so both are
        // listed as ramps.
        level->animatedLights[type].flags = type;
    }
    level->animatedLights[0].duration = 1500;
    CapturedLog log;
    Con::executeObjectMethod(server, 1, "echoTriggerableLights");
    // Types 1, 6 and 7 have no name. Lights 3 and 5 now read as ambient but stay in the list, so
    // membership and the count of nine do not follow the flags as they stand when the listing is
    // made.
    const char* lines[] = {
        "Interior: interiors/hall.dif",
        "  9 Triggerable lights:",
        "  - light0 [TriggerableRamp, Duration: 1500.000000, NumStates: 2]",
        "  - light1 [<UNKNOWN>, Duration: 1000.000000, NumStates: 2]",
        "  - light2 [TriggerableLoop, Duration: 1000.000000, NumStates: 2]",
        "  - light3 [AmbientLooping, Duration: 1000.000000, NumStates: 2]",
        "  - light4 [TriggerableFlicker, Duration: 1000.000000, NumStates: 2]",
        "  - light5 [AmbientFlicker, Duration: 1000.000000, NumStates: 2]",
        "  - light6 [<UNKNOWN>, Duration: 1000.000000, NumStates: 2]",
        "  - light7 [<UNKNOWN>, Duration: 1000.000000, NumStates: 2]",
        "  - light8 [TriggerableRamp, Duration: 1000.000000, NumStates: 2]",
    };
    for (const char* line : lines) {
        // Exactly one match also rules out a light that is listed twice.
        EXPECT_EQ(log.containing(line).size(), 1u) << line;
    }
    EXPECT_TRUE(log.containing("lamp").empty()); // the ambient light is not triggerable
}

TEST_F(InteriorInstanceTest, SetDetailLevelForcesAClientCopyOnly) {
    InteriorInstance* server = addServer();
    InteriorInstance* ghost = addGhost(server);
    ASSERT_NE(ghost, nullptr);
    // Level 3 is kept as given although the building has a single level. It is brought into range
    // only when a level is selected for drawing.
    Con::executeObjectMethod(ghost, 2, "setDetailLevel", "3");
    EXPECT_EQ(ghost->forcedDetailLevel(), 3);
    // Without a local client the server object has no copy to reach.
    Con::executeObjectMethod(server, 2, "setDetailLevel", "0");
    // The value -1 means that no level is forced.
    EXPECT_EQ(server->forcedDetailLevel(), -1);
    EXPECT_EQ(ghost->forcedDetailLevel(), 3);
}

TEST_F(InteriorInstanceTest, TheRenderModeWrapsAndTheFocusFlagReadsAsABool) {
    struct Case {
        const char* given;
        const char* kept;
    };
    // The modes run from 0 to 20 and wrap at both ends: -1 becomes 20 and 21 becomes 0. The last
    // case leaves the global mode at 0.
    const Case cases[] = {{"7", "7"}, {"-1", "20"}, {"21", "0"}, {"20", "20"}, {"0", "0"}};
    for (const Case& c : cases) {
        Con::executeFunction(2, "setInteriorRenderMode", c.given);
        EXPECT_EQ(std::string(Con::executeFunction(1, "getInteriorRenderMode")), c.kept) << c.given;
    }
    // The flag is global too, and ending with "false" leaves it off for later tests.
    for (const char* flag : {"true", "1", "0", "false"}) {
        Con::executeFunction(2, "setInteriorFocusedDebug", flag);
        EXPECT_EQ(Interior::smFocusedDebug, stringToBool(flag)) << flag;
    }
}

// The inside test looks straight down from the point for a client building's surface: a
// row of three rooms whose middle floor is marked as seen from outside.
TEST_F(InteriorInstanceTest, APointIsInsideAboveAnInnerFloor) {
    // The rooms stand side by side along x, 10 units each, so x = 5, 15 and 25 lie in rooms 0, 1
    // and 2.
    InteriorFiles::InteriorDescription row = TestBuildings::roomRow({});
    // An assignment and not an added bit: the middle floor keeps no other flag.
    row.surfaces[TestBuildings::rowSurface(1, TestBuildings::Floor)].surface.surfaceFlags =
        Interior::FlagOutsideVisible;
    InteriorFiles::ResourceDescription resource;
    resource.detailLevels = {row};
    writeFileInteriorInstance("interiors/row.dif", InteriorFiles::buildInteriorFile(resource).bytes);
    ASSERT_TRUE(ResManager::get()->addFile("interiors/row.dif"));
    // The test for being inside needs a client copy, so a server object alone would not do.
    ASSERT_NE(addGhost(addServer("interiors/row.dif")), nullptr);
    struct Case {
        std::vector<const char*> arguments;
        bool inside;
        const char* logged;
    };
    // The order matters because a ray that finds no floor repeats the last answer. The point at 60
    // 60 is inside after room 2 and outside after room 1. At height 30 the outside-facing floor is
    // out of reach, so the answer stays true instead of turning false.
    const Case cases[] = {
        {{"5 5 2"}, true, nullptr},         // room 0's floor
        {{"15", "5", "2"}, false, nullptr}, // the outside-facing floor, as three numbers
        {{"5", "5"}, false, "cIsPointInside: invalid parameters"},
        {{"25 5 2"}, true, nullptr},  // room 2's floor
        {{"60 60 2"}, true, nullptr}, // open ground: the answer before
        {{"15 5 30"}, true, nullptr}, // too high above the floor
        {{"15 5 2"}, false, nullptr},
        {{"60 60 2"}, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        CapturedLog log;
        // The function name counts as the first argument. The point follows either as one text or
        // as three separate numbers.
        std::vector<const char*> argv = {"isPointInside"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        EXPECT_EQ(std::string(Con::callFunction(S32(argv.size()), argv.data())),
                  c.inside ? "1" : "0");
        if (c.logged) {
            EXPECT_EQ(log.containing(c.logged).size(), 1u);
        }
    }
}

TEST_F(InteriorInstanceTest, TheLightingCacheStoresLitMapsAsDifferencesAndAppliesThemBack) {
    using InteriorChunk = SceneLighting::PersistInfo::InteriorChunk;
    // Puts the interior's save and load functions into the global lighting environment, which the
    // last line of the test resets.
    installInteriorSceneLightingHooks();
    const SceneLighting::Environment& env = SceneLighting::environment();
    InteriorInstance* ghost = addGhost(addServer());
    ASSERT_NE(ghost, nullptr);
    // Two handles name a light map: the building's, shared by all its copies, and the placement's,
    // for lighting of its own.
    const S32 handle = ghost->detailInterior(0)->lightMapHandle;
    const S32 placed = ghost->instanceLightMapHandle();
    ASSERT_GT(InteriorLMManager::lightMapCount(handle), 0u);
    // Map 0 gets a lit copy whose bytes lie above and below the base map's.
    InteriorLMManager::lightMapTexture(handle, placed, 0);
    GBitmap* lit = InteriorLMManager::lightMapBitmap(handle, placed, 0);
    // Instance 0 is the building's base lighting. The check below makes sure that the placement
    // has its own bitmap, so that the writes do not change the shared one.
    const GBitmap* base = InteriorLMManager::lightMapBitmap(handle, 0, 0);
    ASSERT_TRUE(lit && base && lit != base);
    // Three bytes for each pixel, one for each colour channel.
    const U32 bytes = base->width * base->height * 3;
    for (U32 i = 0; i < bytes; ++i) {
        // The sum wraps at 256. A base byte of 100 becomes 44 at even positions and 200 at odd
        // ones, so the stored differences have to work in both directions.
        lit->pixels[i] = U8(base->pixels[i] + (i % 2 ? 100 : 200));
    }
    // Kept as a copy because the placement's bitmap is cleared before the result is compared.
    const std::vector<U8> litBytes(lit->pixels, lit->pixels + bytes);
    ghost->rebuildVertexColors();
    // A reference, so the shrinking and the reload further down are seen through the same name.
    Vector<ColorI>& normal = *ghost->normalVertexColors(0);
    ASSERT_GT(normal.size(), 0u);
    for (U32 i = 0; i < normal.size(); ++i) {
        // The first channel follows the index, so a colour restored to the wrong place is noticed.
        normal[i] = ColorI(U8(i), 2, 3, 4);
    }

    InteriorChunk chunk;
    ASSERT_TRUE(env.saveInteriorChunk(ghost, chunk));
    ASSERT_EQ(chunk.mapsPerLevel.size(), 1u);
    // Only map 0 was given its own copy, so it is the only one stored, by its index.
    EXPECT_EQ(chunk.mapsPerLevel[0], 1u);
    ASSERT_EQ(chunk.mapIndex.size(), 1u);
    EXPECT_EQ(chunk.mapIndex[0], 0u);
    EXPECT_TRUE(chunk.hasAlarm);
    ASSERT_EQ(chunk.colorsPerLevel.size(), 1u);
    EXPECT_EQ(chunk.colorsPerLevel[0], normal.size());

    // The placement forgets its lighting; the chunk gives it back exactly.
    InteriorLMManager::clearInstanceTextures(handle, placed);
    const U32 colors = normal.size();
    // Leaves a single colour, so loading has to bring back the size as well as the values.
    normal.setSize(1);
    ASSERT_TRUE(env.loadInteriorChunk(ghost, chunk));
    GBitmap* restored = InteriorLMManager::lightMapBitmap(handle, placed, 0);
    // Loading has to make a bitmap for the placement again and must not write the result into the
    // shared base map.
    ASSERT_TRUE(restored && restored != base);
    EXPECT_EQ(std::vector<U8>(restored->pixels, restored->pixels + bytes), litBytes);
    ASSERT_EQ(normal.size(), colors);
    // The last entry lies beyond the one colour that was left, so it can only have come from the
    // chunk.
    EXPECT_EQ(normal[colors - 1], ColorI(U8(colors - 1), 2, 3, 4));

    // A chunk naming a light map the level lacks changes nothing.
    chunk.mapIndex[0] = InteriorLMManager::lightMapCount(handle);
    // A marker: if loading copied the colours before it checked the map indexes, this value would
    // turn up in the ghost's colours.
    chunk.normalColors[0] = ColorI(9, 9, 9, 9);
    EXPECT_FALSE(env.loadInteriorChunk(ghost, chunk));
    EXPECT_EQ(normal[0], ColorI(0, 2, 3, 4));
    // The environment is global, so the default is put back for the tests that follow.
    SceneLighting::environment() = SceneLighting::Environment();
}
