// Formatting the verbose trace entries, and keeping secrets out of them.
#include "game/net/curlTrace.h"

#include "core/urlForLog.h"

#include <cctype>
#include <cstring>
#include <iterator>

namespace {

constexpr U32 RowChars = 64;
const char* const Redacted = "<redacted>";

// libcurl's numbering of the debug kinds: 0 text, 1 and 2 headers, 3 to 6 data.
constexpr U32 InfoKind = 0;
constexpr U32 LastHeaderKind = 2;

// Labels of the kinds 1 to 6.
const char* const TraceLabels[] = {
    "<= Recv header", "=> Send header",   "<= Recv data",
    "=> Send data",   "<= Recv SSL data", "<= Send SSL data",
};
constexpr U32 LabelCount = U32(sizeof(TraceLabels) / sizeof(TraceLabels[0]));

// Parts of header names (lower case) whose values are secrets: credentials (Authorization,
// Proxy-Authorization), cookies (Cookie, Set-Cookie), session and token headers, keys.
const char* const SecretHeaderParts[] = {"auth",   "cookie",   "session", "token",
                                         "secret", "password", "key"};

// Headers whose whole value is an address, also a relative one.
const char* const AddressHeaders[] = {"location", "content-location", "referer"};

// Phrases of libcurl's informational texts that a cookie or a user name follows.
const char* const SecretInfoPhrases[] = {"cookie", "with user"};

std::string lowerCase(std::string text) {
    for (char& c : text) {
        c = char(std::tolower(U8(c)));
    }
    return text;
}

bool containsAny(const std::string& lower, const char* const* parts, U32 count) {
    for (U32 i = 0; i < count; ++i) {
        if (lower.find(parts[i]) != std::string::npos) {
            return true;
        }
    }
    return false;
}

bool isSchemeChar(char c) {
    return std::isalnum(U8(c)) || c == '+' || c == '-' || c == '.';
}

// Every web address in the text in its logged form (no user information, query or
// fragment); an address runs from its scheme to the next blank, quote or angle bracket.
std::string withAddressesForLog(const std::string& text) {
    std::string out;
    std::string::size_type copied = 0;
    for (std::string::size_type mark = text.find("://"); mark != std::string::npos;
         mark = text.find("://", copied)) {
        std::string::size_type start = mark;
        while (start > copied && isSchemeChar(text[start - 1])) {
            --start;
        }
        std::string::size_type end = text.find_first_of(" \t\r\n'\"<>", mark);
        end = end == std::string::npos ? text.size() : end;
        out.append(text, copied, start - copied);
        out += urlForLog(text.substr(start, end - start).c_str());
        copied = end;
    }
    out.append(text, copied, std::string::npos);
    return out;
}

// A request line ("GET /a?token=x HTTP/1.1") loses the query of its target; a status line
// passes unchanged.
std::string redactedStartLine(const std::string& line) {
    const std::string::size_type first = line.find(' ');
    if (first == std::string::npos) {
        return line;
    }
    std::string::size_type end = line.find(' ', first + 1);
    end = end == std::string::npos ? line.size() : end;
    const std::string target = line.substr(first + 1, end - first - 1);
    return line.substr(0, first + 1) + urlForLog(target.c_str()) + line.substr(end);
}

// One line of a header block, without its line end.
std::string redactedHeaderLine(const std::string& line) {
    if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) {
        return std::string(" ") + Redacted; // the folded rest of an earlier header
    }
    const std::string::size_type colon = line.find(':');
    const std::string::size_type blank = line.find_first_of(" \t");
    if (colon == std::string::npos || colon == 0 || (blank != std::string::npos && blank < colon)) {
        return redactedStartLine(line);
    }
    const std::string name = line.substr(0, colon);
    const std::string lower = lowerCase(name);
    if (containsAny(lower, SecretHeaderParts, U32(std::size(SecretHeaderParts)))) {
        return name + ": " + Redacted;
    }
    for (const char* header : AddressHeaders) {
        if (lower == header) {
            std::string::size_type value = line.find_first_not_of(" \t", colon + 1);
            value = value == std::string::npos ? line.size() : value;
            return line.substr(0, value) + urlForLog(line.substr(value).c_str());
        }
    }
    return withAddressesForLog(line);
}

// The header block line by line, each line keeping its own line end.
std::string redactedHeaders(const char* data, U32 size) {
    const std::string text(data, size);
    std::string out;
    for (std::string::size_type start = 0; start < text.size();) {
        std::string::size_type end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        std::string line = text.substr(start, end - start);
        std::string::size_type bodyEnd = line.find_last_not_of("\r\n");
        bodyEnd = bodyEnd == std::string::npos ? 0 : bodyEnd + 1;
        out += (bodyEnd ? redactedHeaderLine(line.substr(0, bodyEnd)) : "") + line.substr(bodyEnd);
        start = end;
    }
    return out;
}

std::string redactedInfo(const char* data, U32 size) {
    const std::string text(data, size);
    const std::string lower = lowerCase(text);
    for (const char* phrase : SecretInfoPhrases) {
        const std::string::size_type at = lower.find(phrase);
        if (at != std::string::npos) {
            const std::string kept = text.substr(0, at + std::strlen(phrase));
            const bool lineEnd = !text.empty() && text.back() == '\n';
            return withAddressesForLog(kept) + " " + Redacted + (lineEnd ? "\n" : "");
        }
    }
    return withAddressesForLog(text);
}

bool isLineEnd(const char* data, U32 size, U32 at) {
    return at + 1 < size && data[at] == '\r' && data[at + 1] == '\n';
}

char shown(char c) {
    const U8 byte = U8(c);
    return byte >= 32 && byte <= 127 ? c : '.';
}

void appendRows(std::string& out, const char* data, U32 size) {
    U32 at = 0;
    while (at < size) {
        for (U32 written = 0; written < RowChars && at < size;) {
            if (isLineEnd(data, size, at)) {
                at += 2;
                break;
            }
            out += shown(data[at++]);
            ++written;
            if (isLineEnd(data, size, at)) {
                at += 2;
                break;
            }
        }
        out += '\n';
    }
}

} // namespace

bool appendTraceEntry(std::string& out, U32 kind, const char* data, U32 size) {
    if (kind == InfoKind) {
        out += "== Info: ";
        out += redactedInfo(data, size);
        out += '\n';
        return true;
    }
    if (kind > LabelCount) {
        return false;
    }
    if (kind > LastHeaderKind) {
        out += TraceLabels[kind - 1];
        out += ", " + std::to_string(size) + " bytes\n";
        return true;
    }
    const std::string headers = redactedHeaders(data, size);
    out += TraceLabels[kind - 1];
    out += ", " + std::to_string(headers.size()) + " bytes\n";
    out.reserve(out.size() + headers.size() + headers.size() / RowChars + 1);
    appendRows(out, headers.data(), U32(headers.size()));
    return true;
}
