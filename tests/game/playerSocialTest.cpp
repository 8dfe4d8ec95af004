// The avatar's social state: buddy and ignore lists with the bits they mark, friends,
// presence, gender and genre, roles and permission checks, exemptions and the worn list,
// through the script methods where scripts reach them, with the lines they log.
#include "playerSocialTestSupport.h"

#include "game/playerChat.h"
#include "sim/taggedStringTable.h"
#include "support/capturedLog.h"

#include <string>

namespace {

// An avatar of a bot: every id counts as a buddy.
class BotPlayer : public Player {
public:
    // Set in the constructor because the test uses the object straight away, without registering
    // it or binding a datablock.
    BotPlayer() { mIsBot = true; }
};

// Clears all 32 bits, so a later dirtyMask() shows just what the next call marked and nothing left
// from creation or an earlier step.
void clearMarks(std::initializer_list<Player*> players) {
    for (Player* player : players) {
        player->clearDirtyBits(~0u);
    }
}

} // namespace

TEST_F(PlayerSocialTest, RelationListsRefuseZeroKeepOneEntryAndMarkBothAvatars) {
    Player* a = makePlayer();
    Player* b = makePlayer();
    const SimObjectId other = b->getId();
    struct Case {
        const char* name;
        void (*change)(Player*, SimObjectId);
        SimObjectId id; // 0 stays 0; 1 stands for the other avatar; others as given
        U32 thisMarks;
        U32 otherMarks;
        U32 buddies;
        U32 ignores;
    };
    // The rows run in order on the same two avatars, and each starts from the lists the row before
    // left, so they can't be reordered. A repeated add still marks both sides while the list stays
    // at one entry. Id 999999 belongs to no avatar, so its removal marks this side alone.
    const Case cases[] = {
        {"addBuddy 0", [](Player* p, SimObjectId id) { p->addBuddy(id); }, 0, 0, 0, 0, 0},
        {"addBuddy", [](Player* p, SimObjectId id) { p->addBuddy(id); }, 1, Player::SocialMask,
         Player::SocialMask, 1, 0},
        {"addBuddy again", [](Player* p, SimObjectId id) { p->addBuddy(id); }, 1,
         Player::SocialMask, Player::SocialMask, 1, 0},
        {"removeBuddy absent", [](Player* p, SimObjectId id) { p->removeBuddy(id); }, 999999,
         Player::SocialMask, 0, 1, 0},
        {"removeBuddy", [](Player* p, SimObjectId id) { p->removeBuddy(id); }, 1,
         Player::SocialMask, Player::SocialMask, 0, 0},
        {"addIgnore", [](Player* p, SimObjectId id) { p->addIgnore(id); }, 1,
         Player::ChatPreviewMask, Player::SocialMask | Player::ChatPreviewMask, 0, 1},
        {"removeIgnore", [](Player* p, SimObjectId id) { p->removeIgnore(id); }, 1, 0,
         Player::SocialMask, 0, 0},
        {"removeIgnore 0", [](Player* p, SimObjectId id) { p->removeIgnore(id); }, 0, 0, 0, 0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearMarks({a, b});
        CapturedLog log;
        // The other avatar's id is known only at run time, so the table's 1 is swapped for it
        // here; 0 and 999999 pass through unchanged.
        c.change(a, c.id == 1 ? other : c.id);
        EXPECT_EQ(a->dirtyMask(), c.thisMarks);
        EXPECT_EQ(b->dirtyMask(), c.otherMarks);
        EXPECT_EQ(a->social().buddies.size(), c.buddies);
        EXPECT_EQ(a->social().ignores.size(), c.ignores);
        EXPECT_EQ(log.containing("called with 0.").size(), c.id == 0 ? 1u : 0u);
    }
}

TEST_F(PlayerSocialTest, ABotCountsEveryIdAsABuddyAndNeverAppends) {
    // Adding 42 leaves the list empty, yet 7, which nobody added, is reported as a buddy. The
    // ignore list gets no such shortcut.
    BotPlayer bot;
    bot.addBuddy(42);
    EXPECT_TRUE(bot.social().buddies.empty());
    EXPECT_TRUE(bot.isInBuddyList(7));
    EXPECT_FALSE(bot.isInIgnoreList(7));
}

TEST_F(PlayerSocialTest, FriendsAreTheBuddiesThatListThisAvatarBack) {
    Player* a = makePlayer();
    Player* b = makePlayer();
    Player* c = makePlayer();
    // Here a lists b and c, but only b lists a back, so the script call returns b's id alone.
    a->addBuddy(b->getId());
    a->addBuddy(c->getId());
    b->addBuddy(a->getId());
    const std::string call = "return " + std::to_string(a->getId()) + ".getFriends();";
    EXPECT_EQ(run(call), std::to_string(b->getId()));
    CapturedLog log;
    // addBuddy takes an id that has no object behind it. getFriends() meets it when it looks the
    // id up, logs it, skips it and still returns b.
    a->addBuddy(999999);
    EXPECT_EQ(run(call), std::to_string(b->getId()));
    EXPECT_EQ(log.containing("Player::getFriends() - invalid player ID: 999999.").size(), 1u);
}

TEST_F(PlayerSocialTest, PresenceMarksChangesOnlyAndTheAwayMessageNeedsALiveTag) {
    Player* a = makePlayer();
    clearMarks({a});
    // A new avatar is not away, so this sets the value it already has and must mark nothing.
    a->setAFK(false);
    EXPECT_EQ(a->dirtyMask(), 0u);
    a->setAFK(true);
    EXPECT_EQ(a->dirtyMask(), Player::SocialMask);

    clearMarks({a});
    a->setAwayMessage("out to lunch");
    EXPECT_EQ(std::string(a->getAwayMessage()), "out to lunch");
    EXPECT_EQ(a->dirtyMask(), Player::SocialMask);
    clearMarks({a});
    // The same text again is no change, so no update is marked for it.
    a->setAwayMessage("out to lunch");
    EXPECT_EQ(a->dirtyMask(), 0u);

    TaggedStringTable* table = TaggedStringTable::get();
    // The message may be given as the text form of a tag. The tag is released only after the
    // message has been read back, since resolving it needs a live table entry.
    const U32 tag = table->intern("brb");
    char text[TaggedStringTable::TagTextSize];
    TaggedStringTable::formatTag(tag, text);
    a->setAwayMessage(text);
    EXPECT_EQ(std::string(a->getAwayMessage()), "brb");
    table->release(tag, false);

    CapturedLog log;
    // The literal is split because a hex escape takes every hex digit that follows it; joined, the
    // digits would become part of the escape. A tag that isn't in the table leaves the earlier
    // message "brb" in place.
    a->setAwayMessage("\x01" "987654");
    EXPECT_EQ(std::string(a->getAwayMessage()), "brb");
    EXPECT_EQ(log.containing("Player::setAwayMessage: no tagged string 987654.").size(), 1u);
}

TEST_F(PlayerSocialTest, GenderIgnoresCaseGenreDoesNot) {
    Player* a = makePlayer();
    const std::string self = std::to_string(a->getId());
    struct Case {
        const char* script;
        const char* gender;
        const char* genre;
        const char* warning; // null for none
    };
    // State carries over from row to row: the genre reads "h" until the fourth row sets "b", and
    // the refused "H" then leaves that "b". Gender "M" is accepted and reads back in lower case.
    const Case cases[] = {
        {"setGender(\"M\");", "m", "h", nullptr},
        {"setGender(\"x\");", "m", "h", "Gender \"x\" not found in possibleGenders fmnd"},
        {"setGender(\"\");", "m", "h", "Gender \"\" not found"},
        {"setGenre(\"b\");", "m", "b", nullptr},
        {"setGenre(\"H\");", "m", "b",
         "Player::setGenre() - Genre \"H\" not found in possibleGenres hipbn, not changing."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        CapturedLog log;
        run(self + "." + c.script);
        EXPECT_EQ(run("return " + self + ".getGender();"), c.gender);
        EXPECT_EQ(run("return " + self + ".getGenre();"), c.genre);
        // Rows without a warning search for "not found" instead, so an unexpected refusal of
        // either kind would be counted and fail the row.
        EXPECT_EQ(log.containing(c.warning ? c.warning : "not found").size(), c.warning ? 1u : 0u);
    }
}

TEST_F(PlayerSocialTest, RolesMaskTakesAnyBaseAndCallsBackOnTheServer) {
    Player* a = makePlayer();
    const std::string self = std::to_string(a->getId());
    run("function Player::rolesMaskCallback(%this, %mask) { $testMask = %mask; }");
    // One value in three bases: 0x2000 is 2 * 16^3 and octal 020000 is 2 * 8^4, both 8192. The
    // second and third passes set the mask it already has and still expect the update bit.
    for (const char* text : {"8192", "0x2000", "020000"}) {
        SCOPED_TRACE(text);
        clearMarks({a});
        run(self + ".setRolesMask(\"" + text + "\");");
        EXPECT_EQ(a->social().rolesMask, 8192u);
        EXPECT_EQ(a->dirtyMask(), Player::RolesUpdateMask);
        EXPECT_EQ(run("return $testMask;"), "8192");
    }
}

TEST_F(PlayerSocialTest, PermissionChecksLogBySide) {
    Player* server = makePlayer();
    Player* client = makeGhost(true);
    // Takes the place of the script function that receives file log lines and keeps the file name
    // and text in a variable, so the test can see which file was meant.
    run("function appendLogLine(%file, %line) { $testLog = %file @ \":\" @ %line; }");
    struct Case {
        Player* player;
        U32 roles;
        bool granted;
        const char* line; // the security line expected, or null for none
    };
    // The server logs a security line only for a refusal, while the client logs one for either
    // outcome, with a different error number for each.
    const Case cases[] = {
        {server, 1, true, nullptr},
        {server, 8192, false, "failed permissions check for \"seeRoles\" - has \"guide\" - "},
        {client, 1, true, "error #60017"},
        {client, 8192, false, "error #23054"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line ? c.line : "granted on the server");
        // Emptied for each row, or the refusal in the second row would still be seen in the client
        // rows.
        run("$testLog = \"\";");
        c.player->setRolesMask(std::to_string(c.roles).c_str());
        CapturedLog log;
        EXPECT_EQ(c.player->checkPermission("seeRoles"), c.granted);
        std::vector<CapturedLog::Line> lines;
        // Only lines of the security system count; setting the roles or checking them may log
        // elsewhere.
        for (const CapturedLog::Line& line : log.lines()) {
            if (line.systems == Con::LogSystem::Security) {
                lines.push_back(line);
            }
        }
        // Stops the test on a wrong count, since lines[0] is read next.
        ASSERT_EQ(lines.size(), c.line ? 1u : 0u);
        if (c.line) {
            EXPECT_NE(lines[0].text.find(c.line), std::string::npos) << lines[0].text;
        }
        // Only a refusal on the server goes to the "cheaters" file. That name and the colon joined
        // on by the script function make the nine characters compared.
        const bool cheater = c.player == server && !c.granted;
        EXPECT_EQ(run("return getSubStr($testLog, 0, 9);"), cheater ? "cheaters:" : "");
    }
}

TEST_F(PlayerSocialTest, ExemptionsKeepEightBits) {
    Player* a = makePlayer();
    CapturedLog log;
    // 0x1FF has nine bits set; the ninth is cut off, leaving 0xFF, and the log line gives both
    // values.
    a->setExemptionsMask(0x1FF);
    EXPECT_EQ(a->social().exemptionsMask, 0xFFu);
    EXPECT_EQ(log.containing("Invalid pzExemptionMask:      1FF, using       FF").size(), 1u);
    // A bit number past the range is folded back instead of refused: 33 acts on bit 1, and 0xFF
    // without 0x02 is 0xFD.
    a->setExemption(33, false); // bit 1
    EXPECT_EQ(a->social().exemptionsMask, 0xFDu);
    struct Case {
        S32 bit;
        bool set;
        bool error;
    };
    const Case cases[] = {{0, true, false}, {1, false, false}, {8, false, false},
                          {9, false, true},  {-1, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bit);
        // A capture for each query, so the count belongs to that bit alone.
        CapturedLog checks;
        EXPECT_EQ(a->getExemption(c.bit), c.set);
        EXPECT_EQ(checks.containing("Invalid pzExemption: ").size(), c.error ? 1u : 0u);
    }
}

TEST_F(PlayerSocialTest, ActiveSkusAreSortedWithoutDuplicatesAndAtMost63) {
    Player* a = makePlayer();
    run("function Player::activeSkusCallback(%this) { $testSkuCalls++; }");
    {
        CapturedLog log;
        // The doubled space makes no empty entry. The second 300 is dropped with a log line, and
        // the callback runs once for the whole list, not once per item.
        a->setActiveSKUsString("300 200  300 100");
        EXPECT_EQ(std::string(a->getActiveSKUsString()), "100 200 300");
        EXPECT_EQ(log.containing("Duplicate active sku: 300 on player").size(), 1u);
        EXPECT_EQ(run("return $testSkuCalls;"), "1");
        EXPECT_TRUE(a->dirtyMask() & Player::ActiveSkusMask);
    }
    Vector<S32> many;
    // Builds 700 down to 10, in falling order, so the result shows whether sorting or truncation
    // comes first.
    for (S32 i = 70; i > 0; --i) {
        many.pushBack(i * 10);
    }
    CapturedLog log;
    a->setActiveSKUs(many, false);
    ASSERT_EQ(a->activeSKUs().size(), 63u);
    // Sorting comes before the cut: the 63 lowest, 10 to 630, are kept. Cutting first would have
    // kept 700 down to 80.
    EXPECT_EQ(a->activeSKUs()[0], 10);
    EXPECT_EQ(a->activeSKUs()[62], 630);
    EXPECT_EQ(
        log.containing("setActiveSKUs: too many SKUs. Max is 63, got 70. Truncating.").size(),
        1u);
    CapturedLog empty;
    // An empty string is logged but still takes effect: the 63 items worn before are gone.
    a->setActiveSKUsString("");
    EXPECT_TRUE(a->activeSKUs().empty());
    EXPECT_EQ(empty.containing("setActiveSKUsString got empty string.").size(), 1u);
}

TEST_F(PlayerSocialTest, GravityFieldIsHeldToPlusMinusTwoAndMarked) {
    Player* a = makePlayer();
    // The script lines below reach the avatar by this name.
    a->setObjectName("GravityAvatar");
    a->setModStaticFields(true); // as an object made by script "new"

    struct Case {
        const char* text;
        const char* stored;
        bool error;
    };
    // Values beyond the limit are stored as the limit and logged, and a clamped write marks the
    // avatar just as an accepted one does.
    const Case cases[] = {{"0.5", "0.5", false}, {"3", "2", true}, {"-2.5", "-2", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        a->clearDirtyBits(~0u);
        CapturedLog log;
        run(std::string("GravityAvatar.gravityMod = ") + c.text + ";");
        EXPECT_EQ(run("return GravityAvatar.gravityMod;"), c.stored);
        EXPECT_EQ(a->dirtyMask(), Player::SocialMask);
        EXPECT_EQ(log.containing("Player::setGravityMod2() - ").size(), c.error ? 1u : 0u);
    }
}

TEST_F(PlayerSocialTest, ForwardSpeedScaleIsHeldToZeroOne) {
    Player* a = makePlayer();
    const std::string self = std::to_string(a->getId());
    const struct {
        const char* text;
        // The text "nan" must read back as 0, so that no NaN stays in the scale.
        const char* kept;
    } cases[] = {{"0.25", "0.25"}, {"1.5", "1"}, {"-3", "0"}, {"nan", "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        run(self + ".setForwardSpeedScale(\"" + c.text + "\");");
        EXPECT_EQ(run("return " + self + ".getForwardSpeedScale();"), c.kept);
    }
}

