// The role and permission registries through their script functions, with the lines they log.
#include "game/roles.h"

#include "console/consoleCall.h"
#include "rolesTestSupport.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A logged line's text after its level and system prefix.
std::string message(const CapturedLog::Line& line) {
    // Only the first "] " ends the prefix, so a later one inside the message stays in the result.
    // A line without a prefix comes back whole.
    const std::size_t end = line.text.find("] ");
    return end == std::string::npos ? line.text : line.text.substr(end + 2);
}

// The registries live as long as the test program and nothing here resets them: a role added by
// one test is still there for the next. A test that adds a role therefore needs a bit that no
// other test relies on.
class RolesTest : public testing::Test {
protected:
    // Other suites in the same program may ask for the built-in roles too; the flag inside the
    // helper makes every call after the first do nothing.
    static void SetUpTestSuite() { addBuiltinRolesOnce(); }

    // The script needs its own "return" for a value to come back. Numbers arrive as text too,
    // which is why the tests compare with strings.
    static std::string run(const std::string& script) {
        return Con::evaluateScript(script.c_str(), false, nullptr);
    }
};

TEST_F(RolesTest, GetStringsNamesTheRolesOfTheMaskFromBitZeroUp) {
    struct Case {
        const char* mask;
        const char* names;
        const char* error; // the one error line expected, or null for none
    };
    // 8705 is 8192 + 512 + 1, bits 13, 9 and 0, and the names come lowest bit first. A bit without
    // a role adds an error line but neither a name nor a spare space: 0x8011 has bits 0, 4 and 15
    // and gives "staff promo".
    const Case cases[] = {
        {"8705", "staff celeb guide", nullptr},
        {"0", "", nullptr},
        {"16", "", "Roles::roleGetName() - Unknown role 0x00000010"},
        {"0x8000001", "staff DNE", nullptr},
        {"0x8011", "staff promo", "Roles::roleGetName() - Unknown role 0x00000010"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        CapturedLog log;
        EXPECT_EQ(run(std::string("return rolesGetStrings(\"") + c.mask + "\");"), c.names);
        const std::vector<CapturedLog::Line> lines = log.lines();
        // Has to be an ASSERT, since lines[0] is read below. A wrong count ends the whole test,
        // not just this case.
        ASSERT_EQ(lines.size(), c.error ? 1u : 0u);
        if (c.error) {
            EXPECT_EQ(message(lines[0]), c.error);
            EXPECT_EQ(lines[0].level, Con::LevelError);
            EXPECT_EQ(lines[0].systems, Con::LogSystem::Initialization);
        }
    }
}

// Bit 30 has no built-in role, so the other tests do not see this one.
TEST_F(RolesTest, GetStringsCutsEachNameWithItsSeparatorToSixtyThreeCharacters) {
    Roles::roleAdd(std::string(70, 'r').c_str(), 0x40000000u);
    char buffer[Roles::StringsBufferSize];
    Roles::getStrings(0x40000000u, buffer, sizeof(buffer));
    // The first name has no separator, so all 63 characters are the name's. After "staff" the
    // space uses up one of them and leaves 62.
    EXPECT_EQ(std::string(buffer), std::string(63, 'r'));
    Roles::getStrings(0x40000001u, buffer, sizeof(buffer));
    EXPECT_EQ(std::string(buffer), "staff " + std::string(62, 'r'));
}

TEST_F(RolesTest, GetStringsStaysWithinTheBuffer) {
    // The size counts the terminating null: 1 leaves an empty string, 6 exactly "staff", and 9
    // cuts inside the second name, "staff mo".
    for (U32 size : {1u, 6u, 9u}) {
        SCOPED_TRACE(size);
        char buffer[16];
        memset(buffer, 'x', sizeof(buffer));
        Roles::getStrings(0x203, buffer, size);
        EXPECT_EQ(std::string(buffer), std::string("staff moderator celeb").substr(0, size - 1));
        // The first byte past the size passed in still has its fill value, so nothing was written
        // there, not even the terminator.
        EXPECT_EQ(buffer[size], 'x');
    }
}

TEST_F(RolesTest, PermissionCheckGrantsByMaskAndLogsUnknownNames) {
    struct Case {
        const char* call;
        const char* result;
        bool unknownError;
    };
    // A check succeeds when the given roles share a bit with the permission's mask. For seeRoles
    // that is 70151, or 0x11207, which has bit 12 (4096) but not bit 13 (8192). Names are
    // case-sensitive. An unknown name logs an error and gets the mask 134217728, DNE's bit, so 1
    // is refused but DNE itself passes. The empty name has mask 0, which even a caller without
    // roles satisfies, and logs nothing.
    const Case cases[] = {
        {"rolesPermissionCheck(\"seeRoles\", 4096)", "1", false},
        {"rolesPermissionCheck(\"seeRoles\", 8192)", "0", false},
        {"rolesPermissionCheck(\"seeRoles\", \"0x1000\")", "1", false},
        {"rolesPermissionCheck(\"seeRoles\", \"010000\")", "1", false},
        {"rolesPermissionCheck(\"seeRoles\", 4096, \"ignored\")", "1", false},
        {"rolesPermissionCheck(\"SeeRoles\", 4096)", "0", true},
        {"rolesPermissionCheck(\"faveMeNot\", 0)", "1", false},
        {"rolesPermissionCheck(\"\", 0)", "1", false},
        {"rolesPermissionCheck(\"noSuchRight\", 134217728)", "1", true},
        {"rolesPermissionCheck(\"noSuchRight\", 1)", "0", true},
        {"rolesPermissionGet(\"\")", "0", false},
        {"rolesPermissionGet(\"seeRoles\")", "70151", false},
        {"rolesPermissionGet(\"noSuchRight\")", "134217728", true},
        {"roleGet(\"guide\")", "8192", false},
        {"roleGet(\"DNE\")", "134217728", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        CapturedLog log;
        EXPECT_EQ(run(std::string("return ") + c.call + ";"), c.result);
        const std::vector<CapturedLog::Line> lines = log.lines();
        ASSERT_EQ(lines.size(), c.unknownError ? 1u : 0u);
        if (c.unknownError) {
            // rfind with position 0 can match only at the start, so this is a prefix test.
            EXPECT_EQ(message(lines[0]).rfind("Unknown permission: \"", 0), 0u) << message(lines[0]);
            EXPECT_EQ(lines[0].systems, Con::LogSystem::General);
        }
    }
}

TEST_F(RolesTest, RoleGetOfAnUnknownNameNamesTheCallingScript) {
    CapturedLog log;
    // The call is wrapped in a function because the error ends with the caller's name. "Guide"
    // differs from the registered "guide" only in case, yet counts as unknown and yields DNE's
    // bit.
    EXPECT_EQ(run("function askGuide() { return roleGet(\"Guide\"); } return askGuide();"),
              "134217728");
    const std::vector<CapturedLog::Line> lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(message(lines[0]), "Roles::roleGet - role \"Guide\" not found. askGuide()");
    EXPECT_EQ(lines[0].level, Con::LevelError);
    EXPECT_EQ(lines[0].systems, Con::LogSystem::General);
}

TEST_F(RolesTest, RoleAddRefusesValuesWithoutExactlyOneBit) {
    // No bit, two neighbouring bits, and the highest together with the lowest.
    for (U32 value : {0u, 3u, 0x80000001u}) {
        SCOPED_TRACE(value);
        CapturedLog log;
        Roles::roleAdd("notARole", value);
        const std::vector<CapturedLog::Line> lines = log.lines();
        ASSERT_EQ(lines.size(), 1u);
        char expected[80];
        snprintf(expected, sizeof(expected), "Roles::roleAdd() - got non-single-bit role! 0x%.8X",
                 value);
        EXPECT_EQ(message(lines[0]), expected);
        // An undefined script variable reads as empty, so the refused role left no variable
        // behind.
        EXPECT_EQ(run("return $role::notARole;"), "");
    }
}

// Bit 31 has no built-in role, so the other tests do not see this one.
TEST_F(RolesTest, RoleAddOfAnExistingValueRenamesItAndKeepsBothVariables) {
    Roles::roleAdd("first31", 0x80000000u);
    // Capturing starts after the first registration, so the single line expected is the one for
    // the redefinition.
    CapturedLog log;
    Roles::roleAdd("second31", 0x80000000u);
    const std::vector<CapturedLog::Line> lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(message(lines[0]),
              "Redefining role \"second31\": old=0x80000000 new = 0x80000000");
    EXPECT_EQ(std::string(Roles::roleGetName(0x80000000u, false)), "second31");
    EXPECT_EQ(run("return $role::first31 SPC $role::second31 SPC $role::guide;"),
              "2147483648 2147483648 8192");
    // The same bit 31 as above, but roleGet returns it as a signed number while the variables hold
    // it unsigned.
    EXPECT_EQ(run("return roleGet(\"second31\");"), "-2147483648");
}

TEST_F(RolesTest, DumpPermissionsLogsAHeaderAndOneRowPerPermission) {
    CapturedLog log;
    run("rolesDumpPermissions();");
    const std::vector<CapturedLog::Line> lines = log.lines();
    // The header and 52 permissions; registering another built-in permission changes this count.
    ASSERT_EQ(lines.size(), 53u);
    // Compared only up to bit 13. Bits without a role keep an empty column, hence the runs of four
    // and six bars.
    EXPECT_EQ(message(lines[0]).rfind("||          permission||staff||moderator||press||twinner||"
                                  "||hween||autograph||||storywinner||celeb||||||djam||guide",
                                  0),
              0u)
        << message(lines[0]);
    // Rows stand in byte order of the names: upper-case "TestSuites" first.
    EXPECT_EQ(message(lines[1]).rfind("|           TestSuites| staff|          |      |        | |"
                                  "      |          | |            |      | | |     |      |",
                                  0),
              0u)
        << message(lines[1]);
    EXPECT_EQ(lines[1].text.back(), '|');
    for (const CapturedLog::Line& line : lines) {
        EXPECT_EQ(line.level, Con::LevelInfo) << line.text;
        EXPECT_EQ(line.systems, Con::LogSystem::Initialization);
    }
}

TEST_F(RolesTest, DumpNamesEachOfTheThirtyTwoBits) {
    CapturedLog log;
    run("rolesDump();");
    const std::vector<CapturedLog::Line> lines = log.lines();
    // Unassigned bits get a line as well, so the index of a line is its bit number. The names on
    // bits 30 and 31 depend on which tests ran before and are not compared.
    ASSERT_EQ(lines.size(), 32u);
    EXPECT_EQ(message(lines[0]), "0x00000001 = staff");
    EXPECT_EQ(message(lines[4]), "0x00000010 = (unassigned)");
    EXPECT_EQ(message(lines[13]), "0x00002000 = guide");
    EXPECT_EQ(message(lines[27]), "0x08000000 = DNE");
}

} // namespace
