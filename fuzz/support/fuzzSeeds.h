// The seeds of a fuzz target: inputs made by the project's own writers (the script
// compiler, archive, journal and key-map writers, the picture and packet writers), which
// the target's replay program runs as its ctest case and writes into a folder to start
// fuzz/run.sh's corpus from. A target with seeds defines them once:
//
//     FUZZ_SEEDS(seeds) { seeds.add("small.png", bytesOfAPicture); }
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class FuzzSeeds {
public:
    virtual ~FuzzSeeds() = default;
    // name: a plain file name, unique among the target's seeds.
    virtual void add(const std::string& name, const void* bytes, size_t size) = 0;

    void add(const std::string& name, const std::string& bytes) {
        add(name, bytes.data(), bytes.size());
    }
    template <class Byte> void add(const std::string& name, const std::vector<Byte>& bytes) {
        static_assert(sizeof(Byte) == 1, "a vector of bytes");
        add(name, bytes.data(), bytes.size());
    }
};

void fuzzWriteSeeds(FuzzSeeds& seeds);

#define FUZZ_SEEDS(seeds) void fuzzWriteSeeds(FuzzSeeds& seeds)
