// Fuzz target: the general request's outside text: a reply parsed into results, and an
// address (a server may hand one out) split into the URL and its parameters and built
// back into a request URL. The first byte chooses where the input splits between the two.
// Seeds: request URLs the request object builds, and replies of "name=value" lines.
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "game/net/urlPostObject.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSandbox::start();
    if (size == 0) {
        return 0;
    }
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string::size_type split = input.size() * data[0] / 256;
    URLPostObject request;
    request.setScriptCallbacks(false);
    request.parseResults(input.substr(0, split));
    request.setURL(input.substr(split).c_str(), false);
    request.requestURLText();
    return 0;
}

namespace {

// The request URL of parameters set one by one.
std::string builtURL(const char* base,
                     std::initializer_list<std::pair<const char*, const char*>> parameters) {
    URLPostObject request;
    request.setScriptCallbacks(false);
    request.setURL(base, false);
    for (const auto& parameter : parameters) {
        request.setURLParam(parameter.first, parameter.second);
    }
    return request.requestURLText();
}

} // namespace

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    seeds.add("query.txt", std::string(1, '\0') +
                               builtURL("http://127.0.0.1/a", {{"user", "a b"}, {"k", "x&y=z"}}));
    seeds.add("encoded.txt",
              std::string(1, '\0') + builtURL("http://127.0.0.1/b?q=%41%2", {{"e", "\xE9"}}));
    const std::string reply = "status=success\nname=x=y\r\nplain line\n=empty\n";
    seeds.add("reply.txt", std::string(1, '\xff') + reply);
    seeds.add("both.txt", std::string(1, '\x80') + reply + builtURL("http://h/c", {{"a", "1"}}));
}
