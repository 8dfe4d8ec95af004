// The fuzz targets' program state, and the guard around inputs that run script.
#include "fuzzSandbox.h"

#include "console/codeBlock.h"
#include "console/sim.h"
#include "console/simGroup.h"
#include "console/simObjectPtr.h"
#include "core/log.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "platform/gameInterface.h"
#include "platform/platformPump.h"
#include "support/consoleStart.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

namespace {

// Empty until start() sets it. writeFile(), readFile() and clearFiles() resolve their paths
// against it, so they need start() to have run.
std::filesystem::path gFolder;

// Runs at exit, so it takes error codes: an exception leaving an exit handler would end the
// process abnormally.
void removeFolder() {
    std::error_code ignored;
    // Steps out first, since some systems refuse to remove the current directory.
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
    std::filesystem::remove_all(gFolder, ignored);
}

// Stops the script of the input being run once its time is up.
class ScriptWatchdog {
public:
    ScriptWatchdog() : mThread([this] { watch(); }) { mThread.detach(); }

    // Starts a new time limit and clears the previous run's result, which also lets watch() leave
    // its idle wait.
    void arm() {
        std::lock_guard<std::mutex> lock(mMutex);
        mDeadline = std::chrono::steady_clock::now() +
                    std::chrono::milliseconds(ScriptRunGuard::LimitMs);
        mArmed = true;
        mFired = false;
        // Reaches the thread in either wait: idle, or still sleeping after an earlier run, because
        // disarm() does not notify.
        mWake.notify_one();
    }
    // True when the script was stopped.
    bool disarm() {
        // watch() holds this lock from the stop request until mFired is set, so the result is
        // settled here and no request for this run can come later.
        std::lock_guard<std::mutex> lock(mMutex);
        mArmed = false;
        return mFired;
    }

private:
    void watch() {
        std::unique_lock<std::mutex> lock(mMutex);
        for (;;) {
            // A fired run stays armed until disarm(), so mFired keeps the loop from stopping the
            // same script twice.
            mWake.wait(lock, [this] { return mArmed && !mFired; });
            // True means the run was disarmed in time; false means the deadline passed while it
            // was still armed.
            if (mWake.wait_until(lock, mDeadline, [this] { return !mArmed; })) {
                continue;
            }
            if (GameInterface* application = GameInterface::existing()) {
                application->requestScriptStop();
            }
            mFired = true;
        }
    }

    std::mutex mMutex;
    std::condition_variable mWake;
    std::chrono::steady_clock::time_point mDeadline;
    bool mArmed = false;
    bool mFired = false;
    // Declared last so that the mutex, condition and flags exist before the thread starts using
    // them.
    std::thread mThread;
};

// Lives for the whole process: the thread it runs never ends.
ScriptWatchdog& watchdog() {
    // Never deleted, because the detached thread goes on using the members while the process
    // exits.
    static ScriptWatchdog* dog = new ScriptWatchdog;
    return *dog;
}

// Holds ids, not pointers: a new object may get the address of a deleted one and would then pass
// for an old one.
std::unordered_set<SimObjectId> objectsInTree() {
    std::unordered_set<SimObjectId> ids;
    for (SimSetTreeIterator walk(Sim::rootGroup()); SimObject* object = walk.current();
         walk.advanceGroupsOnly()) {
        ids.insert(object->getId());
    }
    return ids;
}

// Deletes the objects of the tree that are not among before, topmost first.
void deleteObjectsAddedSince(const std::unordered_set<SimObjectId>& before) {
    // Collected before any deletion, which would change the tree under the iterator.
    std::vector<SimObjectPtr<SimObject>> added;
    for (SimSetTreeIterator walk(Sim::rootGroup()); SimObject* object = walk.current();
         walk.advanceGroupsOnly()) {
        if (!before.count(object->getId())) {
            added.emplace_back(object);
        }
    }
    // Newest first, each from the end of its group.
    for (auto object = added.rbegin(); object != added.rend(); ++object) {
        // Deleting one object can take others in the list with it; their pointers then read null.
        if (!object->isNull()) {
            (*object)->deleteSelf();
        }
    }
}

// Filled by the ScriptRunGuard constructor and read by its destructor. There is one set for the
// process, so guards must not nest: an inner one would overwrite the outer one's record.
std::unordered_set<SimObjectId> gObjectsBefore;

void printLogLine(const Con::LogLine* line, void*) {
    std::fprintf(stderr, "log: %s\n", line->text);
}

} // namespace

