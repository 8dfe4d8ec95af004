// Start of the media tests: the shared network test start-up with script callbacks of the
// playlist readers that record what they were told through "avTestRecord", and the test
// screens' callbacks, which add themselves to the media trace through "avScreenRecord"; the
// drawing tests' GL window closes at the end.
#include "playlistTestSupport.h"

#include "console/consoleFunctions.h"
#include "game/av/avProducer.h"
#include "support/curlTestSupport.h"
#include "support/offscreenGL.h"

namespace {

std::vector<PlaylistCall> gPlaylistCalls;

// With $AvTest::DeleteOnReport set, a demuxer deletes itself in its callback.
const char* const RecorderScript = "function PLSDemuxer::onDone(%this, %url) {"
                                   "   avTestRecord(%this.getName(), \"onDone\", %url);"
                                   "   if ($AvTest::DeleteOnReport) %this.delete(); }"
                                   "function PLSDemuxer::onError(%this) {"
                                   "   avTestRecord(%this.getName(), \"onError\");"
                                   "   if ($AvTest::DeleteOnReport) %this.delete(); }"
                                   // $AvTest::DeleteIn names the callback that deletes its
                                   // screen, $AvTest::DeleteOther one it deletes.
                                   "function TestScreen::report(%this, %callback) {"
                                   "   avScreenRecord(%callback);"
                                   "   if (isObject($AvTest::DeleteOther)) $AvTest::DeleteOther.delete();"
                                   "   if ($AvTest::DeleteIn $= %callback) %this.delete(); }"
                                   "function TestScreen::onLoad(%this) { %this.report(\"onLoad\"); }"
                                   "function TestScreen::onError(%this) { %this.report(\"onError\"); }"
                                   "function TestScreen::onAdvance(%this) { %this.report(\"onAdvance\"); }"
                                   "function TestScreen::onComplete(%this) {"
                                   "   %this.report(\"onComplete\"); }";

class GameAvTestEnvironment : public NetworkTestEnvironment {
public:
    GameAvTestEnvironment() : NetworkTestEnvironment(RecorderScript) {}
    void TearDown() override {
        AVProducer::shutdown();
        closeOffscreenGL();
        NetworkTestEnvironment::TearDown();
    }
};

testing::Environment* const gGameAvEnvironment =
    testing::AddGlobalTestEnvironment(new GameAvTestEnvironment);

} // namespace

std::vector<PlaylistCall>& playlistCalls() {
    return gPlaylistCalls;
}

ConsoleFunction(avTestRecord, void, 3, 4, "avTestRecord(object, callback, [argument])") {
    gPlaylistCalls.push_back({argv[1], argv[2], argc > 3 ? argv[3] : ""});
}
