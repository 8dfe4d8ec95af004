// Proximity chat: the line types and their names, said lines kept to the newest six, the
// preview kept to 127 characters, and received lines turned into displayed ones by script.
#include "playerSocialTestSupport.h"

#include "game/playerChat.h"

#include <string>

TEST(PChatLineTypes, NamesConvertBothWays) {
    struct Case {
        const char* name;
        U32 type;
    };
    // Lookup ignores case: "YELL" gives 1 although that type's own name is "yell". Names outside
    // the set, here "shout" and the empty text, fall back to 0, the regular type.
    const Case cases[] = {{"regular", 0}, {"YELL", 1}, {"Whisper", 2}, {"sos", 3},
                          {"mic", 4},     {"pubnotify", 5}, {"shout", 0}, {"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(U32(pchatTypeFromName(c.name)), c.type);
    }
    EXPECT_EQ(pchatTypeFromName(nullptr), PChatRegular);
    EXPECT_EQ(std::string(pchatTypeName(1)), "yell");
    EXPECT_EQ(std::string(pchatTypeName(5)), "pubNotify");
    // A number past the last type takes the last type's name, so 7 reads as "pubNotify", while an
    // unknown name falls back to the first type.
    EXPECT_EQ(std::string(pchatTypeName(7)), "pubNotify");
}

TEST_F(PlayerSocialTest, SaidLinesKeepTheNewestSixWithTheirTypes) {
    Player* a = makePlayer();
    const std::string self = std::to_string(a->getId());
    for (S32 i = 1; i <= 7; ++i) {
        // Clearing every bit before each line ties the mask checked below to that one call,
        // including the seventh, which also pushes out the oldest line.
        a->clearDirtyBits(~0u);
        run(self + ".PChatSayReally(\"line " + std::to_string(i) + "\"" +
            (i == 7 ? ", \"YELL\", 3" : "") + ");");
        EXPECT_EQ(a->dirtyMask(), Player::ChatLineMask);
    }
    const MessageVector& lines = a->chatLines();
    ASSERT_EQ(lines.getNumLines(), 6u);
    EXPECT_EQ(std::string(lines.getLine(0).text), "line 2");
    EXPECT_EQ(lines.getLine(0).tag, S32(PChatRegular));
    EXPECT_EQ(std::string(lines.getLine(5).text), "line 7");
    EXPECT_EQ(lines.getLine(5).tag, S32(PChatYell));
    EXPECT_EQ(lines.getLine(5).extra, 3);
}

TEST_F(PlayerSocialTest, PreviewKeeps127CharactersAndMarksOnlyChanges) {
    Player* a = makePlayer();
    const std::string self = std::to_string(a->getId());
    const std::string text(200, 'p');
    a->clearDirtyBits(~0u);
    run(self + ".setChatPreview(\"" + text + "\");");
    EXPECT_EQ(run("return " + self + ".getChatPreview();"), std::string(127, 'p'));
    EXPECT_EQ(a->dirtyMask(), Player::ChatPreviewMask);
    a->clearDirtyBits(~0u);
    // The 200 characters were cut to these same 127, so setting them again is no change and leaves
    // the mask at zero.
    run(self + ".setChatPreview(\"" + std::string(127, 'p') + "\");");
    EXPECT_EQ(a->dirtyMask(), 0u);
}

TEST_F(PlayerSocialTest, ReceivedLinesGoThroughTheScriptAndTheStoreEmpties) {
    Player* speaker = makePlayer();
    receiveAs(makePlayer(Point3F(1.0f, 0.0f, 0.0f)));
    Player* ghost = makeGhost(true);
    // The hook logs its arguments in $testSeen, and what it returns becomes the displayed line; an
    // empty result displays nothing.
    run("function Player::PChatProcessIncomingLine(%this, %text, %type, %extra) {"
        "  $testSeen = $testSeen @ %text @ \"/\" @ %type @ \"/\" @ %extra @ \";\";"
        "  return %text $= \"drop\" ? \"\" : \"<\" @ %text @ \">\"; }");
    for (const char* said : {"hello", "drop"}) {
        speaker->sayChatLine(said, PChatWhisper, 1);
        ASSERT_TRUE(unpack(pack(speaker, Player::ChatLineMask), ghost));
    }
    EXPECT_EQ(ghost->incomingLines().getNumLines(), 2u);
    // The result counts displayed lines, not those taken from the store: two were waiting, "drop"
    // came back empty, so it is 1.
    EXPECT_EQ(ghost->processIncomingChat(), 1);
    EXPECT_EQ(run("return $testSeen;"), "hello/whisper/0;drop/whisper/0;");
    EXPECT_EQ(ghost->incomingLines().getNumLines(), 0u);
    ASSERT_EQ(ghost->chatLines().getNumLines(), 1u);
    EXPECT_EQ(std::string(ghost->chatLines().getLine(0).text), "<hello>");
    EXPECT_EQ(ghost->chatLines().getLine(0).tag, S32(PChatWhisper));
    EXPECT_EQ(ghost->processIncomingChat(), 0);
}
