// The text of the verbose trace that HTTP objects hand to "onVerbose": one entry per
// libcurl debug call, formatted with bounds however much data the call carries. Script may
// log or show the trace, so no secret is written into it.
#pragma once

#include "platform/types.h"

#include <string>

// Appends the entry of one debug call of the given kind (libcurl's numbering) to out.
// Kind 0, informational text: "== Info: <text>\n". Kinds 1 to 6: "<label>, <n> bytes\n",
// then, for the header kinds 1 and 2, the headers in rows of at most 64 characters, each
// ended by "\n"; bytes from 32 to 127 stand as themselves, others as "."; a carriage return
// and line feed end a row early and are not shown. Other kinds append nothing and give
// false.
//
// What is shown is redacted first: the values of headers that carry credentials, cookies,
// sessions or tokens read "<redacted>" behind their name, web addresses lose their user
// information and query (as in the log), an informational text about cookies or a user
// name keeps only its start, and the data kinds 3 to 6 (bodies, TLS records) show only
// their size. n counts the bytes shown for the header kinds and the bytes carried for the
// data kinds.
bool appendTraceEntry(std::string& out, U32 kind, const char* data, U32 size);
