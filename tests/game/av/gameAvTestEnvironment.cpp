// Start of the media tests: the shared network test start-up with script callbacks of the
// playlist readers that record what they were told through "avTestRecord".
#include "playlistTestSupport.h"

#include "console/consoleFunctions.h"
#include "support/curlTestSupport.h"

namespace {

std::vector<PlaylistCall> gPlaylistCalls;

// With $AvTest::DeleteOnReport set, a demuxer deletes itself in its callback.
const char* const RecorderScript = "function PLSDemuxer::onDone(%this, %url) {"
                                   "   avTestRecord(%this.getName(), \"onDone\", %url);"
                                   "   if ($AvTest::DeleteOnReport) %this.delete(); }"
                                   "function PLSDemuxer::onError(%this) {"
                                   "   avTestRecord(%this.getName(), \"onError\");"
                                   "   if ($AvTest::DeleteOnReport) %this.delete(); }";

testing::Environment* const gGameAvEnvironment =
    testing::AddGlobalTestEnvironment(new NetworkTestEnvironment(RecorderScript));

} // namespace

std::vector<PlaylistCall>& playlistCalls() {
    return gPlaylistCalls;
}

ConsoleFunction(avTestRecord, void, 3, 4, "avTestRecord(object, callback, [argument])") {
    gPlaylistCalls.push_back({argv[1], argv[2], argc > 3 ? argv[3] : ""});
}
