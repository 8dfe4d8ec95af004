// The parsing job: a parse that reaches its result stops the transfer in the frame that
// delivered the piece, and the finished transfer is deleted on the simulation loop.
#include "game/net/urlParser.h"

#include "console/simEvent.h"
#include "netTestSupport.h"

namespace {

// Parses once the text holds the marker; counts its parses and completions.
class MarkerParser : public URLParser {
public:
    explicit MarkerParser(std::string marker) : mMarker(std::move(marker)) {}

    bool start() override { return URLParser::start() && getTransfer()->start(); }
    bool parse() override {
        ++parses;
        if (std::string(receivedText(), receivedSize()).find(mMarker) != std::string::npos) {
            setParsed(true);
        }
        return true;
    }
    bool onSuccessDone() override {
        ++successes;
        return URLParser::onSuccessDone();
    }
    bool onErrorDone() override {
        ++errors;
        return URLParser::onErrorDone();
    }

    int parses = 0;
    int successes = 0;
    int errors = 0;

private:
    std::string mMarker;
};

} // namespace

TEST_F(CurlTest, AParserDoneOnItsFirstPieceStopsInThatFrame) {
    TestHttpServer server(neverEnding());
    MarkerParser parser("xxxx");
    parser.setURL(server.url("/list.pls").c_str());
    ASSERT_TRUE(parser.start());
    ASSERT_TRUE(pumpUntil([&] { return parser.parses > 0; }));
    EXPECT_EQ(parser.parses, 1);
    EXPECT_EQ(parser.successes, 1);
    ASSERT_NE(parser.getTransfer(), nullptr);
    EXPECT_FALSE(parser.getTransfer()->isStarted()) << "stopped in the same flush";
    Sim::advanceBy(1);
    EXPECT_EQ(parser.getTransfer(), nullptr);
}
