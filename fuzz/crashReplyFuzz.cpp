// Fuzz target: the crash-report service's reply, read whole into success, the comment
// address and error lines, and the same bytes as an os-release text for the system's name.
// Seeds: replies of the forms the service sends and a distribution's os-release.
#include "fuzzSeeds.h"
#include "platformLinux/crashReporter.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    CrashReporter::Reply reply;
    CrashReporter::parseCrashReply(text, reply);
    for (const std::string& line : reply.errorLines) {
        if (line.empty() || line.find('\n') != std::string::npos) {
            __builtin_trap();
        }
    }
    char name[64] = "Linux";
    CrashReporter::findOsName(text.c_str(), name, sizeof(name));
    if (std::memchr(name, '\0', sizeof(name)) == nullptr) {
        __builtin_trap();
    }
    return 0;
}

FUZZ_SEEDS(seeds) {
    seeds.add("success.txt",
              std::string("status=success\r\nUserCommentURL=https://crash.example/c?id=1\r\n"));
    seeds.add("failure.txt", std::string("status=failed\nerror: no dump\n"));
    seeds.add("os-release", std::string("PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
                                        "NAME=\"Debian GNU/Linux\"\nID=debian\n"));
}
