// Unpredictable bytes from the operating system, for secrets and values a peer must not
// guess.
#pragma once

#include "platform/types.h"

// Fills the buffer; false, with the buffer in an unknown state, when the system has no
// source to give.
bool fillSecureRandom(void* buffer, U32 sizeBytes);
