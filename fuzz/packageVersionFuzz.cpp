// Fuzz target: bytes as a downloaded package whose "version.txt" is read and judged. The
// record changes only when the read succeeds. Seeds: packages with a version file at the
// top, in a folder, deflated and stored, with a long first line, and without one.
#include "console/assetManager.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "support/zipWriter.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSandbox::start();
    FuzzSandbox::clearFiles();
    FuzzSandbox::writeFile("packages/input.zip", data, size);
    const AssetManager manager(14, 20);
    AssetManager::Package record;
    record.version = 7;
    if (!manager.readPackageVersion("packages/input.zip", &record) && record.valid) {
        __builtin_trap(); // a refused read never leaves the record valid
    }
    return 0;
}

FUZZ_SEEDS(seeds) {
    seeds.add("top.zip", TestZip::build({{"version.txt", "21\r\nrest\n"}}));
    seeds.add("folder.zip", TestZip::build({{"art/a.txt", "a", TestZip::Stored},
                                            {"data/version.txt", " -3", TestZip::Stored}}));
    seeds.add("long.zip", TestZip::build({{"version.txt", std::string(3000, '9')}}));
    seeds.add("none.zip", TestZip::build({{"VERSION.TXT", "5"}}));
}
