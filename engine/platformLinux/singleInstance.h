// SingleInstanceApp: the channel through which a second copy of the program hands its
// command line to the copy that is already running.
//
// Everything lives in a folder of this user alone: $XDG_RUNTIME_DIR, or else
// "/tmp/Environment-<uid>" (mode 0700, owned by the user). The first copy holds an
// exclusive lock on "<folder>/<id>.lock" for its whole life, which ends with the process
// however it ends, and listens on the local socket "<folder>/<id>.socket". The shared
// block "/<id>-<uid>-<crc of folder>" (mode 0600) holds 2,052 bytes:
//
//   offset  size  field
//   0       4     u32 thread id of the first copy's main thread, little-endian
//   4       2048  command line of the last forwarding copy, NUL-terminated
//
// A forwarding copy locks the block, writes its command line, connects, sends one byte and
// waits for the first copy's one-byte answer, which comes after the first copy has read the
// line; only then does it unlock the block, so two copies never overwrite each other's line.
// Both ends accept only a peer of the same user (SO_PEERCRED), and the folder and the
// block must belong to the user; anything else is refused. A copy whose channel cannot be
// set up counts as a later copy that cannot forward.
#pragma once

#include "platform/types.h"

// The program's identifier of its channel.
constexpr const char* InstanceChannelId = "{B0C9E56F-687A-4c1f-9862-2F4D0F748827}";

class SingleInstanceApp {
public:
    static constexpr U32 BlockSize = 2052;
    static constexpr U32 ThreadIdOffset = 0;
    static constexpr U32 CommandLineOffset = 4;
    static constexpr U32 CommandLineSize = 2048; // the NUL included
    static constexpr U32 PathSize = 256;

    // A null name is a programming error: reported (which ends the process once the
    // assertion handler is installed), else taken as an empty name.
    explicit SingleInstanceApp(const char* pszUniqueString);
    ~SingleInstanceApp();
    SingleInstanceApp(const SingleInstanceApp&) = delete;
    SingleInstanceApp& operator=(const SingleInstanceApp&) = delete;

    bool isFirstInstance() const { return mFirst; }
    // A later copy: hands the command line (cut to 2,047 characters) to the first copy;
    // false when no first copy took it. Calling it in the first copy is a programming
    // error, reported like a null name; nothing is sent.
    bool forwardCommandLine(const char* commandLine);
    // The first copy, without waiting: when a later copy is forwarding, copies its command
    // line into buffer (cut to size - 1 characters) and answers it; false when none is.
    bool takeForwardedCommandLine(char* buffer, U32 size);

private:
    bool chooseFolder();
    bool takeInstanceLock();
    bool openBlock(bool create);
    void writeFirstInstanceFields();
    bool listen();
    bool deliverToFirstInstance();
    bool answerForwarder(int connection, char* buffer, U32 size);

    char mFolder[PathSize] = {};
    char mUniqueName[64] = {};
    char mBlockName[PathSize] = {};
    int mLockFd = -1;
    int mBlockFd = -1;
    int mListenFd = -1;
    U8* mView = nullptr;
    bool mFirst = false;
};

// The copy of the program running now, or null; the platform step polls it.
void setSingleInstanceApp(SingleInstanceApp* app);
SingleInstanceApp* singleInstanceApp();
