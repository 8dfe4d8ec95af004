// Every ghost class of the engine (this program links them all), created on a client from a
// server's packet whose update leaves it without a datablock, or names one that is missing
// or of the wrong class: a class that needs a datablock ends the connection with the packet
// error that says so and leaves no ghost, and no class crashes. Both ways a server makes a
// ghost are tried: a creation in the ghost section and a ghost-always object event.
#include "console/sim.h"
#include "console/simDatablock.h"
#include "core/bitStream.h"
#include "game/gameBase.h"
#include "game/gameBaseData.h"
#include "game/gameConnection.h"
#include "sim/netInterface.h"
#include "support/capturedLog.h"
#include "support/gamePackets.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// What each ghost class needs of its datablock. Every game object needs one (it cannot be
// added without); most need one of their own class, a few take any game datablock and use
// what they find of their own kind. The others carry what they need in their updates.
enum class Need { Nothing, AnyGameData, OwnData };

struct GhostClass {
    const char* name;
    Need need;
};

const GhostClass GhostClasses[] = {
    {"AIPlayer", Need::OwnData},
    {"AdvancedCamera", Need::OwnData},
    {"AdvertShape", Need::OwnData},
    {"AdvertTextureAdvert", Need::Nothing},
    {"AntiPortal", Need::OwnData},
    {"AudioEmitter", Need::Nothing},
    {"BlockGameBase", Need::OwnData},
    {"BlockGameMateriel", Need::OwnData},
    {"BlockGameTheGrind", Need::OwnData},
    {"Camera", Need::OwnData},
    {"DCRenderer", Need::Nothing},
    {"DFTextureAdvert", Need::Nothing},
    {"FFMPEGRenderer", Need::Nothing},
    {"FlyingVehicle", Need::OwnData},
    {"GameBase", Need::AnyGameData},
    {"HappyFunSquiggleBall", Need::Nothing},
    {"HoverVehicle", Need::OwnData},
    {"ImageFrameBase", Need::Nothing},
    {"InteriorInstance", Need::Nothing},
    {"Item", Need::OwnData},
    {"Lightning", Need::OwnData},
    {"Marker", Need::Nothing},
    {"MissionArea", Need::Nothing},
    {"MissionMarker", Need::OwnData},
    {"NetObject", Need::Nothing},
    {"ParticleEmitterNode", Need::OwnData},
    {"PathCamera", Need::OwnData},
    {"PathedInterior", Need::AnyGameData},
    {"PhysicalZone", Need::Nothing},
    {"Player", Need::OwnData},
    {"Precipitation", Need::OwnData},
    {"Projectile", Need::OwnData},
    {"QuadRenderer", Need::Nothing},
    {"RigidShape", Need::OwnData},
    {"SceneObject", Need::Nothing},
    {"ScopeAlwaysShape", Need::OwnData},
    {"ShapeBase", Need::OwnData},
    {"SimpleNetObject", Need::Nothing},
    {"Sky", Need::Nothing},
    {"SlaveRenderer", Need::Nothing},
    {"SpawnSphere", Need::OwnData},
    {"Splash", Need::OwnData},
    {"StaticShape", Need::OwnData},
    {"Sun", Need::Nothing},
    {"TSDynamic", Need::Nothing},
    {"TSStatic", Need::Nothing},
    {"TSText", Need::Nothing},
    {"TerrainBlock", Need::Nothing},
    {"TheoraRenderer", Need::Nothing},
    {"Trigger", Need::OwnData},
    {"VRNSeatMarker", Need::OwnData},
    {"VehicleBlocker", Need::Nothing},
    {"VideoRenderer", Need::Nothing},
    {"VrnDoor", Need::OwnData},
    {"WaterBlock", Need::Nothing},
    {"WayPoint", Need::OwnData},
    {"WheeledVehicle", Need::OwnData},
    {"ZoneBox", Need::OwnData},
    {"fxFoliageReplicator", Need::Nothing},
    {"fxLight", Need::OwnData},
    {"fxShapeReplicator", Need::Nothing},
    {"fxSpectrumAnalyzer", Need::Nothing},
    {"fxSunLight", Need::Nothing},
    {"kvDecalProjector", Need::OwnData},
    {"kvMissionLightingFilter", Need::AnyGameData},
    {"kvUniversalStaticLight", Need::OwnData},
    {"spkChoreographer", Need::OwnData},
    {"spkEffectron", Need::OwnData},
    {"spkMagicMissile", Need::OwnData},
    {"spkMagicSpell", Need::OwnData},
    {"spkMooring", Need::OwnData},
    {"spkProjectile", Need::OwnData},
    {"spkSelectron", Need::OwnData},
    {"spkStaticShape", Need::OwnData},
    {"volumeLight", Need::OwnData},
};

