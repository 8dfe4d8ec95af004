// The handshake's secret words in the journal: a recorded run writes them, and a replayed
// run reads them back, so it makes the same digests. Each run is a process of its own,
// since the words are made once per process.
#include "sim/netInterface.h"

#include "platform/gameInterface.h"
#include "platformLinux/gameJournal.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

std::string digestText(GameInterface::JournalMode mode, const std::string& journal) {
    GameInterface::get()->setJournalMode(mode);
    if (!openJournal(journal.c_str(), mode == GameInterface::JournalRecording)) {
        return "";
    }
    U32 digest[ChallengeDigestWords];
    const bool made =
        NetInterface::get()->makeChallengeDigest(NetAddress{{10, 0, 0, 7}, 4242}, 99, digest);
    closeJournal();
    GameInterface::get()->setJournalMode(GameInterface::JournalNone);
    std::string text;
    for (U32 word : digest) {
        text += std::to_string(word) + " ";
    }
    return made ? text : "";
}

// The runs are this test started again in new processes; they find the parent's folder
// through the environment.
TEST(NetInterfaceJournal, ReplayedRunsMakeTheRecordedSecret) {
    const char* const FolderVariable = "NET_JOURNAL_TEST_FOLDER";
    std::unique_ptr<TempDir> folder;
    if (!getenv(FolderVariable)) {
        folder.reset(new TempDir);
        setenv(FolderVariable, folder->path().c_str(), 1);
    }
    const std::string journal = std::string(getenv(FolderVariable)) + "/net.jrn";
    const std::string recorded = std::string(getenv(FolderVariable)) + "/recorded.txt";
    EXPECT_EXIT(
        {
            std::ofstream(recorded) << digestText(GameInterface::JournalRecording, journal);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    ASSERT_FALSE(TempDir::read(recorded).empty());
    EXPECT_EQ(TempDir::read(journal).size(), ChallengeSecretWords * 4);
    EXPECT_EXIT(
        {
            const bool same =
                digestText(GameInterface::JournalPlaying, journal) == TempDir::read(recorded);
            std::exit(same ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    unsetenv(FolderVariable);
}

} // namespace
