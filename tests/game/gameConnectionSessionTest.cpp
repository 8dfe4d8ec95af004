// The session parts of a game connection that need no peer: the player's lagging flag
// following time-outs, the debug text, "demoPlaybackComplete" and a connect answer with
// nothing waiting; and a connect accept of another protocol version refused.
#include "game/gameConnection.h"

#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "console/simEvent.h"
#include "core/bitStream.h"
#include "game/player.h"
#include "sim/taggedStringTable.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

TEST(GameConnectionSession, ThePlayersLaggingFlagFollowsTimeOuts) {
    struct Step {
        bool timingOut; // else restored
        bool lagging;
        bool marked;
    };
    // The steps share one player and each starts from the state the last one left, so their order
    // matters. The second time-out finds the flag already set: it stays true, but LaggingMask must
    // not be marked again.
    const Step steps[] = {
        {true, true, true},
        {true, true, false}, // no change, no new mark
        {false, false, true},
        {false, false, false},
    };
    GameConnection connection;
    Player player;
    connection.setPlayerObject(&player);
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.timingOut ? "timing out" : "restored") +
                     (step.marked ? ", marked" : ""));
        // Clears every mark, including those of earlier steps, so that the mask read below shows
        // only what this call marked.
        player.clearDirtyBits(~0u);
        if (step.timingOut) {
            connection.onPossiblyTimingOut();
        } else {
            connection.onRestored();
        }
        EXPECT_EQ(player.isLagging(), step.lagging);
        EXPECT_EQ((player.dirtyMask() & Player::LaggingMask) != 0, step.marked);
    }
}

TEST(GameConnectionSession, WithoutAPlayerTimeOutsWarnWithTheDebugText) {
    GameConnection connection;
    CapturedLog log;
    connection.onPossiblyTimingOut();
    connection.onRestored();
    EXPECT_EQ(log.containing("onPossiblyTimingOut with no player object.").size(), 1u);
    EXPECT_EQ(log.containing("onRestored with no player object.").size(), 1u);
    // The two warnings each carry the debug text, one from the time-out and one from the restore,
    // hence two matches.
    EXPECT_EQ(log.containing("-(no player)").size(), 2u);
}

TEST(GameConnectionSession, TheDebugTextNamesThePlayerAndStopsAt127Characters) {
    struct Case {
        const char* name;
        std::string playerName;
        bool hasPlayer;
    };
    // The 200-character name alone is longer than the 127 characters allowed, so the cut must fall
    // inside the name, whatever precedes it.
    const Case cases[] = {
        {"no player", "", false},
        {"short name", "Ann", true},
        {"long name", std::string(200, 'z'), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameConnection connection;
        Player player;
        player.setNameTag(TaggedStringTable::get()->intern(c.playerName.c_str()));
        if (c.hasPlayer) {
            connection.setPlayerObject(&player);
        }
        const std::string text = connection.debugString();
        const std::string ending = c.hasPlayer ? "-" + c.playerName : "-(no player)";
        EXPECT_LE(text.size(), 127u);
        // Below 127 characters nothing was cut, so the whole ending must be there, such as "-Ann".
        // At 127 the ending is incomplete, and only the last character can be checked: a z from
        // the name.
        if (text.size() < 127) {
            EXPECT_EQ(text.substr(text.size() - ending.size()), ending);
        } else {
            EXPECT_EQ(text.back(), 'z');
        }
        // Gives back the reference that intern took for the name tag, also in the case where the
        // player was not attached.
        TaggedStringTable::get()->release(player.getNameTag(), false);
    }
}

TEST(GameConnectionSession, DemoPlaybackCompleteRunsTheScriptAtTheCurrentTime) {
    Con::evaluateScript("function demoPlaybackComplete() { $demoDone = $demoDone + 1; }", false,
                        nullptr);
    Con::setVariableValue("$demoDone", "0");
    GameConnection connection;
    connection.demoPlaybackComplete();
    EXPECT_EQ(Con::getVariableInt("$demoDone", -1), 0); // scheduled, not called
    // Advancing by 0 runs the events due at the current time without moving the clock, which shows
    // that the call was posted with no delay.
    Sim::advanceBy(0);
    EXPECT_EQ(Con::getVariableInt("$demoDone", -1), 1);
}

TEST(GameConnectionSession, TheClassGlobalsReachTheirSettings) {
    struct Case {
        const char* name;
        const char* initial;
        const char* set;
        // Called after the script assignment, so it reads the native setting as it is then; S32
        // gives settings of different types one column.
        std::function<S32()> native;
    };
    const Case cases[] = {
        {"$firstPerson", "1", "0", [] { return S32(GameConnection::smFirstPerson); }},
        {"$Pref::Net::LagThreshold", "0", "250", [] { return GameConnection::smLagThresholdMs; }},
        {"$specialFog", "0", "1", [] { return S32(GameConnection::smSpecialFog); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Copied into a string before the variable changes, so that the old text is still there to
        // be restored below.
        const std::string before = Con::getVariableValue(c.name);
        EXPECT_EQ(before, c.initial);
        Con::setVariableValue(c.name, c.set);
        EXPECT_EQ(c.native(), std::stoi(c.set));
        // These settings are static and outlive the test; left changed, they would alter later
        // tests and fail the check of the initial value on another run.
        Con::setVariableValue(c.name, before.c_str());
    }
}

TEST(GameConnectionSession, AConnectAnswerWithNothingWaitingOnlyLogs) {
    GameConnection connection;
    CapturedLog log;
    connection.connectCallback("", "");
    EXPECT_EQ(log.containing("has no connect request waiting").size(), 1u);
}

TEST(GameConnectionSession, AnAcceptOfAnotherProtocolVersionIsRefused) {
    struct Case {
        U32 version;
        bool accepted;
    };
    // 11 is tried with its neighbour on either side, so a check that only set a lower or an upper
    // limit would fail one of the rows.
    const Case cases[] = {{10, false}, {11, true}, {12, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        std::vector<U8> buffer(64);
        BitStream stream(buffer.data(), U32(buffer.size()));
        // The version is the first thing the accept holds. The rest of the 64 bytes stay zero,
        // which gives the accepted case something to read after it.
        stream.write(c.version);
        stream.setBitPosition(0);
        GameConnection client;
        const char* error = nullptr;
        EXPECT_EQ(client.readConnectAccept(stream, &error), c.accepted);
        if (!c.accepted) {
            EXPECT_STREQ(error, "CHR_PROTOCOL");
        }
    }
}

} // namespace
