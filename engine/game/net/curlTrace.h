// The text of the verbose trace that HTTP objects hand to "onVerbose": one entry per
// libcurl debug call, formatted with bounds however much data the call carries.
#pragma once

#include "platform/types.h"

#include <string>

// Appends the entry of one debug call of the given kind (libcurl's numbering) to out.
// Kind 0, informational text: "== Info: <text>\n". Kinds 1 to 6: "<label>, <n> bytes\n",
// then the data in rows of at most 64 characters, each ended by "\n"; bytes from 32 to
// 127 stand as themselves, others as "."; a carriage return and line feed end a row
// early and are not shown. Other kinds append nothing and give false.
bool appendTraceEntry(std::string& out, U32 kind, const char* data, U32 size);
