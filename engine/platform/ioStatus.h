// The status codes shared by operating-system files and every byte stream.
#pragma once

#include "platform/types.h"

enum class IoStatus : S32 {
    Ok = 0,
    IoError = 1,     // the system refused a transfer (also an over-long counted string)
    EndOfStream = 2, // fewer bytes were left than asked for, or the position is at the end
    IllegalCall = 3, // the file or stream lacks the capability for the operation
    Closed = 4,      // the state of a new file or stream
    UnknownError = 5,
};
