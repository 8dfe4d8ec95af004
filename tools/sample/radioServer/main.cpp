// sampleRadioServer: the sample world's internet-radio station. It plays an MP3 file in a
// loop as a live stream over HTTP on 127.0.0.1, for the in-world radio speaker.
//
//   sampleRadioServer --file <mp3> [--port <port>] [--mount <path>] [--title <text>]
//                     [--watch <pid>]
//
// Port 0 lets the system choose one; the first line written names the stream's address.
// With --watch it ends once that process has ended (run.sh watches the program it starts);
// it also ends on SIGINT and SIGTERM. A port already in use ends it at once with status 3.
#include "localServer/localListening.h"
#include "mp3Rate.h"
#include "stationStream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <list>
#include <memory>
#include <thread>

namespace {

// Loads the whole audio file into memory, works out its byte rate, opens the listening socket, and
// then hands one settings object to serve, which gives a thread to each listener it takes on. The
// settings must be complete before the first thread starts, because the threads read them by
// reference without a lock. The signal handler, the accept loop and the listener threads share
// gStop; once it is set the loop takes no more connections and the streams wind down.
constexpr unsigned DefaultPort = 28470;
constexpr size_t MaxListeners = 16;
constexpr int PollMs = 250;

std::atomic<bool> gStop{false};

void onSignal(int) {
    gStop = true;
}

struct Options {
    std::string file;
    unsigned port = DefaultPort;
    std::string mount = "/sample";
    std::string title = "Sample Radio - The sample tune";
    pid_t watched = 0;
};

// Reads name and value pairs. A last name without a value is skipped by the loop and caught by the
// parity test: "--file a.mp3 --port" gives argc 4, which is even, so it is refused.
bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const char* value = argv[i + 1];
        if (name == "--file") {
            options.file = value;
        } else if (name == "--port") {
            options.port = unsigned(std::strtoul(value, nullptr, 10));
        } else if (name == "--mount") {
            options.mount = value;
        } else if (name == "--title") {
            options.title = value;
        } else if (name == "--watch") {
            options.watched = pid_t(std::strtol(value, nullptr, 10));
        } else {
            return false;
        }
    }
    return argc % 2 == 1 && !options.file.empty() && options.port < 65536 &&
           !options.mount.empty() && options.mount[0] == '/';
}

bool readFile(const std::string& path, std::string& bytes) {
    std::ifstream file(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return bool(file) || file.eof();
}

struct Listener {
    std::thread thread;
    std::atomic<bool> done{false};
};

void serve(int listening, const StationSettings& settings, pid_t watched) {
    std::list<std::unique_ptr<Listener>> listeners;
    // Taken once before the loop, because getppid gives another process once the parent has ended.
    const bool wasParent = watched > 0 && getppid() == watched;
    while (!gStop && !watchedHasEnded(watched, wasParent)) {
        listeners.remove_if([](const std::unique_ptr<Listener>& listener) {
            if (!listener->done) {
                return false;
            }
            // The thread must be joined before its Listener is destroyed, as destroying a joinable
            // std::thread terminates the program. done is the thread's last store, so this join
            // hardly waits.
            listener->thread.join();
            return true;
        });
        pollfd waiting{listening, POLLIN, 0};
        // A timeout and a signal's interruption both go back to the loop's condition.
        if (poll(&waiting, 1, PollMs) <= 0) {
            continue;
        }
        const int connection = accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            continue;
        }
        // With 16 listeners in the list, the next connection is closed without an answer.
        if (listeners.size() >= MaxListeners) {
            close(connection);
            continue;
        }
        listeners.push_back(std::make_unique<Listener>());
        Listener* listener = listeners.back().get();
        // The raw pointer stays valid because the list owns each Listener on the heap until its
        // thread is joined. serveListener takes over the connection and closes it.
        listener->thread = std::thread([connection, &settings, listener] {
            serveListener(connection, settings, gStop);
            listener->done = true;
        });
    }
    // The loop may have ended because of the watched process, with gStop still unset; without this
    // line the endless streams would go on and the joins would not return.
    gStop = true;
    for (const std::unique_ptr<Listener>& listener : listeners) {
        listener->thread.join();
    }
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: sampleRadioServer --file <mp3> [--port <port>] "
                             "[--mount <path>] [--title <text>] [--watch <pid>]\n");
        return 2;
    }
    StationSettings settings;
    if (!readFile(options.file, settings.audio) || settings.audio.empty()) {
        std::fprintf(stderr, "sampleRadioServer: cannot read %s\n", options.file.c_str());
        return 1;
    }
    settings.bytesPerSecond = mp3BytesPerSecond(settings.audio);
    // A rate of 0 would give the stream no allowance, so no audio would ever be sent.
    if (settings.bytesPerSecond == 0) {
        std::fprintf(stderr, "sampleRadioServer: %s holds no MP3 frame\n", options.file.c_str());
        return 1;
    }
    settings.mount = options.mount;
    settings.title = options.title;
    const int listening = listenOn(options.port);
    if (listening < 0) {
        std::fprintf(stderr, "sampleRadioServer: cannot listen on 127.0.0.1:%u: %s\n", options.port,
                     std::strerror(errno));
        return errno == EADDRINUSE ? 3 : 1;
    }
    signal(SIGPIPE, SIG_IGN);
    signal(SIGINT, onSignal);
    signal(SIGTERM, onSignal);
    std::printf("sampleRadioServer: playing %s at http://127.0.0.1:%u%s\n", options.file.c_str(),
                options.port, options.mount.c_str());
    // Output to a pipe is buffered, and serve returns only at the end, so the address must be
    // pushed out now.
    std::fflush(stdout);
    serve(listening, settings, options.watched);
    close(listening);
    return 0;
}
