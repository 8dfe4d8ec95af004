// The avatar's ghost update: packed per receiving connection into a real bit stream and read
// into fresh ghosts. Chat by distance and ignore relations, hidden roles, the first update,
// the gravity multiplier, warp smoothing, the client callbacks' order, and updates that are
// cut short or carry values past what the ghost has.
#include "playerSocialTestSupport.h"

#include "game/playerChat.h"
#include "game/playerNetState.h"
#include "support/capturedLog.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

#include <cstring>
#include <functional>
#include <string>

namespace {

// Exposes the warp-tick rule.
class WarpProbe : public Player {
public:
    using Player::warpTicksFor;
};

// A hand-written update: a zero-filled buffer and the number of bits written to it.
struct Crafted {
    U8 buffer[512] = {};
    U32 bits = 0;
};

// The update of an avatar with nothing of GameBase's or ShapeBase's, then what write adds
// of the avatar's part.
Crafted craft(const std::function<void(BitStream&)>& write) {
    Crafted crafted;
    GameBase base;
    BitStream out(crafted.buffer, sizeof(crafted.buffer));
    // A mask of 0 makes the base part as small as it can be, while its real packing code still
    // writes whatever its reader expects first.
    base.packUpdate(nullptr, 0, &out);
    out.writeBool(false); // no ShapeBase block
    for (U32 i = 0; i < 4; ++i) {
        out.writeBool(false); // display points, skating, swimming, sitting
    }
    write(out);
    // The padding lets a reader that gets past the crafted part find clear flags instead of
    // running out of data. A refusal is then due to the crafted values and not to the length.
    for (U32 i = 0; i < 16; ++i) {
        out.writeBool(false); // every later block absent
    }
    // The position is taken after the padding, so those flags count as part of the update.
    crafted.bits = out.getBitPosition();
    return crafted;
}

// An animation block for a shape of nodes nodes with no modulation and idle slots.
void writeAnimation(BitStream& out, U32 nodes, S32 lookAt, S32 pointAt, U32 pointNode) {
    out.writeBool(true);
    out.writeUnsigned(0, 32);
    for (U32 i = 0; i < 3; ++i) {
        out.writeBool(false);
    }
    // Two clear flags go out for each node. The count has to match the ghost's shape, or every
    // field after this loop is read from the wrong bit.
    for (U32 i = 0; i < nodes * 2; ++i) {
        out.writeBool(false);
    }
    // writeBool returns the value it wrote, so the flag and the test are one step. A negative
    // index sends the clear flag alone.
    if (out.writeBool(lookAt >= 0)) {
        out.writeUnsigned(U32(lookAt), 32);
    }
    // The node follows only when there is a point-at index, so pointNode has no effect when
    // pointAt is negative.
    if (out.writeBool(pointAt >= 0)) {
        out.writeUnsigned(U32(pointAt), 32);
        out.writeUnsigned(pointNode, 32);
    }
    // Each slot is a single zero field, with the 3 extra bits and the target bits written
    // together.
    for (U32 i = 0; i < Player::BlendSlotCount; ++i) {
        out.writeUnsigned(0, 3 + PlayerNet::BlendTargetBits);
    }
}

} // namespace