const GhostClass* findGhostClass(const char* name) {
    for (const GhostClass& entry : GhostClasses) {
        if (std::string(entry.name) == name) {
            return &entry;
        }
    }
    return nullptr;
}

constexpr U32 GhostIndex = 5;
constexpr U32 RestBytes = 256;

// The datablock a game object's update names: the scene object's two flags and the scale
// flag clear, then the datablock flag and its id, no effect id and no timed effects. What
// the class reads after that is all clear (every flag off) or all set.
enum class DataBlockBits { None, Unknown, NotGameData, PlainGameData };

struct Update {
    const char* name;
    DataBlockBits bits;
    const char* error; // the packet error of a class that needs a datablock
};

const Update Updates[] = {
    {"no datablock", DataBlockBits::None,
     "Invalid packet GameBase::unpackUpdate() -- no datablock"},
    {"an id naming nothing", DataBlockBits::Unknown,
     "Invalid packet GameBase::unpackUpdate() -- no datablock with id"},
    {"a datablock of no game object", DataBlockBits::NotGameData,
     "Invalid packet GameBase::unpackUpdate() -- no datablock with id"},
    {"a plain game datablock", DataBlockBits::PlainGameData,
     "Invalid packet GameBase::unpackUpdate() -- couldn't set datablock"},
};

bool takesDataBlock(Need need, DataBlockBits bits) {
    return need == Need::Nothing ||
           (need == Need::AnyGameData && bits == DataBlockBits::PlainGameData);
}

enum class Carrier { GhostSection, GhostAlwaysEvent };

class GhostClassesTest : public testing::Test {
protected:
    void SetUp() override {
        mNotGameData = addDataBlock(new SimDataBlock);
        mPlainGameData = addDataBlock(new GameBaseData);
        mUnknownId = freeDataBlockId();
    }
    void TearDown() override {
        for (SimObject* block : {mNotGameData, mPlainGameData}) {
            if (block) {
                block->deleteSelf();
            }
        }
    }

    // A datablock at the highest free id of the range a ghost update can name.
    SimDataBlock* addDataBlock(SimDataBlock* block) {
        EXPECT_TRUE(block->addToSimWithId(freeDataBlockId()));
        return block;
    }
    static U32 freeDataBlockId() {
        U32 id = SimDataBlock::FirstId + (1u << GameBase::DataBlockIdBits) - 1;
        while (Sim::lookupObjectById(id)) {
            --id;
        }
        return id;
    }

    void writeUpdate(BitStream& stream, DataBlockBits bits, bool restSet) {
        stream.writeBool(false);
        stream.writeBool(false);
        stream.writeBool(false);
        if (stream.writeBool(bits != DataBlockBits::None)) {
            const U32 id = bits == DataBlockBits::Unknown       ? mUnknownId
                           : bits == DataBlockBits::NotGameData ? mNotGameData->getId()
                                                                : mPlainGameData->getId();
            stream.writeUnsigned(id - SimDataBlock::FirstId, GameBase::DataBlockIdBits);
        }
        stream.writeBool(false);
        stream.writeBool(false);
        for (U32 i = 0; restSet && i < RestBytes; ++i) {
            stream.writeUnsigned(0xFF, 8);
        }
    }