namespace FuzzSandbox {

void start() {
    static bool started = false;
    if (started) {
        return;
    }
    started = true;
    std::string pattern = (std::filesystem::temp_directory_path() / "envfuzz-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so gFolder is taken from pattern only
    // afterwards.
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "FuzzSandbox: no temporary folder\n");
        std::abort();
    }
    gFolder = pattern;
    std::filesystem::current_path(gFolder);
    std::filesystem::create_directory(gFolder / "seeds");
    std::atexit(removeFolder);
    if (!TestConsole::start()) {
        std::fprintf(stderr, "FuzzSandbox: the console did not start\n");
        std::abort();
    }
    // FUZZ_LOG=1 shows what the inputs do; otherwise the log goes nowhere, for speed.
    if (std::getenv("FUZZ_LOG")) {
        Con::attachLogConsumer(printLogLine, nullptr);
    }
    GameInterface::get();
    ResManager::create(false);
}

void writeFile(const char* path, const void* bytes, size_t size) {
    const std::filesystem::path file = gFolder / path;
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before addFile() runs.
    std::ofstream(file, std::ios::binary).write(static_cast<const char*>(bytes),
                                                std::streamsize(size));
    ResManager::get()->addFile(path);
}

std::string readFile(const char* path) {
    std::ifstream in(gFolder / path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void clearFiles() {
    ResManager::destroy();
    std::error_code ignored;
    // Removes the entries but keeps the folder itself, which is the current directory.
    for (const auto& entry : std::filesystem::directory_iterator(gFolder, ignored)) {
        std::filesystem::remove_all(entry.path(), ignored);
    }
    std::filesystem::create_directory(gFolder / "seeds", ignored);
    ResManager::create(false);
}

// Reads from the source tree, not the working folder, so it works without start().
std::string projectFile(const char* path) {
    std::ifstream in(std::filesystem::path(ENV_SOURCE_DIR) / path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::pair<std::string, std::string>> projectScripts() {
    std::vector<std::pair<std::string, std::string>> scripts;
    std::vector<std::filesystem::path> files;
    std::error_code ignored;
    const std::filesystem::path top(ENV_SOURCE_DIR);
    for (const char* folder : {"sample", "tests/scripts"}) {
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(top / folder, ignored)) {
            if (entry.path().extension() == ".cs") {
                files.push_back(entry.path());
            }
        }
    }
    // Directory order is unspecified; sorting gives the same sequence on each run.
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& file : files) {
        const std::string relative = std::filesystem::relative(file, top).string();
        std::string name = relative;
        // Flattens the path into a plain file name: tests/scripts/a.cs becomes tests-scripts-a.cs.
        std::replace(name.begin(), name.end(), '/', '-');
        scripts.emplace_back(name, projectFile(relative.c_str()));
    }
    return scripts;
}

std::string compiledScript(const char* name, const std::string& text) {
    start();
    CodeBlock block;
    // For the name a.cs the compiler writes seeds/a.cs.dso and is given seeds/a.cs as the source
    // name.
    const std::string compiledName = std::string("seeds/") + name + ".dso";
    const std::string sourceName = std::string("seeds/") + name;
    if (!block.compileToFile(compiledName.c_str(), internString(sourceName.c_str()),
                             text.c_str())) {
        return std::string();
    }
    return readFile(compiledName.c_str());
}

} // namespace FuzzSandbox

ScriptRunGuard::ScriptRunGuard() {
    FuzzSandbox::start();
    // Taken after start(), which sets up the tree, and before arming, so the walk does not use up
    // the script's time.
    gObjectsBefore = objectsInTree();
    watchdog().arm();
}

ScriptRunGuard::~ScriptRunGuard() {
    // Disarmed first, so the cleanup below cannot run into the deadline.
    const bool stopped = watchdog().disarm();
    S32 exitCode = 0;
    // Repeats until a call returns true and drops the exit codes, so a quit posted by this input
    // does not end the next one.
    while (!pumpMessages(exitCode)) {
    }
    GameInterface* application = GameInterface::existing();
    if (stopped || !application || !application->isRunning()) {
        GameInterface::destroy();
        GameInterface::get();
    }
    deleteObjectsAddedSince(gObjectsBefore);
}
