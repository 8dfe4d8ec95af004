// The sample world served by the real program with -dedicated and joined by a second copy
// with -connect over UDP on 127.0.0.1: the member enters the world as its avatar,
// and its script (-exec) leaves again, which the server sees.
#include "sampleWorldCopy.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace {

// A UDP port of 127.0.0.1 free a moment ago.
int freeUdpPort() {
    const int probe = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    int port = 0;
    if (bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    close(probe);
    return port;
}

// The member's script: once in the world it says what it controls, then leaves and quits.
const char* const MemberScript = R"(
function sampleDriverEnteredWorld()
{
   %control = sampleControlObject();
   echo("sample: member script: controlling " @ %control.getClassName());
   schedule(500, 0, "memberLeaves");
}
function memberLeaves()
{
   sampleLeaveWorld();
   quit();
}
function sampleDriverVisitFailed(%why)
{
   echo("sample: member script: failed: " @ %why);
   quit();
}
)";

constexpr int JoinLimitMs = 90000;

// The dedicated server on a free port; a port taken meanwhile is tried again.
std::unique_ptr<ProgramRun> startServer(const SampleWorldCopy& world, int& port) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        port = freeUdpPort();
        std::unique_ptr<ProgramRun> server =
            world.start({"-dedicated", "-serverPort", std::to_string(port)});
        if (server->waitForLog("sample: serving the world on UDP port", JoinLimitMs)) {
            return server;
        }
        server->wait(JoinLimitMs);
    }
    return nullptr;
}

} // namespace

TEST(SampleJoin, AMemberJoinsADedicatedServerAndGetsItsAvatar) {
    SampleWorldCopy serverWorld;
    SampleWorldCopy memberWorld;
    memberWorld.write("user/member.cs", MemberScript);
    int port = 0;
    std::unique_ptr<ProgramRun> server = startServer(serverWorld, port);
    ASSERT_TRUE(server) << "no port could be served";

    std::unique_ptr<ProgramRun> member =
        memberWorld.start({"-nodisplay", "-name", "Visitor", "-connect",
                           "127.0.0.1:" + std::to_string(port), "-exec", "user/member.cs"});
    ASSERT_EQ(member->wait(JoinLimitMs), 0) << member->log();
    const std::string memberLog = member->log();
    EXPECT_EQ(sampleLinesStartingWith(memberLog, "connected to IP:127.0.0.1:" +
                                                     std::to_string(port))
                  .size(),
              1u)
        << memberLog;
    EXPECT_EQ(sampleLinesStartingWith(memberLog, "entered the world; control object Player")
                  .size(),
              1u)
        << memberLog;
    EXPECT_EQ(sampleLinesStartingWith(memberLog, "member script: controlling Player").size(),
              1u);

    // The server saw the member come, get its avatar and leave.
    ASSERT_TRUE(server->waitForLog("sample: member Visitor left: Left the world.", JoinLimitMs))
        << server->log();
    const std::string serverLog = server->log();
    EXPECT_EQ(sampleLinesStartingWith(serverLog, "member Visitor entered the world as Player")
                  .size(),
              1u)
        << serverLog;
    server->signal(SIGTERM);
    EXPECT_EQ(server->wait(JoinLimitMs), -2);
}
