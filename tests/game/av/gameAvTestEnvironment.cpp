// Start of the media tests: the console and the object model as the program starts them,
// and script callbacks of the playlist readers that record what they were told through
// "avTestRecord". A test server's write to a closed connection must not end the program,
// so SIGPIPE is ignored.
#include "playlistTestSupport.h"

#include "console/consoleCall.h"
#include "console/consoleFunctions.h"
#include "platform/platformNet.h"
#include "support/consoleTestStart.h"

#include <csignal>

namespace {

std::vector<PlaylistCall> gPlaylistCalls;

// With $AvTest::DeleteOnReport set, a demuxer deletes itself in its callback.
const char* const RecorderScript = "function PLSDemuxer::onDone(%this, %url) {"
                                   "   avTestRecord(%this.getName(), \"onDone\", %url);"
                                   "   if ($AvTest::DeleteOnReport) %this.delete(); }"
                                   "function PLSDemuxer::onError(%this) {"
                                   "   avTestRecord(%this.getName(), \"onError\");"
                                   "   if ($AvTest::DeleteOnReport) %this.delete(); }";

class GameAvEnvironment : public ConsoleTestEnvironment {
public:
    void SetUp() override {
        std::signal(SIGPIPE, SIG_IGN);
        ConsoleTestEnvironment::SetUp();
        Con::evaluateScript(RecorderScript, false, nullptr);
    }
    void TearDown() override {
        ConsoleTestEnvironment::TearDown();
        stopNetworkThread();
    }
};

testing::Environment* const gGameAvEnvironment =
    testing::AddGlobalTestEnvironment(new GameAvEnvironment);

} // namespace

std::vector<PlaylistCall>& playlistCalls() {
    return gPlaylistCalls;
}

ConsoleFunction(avTestRecord, void, 3, 4, "avTestRecord(object, callback, [argument])") {
    gPlaylistCalls.push_back({argv[1], argv[2], argc > 3 ? argv[3] : ""});
}
