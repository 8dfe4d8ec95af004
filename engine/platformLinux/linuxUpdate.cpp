// The update check: the download host's version file, and the updater delivered beside the
// client ("bin/_update"), run from a private copy with an argument vector (no shell).
#include "platform/platformUpdate.h"

#include "console/consoleFunctions.h"
#include "core/log.h"
#include "core/vector.h"
#include "platform/buildInfo.h"
#include "platform/platformFileSystem.h"
#include "platform/platformString.h"
#include "platform/platformUtil.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <curl/curl.h>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Compares the running version with the number in a host's version file and, when it is older,
// runs the updater from a temporary copy. checkForUpdate remembers the command line, fetches the
// number and passes on to runUpdaterFromCommandLine, which picks out the hosts and install type
// for launchUpdater. That one copies the updater, starts it, and either waits for it and removes
// the copy or ends the client. The script function takes the later part of this path with the
// remembered arguments, so it does nothing until checkForUpdate has stored them.
extern char** environ;

namespace {

constexpr const char* UpdaterPath = "bin/_update";
constexpr U32 MaxAddressLength = 259;
constexpr U32 ErrorBufferSize = 256;
constexpr size_t MaxVersionFileBytes = 64 * 1024;
// A start-up check must never hold the start for long.
constexpr long ConnectTimeoutSeconds = 10;
constexpr long TransferTimeoutSeconds = 30;

// Owned copies of the command line's words, so they do not depend on the caller's argv staying
// alive.
Vector<std::string> gStoredArguments;
bool gArgumentsStored = false;

size_t collectBody(char* data, size_t size, size_t count, void* target) {
    std::string& body = *static_cast<std::string*>(target);
    const size_t bytes = size * count;
    // Returning fewer bytes than were offered makes libcurl abort the transfer. With 65000 bytes
    // held, a block of 1000 would pass the limit of 65536 and is refused whole.
    if (body.size() + bytes > MaxVersionFileBytes) {
        return 0;
    }
    body.append(data, bytes);
    return bytes;
}

// A host name, an IPv4 or a bracketed IPv6 address with an optional port: nothing that
// could change the address's path, user or scheme.
bool isHostName(const char* host) {
    if (!host || !*host) {
        return false;
    }
    for (const char* at = host; *at; ++at) {
        const char c = *at;
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                             (c >= '0' && c <= '9') || c == '.' || c == '-' || c == ':' ||
                             c == '[' || c == ']';
        if (!allowed) {
            return false;
        }
    }
    return true;
}

// "$TMPDIR" when it names an absolute folder, else "/tmp".
std::string tempFolder() {
    const char* folder = getenv("TMPDIR");
    return folder && folder[0] == '/' ? folder : "/tmp";
}

// A private folder "kbr" + a unique part, and in it the copy's name: the folder's name with
// ".exe". Empty when no folder could be made.
std::string makeUpdaterCopyName(std::string& folder) {
    std::string pattern = tempFolder() + "/kbrXXXXXX";
    // mkdtemp replaces the six X's in place and creates the folder with access for its owner only.
    if (!mkdtemp(pattern.data())) {
        return std::string();
    }
    folder = pattern;
    // The part from the last slash is repeated as the file name: "/tmp/kbrAb12Cd" gives
    // "/tmp/kbrAb12Cd/kbrAb12Cd.exe".
    return folder + folder.substr(folder.rfind('/')) + ".exe";
}

// False means the target may be missing or incomplete; removing it is left to the caller.
bool copyExecutable(const char* source, const std::string& target) {
    const int in = open(source, O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        return false;
    }
    // O_EXCL makes the open fail if the name already exists, and mode 0700 lets the owner run the
    // copy.
    const int out =
        open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
    bool copied = out >= 0;
    char block[65536];
    while (copied) {
        const ssize_t got = read(in, block, sizeof(block));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            // A read of 0 is the end of the file and completes the copy; a negative one is a
            // failure.
            copied = got == 0;
            break;
        }
        // A short write counts as a failure and ends the loop.
        copied = write(out, block, size_t(got)) == got;
    }
    close(in);
    // close can report a write error that was held back until now. The descriptor must also be
    // closed before the copy is started, since Linux refuses to run a file that is open for
    // writing.
    if (out >= 0 && close(out) != 0) {
        copied = false;
    }
    return copied;
}

void removeUpdaterCopy(const std::string& copy, const std::string& folder) {
    // The file goes first, because rmdir removes only an empty folder.
    unlink(copy.c_str());
    rmdir(folder.c_str());
}

