// The desktop's opener ("xdg-open") as a script on the PATH while a NotingOpener lives: it
// notes the address it is started with, so a test sees what the program asked the desktop
// to open.
#pragma once

#include "support/tempDir.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

class NotingOpener {
public:
    NotingOpener() {
        const std::string noted = notedPath();
        const std::string opener = mFolder.write(
            "bin/xdg-open", "#!/bin/sh\necho \"$1\" > '" + noted + ".part'; mv '" + noted +
                                ".part' '" + noted + "'\n");
        mReady = chmod(opener.c_str(), 0755) == 0;
        mOldPath = getenv("PATH") ? getenv("PATH") : "";
        setenv("PATH", (mFolder.file("bin") + ":" + mOldPath).c_str(), 1);
    }
    ~NotingOpener() { setenv("PATH", mOldPath.c_str(), 1); }
    NotingOpener(const NotingOpener&) = delete;
    NotingOpener& operator=(const NotingOpener&) = delete;

    bool ready() const { return mReady; }

    // The address the opener was last started with, once it has run; empty when it did not
    // run within the limit (the opener runs apart from the program, which does not wait).
    std::string waitForAddress(int limitMs = 30000) const {
        const std::string noted = notedPath();
        for (int waitedMs = 0; waitedMs < limitMs && access(noted.c_str(), F_OK) != 0;
             waitedMs += 20) {
            usleep(20000);
        }
        std::string address = TempDir::read(noted);
        if (!address.empty() && address.back() == '\n') {
            address.pop_back();
        }
        return address;
    }

private:
    std::string notedPath() const { return mFolder.file("opened.txt"); }

    TempDir mFolder;
    std::string mOldPath;
    bool mReady = false;
};
