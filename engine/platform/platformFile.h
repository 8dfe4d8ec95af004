// File: an unbuffered handle on an operating-system file; FileStream buffers over it.
// Existing files and folders are found ignoring letter case, so "Data/Foo.PNG" opens
// "data/foo.png"; a file that is created goes into the existing folders found that way.
#pragma once

#include "platform/ioStatus.h"
#include "platform/types.h"

// Longest path, in characters, that the file functions accept; longer ones are refused.
constexpr U32 FilePathMaxLength = 1023;

// Every operation reports through the status; once the status is an error (anything but
// Ok or, for writing and positioning, EndOfStream) the file refuses transfers until it is
// opened again.
class File {
public:
    enum AccessMode : U32 {
        Read = 0,        // existing file only
        Write = 1,       // created or truncated
        ReadWrite = 2,   // created when missing, contents kept
        WriteAppend = 3, // created when missing; every write goes to the end
    };
    enum Capability : U32 {
        FileRead = 1,
        FileWrite = 2,
    };

    File();
    virtual ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Closes first when open. The position starts at 0, except in WriteAppend mode where
    // it starts at the end.
    IoStatus open(const char* path, AccessMode mode);
    IoStatus close();
    // Fewer bytes than asked for give EndOfStream; bytesRead, when given, receives the count.
    IoStatus read(U32 count, void* buffer, U32* bytesRead = nullptr);
    IoStatus write(U32 count, const void* buffer, U32* bytesWritten = nullptr);
    // From the start when absolute, else from the current position. EndOfStream when the
    // new position is at or beyond the end.
    IoStatus setPosition(S64 position, bool absolute);
    U32 getPosition() const;
    // The size (low 32 bits) while the status is Ok or EndOfStream, else 0.
    U32 getSize() const;

    IoStatus getStatus() const { return mStatus; }
    bool hasCapability(Capability capability) const { return (mCapabilities & capability) != 0; }

private:
    S32 mHandle;
    IoStatus mStatus;
    U32 mCapabilities;
};