Vector<std::string> updaterArguments(const std::string& copy, const char* host, const char* site,
                                     bool staging, bool alpha, bool stagingRc) {
    Vector<std::string> words;
    // The first word becomes argv[0], which startUpdater also uses as the path of the program to
    // run.
    words.pushBack(copy);
    words.pushBack(std::string("/PROTOCOL=") + buildVersionString());
    words.pushBack(std::string("/WEBSITE=") + site);
    words.pushBack(std::string("/DOWNLOAD=") + host);
    if (staging) {
        words.pushBack("/INSTALL_TYPE=-Staging");
    }
    if (stagingRc) {
        words.pushBack("/INSTALL_TYPE=-StagingRC");
    }
    if (alpha) {
        words.pushBack("/INSTALL_TYPE=-Alpha");
    }
    words.pushBack("/STUB");
    char folder[4096];
    words.pushBack(std::string("/D=") + (getcwd(folder, sizeof(folder)) ? folder : ""));
    return words;
}

// Starts the copy with no descriptor of ours but the standard three; 0 when it failed.
pid_t startUpdater(const Vector<std::string>& words) {
    // Holds pointers into the strings of words, which must therefore stay unchanged until
    // posix_spawn returns. The closing null ends the vector, as the call requires.
    Vector<char*> argv;
    for (const std::string& word : words) {
        argv.pushBack(const_cast<char*>(word.c_str()));
    }
    argv.pushBack(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t child = 0;
    // posix_spawn returns the error number itself instead of setting errno, so result is what gets
    // logged.
    const int result = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) {
        Con::logError("launchUpdater: cannot start %s (error %d)", argv[0], result);
        return 0;
    }
    return child;
}

