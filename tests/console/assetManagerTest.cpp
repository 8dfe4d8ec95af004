// Package versions: "version.txt" read out of real zip archives in a working folder, the
// validity rule against the client's protocol and build numbers, and the script functions
// over the process-wide table.
#include "console/assetManager.h"
#include "console/consoleCall.h"
#include "core/resManager.h"
#include "support/workingFolder.h"
#include "support/zipWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Gives each test a new resource manager, an empty process-wide package table and a working folder
// in which to write zip archives. One test judges archives through AssetManager objects with fixed
// protocol and build numbers, so its results do not depend on the running client. The others go
// through script calls, which work on the shared table that SetUp and TearDown empty. In that
// table a package is first inserted, with version 0, and gets its real version only when it is
// hashed or updated.
class AssetManagerTest : public testing::Test {
protected:
    void SetUp() override {
        ResManager::create(true);
        AssetManager::get()->purge();
    }
    void TearDown() override {
        AssetManager::get()->purge();
        ResManager::destroy();
    }

    void writeZip(const std::string& path, const std::vector<TestZip::Entry>& entries) {
        mWorking.folder().write(path, TestZip::build(entries));
    }

    // Runs the expression as a script of its own and hands back its result as text, which is why
    // numbers and truth values are compared as strings such as "1".
    static std::string call(const std::string& expression) {
        return Con::evaluateScript(("return " + expression + ";").c_str(), false, nullptr);
    }

    // GoogleTest makes a new fixture object for each test, so no archive is carried over from one
    // test to the next.
    WorkingFolder mWorking;
};

