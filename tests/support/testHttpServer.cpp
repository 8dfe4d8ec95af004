// The test server: accepting on 127.0.0.1, one thread per connection, request parsing,
// replies, held connections and TLS through OpenSSL.
#include "support/testHttpServer.h"

#include "support/testCertificates.h"

#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace {

// Bounds a header whose blank line never comes. The size is tested before each append, so the text
// can pass 1 MiB by up to one 16384-byte read.
constexpr std::size_t MaxHeaderBytes = 1 << 20;

// The zeroed address asks for port 0, so the system picks a free one; getsockname then reads the
// choice back into the same structure.
int listenOnLoopback(unsigned short& port) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener, 64) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("TestHttpServer: cannot listen on 127.0.0.1");
    }
    port = ntohs(address.sin_port);
    return listener;
}

} // namespace

// One accepted socket, with its TLS session when the server speaks TLS.
struct TestHttpServer::Connection {
    // Not closed by the destructor: serve closes it once the TLS session is gone.
    int socket;
    SSL* ssl = nullptr;

    ~Connection() { SSL_free(ssl); }

    // End of stream, errors and time-outs all come back as 0, so callers need only one test.
    long readSome(char* buffer, std::size_t size) {
        if (ssl) {
            const int got = SSL_read(ssl, buffer, int(size));
            return got > 0 ? got : 0;
        }
        const ssize_t got = recv(socket, buffer, size, 0);
        return got > 0 ? long(got) : 0;
    }

    // Loops because one send may take only part of the data. MSG_NOSIGNAL makes a plain send to a
    // departed client return false instead of raising SIGPIPE.
    bool writeAll(const char* data, std::size_t size) {
        while (size > 0) {
            const long sent = ssl ? SSL_write(ssl, data, int(size))
                                  : long(send(socket, data, size, MSG_NOSIGNAL));
            if (sent <= 0) {
                return false;
            }
            data += sent;
            size -= std::size_t(sent);
        }
        return true;
    }
    bool writeAll(const std::string& text) { return writeAll(text.data(), text.size()); }
};

std::string TestHttpServer::Request::header(const std::string& name) const {
    for (const auto& entry : headers) {
        if (strcasecmp(entry.first.c_str(), name.c_str()) == 0) {
            return entry.second;
        }
    }
    return std::string();
}

TestHttpServer::TestHttpServer(Handler handler, const TlsIdentity* identity)
    : mHandler(std::move(handler)) {
    // Without an identity mTls stays null, which is how url and serve know to use plain HTTP.
    if (identity) {
        mTls = SSL_CTX_new(TLS_server_method());
        if (!mTls || SSL_CTX_use_certificate(mTls, identity->certificate()) != 1 ||
            SSL_CTX_use_PrivateKey(mTls, identity->key()) != 1) {
            throw std::runtime_error("TestHttpServer: bad TLS identity");
        }
    }
    // The socket listens before the thread exists, so early clients wait in the backlog instead of
    // being refused.
    mListener = listenOnLoopback(mPort);
    // The constructor returns once the accepting thread runs: a test that forks right after
    // must not catch that thread while it starts, holding the runtime's locks, which the
    // child would then wait on for ever.
    std::promise<void> running;
    std::future<void> hasStarted = running.get_future();
    mAcceptor = std::thread(&TestHttpServer::acceptLoop, this, &running);
    hasStarted.wait();
}

TestHttpServer::~TestHttpServer() {
    // The threads must have ended before the context is freed, because serve makes its sessions
    // from it.
    stop();
    SSL_CTX_free(mTls);
}

std::string TestHttpServer::url(const std::string& path) const {
    return std::string(mTls ? "https" : "http") + "://127.0.0.1:" + std::to_string(mPort) + path;
}

void TestHttpServer::limitBodyBytes(long long bytes) {
    std::lock_guard<std::mutex> lock(mMutex);
    mBodyLimit = bytes;
}

std::vector<TestHttpServer::Request> TestHttpServer::requests() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mRequests;
}

