// Two members in the sample world served by a dedicated server, each a real program joining
// over UDP on 127.0.0.1 and drawing through Mesa without a screen. A walker and a watcher,
// driven by the scripts in members/ (-exec), write a "step: " line for each thing they do
// or see; the test prints them and checks that the watcher saw what the walker did: its
// avatar, a 5 unit walk, a chat line, sitting, the hat on and off in its pictures, and that
// the walker's third person picture shows its avatar between sky and ground.
#include "samplePicture.h"
#include "sampleWorldCopy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int VisitLimitMs = 180000;

struct Point {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

double distance(const Point& a, const Point& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                     (a.z - b.z) * (a.z - b.z));
}

// The three numbers after the marker in the line; false when they are not there.
bool pointAfter(const std::string& line, const std::string& marker, Point& point) {
    const std::size_t at = line.find(marker);
    return at != std::string::npos &&
           std::sscanf(line.c_str() + at + marker.size(), "%lf %lf %lf", &point.x, &point.y,
                       &point.z) == 3;
}

std::string fileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A member's world with the members' scripts in its user folder.
void addMemberScripts(const SampleWorldCopy& world) {
    for (const char* name : {"common.cs", "walker.cs", "watcher.cs"}) {
        world.write(std::string("user/") + name,
                    fileText(std::string(ENV_MEMBER_SCRIPTS "/") + name));
    }
}

std::unique_ptr<ProgramRun> startMember(const SampleWorldCopy& world, const std::string& name,
                                        const std::string& script, int port) {
    return world.start({"-name", name, "-connect", "127.0.0.1:" + std::to_string(port),
                        "-exec", "user/" + script},
                       {"SDL_VIDEODRIVER=offscreen"});
}

// A member's steps in order, printed as they are read.
class Steps {
public:
    Steps(const std::string& who, const std::string& log) : mLines(markedLines(log, "step: ")) {
        for (const std::string& line : mLines) {
            std::cout << who << ": " << line << "\n";
        }
    }
    // The first step starting with the prefix; "" for none.
    std::string first(const std::string& prefix) const {
        for (const std::string& line : mLines) {
            if (line.rfind(prefix, 0) == 0) {
                return line;
            }
        }
        return "";
    }

private:
    std::vector<std::string> mLines;
};

// The screenshot a step names, read from the member's world.
Picture shotOf(const SampleWorldCopy& world, const std::string& step) {
    Picture picture;
    const std::string file = screenshotOf(step);
    EXPECT_TRUE(!file.empty() && readPng(world.file(file), picture)) << step;
    return picture;
}

// Around the middle of the picture, where the watcher aimed at the top of the walker's head.
const PictureArea HatArea = {0.45, 0.42, 0.55, 0.53};
constexpr int PixelTolerance = 40;

void expectHatShownThenGone(const SampleWorldCopy& world, const Steps& watcher) {
    const Picture before = shotOf(world, watcher.first("looks at the walker's head"));
    const Picture on = shotOf(world, watcher.first("sees the hat on"));
    const Picture off = shotOf(world, watcher.first("sees the hat off"));
    const std::uint32_t changedByHat = changedPixels(before, on, HatArea, PixelTolerance);
    const std::uint32_t changedAfter = changedPixels(before, off, HatArea, PixelTolerance);
    std::cout << "hat area: " << changedByHat << " pixels changed with the hat on, "
              << changedAfter << " after it was taken off\n";
    EXPECT_GT(changedByHat, 200u) << "the hat is not in the watcher's picture";
    EXPECT_LT(changedAfter * 3, changedByHat) << "the hat stays in the watcher's picture";
}

