// The crash reporter: the process the fault handler starts to log the fault, ask the
// member and post the crash report, and the pieces of it that tests reach.
#pragma once

#include "core/vector.h"
#include "platform/types.h"

#include <map>
#include <string>

namespace CrashReporter {

// The program's option that makes it the reporter; the handler passes the crash record on
// descriptor RecordFd and reads the answer from AnswerFd.
constexpr const char* Option = "-crashReport";
constexpr int RecordFd = 3;
constexpr int AnswerFd = 4;

// The "PRETTY_NAME" of an os-release text without its quotes; name is left as it was when
// there is none. Takes no memory.
void findOsName(const char* osRelease, char* name, U32 size);

// What the crash-report service answered.
struct Reply {
    bool success = false;
    std::string commentAddress;
    Vector<std::string> errorLines;
};
// Reads the whole reply: a line "status=success" marks success, a line holding
// "UserCommentURL=" gives the comment address after that key, and every other non-empty
// line is an error line.
void parseCrashReply(const std::string& body, Reply& reply);

typedef std::map<std::string, std::string> Fields;
// Reads "key=value" lines up to a line "end"; false when the stream ends first.
bool readFields(int fd, Fields& fields);

// Posts the report of the record to its "url" with the dump file at dumpPath (empty when
// none was written); false when no transfer could be made or it failed.
bool uploadCrashReport(const Fields& record, const std::string& dumpPath, Reply& reply,
                       std::string& error);

// The reporter process; the process exit code.
int run();

} // namespace CrashReporter
