// The sample world's temporary copy and the reading of its runs' "sample: " lines.
#include "sampleWorldCopy.h"

#include <arpa/inet.h>
#include <filesystem>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// What a run of the world writes into its folder, compiled scripts included: copied, they
// would be newer than their sources and run in their place.
bool leftByARun(const fs::path& relative) {
    const std::string name = relative.filename().string();
    return name == "console.log" || name == "console.old.log" || name == "prefs.cs" ||
           name.rfind("tour-", 0) == 0 || relative.extension() == ".dso";
}

void copyTree(const fs::path& from, const fs::path& to) {
    std::error_code error;
    for (fs::recursive_directory_iterator it(from, error), end; !error && it != end;
         it.increment(error)) {
        const fs::path relative = fs::relative(it->path(), from, error);
        if (leftByARun(relative)) {
            continue;
        }
        if (it->is_directory(error)) {
            fs::create_directories(to / relative, error);
        } else {
            fs::copy_file(it->path(), to / relative, fs::copy_options::overwrite_existing, error);
        }
    }
}

} // namespace

SampleWorldCopy::SampleWorldCopy() {
    copyTree(ENV_SAMPLE_SCRIPTS, mFolder.path());
    copyTree(ENV_SAMPLE_CONTENT, mFolder.path());
    mkdir(mRuntime.file("runtime").c_str(), 0700);
}

// The world's runs check memory as every test does, but not leaks: the whole-stack walks the
// leak check needs on the GL driver's allocations (see ProgramRun) slow a frame a
// hundredfold, and the libraries' leaks are the unit tests' to find.
std::unique_ptr<ProgramRun> SampleWorldCopy::start(const std::vector<std::string>& words,
                                                   std::vector<std::string> settings,
                                                   const ProgramStdio& stdio) const {
    settings.push_back("ASAN_OPTIONS=detect_leaks=0:strict_string_checks=1");
    settings.push_back("LSAN_OPTIONS=suppressions=" ENV_LSAN_SUPPRESSIONS);
    return std::make_unique<ProgramRun>(path(), words, mRuntime.file("runtime"), settings, stdio);
}

int freeUdpPort() {
    const int probe = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    int port = 0;
    if (bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    close(probe);
    return port;
}

// A port taken meanwhile is tried again.
std::unique_ptr<ProgramRun> serveWorld(const SampleWorldCopy& world, int& port, int limitMs) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        port = freeUdpPort();
        std::unique_ptr<ProgramRun> server =
            world.start({"-dedicated", "-serverPort", std::to_string(port)});
        if (server->waitForLog("sample: serving the world on UDP port", limitMs)) {
            return server;
        }
        server->wait(limitMs);
    }
    return nullptr;
}

std::vector<std::string> markedLines(const std::string& log, const std::string& marker) {
    std::vector<std::string> texts;
    for (const std::string& text : logTexts(log)) {
        if (text.rfind(marker, 0) == 0) {
            texts.push_back(text.substr(marker.size()));
        }
    }
    return texts;
}

std::vector<std::string> sampleLines(const std::string& log) {
    return markedLines(log, "sample: ");
}

std::vector<std::string> sampleLinesStartingWith(const std::string& log,
                                                 const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& text : sampleLines(log)) {
        if (text.rfind(prefix, 0) == 0) {
            found.push_back(text);
        }
    }
    return found;
}

std::string screenshotOf(const std::string& line) {
    const std::string marker = "; screenshot ";
    const std::size_t at = line.rfind(marker);
    return at == std::string::npos ? "" : line.substr(at + marker.size());
}
