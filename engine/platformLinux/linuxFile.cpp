// File over POSIX file descriptors.
#include "platform/platformFile.h"

#include "platformLinux/linuxPath.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One access mode: the flags for open, and the rights that read and write check later through
// hasCapability.
struct ModeRow {
    int flags;
    U32 capabilities;
};

// Indexed by File::AccessMode. Appending files get O_APPEND, so a write can never land
// anywhere but at the end, whatever the position says.
const ModeRow ModeRows[] = {
    {O_RDONLY, File::FileRead},
    {O_WRONLY | O_CREAT | O_TRUNC, File::FileWrite},
    {O_RDWR | O_CREAT, File::FileRead | File::FileWrite},
    {O_WRONLY | O_CREAT | O_APPEND, File::FileWrite},
};

// Missing files, too many open files, bad handles, busy files, full disks and device
// failures are I/O errors; everything else is another error.
IoStatus statusFromError(int error) {
    switch (error) {
    case ENOENT:
    case EMFILE:
    case ENFILE:
    case EBADF:
    case EBUSY:
    case ETXTBSY:
    case ENOSPC:
    case EDQUOT:
    case EIO:
        return IoStatus::IoError;
    default:
        return IoStatus::UnknownError;
    }
}

// A signal can interrupt open, so EINTR just tries again. O_CLOEXEC keeps the descriptor out of
// programs started with exec, and 0666 matters only when a file is created, where the umask
// narrows it.
int openDescriptor(const char* path, int flags) {
    int handle;
    do {
        handle = ::open(path, flags | O_CLOEXEC, 0666);
    } while (handle < 0 && errno == EINTR);
    return handle;
}

// Asks about the open descriptor, not the path, so the answer holds for exactly what was opened.
bool isFolder(int handle) {
    struct stat info;
    return fstat(handle, &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

File::File() : mHandle(-1), mStatus(IoStatus::Closed), mCapabilities(0) {}

// An error while closing is lost here; code that needs it calls close itself, as copyFile does.
File::~File() {
    close();
}

// The object can be reused, and a file still open is closed first. Handle and rights are set only
// at the end, so after a failure the object holds no descriptor and mStatus tells why.
IoStatus File::open(const char* path, AccessMode mode) {
    if (mHandle >= 0) {
        close();
    }
    // WriteAppend is the last row of ModeRows, so a greater value would index past the table.
    if (mode > WriteAppend) {
        return mStatus = IoStatus::IllegalCall;
    }
    char resolved[ResolvedPathSize];
    if (!resolvePathCase(path, resolved, sizeof(resolved))) {
        return mStatus = IoStatus::UnknownError;
    }
    const ModeRow& row = ModeRows[mode];
    const int handle = openDescriptor(resolved, row.flags);
    if (handle < 0) {
        return mStatus = statusFromError(errno);
    }
    // A folder opens on Linux but is not a file.
    if (isFolder(handle)) {
        ::close(handle);
        return mStatus = IoStatus::UnknownError;
    }
    // Only a hint to the kernel, so its result does not matter.
    posix_fadvise(handle, 0, 0, POSIX_FADV_SEQUENTIAL);
    // O_APPEND moves the position only when writing; this seek makes getPosition give the end from
    // the start.
    if (mode == WriteAppend && lseek(handle, 0, SEEK_END) < 0) {
        // Saved first, because the close that follows may change errno.
        const int error = errno;
        ::close(handle);
        return mStatus = statusFromError(error);
    }
    mHandle = handle;
    mCapabilities = row.capabilities;
    return mStatus = IoStatus::Ok;
}

// Success is reported as Closed, not Ok, and closing again gives Closed too.
IoStatus File::close() {
    if (mHandle < 0) {
        return mStatus = IoStatus::Closed;
    }
    // The descriptor is gone even when close reports an error; the error is kept.
    const int result = ::close(mHandle);
    const int error = errno;
    mHandle = -1;
    mCapabilities = 0;
    return mStatus = result == 0 ? IoStatus::Closed : statusFromError(error);
}

// Loops until count bytes have arrived or the file ends. With 100 bytes in the file, a first read
// of 60 gives Ok, and a second one of 60 gets 40 and EndOfStream. A read that stops exactly at the
// end is still Ok.
IoStatus File::read(U32 count, void* buffer, U32* bytesRead) {
    if (bytesRead) {
        *bytesRead = 0;
    }
    // EndOfStream is refused here too, so reading again needs a setPosition or a complete write
    // first.
    if (mStatus != IoStatus::Ok) {
        return mStatus;
    }
    if (!hasCapability(FileRead)) {
        return mStatus = IoStatus::IllegalCall;
    }
    U32 total = 0;
    while (total < count) {
        const ssize_t got = ::read(mHandle, static_cast<U8*>(buffer) + total, count - total);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            mStatus = statusFromError(errno);
            break;
        }
        if (got == 0) {
            mStatus = IoStatus::EndOfStream;
            break;
        }
        total += static_cast<U32>(got);
    }
    if (bytesRead) {
        *bytesRead = total;
    }
    return mStatus;
}

IoStatus File::write(U32 count, const void* buffer, U32* bytesWritten) {
    if (bytesWritten) {
        *bytesWritten = 0;
    }
    // Unlike read, writing goes on from EndOfStream, so a file read to its end can be extended.
    if (mStatus != IoStatus::Ok && mStatus != IoStatus::EndOfStream) {
        return mStatus;
    }
    if (!hasCapability(FileWrite)) {
        return mStatus = IoStatus::IllegalCall;
    }
    if (count == 0) {
        return mStatus;
    }
    U32 total = 0;
    while (total < count) {
        const ssize_t put = ::write(mHandle, static_cast<const U8*>(buffer) + total, count - total);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            // A write that returns 0 sets no errno, so it is treated as a full disk; otherwise the
            // loop might never end.
            mStatus = statusFromError(put < 0 ? errno : ENOSPC);
            break;
        }
        total += static_cast<U32>(put);
    }
    if (bytesWritten) {
        *bytesWritten = total;
    }
    // A complete write clears an earlier EndOfStream. After a failure the error stays, and
    // bytesWritten holds the part that was written.
    if (total == count) {
        mStatus = IoStatus::Ok;
    }
    return mStatus;
}

// Clears EndOfStream but no real error: after one of those the file must be opened again.
IoStatus File::setPosition(S64 position, bool absolute) {
    if (mStatus != IoStatus::Ok && mStatus != IoStatus::EndOfStream) {
        return mStatus;
    }
    const off_t at = lseek(mHandle, position, absolute ? SEEK_SET : SEEK_CUR);
    if (at < 0) {
        return mStatus = statusFromError(errno);
    }
    struct stat info;
    if (fstat(mHandle, &info) != 0) {
        return mStatus = statusFromError(errno);
    }
    // In a 100 byte file position 99 gives Ok and position 100 gives EndOfStream, as does position
    // 0 in an empty file.
    return mStatus = at >= info.st_size ? IoStatus::EndOfStream : IoStatus::Ok;
}

U32 File::getPosition() const {
    if (mHandle < 0) {
        return 0;
    }
    // Moving by zero from the current place changes nothing and returns the position, which the
    // kernel keeps.
    const off_t at = lseek(mHandle, 0, SEEK_CUR);
    return at < 0 ? 0 : static_cast<U32>(at);
}

U32 File::getSize() const {
    if (mHandle < 0 || (mStatus != IoStatus::Ok && mStatus != IoStatus::EndOfStream)) {
        return 0;
    }
    struct stat info;
    return fstat(mHandle, &info) == 0 ? static_cast<U32>(info.st_size) : 0;
}
