// The background texture loader: the request map, the work queue and the loader thread.
//
// The main thread alone inserts into and erases from the request map; the thread reads
// queued requests under the data mutex and writes a request's bitmap before its flags, so
// the main thread reads a bitmap only once it has seen the request loaded.
#include "dgl/textureLoader.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "core/log.h"
#include "core/resManager.h"
#include "core/stream.h"
#include "core/stringTable.h"
#include "dgl/gBitmap.h"
#include "platform/platformCondition.h"
#include "platform/platformMutex.h"
#include "platform/platformThread.h"

#include <atomic>
#include <cctype>
#include <deque>
#include <map>
#include <memory>
#include <string>

namespace {

const char* const ManifestPath = "platform/client/fullsize.txt";
constexpr U32 ManifestLineSize = 1024;

// The map owns each request through a unique_ptr, so its address stays fixed while the map grows
// and workQueue can hold plain pointers. Nothing frees bitmap when the request dies, so clear
// deletes a loaded one by hand.
struct TextureLoadRequest {
    StringTableEntry path = nullptr;
    GBitmap* bitmap = nullptr;
    // Starts at 0 and rises with each repeat, so two requests of one key give 1. No decision here
    // rests on it; dumpStats prints it.
    S32 requestCount = 0;
    std::atomic<bool> processed{false};
    std::atomic<bool> loaded{false};
};

struct LoaderState {
    // Keyed by the interned pointer, not by the letters, so a key must go through internString
    // before it is looked up.
    std::map<StringTableEntry, std::unique_ptr<TextureLoadRequest>> requests;
    std::deque<TextureLoadRequest*> workQueue;
    // Repeats the size of workQueue as an atomic, so workWaiting can test for work without taking
    // the data mutex.
    std::atomic<U32> queued{0};
    std::unique_ptr<Mutex> dataMutex;
    std::unique_ptr<Mutex> wakeMutex;
    std::unique_ptr<Condition> wake;
    std::unique_ptr<Thread> worker;
    bool started = false;
    std::atomic<bool> stopping{false};
};

LoaderState& loader() {
    static LoaderState state;
    return state;
}

// Needs no lock, because only the main thread changes the map and the loader thread reaches
// requests through the queue alone. A null key finds nothing.
TextureLoadRequest* findRequest(const char* key) {
    LoaderState& state = loader();
    if (!key) {
        return nullptr;
    }
    auto found = state.requests.find(internString(key, false));
    return found == state.requests.end() ? nullptr : found->second.get();
}

// A request already read is not read again: the main thread may be using its picture, and a
// failed one (queued again by each status poll) would log its error once more.
void readRequest(TextureLoadRequest& request) {
    if (request.loaded || request.processed) {
        return;
    }
    ResManager* resources = ResManager::get();
    ResourceObject* found = resources ? resources->findWithCacheFallback(request.path) : nullptr;
    ResourceInstance* made = found ? found->construct(false) : nullptr;
    // The cast gives null for a null pointer as well as for a resource of another type, so one
    // test covers a missing manager, a missing file and a file that is no bitmap.
    GBitmap* picture = dynamic_cast<GBitmap*>(made);
    if (!picture) {
        delete made;
        // Logged before the request reads as failed, so that whoever sees it failed finds the
        // line already written.
        Con::logError("Could not load %s", request.path);
        request.processed = true;
        return;
    }
    request.bitmap = picture;
    request.processed = true;
    request.loaded = true;
}

bool workWaiting(void*) {
    LoaderState& state = loader();
    return state.queued > 0 && !state.stopping;
}

S32 loaderThread(void*) {
    LoaderState& state = loader();
    while (!state.stopping) {
        // The mutex stays locked until the queue is empty, so clear cannot free a request while it
        // is being read. Main-thread calls that need this mutex wait for that long.
        state.dataMutex->lock();
        while (!state.workQueue.empty()) {
            readRequest(*state.workQueue.front());
            state.workQueue.pop_front();
            state.queued = U32(state.workQueue.size());
        }
        state.dataMutex->unlock();
        if (!state.stopping) {
            state.wake->wait(*state.wakeMutex, workWaiting, nullptr);
            state.wakeMutex->unlock();
        }
    }
    return 0;
}

} // namespace

// Turning this off only makes request refuse; requests already filed are still read and handed
// out.
bool TextureLoaderManager::smBackgroundLoadTextures = true;

void TextureLoaderManager::init() {
    LoaderState& state = loader();
    if (state.started) {
        return;
    }
    Con::logDebugIn(Con::LogSystem::Initialization, "TextureLoaderManager::init");
    Con::bindNativeVariable("$pref::OpenGL::backgroundLoadTextures", TypeBool,
                            &smBackgroundLoadTextures);
    state.started = true;
    state.stopping = false;
    // The thread uses the two mutexes and the condition as soon as it runs, so they are made
    // before it.
    state.wakeMutex = std::make_unique<Mutex>();
    state.dataMutex = std::make_unique<Mutex>();
    state.wake = std::make_unique<Condition>();
    state.worker = std::make_unique<Thread>("TextureLoader", loaderThread, nullptr);
}

