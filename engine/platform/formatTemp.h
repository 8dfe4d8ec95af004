// formatTemp: printf into a per-thread 4,096-byte buffer, for short-lived texts such as
// assertion messages. The next call on the same thread overwrites the text.
#pragma once

#include "platform/types.h"

constexpr U32 FormatTempBufferSize = 4096;

const char* formatTemp(const char* format, ...) ENV_PRINTF_FORMAT(1, 2);
