// The shared start-up and transfer count of the HTTP tests.
#include "support/curlTestSupport.h"

#include "console/consoleCall.h"
#include "game/net/curlManager.h"
#include "platform/platformNet.h"
#include "support/capturedLog.h"

#include <csignal>
#include <cstdio>

void NetworkTestEnvironment::SetUp() {
    std::signal(SIGPIPE, SIG_IGN);
    ConsoleTestEnvironment::SetUp();
    // The script needs the running console, so it is evaluated last.
    Con::evaluateScript(mScript.c_str(), false, nullptr);
}

void NetworkTestEnvironment::TearDown() {
    ConsoleTestEnvironment::TearDown();
    stopNetworkThread();
}

int listedCurlTransfers() {
    CapturedLog log;
    CURLManager::dumpObjects();
    // Stays -1 when no line matches; with several matching lines the last one read decides.
    int count = -1;
    for (const CapturedLog::Line& line : log.containing("mCurlMap.size(): ")) {
        const std::string& text = line.text;
        // Scanning starts at the marker itself, because sscanf matches from the first character
        // and a line may carry other text before it.
        std::sscanf(text.c_str() + text.find("mCurlMap.size(): "), "mCurlMap.size(): %d", &count);
    }
    return count;
}