// The exit code of the child, -1 when it did not end normally.
int waitForExit(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        // A signal only interrupts the wait, so it is repeated; other errors mean there is no
        // status to read.
        if (errno != EINTR) {
            return -1;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool isWord(const char* word, const char* expected) {
    return word && std::strcmp(word, expected) == 0;
}

} // namespace

// Reads the leading decimal number after spaces and tabs and ignores what follows it: " 1042\n"
// gives 1042. Text without a leading digit gives -1, a value no parsed number can have since signs
// are not accepted. The size bounds the reading, so the text needs no terminator.
S32 parseVersionNumber(const char* text, U32 size) {
    size_t at = 0;
    while (at < size && (text[at] == ' ' || text[at] == '\t')) {
        ++at;
    }
    if (at == size || text[at] < '0' || text[at] > '9') {
        return -1;
    }
    S64 value = 0;
    for (; at < size && text[at] >= '0' && text[at] <= '9'; ++at) {
        value = value * 10 + (text[at] - '0');
        // Checked after each digit, so the 64-bit value never grows far past the limit: 2147483647
        // is accepted and 2147483648 gives -1.
        if (value > 0x7FFFFFFF) {
            return -1;
        }
    }
    return S32(value);
}

S32 fetchVersionNumber(const char* address) {
    CURL* handle = curl_easy_init();
    if (!handle) {
        return -1;
    }
    char errorBuffer[ErrorBufferSize] = {};
    std::string body;
    curl_easy_setopt(handle, CURLOPT_URL, address);
    // Restricts the request to HTTP and HTTPS, whatever else the installed libcurl supports.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_USERAGENT, "libcurl-agent/1.0");
    // An HTTP status of 400 or above then fails the transfer, so an error page is not parsed as a
    // version.
    curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
    // Keeps libcurl from using signals for its timeouts, which would affect the whole process.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, ConnectTimeoutSeconds);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, TransferTimeoutSeconds);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, collectBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
    const CURLcode result = curl_easy_perform(handle);
    curl_easy_cleanup(handle);
    if (result != CURLE_OK || body.empty()) {
        return -1;
    }
    return parseVersionNumber(body.data(), U32(body.size()));
}

// True only when the updater was due and launchUpdater reported success; a failed fetch, a current
// version or a missing host gives false.
bool checkForUpdate(S32 argc, const char** argv) {
    const S32 protocol = stringToInt(protocolVersionString());
    const S32 build = stringToInt(buildVersionString());
    // Done ahead of the early returns below, so launchClientUpdater has the words even when this
    // check is switched off or finds nothing. Later calls keep the first set.
    if (!gArgumentsStored && argv && argc > 0) {
        for (S32 i = 0; i < argc; ++i) {
            gStoredArguments.pushBack(argv[i]);
        }
        gArgumentsStored = true;
    }
    const char* host = nullptr;
    for (S32 i = 0; i < argc; ++i) {
        // The last "-download" with a word after it wins. The scan goes on through all words, so a
        // later "-noupdate" still ends the check.
        if (isWord(argv[i], "-download") && i + 1 < argc) {
            host = argv[i + 1];
        } else if (isWord(argv[i], "-standalone") || isWord(argv[i], "-noupdate")) {
            return false;
        }
    }
    if (!host) {
        return false;
    }
    if (!isHostName(host)) {
        Con::logError("checkForUpdate: not a host name: %s", host);
        return false;
    }
    const std::string address = std::string("http://") + host + "/version.txt";
    if (address.size() > MaxAddressLength) {
        return false;
    }
    const S32 newest = fetchVersionNumber(address.c_str());
    if (newest == -1) {
        return false;
    }
    // Both numbers must be known and older than the file's. With protocol 100 and build 105, a
    // file saying 110 starts the updater, while one saying 103 does not.
    if (protocol != 0 && build != 0 && protocol < newest && build < newest) {
        return runUpdaterFromCommandLine(argc, argv, false);
    }
    return false;
}

// Needs both a download host and a main site; without either it returns false and starts nothing.
// The install flags are independent of each other, so several can be passed on together.
bool runUpdaterFromCommandLine(S32 argc, const char** argv, bool exitAfterStart) {
    std::string host;
    std::string site;
    bool staging = false;
    bool stagingRc = false;
    bool alpha = false;
    for (S32 i = 0; i < argc; ++i) {
        if (isWord(argv[i], "-download") && i + 1 < argc) {
            host = argv[i + 1];
        } else if (isWord(argv[i], "-mainsite") && i + 1 < argc) {
            site = argv[i + 1];
        }
        staging = staging || isWord(argv[i], "-staging");
        stagingRc = stagingRc || isWord(argv[i], "-stagingrc");
        alpha = alpha || isWord(argv[i], "-alpha");
    }
    if (host.empty() || site.empty()) {
        return false;
    }
    return launchUpdater(host.c_str(), site.c_str(), staging, alpha, stagingRc, exitAfterStart);
}

// Without exitAfterStart, the result is whether the updater ended with exit code 0. A missing
// updater file or a copy that cannot be made also returns true, with nothing started. The updater
// path is relative, so it is looked up from the current working directory.
bool launchUpdater(const char* downloadHost, const char* mainSite, bool staging, bool alpha,
                   bool stagingRc, bool exitAfterStart) {
    if (!isRegularFile(UpdaterPath)) {
        return true; // nothing to run
    }
    std::string folder;
    const std::string copy = makeUpdaterCopyName(folder);
    if (copy.empty()) {
        return true;
    }
    if (!copyExecutable(UpdaterPath, copy)) {
        removeUpdaterCopy(copy, folder);
        return true;
    }
    const pid_t child =
        startUpdater(updaterArguments(copy, downloadHost, mainSite, staging, alpha, stagingRc));
    // On this path the client does not wait, and the copy stays on disk because the updater is
    // running from it.
    if (exitAfterStart) {
        if (!child) {
            removeUpdaterCopy(copy, folder);
            return false; // the client goes on rather than ending with nothing to update it
        }
        Con::logInfo("Force exit via runUpgrader()");
        postAppQuit(-1);
        forceExit(0);
    }
    // Waits before removing the copy, so the file remains while the updater runs. A child of 0
    // means that it never started.
    const bool succeeded = child && waitForExit(child) == 0;
    removeUpdaterCopy(copy, folder);
    return succeeded;
}

void forgetUpdateArguments() {
    gStoredArguments.clear();
    // Cleared together with the words, so the next checkForUpdate can store a new command line.
    gArgumentsStored = false;
}

ConsoleFunction(launchClientUpdater, bool, 1, 1, "") {
    if (!gArgumentsStored) {
        return false;
    }
    // Borrows the text of the stored strings, so gStoredArguments must not change until the call
    // below returns.
    Vector<const char*> words;
    for (const std::string& word : gStoredArguments) {
        words.pushBack(word.c_str());
    }
    // Passing true ends the client once the updater has started; a return to the script therefore
    // normally means that it was not started.
    return runUpdaterFromCommandLine(S32(words.size()), words.data(), true);
}