// Wakes whatever a thread may be blocked in, then joins. The lock is released before the joins,
// since connection threads need it to finish. A later call, such as the destructor's after an
// explicit stop, returns at once.
void TestHttpServer::stop() {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mStopping) {
            return;
        }
        mStopping = true;
        // Shutdown wakes a thread blocked on its socket but leaves the descriptor open; serve
        // still closes it.
        for (int socket : mOpenSockets) {
            shutdown(socket, SHUT_RDWR);
        }
    }
    mStopped.notify_all();
    // Makes the blocked accept fail, after which acceptLoop sees mStopping and returns.
    shutdown(mListener, SHUT_RDWR);
    // Joined before mConnections is walked: only the accepting thread adds to that vector, which
    // no lock guards.
    mAcceptor.join();
    close(mListener);
    for (std::thread& connection : mConnections) {
        connection.join();
    }
}

// A socket is shut down by stop only while it is listed, so a closed and reused number
// is never touched.
void TestHttpServer::track(int socket, bool add) {
    std::lock_guard<std::mutex> lock(mMutex);
    if (add) {
        mOpenSockets.insert(socket);
        // A connection accepted after stop went through the set would otherwise be missed, and its
        // thread could block the join.
        if (mStopping) {
            shutdown(socket, SHUT_RDWR);
        }
    } else {
        mOpenSockets.erase(socket);
    }
}

void TestHttpServer::acceptLoop(std::promise<void>* running) {
    // The promise lives on the constructor's stack, so it must not be used after this statement.
    running->set_value();
    for (;;) {
        const int socket = accept(mListener, nullptr, nullptr);
        if (socket < 0) {
            std::lock_guard<std::mutex> lock(mMutex);
            if (mStopping) {
                return;
            }
            // A failure while the server is not stopping, such as a connection aborted before it
            // was accepted, is simply retried.
            continue;
        }
        track(socket, true);
        mConnections.emplace_back(&TestHttpServer::serve, this, socket);
    }
}

// The inner scope frees the TLS session before the socket is untracked and closed. Untracking
// comes before close, because a closed number can be given to a new connection at once.
void TestHttpServer::serve(int socket) {
    {
        Connection connection{socket};
        bool ready = true;
        if (mTls) {
            connection.ssl = SSL_new(mTls);
            SSL_set_fd(connection.ssl, socket);
            ready = SSL_accept(connection.ssl) == 1;
        }
        Request request;
        if (ready && readRequest(connection, request)) {
            // The handler runs without the lock, so it may block or call requests(), which does
            // not list the current request yet.
            const Response response = mHandler(request);
            {
                // Recorded before the reply goes out, so a client that has its answer finds the
                // request in requests().
                std::lock_guard<std::mutex> lock(mMutex);
                mRequests.push_back(request);
            }
            reply(connection, response);
            if (connection.ssl) {
                // Sends the TLS closing alert while the socket can still write, so the client can
                // tell a finished reply from a cut one.
                SSL_shutdown(connection.ssl);
            }
            lingerBeforeClose(connection);
        }
    }
    track(socket, false);
    close(socket);
}

bool TestHttpServer::readRequest(Connection& connection, Request& request) {
    std::string received;
    char buffer[16384];
    std::size_t headerEnd = std::string::npos;
    while ((headerEnd = received.find("\r\n\r\n")) == std::string::npos) {
        const long got = connection.readSome(buffer, sizeof(buffer));
        if (got <= 0 || received.size() > MaxHeaderBytes) {
            return false;
        }
        received.append(buffer, std::size_t(got));
    }
    std::istringstream lines(received.substr(0, headerEnd));
    std::string line;
    std::getline(lines, line);
    std::istringstream requestLine(line);
    requestLine >> request.method >> request.target;
    while (std::getline(lines, line)) {
        // Splitting at the line feed leaves a carriage return. For a line of only "\r" the search
        // gives npos, and npos + 1 wraps to 0, so the whole line is erased.
        line.erase(line.find_last_not_of("\r") + 1);
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos) {
            // "Host: a" has its colon at 4 and its value at 6, giving "Host" and "a"; a header
            // with nothing after the colon gets "".
            const std::size_t value = line.find_first_not_of(' ', colon + 1);
            request.headers.emplace_back(line.substr(0, colon),
                                         value == std::string::npos ? "" : line.substr(value));
        }
    }
    long long limit = 0;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        limit = mBodyLimit;
    }
    const std::string lengthText = request.header("Content-Length");
    // Without a Content-Length the body counts as empty, and bytes after the header are cut off
    // below.
    long long wanted = lengthText.empty() ? 0 : std::stoll(lengthText);
    if (limit >= 0) {
        wanted = std::min(wanted, limit);
    }
    if (wanted > 0 && strcasecmp(request.header("Expect").c_str(), "100-continue") == 0 &&
        !connection.writeAll("HTTP/1.1 100 Continue\r\n\r\n")) {
        return false;
    }
    // The reads for the header may already have brought part of the body; the 4 skips the blank
    // line's "\r\n\r\n".
    request.body = received.substr(headerEnd + 4);
    while (static_cast<long long>(request.body.size()) < wanted) {
        const long got = connection.readSome(buffer, sizeof(buffer));
        if (got <= 0) {
            // A client that stops early still gets an answer; the handler sees the shorter body.
            break;
        }
        request.body.append(buffer, std::size_t(got));
    }
    // A read can bring more than wanted: with a limit of 100, a 1000-byte body arriving at once is
    // cut to 100.
    if (static_cast<long long>(request.body.size()) > wanted) {
        request.body.resize(std::size_t(wanted));
    }
    return true;
}

