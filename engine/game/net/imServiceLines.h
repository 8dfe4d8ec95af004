// The local messaging service's wire form, shared by the kit's service session and the
// service itself. One record per line; its fields are separated by tabs, and a field's
// backslash, tab and newline travel as "\\", "\t" and "\n". The first field names the record:
//
//   member to service                 service to member
//   signon <name> <password>          buddy <group> <name> <user state>   (before "state 500")
//   signoff                           state <session state>
//   im <to> <text>                    user <name> <user state>
//   away <text, empty to come back>   im <from> <text>
//
// A sign-on is answered by the member's buddy list and "state 500", or by "state 0" when it
// is refused; buddies hear "user" records when the member comes, goes or is away.
#pragma once

#include "platform/types.h"

#include <string>
#include <vector>

namespace ImServiceLines {

constexpr U32 MaxLineBytes = 8192;

// A record kind: its name and its number of fields, the name included.
struct Kind {
    const char* name;
    U32 fieldCount;
};

constexpr Kind SignOn = {"signon", 3};
constexpr Kind SignOff = {"signoff", 1};
constexpr Kind Im = {"im", 3};
constexpr Kind Away = {"away", 2};
constexpr Kind Buddy = {"buddy", 4};
constexpr Kind State = {"state", 2};
constexpr Kind User = {"user", 3};

// The line of a record, newline included.
std::string encode(const std::vector<std::string>& fields);
// The fields of one line (without its newline); false for a bad escape.
bool decode(const std::string& line, std::vector<std::string>& fields);
// Whether the fields are a record of the kind.
bool isKind(const std::vector<std::string>& fields, const Kind& kind);
// Moves every complete line off the front of buffer into lines (newlines dropped); false when
// a line is longer than MaxLineBytes, which leaves the stream unreadable.
bool takeLines(std::string& buffer, std::vector<std::string>& lines);
// A decimal number field; false unless the whole field is one.
bool parseNumber(const std::string& field, S32& value);

} // namespace ImServiceLines
