// Two members of the sample world, each a real program drawing through Mesa without a
// screen, and the sample's messaging service on 127.0.0.1: both sign on from the main menu,
// see each other come online, exchange instant messages both ways in the panel, and the
// first sees the second sign off. Driven by the scripts in members/ (-exec).
#include "sampleWorldCopy.h"

#include "support/serviceProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

constexpr int MessagingRunLimitMs = 120000;

std::string messagingFileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::unique_ptr<ProgramRun> startMember(const SampleWorldCopy& world, const std::string& name,
                                        const std::string& address) {
    for (const char* script : {"common.cs", "imCommon.cs", "imFirst.cs", "imSecond.cs"}) {
        world.write(std::string("user/") + script,
                    messagingFileText(std::string(ENV_MEMBER_SCRIPTS "/") + script));
    }
    const std::string script = name == "First" ? "user/imFirst.cs" : "user/imSecond.cs";
    return world.start({"-name", name, "-imService", address, "-exec", script},
                       {"SDL_VIDEODRIVER=offscreen"});
}

std::vector<std::string> stepsOf(const std::string& who, const std::string& log) {
    const std::vector<std::string> steps = markedLines(log, "step: ");
    for (const std::string& step : steps) {
        std::cout << who << ": " << step << "\n";
    }
    return steps;
}

// What a member's scripts heard from the kit up to its own sign-off: the kit's report of the
// closed session ("im state 0") may or may not come before the program quits.
std::vector<std::string> heardUpToSignOff(const std::string& log) {
    std::vector<std::string> lines = sampleLinesStartingWith(log, "im ");
    const auto signOff = std::find(lines.begin(), lines.end(), "im signed off");
    if (signOff != lines.end()) {
        lines.erase(signOff + 1, lines.end());
    }
    return lines;
}

} // namespace

TEST(SampleMessaging, TwoMembersSeeEachOtherComeAndGoAndMessageBothWays) {
    ServiceProcess service({ENV_SAMPLE_IM_SERVER, "--port", "0", "--buddies", "First,Second",
                            "--watch", std::to_string(getpid())});
    const std::string address = service.address();
    ASSERT_EQ(address.rfind("127.0.0.1:", 0), 0u) << service.firstLine();
    SampleWorldCopy firstWorld;
    SampleWorldCopy secondWorld;
    std::unique_ptr<ProgramRun> first = startMember(firstWorld, "First", address);
    ASSERT_TRUE(first->waitForLog("sample: im state 500", MessagingRunLimitMs)) << first->log();
    std::unique_ptr<ProgramRun> second = startMember(secondWorld, "Second", address);
    const int secondEnd = second->wait(MessagingRunLimitMs);
    const int firstEnd = first->wait(MessagingRunLimitMs);
    const std::vector<std::string> firstSteps = stepsOf("first", first->log());
    const std::vector<std::string> secondSteps = stepsOf("second", second->log());
    ASSERT_EQ(firstEnd, 0) << first->log();
    ASSERT_EQ(secondEnd, 0) << second->log();

    const std::vector<std::string> firstExpected = {
        "online; buddies Second - offline",
        "sees Second online; buddies Second - online",
        "panel shows \"Second: Hello First\"",
        "sees Second offline; buddies Second - offline",
    };
    const std::vector<std::string> secondExpected = {
        "online; buddies First - online",
        "panel shows \"First: Hello Second\"",
        "signed off",
    };
    EXPECT_EQ(firstSteps, firstExpected);
    EXPECT_EQ(secondSteps, secondExpected);
    // What the members' scripts heard from the kit, in order.
    EXPECT_EQ(heardUpToSignOff(first->log()),
              (std::vector<std::string>{"im state 500", "im buddy Second offline",
                                        "im buddy Second online", "im sent to Second: Hello Second",
                                        "im from Second: Hello First", "im buddy Second offline",
                                        "im signed off"}));
    EXPECT_EQ(heardUpToSignOff(second->log()),
              (std::vector<std::string>{"im state 500", "im buddy First online",
                                        "im from First: Hello Second",
                                        "im sent to First: Hello First", "im signed off"}));
}
