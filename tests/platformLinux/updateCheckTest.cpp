// The update check against a local HTTP server, with a stand-in updater in the working
// folder that records how it was started.
#include "platform/platformUpdate.h"

#include "console/consoleCall.h"
#include "support/testHttpServer.h"
#include "support/workingFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// A working folder holding "bin/_update", a script that writes its arguments, one a line,
// into "updater.txt" and ends with exitCode; the temporary folder is the working folder.
class UpdateFolder {
public:
    explicit UpdateFolder(int exitCode = 0) {
        // The script writes "$0" first, so word 0 is the path it was started under and the options
        // begin at word 1.
        const std::string script =
            "#!/bin/sh\nfor word in \"$0\" \"$@\"; do echo \"$word\"; done > \"" +
            mWorking.folder().file("updater.txt") + "\"\nexit " + std::to_string(exitCode) + "\n";
        // The shell script needs its execute permission before it can be started as a program.
        chmod(mWorking.folder().write("bin/_update", script).c_str(), 0755);
        const char* previous = getenv("TMPDIR");
        mPreviousTemp = previous ? previous : "";
        // The updater's private copy is made under the temporary folder, so this puts it where the
        // tests can predict its path.
        setenv("TMPDIR", mWorking.folder().path().c_str(), 1);
        // The update arguments outlive a check within the process; clearing them here and in the
        // destructor keeps one test's options out of the next.
        forgetUpdateArguments();
    }
    ~UpdateFolder() {
        // An empty mPreviousTemp stands for "was not set", so a TMPDIR that was set but empty ends
        // up unset. This body runs before mWorking is destroyed, while the folder still exists.
        if (mPreviousTemp.empty()) {
            unsetenv("TMPDIR");
        } else {
            setenv("TMPDIR", mPreviousTemp.c_str(), 1);
        }
        forgetUpdateArguments();
    }
    const TempDir& folder() const { return mWorking.folder(); }
    // The updater's words, empty when it did not run.
    std::vector<std::string> updaterWords() const {
        std::vector<std::string> words;
        const std::string text = TempDir::read(folder().file("updater.txt"));
        size_t start = 0;
        // Only text ended by a newline counts as a word: "a\nb" gives just "a". A caller polling a
        // file that is still being written therefore never sees half a line.
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
            words.push_back(text.substr(start, end - start));
        }
        return words;
    }

private:
    WorkingFolder mWorking;
    std::string mPreviousTemp;
};

// The handler captures status and body by value because the server calls it after this function
// has returned. It gives the same answer whatever path is asked for.
TestHttpServer::Handler versionFile(int status, std::string body) {
    return [status, body](const TestHttpServer::Request&) {
        TestHttpServer::Response response;
        response.status = status;
        response.reason = status == 200 ? "OK" : "Not Found";
        response.body = body;
        return response;
    };
}

bool check(const std::vector<std::string>& words) {
    // Holds pointers into words, so they are valid only while words is unchanged, and the list has
    // no null at its end; the count alone marks its length.
    std::vector<const char*> argv;
    for (const std::string& word : words) {
        argv.push_back(word.c_str());
    }
    return checkForUpdate(S32(argv.size()), argv.data());
}

std::string hostOf(const TestHttpServer& server) {
    return "127.0.0.1:" + std::to_string(server.port());
}

TEST(UpdateCheck, ANewerBuildRunsTheUpdaterWithTheInstallationsOptions) {
    UpdateFolder updater;
    // One above the running build, 56951. The newline after the number must not spoil the reading
    // of it.
    TestHttpServer server(versionFile(200, "56952\n"));
    const std::string host = hostOf(server);
    EXPECT_TRUE(check({"Environment", "-download", host, "-mainsite", "site.test", "-staging"}));
    const std::vector<TestHttpServer::Request> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/version.txt");
    EXPECT_EQ(requests[0].header("User-Agent"), "libcurl-agent/1.0");

    const std::vector<std::string> words = updater.updaterWords();
    // The path of the copy and the six options listed below.
    ASSERT_EQ(words.size(), 7u);
    // The copy: a private folder "kbr" + a unique part, holding that name with ".exe".
    const std::string temp = updater.folder().path() + "/kbr";
    // rfind with position 0 tests for a prefix. It has to hold before the substr below, which
    // throws if the path is shorter than the prefix.
    ASSERT_EQ(words[0].rfind(temp, 0), 0u) << words[0];
    // Six characters make each copy unique: with "a1B2c3" the path ends in
    // "/kbra1B2c3/kbra1B2c3.exe".
    const std::string unique = words[0].substr(temp.size(), 6);
    EXPECT_EQ(words[0], temp + unique + "/kbr" + unique + ".exe");
    const std::vector<std::string> options(words.begin() + 1, words.end());
    // PROTOCOL carries the build that is running, not the newer one the server offered.
    const std::vector<std::string> expected = {"/PROTOCOL=56951",
                                               "/WEBSITE=site.test",
                                               "/DOWNLOAD=" + host,
                                               "/INSTALL_TYPE=-Staging",
                                               "/STUB",
                                               "/D=" + updater.folder().path()};
    EXPECT_EQ(options, expected);
    struct stat info = {};
    EXPECT_NE(stat(words[0].c_str(), &info), 0) << "the copy is removed after it ran";
}

