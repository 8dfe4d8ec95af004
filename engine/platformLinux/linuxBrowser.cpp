// The web browser and file manager through the desktop's "xdg-open", started with an
// argument vector (never through a shell) in a session of its own, so that it outlives the
// program and never waits on it.
#include "platform/platformBrowser.h"
#include "platformLinux/linuxBrowser.h"

#include "console/consoleVariables.h"
#include "core/log.h"
#include "game/net/urlCoding.h"
#include "platform/platformString.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char* const Opener = "xdg-open";

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

// A child starts the opener in a new session and leaves at once, so the opener is no
// child of ours and no zombie is left; only the short-lived child is waited for.
bool startBrowserOpener(const char* argument) {
    const pid_t child = fork();
    if (child < 0) {
        return false;
    }
    if (child == 0) {
        setsid();
        if (fork() == 0) {
            char* const argv[] = {const_cast<char*>(Opener), const_cast<char*>(argument), nullptr};
            execvp(Opener, argv);
            _exit(127);
        }
        _exit(0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return true;
}

bool openUrlInBrowser(const char* address, bool addToken) {
    std::string url = address ? address : "";
    if (!startsWith(url, "http://") && !startsWith(url, "https://")) {
        Con::logError("openUrlInBrowser: only http and https addresses are opened, not %s",
                      url.c_str());
        return false;
    }
    std::string shown = url;
    const std::string domain = Con::getVariableValue("$Net::BaseDomain");
    const std::string token = Con::getVariableValue("$Token");
    // The token travels only over TLS: a plain address would show it to the network.
    if (addToken && startsWith(url, "https://" + domain + "/")) {
        const char* joiner = url.find('?') == std::string::npos ? "?token=" : "&token=";
        url += joiner + urlEncoded(token.c_str());
        shown += joiner + std::string("...");
    }
    Con::logInfo("** Web browser command = %s \"%s\" **", Opener, shown.c_str());
    return startBrowserOpener(url.c_str());
}

bool openFolderInExplorer(const char* path) {
    struct stat info = {};
    if (!path || !path[0] || stat(path, &info) != 0 || !S_ISDIR(info.st_mode)) {
        Con::logError("openFolderInExplorer: %s is no folder", path ? path : "");
        return false;
    }
    return startBrowserOpener(path);
}
