// The replay program of the fuzz targets: "fuzzReplay TARGET PATHS..." runs the target
// once over each of its seeds and each input kept in the folders or files named, as its
// ctest case; "fuzzReplay TARGET --write-seeds FOLDER" writes its seeds into the folder for
// fuzz/run.sh.
#include "fuzzSeeds.h"
#include "replayTargets.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <utility>
#include <string>
#include <system_error>
#include <vector>

extern "C" const char* __lsan_default_options() {
    return "suppressions=" ENV_LSAN_SUPPRESSIONS;
}

namespace {

// Each input in a buffer of its own size, so that a read past its end is seen. An empty
// input still gets a real (zero-sized) allocation, as libFuzzer passes, never null.
void runInput(const ReplayTarget& target, const std::string& name, const void* bytes,
              size_t size) {
    std::fprintf(stderr, "replaying %s (%zu bytes)\n", name.c_str(), size);
    std::unique_ptr<uint8_t[]> copy(new uint8_t[size]);
    if (size > 0) {
        std::memcpy(copy.get(), bytes, size);
    }
    target.testOneInput(copy.get(), size);
}

// Kept until the writers are done: a writer's own state (objects it made, files it
// wrote) is no input's business.
class CollectSeeds : public FuzzSeeds {
public:
    using FuzzSeeds::add;
    void add(const std::string& name, const void* bytes, size_t size) override {
        seeds.emplace_back(name, std::string(static_cast<const char*>(bytes), size));
    }
    std::vector<std::pair<std::string, std::string>> seeds;
};

class WriteSeeds : public FuzzSeeds {
public:
    explicit WriteSeeds(std::filesystem::path folder) : mFolder(std::move(folder)) {}
    using FuzzSeeds::add;
    void add(const std::string& name, const void* bytes, size_t size) override {
        std::ofstream out(mFolder / name, std::ios::binary);
        out.write(static_cast<const char*>(bytes), std::streamsize(size));
        ok = ok && bool(out);
        ++count;
    }
    size_t count = 0;
    bool ok = true;

private:
    std::filesystem::path mFolder;
};

std::vector<std::filesystem::path> keptInputs(const char* argument) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    if (!std::filesystem::exists(argument, error)) {
        return files; // a target without kept inputs has no folder yet
    }
    if (!std::filesystem::is_directory(argument, error)) {
        files.emplace_back(argument);
        return files;
    }
    for (const auto& entry : std::filesystem::directory_iterator(argument, error)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

int writeSeeds(const ReplayTarget& target, const char* folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    WriteSeeds seeds(folder);
    if (target.writeSeeds) {
        target.writeSeeds(seeds);
    }
    std::fprintf(stderr, "%zu seeds written to %s\n", seeds.count, folder);
    return seeds.ok ? 0 : 1;
}

const ReplayTarget* findTarget(const char* name) {
    for (size_t i = 0; i < replayTargetCount; ++i) {
        if (std::strcmp(replayTargets[i].name, name) == 0) {
            return &replayTargets[i];
        }
    }
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    const ReplayTarget* target = argc > 1 ? findTarget(argv[1]) : nullptr;
    if (!target) {
        std::fprintf(stderr, "usage: fuzzReplay TARGET [--write-seeds FOLDER | PATHS...]; "
                             "TARGET is a fuzz/<TARGET>Fuzz.cpp\n");
        return 2;
    }
    // Targets may move the working directory; the paths named here stay as meant.
    std::vector<std::string> paths;
    for (int i = 2; i < argc; ++i) {
        std::error_code ignored;
        paths.push_back(std::filesystem::absolute(argv[i], ignored).string());
    }
    // The target sees the command line without its name, as its libFuzzer program would.
    argv[1] = argv[0];
    int targetArgc = argc - 1;
    char** targetArgv = argv + 1;
    if (target->initialize) {
        target->initialize(&targetArgc, &targetArgv);
    }
    if (paths.size() == 2 && std::string(targetArgv[1]) == "--write-seeds") {
        return writeSeeds(*target, paths[1].c_str());
    }
    CollectSeeds seeds;
    if (target->writeSeeds) {
        target->writeSeeds(seeds);
    }
    for (const auto& [name, bytes] : seeds.seeds) {
        runInput(*target, "seed " + name, bytes.data(), bytes.size());
    }
    size_t kept = 0;
    for (const std::string& path : paths) {
        for (const std::filesystem::path& file : keptInputs(path.c_str())) {
            std::ifstream in(file, std::ios::binary);
            if (!in) {
                std::fprintf(stderr, "cannot read %s\n", file.c_str());
                return 1;
            }
            const std::string bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
            runInput(*target, file.string(), bytes.data(), bytes.size());
            ++kept;
        }
    }
    std::fprintf(stderr, "replayed %zu seeds and %zu kept inputs\n", seeds.seeds.size(), kept);
    if (seeds.seeds.empty() && kept == 0) {
        std::fprintf(stderr, "nothing to replay: a target needs seeds or kept inputs\n");
        return 1;
    }
    return 0;
}
