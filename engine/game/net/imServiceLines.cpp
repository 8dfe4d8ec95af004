// Encoding and decoding the local messaging service's lines.
#include "game/net/imServiceLines.h"

#include <charconv>

namespace ImServiceLines {

namespace {

// Turns lists of text fields into single lines and back. Fields are separated by tabs and a line
// ends with a newline, so those two characters and the backslash are escaped inside a field. On
// receipt, takeLines cuts complete lines out of a growing buffer without their newline, decode
// splits each into fields, and isKind and parseNumber check what came out.
void appendEscaped(std::string& line, const std::string& field) {
    for (char c : field) {
        if (c == '\\') {
            line += "\\\\";
        } else if (c == '\t') {
            line += "\\t";
        } else if (c == '\n') {
            line += "\\n";
        } else {
            line.push_back(c);
        }
    }
}

// The character an escape stands for; 0 for an unknown escape.
char unescaped(char code) {
    switch (code) {
    case '\\':
        return '\\';
    case 't':
        return '\t';
    case 'n':
        return '\n';
    default:
        return 0;
    }
}

} // namespace

// The fields "a" and "b", with a real tab inside the second as in "b<tab>c", give a, a tab, then
// b\tc written with a backslash, and a newline.
std::string encode(const std::vector<std::string>& fields) {
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            line.push_back('\t');
        }
        appendEscaped(line, fields[i]);
    }
    line.push_back('\n');
    return line;
}

bool decode(const std::string& line, std::vector<std::string>& fields) {
    // Starting with one empty field keeps back() valid, and makes an empty line decode to one
    // empty field.
    fields.assign(1, std::string());
    for (size_t at = 0; at < line.size(); ++at) {
        const char c = line[at];
        if (c == '\t') {
            fields.emplace_back();
        } else if (c != '\\') {
            fields.back().push_back(c);
        } else if (at + 1 < line.size() && unescaped(line[at + 1]) != 0) {
            fields.back().push_back(unescaped(line[++at]));
        } else {
            // A lone backslash at the end or an unknown escape rejects the line; fields then holds
            // a partial result.
            return false;
        }
    }
    return true;
}

bool isKind(const std::vector<std::string>& fields, const Kind& kind) {
    // The count includes the kind's name in the first field, and is compared first so that a wrong
    // length ends the test.
    return fields.size() == kind.fieldCount && fields[0] == kind.name;
}

bool takeLines(std::string& buffer, std::vector<std::string>& lines) {
    size_t start = 0;
    for (size_t end = buffer.find('\n'); end != std::string::npos; end = buffer.find('\n', start)) {
        if (end - start > MaxLineBytes) {
            return false;
        }
        lines.push_back(buffer.substr(start, end - start));
        start = end + 1;
    }
    // Whole lines are dropped and the unfinished rest waits for more data: "ab\ncd" yields "ab"
    // and leaves "cd". A rest already over the limit fails too, so an endless line cannot grow the
    // buffer unnoticed.
    buffer.erase(0, start);
    return buffer.size() <= MaxLineBytes;
}

bool parseNumber(const std::string& field, S32& value) {
    const char* end = field.data() + field.size();
    const std::from_chars_result result = std::from_chars(field.data(), end, value);
    // The whole field must be a number, so "12x" fails, as do "+5" and a leading space. "12x"
    // still writes 12 to value, so use value only after true.
    return !field.empty() && result.ec == std::errc() && result.ptr == end;
}

} // namespace ImServiceLines