// The walker's avatar fills the middle of its third person picture, where the first person
// picture along the same view shows open ground; sky lies above and grass below.
void expectOwnAvatarBetweenSkyAndGround(const SampleWorldCopy& world, const Steps& walker) {
    const Picture first = shotOf(world, walker.first("first person"));
    const Picture third = shotOf(world, walker.first("third person"));
    const PictureArea middle = {0.46, 0.45, 0.54, 0.7};
    const std::uint32_t avatarPixels = changedPixels(first, third, middle, PixelTolerance);
    // Clear of the chat at the top left and the hint line at the bottom.
    const MeanColour sky = meanColour(third, {0.6, 0.02, 0.95, 0.15});
    const MeanColour ground = meanColour(third, {0.05, 0.8, 0.3, 0.94});
    std::cout << "third person: " << avatarPixels << " pixels of the middle changed from first "
              << "person; sky " << describe(sky) << ", ground " << describe(ground) << "\n";
    EXPECT_GT(avatarPixels * 2, std::uint32_t(0.08 * 0.25 * third.width * third.height))
        << "the avatar does not fill the middle";
    EXPECT_GT(sky.blue, sky.red + 20) << "no sky above";
    EXPECT_GT(ground.green, ground.red + 20) << "no grass below";
    EXPECT_GT(ground.green, ground.blue + 20) << "no grass below";
}

} // namespace

TEST(SampleTwoMembers, TheWatcherSeesWhatTheWalkerDoes) {
    SampleWorldCopy serverWorld;
    SampleWorldCopy walkerWorld;
    SampleWorldCopy watcherWorld;
    addMemberScripts(walkerWorld);
    addMemberScripts(watcherWorld);
    int port = 0;
    std::unique_ptr<ProgramRun> server = serveWorld(serverWorld, port, VisitLimitMs);
    ASSERT_TRUE(server) << "no port could be served";

    // The walker comes first and takes the spawn point by the seat.
    std::unique_ptr<ProgramRun> walkerRun = startMember(walkerWorld, "Walker", "walker.cs", port);
    ASSERT_TRUE(server->waitForLog("sample: member Walker entered the world", VisitLimitMs))
        << server->log() << walkerRun->log();
    std::unique_ptr<ProgramRun> watcherRun =
        startMember(watcherWorld, "Watcher", "watcher.cs", port);
    const int walkerEnd = walkerRun->wait(VisitLimitMs);
    const int watcherEnd = watcherRun->wait(VisitLimitMs);
    const Steps walker("walker", walkerRun->log());
    const Steps watcher("watcher", watcherRun->log());
    ASSERT_EQ(walkerEnd, 0) << walkerRun->log();
    ASSERT_EQ(watcherEnd, 0) << watcherRun->log();

    EXPECT_NE(walker.first("sees avatar Watcher at "), "");
    EXPECT_NE(watcher.first("sees avatar Walker at "), "");

    Point walkedTo;
    Point seenAt;
    const std::string walked = walker.first("walked ");
    ASSERT_TRUE(pointAfter(walked, " to ", walkedTo)) << walked;
    EXPECT_GE(std::atof(walked.c_str() + 7), 5.0) << walked;
    const std::string seen = watcher.first("sees the walker at ");
    ASSERT_TRUE(pointAfter(seen, " at ", seenAt)) << seen;
    EXPECT_LT(distance(walkedTo, seenAt), 0.5);

    EXPECT_NE(watcher.first("chat HUD shows \"Walker: Hello from the walker\""), "");
    EXPECT_NE(walker.first("sits at "), "");
    EXPECT_NE(watcher.first("sees the walker's action Sitting"), "");

    // The watcher sees what the walker wears, the hat's catalogue number, and then nothing.
    const std::string wears = walker.first("wears ");
    ASSERT_NE(wears, "");
    const std::string hatSku = wears.substr(6);
    EXPECT_NE(watcher.first("looks at the walker's head").find("worn \"\""), std::string::npos);
    EXPECT_NE(watcher.first("sees the hat on: worn \"" + hatSku + "\""), "");
    EXPECT_NE(watcher.first("sees the hat off: worn \"\""), "");
    expectHatShownThenGone(watcherWorld, watcher);
    expectOwnAvatarBetweenSkyAndGround(walkerWorld, walker);

    server->signal(SIGTERM);
    EXPECT_EQ(server->wait(VisitLimitMs), -2);
}
