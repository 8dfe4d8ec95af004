// For the tests whose server is a second copy of the game test program: the server started
// by fork and exec with one test selected and its folder in an environment variable, the
// packet pump of the main loop, and both sides' start, handshake and serving loop.
#pragma once

#include "console/consoleCall.h"
#include "console/sim.h"
#include "console/simSet.h"
#include "core/resManager.h"
#include "game/gameConnection.h"
#include "game/tickList.h"
#include "platform/platformTime.h"
#include "sim/netInterface.h"
#include "support/tempDir.h"
#include "support/udpLoopback.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

// Both sides of this process send a packet each round, as the main loop does.
inline bool pumpPackets(GameInterface* application, const std::function<bool()>& done) {
    return pumpUntil(application, nullptr, [&] {
        advanceAccumulatedTime(40);
        NetInterface::get()->sendPacketsToClients();
        NetInterface::get()->sendPacketsToServer(true);
        return done();
    });
}

// The server process: this program running only the test named by the filter, with the
// folder in the variable; ended and reaped by the destructor. Its output goes to
// "server.log" in the folder.
class ServerProcess {
public:
    ServerProcess(const std::string& folder, const char* variable, const char* testName) {
        const std::string filter = std::string("--gtest_filter=") + testName;
        const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        const std::string logPath = folder + "/server.log";
        std::vector<std::string> environment = {std::string(variable) + "=" + folder};
        for (char** entry = environ; *entry; ++entry) {
            environment.push_back(*entry);
        }
        std::vector<char*> envp;
        for (std::string& text : environment) {
            envp.push_back(text.data());
        }
        envp.push_back(nullptr);
        char* argv[] = {const_cast<char*>(self.c_str()), const_cast<char*>(filter.c_str()),
                        nullptr};
        mPid = fork();
        if (mPid == 0) {
            // Only async-signal-safe calls between fork and exec.
            const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (log >= 0) {
                dup2(log, 1);
                dup2(log, 2);
            }
            execve(argv[0], argv, envp.data());
            _exit(127);
        }
    }
    ~ServerProcess() {
        if (mPid > 0 && !mReaped) {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Whether it has ended by itself with status 0, within the pump's limit.
    bool exitedCleanly(GameInterface* application) {
        int status = -1;
        const bool ended = pumpUntil(application, nullptr, [&] {
            mReaped = waitpid(mPid, &status, WNOHANG) == mPid;
            return mReaped;
        });
        return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    pid_t mPid = -1;
    bool mReaped = false;
};

// The handshake every join server runs: each client accepted, marked in "$served" and sent
// the datablocks.
inline const char* const HandshakeScripts = R"(
function GameConnection::onConnectRequest(%this, %address, %user, %token) {
    %this.connectCallback("", "");
}
function GameConnection::onConnect(%this, %user, %token, %skus) {
    $served = %this;
    %this.transmitDataBlocks(1);
}
)";

// The server test's start in its folder: resources from there, the network's events, the
// handshake and the test's own scripts.
inline void startServer(const char* folder, const char* ownScripts) {
    std::filesystem::current_path(folder);
    ResManager::create(false);
    NetInterface::installEventHandler();
    Con::evaluateScript(HandshakeScripts, false, nullptr);
    Con::evaluateScript(ownScripts, false, nullptr);
}

inline std::string serverLog(const TempDir& serverFolder) {
    return TempDir::read(serverFolder.file("server.log"));
}

// Writes the port where the client can see it only once it is whole.
inline void publishServerPort(const std::string& folder, U16 port) {
    std::FILE* file = std::fopen((folder + "/port.tmp").c_str(), "w");
    if (file) {
        std::fprintf(file, "%u", unsigned(port));
        std::fclose(file);
    }
    std::filesystem::rename(folder + "/port.tmp", folder + "/port.txt");
}

// The server side: a socket whose port goes into the folder, pumped with eachRound until a
// client whose connect set "$served" has left. Whether one was served.
inline bool serveOneClient(
    const std::string& folder, const std::function<void()>& eachRound = [] {}) {
    ProgramSocket socket;
    if (!socket.isOpen()) {
        return false;
    }
    publishServerPort(folder, socket.port());
    bool served = false;
    pumpPackets(socket.application(), [&] {
        eachRound();
        served = served || Con::getVariableValue("$served")[0];
        return served && Sim::clientGroup()->size() == 0;
    });
    return served;
}

inline void advanceServerTick() {
    TickList::server().advanceServerTime(TickList::TickMs, true);
}

// The client's frames: ticks that collect the moves, then the packets.
inline bool pumpClientTicks(GameInterface* application, const std::function<bool()>& done) {
    return pumpPackets(application, [&] {
        TickList::client().advanceClientTime(TickList::TickMs, true);
        return done();
    });
}

// A connection named name to the port the server wrote into "port.txt" of its folder,
// waited for; null when no port came.
inline GameConnection* connectToServer(GameInterface* application, const TempDir& serverFolder,
                                       const char* name) {
    std::string port;
    pumpUntil(application, nullptr, [&] {
        port = TempDir::read(serverFolder.file("port.txt"));
        return !port.empty();
    });
    if (port.empty()) {
        return nullptr;
    }
    Con::evaluateFormatted("new GameConnection(%s);", name);
    Con::evaluateFormatted("%s.connect(\"IP:127.0.0.1:%s\");", name, port.c_str());
    return static_cast<GameConnection*>(Sim::lookupObject(name));
}

inline std::string variable(const std::string& name) {
    return Con::getVariableValue(name.c_str());
}

// The client's first ghost of class T, or null.
template <typename T> T* findGhost(GameConnection* connection) {
    for (U32 i = 0; i < NetConnection::MaxGhostCount; ++i) {
        if (T* ghost = dynamic_cast<T*>(connection->clientGhostAt(S32(i)))) {
            return ghost;
        }
    }
    return nullptr;
}
