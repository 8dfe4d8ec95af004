// Dropped files, shortcuts and text.
#include "platformLinux/dropTarget.h"

#include "platform/platformFile.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"
#include "platform/textEncoding.h"

namespace {

// Shortcut files are a few hundred bytes; anything past this is not read.
constexpr U32 MaxShortcutFileBytes = 16384;
const char* const ShortcutSection = "[InternetShortcut]";
const char* const UrlKey = "url";

// The text need not be terminated, because only length bytes are copied and the NUL is added here.
// That lets callers pass a slice of a longer buffer, such as a value in the middle of a shortcut
// file.
void assign(Vector<char>& out, const char* text, U32 length) {
    out.setSize(length + 1);
    memoryCopy(out.data(), text, length);
    out[length] = '\0';
}

// The length test comes first so that path + length - 4 never points before the start of a short
// path.
bool hasShortcutExtension(const char* path) {
    const U32 length = stringLength(path);
    return length >= 4 && stringCompareNoCase(path + length - 4, ".url") == 0;
}

bool readSmallFile(const char* path, Vector<char>& text) {
    File file;
    if (file.open(path, File::Read) != IoStatus::Ok) {
        return false;
    }
    // A larger file is cut at the limit rather than refused, so an address near its start is still
    // found.
    const U32 size = file.getSize() < MaxShortcutFileBytes ? file.getSize() : MaxShortcutFileBytes;
    text.setSize(size + 1);
    U32 read = 0;
    file.read(size, text.data(), &read);
    // The terminator follows the bytes reported as read, which may be fewer than size; the line
    // scan relies on it to stop.
    text[read] = '\0';
    return true;
}

// The line from at up to its end, without the line-end characters.
U32 lineLength(const char* at) {
    return stringSpanNotIn(at, "\r\n");
}

// Skips the whole run of line-end characters, so "\r\n" counts as one break and blank lines
// vanish. At the end of the text it returns a pointer to the NUL, which ends the loop in
// findShortcutUrl.
const char* nextLine(const char* at) {
    at += lineLength(at);
    while (*at == '\r' || *at == '\n') {
        ++at;
    }
    return at;
}

// "key=value" with the key matched ignoring case and blanks around it.
bool readKeyValue(const char* line, U32 length, const char* key, const char*& value,
                  U32& valueLength) {
    const char* equals = stringFindChar(line, '=');
    // The search for '=' runs on past this line, so one found at or beyond length belongs to a
    // later line.
    if (!equals || U32(equals - line) >= length) {
        return false;
    }
    U32 keyLength = U32(equals - line);
    while (keyLength && (line[keyLength - 1] == ' ' || line[keyLength - 1] == '\t')) {
        --keyLength;
    }
    if (keyLength != stringLength(key) || stringCompareNoCaseN(line, key, keyLength) != 0) {
        return false;
    }
    value = equals + 1;
    valueLength = length - U32(value - line);
    return true;
}

} // namespace

bool findShortcutUrl(const char* fileText, Vector<char>& url) {
    bool inSection = false;
    for (const char* line = fileText; *line; line = nextLine(line)) {
        const U32 length = lineLength(line);
        if (line[0] == '[') {
            // Comparing lengths first demands the whole header line; any other line starting with
            // '[' ends the section.
            inSection = length == stringLength(ShortcutSection) &&
                        stringCompareNoCaseN(line, ShortcutSection, length) == 0;
            continue;
        }
        const char* value = nullptr;
        U32 valueLength = 0;
        if (inSection && readKeyValue(line, length, UrlKey, value, valueLength)) {
            // The first matching key decides: an empty or overlong value ends the search, even if
            // another follows.
            if (valueLength == 0 || valueLength > MaxShortcutUrlLength) {
                return false;
            }
            assign(url, value, valueLength);
            return true;
        }
    }
    return false;
}

// A shortcut that cannot be read or yields no address falls through and is treated like any other
// file, giving its path.
bool droppedText(bool isFile, const char* utf8, Vector<char>& out) {
    if (!utf8 || !utf8[0]) {
        return false;
    }
    Vector<char> contents;
    if (isFile && hasShortcutExtension(utf8) && readSmallFile(utf8, contents) &&
        findShortcutUrl(contents.data(), out)) {
        utf8ToWindows1252InPlace(out.data());
        return true;
    }
    // Text keeps its first line only; a file keeps its whole path.
    assign(out, utf8, isFile ? stringLength(utf8) : stringSpanNotIn(utf8, "\r\n"));
    // Converting in place works because a character takes at least as many bytes in UTF-8 as its
    // single byte in code page 1252.
    utf8ToWindows1252InPlace(out.data());
    // Text that starts with a line break has an empty first line and so counts as nothing dropped.
    return out[0] != '\0';
}