void TextureLoaderManager::shutdown() {
    LoaderState& state = loader();
    if (!state.started) {
        return;
    }
    Con::logDebugIn(Con::LogSystem::Communication, "shutting down texture loader subsystem");
    // Set before the wake, so that the thread on waking leaves its loop instead of waiting again.
    // A drain already under way still finishes its queue, as the inner loop does not test this
    // flag.
    state.stopping = true;
    state.wake->releaseAll(*state.wakeMutex);
    state.worker.reset(); // waits for the thread's run to end
    // Runs after the thread has ended and while dataMutex still exists; without the mutex clear
    // returns early and the untaken pictures would stay allocated.
    clear();
    state.wake.reset();
    state.dataMutex.reset();
    state.wakeMutex.reset();
    state.started = false;
}

// Only files the request; nothing is read until status is asked for the key. A repeat keeps the
// path of the first filing, even when it names another file.
bool TextureLoaderManager::request(const char* path, const char* key) {
    LoaderState& state = loader();
    if (!state.started || state.stopping || !smBackgroundLoadTextures || !path) {
        return false;
    }
    const StringTableEntry interned = internString(path, false);
    const StringTableEntry name = key ? internString(key, false) : interned;
    ScopedMutexLock lock(*state.dataMutex);
    auto found = state.requests.find(name);
    if (found != state.requests.end()) {
        found->second->requestCount += 1;
        return true;
    }
    auto made = std::make_unique<TextureLoadRequest>();
    made->path = interned;
    state.requests.emplace(name, std::move(made));
    return true;
}

S32 TextureLoaderManager::status(const char* key) {
    TextureLoadRequest* request = findRequest(key);
    if (!request) {
        return NotRequested;
    }
    if (request->loaded) {
        return Loaded;
    }
    if (request->processed) {
        return Failed;
    }
    LoaderState& state = loader();
    {
        ScopedMutexLock lock(*state.dataMutex);
        // Each poll adds the request once more: three polls before the thread gets the lock make
        // three queue items, of which the first reads the file and the other two return at once
        // from readRequest.
        state.workQueue.push_back(request);
        state.queued = U32(state.workQueue.size());
    }
    // Comes after queued was raised, so workWaiting finds work, and outside the data mutex, so the
    // woken thread can lock it.
    state.wake->signal(*state.wakeMutex, nullptr, nullptr);
    return Pending;
}

GBitmap* TextureLoaderManager::bitmapFor(const char* key) {
    TextureLoadRequest* request = findRequest(key);
    return request && request->loaded ? request->bitmap : nullptr;
}

bool TextureLoaderManager::consume(const char* key) {
    LoaderState& state = loader();
    TextureLoadRequest* request = state.stopping ? nullptr : findRequest(key);
    if (!request) {
        return false;
    }
    ScopedMutexLock lock(*state.dataMutex);
    request->requestCount -= 1;
    request->loaded = false;
    request->processed = false;
    // Forgotten, not deleted: the caller owns it from here. The request stays in the map with both
    // flags down, so the next status call queues the file again.
    request->bitmap = nullptr;
    return true;
}

bool TextureLoaderManager::clear() {
    LoaderState& state = loader();
    Con::logDebug("TextureLoaderManager::clear()");
    if (!state.dataMutex) {
        return true;
    }
    ScopedMutexLock lock(*state.dataMutex);
    // The queue points into the requests, so it is emptied under the same lock that covers their
    // destruction.
    state.workQueue.clear();
    state.queued = 0;
    for (auto& entry : state.requests) {
        if (entry.second->loaded) {
            delete entry.second->bitmap;
        }
    }
    state.requests.clear();
    return true;
}

void TextureLoaderManager::dumpStats() {
    LoaderState& state = loader();
    if (!state.dataMutex) {
        return;
    }
    ScopedMutexLock lock(*state.dataMutex);
    Con::logInfo("Total objects requested: %d", S32(state.requests.size()));
    Con::logInfo("Total objects in queue: %d", S32(state.workQueue.size()));
    for (const auto& entry : state.requests) {
        const TextureLoadRequest& request = *entry.second;
        if (request.loaded) {
            Con::logInfo("bg1: %s=%d=%p", request.path, request.requestCount,
                         static_cast<void*>(request.bitmap));
        } else {
            Con::logInfo("bg1: %s not loaded: %d", request.path, request.requestCount);
        }
    }
}

namespace {
bool isBlank(const char* line) {
    for (const char* c = line; *c; ++c) {
        if (!std::isspace(static_cast<unsigned char>(*c))) {
            return false;
        }
    }
    return true;
}
} // namespace

void TextureLoaderManager::loadManifest() {
    ResManager* resources = ResManager::get();
    Stream* stream = resources ? resources->openFile(ManifestPath) : nullptr;
    if (!stream) {
        Con::logDebug("DelayLoad: Could not open texture manifest %s", ManifestPath);
        return;
    }
    char line[ManifestLineSize];
    while (stream->tell() < stream->size()) {
        stream->readTextLine(line, sizeof(line));
        if (isBlank(line)) {
            continue;
        }
        const std::string file = line;
        // Cut at the first dot: "textures/wall.old.png" gives the key "textures/wall". A line
        // without a dot is its own key, since find then gives npos and substr takes the whole
        // line.
        const std::string key = file.substr(0, file.find('.'));
        request(file.c_str(), key.c_str());
    }
    resources->closeFile(stream);
}

ConsoleFunction(dumpTextureLoaderManagerStats, void, 1, 1, "()") {
    TextureLoaderManager::dumpStats();
}

ConsoleFunction(textureLoaderManagerClear, void, 1, 1, "()") {
    TextureLoaderManager::clear();
}

ConsoleFunction(loadAlwaysLoadManifest, void, 1, 1, "()") {
    TextureLoaderManager::loadManifest();
}
