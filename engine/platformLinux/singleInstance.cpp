// The single-instance channel over a lock file, a POSIX shared-memory block and a local
// socket (see singleInstance.h).
#include "platformLinux/singleInstance.h"

#include "core/crc.h"
#include "core/log.h"
#include "platform/platformAssert.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Decides at construction whether this process is the first copy, then gives the copies a way to
// pass a command line. The instance lock settles the role, the shared block carries the text, and
// the socket carries one byte each way to say "line written" and "line read". A later copy goes
// through forwardCommandLine and deliverToFirstInstance, while the first copy has to call
// takeForwardedCommandLine repeatedly to pick the line up. Both sides build their names from
// mFolder and mUniqueName, so they meet only when both strings agree.
constexpr int AnswerTimeoutMs = 5000;  // a forwarding copy waits this long for its answer
constexpr int RequestTimeoutMs = 1000; // the first copy waits this long for the request byte
constexpr U8 RequestByte = 1;
constexpr U8 AnswerByte = 2;

// Not owned: whoever destroys the registered object must first register null, or the pointer
// dangles.
SingleInstanceApp* gRunningApp = nullptr;

// A folder that is this user's alone: a real folder, owned by the user, that nobody else
// may enter.
bool isPrivateFolder(const char* path) {
    // lstat does not follow a symbolic link, so a link to a suitable folder fails S_ISDIR. The
    // mask 077 covers the group and other bits: 0700 passes, 0750 leaves 050 and is refused.
    struct stat info;
    if (lstat(path, &info) != 0 || !S_ISDIR(info.st_mode)) {
        return false;
    }
    return info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

// Checks the open descriptor, not a path, so the answer holds for the very object that gets mapped
// afterwards.
bool isOwnedByUser(int fd) {
    struct stat info;
    return fstat(fd, &info) == 0 && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

// The kernel supplies these credentials, so the peer cannot choose what is reported here.
bool peerIsSameUser(int connection) {
    ucred peer{};
    socklen_t length = sizeof(peer);
    if (getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0) {
        return false;
    }
    return peer.uid == geteuid();
}

bool makeSocketAddress(const char* folder, const char* name, sockaddr_un& address) {
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    S32 written =
        formatBuffer(address.sun_path, sizeof(address.sun_path), "%s/%s.socket", folder, name);
    // sun_path is much shorter than PathSize, so a long folder may not fit. Such a path is
    // refused, since a cut one would name a different socket. With "/run/user/1000" and a
    // 38-character name the path takes 14 + 1 + 38 + 7 = 60 characters.
    return written > 0 && U32(written) < sizeof(address.sun_path);
}

// Waits for one byte on the connection; true when it is the expected one.
bool receiveByte(int connection, U8 expected, int timeoutMs) {
    // A timeout gives 0 and an interrupted wait gives -1, and both count as no byte. A peer that
    // hung up makes poll return 1, but recv then returns 0, so that fails too.
    pollfd waiting{connection, POLLIN, 0};
    if (poll(&waiting, 1, timeoutMs) != 1) {
        return false;
    }
    U8 byte = 0;
    return recv(connection, &byte, 1, 0) == 1 && byte == expected;
}

bool sendByte(int connection, U8 byte) {
    // Without MSG_NOSIGNAL, writing to a peer that has already closed would raise SIGPIPE, which
    // by default ends the process.
    return send(connection, &byte, 1, MSG_NOSIGNAL) == 1;
}

// Resetting to -1 lets the destructor run after an early failure without closing a number that may
// since belong to another descriptor.
void closeIfOpen(int& fd) {
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

} // namespace

SingleInstanceApp::SingleInstanceApp(const char* pszUniqueString) {
    AssertFatal(pszUniqueString, "pszUniqueString");
    stringCopyN(mUniqueName, pszUniqueString ? pszUniqueString : "", sizeof(mUniqueName) - 1);
    if (!chooseFolder()) {
        return;
    }
    // The role is settled before the block is opened, because it decides whether the block is
    // created or merely looked up.
    mFirst = takeInstanceLock();
    if (!openBlock(mFirst)) {
        return;
    }
    // The fields are written before the socket listens, so the clearing of the old line cannot
    // wipe one that a forwarder has just written and announced.
    if (mFirst) {
        writeFirstInstanceFields();
        listen();
    }
}

SingleInstanceApp::~SingleInstanceApp() {
    // Only the first copy removes the names; a later copy that ends must leave the channel usable.
    // The lock file stays on disk, since after an unlink two processes could hold locks on two
    // different files of the same name.
    if (mFirst) {
        sockaddr_un address;
        if (mListenFd >= 0 && makeSocketAddress(mFolder, mUniqueName, address)) {
            unlink(address.sun_path);
        }
        if (mView) {
            shm_unlink(mBlockName);
        }
    }
    closeIfOpen(mListenFd);
    if (mView) {
        munmap(mView, BlockSize);
    }
    closeIfOpen(mBlockFd);
    closeIfOpen(mLockFd); // last: the next first copy may only start once all is gone
}

bool SingleInstanceApp::chooseFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && isPrivateFolder(runtime)) {
        return formatBuffer(mFolder, sizeof(mFolder), "%s", runtime) > 0;
    }
    formatBuffer(mFolder, sizeof(mFolder), "/tmp/Environment-%u", unsigned(geteuid()));
    // The result is ignored because the folder usually exists after the first run; the check below
    // judges whatever is there now.
    mkdir(mFolder, 0700);
    if (!isPrivateFolder(mFolder)) {
        Con::logError("SingleInstanceApp: folder %s is not this user's alone", mFolder);
        return false;
    }
    return true;
}

