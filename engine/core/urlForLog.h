// The form of a URL that log lines show: user names, passwords and query texts, where
// session tokens travel, never reach the log.
#pragma once

#include <string>

// The URL without the user information before the host and without the query and the
// fragment: "http://me:pw@host/a/b?token=x#top" gives "http://host/a/b". Null gives "".
std::string urlForLog(const char* url);
