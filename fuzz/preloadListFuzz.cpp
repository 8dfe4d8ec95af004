// Fuzz target: a preload list ("preload.txt") read by the resource manager's loader thread
// at start-up: each line a resource path, acquired and released, over a working folder that
// holds a few resources and an archive of them. Seeds: lists written by the manager's own
// writePreloadList after resources were used.
#include "core/resManager.h"
#include "core/streamToEnd.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "support/zipWriter.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

const char* const ResourceFolder = "p";

// A loaded text resource: its bytes, read whole as the manager delivers them.
struct LoadedText : ResourceInstance {
    Vector<U8> bytes;
};

ResourceInstance* loadText(Stream& stream) {
    LoadedText* text = new LoadedText;
    if (!readStreamToEnd(stream, text->bytes)) {
        delete text;
        return nullptr;
    }
    return text;
}

// The resources a list may name, then a manager that preloads, over them.
void startPreloadingManager() {
    FuzzSandbox::clearFiles();
    FuzzSandbox::writeFile("p/a.txt", "a", 1);
    FuzzSandbox::writeFile("p/deeper/b.cs", "$b = 1;", 7);
    FuzzSandbox::writeFile("p/fonts/arial 14.gft", "", 0);
    const std::string archive = TestZip::build({{"inside/c.txt", "c"}, {"inside/d.cs", "$d = 2;"}});
    FuzzSandbox::writeFile("p/packed.zip", archive.data(), archive.size());
    ResManager::destroy();
    ResManager::create(true);
    ResManager::get()->setCreateFunction(".txt", loadText);
    ResManager::get()->scanDirectory(ResourceFolder);
}

// Back to the sandbox's own manager, which neither preloads nor writes a list.
void restoreManager() {
    ResManager::destroy();
    ResManager::create(false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSandbox::start();
    startPreloadingManager();
    FuzzSandbox::writeFile("preload.txt", data, size);
    ResManager::get()->startLoaderThread();
    restoreManager(); // waits for the pass
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    startPreloadingManager();
    ResManager* manager = ResManager::get();
    for (const char* path : {"p/deeper/b.cs", "p/a.txt", "p/packed/inside/c.txt", "p/a.txt"}) {
        manager->release(manager->acquire(path, false, true));
    }
    if (manager->writePreloadList() == 0) {
        const std::string list = FuzzSandbox::readFile("preload.txt");
        seeds.add("used.txt", list);
        seeds.add("with-font-and-missing.txt",
                  list + "p/fonts/arial 14.gft\r\np/missing.txt\r\n\r\np/packed.zip\r\n");
    }
    restoreManager();
}