TEST_F(PlayerSocialTest, ChatReachesReceiversByDistanceAndIgnoreRelations) {
    struct Case {
        const char* name;
        F32 distance;
        bool player;         // the connection has a player object
        bool speakerIgnores; // the speaker ignores the receiver
        bool ignoresSpeaker; // the receiver ignores the speaker
        PChatLineType type;
        const char* preview; // null: no preview arrives
        const char* line;    // null: no line stored
    };
    // Regular chat and the preview stop at exactly 5 units, so 4.9 is in and 5.0 is out, while
    // yells and whispers still arrive at 5 and 10. An ignore relation in either direction drops
    // the line and sends an empty preview, even at 10 units where distance alone would send none.
    // Without a player object there is no distance to measure, and both arrive.
    const Case cases[] = {
        {"4.9 units", 4.9f, true, false, false, PChatRegular, "typing", "hi"},
        {"5 units", 5.0f, true, false, false, PChatRegular, nullptr, nullptr},
        {"5 units, yell", 5.0f, true, false, false, PChatYell, nullptr, "hi"},
        {"10 units, whisper", 10.0f, true, false, false, PChatWhisper, nullptr, "hi"},
        {"ignoring", 4.9f, true, true, false, PChatRegular, "", nullptr},
        {"ignored", 4.9f, true, false, true, PChatYell, "", nullptr},
        {"far and ignored", 10.0f, true, false, true, PChatYell, "", nullptr},
        {"no player object", 10.0f, false, false, false, PChatRegular, "typing", "hi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Player* speaker = makePlayer();
        Player* receiver = makePlayer(Point3F(c.distance, 0.0f, 0.0f));
        // The control object is cleared along with the player object, so the connection has no
        // avatar left to measure from.
        mServer->setPlayerObject(c.player ? receiver : nullptr);
        mServer->setControlObject(c.player ? receiver : nullptr);
        if (c.speakerIgnores) {
            speaker->addIgnore(receiver->getId());
        }
        if (c.ignoresSpeaker) {
            receiver->addIgnore(speaker->getId());
        }
        // Preview and line are both set before packing, and the first row expects both to arrive:
        // saying a line does not clear the preview here.
        speaker->setChatPreview("typing");
        speaker->sayChatLine("hi", c.type, 0);
        Player* ghost = makeGhost();
        ASSERT_TRUE(unpack(pack(speaker, Player::ChatPreviewMask | Player::ChatLineMask), ghost));
        // The pending bit tells an empty preview that arrived from one that was not sent. The text
        // alone could not, as both would read as empty.
        EXPECT_EQ((ghost->pendingBits() & Player::ChatPreviewMask) != 0, c.preview != nullptr);
        if (c.preview) {
            EXPECT_EQ(std::string(ghost->social().receivedPreview), c.preview);
        }
        // This must stop the test on failure, because getLine(0) below needs a stored line.
        ASSERT_EQ(ghost->incomingLines().getNumLines(), c.line ? 1u : 0u);
        if (c.line) {
            EXPECT_EQ(std::string(ghost->incomingLines().getLine(0).text), c.line);
            // The chat type travels with the line and ends up as its tag.
            EXPECT_EQ(ghost->incomingLines().getLine(0).tag, S32(c.type));
        }
    }
}

TEST_F(PlayerSocialTest, HiddenRolesReachOnlyReceiversWhoMaySeeThem) {
    struct Case {
        const char* name;
        const char* receiverRoles; // null: the connection has no player object
        U32 seen;
    };
    // The speaker's mask 0x14204 is made of 0x10000, 0x4000, 0x200 and 0x4. The guide, and a
    // connection without a player object, get only 0x200; the staff receiver gets all four.
    const Case cases[] = {
        {"guide", "8192", 0x200},
        {"staff", "1", 0x14204},
        {"no player object", nullptr, 0x200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Player* speaker = makePlayer();
        // Role masks are given as strings, in hexadecimal here and in decimal for the receivers.
        speaker->setRolesMask("0x14204");
        Player* receiver = makePlayer();
        if (c.receiverRoles) {
            receiver->setRolesMask(c.receiverRoles);
        }
        mServer->setPlayerObject(c.receiverRoles ? receiver : nullptr);
        Player* ghost = makeGhost();
        ASSERT_TRUE(unpack(pack(speaker, Player::RolesUpdateMask), ghost));
        EXPECT_EQ(ghost->social().rolesMask, c.seen);
        // The update is marked as received even when some of the roles were held back.
        EXPECT_TRUE(ghost->pendingBits() & Player::RolesUpdateMask);
    }
}

TEST_F(PlayerSocialTest, TheFirstUpdateCarriesTheStateButNoChatLineOrImpact) {
    Player* speaker = makePlayer(Point3F(3.0f, 4.0f, 5.0f));
    // The receiver stands one unit away, well inside the 5 units of the preview, so distance
    // cannot be what drops the chat line.
    receiveAs(makePlayer(Point3F(3.0f, 4.0f, 6.0f)));
    speaker->setAFK(true);
    speaker->setExemptionsMask(5);
    speaker->setShowOnRadar(true);
    speaker->setDisplayPoints(-1234);
    speaker->setChatPreview("typing");
    // A yell is not stopped by the 5-unit limit either, which leaves the first update as the
    // reason for its absence.
    speaker->sayChatLine("not for new ghosts", PChatYell, 0);
    speaker->setActiveSKUsString("1 2");
    speaker->setGenre("b");
    Player* ghost = makeGhost();
    CapturedLog log;
    // A mask of all ones includes the initial-update bit as well as the bit for the worn items, so
    // the warning checked next must not be logged.
    ASSERT_TRUE(unpack(pack(speaker, ~0u), ghost));
    EXPECT_TRUE(log.containing("InitialUpdate sans Skus").empty());
    EXPECT_TRUE(ghost->social().away);
    EXPECT_EQ(ghost->social().exemptionsMask, 5u);
    EXPECT_TRUE(ghost->social().showOnRadar);
    EXPECT_EQ(ghost->social().displayPoints, -1234);
    EXPECT_EQ(std::string(ghost->social().receivedPreview), "typing");
    EXPECT_EQ(ghost->incomingLines().getNumLines(), 0u);
    EXPECT_EQ(std::string(ghost->getGenreLetter()), "b");
    // Comparing the masked value with the full set demands all five bits at once; a plain nonzero
    // test would pass with one.
    EXPECT_EQ(ghost->pendingBits() & (Player::RolesUpdateMask | Player::SocialMask |
                                      Player::ChatPreviewMask | Player::ActiveSkusMask |
                                      Player::StyleMask),
              Player::RolesUpdateMask | Player::SocialMask | Player::ChatPreviewMask |
                  Player::ActiveSkusMask | Player::StyleMask);
    // A new ghost has no earlier position to glide from, so it is placed at once.
    EXPECT_EQ(ghost->delta().warpTicks, 0);
    EXPECT_NEAR(ghost->getPosition().x, 3.0f, 0.01f);
    EXPECT_NEAR(ghost->getPosition().z, 5.0f, 0.01f);

    // Without the worn-items bit the first update still carries them, and says so.
    Player* second = makeGhost();
    ASSERT_TRUE(unpack(pack(speaker, Player::InitialUpdateMask), second));
    EXPECT_TRUE(second->pendingBits() & Player::ActiveSkusMask);
}

TEST_F(PlayerSocialTest, GravityNearOneIsSentAsAbsentAndNearZeroIsSnapped) {
    struct Case {
        F32 sent;
        F32 serverAfter;
        F32 received;
        bool snapped;
    };
    // 1.0004 is close enough to 1 that even the server's own value becomes exactly 1. A value of 0
    // is logged as snapped, and -1.5 goes through unchanged, within the precision of the stream.
    const Case cases[] = {{1.0004f, 1.0f, 1.0f, false},
                          {0.0f, 0.0f, 0.0f, true},
                          {-1.5f, -1.5f, -1.5f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        Player* speaker = makePlayer();
        speaker->setGravityMod2(c.sent);
        Player* ghost = makeGhost();
        CapturedLog log;
        ASSERT_TRUE(unpack(pack(speaker, Player::SocialMask), ghost));
        // This is read after packing, so a change made while setting or while packing would show.
        EXPECT_EQ(speaker->gravityMod(), c.serverAfter);
        EXPECT_NEAR(ghost->gravityMod(), c.received, 0.02f);
        // 1 and 0 have to arrive exactly; the 0.02 tolerance above is only for other values.
        if (c.received == 1.0f || c.received == 0.0f) {
            EXPECT_EQ(ghost->gravityMod(), c.received);
        }
        EXPECT_EQ(log.containing("snapping gravity mod from").size(), c.snapped ? 1u : 0u);
    }
}

TEST(PlayerWarp, CorrectionsAreSpreadOverAtMostThreeTicks) {
    struct Case {
        F32 distance;
        F32 speedSum;
        S32 ticks;
    };
    // One tick of travel at a speed sum s covers s * 0.016.
    const Case cases[] = {
        {5.2f * 0.16f, 10.0f, 3}, {2.4f * 0.16f, 10.0f, 2}, {0.4f * 0.16f, 10.0f, 0},
        {0.6f * 0.16f, 10.0f, 1}, {1.0f, 0.0f, 3},          {0.0f, 0.0f, 3},
    };
    // At a speed sum of 10 one tick covers 0.16 units, so the first four distances are 5.2, 2.4,
    // 0.4 and 0.6 ticks of travel. They are rounded to the nearest whole tick and capped: 3, 2, 0
    // and 1. With a speed sum of 0 there is no travel to divide by, and the answer is 3 whatever
    // the distance.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        EXPECT_EQ(WarpProbe::warpTicksFor(c.distance, c.speedSum), c.ticks);
    }
}

TEST_F(PlayerSocialTest, ClientCallbacksFollowTheUpdateInTheirOrder) {
    Player* speaker = makePlayer();
    receiveAs(makePlayer());
    speaker->setRolesMask("8192");
    speaker->setChatPreview("hey");
    speaker->setActiveSKUsString("7");
    Player* ghost = makeGhost(true);
    // Each callback appends its name, and some their argument, to one global string, so a single
    // comparison checks order, arguments and repeats.
    run("function Player::onGotRoles(%this, %m) { $testOrder = $testOrder @ \"roles\" @ %m @ \" \"; }"
        "function Player::onGotTextFields(%this) { $testOrder = $testOrder @ \"text \"; }"
        "function Player::onGotChatPreview(%this, %p) { $testOrder = $testOrder @ \"preview:\" @ %p @ \" \"; }"
        "function Player::onGotSKUs(%this) { $testOrder = $testOrder @ \"skus \"; }"
        "function Player::onGotStyleMask(%this) { $testOrder = $testOrder @ \"style\"; }");
    // The initial-update bit is left out, so this is handled as an ordinary update of an existing
    // ghost.
    ASSERT_TRUE(unpack(pack(speaker, ~0u & ~Player::InitialUpdateMask), ghost));
    ghost->cleanDirtyUnpackMasks();
    EXPECT_EQ(run("return $testOrder;"), "roles8192 text preview:hey skus style");
    run("$testOrder = \"\";");
    // The first call used up the pending bits, so a second one must not run any callback again.
    ghost->cleanDirtyUnpackMasks();
    EXPECT_EQ(run("return $testOrder;"), "");
}

TEST_F(PlayerSocialTest, UpdatesCutShortOrPastTheGhostAreRefusedWithoutHarm) {
    Player* speaker = makePlayer(Point3F(1.0f, 2.0f, 3.0f));
    receiveAs(makePlayer());
    speaker->setAFK(true);
    speaker->setAwayMessage("away");
    speaker->setChatPreview("typing");
    speaker->sayChatLine("a line of chat", PChatYell, 0);
    speaker->setActiveSKUsString("1 2 3");
    // One complete update serves as the source for all the cuts below.
    const Update full = pack(speaker, ~0u & ~Player::InitialUpdateMask);
    // The length runs through every whole number of bytes short of the full update. For 100 bits,
    // which fill 13 bytes, it goes from 1 to 12.
    for (U32 bytes = 1; bytes < (full.bits + 7) / 8; ++bytes) {
        SCOPED_TRACE(bytes);
        Player* ghost = makeGhost();
        // The result is not checked. What counts is that the read comes to an end wherever the
        // data stops, each time on a fresh ghost.
        unpack(full, ghost, bytes);
    }

    // The crafted animation block needs the real node count to stay aligned with the reader.
    const U32 nodes = speaker->getShapeInstance()->getShape()->nodes.size();
    struct Case {
        const char* name;
        bool good;
        std::function<void(BitStream&)> write;
    };
    // An out-of-range look-at index is accepted, while a node number, a text length or an action
    // number past what the ghost has makes the whole update fail.
    const Case cases[] = {
        {"look-at index 20000", true,
         [&](BitStream& out) { writeAnimation(out, nodes, 20000, -1, 0); }},
        {"point-at node 999", false,
         [&](BitStream& out) { writeAnimation(out, nodes, -1, 20000, 999); }},
        {"chat line length 0xFFFFFFFF", false,
         [](BitStream& out) {
             out.writeBool(false); // animation
             out.writeBool(false); // social
             out.writeBool(true);  // chat
             out.writeBool(false); // preview
             out.writeBool(true);  // line
             out.writeUnsigned(1, PlayerNet::ChatLineCountBits);
             // The length claims far more text than the stream holds, and no text follows it.
             out.writeUnsigned(0xFFFFFFFFu, 32);
         }},
        {"action past the datablock's", false,
         [](BitStream& out) {
             for (U32 i = 0; i < 6; ++i) {
                 out.writeBool(false); // animation .. impact
             }
             out.writeBool(true);
             // The number fits the field's width, so it arrives as written and has to be refused
             // by comparison with the datablock's actions.
             out.writeUnsigned(1000, PlayerNet::ActionBits);
             out.writeBool(false);
             out.writeBool(true); // at its end
             out.writeBool(false);
             out.write(0.25f);
             out.write(-1.0f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Crafted crafted = craft(c.write);
        Update update;
        // The whole crafted buffer is copied, so the update's buffer must be at least as large.
        std::memcpy(update.buffer, crafted.buffer, sizeof(crafted.buffer));
        update.bits = crafted.bits;
        Player* ghost = makeGhost();
        EXPECT_EQ(unpack(update, ghost), c.good);
        // This holds for refused updates too: the line with the bad length must not be left half
        // stored.
        EXPECT_EQ(ghost->incomingLines().getNumLines(), 0u);
    }
}

TEST_F(PlayerSocialTest, AMovedGhostIsCorrectedOverWarpTicksOrAtOnce) {
    struct Case {
        F32 ticksOfTravel; // the correction in ticks at the two speeds
        S32 warpTicks;
    };
    // 5.2 ticks is a correction of 1.664 units, spread over the maximum of 3 ticks at about 0.555
    // each. 2.0 ticks is 0.64 units in 2 steps of 0.32. 0.4 ticks rounds to 0, so the ghost jumps
    // the 0.128 units at once.
    const Case cases[] = {{5.2f, 3}, {2.0f, 2}, {0.4f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticksOfTravel);
        Player* speaker = makePlayer(Point3F(0.0f, 0.0f, 0.0f));
        speaker->setVelocity(Point3F(10.0f, 0.0f, 0.0f));
        Player* ghost = makeGhost(true);
        // The first update gives the ghost its starting position and the speed of 10 that enters
        // the sum for the second.
        ASSERT_TRUE(unpack(pack(speaker, ~0u), ghost));
        EXPECT_EQ(ghost->delta().warpTicks, 0);
        // Speeds of 10 before and after: a tick of travel is (10 + 10) * 0.016 units.
        const F32 offset = c.ticksOfTravel * 0.32f;
        Matrix44F moved(true);
        moved.setColumn(3, Point3F(offset, 0.0f, 0.0f));
        speaker->setTransform(moved);
        // Only the move bit is sent, without the initial-update bit, since a first update would
        // place the ghost without warping.
        ASSERT_TRUE(unpack(pack(speaker, Player::MoveMask), ghost));
        EXPECT_EQ(ghost->delta().warpTicks, c.warpTicks);
        if (c.warpTicks > 0) {
            // The offset is the share of one tick, not the whole correction.
            EXPECT_NEAR(ghost->delta().warpOffset.x, offset / F32(c.warpTicks), 0.01f);
        } else {
            EXPECT_NEAR(ghost->delta().position.x, offset, 0.01f);
        }
    }
}
