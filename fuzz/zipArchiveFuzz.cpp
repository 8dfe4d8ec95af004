// Fuzz target: an archive's central directory, then every entry it lists read through the
// resource manager's entry streams: whole, again after a seek back, and for its checksum. A
// stored entry never delivers more than the bytes it declares to hold. Seeds: archives of
// the sample and test scripts, stored and deflated, with folders, an empty entry and
// comments, made by the tests' zip writer.
#include "core/resManager.h"
#include "core/streamToEnd.h"
#include "core/zipArchive.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "support/zipWriter.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSandbox::start();
    FuzzSandbox::clearFiles();
    FuzzSandbox::writeFile("fuzz/input.zip", data, size);
    ResManager* manager = ResManager::get();
    manager->scanDirectory("fuzz");
    ZipArchiveDirectory directory;
    if (!directory.open("fuzz/input.zip")) {
        return 0;
    }
    for (const ZipDirectoryEntry& entry : directory.getEntries()) {
        const std::string path = std::string(entry.directory) + "/" + entry.name;
        if (Stream* stream = manager->openFile(path.c_str())) {
            Vector<U8> bytes;
            readStreamToEnd(*stream, bytes);
            if (!entry.compressed && bytes.size() > entry.compressedSize) {
                __builtin_trap();
            }
            U8 first = 0;
            if (stream->seek(0)) {
                stream->readBytes(1, &first);
            }
            manager->closeFile(stream);
        }
        U32 crc = 0;
        manager->getCRC(path.c_str(), crc, 0xFFFFFFFFu);
    }
    return 0;
}

FUZZ_SEEDS(seeds) {
    std::vector<TestZip::Entry> stored;
    std::vector<TestZip::Entry> deflated;
    for (const auto& [name, text] : FuzzSandbox::projectScripts()) {
        stored.push_back({"scripts/" + name, text, TestZip::Stored});
        deflated.push_back({name, text, TestZip::Deflated, "a comment"});
    }
    seeds.add("stored.zip", TestZip::build(stored));
    seeds.add("deflated.zip", TestZip::build(deflated));
    seeds.add("small.zip", TestZip::build({{"a/b/c.txt", "nested", TestZip::Deflated},
                                           {"empty.txt", "", TestZip::Stored},
                                           {"folder/", "", TestZip::Stored},
                                           {"bzip.bin", "other method", 12}}));
}