TEST_F(AssetManagerTest, VersionsAreReadFromTheFirstVersionFileAndJudged) {
    writeZip("packages/newer.zip", {{"art/a.png", "png"}, {"version.txt", "21\r\nnotes\n"}});
    writeZip("packages/between.zip", {{"version.txt", "15", TestZip::Stored}});
    // Two entries match, and the one stored first wins even though it lies in a subfolder. Leading
    // blanks and a plus sign are accepted, so "  +30" reads as 30 and the later "2" is ignored.
    writeZip("packages/inFolder.zip", {{"data/version.txt", "  +30\n"}, {"version.txt", "2"}});
    writeZip("packages/capitals.zip", {{"VERSION.TXT", "40"}});
    writeZip("packages/words.zip", {{"version.txt", "latest"}});
    writeZip("packages/empty.zip", {{"version.txt", ""}});
    mWorking.folder().write("packages/broken.zip", "not a zip at all");
    // A well-formed archive, but outside the packages folder: its row expects it to stay unread.
    mWorking.folder().write("rootPackage.zip", TestZip::build({{"version.txt", "99"}}));

    // A version is valid when it reaches both numbers: 21 passes 14 and 20, while 15 passes 14 but
    // not 20. A protocol of 0 means unknown and lifts the rule, so even version 0 is then valid.
    const AssetManager strict(14, 20);
    const AssetManager unknown(0, 20);
    const struct {
        const char* name;
        bool read;
        U32 version;
        bool valid;        // protocol 14, build 20
        bool validUnknown; // protocol "unknown"
    } cases[] = {
        {"packages/newer.zip", true, 21, true, true},
        {"packages/between.zip", true, 15, false, true},
        {"packages/inFolder.zip", true, 30, true, true},
        {"packages/capitals.zip", false, 7, false, false},
        {"packages/words.zip", true, 0, false, true},
        {"packages/empty.zip", true, 0, false, true},
        {"packages/broken.zip", false, 7, false, false},
        {"packages/missing.zip", false, 7, false, false},
        {"rootPackage.zip", false, 7, false, false},
        {"../packages/newer.zip", false, 7, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AssetManager::Package record;
        // 7 marks an untouched record. It separates a package that could not be read, which keeps
        // 7, from one whose text is no number, which becomes 0.
        record.version = 7;
        // The result is true only for a package that was both read and found valid; "words.zip" is
        // read, yet the strict manager answers false.
        EXPECT_EQ(strict.readPackageVersion(c.name, &record), c.read && c.valid);
        EXPECT_EQ(record.version, c.version);
        EXPECT_EQ(record.valid, c.valid);
        AssetManager::Package second;
        second.version = 7;
        EXPECT_EQ(unknown.readPackageVersion(c.name, &second), c.read && c.validUnknown);
        EXPECT_EQ(second.valid, c.validUnknown);
    }
}

TEST_F(AssetManagerTest, TheScriptFunctionsKeepTheTable) {
    AssetManager* manager = AssetManager::get();
    // The number fits a U32 but not an S32. Scripts see it as signed, 4000000000 - 4294967296 =
    // -294967296, while the validity check further down still treats it as the large number.
    writeZip("packages/a.zip", {{"version.txt", "4000000000\n"}});
    writeZip("packages/b.zip", {{"version.txt", "3"}});
    EXPECT_EQ(call("assetManagerMapString()"), "");
    EXPECT_EQ(call("assetManagerInsert(\"packages/a.zip\")"), "1");
    EXPECT_EQ(call("assetManagerInsert(\"packages/b.zip\")"), "1");
    EXPECT_EQ(call("assetManagerPackageVersion(\"packages/a.zip\")"), "0");
    call("assetManagerHashPackages()");
    EXPECT_EQ(manager->find("packages/b.zip")->version, 3u);
    EXPECT_EQ(manager->find("PACKAGES/B.ZIP")->version, 3u); // the table ignores case
    EXPECT_EQ(call("assetManagerMapString()"), "packages/a.zip=-294967296\tpackages/b.zip=3\t");
    // The shared manager's protocol and build numbers are not set by this test, so the expected
    // answer for version 3 is worked out from them by the same rule.
    const bool current = manager->protocolNumber() == 0 || manager->buildNumber() == 0 ||
                         (3 >= manager->protocolNumber() && 3 >= manager->buildNumber());
    EXPECT_EQ(call("assetManagerIsValidZip(\"packages/b.zip\")"), current ? "1" : "0");
    EXPECT_EQ(call("assetManagerIsValidZip(\"packages/a.zip\")"), "1");

    // Registering again resets; a deleted file keeps its version but is no longer valid.
    EXPECT_EQ(call("assetManagerInsert(\"packages/b.zip\")"), "1");
    EXPECT_EQ(call("assetManagerPackageVersion(\"packages/b.zip\")"), "0");
    std::filesystem::remove("packages/a.zip");
    // The update answers "1" because the package is in the table, not because its file could be
    // read; "none.zip", which was never inserted, gets "0".
    EXPECT_EQ(call("assetManagerUpdatePackage(\"packages/a.zip\")"), "1");
    EXPECT_EQ(call("assetManagerIsValidZip(\"packages/a.zip\")"), "0");
    EXPECT_EQ(call("assetManagerPackageVersion(\"packages/a.zip\")"), "-294967296");
    EXPECT_EQ(call("assetManagerUpdatePackage(\"packages/b.zip\")"), "1");
    EXPECT_EQ(call("assetManagerPackageVersion(\"packages/b.zip\")"), "3");
    EXPECT_EQ(call("assetManagerUpdatePackage(\"packages/none.zip\")"), "0");
    EXPECT_EQ(call("assetManagerPackageVersion(\"packages/none.zip\")"), "0");
    EXPECT_EQ(call("assetManagerIsValidZip(\"packages/none.zip\")"), "0");

    EXPECT_EQ(call("assetManagerPurge()"), "1");
    EXPECT_EQ(call("assetManagerMapString()"), "");
    EXPECT_EQ(manager->find("packages/b.zip"), nullptr);
}

// Texts are converted to unsigned numbers, so "-1" becomes 4294967295: it satisfies a required
// "5", and nothing as small as "5" satisfies it. Empty texts both count as 0, and equal numbers
// are up to date.
TEST_F(AssetManagerTest, PackageUpToDateComparesUnsignedNumbers) {
    const struct {
        const char* current;
        const char* required;
        const char* result;
    } cases[] = {{"10", "9", "1"}, {"9", "10", "0"}, {"-1", "5", "1"},
                 {"5", "-1", "0"}, {"", "", "1"},    {"7", "7", "1"}};
    for (const auto& c : cases) {
        EXPECT_EQ(
            call(std::string("packageUpToDate(\"") + c.current + "\", \"" + c.required + "\")"),
            c.result)
            << c.current << " " << c.required;
    }
}

} // namespace