void TestHttpServer::reply(Connection& connection, const Response& response) {
    std::string head = response.rawHead;
    if (head.empty()) {
        head = "HTTP/1.1 " + std::to_string(response.status) + " " + response.reason + "\r\n";
        for (const auto& header : response.headers) {
            head += header.first + ": " + header.second + "\r\n";
        }
        head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
        head += "Connection: close\r\n\r\n";
    }
    if (!connection.writeAll(head)) {
        return;
    }
    // Pausing takes precedence over holding. For a 10-byte body and a pause after 4, it sends 4
    // bytes, calls pause, then sends 6.
    if (response.pauseAfterBytes >= 0) {
        const std::size_t first =
            std::min(response.body.size(), std::size_t(response.pauseAfterBytes));
        if (!connection.writeAll(response.body.data(), first)) {
            return;
        }
        if (response.pause) {
            response.pause();
        }
        connection.writeAll(response.body.data() + first, response.body.size() - first);
        return;
    }
    if (response.holdAfterBytes < 0) {
        connection.writeAll(response.body);
        return;
    }
    const std::size_t sent = std::min(response.body.size(), std::size_t(response.holdAfterBytes));
    connection.writeAll(response.body.data(), sent);
    std::unique_lock<std::mutex> lock(mMutex);
    // Waiting releases the mutex, so stop can set the flag; if it is already set, the wait ends at
    // once.
    mStopped.wait(lock, [this] { return mStopping; });
}

void TestHttpServer::lingerBeforeClose(Connection& connection) {
    // Ends the sending side only. A client given a rawHead without a length learns here that the
    // body is over.
    shutdown(connection.socket, SHUT_WR);
    timeval timeout{};
    // The time-out applies to each recv, not to the whole drain.
    timeout.tv_sec = 2;
    setsockopt(connection.socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    long long limit = 0;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        limit = mBodyLimit;
    }
    // A server that reads only part of a body does not take the rest afterwards either:
    // draining it all would let a slow client finish sending what was never read.
    long long drainBytes = limit >= 0 ? LimitedDrainBytes : -1;
    char buffer[16384];
    long got = 0;
    while (drainBytes != 0 && (got = recv(connection.socket, buffer, sizeof(buffer), 0)) > 0) {
        // A limited drain counts down: four full reads of 16384 use up the 65536 bytes and end the
        // loop. Without a limit it stays at -1 and never ends the loop.
        drainBytes = drainBytes < 0 ? -1 : std::max(0ll, drainBytes - got);
    }
}

TestHttpServer::Response redirectTo(const std::string& location) {
    TestHttpServer::Response response;
    response.status = 302;
    response.reason = "Found";
    response.headers.emplace_back("Location", location);
    return response;
}

unsigned short closedLoopbackPort() {
    unsigned short port = 0;
    // Listening finds a free port; closing the listener leaves nobody there to accept.
    const int listener = listenOnLoopback(port);
    close(listener);
    return port;
}
