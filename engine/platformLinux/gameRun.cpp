// The life of the client: platform start, game start, the main loop, exit and shutdown.
#include "platform/gameInterface.h"

#include "core/log.h"
#include "platform/multiProcess.h"
#include "platform/platformInput.h"
#include "platform/platformMessageBox.h"
#include "platform/platformThread.h"
#include "platform/platformWindow.h"
#include "platformLinux/gameJournal.h"
#include "platformLinux/gameStartup.h"

#include <memory>

// Takes the client from platform start to its exit code, with shutdown run on every path. After a
// failed initPlatform only shutdown follows, because the game objects that onExit takes down were
// not made yet; a failed startGame and a normal end of mainLoop go through onExit first. The
// worker pool is made only for the main loop and is released before the journal closes.
S32 GameInterface::run(S32 argc, const char** argv) {
    registerThreadName();
    mExitCode.store(0);
    std::unique_ptr<MultiProcess> workerPool;
    if (!initPlatform(argc, argv)) {
        mShuttingDown.store(true);
        shutdown();
        mExitCode.store(ExitPlatformStartFailed);
    } else if (!startGame(argc, argv)) {
        showInfoMessageBox("Error", "Failed to initialize game, shutting down.");
        mShuttingDown.store(true);
        onExit();
        shutdown();
        mExitCode.store(ExitGameStartFailed);
    } else {
        workerPool.reset(new MultiProcess);
        setRenderEnabled(isDisplayEnabled());
        if (!isDisplayEnabled()) {
            shutdownInput();
        }
        Con::logInfoIn(Con::LogSystem::Initialization, "parent process PID: %d", 0);
        mInMainLoop.store(true);
        mainLoop();
        mShuttingDown.store(true);
        Con::logInfoIn(Con::LogSystem::Initialization, "parent waiting for children to exit");
        onExit();
        shutdown();
        mInMainLoop.store(false);
    }
    workerPool.reset();
    closeJournal();
    // Copied to a local first, because the member goes away with the object in destroy.
    const S32 exitCode = mExitCode.load();
    destroy(); // this object is gone from here on
    return exitCode;
}