    // A packet from the server half with the class's ghost and its update, read by the
    // client half as any received packet; the client's connection error, empty when none.
    std::string deliver(const char* className, Carrier carrier, DataBlockBits bits, bool restSet,
                        bool& ghostMade) {
        GameConnection* client = new GameConnection;
        char error[NetInterface::ErrorTextSize];
        if (!client->addToSim() || !NetInterface::get()->connectLocal(client, error)) {
            ADD_FAILURE() << "no local pair: " << error;
            return "";
        }
        SimObjectPtr<GameConnection> guard(client);
        NetConnection* server = NetConnection::getLocalClientConnection();
        U8 buffer[BitStream::PacketSizeBytes] = {};
        BitStream packet(buffer, sizeof(buffer));
        server->writePacketHeader(packet, ConnectionProtocol::DataPacket);
        GamePackets::writeIdleServerPart(packet);
        // No unordered events; then no ordered ones, or the ghost-always object.
        packet.writeBool(false);
        if (carrier == Carrier::GhostSection) {
            packet.writeBool(false);
            GamePackets::writeGhostCreationStart(packet, GhostIndex, className);
        } else {
            const U32 sequence = U32(client->nextReceiveEventSeq()) & 127u;
            GamePackets::writeOrderedEventStart(packet, sequence, "GhostAlwaysObjectEvent");
            GamePackets::writeGhostAlwaysObjectStart(packet, GhostIndex, className);
        }
        writeUpdate(packet, bits, restSet);
        // Clear bits from here on, which end the sections.
        BitStream in(buffer, packet.tell() + RestBytes);
        CapturedLog log;
        client->processRawPacket(in);
        ghostMade = !guard.isNull() && client->clientGhostAt(S32(GhostIndex)) != nullptr;
        std::string connectionError;
        for (const CapturedLog::Line& line : log.containing("Connection error: ")) {
            connectionError = line.text.substr(line.text.find(": ") + 2);
            connectionError.pop_back(); // its full stop
        }
        for (NetConnection* half : {static_cast<NetConnection*>(guard.getObject()),
                                    NetConnection::getLocalClientConnection()}) {
            if (half) {
                half->deleteSelf();
            }
        }
        return connectionError;
    }

    SimDataBlock* mNotGameData = nullptr;
    SimDataBlock* mPlainGameData = nullptr;
    U32 mUnknownId = 0;
};

} // namespace

TEST_F(GhostClassesTest, EveryGhostClassIsListed) {
    const U32 count = AbstractClassRep::classCount(0, AbstractClassRep::ObjectClass);
    std::set<std::string> registered;
    for (U32 id = 0; id < count; ++id) {
        const AbstractClassRep* rep =
            AbstractClassRep::findClassById(0, AbstractClassRep::ObjectClass, id);
        ASSERT_NE(rep, nullptr);
        registered.insert(rep->className());
        EXPECT_NE(findGhostClass(rep->className()), nullptr)
            << rep->className() << " is a ghost class missing from the table: add it with "
            << "whether it needs a datablock";
    }
    for (const GhostClass& entry : GhostClasses) {
        EXPECT_EQ(registered.count(entry.name), 1u) << entry.name << " is no ghost class";
    }
}

TEST_F(GhostClassesTest, AGhostWithoutItsDatablockIsAPacketErrorNeverACrash) {
    for (const GhostClass& ghostClass : GhostClasses) {
        for (Carrier carrier : {Carrier::GhostSection, Carrier::GhostAlwaysEvent}) {
            for (const Update& update : Updates) {
                for (bool restSet : {false, true}) {
                    SCOPED_TRACE(std::string(ghostClass.name) + " with " + update.name +
                                 (restSet ? ", the rest set," : ", the rest clear,") +
                                 (carrier == Carrier::GhostSection ? " in the ghost section"
                                                                   : " as a ghost-always object"));
                    bool ghostMade = false;
                    const std::string error =
                        deliver(ghostClass.name, carrier, update.bits, restSet, ghostMade);
                    if (!takesDataBlock(ghostClass.need, update.bits)) {
                        EXPECT_EQ(error, update.error);
                        EXPECT_FALSE(ghostMade);
                    }
                }
            }
        }
    }
}
