// A relay of UDP datagrams that gives each member of a load-test process a port of its own
// towards the server: the server tells its peers apart by address and port, and the program
// sends everything from one socket. Each member connects to its relay port on 127.0.0.1; the
// relay's thread passes the datagrams on unchanged, both ways, through a second socket.
#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <netinet/in.h>

class LoadRelay {
public:
    // server: "host:port" of IPv4 digits.
    LoadRelay(const std::string& server, unsigned count);
    ~LoadRelay();
    LoadRelay(const LoadRelay&) = delete;
    LoadRelay& operator=(const LoadRelay&) = delete;

    // False, with one logged line, when a socket could not be made.
    bool isOpen() const { return mOpen; }
    // The address the member of this index connects to ("127.0.0.1:port").
    std::string memberAddress(unsigned index) const;

private:
    struct Pair {
        int memberSide = -1;
        int serverSide = -1;
        unsigned short memberPort = 0;
        sockaddr_in program = {};
        bool programKnown = false;
    };

    void run();
    void passOn(Pair& pair, bool fromMember);

    sockaddr_in mServer = {};
    std::vector<Pair> mPairs;
    bool mOpen = false;
    std::atomic<bool> mStop{false};
    std::thread mThread;
};