TEST(UpdateCheck, NoUpdaterRunsUnlessTheAnswerIsANewerBuild) {
    struct Case {
        const char* title;
        int status;
        const char* body;
        std::vector<std::string> words; // "HOST" stands for the server
        // Tells apart the two ways to decline: 0 means the command line ruled the check out before
        // anything was sent, 1 means the server was asked and no update followed.
        size_t requests;
    };
    const std::vector<std::string> plain = {"Environment", "-download", "HOST", "-mainsite", "s"};
    // "no site" still costs a request, so a missing -mainsite only matters after the answer. "too
    // large" has eleven digits, which no 32-bit number can hold.
    const Case cases[] = {
        {"same build", 200, "56951", plain, 1},
        {"older build", 200, "100", plain, 1},
        {"not found", 404, "56952", plain, 1},
        {"empty answer", 200, "", plain, 1},
        {"no number", 200, "new!", plain, 1},
        {"too large", 200, "99999999999", plain, 1},
        {"no site", 200, "56952", {"Environment", "-download", "HOST"}, 1},
        {"-noupdate",
         200,
         "56952",
         {"Environment", "-download", "HOST", "-mainsite", "s", "-noupdate"},
         0},
        {"-standalone first",
         200,
         "56952",
         {"Environment", "-standalone", "-download", "HOST", "-mainsite", "s"},
         0},
        {"case matters", 200, "56952", {"Environment", "-DOWNLOAD", "HOST", "-mainsite", "s"}, 0},
        {"no host", 200, "56952", {"Environment", "-mainsite", "s"}, 0},
        {"host with a path",
         200,
         "56952",
         {"Environment", "-download", "HOST/evil?", "-mainsite", "s"},
         0},
        {"host with a user",
         200,
         "56952",
         {"Environment", "-download", "me@HOST", "-mainsite", "s"},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        UpdateFolder updater;
        TestHttpServer server(versionFile(c.status, c.body));
        std::vector<std::string> words = c.words;
        for (std::string& word : words) {
            // Searches inside the word, so "me@HOST" and "HOST/evil?" keep their extra text around
            // the real address and port.
            const size_t at = word.find("HOST");
            if (at != std::string::npos) {
                word.replace(at, 4, hostOf(server));
            }
        }
        EXPECT_FALSE(check(words));
        EXPECT_EQ(server.requests().size(), c.requests);
        EXPECT_TRUE(updater.updaterWords().empty());
    }
}

TEST(UpdateCheck, TheResultIsTheUpdatersExitCodeAndAMissingUpdaterIsNothingToDo) {
    {
        UpdateFolder failing(3);
        // The script ran, as its words show, but its exit code 3 turns the result into false.
        EXPECT_FALSE(launchUpdater("h.test", "s.test", false, true, true, false));
        const std::vector<std::string> words = failing.updaterWords();
        // Six words without any install type, plus one for each of the two types switched on here.
        ASSERT_EQ(words.size(), 8u);
        EXPECT_EQ(words[4], "/INSTALL_TYPE=-StagingRC");
        EXPECT_EQ(words[5], "/INSTALL_TYPE=-Alpha");
    }
    {
        UpdateFolder missing;
        // Takes away the script the constructor wrote; with no updater present the launch counts
        // as success.
        unlink(missing.folder().file("bin/_update").c_str());
        EXPECT_TRUE(launchUpdater("h.test", "s.test", false, false, false, false));
        EXPECT_TRUE(missing.updaterWords().empty());
    }
    TestHttpServer server(versionFile(200, "56951"));
    EXPECT_EQ(fetchVersionNumber(server.url("/version.txt").c_str()), 56951);
    // Nothing listens on this port, so the connection fails and the result is -1, which cannot be
    // mistaken for a build number.
    EXPECT_EQ(
        fetchVersionNumber(
            ("http://127.0.0.1:" + std::to_string(closedLoopbackPort()) + "/version.txt").c_str()),
        -1);
}

// Runs "launchClientUpdater()" in a child process (a started updater ends it); returns its
// wait status, and the script result through a file when it returned.
int launchFromScriptInChild(const UpdateFolder& folder, const std::vector<std::string>& words) {
    // A launch that succeeds ends the calling process, so it has to happen in a child for the test
    // itself to go on.
    const pid_t child = fork();
    if (child == 0) {
        // An empty list skips the check, leaving the child with no update arguments at all.
        if (!words.empty()) {
            check(words);
        }
        const char* result = Con::executeFunction(1, "launchClientUpdater");
        folder.folder().write("result.txt", result ? result : "");
        // Reached only when the script function returned; 42 sets that apart from the 0 of a
        // client ended by the launch. _exit skips destructors and exit handlers, so the child does
        // not clean up the folder the parent still uses.
        _exit(42);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

TEST(LaunchClientUpdater, EndsTheClientOnlyWhenTheUpdaterStarted) {
    {
        UpdateFolder updater;
        // "-noupdate" stands where the host belongs and is taken as the value of "-download", as
        // the DOWNLOAD word below confirms.
        const int status = launchFromScriptInChild(
            updater, {"Environment", "-download", "-noupdate", "-mainsite", "s.test", "-alpha"});
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_TRUE(TempDir::read(updater.folder().file("result.txt")).empty());
        // The client is gone; the updater may still be writing.
        std::vector<std::string> words;
        // Waits for the six basic words and the one install type, in 5 ms steps up to about 20
        // seconds. An unfinished file just gives fewer words and another pass.
        for (int waitedMs = 0; waitedMs < 20000 && words.size() < 7; waitedMs += 5) {
            usleep(5000);
            words = updater.updaterWords();
        }
        ASSERT_EQ(words.size(), 7u);
        EXPECT_EQ(words[3], "/DOWNLOAD=-noupdate");
        EXPECT_EQ(words[4], "/INSTALL_TYPE=-Alpha");
    }
    {
        // An updater that cannot be started leaves the client running.
        UpdateFolder broken;
        // The file begins with the ELF magic but has no valid header, so the system cannot execute
        // it. The literal is split because the E would otherwise be read as a hex digit of \x7f;
        // the length is 1 + 10 = 11 bytes.
        broken.folder().write("bin/_update", std::string("\x7f"
                                                         "ELF broken",
                                                         11));
        const int status = launchFromScriptInChild(
            broken, {"Environment", "-download", "h.test", "-mainsite", "s.test", "-noupdate"});
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 42);
        EXPECT_EQ(TempDir::read(broken.folder().file("result.txt")), "0");
    }
    {
        // The arguments are there but name no main site, so the function returns "0" and the
        // client lives on.
        UpdateFolder noSite;
        const int status =
            launchFromScriptInChild(noSite, {"Environment", "-download", "h.test", "-noupdate"});
        EXPECT_EQ(WEXITSTATUS(status), 42);
        EXPECT_EQ(TempDir::read(noSite.folder().file("result.txt")), "0");
    }
    {
        // No check ran in the child and the constructor cleared older arguments, so there is
        // nothing to launch with.
        UpdateFolder noList;
        const int status = launchFromScriptInChild(noList, {});
        EXPECT_EQ(WEXITSTATUS(status), 42);
        EXPECT_EQ(TempDir::read(noList.folder().file("result.txt")), "0");
        EXPECT_TRUE(noList.updaterWords().empty());
    }
}

} // namespace

namespace {

TEST(UpdateCheck, TheProgramRunsTheUpdaterBeforeItStarts) {
    UpdateFolder updater;
    TestHttpServer server(versionFile(200, "56952"));
    // "-version" ends the program right after the check.
    const std::string command = "cd '" + updater.folder().path() + "' && " + ENVIRONMENT_PROGRAM +
                                " -download " + hostOf(server) +
                                " -mainsite site.test -version > version.txt";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(server.requests().size(), 1u);
    const std::vector<std::string> words = updater.updaterWords();
    // No install type was given, so just the path and five options remain.
    ASSERT_EQ(words.size(), 6u);
    EXPECT_EQ(words[2], "/WEBSITE=site.test");
    // The version text shows that the program went on by itself after the updater had ended with
    // 0, still as build 56951.
    EXPECT_NE(TempDir::read(updater.folder().file("version.txt")).find("build version: 56951"),
              std::string::npos);
}

} // namespace
