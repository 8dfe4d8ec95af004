// sampleImServer: the sample world's instant-messaging service on 127.0.0.1, standing where
// the outside messaging kit's servers would. Members sign on, see their buddies' presence and
// exchange messages; the records are those of engine/game/net/imServiceLines.h.
//
//   sampleImServer [--port <port>] [--buddies <name,name,...>] [--watch <pid>]
//
// Port 0 lets the system choose one; the first line written names the address. The buddies
// start the roster that every member's buddy list shows. With --watch it ends once that
// process has ended; it also ends on SIGINT and SIGTERM. A port in use ends it with status 3.
#include "imRoster.h"
#include "localServer/localListening.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

namespace {

constexpr unsigned DefaultPort = 28480;
constexpr size_t MaxMembers = 64;
constexpr int PollMs = 250;

std::atomic<bool> gStop{false};

void onSignal(int) {
    gStop = true;
}

struct Options {
    unsigned port = DefaultPort;
    std::vector<std::string> buddies;
    pid_t watched = 0;
};

std::vector<std::string> splitNames(const std::string& text) {
    std::vector<std::string> names;
    std::istringstream stream(text);
    std::string name;
    while (std::getline(stream, name, ',')) {
        names.push_back(name);
    }
    return names;
}

bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const char* value = argv[i + 1];
        if (name == "--port") {
            options.port = unsigned(std::strtoul(value, nullptr, 10));
        } else if (name == "--buddies") {
            options.buddies = splitNames(value);
        } else if (name == "--watch") {
            options.watched = pid_t(std::strtol(value, nullptr, 10));
        } else {
            return false;
        }
    }
    return argc % 2 == 1 && options.port < 65536;
}

// The members' connections and what each has sent of a line so far.
class Service {
public:
    Service(int listening, const std::vector<std::string>& buddies)
        : mListening(listening), mRoster(buddies) {}
    ~Service() {
        for (const auto& connection : mArrived) {
            close(connection.first);
        }
    }
    void serveOnce();

private:
    void accept();
    // Reads the connection; false once it has ended or broken the line form.
    bool read(int connection);
    void end(int connection);
    void deliver();

    int mListening;
    ImRoster mRoster;
    std::map<int, std::string> mArrived;
    ImRoster::Outbox mOutbox;
};

void Service::serveOnce() {
    std::vector<pollfd> waiting = {{mListening, POLLIN, 0}};
    for (const auto& connection : mArrived) {
        waiting.push_back({connection.first, POLLIN, 0});
    }
    if (poll(waiting.data(), nfds_t(waiting.size()), PollMs) <= 0) {
        return;
    }
    for (size_t i = 1; i < waiting.size(); ++i) {
        if (waiting[i].revents != 0 && !read(waiting[i].fd)) {
            end(waiting[i].fd);
        }
    }
    if (waiting[0].revents & POLLIN) {
        accept();
    }
    deliver();
}

void Service::accept() {
    const int connection = accept4(mListening, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) {
        return;
    }
    if (mArrived.size() >= MaxMembers) {
        close(connection);
        return;
    }
    mArrived[connection] = std::string();
}

bool Service::read(int connection) {
    char buffer[4096];
    const ssize_t count = recv(connection, buffer, sizeof(buffer), MSG_DONTWAIT);
    if (count < 0 && (errno == EAGAIN || errno == EINTR)) {
        return true;
    }
    if (count <= 0) {
        return false;
    }
    std::string& arrived = mArrived[connection];
    arrived.append(buffer, size_t(count));
    std::vector<std::string> lines;
    if (!ImServiceLines::takeLines(arrived, lines)) {
        std::printf("sampleImServer: connection %d sent a line too long\n", connection);
        return false;
    }
    for (const std::string& line : lines) {
        ImRoster::Fields fields;
        if (ImServiceLines::decode(line, fields)) {
            mRoster.receive(connection, fields, mOutbox);
        }
    }
    return true;
}

void Service::end(int connection) {
    mRoster.closed(connection, mOutbox);
    mArrived.erase(connection);
    close(connection);
}

// A member that cannot take its lines is ended, which tells its buddies.
void Service::deliver() {
    while (!mOutbox.empty()) {
        ImRoster::Outbox sending;
        sending.swap(mOutbox);
        for (const auto& line : sending) {
            if (mArrived.count(line.first) != 0 &&
                send(line.first, line.second.data(), line.second.size(), MSG_NOSIGNAL) !=
                    ssize_t(line.second.size())) {
                end(line.first);
            }
        }
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: sampleImServer [--port <port>] [--buddies <name,...>] "
                             "[--watch <pid>]\n");
        return 2;
    }
    const int listening = listenOn(options.port);
    if (listening < 0) {
        std::fprintf(stderr, "sampleImServer: cannot listen on 127.0.0.1:%u: %s\n", options.port,
                     std::strerror(errno));
        return errno == EADDRINUSE ? 3 : 1;
    }
    signal(SIGPIPE, SIG_IGN);
    signal(SIGINT, onSignal);
    signal(SIGTERM, onSignal);
    std::printf("sampleImServer: serving instant messages at 127.0.0.1:%u\n", options.port);
    std::fflush(stdout);
    const bool wasParent = options.watched > 0 && getppid() == options.watched;
    {
        Service service(listening, options.buddies);
        while (!gStop && !watchedHasEnded(options.watched, wasParent)) {
            service.serveOnce();
        }
    }
    close(listening);
    return 0;
}
