// System strings: wide (UTF-16) text on the heap that crosses window messages to and from
// the hosted control, which frees what it receives. Narrow text is UTF-8, the code page of
// this platform.
#pragma once

#include "platform/types.h"

#include <string>

typedef char16_t SysChar;

// A new system string of the narrow text (length bytes); null when memory runs out.
// Malformed UTF-8 sequences become U+FFFD.
SysChar* allocSysString(const char* text, U32 length);
void freeSysString(SysChar* text);
// The narrow (UTF-8) form of a system string; a lone surrogate becomes U+FFFD.
std::string sysStringToNarrow(const SysChar* text);