bool SingleInstanceApp::takeInstanceLock() {
    char path[PathSize];
    formatBuffer(path, sizeof(path), "%s/%s.lock", mFolder, mUniqueName);
    // O_CLOEXEC matters for the lock: flock belongs to the open file, so a program started from
    // here would otherwise inherit it and keep the lock after this process ends.
    mLockFd = open(path, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (mLockFd < 0) {
        Con::logError("SingleInstanceApp: cannot open %s, error: %d", path, errno);
        return false;
    }
    // LOCK_NB makes a held lock fail at once instead of waiting for the first copy to end.
    return flock(mLockFd, LOCK_EX | LOCK_NB) == 0;
}

// The first copy creates the block (or takes over one its predecessor left); later copies
// only open it.
bool SingleInstanceApp::openBlock(bool create) {
    // Shared-memory names are not tied to a folder, so the user id and the folder's checksum keep
    // copies with different folders on different blocks.
    U32 folderCrc = crc32Update(mFolder, S32(stringLength(mFolder)), InitialCrc);
    formatBuffer(mBlockName, sizeof(mBlockName), "/%s-%u-%08x", mUniqueName, unsigned(geteuid()),
                 folderCrc);
    mBlockFd = shm_open(mBlockName, O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
    if (mBlockFd < 0) {
        return false;
    }
    if (!isOwnedByUser(mBlockFd) || (create && ftruncate(mBlockFd, BlockSize) != 0)) {
        Con::logError("SingleInstanceApp: shared block %s refused", mBlockName);
        closeIfOpen(mBlockFd);
        return false;
    }
    struct stat info;
    // A later copy may open the block before the first has sized it. Touching mapped pages beyond
    // the object's end raises SIGBUS, so a short block is refused.
    if (fstat(mBlockFd, &info) != 0 || info.st_size < S64(BlockSize)) {
        closeIfOpen(mBlockFd);
        return false;
    }
    void* view = mmap(nullptr, BlockSize, PROT_READ | PROT_WRITE, MAP_SHARED, mBlockFd, 0);
    mView = view == MAP_FAILED ? nullptr : static_cast<U8*>(view);
    return mView != nullptr;
}

void SingleInstanceApp::writeFirstInstanceFields() {
    const U32 threadId = static_cast<U32>(gettid());
    for (U32 i = 0; i < 4; ++i) {
        // Shifting fixes the byte order whatever the processor: 0x00001234 is stored as 34 12 00
        // 00.
        mView[ThreadIdOffset + i] = static_cast<U8>(threadId >> (8 * i));
    }
    memorySet(mView + CommandLineOffset, 0, 4);
}

bool SingleInstanceApp::listen() {
    sockaddr_un address;
    if (!makeSocketAddress(mFolder, mUniqueName, address)) {
        Con::logError("SingleInstanceApp: socket path in %s is too long", mFolder);
        return false;
    }
    // Holding the instance lock means no running first copy owns this path. Without the unlink,
    // bind would fail on the old file.
    unlink(address.sun_path); // left by a copy that ended without cleaning up
    mListenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (mListenFd < 0 ||
        bind(mListenFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(mListenFd, 4) != 0) {
        Con::logError("SingleInstanceApp: cannot listen on %s, error: %d", address.sun_path, errno);
        closeIfOpen(mListenFd);
        return false;
    }
    return true;
}

bool SingleInstanceApp::forwardCommandLine(const char* commandLine) {
    AssertFatal(!mFirst, "!_bAmITheFirst");
    if (mFirst || !mView) {
        return false;
    }
    // Waits without a time limit until another forwarder finishes. Each process opened the block
    // itself, so their flock calls exclude each other.
    if (flock(mBlockFd, LOCK_EX) != 0) {
        return false;
    }
    char* line = reinterpret_cast<char*>(mView + CommandLineOffset);
    stringCopyN(line, commandLine ? commandLine : "", CommandLineSize - 1);
    line[CommandLineSize - 1] = '\0';
    // The lock stays held across the whole exchange, as the first copy reads the line without
    // locking.
    bool delivered = deliverToFirstInstance();
    flock(mBlockFd, LOCK_UN);
    return delivered;
}

bool SingleInstanceApp::deliverToFirstInstance() {
    sockaddr_un address;
    if (!makeSocketAddress(mFolder, mUniqueName, address)) {
        return false;
    }
    int connection = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Each step runs only if the one before succeeded, and the socket is closed on either outcome.
    // The byte sent is just a signal; the text is already in the block.
    bool delivered =
        connection >= 0 &&
        connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        peerIsSameUser(connection) && sendByte(connection, RequestByte) &&
        receiveByte(connection, AnswerByte, AnswerTimeoutMs);
    closeIfOpen(connection);
    return delivered;
}

bool SingleInstanceApp::takeForwardedCommandLine(char* buffer, U32 size) {
    // A size of 0 must stop here, because size - 1 in answerForwarder would wrap to 4294967295.
    if (mListenFd < 0 || !mView || size == 0) {
        return false;
    }
    // The listening socket is non-blocking, so this fails at once when nobody is connecting. One
    // call serves one forwarder; others stay queued for later calls.
    int connection = accept4(mListenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) {
        return false;
    }
    bool taken = answerForwarder(connection, buffer, size);
    close(connection);
    return taken;
}

bool SingleInstanceApp::answerForwarder(int connection, char* buffer, U32 size) {
    if (!peerIsSameUser(connection)) {
        Con::logWarning("SingleInstanceApp: refused a connection from another user");
        return false;
    }
    if (!receiveByte(connection, RequestByte, RequestTimeoutMs)) {
        return false;
    }
    // The writer may have left no NUL: never read past the block.
    const char* line = reinterpret_cast<const char*>(mView + CommandLineOffset);
    U32 length = 0;
    // Stops at the first NUL, the block's limit or the buffer's, whichever comes first. With size
    // 16 and a 40-character line, length ends at 15 and the NUL goes into buffer[15].
    while (length < CommandLineSize - 1 && length < size - 1 && line[length]) {
        ++length;
    }
    memoryCopy(buffer, line, length);
    buffer[length] = '\0';
    // Sent after the copy because the answer lets the forwarder unlock the block, and the next one
    // may then overwrite the line. A failed send changes nothing here: the line is already in
    // buffer.
    sendByte(connection, AnswerByte);
    return true;
}

void setSingleInstanceApp(SingleInstanceApp* app) {
    gRunningApp = app;
}

SingleInstanceApp* singleInstanceApp() {
    return gRunningApp;
}
