// A small HTTP/1.1 server on 127.0.0.1 for the transfer tests, plain or over TLS, on a
// free port. Each connection carries one request, answered by the test's handler and
// closed; the server records every request it read.
#pragma once

#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class TlsIdentity;
typedef struct ssl_ctx_st SSL_CTX;

class TestHttpServer {
public:
    typedef std::vector<std::pair<std::string, std::string>> Headers;

    struct Request {
        std::string method;
        std::string target;
        Headers headers;
        std::string body; // the bytes read of it
        // The first value of a header (any letter case); "" when absent.
        std::string header(const std::string& name) const;
    };

    struct Response {
        int status = 200;
        std::string reason = "OK";
        Headers headers; // Content-Length and "Connection: close" are added
        // When set, sent as it is in place of the status line and headers (a radio
        // server's "ICY 200 OK" reply); nothing is added.
        std::string rawHead;
        std::string body;
        // Sends this many body bytes, then holds the connection open until the server
        // stops (a transfer that never ends); -1 sends the body whole.
        long long holdAfterBytes = -1;
        // Sends this many body bytes, then calls pause on the server's thread (it may
        // block until the test lets the reply go on) and sends the rest; -1 never pauses.
        long long pauseAfterBytes = -1;
        std::function<void()> pause;
    };

    typedef std::function<Response(const Request&)> Handler;

    // Plain HTTP, or HTTPS with the identity's certificate and key.
    explicit TestHttpServer(Handler handler, const TlsIdentity* identity = nullptr);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    unsigned short port() const { return mPort; }
    // "http://127.0.0.1:<port><path>" (https with TLS).
    std::string url(const std::string& path) const;
    // Reads at most this many body bytes of each request before answering ("100 Continue"
    // is sent only when it is not 0); -1 reads every body whole.
    void limitBodyBytes(long long bytes);
    std::vector<Request> requests() const;
    // Closes every connection and waits for the server's threads.
    void stop();

private:
    struct Connection;

    void acceptLoop(std::promise<void>* running);
    void serve(int socket);
    bool readRequest(Connection& connection, Request& request);
    void reply(Connection& connection, const Response& response);
    // After the reply: the sending side closes, and what the client still sends is read
    // until it closes too (or a time-out), so unread request bytes never reset the
    // connection before the client has read the reply.
    // With a body limit at most this many bytes are drained (a client that has not read
    // the reply yet may then see the connection reset, which ends its send in an error).
    void lingerBeforeClose(Connection& connection);
    static constexpr long long LimitedDrainBytes = 64 * 1024;
    void track(int socket, bool add);

    Handler mHandler;
    SSL_CTX* mTls = nullptr;
    int mListener = -1;
    unsigned short mPort = 0;
    mutable std::mutex mMutex;
    std::condition_variable mStopped;
    bool mStopping = false;
    long long mBodyLimit = -1;
    std::vector<Request> mRequests;
    std::set<int> mOpenSockets;
    std::vector<std::thread> mConnections;
    std::thread mAcceptor;
};

// A "302 Found" reply that sends the client on to the location.
TestHttpServer::Response redirectTo(const std::string& location);

// A port on 127.0.0.1 where nothing listens: connections to it are refused.
unsigned short closedLoopbackPort();
